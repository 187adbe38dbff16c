/*
 * Shows a log as a QListView backed by CXListBoxModel, which keeps each line's text and colours. A
 * private delegate paints every row in its stored colours and reports each painted width back to
 * CXListBox, which raises the horizontal extent; the delegate then sizes every row from that
 * extent and from the line height. AddLine makes room at capacity, appends, and queues one scroll
 * to the bottom per event-loop pass. The context menu's Select All, Copy and Clear act on the
 * selection and the clipboard; Clear only asks for confirmation and then calls
 * SendMainWindowFlushLogTab.
 */
#include "common/output/XListBox.h"

#include "common/controls/CommandMenu.h"
#include "common/frame/CommandIds.h"
#include "common/frame/CommandRouting.h"
#include "common/output/LogRules.h"
#include "platform/MessageBox.h"

#include <QAbstractListModel>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextOption>

#include <algorithm>

// The defaults are black text on white. AddLine passes the text colour through StoredTextColour
// but stores the background as given.
struct LogLine {
    LogColour text = LOG_BLACK;
    LogColour back = LOG_WHITE;
    QString line;
};

// A flat list with one row per LogLine. Only DisplayRole is served: the delegate reads colours
// through CXListBox, which reads lines directly.
class CXListBoxModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(lines.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= lines.size())
            return {};
        if (role == Qt::DisplayRole)
            return lines[index.row()].line;
        return {};
    }
    // Passing n as both the first and the last row announces exactly one row at the end, so the
    // view can lay out just that row.
    void Append(LogLine l)
    {
        const int n = int(lines.size());
        beginInsertRows({}, n, n);
        lines.push_back(std::move(l));
        endInsertRows();
    }
    // Precondition: first..first+count-1 must lie inside lines. DeleteOldest clamps the count and
    // DeleteLine checks the index before calling.
    void Remove(int first, int count)
    {
        if (count <= 0)
            return;
        beginRemoveRows({}, first, first + count - 1);
        lines.erase(lines.begin() + first, lines.begin() + first + count);
        endRemoveRows();
    }
    // A model reset replaces the removal signals, so the view drops all rows at once.
    void Clear()
    {
        beginResetModel();
        lines.clear();
        endResetModel();
    }

    QVector<LogLine> lines;
};

namespace {

// Stored texts may keep LF (and lone CR), but every row is drawn on one line: "a \nb" is drawn as
// "a b".
QString DisplayText(QString s)
{
    s.remove(QLatin1Char('\n'));
    s.remove(QLatin1Char('\r'));
    return s;
}

class CXListBoxDelegate : public QStyledItemDelegate {
public:
    explicit CXListBoxDelegate(CXListBox* list) : QStyledItemDelegate(list), list_(list) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int row = index.row();
        // StoredTextColour and StoredBackColour map an index outside 0..15 to black text or a
        // white background before the palette is read.
        QColor text(g_logPalette[StoredTextColour(list_->GetLineTextColour(row))]);
        QColor back(g_logPalette[StoredBackColour(list_->GetLineBackColour(row))]);
        if (option.state & QStyle::State_Selected) {
            text = option.palette.color(QPalette::Active, QPalette::HighlightedText);
            back = option.palette.color(QPalette::Active, QPalette::Highlight);
        }
        p->save();
        p->fillRect(option.rect, back);
        const QString s = DisplayText(index.data().toString());
        const QFontMetrics fm(option.font);
        QTextOption to(Qt::AlignLeft | Qt::AlignVCenter);
        to.setWrapMode(QTextOption::NoWrap);
        to.setTabStopDistance(8 * fm.horizontalAdvance(QLatin1Char('c')));
        p->setFont(option.font);
        p->setPen(text);
        QRectF r = option.rect.adjusted(2, 0, 0, 0);
        // The rectangle is widened to at least 100000 units so a long unwrapped line is not cut at
        // the row's own right edge.
        r.setWidth(std::max<qreal>(r.width(), 100000));
        p->drawText(r, s, to);
        if (option.state & QStyle::State_HasFocus) {
            QPen pen(text, 1, Qt::DotLine);
            p->setPen(pen);
            p->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
        p->restore();
        // The width is measured with the same tab stop, and the 2 added units match the left
        // indent. Only rows that are actually painted get reported.
        const int width = fm.size(Qt::TextExpandTabs | Qt::TextSingleLine, s,
                                  8 * fm.horizontalAdvance(QLatin1Char('c'))).width() + 2;
        list_->NoteDrawnWidth(width);
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // Every row has this one size (the view uses uniform item sizes): the full extent, at
        // least 1, and the font's line height.
        return QSize(std::max(list_->HorizontalExtent(), 1), list_->LineHeight());
    }

    // The invalid index makes the view lay out all rows again.
    void NotifyExtent() { emit sizeHintChanged(QModelIndex()); }

private:
    CXListBox* list_;
};

} // namespace

CXListBox::CXListBox(QWidget* parent) : QListView(parent), model_(new CXListBoxModel(this))
{
    setModel(model_);
    setItemDelegate(new CXListBoxDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);
    // This must come after setItemDelegate: SetFont casts itemDelegate() to the private delegate,
    // and it sets lineHeight_ from the actual font.
    SetFont(font());
}

CXListBox::~CXListBox() = default;

