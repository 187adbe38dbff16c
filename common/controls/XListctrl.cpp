/*
 * Provides a list control built on a table view. Texts live in a table model, while each cell's
 * colours, check box, progress bar, picture and tip live in a record that the delegate draws from.
 * Every public getter and setter goes through controls::OnUiThread. Calls from other threads
 * therefore wait for the UI thread, and they get the given fallback if the call is not run. Rows
 * added between BeginRows and EndRows are held back from the view and announced in one insertion.
 * With fit-to-view on, widths shrink toward their text widths. XListFill adds rows in timed
 * slices, taking turns with the waiting fills of all lists.
 */
#include "common/controls/XListctrl.h"

#include <QIcon>
#include <QMap>

#include "platform/FontScale.h"

#include "common/controls/UiCall.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QIcon>
#include <QMap>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>
#include <deque>

// An empty format means no text at all. 255 and 0 always give "MASK" and "OFF" whatever the
// format. For example, "%d%%" with 42 gives "42%".
QString FormatProgressText(const QString& format, int value)
{
    if (format.isEmpty())
        return {};
    if (value == 255)
        return QStringLiteral("MASK");
    if (value == 0)
        return QStringLiteral("OFF");
    QString out;
    out.reserve(format.size() + 8);
    bool used = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        // A '%' at the very end is copied unchanged.
        if (c == QLatin1Char('%') && i + 1 < format.size()) {
            const QChar next = format[i + 1];
            if (next == QLatin1Char('%')) {
                out += QLatin1Char('%');
                ++i;
                continue;
            }
            // Only the first %d, %i or %u is filled in. "%d/%d" with 7 gives "7/%d". Any other '%'
            // sequence is copied as it stands.
            if (!used && (next == QLatin1Char('d') || next == QLatin1Char('i') || next == QLatin1Char('u'))) {
                out += next == QLatin1Char('u') ? QString::number(static_cast<unsigned>(value))
                                                : QString::number(value);
                used = true;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// ---------------------------------------------------------------------------------------
// The rows and their records.

struct XListRow {
    // This always has one entry per column. InsertColumn pads every row, and InsertItem and
    // AppendItems size it to the column count.
    QStringList texts;                 // one per column
    // InsertColumn does not grow this, so columns added after a row was inserted have no record
    // there, and Cell returns null for them.
    std::vector<XListCellData> cells;  // one per column that existed at insertion
};

class CXListctrlModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The rows the view knows of: those appended in an open batch are announced when it ends.
    int rowCount(const QModelIndex& parent = {}) const override
    {
        // Pending rows are hidden. For example, 10 rows with 3 pending show as 7.
        return parent.isValid() ? 0 : int(rows.size()) - pending;
    }
    int Rows() const { return int(rows.size()); }
    // A row is known to the view when it lies before the pending tail.
    bool Announced(int row) const { return row < int(rows.size()) - pending; }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(headings.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || role != Qt::DisplayRole)
            return {};
        const XListRow& r = rows[index.row()];
        return index.column() < r.texts.size() ? r.texts[index.column()] : QString();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= headings.size())
            return {};
        if (role == Qt::DisplayRole)
            return headings[section];
        if (role == Qt::DecorationRole)
            return headerIcons.contains(section) ? QVariant(headerIcons.value(section)) : QVariant();
        if (role == Qt::TextAlignmentRole) {
            int f = formats[section];
            Qt::Alignment a = f == CXListctrl::LVCFMT_RIGHT    ? Qt::AlignRight
                              : f == CXListctrl::LVCFMT_CENTER ? Qt::AlignHCenter
                                                               : Qt::AlignLeft;
            return QVariant::fromValue(a | Qt::AlignVCenter);
        }
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    QMap<int, QIcon> headerIcons;  // header pictures by column

    void InsertColumn(int column, const QString& heading, int format)
    {
        beginInsertColumns({}, column, column);
        headings.insert(column, heading);
        formats.insert(column, format);
        for (XListRow& r : rows)
            r.texts.insert(column, QString());
        endInsertColumns();
    }
    void InsertRow(int row, XListRow r)
    {
        // A row inserted at or past the view's end during a batch joins the pending tail, with no
        // signals. For example, with 5 announced and 2 pending, inserting at 6 makes 3 pending.
        if (batching && row >= rowCount()) {
            rows.insert(row, std::move(r));
            ++pending;
            return;
        }
        // An insertion inside the announced rows first brings the pending tail into the view, so
        // that the single announced row matches the model.
        Announce();
        beginInsertRows({}, row, row);
        rows.insert(row, std::move(r));
        endInsertRows();
    }
    void AppendRows(QVector<XListRow> added)
    {
        if (added.isEmpty())
            return;
        // During a batch, appended rows only grow the pending tail. They reach the view in one
        // insertion as the batch ends.
        if (batching) {
            pending += int(added.size());
            rows.append(std::move(added));
            return;
        }
        Announce();
        const int first = int(rows.size());
        beginInsertRows({}, first, first + int(added.size()) - 1);
        rows.append(std::move(added));
        endInsertRows();
    }
    void RemoveRow(int row)
    {
        // A pending row leaves without signals, because the view never had it.
        if (!Announced(row)) {
            rows.removeAt(row);
            --pending;
            return;
        }
        beginRemoveRows({}, row, row);
        rows.removeAt(row);
        endRemoveRows();
    }
    void Clear()
    {
        // This empties the pending tail too, but keeps the batch count, so an open batch stays
        // open.
        beginResetModel();
        rows.clear();
        pending = 0;
        endResetModel();
    }
    void CellChanged(int row, int column)
    {
        // Changes to pending rows need no signal.
        if (!Announced(row))
            return;  // drawn when the batch is announced
        QModelIndex i = index(row, column);
        emit dataChanged(i, i);
    }
    // The rows of a batch reach the view in one insertion.
    void Announce()
    {
        if (pending == 0)
            return;
        // For example, 12 rows with 4 pending announces rows 8..11. Pending is cleared before
        // endInsertRows, because the view reads rowCount as the insertion ends and must see the
        // new rows.
        const int first = int(rows.size()) - pending;
        beginInsertRows({}, first, int(rows.size()) - 1);
        pending = 0;
        endInsertRows();
    }

    QVector<XListRow> rows;
    QStringList headings;
    QVector<int> formats;
    // This is a nesting count. Only the outermost EndRows announces.
    int batching = 0;  // open batches (CXListctrl::BeginRows)
    int pending = 0;   // rows at the end the view does not know of yet
};

// ---------------------------------------------------------------------------------------
// Drawing of the cells.

namespace {

// This uses the application palette rather than the widget's, so every list draws in the same
// system colours.
QColor Sys(QPalette::ColorGroup g, QPalette::ColorRole r)
{
    return QApplication::palette().color(g, r);
}

void DrawTick(QPainter* p, const QRect& box, const QColor& colour)
{
    // Seven short vertical strokes of 3 pixels: four going down-left, then three up-left.
    p->setPen(colour);
    // The strokes' tops fall 3,4,5,6,5,4,3 pixels below the box top, for x from left+10 down to
    // left+4. These are fixed offsets, whatever the box's size.
    int x = box.left() + 10;
    int y = box.top() + 3;
    for (int i = 0; i < 7; ++i) {
        p->drawLine(x, y, x, y + 2);
        --x;
        y += i < 3 ? 1 : -1;
    }
}

void DrawCheckBox(QPainter* p, const QRect& cell, int state, const QString& text, const QColor& textColour,
                  const QColor& backColour, bool disabled, const QFont& font)
{
    p->fillRect(cell, backColour);
    // The box is one pixel shorter than the row, and at least 4 pixels. A 20-pixel row gives a
    // 19-pixel box.
    int side = std::max(4, cell.height() - 1);
    QRect box(0, 0, side, side);
    // A lone box is centred in the cell. With text, the box sits 9 pixels in and the text follows
    // it.
    if (text.isEmpty())
        box.moveCenter(cell.center());
    else
        box.moveTopLeft(QPoint(cell.left() + 9, cell.top() + (cell.height() - side) / 2));
    p->fillRect(box, Sys(QPalette::Active, QPalette::Base));
    // Sunken edge.
    p->setPen(Sys(QPalette::Active, QPalette::Dark));
    p->drawLine(box.topLeft(), box.topRight());
    p->drawLine(box.topLeft(), box.bottomLeft());
    p->setPen(Sys(QPalette::Active, QPalette::Light));
    p->drawLine(box.bottomLeft(), box.bottomRight());
    p->drawLine(box.topRight(), box.bottomRight());
    if (state == 1)
        DrawTick(p, box, disabled ? Sys(QPalette::Disabled, QPalette::Text) : QColor(Qt::black));
    if (!text.isEmpty()) {
        // The text starts 5 pixels after the box, so box and text take about the row height plus
        // 13 pixels, as TextsWidth counts it.
        QRect tr(box.right() + 5, cell.top(), cell.right() - box.right() - 4, cell.height());
        p->setFont(font);
        p->setPen(textColour);
        p->drawText(tr, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
}

} // namespace

class CXListctrlDelegate : public QStyledItemDelegate {
public:
    explicit CXListctrlDelegate(CXListctrl* list) : QStyledItemDelegate(list), list_(list) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int row = index.row();
        const int column = index.column();
        const XListCellData* cell = list_->CellData(row, column);
        const XListCellData* first = list_->CellData(row, 0);
        // Whether a row is enabled is kept in its column-0 record and greys every cell of the row.
        const bool disabled = first && !first->enabled;
        // A cell without a record, such as one in a later-added column, takes the list's default
        // colours.
        QColor text = ColorFromRef(cell ? cell->textColour : list_->DefaultTextColour());
        QColor back = ColorFromRef(cell ? cell->backColour : list_->DefaultBackColour());
        if (disabled)
            text = Sys(QPalette::Disabled, QPalette::Text);
        const QRect r = option.rect;
        const QString cellText = index.data().toString();
        p->save();
        // Progress cells keep their own colours and never show the selection.
        if (cell && cell->progress) {
            DrawProgress(p, r, *cell, text, option.font);
        } else {
            // Selection colours.
            if ((option.state & QStyle::State_Selected) && (list_->FullRowSelect() || column == 0)) {
                if (list_->hasFocus()) {
                    text = Sys(QPalette::Active, QPalette::HighlightedText);
                    back = Sys(QPalette::Active, QPalette::Highlight);
                } else if (list_->ShowSelectionAlways()) {
                    text = Sys(QPalette::Active, QPalette::WindowText);
                    back = Sys(QPalette::Active, QPalette::Button);
                }
            }
            QFont font = option.font;
            if (cell && cell->bold)
                font.setWeight(QFont::Bold);
            // Only states 0 and 1 draw a box. -1 and other values fall through to plain drawing.
            if (cell && (cell->checkState == 0 || cell->checkState == 1)) {
                DrawCheckBox(p, r, cell->checkState, cellText, text, back, disabled, font);
            } else {
                p->fillRect(r, back);
                QRect textRect = r;
                // An image index outside the image list draws no picture.
                if (cell && cell->image >= 0 && cell->image < list_->Images().size()) {
                    QPixmap pm = list_->Images()[cell->image];
                    // Pictures are only scaled down to the row height, never up.
                    if (pm.height() > r.height())
                        pm = pm.scaledToHeight(r.height(), Qt::SmoothTransformation);
                    int y = r.top() + (r.height() - pm.height()) / 2;
                    p->drawPixmap(r.left() + 6, y, pm);
                    textRect.setLeft(r.left() + 6 + pm.width());
                }
                if (!cellText.isEmpty()) {
                    p->setFont(font);
                    p->setPen(text);
                    p->drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, cellText);
                }
            }
        }
        p->restore();
    }

private:
    void DrawProgress(QPainter* p, QRect r, const XListCellData& cell, const QColor& textColour,
                      const QFont& font) const
    {
        // The bar's ground uses the record's back colour, never the selection's.
        p->fillRect(r, ColorFromRef(cell.backColour));
        r.adjust(1, 0, -2, -1);
        // A cell too small for the frame gets only its ground.
        if (r.width() < 4 || r.height() < 4)
            return;
        p->setPen(Sys(QPalette::Active, QPalette::Dark));
        p->drawRect(r.adjusted(0, 0, -1, -1));
        p->fillRect(r.adjusted(1, 1, -1, -1), QColor(224, 224, 224));
        p->setPen(Qt::black);
        p->drawLine(r.left() + 1, r.top() + 1, r.right() - 1, r.top() + 1);
        p->drawLine(r.left() + 1, r.top() + 1, r.left() + 1, r.bottom() - 1);
        const QRect area = r.adjusted(2, 2, -1, -1);
        const int percent = std::clamp(cell.progressValue, 0, 100);
        QRect bar = area;
        // For example, a 150-pixel area at 42% gives a 63-pixel bar. The value 255 clamps to a
        // full bar, and its text reads "MASK".
        bar.setWidth(area.width() * percent / 100);
        const QColor barColour = ColorFromRef(cell.progressColour);
        if (bar.width() > 0)
            p->fillRect(bar, barColour);
        if (!cell.showProgressText)
            return;
        const QString t = FormatProgressText(cell.progressFormat, cell.progressValue);
        if (t.isEmpty())
            return;
        QRect textRect = r.adjusted(1, 2, -1, -1);
        p->setFont(font);
        const int flags = Qt::AlignCenter | Qt::TextSingleLine;
        // Over the bar in the inverted bar colour, the rest in the cell's text colour.
        p->save();
        p->setClipRect(bar);
        p->setPen(ColorFromRef(InvertColorRef(cell.progressColour)));
        p->drawText(textRect, flags, t);
        p->restore();
        p->save();
        QRegion rest(textRect);
        rest -= QRegion(bar);
        p->setClipRegion(rest);
        p->setPen(textColour);
        p->drawText(textRect, flags, t);
        p->restore();
    }

    CXListctrl* list_;
};

// ---------------------------------------------------------------------------------------

CXHeaderCtrl::CXHeaderCtrl(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

int CXHeaderCtrl::GetImage(int column) const
{
    // Columns without an entry have image 0, which paintSection draws as a plain section.
    return column >= 0 && column < images_.size() ? images_[column] : 0;
}

void CXHeaderCtrl::SetImage(int column, int image)
{
    if (column < 0)
        return;
    // The list grows as needed, and the columns in between get 0.
    if (column >= images_.size())
        images_.resize(column + 1, 0);
    images_[column] = image;
    viewport()->update();
}

QSize CXHeaderCtrl::sectionSizeFromContents(int logicalIndex) const
{
    QSize s = QHeaderView::sectionSizeFromContents(logicalIndex);
    // The extra 20 pixels make room for the check box drawn before the text.
    if (GetImage(logicalIndex) != 0)
        s.rwidth() += 20;
    return s;
}

void CXHeaderCtrl::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    const int image = GetImage(logicalIndex);
    if (image == 0) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    // The section without its text, then the box and the text after it.
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logicalIndex;
    opt.text.clear();
    painter->save();
    // The style puts back the clip it found after drawing the section; without one it would
    // leave nothing to draw the box and the text in.
    painter->setClipRect(rect);
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    // The box is at most 13 pixels and stays 2 pixels clear of the section's top and bottom.
    const int side = std::min(13, rect.height() - 4);
    QRect box(rect.left() + 4, rect.top() + (rect.height() - side) / 2, side, side);
    painter->fillRect(box, Qt::white);
    painter->setPen(QColor(128, 128, 128));
    painter->drawRect(box.adjusted(0, 0, -1, -1));
    // Only the ticked image draws the tick. Any other nonzero image shows an empty box.
    if (image == HEADER_CHECK_TICKED) {
        painter->setPen(QPen(Qt::black, 2));
        painter->drawLine(box.left() + 3, box.center().y(), box.left() + side / 2 - 1, box.bottom() - 3);
        painter->drawLine(box.left() + side / 2 - 1, box.bottom() - 3, box.right() - 2, box.top() + 3);
    }
    painter->setPen(palette().color(QPalette::ButtonText));
    QRect textRect = rect.adjusted(box.width() + 8, 0, -2, 0);
    const QString text = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter->restore();
}

// ---------------------------------------------------------------------------------------

CXListctrl::CXListctrl(QWidget* parent) : QTableView(parent)
{
    // The default colours are taken first, because every new row's records copy them.
    TakeSystemColours();
    model_ = new CXListctrlModel(this);
    // The header is replaced before setModel, so the new header is the one that receives the
    // model.
    SubclassHeader();
    setModel(model_);
    // A list that keeps its columns in view fits them again once its rows or texts changed.
    for (auto changed : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model_, changed, this, [this] { QueueFit(); });
    connect(model_, &QAbstractItemModel::dataChanged, this, [this] { QueueFit(); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { QueueFit(); });
    connect(model_, &QAbstractItemModel::headerDataChanged, this, [this] { QueueFit(); });
    setItemDelegate(new CXListctrlDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of the font height plus 4. TextsWidth and the check boxes size
    // themselves from it.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setStretchLastSection(false);
}

CXListctrl::~CXListctrl() = default;

void CXListctrl::TakeSystemColours()
{
    const QPalette pal = QApplication::palette();
    // Only new records and CLR_DEFAULT colours use these. Records already stored keep their
    // colours after a palette change.
    defaultText_ = RefFromColor(pal.color(QPalette::Active, QPalette::Text));
    defaultBack_ = RefFromColor(pal.color(QPalette::Active, QPalette::Base));
}

void CXListctrl::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        TakeSystemColours();
    QTableView::changeEvent(event);
}

void CXListctrl::SubclassHeader()
{
    controls::OnUiThread([this] {
        // A second call keeps the first header and its connections.
        if (header_)
            return;
        header_ = new CXHeaderCtrl(this);
        setHorizontalHeader(header_);
        connect(header_, &QHeaderView::sectionClicked, this, [this](int column) { OnColumnClick(column); });
        // A width given by the program or dragged by the user is the column's own; the fit's
        // are not.
        connect(header_, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
            // fitting_ is set while FitColumns resizes, so the fit's own widths never overwrite
            // the program's or the user's.
            if (!fitting_ && column >= 0 && column < givenWidths_.size())
                givenWidths_[column] = width;
        });
    });
}

int CXListctrl::TextsWidth(int column) const
{
    const QFontMetrics fm(font());
    QFont boldFont = font();
    boldFont.setWeight(QFont::Bold);
    const QFontMetrics boldFm(boldFont);
    // The room of a "0" on either side of a text.
    const int room = 2 * fm.horizontalAdvance(QLatin1Char('0'));
    const QString heading = model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    int wanted = QFontMetrics(horizontalHeader()->font()).horizontalAdvance(heading) + room +
                 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader());
    if (header_ && header_->GetImage(column) != 0)
        wanted += 20;  // the heading's check box
    // rowCount excludes pending rows, so a batch does not widen columns until it is announced.
    for (int r = 0; r < model_->rowCount(); ++r) {
        const QString text = model_->index(r, column).data().toString();
        const XListCellData* cell = CellData(r, column);
        int width = (cell && cell->bold ? boldFm : fm).horizontalAdvance(text) + room;
        if (cell && (cell->checkState == 0 || cell->checkState == 1) && !text.isEmpty())
            width += rowHeight(r) + 13;  // the box before the text, as the cell draws it
        else if (cell && cell->image >= 0 && cell->image < images_.size())
            width += 6 + images_[cell->image].width();
        wanted = std::max(wanted, width);
    }
    return wanted;
}

