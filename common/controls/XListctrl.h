#pragma once
// CXListctrl: the report-style list of nearly every list in Ovelta. Every cell has its own
// record (XListCellData): text and background colour, bold, image, tool tip, check box and
// progress bar. The list draws each cell itself.
//
// Rows get one record per column that exists when the row is inserted; owners add all
// columns before the first row. Row and column numbers are 0-based; an operation on a row or
// column outside the list does nothing and returns false (-1 where it returns a state).
// Every operation may be called from a worker thread: it then runs on the UI thread while
// the caller waits.
#include "common/controls/ColorRef.h"

#include <QHeaderView>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QTimer>
#include <QVector>

#include <cstdint>
#include <functional>
#include <vector>

struct XListCellData {
    int enabled = 1;          // first cell only: 0 disables the whole row
    int bold = 0;
    int image = -1;           // index into the small image list, -1 none
    QString toolTip;
    COLORREF textColour = 0;  // set from the list's default at insertion
    COLORREF backColour = 0;
    int progress = 0;         // non-zero: drawn as a progress bar
    int progressValue = 0;    // 0..100 percent, 255 masked
    QString progressFormat;   // one %d/%i/%u for the value, or a ready text; empty: no text
    int showProgressText = 1;
    int checkState = -1;      // -1 no check box, 0 clear, 1 ticked
    COLORREF progressColour = MakeColorRef(93, 173, 216);
};

// The text of a progress cell: empty for an empty format; "MASK" for 255, "OFF" for 0;
// otherwise the format with its first %d, %i or %u replaced by the value and each %%
// turned into %, everything else copied as it stands (never a printf-style call).
QString FormatProgressText(const QString& format, int value);

// The header check-box image of a column: 0 none, 1 not every row ticked, 2 every row ticked.
enum HeaderCheckImage { HEADER_CHECK_NONE = 0, HEADER_CHECK_EMPTY = 1, HEADER_CHECK_TICKED = 2 };

// The header of the list; draws each column's check-box image in front of its text.
class CXHeaderCtrl : public QHeaderView {
    Q_OBJECT
public:
    explicit CXHeaderCtrl(QWidget* parent = nullptr);
    int GetImage(int column) const;
    void SetImage(int column, int image);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    QVector<int> images_;
};

class CXListctrlModel;
class QIcon;

class CXListctrl : public QTableView {
    Q_OBJECT
public:
    enum ColumnFormat { LVCFMT_LEFT = 0, LVCFMT_RIGHT = 1, LVCFMT_CENTER = 2 };

    explicit CXListctrl(QWidget* parent = nullptr);
    ~CXListctrl() override;

    // The header is replaced by CXHeaderCtrl once; later calls do nothing.
    void SubclassHeader();
    CXHeaderCtrl* Header() const { return header_; }

    // width is in pixels of the design font (platform/FontScale.h), scaled to the list's font.
    int InsertColumn(int column, const QString& heading, int format = LVCFMT_LEFT, int width = -1);
    int GetColumnCount() const;
    // Widens a shown column (width above 0) that is narrower than its heading or one of its
    // texts, so that each is whole with the room of a "0" on either side; a hidden column and
    // one wide enough stay as they are. -1: every column.
    void WidenColumnsToTexts(int column = -1);
    // Keeps every shown column in the view where their texts allow it: while the columns are
    // together wider than the view (a vertical scroll bar kept free), each column wider than
    // its heading and texts gives up part of that spare width, in proportion to it, down to
    // what its texts need (WidenColumnsToTexts). A column keeps the width last given to it
    // (by the program or by the user's drag) while the view has room. On: fitted at once,
    // and again whenever the view is resized or its rows or texts change.
    void FitColumnsToView(bool on = true);
    // The width the list needs to show all its columns side by side: their widths, its frame
    // and a vertical scroll bar.
    int ColumnsWidth() const;
    bool SetColumnHeading(int column, const QString& heading);
    // A picture before the column's heading.
    bool SetHeaderIcon(int column, const QIcon& icon);
    QString GetColumnHeading(int column) const;

    int InsertItem(int row, const QString& text);
    // Appends rows at the end in one step, each with its texts (missing ones empty) and the
    // default colours. Returns the index of the first new row, -1 when there is none.
    int AppendItems(const std::vector<QStringList>& rows);
    // Rows inserted or appended between BeginRows and EndRows (nested pairs count as one) are
    // written without a redraw and reach the view in one insertion at the last EndRows; every
    // operation sees them at once. XListRowBatch pairs the calls for a scope.
    void BeginRows();
    void EndRows();
    int GetItemCount() const;
    bool SetItemText(int row, int column, const QString& text);
    QString GetItemText(int row, int column) const;
    // A null text keeps the cell's text; CLR_DEFAULT stands for the list's default colours.
    bool SetItemTextColour(int row, int column, const QString* text, COLORREF textColour, COLORREF backColour);
    bool DeleteItem(int row);
    void DeleteAllItems();

