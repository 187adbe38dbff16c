/*
 * Runs the dockable timing-control pane: a tree with a timing root holding the 'T' tables and a
 * sequence root holding the 'S' tables, both read through timetables. Each table item's label is
 * built by TableLabel; the table id is read back from that label, and the kind is the character
 * after the first '#'. sequenceItems maps sequence table numbers 1..SEQUENCE_TABLES_MAX to their
 * items and must follow every rebuild, add and delete. The edit, add and delete commands rerun
 * their enable rule and the administrator check, change the database first, and touch the tree
 * only on success. The context menu pairs each command with its rule.
 */
#include "timecontrol/TimeControlView.h"

#include "common/AppSettings.h"
#include "common/controls/CommandMenu.h"
#include "common/ChineseTwin.h"
#include "common/Login.h"
#include "common/controls/TreeStrip175.h"
#include "common/controls/ViewTree.h"
#include "common/frame/CommandIds.h"
#include "platform/MessageBox.h"
#include "timecontrol/TimeListTab.h"
#include "timecontrol/TimeShell.h"
#include "timecontrol/TimeTables.h"
#include "timecontrol/TimeWindowsOpen.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QPointer>
#include <QSignalBlocker>
#include <QTreeWidgetItem>

namespace {

// A QPointer, so Current() returns null once the pane is destroyed. Create sets it.
QPointer<CTimeControlView> g_currentPane;

using ui::Chinese;

using rights::CheckAdministrator;
using rights::IsAdministrator;

} // namespace

CTimeControlView::CTimeControlView(QWidget* parent)
    : CDockablePane(tr("Timing Control"), IDC_TIME_CONTROL_VIEW, QStringLiteral("timeControlView"), parent)
{
}

CTimeControlView* CTimeControlView::Current() { return g_currentPane.data(); }

bool CTimeControlView::Create()
{
    // Returns at once when the tree already exists, so repeated calls neither build a second tree
    // nor refill the first.
    if (tree)
        return true;
    tree = new CViewTree(TIME_TREE_ID, this);
    tree->setObjectName(QStringLiteral("timeTree"));
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(true);
    tree->setIconSize(QSize(16, 16));
    tree->setContextMenuPolicy(Qt::DefaultContextMenu);
    tree->setFrameShape(QFrame::Box);
    tree->setLineWidth(1);
    setWidget(tree);
    g_currentPane = this;
    FillTimeTree();
    return true;
}

QString CTimeControlView::TimingRootText() const
{
    return Chinese() ? tr("TimingControl") : QStringLiteral("TimingControl");
}

QString CTimeControlView::SequenceRootText() const
{
    return Chinese() ? tr("SequenceControl") : QStringLiteral("SequenceControl");
}

QTreeWidgetItem* CTimeControlView::AddTableItem(QTreeWidgetItem* root, const QString& label)
{
    auto* item = new QTreeWidgetItem(QStringList{label});
    item->setIcon(0, TreeStrip175(true).value(TREE_STRIP_TABLE));
    root->addChild(item);
    return item;
}

void CTimeControlView::FillTimeTree()
{
    if (!tree)
        return;
    {
        // Blocking the tree's signals keeps clear() and setCurrentItem from emitting selection
        // changes while the tree is half built. Updates stay off until the tree is complete.
        const QSignalBlocker block(tree);
        tree->setUpdatesEnabled(false);
        tree->clear();
        // clear() deletes every item, so the stored sequence item pointers are reset before they
        // can dangle.
        sequenceItems.fill(nullptr);
        QFont bold = tree->font();
        bold.setBold(true);
        timingRoot = new QTreeWidgetItem(QStringList{TimingRootText()});
        timingRoot->setIcon(0, TreeStrip175(true).value(TREE_STRIP_TIMING_ROOT));
        timingRoot->setFont(0, bold);
        sequenceRoot = new QTreeWidgetItem(QStringList{SequenceRootText()});
        sequenceRoot->setIcon(0, TreeStrip175(true).value(TREE_STRIP_SEQUENCE_ROOT));
        sequenceRoot->setFont(0, bold);
        tree->addTopLevelItem(timingRoot);
        tree->addTopLevelItem(sequenceRoot);

        for (const timetables::TableRow& row : timetables::ReadTables(QLatin1Char('T')))
            AddTableItem(timingRoot, timetables::TableLabel(timetables::ShownTableName(row.name, false, Chinese()),
                                                            row.tableId));
        timingRoot->setExpanded(true);
        tree->setCurrentItem(timingRoot);

        for (const timetables::TableRow& row : timetables::ReadTables(QLatin1Char('S'))) {
            QTreeWidgetItem* item = AddTableItem(
                sequenceRoot,
                timetables::TableLabel(timetables::ShownTableName(row.name, true, Chinese()), row.tableId));
            // Items whose number falls outside 1..SEQUENCE_TABLES_MAX are still shown but get no
            // entry in sequenceItems.
            const int n = timetables::TableNumberOf(row.tableId);
            if (n >= 1 && n <= timetables::SEQUENCE_TABLES_MAX)
                sequenceItems[static_cast<size_t>(n)] = item;
        }
        tree->setUpdatesEnabled(true);
    }
    tree->update();
    AdjustLayout();
    // Refreshes currentTableId from the timing root, which is now the current item.
    GetSelectedTableId(nullptr);
}