void CXListctrl::WidenColumnsToTexts(int column)
{
    const int columns = model_->columnCount();
    // A negative column means all columns. A column is only ever widened, never narrowed.
    for (int c = column < 0 ? 0 : column; c < (column < 0 ? columns : std::min(column + 1, columns)); ++c) {
        if (columnWidth(c) <= 0 || isColumnHidden(c))
            continue;
        const int wanted = TextsWidth(c);
        if (wanted > columnWidth(c))
            setColumnWidth(c, wanted);
    }
}

void CXListctrl::FitColumnsToView(bool on)
{
    fitToView_ = on;
    if (on)
        FitColumns();
}

void CXListctrl::QueueFit()
{
    // At most one timer is outstanding. Any number of changes before the event loop runs gives a
    // single FitColumns.
    if (!fitToView_ || fitQueued_)
        return;
    fitQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        fitQueued_ = false;
        FitColumns();
    });
}

// For example, with room 300 and two columns wanting 200 each with text widths 100 and 150: total
// is 400, spare is 150 and excess is 100. Column 0 gives up ceil(100*100/150) = 67 and becomes
// 133. Column 1 brings the sum to 100 and becomes 167, so the columns sum to 300.
void CXListctrl::FitColumns()
{
    if (!fitToView_)
        return;
    const int columns = model_->columnCount();
    std::vector<int> least(static_cast<size_t>(columns), 0), wanted(static_cast<size_t>(columns), 0);
    int total = 0, spare = 0;
    for (int c = 0; c < columns; ++c) {
        // Columns with no recorded width use their current width.
        const int given = c < givenWidths_.size() ? givenWidths_[c] : columnWidth(c);
        if (given <= 0 || isColumnHidden(c))
            continue;  // a column of width 0 is not shown
        const auto i = static_cast<size_t>(c);
        least[i] = TextsWidth(c);
        // A column narrower than its texts is first widened to them.
        wanted[i] = std::max(given, least[i]);
        total += wanted[i];
        spare += wanted[i] - least[i];
    }
    // The scroll bar's width is always kept free, whether or not it shows.
    const int room = width() - 2 * frameWidth() - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // Columns never go below their text widths. If that is still too wide, the list scrolls
    // sideways.
    const int excess = std::min(std::max(0, total - room), spare);
    // Each column gives its share of the excess; the shares are rounded so that they add up.
    long long spareSoFar = 0;
    int givenUp = 0;
    fitting_ = true;
    for (int c = 0; c < columns; ++c) {
        const auto i = static_cast<size_t>(c);
        if (wanted[i] == 0)
            continue;
        int w = wanted[i];
        // spare is above 0 here, because excess never exceeds spare, so the division is defined.
        if (excess > 0) {
            spareSoFar += wanted[i] - least[i];
            const int upTo = static_cast<int>((spareSoFar * excess + spare - 1) / spare);
            w -= upTo - givenUp;
            givenUp = upTo;
        }
        if (columnWidth(c) != w)
            setColumnWidth(c, w);
    }
    fitting_ = false;
}