    bool SetProgress(int row, int column, int showText, const QString& format);
    bool SetProgressText(int row, int column, int showText, const QString& format);
    void UpdateProgress(int row, int column, int value);
    void SetProgressColour(int row, int column, COLORREF colour);

    // State -1, 0 or 1. Updates the column's header check box; sends no notification.
    bool SetCheckbox(int row, int column, int state);
    int GetCheckbox(int row, int column) const;

    bool SetItemToolTipText(int row, int column, const QString& text);
    QString GetItemToolTipText(int row, int column) const;
    // Tool tips show only after the owner enabled them.
    void EnableToolTips(bool enable) { toolTipsEnabled_ = enable; }
    // The tip for a point of the viewport: the cell's tool tip, at most 79 characters.
    QString ToolTipAt(const QPoint& viewportPos) const;

    bool SetEnabled(int row, bool enabled);
    bool GetEnabled(int row) const;
    bool SetBold(int row, int column, bool bold);
    bool SetItemImage(int row, int column, int image);
    void SetImageList(const QVector<QPixmap>& images);

    // Header check box of a column (image 1 or 2) or none (image 0).
    void SetHeaderCheckbox(int column, bool enable);
    int GetHeaderCheckImage(int column) const;

    // The row of the selection anchor, -1 without one.
    int GetSelectionMark() const;
    void SetSelectionMark(int row);
    QVector<int> GetSelectedRows() const;

    void SetFullRowSelect(bool on);
    void SetShowSelectionAlways(bool on) { showSelectionAlways_ = on; }

    // The cell's record, or null (out of range, or a column added after the row).
    const XListCellData* CellData(int row, int column) const;
    // What a progress cell shows as its text.
    QString ProgressDisplayText(int row, int column) const;

    // The list's default cell colours (window text, window).
    COLORREF DefaultTextColour() const { return defaultText_; }
    COLORREF DefaultBackColour() const { return defaultBack_; }

    bool FullRowSelect() const { return fullRowSelect_; }
    bool ShowSelectionAlways() const { return showSelectionAlways_; }
    const QVector<QPixmap>& Images() const { return images_; }

signals:
    // A mouse click toggled the check box of a cell.
    void checkboxClicked(int row, int column);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void TakeSystemColours();
    // The width a column needs for its heading and each of its texts to show whole.
    int TextsWidth(int column) const;
    void FitColumns();
    void QueueFit();
    void UpdateHeaderCheck(int column);
    void OnColumnClick(int column);
    void RepaintCell(int row, int column);
    XListCellData* Cell(int row, int column);

    CXListctrlModel* model_ = nullptr;
    CXHeaderCtrl* header_ = nullptr;
    QVector<QPixmap> images_;
    COLORREF defaultText_ = 0;
    COLORREF defaultBack_ = MakeColorRef(255, 255, 255);
    bool toolTipsEnabled_ = false;
    bool fullRowSelect_ = false;
    bool showSelectionAlways_ = true;
    QVector<int> givenWidths_;  // by column: the width last given, before any fit
    bool fitToView_ = false;
    bool fitting_ = false;
    bool fitQueued_ = false;
};

// BeginRows for the scope's length.
class XListRowBatch {
public:
    explicit XListRowBatch(CXListctrl* list) : list_(list) { list_->BeginRows(); }
    ~XListRowBatch() { list_->EndRows(); }
    XListRowBatch(const XListRowBatch&) = delete;
    XListRowBatch& operator=(const XListRowBatch&) = delete;

private:
    CXListctrl* list_;
};

// A fill of a list a slice of rows at a time, so thousands of rows never hold the window for
// long. Start adds the first rowsPerSlice rows at once; the fills with rows left take turns, one
// slice of one fill per turn of the event loop (and so one redraw), in the order they asked.
// Such a slice is at least rowsPerSlice rows and goes on while it has taken less than sliceMs.
// A slice reaches the view in one insertion (XListRowBatch). A new Start, or Cancel, drops the
// rows not added yet; a fill of at most rowsPerSlice rows is over when Start returns.
// User-interface thread only.
class XListFill {
public:
    explicit XListFill(CXListctrl* list);
    ~XListFill();
    XListFill(const XListFill&) = delete;
    XListFill& operator=(const XListFill&) = delete;
    // add(i) for i = 0 .. count - 1 in order, then done (also for no rows).
    void Start(int count, std::function<void(int index)> add, std::function<void()> done);
    void Cancel();
    bool IsActive() const { return active_; }
    // The least rows of a slice and its length; the product keeps 400 and 12 ms.
    static int rowsPerSlice;
    static int sliceMs;

private:
    void Slice();
    // Adds rows up to (at least) last, and on while the slice is shorter than ms; false when
    // a row started the fill again or cancelled it.
    bool AddRows(int last, int ms);
    void Finish();
    void Queue();
    void Unqueue(bool next);
    static void NextTurn();

    CXListctrl* list_;
    QTimer timer_;
    std::function<void(int)> add_;
    std::function<void()> done_;
    int next_ = 0, count_ = 0;
    std::uint64_t generation_ = 0;
    bool active_ = false;
};
