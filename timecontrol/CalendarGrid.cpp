/*
 * A QTableWidget grid whose row 0 and column 0 are fixed cells (button background, no edit, drag
 * or drop) and whose other cells carry a picture index, a numeric flag, a modified flag and a
 * text-colour flag in custom item roles. SetGridSize must run first, because every cell setter
 * does nothing where no item exists. Text reaches a cell by two paths, the CellEditor delegate and
 * a text drop, and both end in EndEdit, so the owner's endEditRule and the modified flag apply to
 * both. With selection off, mouse handlers record the pressed cell to start drags themselves, and
 * they also resize columns and rows by dragging grid lines in the fixed row or column.
 */
#include "timecontrol/CalendarGrid.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace {

// Per-cell roles above Qt::UserRole, so they do not clash with the display, decoration or
// foreground roles the view paints.
constexpr int ROLE_PICTURE = Qt::UserRole + 1;
constexpr int ROLE_NUMERIC = Qt::UserRole + 2;
constexpr int ROLE_MODIFIED = Qt::UserRole + 3;
// Marks an explicit text colour, so GetItemTextColour can tell it apart from the default
// foreground and return an invalid colour for the default.
constexpr int ROLE_TEXT_COLOUR_SET = Qt::UserRole + 4;
constexpr int EDGE_GRIP = 3;  // pixels either side of a grid line that start a resize

// Edits cells in place with the default line editor, but sends the result to the grid instead of
// to the model.
class CellEditor : public QStyledItemDelegate {
public:
    explicit CellEditor(CCalendarGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            edit->setObjectName(QStringLiteral("cellEditor"));
            edit->setAlignment(Qt::AlignCenter);
            // The pattern is `[0-9]*`, so an empty text also passes; only non-digit characters are
            // refused.
            if (index.data(ROLE_NUMERIC).toBool())
                edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        }
        return w;
    }
    // The model argument is ignored: EndEdit decides whether the cell takes the text. An editor
    // that is not a QLineEdit writes nothing.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            grid_->EndEdit(index.row(), index.column(), edit->text());
    }

private:
    CCalendarGrid* grid_;
};

} // namespace

// The headers stay hidden because row 0 and column 0 act as headers. Selection is off, so drags
// start from mousePressEvent and mouseMoveEvent rather than from a selection.
CCalendarGrid::CCalendarGrid(QWidget* parent) : QTableWidget(parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // A size of 4 is the same floor that mouseMoveEvent clamps to while dragging a grid line.
    horizontalHeader()->setMinimumSectionSize(4);
    verticalHeader()->setMinimumSectionSize(4);
    setShowGrid(true);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setItemDelegate(new CellEditor(this));
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    setDropIndicatorShown(false);
    setWordWrap(false);
    // Tracking without a pressed button lets mouseMoveEvent switch to the split cursors over grid
    // lines.
    viewport()->setMouseTracking(true);
}

void CCalendarGrid::SetImageList(std::vector<QPixmap> pictures)
{
    pictures_ = std::move(pictures);
}

void CCalendarGrid::SetGridSize(int rows, int columns)
{
    // clear() deletes every item, so all earlier texts, colours, pictures and flags are lost.
    clear();
    setRowCount(rows);
    setColumnCount(columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            auto* item = new QTableWidgetItem();
            item->setTextAlignment(Qt::AlignCenter);
            // Fixed cells get only ItemIsEnabled: they cannot be edited, dragged or dropped on.
            if (IsFixed(r, c)) {
                item->setFlags(Qt::ItemIsEnabled);
                item->setBackground(palette().button());
            } else {
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
                               Qt::ItemIsDropEnabled);
            }
            setItem(r, c, item);
        }
}

QTableWidgetItem* CCalendarGrid::Item(int row, int column) const
{
    return item(row, column);
}

QString CCalendarGrid::GetItemText(int row, int column) const
{
    const QTableWidgetItem* i = Item(row, column);
    return i ? i->text() : QString();
}

void CCalendarGrid::SetItemText(int row, int column, const QString& text)
{
    if (QTableWidgetItem* i = Item(row, column))
        i->setText(text);
}

void CCalendarGrid::SetItemColours(int row, int column, const QColor& background, const QColor& text)
{
    QTableWidgetItem* i = Item(row, column);
    if (!i)
        return;
    i->setBackground(background);
    // An invalid text colour removes the foreground data, so the view falls back to its palette,
    // and the flag is cleared.
    if (text.isValid()) {
        i->setForeground(text);
        i->setData(ROLE_TEXT_COLOUR_SET, true);
    } else {
        i->setData(Qt::ForegroundRole, QVariant());
        i->setData(ROLE_TEXT_COLOUR_SET, false);
    }
}