void CXListctrl::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    FitColumns();
}

int CXListctrl::ColumnsWidth() const
{
    // This is the width a list needs to show all visible columns, with the same frame and
    // scroll-bar allowance that FitColumns uses.
    int width = 2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    for (int c = 0; c < model_->columnCount(); ++c)
        if (!isColumnHidden(c))
            width += columnWidth(c);
    return width;
}

int CXListctrl::InsertColumn(int column, const QString& heading, int format, int width)
{
    return controls::OnUiThread(
        [&]() -> int {
            // A negative column fails with -1. A column past the end is appended, and its final
            // index is returned.
            if (column < 0)
                return -1;
            column = std::min(column, model_->columnCount());
            model_->InsertColumn(column, heading, format);
            // The column's default width is recorded first. A given width is scaled to the font by
            // platform::ScaledWidth and replaces it.
            givenWidths_.insert(column, columnWidth(column));
            if (width >= 0) {
                const int scaled = platform::ScaledWidth(width, font());
                setColumnWidth(column, scaled);
                givenWidths_[column] = scaled;
            }
            QueueFit();
            return column;
        },
        -1);
}

bool CXListctrl::SetHeaderIcon(int column, const QIcon& icon)
{
    return controls::OnUiThread(
        [&]() -> bool {
            if (column < 0 || column >= model_->columnCount())
                return false;
            model_->headerIcons[column] = icon;
            emit model_->headerDataChanged(Qt::Horizontal, column, column);
            return true;
        },
        false);
}