int CXListBox::AddLine(LogColour text, LogColour back, const QString& line)
{
    LogLine l{StoredTextColour(text), back, output::PrepareLineText(line)};
    int n = GetCount();
    // At capacity, n - 1 lines are dropped but never more than 20. With capacity 30000 and 30000
    // lines, 20 go and the list then holds 29981.
    if (n >= capacity_) {
        // Refused for lack of space: the oldest lines make room.
        if (n < 2)
            return -1;
        setUpdatesEnabled(false);
        DeleteOldest(std::max(1, std::min(20, n - 1)));
        setUpdatesEnabled(true);
    }
    model_->Append(std::move(l));
    // Scrolling lays out every row at once: once for all lines added in one pass.
    if (!scrollPending_) {
        scrollPending_ = true;
        // The queued call runs after the current event processing, and scrollPending_ keeps
        // further AddLine calls from queuing more.
        QMetaObject::invokeMethod(this, [this] {
            scrollPending_ = false;
            scrollToBottom();
        }, Qt::QueuedConnection);
    }
    return GetCount() - 1;
}

QString CXListBox::GetLineText(int index) const
{
    return index >= 0 && index < model_->lines.size() ? model_->lines[index].line : QString();
}

LogColour CXListBox::GetLineTextColour(int index) const
{
    return index >= 0 && index < model_->lines.size() ? model_->lines[index].text : LOG_BLACK;
}

LogColour CXListBox::GetLineBackColour(int index) const
{
    return index >= 0 && index < model_->lines.size() ? model_->lines[index].back : LOG_WHITE;
}

int CXListBox::GetCount() const
{
    return int(model_->lines.size());
}

QStringList CXListBox::GetLines(int first, int count) const
{
    QStringList out;
    // Only the start is clamped, so the end stays first + count: first -2 with count 5 gives rows
    // 0..2.
    for (int i = std::max(0, first); i < first + count && i < model_->lines.size(); ++i)
        out << model_->lines[i].line;
    return out;
}

void CXListBox::DeleteOldest(int count)
{
    // A count above the size removes everything, and a negative count removes nothing.
    model_->Remove(0, std::clamp(count, 0, GetCount()));
}

void CXListBox::DeleteLine(int index)
{
    if (index >= 0 && index < GetCount())
        model_->Remove(index, 1);
}

void CXListBox::ResetContent()
{
    model_->Clear();
    SetHorizontalExtent(0);
}

void CXListBox::SetFont(const QFont& f)
{
    setFont(f);
    // widest_ is reset so that line widths are measured again in the new font.
    lineHeight_ = std::max(1, QFontMetrics(f).height());
    widest_ = 0;
    static_cast<CXListBoxDelegate*>(itemDelegate())->NotifyExtent();
}

void CXListBox::SetHorizontalExtent(int pixels)
{
    // An unchanged value skips the relayout that NotifyExtent triggers.
    if (pixels == extent_)
        return;
    extent_ = std::max(0, pixels);
    static_cast<CXListBoxDelegate*>(itemDelegate())->NotifyExtent();
}

void CXListBox::NoteDrawnWidth(int pixels)
{
    // The width of the vertical scroll bar is added because that bar is always shown.
    const int w = pixels + verticalScrollBar()->sizeHint().width();
    if (w <= widest_)
        return;
    widest_ = w;
    // A margin of 1/32 is added: a width of 640 gives an extent of 660.
    const int extent = w + w / 32;
    if (extent > extent_) {
        // Not while painting: the layout changes with the extent.
        QMetaObject::invokeMethod(this, [this, extent] {
            // This is checked again because a later queued call may already have set a larger
            // extent.
            if (extent > extent_)
                SetHorizontalExtent(extent);
        }, Qt::QueuedConnection);
    }
}

void CXListBox::OnSelectAll()
{
    selectAll();
}

QString CXListBox::SelectedCopyText() const
{
    QList<int> rows;
    // selectedIndexes comes in selection order, with one index per row, so the rows are sorted to
    // copy in list order.
    for (const QModelIndex& i : selectionModel()->selectedIndexes())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    QStringList texts;
    for (int r : rows)
        texts << GetLineText(r);
    return output::BuildCopyText(texts);
}

void CXListBox::OnCopy()
{
    const QString text = SelectedCopyText();
    // An empty copy leaves the clipboard untouched.
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void CXListBox::OnClear()
{
    // No lines are removed here; a Yes only calls SendMainWindowFlushLogTab.
    const platform::MbAnswer a = platform::ShowMessageBox(tr("Are you sure to clear?"), QString(),
                                                          platform::MbIcon::None, platform::MbButtons::YesNo);
    if (a == platform::MbAnswer::Yes)
        SendMainWindowFlushLogTab();
}

void CXListBox::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu's number only switches the menu on; any value of 0 or more shows the same three
    // commands.
    if (contextMenuId < 0)
        return;
    QMenu menu(this);
    menus::AddCommands(&menu, {{ID_EDIT_SELECT_ALL, tr("&Select All"), {}, [this] { OnSelectAll(); }},
                               {ID_EDIT_COPY, tr("&Copy"), {}, [this] { OnCopy(); }},
                               {ID_EDIT_CLEAR, tr("C&lear"), {}, [this] { OnClear(); }}});
    menu.exec(event->globalPos());
}