void CTimeControlView::AdjustLayout()
{
    // The tree fills the pane (the dock widget lays its widget out itself).
    if (tree)
        tree->updateGeometry();
}

void CTimeControlView::GetSelectedTableId(QString* out)
{
    // Without a current item, the previous currentTableId is kept and returned. out may be null,
    // which only refreshes the stored id.
    if (QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr)
        currentTableId = timetables::TableIdOfLabel(item->text(0));
    if (out)
        *out = currentTableId;
}

QString CTimeControlView::GetSelectedTableId()
{
    QString id;
    GetSelectedTableId(&id);
    return id;
}

int CTimeControlView::AllocateSequenceNumber() { return timetables::AllocateSequenceNumber(); }

void CTimeControlView::SetSequenceNumberInUse(int number, int used)
{
    timetables::SetSequenceNumberInUse(number, used);
}

QString CTimeControlView::SelectedText() const
{
    const QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
    return item ? item->text(0) : QString();
}

QChar CTimeControlView::SelectedKind() const
{
    const QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
    if (!item)
        return QChar();
    const QString text = item->text(0);
    const qsizetype hash = text.indexOf(QLatin1Char('#'));
    // The kind is the character after the first '#': a text such as "x#S2" gives 'S'. No '#', or a
    // '#' at the very end, gives a null QChar, which matches no enable rule.
    return hash >= 0 && hash + 1 < text.size() ? text.at(hash + 1) : QChar();
}

// ---- enable rules

void CTimeControlView::OnUpdateEditTable(CCmdUI& ui) const
{
    const QChar kind = SelectedKind();
    ui.Enable(IsAdministrator() && (kind == QLatin1Char('T') || kind == QLatin1Char('S')));
}

void CTimeControlView::OnUpdateAddSequence(CCmdUI& ui) const
{
    const QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
    // Adding is offered only while the sequence root is selected, recognised by its text in the
    // current language.
    ui.Enable(IsAdministrator() && item && item->text(0) == SequenceRootText());
}

void CTimeControlView::OnUpdateDeleteSequence(CCmdUI& ui) const
{
    ui.Enable(IsAdministrator() && SelectedKind() == QLatin1Char('S'));
}

void CTimeControlView::OnUpdateSendToDevice(CCmdUI& ui) const
{
    const QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
    bool on = false;
    if (item) {
        const QString id = timetables::TableIdOfLabel(item->text(0));
        const bool label = item->text(0).contains(QLatin1Char('#'));
        // Sending is allowed from a labelled item whose id is a timing or sequence id, or from the
        // timing root itself. The sequence root alone does not enable it.
        on = (label && (timetables::IsTimingId(id) || timetables::IsSequenceId(id))) || item == timingRoot;
    }
    ui.Enable(IsAdministrator() && on);
}

// ---- commands

void CTimeControlView::OnEditTable()
{
    // The enable rule is evaluated again here, so a call from any path obeys the same conditions
    // the menu shows. CheckAdministrator is called before the rule's result is looked at.
    CCmdUI rule(ID_TIME_TABLE_EDIT);
    OnUpdateEditTable(rule);
    if (!CheckAdministrator() || !rule.enabled)
        return;
    const QString label = SelectedText();
    const std::optional<QString> name = TimeShell().RunNameEdit(NAME_EDIT_TIME_TABLE, QStringLiteral("Edit"), label);
    // The current item is read again after the modal name dialog. Nothing changes when no name was
    // returned or no item is selected.
    QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
    if (!name || !item)
        return;
    const QString id = timetables::TableIdOfLabel(item->text(0));
    // The label follows only a stored name, so the tree never shows what the database lacks.
    if (timetables::RenameTable(id, *name))
        item->setText(0, timetables::TableLabel(*name, id));
}

void CTimeControlView::OnAddSequence()
{
    CCmdUI rule(ID_TIME_TABLE_ADD);
    OnUpdateAddSequence(rule);
    if (!CheckAdministrator() || !rule.enabled)
        return;
    // -1 means every sequence number is already taken.
    const int n = AllocateSequenceNumber();
    if (n == -1) {
        platform::ShowMessageBox(tr("Failed ! Maximum only allow %1 tables.").arg(timetables::SEQUENCE_TABLES_MAX));
        return;
    }
    // A failed database insert leaves the tree unchanged.
    if (!timetables::AddSequenceTable(n, timetables::NewSequenceStoredName(Chinese())))
        return;
    QTreeWidgetItem* item = AddTableItem(sequenceRoot, timetables::NewSequenceItemLabel(n, Chinese()));
    // The new item is recorded under its number, so sequenceItems stays in step with the tree.
    sequenceItems[static_cast<size_t>(n)] = item;
    sequenceRoot->setExpanded(true);
}