bool CXListctrl::SetColumnHeading(int column, const QString& heading)
{
    return controls::OnUiThread(
        [&]() -> bool {
            if (column < 0 || column >= model_->columnCount())
                return false;
            model_->headings[column] = heading;
            emit model_->headerDataChanged(Qt::Horizontal, column, column);
            return true;
        },
        false);
}

QString CXListctrl::GetColumnHeading(int column) const
{
    return controls::OnUiThread(
        [&]() -> QString {
            return column >= 0 && column < model_->columnCount() ? model_->headings[column] : QString();
        },
        QString());
}

int CXListctrl::GetColumnCount() const
{
    return controls::OnUiThread([&] { return model_->columnCount(); }, 0);
}

int CXListctrl::InsertItem(int row, const QString& text)
{
    return controls::OnUiThread(
        [&]() -> int {
            // A row past the end is appended, and the returned index is the row's actual place.
            // Rows still pending are counted.
            if (row < 0)
                return -1;
            row = std::min(row, model_->Rows());
            XListRow r;
            const int columns = model_->columnCount();
            r.texts.resize(columns);
            if (columns > 0)
                r.texts[0] = text;
            XListCellData initial;
            initial.textColour = defaultText_;
            initial.backColour = defaultBack_;
            // Every column gets a record with the list's current default colours.
            r.cells.assign(static_cast<size_t>(columns), initial);
            model_->InsertRow(row, std::move(r));
            return row;
        },
        -1);
}

