#pragma once
// CCalendarGrid: the calendar's grid on Qt's table view. Row 0 and column 0 are fixed cells
// (texts, no editing); every other cell has its own text, background, text colour and
// picture. Editable cells are edited in place (digits only for numeric cells); the end of an
// edit and a drop onto a cell pass the owner's end-of-edit rule before the cell takes a text.
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QTableWidget>

#include <functional>
#include <vector>

class CCalendarGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit CCalendarGrid(QWidget* parent = nullptr);

    void SetImageList(std::vector<QPixmap> pictures);
    // Sizes the grid and makes every cell: fixed cells in row 0 and column 0.
    void SetGridSize(int rows, int columns);

    QString GetItemText(int row, int column) const;
    void SetItemText(int row, int column, const QString& text);
    // An invalid text colour is the grid's default.
    void SetItemColours(int row, int column, const QColor& background, const QColor& text);
    QColor GetItemBackground(int row, int column) const;
    QColor GetItemTextColour(int row, int column) const;
    // -1: no picture.
    void SetItemImage(int row, int column, int picture);
    int GetItemImage(int row, int column) const;
    void SetItemEditable(int row, int column, bool editable);
    bool IsItemEditable(int row, int column) const;
    // The cell's in-place editor takes digits only.
    void SetItemNumeric(int row, int column);
    bool IsItemNumeric(int row, int column) const;
    // Set once the cell took a new text from an edit or a drop.
    bool IsItemModified(int row, int column) const;

    // Columns and rows sized to their texts and pictures (fixed cells and data).
    void AutoSize();

    // The owner's rule at the end of an edit: it may change the new text (back to the
    // current one to refuse it). Runs only when the new text differs from the cell's.
    std::function<void(int row, int column, QString& text)> endEditRule;

    // The end of an in-place edit of a cell with the new text: the owner's rule, then the cell
    // takes the text (flagged modified when it changed).
    void EndEdit(int row, int column, QString text);
    // A drop of a text onto a cell; fixed cells take nothing.
    bool DropText(int row, int column, const QString& text);

protected:
    bool viewportEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    QMimeData* mimeData(const QList<QTableWidgetItem*>& items) const override;
    QStringList mimeTypes() const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QTableWidgetItem* Item(int row, int column) const;
    bool IsFixed(int row, int column) const { return row == 0 || column == 0; }
    // The grid line under a point of the fixed row or column (for resizing), or -1.
    int ColumnEdgeAt(const QPoint& p) const;
    int RowEdgeAt(const QPoint& p) const;

    std::vector<QPixmap> pictures_;
    int resizingColumn_ = -1;
    int resizingRow_ = -1;
    int resizeOrigin_ = 0;
    int resizeStartSize_ = 0;
    QPersistentModelIndex dragFrom_;
    QPoint dragStart_;
};