QColor CCalendarGrid::GetItemBackground(int row, int column) const
{
    const QTableWidgetItem* i = Item(row, column);
    return i ? i->background().color() : QColor();
}

QColor CCalendarGrid::GetItemTextColour(int row, int column) const
{
    const QTableWidgetItem* i = Item(row, column);
    if (!i || !i->data(ROLE_TEXT_COLOUR_SET).toBool())
        return QColor();
    return i->foreground().color();
}

// The index is stored even when it is out of range. The pixmap is only set while the index is
// inside pictures_, so a later SetImageList does not change cells that already have a pixmap.
void CCalendarGrid::SetItemImage(int row, int column, int picture)
{
    QTableWidgetItem* i = Item(row, column);
    if (!i)
        return;
    i->setData(ROLE_PICTURE, picture);
    if (picture >= 0 && picture < static_cast<int>(pictures_.size()))
        i->setData(Qt::DecorationRole, pictures_[picture]);
    else
        i->setData(Qt::DecorationRole, QVariant());
}

int CCalendarGrid::GetItemImage(int row, int column) const
{
    const QTableWidgetItem* i = Item(row, column);
    if (!i)
        return -1;
    const QVariant v = i->data(ROLE_PICTURE);
    // Returns -1 for a cell that never had SetItemImage called on it.
    return v.isValid() ? v.toInt() : -1;
}

void CCalendarGrid::SetItemEditable(int row, int column, bool editable)
{
    QTableWidgetItem* i = Item(row, column);
    // Fixed cells keep their flags; this call cannot make them editable.
    if (!i || IsFixed(row, column))
        return;
    i->setFlags(editable ? (i->flags() | Qt::ItemIsEditable) : (i->flags() & ~Qt::ItemIsEditable));
}

bool CCalendarGrid::IsItemEditable(int row, int column) const
{
    const QTableWidgetItem* i = Item(row, column);
    return i && (i->flags() & Qt::ItemIsEditable);
}

void CCalendarGrid::SetItemNumeric(int row, int column)
{
    if (QTableWidgetItem* i = Item(row, column))
        i->setData(ROLE_NUMERIC, true);
}

bool CCalendarGrid::IsItemNumeric(int row, int column) const
{
    const QTableWidgetItem* i = Item(row, column);
    return i && i->data(ROLE_NUMERIC).toBool();
}

bool CCalendarGrid::IsItemModified(int row, int column) const
{
    const QTableWidgetItem* i = Item(row, column);
    return i && i->data(ROLE_MODIFIED).toBool();
}

void CCalendarGrid::AutoSize()
{
    resizeColumnsToContents();
    resizeRowsToContents();
}

// The text is compared twice. The rule runs only when the text differs, and it may rewrite the
// text. The cell then changes only if the result still differs. For example, with the cell at "1",
// an edit to "5" that the rule sets back to "1" leaves both the text and the modified flag
// untouched.
void CCalendarGrid::EndEdit(int row, int column, QString text)
{
    QTableWidgetItem* i = Item(row, column);
    if (!i || IsFixed(row, column))
        return;
    if (text != i->text() && endEditRule)
        endEditRule(row, column, text);
    if (text != i->text()) {
        i->setText(text);
        // The modified flag is only ever set in this file, never cleared.
        i->setData(ROLE_MODIFIED, true);
    }
}

bool CCalendarGrid::DropText(int row, int column, const QString& text)
{
    // The bounds check is needed because callers may pass any coordinates. True means the drop was
    // taken, even when the rule refused the text.
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount() || IsFixed(row, column))
        return false;
    EndEdit(row, column, text);
    return true;
}

QStringList CCalendarGrid::mimeTypes() const
{
    return {QStringLiteral("text/plain")};
}

QMimeData* CCalendarGrid::mimeData(const QList<QTableWidgetItem*>& items) const
{
    auto* data = new QMimeData();
    // Only the first item's text travels in the drag.
    if (!items.isEmpty() && items.first())
        data->setText(items.first()->text());
    return data;
}

void CCalendarGrid::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
    else
        event->ignore();
}