int CXListctrl::AppendItems(const std::vector<QStringList>& texts)
{
    return controls::OnUiThread(
        [&]() -> int {
            // An empty list of texts adds nothing and returns -1.
            if (texts.empty())
                return -1;
            const int first = model_->Rows();
            const int columns = model_->columnCount();
            XListCellData initial;
            initial.textColour = defaultText_;
            initial.backColour = defaultBack_;
            QVector<XListRow> added;
            added.reserve(static_cast<qsizetype>(texts.size()));
            for (const QStringList& t : texts) {
                XListRow r;
                // Texts beyond the column count are dropped, and short lists are padded with empty
                // texts.
                r.texts = t.mid(0, columns);
                while (r.texts.size() < columns)
                    r.texts << QString();
                r.cells.assign(static_cast<size_t>(columns), initial);
                added.push_back(std::move(r));
            }
            model_->AppendRows(std::move(added));
            // Returns the index of the first new row.
            return first;
        },
        -1);
}

int CXListctrl::GetItemCount() const
{
    // Pending rows are counted here, unlike the view's rowCount.
    return controls::OnUiThread([&] { return model_->Rows(); }, 0);
}

XListCellData* CXListctrl::Cell(int row, int column)
{
    // Pending rows are included. A column past the row's records gives null.
    if (row < 0 || row >= model_->rows.size() || column < 0)
        return nullptr;
    auto& cells = model_->rows[row].cells;
    return static_cast<size_t>(column) < cells.size() ? &cells[static_cast<size_t>(column)] : nullptr;
}

const XListCellData* CXListctrl::CellData(int row, int column) const
{
    // Shares the lookup of Cell. Callers get read-only access only.
    return const_cast<CXListctrl*>(this)->Cell(row, column);
}