void CTimeControlView::OnDeleteSequence()
{
    CCmdUI rule(ID_TIME_TABLE_DELETE);
    OnUpdateDeleteSequence(rule);
    if (!CheckAdministrator() || !rule.enabled)
        return;
    // Only an explicit Yes continues.
    if (platform::ShowMessageBox(tr("Are you sure to delete!"), std::nullopt, platform::MbIcon::Warning,
                                 platform::MbButtons::YesNo) != platform::MbAnswer::Yes)
        return;
    QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
    if (!item)
        return;
    const QString id = timetables::TableIdOfLabel(item->text(0));
    // The id and its number are checked again before sequenceItems is indexed, because they come
    // from the item's text.
    if (!timetables::IsSequenceId(id))
        return;
    const int n = timetables::TableNumberOf(id);
    if (n < 1 || n > timetables::SEQUENCE_TABLES_MAX)
        return;
    // The tree item is removed only after the database removal succeeded. Its pointer is cleared
    // before delete, which also detaches the item from the sequence root.
    if (!timetables::RemoveSequenceTable(n))
        return;
    sequenceItems[static_cast<size_t>(n)] = nullptr;
    delete item;
}

void CTimeControlView::OnSendToDevice()
{
    if (!CheckAdministrator())
        return;
    // No enable rule is rerun here: only the administrator check and a busy time list tab stop the
    // download.
    if (TimeWindowsOpen().timeListTab && TimeWindowsOpen().timeListTab->IsBusy())
        return;
    TimeShell().RunTimeDownload(downloadDialog);
    // The pane keeps no pointer to the dialog once the download call has returned.
    downloadDialog = nullptr;
}

// ---- context menu

QMenu* CTimeControlView::BuildContextMenu()
{
    using View = CTimeControlView;
    using menus::MemberCommand;
    // The menu's resource name follows the language. Each entry pairs a command id with its enable
    // rule and its handler.
    return menus::BuildMenu(
        this, Chinese() ? QStringLiteral("menu430") : QStringLiteral("menu498"),
        {MemberCommand(this, ID_TIME_TABLE_EDIT, tr("Edit..."), &View::OnUpdateEditTable, &View::OnEditTable),
         MemberCommand(this, ID_TIME_TABLE_ADD, tr("Add"), &View::OnUpdateAddSequence, &View::OnAddSequence),
         MemberCommand(this, ID_TIME_TABLE_DELETE, tr("Delete"), &View::OnUpdateDeleteSequence,
                       &View::OnDeleteSequence),
         menus::Separator(),
         MemberCommand(this, ID_SEND_TO_DEVICE, tr("Send To Device..."), &View::OnUpdateSendToDevice,
                       &View::OnSendToDevice)});
}

void CTimeControlView::OnContextMenu(const QPoint& pos)
{
    if (!tree)
        return;
    // pos is in tree coordinates, but itemAt needs viewport coordinates. The item under the mouse
    // becomes current first, so the enable rules judge that item. Keyboard calls pass NO_POSITION
    // and keep the current item.
    if (pos != menus::NO_POSITION) {
        if (QTreeWidgetItem* item = tree->itemAt(tree->viewport()->mapFrom(tree, pos)))
            tree->setCurrentItem(item);
    }
    tree->setFocus();
    menus::ExecMenu(BuildContextMenu(), menus::ContextMenuPoint(tree, pos, tree));
}

void CTimeControlView::contextMenuEvent(QContextMenuEvent* event)
{
    QWidget* under = childAt(event->pos());
    // Events outside the tree and its children go to the pane's default handling.
    if (!tree || (under != tree && !tree->isAncestorOf(under))) {
        CDockablePane::contextMenuEvent(event);
        return;
    }
    // A keyboard-triggered menu has no mouse point, so NO_POSITION is passed on and
    // ContextMenuPoint places the menu from the tree instead.
    const QPoint treePos = event->reason() == QContextMenuEvent::Keyboard ? menus::NO_POSITION
                                                                           : tree->mapFrom(this, event->pos());
    OnContextMenu(treePos);
    event->accept();
}

void CTimeControlView::focusInEvent(QFocusEvent* event)
{
    CDockablePane::focusInEvent(event);
    // Focus given to the pane is passed on to the tree, so keys reach the tree.
    if (tree)
        tree->setFocus();
}