void CCalendarGrid::dragMoveEvent(QDragMoveEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Refusing moves over fixed cells shows the no-drop cursor on row 0 and column 0.
    if (event->mimeData()->hasText() && index.isValid() && !IsFixed(index.row(), index.column()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CCalendarGrid::dropEvent(QDropEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!event->mimeData()->hasText() || !index.isValid() ||
        !DropText(index.row(), index.column(), event->mimeData()->text().trimmed())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

bool CCalendarGrid::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        // A title tip for a text wider than its cell, else the grid's own tip.
        if (index.isValid()) {
            const QString text = index.data().toString();
            const QRect cell = visualRect(index);
            // Width is measured with the grid's font. Passing the cell rectangle keeps the tip up
            // only while the pointer stays in that cell.
            if (fontMetrics().horizontalAdvance(text) > cell.width()) {
                QToolTip::showText(help->globalPos(), text, viewport(), cell);
                return true;
            }
        }
        if (!toolTip().isEmpty()) {
            QToolTip::showText(help->globalPos(), toolTip(), viewport());
            return true;
        }
    }
    return QTableWidget::viewportEvent(event);
}

// Only points in row 0 count. The first column whose right edge lies within EDGE_GRIP wins. For
// example, a column at x 100 with width 40 has its edge at 140, so x values from 137 to 143 return
// it.
int CCalendarGrid::ColumnEdgeAt(const QPoint& p) const
{
    if (rowAt(p.y()) != 0)
        return -1;
    for (int c = 0; c < columnCount(); ++c) {
        const int edge = columnViewportPosition(c) + columnWidth(c);
        if (std::abs(p.x() - edge) <= EDGE_GRIP)
            return c;
    }
    return -1;
}

int CCalendarGrid::RowEdgeAt(const QPoint& p) const
{
    if (columnAt(p.x()) != 0)
        return -1;
    for (int r = 0; r < rowCount(); ++r) {
        const int edge = rowViewportPosition(r) + rowHeight(r);
        if (std::abs(p.y() - edge) <= EDGE_GRIP)
            return r;
    }
    return -1;
}

void CCalendarGrid::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // Cleared on every press, so a drag never starts from a cell pressed earlier.
    dragFrom_ = QPersistentModelIndex();
    if (event->button() == Qt::LeftButton) {
        const QModelIndex pressed = indexAt(p);
        if (pressed.isValid() && !IsFixed(pressed.row(), pressed.column())) {
            dragFrom_ = pressed;
            dragStart_ = p;
        }
        resizingColumn_ = ColumnEdgeAt(p);
        // At a point near both kinds of line, the column edge wins and no row resize starts.
        resizingRow_ = resizingColumn_ < 0 ? RowEdgeAt(p) : -1;
        if (resizingColumn_ >= 0) {
            resizeOrigin_ = p.x();
            resizeStartSize_ = columnWidth(resizingColumn_);
            // Returning early skips the base handler, so a press on a grid line neither starts an
            // edit nor clicks a cell.
            return;
        }
        if (resizingRow_ >= 0) {
            resizeOrigin_ = p.y();
            resizeStartSize_ = rowHeight(resizingRow_);
            return;
        }
    }
    QTableWidget::mousePressEvent(event);
}

void CCalendarGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (resizingColumn_ >= 0) {
        // The new size is the starting size plus the pointer's movement, with a floor of 4. For
        // example, start 40 and origin 140: the pointer at 120 gives 20, and at 100 gives 0, which
        // becomes 4.
        setColumnWidth(resizingColumn_, std::max(4, resizeStartSize_ + p.x() - resizeOrigin_));
        return;
    }
    if (resizingRow_ >= 0) {
        setRowHeight(resizingRow_, std::max(4, resizeStartSize_ + p.y() - resizeOrigin_));
        return;
    }
    // A day cell dragged away carries its text (no selection is needed for it).
    if ((event->buttons() & Qt::LeftButton) && dragFrom_.isValid() && state() != EditingState &&
        (p - dragStart_).manhattanLength() >= QApplication::startDragDistance()) {
        const QString text = dragFrom_.data().toString();
        // Cleared before exec, so each press starts at most one drag. exec returns only when the
        // drag ends.
        dragFrom_ = QPersistentModelIndex();
        auto* drag = new QDrag(this);
        auto* mime = new QMimeData();
        mime->setText(text);
        drag->setMimeData(mime);
        drag->exec(Qt::CopyAction);
        return;
    }
    // Shows which kind of resize a press here would start.
    if (ColumnEdgeAt(p) >= 0)
        viewport()->setCursor(Qt::SplitHCursor);
    else if (RowEdgeAt(p) >= 0)
        viewport()->setCursor(Qt::SplitVCursor);
    else
        viewport()->unsetCursor();
    QTableWidget::mouseMoveEvent(event);
}

void CCalendarGrid::mouseReleaseEvent(QMouseEvent* event)
{
    dragFrom_ = QPersistentModelIndex();
    // Ends a resize without passing the release to the base class, just as the press was held back
    // from it.
    if (resizingColumn_ >= 0 || resizingRow_ >= 0) {
        resizingColumn_ = resizingRow_ = -1;
        return;
    }
    QTableWidget::mouseReleaseEvent(event);
}