void CXListctrl::RepaintCell(int row, int column)
{
    // Pending rows are drawn when their batch is announced.
    if (!model_->Announced(row))
        return;
    model_->CellChanged(row, column);
    viewport()->update(visualRect(model_->index(row, column)));
}

void CXListctrl::BeginRows()
{
    controls::OnUiThread([&] { ++model_->batching; });
}

void CXListctrl::EndRows()
{
    controls::OnUiThread([&] {
        // An EndRows without a matching BeginRows is ignored, and inner batches just count down.
        if (model_->batching == 0 || --model_->batching > 0)
            return;
        model_->Announce();
        // Header check boxes were skipped during the batch, so they are brought up to date here
        // for every column.
        for (int c = 0; c < model_->columnCount(); ++c)
            UpdateHeaderCheck(c);
    });
}

bool CXListctrl::SetItemText(int row, int column, const QString& text)
{
    return controls::OnUiThread(
        [&]() -> bool {
            if (row < 0 || row >= model_->Rows() || column < 0 || column >= model_->columnCount())
                return false;
            model_->rows[row].texts[column] = text;
            RepaintCell(row, column);
            return true;
        },
        false);
}

QString CXListctrl::GetItemText(int row, int column) const
{
    return controls::OnUiThread(
        [&]() -> QString {
            if (row < 0 || row >= model_->Rows() || column < 0 || column >= model_->columnCount())
                return {};
            return model_->rows[row].texts[column];
        },
        QString());
}

bool CXListctrl::SetItemTextColour(int row, int column, const QString* text, COLORREF textColour,
                                   COLORREF backColour)
{
    return controls::OnUiThread(
        [&]() -> bool {
            XListCellData* cell = Cell(row, column);
            // The record lookup alone allows a column up to the row's record count, so the column
            // count is checked as well.
            if (!cell || column >= model_->columnCount())
                return false;
            // A null text leaves the text as it was. CLR_DEFAULT stands for the list's current
            // default colour.
            if (text)
                model_->rows[row].texts[column] = *text;
            cell->textColour = textColour == CLR_DEFAULT ? defaultText_ : textColour;
            cell->backColour = backColour == CLR_DEFAULT ? defaultBack_ : backColour;
            RepaintCell(row, column);
            return true;
        },
        false);
}

bool CXListctrl::DeleteItem(int row)
{
    return controls::OnUiThread(
        [&]() -> bool {
            if (row < 0 || row >= model_->Rows())
                return false;
            model_->RemoveRow(row);
            return true;
        },
        false);
}

void CXListctrl::DeleteAllItems()
{
    controls::OnUiThread([&] { model_->Clear(); });
}

bool CXListctrl::SetProgress(int row, int column, int showText, const QString& format)
{
    return controls::OnUiThread(
        [&]() -> bool {
            XListCellData* cell = Cell(row, column);
            if (!cell)
                return false;
            // A cell turned into a progress bar starts at 0, whatever value it had.
            cell->progress = 1;
            cell->progressValue = 0;
            cell->showProgressText = showText;
            cell->progressFormat = format;
            RepaintCell(row, column);
            return true;
        },
        false);
}

bool CXListctrl::SetProgressText(int row, int column, int showText, const QString& format)
{
    return controls::OnUiThread(
        [&]() -> bool {
            XListCellData* cell = Cell(row, column);
            if (!cell)
                return false;
            cell->showProgressText = showText;
            cell->progressFormat = format;
            RepaintCell(row, column);
            return true;
        },
        false);
}

void CXListctrl::UpdateProgress(int row, int column, int value)
{
    controls::OnUiThread([&] {
        if (XListCellData* cell = Cell(row, column)) {
            // The value is stored raw. Drawing clamps it to 0..100, while 0 and 255 still pick the
            // OFF and MASK texts.
            cell->progressValue = value;
            RepaintCell(row, column);
        }
    });
}

void CXListctrl::SetProgressColour(int row, int column, COLORREF colour)
{
    controls::OnUiThread([&] {
        if (XListCellData* cell = Cell(row, column)) {
            cell->progressColour = colour;
            RepaintCell(row, column);
        }
    });
}

QString CXListctrl::ProgressDisplayText(int row, int column) const
{
    return controls::OnUiThread(
        [&]() -> QString {
            const XListCellData* cell = CellData(row, column);
            if (!cell || !cell->progress || !cell->showProgressText)
                return {};
            // This is the same text the bar draws, or empty when the cell is not a progress bar or
            // hides its text.
            return FormatProgressText(cell->progressFormat, cell->progressValue);
        },
        QString());
}

bool CXListctrl::SetCheckbox(int row, int column, int state)
{
    return controls::OnUiThread(
        [&]() -> bool {
            XListCellData* cell = Cell(row, column);
            // States are -1 for no box, 0 for unticked and 1 for ticked. Anything else fails.
            if (!cell || state < -1 || state > 1)
                return false;
            cell->checkState = state;
            RepaintCell(row, column);
            UpdateHeaderCheck(column);
            return true;
        },
        false);
}

int CXListctrl::GetCheckbox(int row, int column) const
{
    return controls::OnUiThread(
        [&]() -> int {
            const XListCellData* cell = CellData(row, column);
            return cell ? cell->checkState : -1;
        },
        -1);
}

void CXListctrl::UpdateHeaderCheck(int column)
{
    // Columns without a header box are skipped.
    if (!header_ || header_->GetImage(column) == HEADER_CHECK_NONE || model_->batching)
        return;  // a batch updates the header once as it ends
    bool all = true;
    // Every row counts, pending ones too. One row without a ticked box leaves the header empty. A
    // list with no rows leaves all true, so the header shows ticked.
    for (int r = 0; r < model_->Rows() && all; ++r) {
        const XListCellData* cell = CellData(r, column);
        all = cell && cell->checkState == 1;
    }
    header_->SetImage(column, all ? HEADER_CHECK_TICKED : HEADER_CHECK_EMPTY);
}

void CXListctrl::OnColumnClick(int column)
{
    if (!header_)
        return;
    const int image = header_->GetImage(column);
    if (image == HEADER_CHECK_NONE)
        return;
    // A click flips the header between empty and ticked.
    const int next = image == HEADER_CHECK_EMPTY ? HEADER_CHECK_TICKED : HEADER_CHECK_EMPTY;
    header_->SetImage(column, next);
    for (int r = 0; r < model_->Rows(); ++r) {
        XListCellData* cell = Cell(r, column);
        // Only cells that have a box follow the header. Rows without one keep -1. No
        // checkboxClicked is emitted for these changes.
        if (cell && cell->checkState != -1) {
            cell->checkState = next == HEADER_CHECK_TICKED ? 1 : 0;
            RepaintCell(r, column);
        }
    }
}

void CXListctrl::SetHeaderCheckbox(int column, bool enable)
{
    controls::OnUiThread([&] {
        if (column < 0 || column >= model_->columnCount())
            return;
        // Enabling starts from the empty box, and UpdateHeaderCheck then ticks it if every row is
        // ticked.
        header_->SetImage(column, enable ? HEADER_CHECK_EMPTY : HEADER_CHECK_NONE);
        if (enable)
            UpdateHeaderCheck(column);
    });
}

int CXListctrl::GetHeaderCheckImage(int column) const
{
    return controls::OnUiThread([&] { return header_ ? header_->GetImage(column) : 0; }, 0);
}

bool CXListctrl::SetItemToolTipText(int row, int column, const QString& text)
{
    return controls::OnUiThread(
        [&]() -> bool {
            XListCellData* cell = Cell(row, column);
            if (!cell)
                return false;
            cell->toolTip = text;
            return true;
        },
        false);
}

QString CXListctrl::GetItemToolTipText(int row, int column) const
{
    return controls::OnUiThread(
        [&]() -> QString {
            const XListCellData* cell = CellData(row, column);
            return cell ? cell->toolTip : QString();
        },
        QString());
}

QString CXListctrl::ToolTipAt(const QPoint& viewportPos) const
{
    const QModelIndex index = indexAt(viewportPos);
    if (!index.isValid())
        return {};
    const XListCellData* cell = CellData(index.row(), index.column());
    // Tips are cut to their first 79 characters.
    return cell ? cell->toolTip.left(79) : QString();
}

bool CXListctrl::SetEnabled(int row, bool enabled)
{
    return controls::OnUiThread(
        [&]() -> bool {
            // The state is stored on the column-0 record, and every column is repainted, because
            // the delegate reads column 0 for each cell of the row.
            XListCellData* cell = Cell(row, 0);
            if (!cell)
                return false;
            cell->enabled = enabled ? 1 : 0;
            for (int c = 0; c < model_->columnCount(); ++c)
                RepaintCell(row, c);
            return true;
        },
        false);
}

bool CXListctrl::GetEnabled(int row) const
{
    return controls::OnUiThread(
        [&]() -> bool {
            const XListCellData* cell = CellData(row, 0);
            return cell && cell->enabled;
        },
        false);
}

bool CXListctrl::SetBold(int row, int column, bool bold)
{
    return controls::OnUiThread(
        [&]() -> bool {
            XListCellData* cell = Cell(row, column);
            if (!cell)
                return false;
            cell->bold = bold ? 1 : 0;
            RepaintCell(row, column);
            return true;
        },
        false);
}

bool CXListctrl::SetItemImage(int row, int column, int image)
{
    return controls::OnUiThread(
        [&]() -> bool {
            XListCellData* cell = Cell(row, column);
            if (!cell)
                return false;
            // The index refers to the image list. An index outside it draws no picture.
            cell->image = image;
            RepaintCell(row, column);
            return true;
        },
        false);
}

void CXListctrl::SetImageList(const QVector<QPixmap>& images)
{
    controls::OnUiThread([&] {
        // Cells keep their indices, so a new image list changes their pictures at the next paint.
        images_ = images;
        viewport()->update();
    });
}

int CXListctrl::GetSelectionMark() const
{
    return controls::OnUiThread(
        [&]() -> int {
            // This reports the current index, which need not be selected.
            const QModelIndex i = selectionModel() ? selectionModel()->currentIndex() : QModelIndex();
            return i.isValid() ? i.row() : -1;
        },
        -1);
}

void CXListctrl::SetSelectionMark(int row)
{
    controls::OnUiThread([&] {
        // rowCount excludes pending rows, so a row still in an open batch cannot be made current.
        if (row < 0 || row >= model_->rowCount())
            return;
        // ClearAndSelect with Rows leaves this row alone selected.
        selectionModel()->setCurrentIndex(model_->index(row, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    });
}

QVector<int> CXListctrl::GetSelectedRows() const
{
    return controls::OnUiThread(
        [&]() -> QVector<int> {
            QVector<int> rows;
            for (const QModelIndex& i : selectionModel()->selectedRows())
                rows << i.row();
            // Rows come back in ascending order, whatever order they were selected in.
            std::sort(rows.begin(), rows.end());
            return rows;
        },
        QVector<int>());
}

void CXListctrl::SetFullRowSelect(bool on)
{
    controls::OnUiThread([&] {
        fullRowSelect_ = on;
        viewport()->update();
    });
}

void CXListctrl::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid()) {
        const int row = index.row();
        const XListCellData* first = CellData(row, 0);
        // Accepting without the base handler keeps the row from being selected.
        if (!first || !first->enabled) {
            event->accept(); // a row without records or a disabled row takes no click
            return;
        }
        XListCellData* cell = Cell(row, index.column());
        // The box toggles on press, before the base handler selects the row. Listeners get
        // checkboxClicked with the new state already stored.
        if (cell && (cell->checkState == 0 || cell->checkState == 1)) {
            cell->checkState = cell->checkState == 0 ? 1 : 0;
            RepaintCell(row, index.column());
            emit checkboxClicked(row, index.column());
            UpdateHeaderCheck(index.column());
        }
    }
    QTableView::mousePressEvent(event);
}

bool CXListctrl::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // A cell's own tip first; where there is none, the owner's hint for the whole list.
        QString tip = toolTipsEnabled_ ? ToolTipAt(help->pos()) : QString();
        if (tip.isEmpty())
            tip = toolTip();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport(), visualRect(indexAt(help->pos())));
        // The event is always taken, so the base view never shows its own tooltips.
        return true;
    }
    return QTableView::viewportEvent(event);
}

// ---------------------------------------------------------------------------------------

int XListFill::rowsPerSlice = 400;
// This is the time budget of one slice in milliseconds, after its first rowsPerSlice rows.
int XListFill::sliceMs = 12;

namespace {

// The fills with rows left, in turn order; only the first one's timer runs.
std::deque<XListFill*>& WaitingFills()
{
    // This is shared by the fills of every list, so only one fill's timer runs at a time across
    // the program.
    static std::deque<XListFill*> waiting;
    return waiting;
}

} // namespace

XListFill::XListFill(CXListctrl* list) : list_(list)
{
    timer_.setSingleShot(true);
    timer_.setInterval(0);
    // The list is the connection's context, so no slice runs after the list is gone.
    QObject::connect(&timer_, &QTimer::timeout, list, [this] { Slice(); });
}

XListFill::~XListFill()
{
    Cancel();
}

void XListFill::Start(int count, std::function<void(int)> add, std::function<void()> done)
{
    Cancel();
    add_ = std::move(add);
    done_ = std::move(done);
    // For example, count 1000 with rowsPerSlice 400 adds 400 rows now and queues the other 600. A
    // count of 0 adds nothing and calls done at once.
    count_ = std::max(0, count);
    next_ = 0;
    active_ = true;
    // The first rows at once, and no more: the click that asked for them has other lists to start.
    if (!AddRows(std::min(count_, std::max(1, rowsPerSlice)), 0))
        return;
    if (next_ < count_)
        Queue();
    else
        Finish();
}

void XListFill::Cancel()
{
    // Bumping the generation stops an AddRows loop that is running a row which cancelled or
    // restarted this fill.
    ++generation_;
    Unqueue(true);
    active_ = false;
    add_ = nullptr;
    done_ = nullptr;
}

bool XListFill::AddRows(int least, int ms)
{
    const std::uint64_t generation = generation_;
    const std::function<void(int)> add = add_;  // kept while it runs, whatever it starts
    const XListRowBatch batch(list_);
    QElapsedTimer clock;
    clock.start();
    // Rows are added until least is reached. After that, they continue only while ms is above 0
    // and time remains, so ms 0 adds exactly least rows.
    while (next_ < count_ && (next_ < least || (ms > 0 && clock.elapsed() < ms))) {
        add(next_++);
        if (generation != generation_)
            return false;  // started again or cancelled by the row
    }
    return true;
}

void XListFill::Slice()
{
    // With fills A and B waiting, A's slice removes A, appends A again behind B, and NextTurn
    // starts B. Waiting fills thus take slices in turn.
    Unqueue(false);  // the next fill's turn is asked for after this slice, so it comes a turn later
    // At least rowsPerSlice rows, then on while the slice is shorter than sliceMs: fewer
    // turns (each one redraws the list) on a fast machine, short ones on a busy one.
    if (active_ && AddRows(std::min(count_, next_ + std::max(1, rowsPerSlice)), sliceMs)) {
        if (next_ < count_)
            Queue();
        else
            Finish();
    }
    NextTurn();
}

void XListFill::Finish()
{
    // done is moved out before Cancel clears it, and runs last, so it may start this fill again.
    const std::function<void()> done = std::move(done_);
    Cancel();
    if (done)
        done();
}

void XListFill::Queue()
{
    // The fill joins the back of the queue, and only the queue's front gets a timer.
    WaitingFills().push_back(this);
    NextTurn();
}

void XListFill::Unqueue(bool next)
{
    std::deque<XListFill*>& waiting = WaitingFills();
    const auto at = std::find(waiting.begin(), waiting.end(), this);
    if (at == waiting.end())
        return;
    waiting.erase(at);
    // The timer is stopped because the fill is no longer in the queue, so no slice may run for it.
    timer_.stop();
    if (next)
        NextTurn();
}

void XListFill::NextTurn()
{
    const std::deque<XListFill*>& waiting = WaitingFills();
    // Only the front fill's timer is started, and one already running is left alone, so repeated
    // calls start no second slice.
    if (!waiting.empty() && !waiting.front()->timer_.isActive())
        waiting.front()->timer_.start();
}
