/*
 * Builds the dockable project pane: a tree of ProjectNodeTab rows under a root item with id 0,
 * loaded one level at a time. Each node is inserted with a placeholder child of id 0, and
 * LoadChildren swaps that placeholder for the node's real children when the node is first opened.
 * The context menu routes edit, add and delete to administrator-only commands, enabled according
 * to the selection and to whether the node holds resources or links. Names come from the
 * CResourceEdit dialog through g_nameEditRequest, and each change is written to the database
 * before the tree follows it.
 */
#include "project/FileView.h"

#include "common/AppSettings.h"
#include "common/Login.h"
#include "common/controls/CommandMenu.h"
#include "common/controls/TreeStrip175.h"
#include "common/controls/ViewTree.h"
#include "common/db/Database.h"
#include "common/db/QueryHelpers.h"
#include "common/frame/CommandIds.h"
#include "common/frame/CommandRouting.h"
#include "common/frame/MainWindow.h"
#include "platform/MessageBox.h"
#include "project/ProjectShell.h"
#include "project/ResourceEdit.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>
#include <QStringList>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Menu resources and command ids of the tree's context menu.
constexpr int MENU_EXPLORER = 496;
constexpr int MENU_EXPLORER_CN = 174;
constexpr int CMD_EDIT_NODE = 32871;
constexpr int CMD_ADD_NODE = 32846;
constexpr int CMD_DELETE_NODE = 32847;

// The pane's client: the tree one pixel inside a frame of the button-shadow colour.
class PaneClient : public QWidget {
public:
    explicit PaneClient(QWidget* parent) : QWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        // The one-pixel margins leave the strip into which paintEvent draws the frame.
        layout->setContentsMargins(1, 1, 1, 1);
        layout->setSpacing(0);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::Dark));
        // Shrunk by one pixel because a one-pixel pen outlines one pixel past the rectangle's
        // right and bottom edges.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

QString RootText()
{
    return g_chineseUi ? QString::fromUtf8("项目") : QStringLiteral("Project");
}

} // namespace

CFileView::CFileView(QWidget* parent)
    : CDockablePane(tr("Project View"), IDC_FILE_VIEW, QStringLiteral("fileView"), parent)
{
}

const QVector<QIcon>& CFileView::Images(bool hiColour)
{
    return TreeStrip175(hiColour);
}

void CFileView::LoadImages()
{
    images_ = &Images(ProjectShell().HiColourIcons());
    if (tree)
        tree->setIconSize(QSize(16, 16));
}

bool CFileView::Create()
{
    // A second call keeps the existing tree and builds nothing.
    if (tree)
        return true;
    auto* client = new PaneClient(this);
    tree = new CViewTree(PROJECT_TREE_ID, client);
    tree->setObjectName(QStringLiteral("projectTree"));
    tree->setFrameShape(QFrame::NoFrame);
    tree->setRootIsDecorated(true);
    client->layout()->addWidget(tree);
    // Focus given to the pane or to its client goes on to the tree.
    client->setFocusProxy(tree);
    setFocusProxy(tree);
    setWidget(client);
    LoadImages();
    FillProjectTree();
    return true;
}

QTreeWidgetItem* CFileView::InsertNodeItem(QTreeWidgetItem* parent, const QString& name, int nodeId, bool placeholder)
{
    auto* item = new QTreeWidgetItem;
    item->setText(0, name);
    // QVector::value gives an empty icon for an index past the end of the image list.
    item->setIcon(0, images_->value(NODE_IMAGE));
    item->setData(0, ImageRole, NODE_IMAGE);
    item->setData(0, NodeIdRole, nodeId);
    parent->addChild(item);
    // The placeholder, with node id 0, makes the item expandable before its children are read;
    // LoadChildren replaces it.
    if (placeholder) {
        auto* empty = new QTreeWidgetItem;
        empty->setText(0, QString::fromLatin1(NODE_PLACEHOLDER));
        empty->setIcon(0, images_->value(NODE_IMAGE));
        empty->setData(0, ImageRole, NODE_IMAGE);
        empty->setData(0, NodeIdRole, 0);
        item->addChild(empty);
    }
    return item;
}

bool CFileView::HasPlaceholder(const QTreeWidgetItem* item)
{
    // Ids that OnAddNode gives start at 1, so a first child with id 0 is taken for the
    // placeholder; the root, also id 0, is never a child.
    return item && item->childCount() > 0 && item->child(0)->data(0, NodeIdRole).toInt() == 0;
}

void CFileView::FillProjectTree()
{
    if (!tree)
        return;
    // Filled while the pane is made: nothing goes to the main window yet.
    const QSignalBlocker block(tree);
    tree->setUpdatesEnabled(false);
    tree->clear();
    rootItem = new QTreeWidgetItem;
    rootItem->setText(0, RootText());
    rootItem->setIcon(0, images_->value(ROOT_IMAGE));
    rootItem->setData(0, ImageRole, ROOT_IMAGE);
    rootItem->setData(0, NodeIdRole, 0);
    QFont bold = rootItem->font(0);
    bold.setBold(true);
    rootItem->setFont(0, bold);
    tree->addTopLevelItem(rootItem);
    rootItem->setExpanded(true);

    db::Recordset rs;
    // Only top-level "PV" rows are read, and every one gets a placeholder whether or not it has
    // children.
    if (rs.Open(QStringLiteral("SELECT * FROM ProjectNodeTab WHERE NodeType='PV'AND NodeMainId='0'"))) {
        for (; !rs.IsEOF(); rs.MoveNext())
            InsertNodeItem(rootItem, rs.GetString("NodeName"), rs.GetString("NodeId").toInt(), true);
    }
    rootItem->setExpanded(true);
    // Made current while signals are still blocked, so no selection change is sent.
    tree->setCurrentItem(rootItem);
    tree->setUpdatesEnabled(true);
}

bool CFileView::LoadChildren(QTreeWidgetItem* item)
{
    // False when the item was already loaded, or was added without a placeholder, so each node's
    // rows are read at most once.
    if (!HasPlaceholder(item))
        return false;
    // Removed first, so the item's children are only the rows read below; a failed query leaves
    // the item empty but still returns true.
    delete item->takeChild(0);
    db::Recordset rs;
    if (rs.Open(QStringLiteral("SELECT * FROM ProjectNodeTab WHERE NodeMainId=?"),
                {QString::number(item->data(0, NodeIdRole).toInt())})) {
        for (; !rs.IsEOF(); rs.MoveNext())
            InsertNodeItem(item, rs.GetString("NodeName"), rs.GetString("NodeId").toInt(), true);
    }
    return true;
}

void CFileView::ExpandSelectedNode()
{
    QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
    if (!item)
        return;
    tree->setUpdatesEnabled(false);
    // Only the first opening of a node with no rows sends the command; later openings find no
    // placeholder and send nothing.
    if (LoadChildren(item) && item->childCount() == 0) {
        // Found empty: it behaves like a leaf that was selected.
        tree->setUpdatesEnabled(true);
        SendMainWindowCommand(ID_PROJECT_SEL_CHANGED);
        return;
    }
    tree->setUpdatesEnabled(true);
}

int CFileView::GetSelectedNodeId()
{
    QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
    if (!item)
        return selectedId;
    selectedNodeName = item->text(0);
    selectedId = item->data(0, NodeIdRole).toInt();
    return selectedId;
}

bool CFileView::IsBranchNode(int nodeId)
{
    // The root always counts as a branch; any other node does when some row names it as its
    // NodeMainId.
    if (nodeId == 0)
        return true;
    return projectdb::RecordExists(QStringLiteral("SELECT * FROM ProjectNodeTab WHERE NodeMainId=?"),
                                   {QString::number(nodeId)}) > 0;
}

bool CFileView::HoldsResourcesOrLinks(int nodeId)
{
    // Stops at the first table that has a row for the node.
    for (const char* table : {"InResourceTab", "LinkTab", "OutResourceTab"})
        if (projectdb::RecordExists(QStringLiteral("SELECT * FROM %1 WHERE NodeId=?").arg(QLatin1String(table)), {nodeId}))
            return true;
    return false;
}

// ---------------------------------------------------------------- enabling rules

void CFileView::OnUpdateEditNode(CCmdUI& ui)
{
    const QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
    // Enabled only for administrators and never for the root; with no current item it stays
    // enabled.
    ui.Enable(rights::IsAdministrator() && (!item || item != rootItem));
}

void CFileView::OnUpdateDeleteNode(CCmdUI& ui)
{
    OnUpdateEditNode(ui);
}

void CFileView::OnUpdateAddNode(CCmdUI& ui)
{
    if (!rights::IsAdministrator()) {
        ui.Enable(false);
        return;
    }
    if (!tree || !tree->currentItem()) {
        ui.Enable(true);
        return;
    }
    // A node that holds resources or links cannot be given child nodes.
    ui.Enable(!HoldsResourcesOrLinks(GetSelectedNodeId()));
}

// ---------------------------------------------------------------- commands

void CFileView::Repaint()
{
    if (!tree)
        return;
    // Turns updates back on for every path, including an OnAddNode whose insert failed after
    // turning them off.
    tree->setUpdatesEnabled(true);
    tree->viewport()->update();
}

void CFileView::OnAddNode()
{
    if (!rights::CheckAdministrator())
        return;
    QTreeWidgetItem* parent = tree ? tree->currentItem() : nullptr;
    if (!parent)
        return;
    const int parentId = parent->data(0, NodeIdRole).toInt();
    // The root is not checked; under any other node the add is refused while that node holds
    // resources or links.
    if (parent != rootItem && HoldsResourcesOrLinks(parentId))
        return;

    // The new id: the highest of the "PV" rows + 1 (gaps stay).
    int highest = 0;
    {
        db::Recordset rs;
        if (rs.Open(QStringLiteral("SELECT * FROM ProjectNodeTab WHERE NodeType='PV'")))
            for (; !rs.IsEOF(); rs.MoveNext())
                highest = std::max(highest, rs.GetString("NodeId").toInt());
    }
    // With PV ids 3, 7 and 5 the new node gets 8; with no rows it gets 1.
    const int newId = highest + 1;
    // Set only while the name dialog runs, and cleared when it returns whatever the result.
    pendingNodeId = newId;

    g_nameEditRequest = {QStringLiteral("Add"), NAME_EDIT_PROJECT_NODE};
    {
        CResourceEdit dialog(MainWindow() ? MainWindow() : this);
        const int result = dialog.DoModal();
        pendingNodeId = 0;
        if (result != QDialog::Accepted)
            return;
    }
    // The dialog may have outlived a tree rebuild: only an item still in the tree is used.
    if (!tree || !tree->indexFromItem(parent).isValid())
        return;
    const QString name = g_nameEditRequest.text;

    QString mainId = QStringLiteral("0");
    QString chain = QString::number(newId);
    // The chain lists the ids from the top-level node down to the new one, without the root:
    // adding 12 under 9, itself under top node 4, gives mainId "9" and chain 4\9\12; under the
    // root it gives mainId "0" and chain "12".
    if (parent->parent()) {
        mainId = QString::number(parentId);
        chain = mainId + QLatin1Char('\\') + chain;
        for (const QTreeWidgetItem* up = parent->parent(); up && up->parent(); up = up->parent())
            chain = QString::number(up->data(0, NodeIdRole).toInt()) + QLatin1Char('\\') + chain;
    }

    tree->setUpdatesEnabled(false);
    // A parent still holding its placeholder (menu opened from the keyboard) gets its rows
    // first, so that the new node is not listed twice when it is opened later.
    {
        const QSignalBlocker block(tree);
        LoadChildren(parent);
    }
    // On a failed insert no item is added, and updates stay off until Repaint.
    const bool stored = projectdb::ExecuteSql(
        QStringLiteral("INSERT INTO ProjectNodeTab (NodeId,NodeName,NodeType,NodeIdDepend,NodeMainId) VALUES (?,?,?,?,?)"),
        {QString::number(newId), name, QStringLiteral("PV"), chain, mainId});
    if (stored) {
        // No placeholder: the new node is known to have no children yet.
        QTreeWidgetItem* item = InsertNodeItem(parent, name, newId, false);
        parent->setExpanded(true);
        item->setExpanded(true);
        tree->setUpdatesEnabled(true);
        // Made current after updates resume and outside any blocker, so the selection change is
        // sent.
        tree->setCurrentItem(item);
    }
    Repaint();
}

void CFileView::OnEditNode()
{
    if (!rights::CheckAdministrator())
        return;
    QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
    if (!item || item == rootItem)
        return;
    const int nodeId = item->data(0, NodeIdRole).toInt();
    g_nameEditRequest = {QStringLiteral("Edit"), NAME_EDIT_PROJECT_NODE};
    {
        CResourceEdit dialog(MainWindow() ? MainWindow() : this);
        if (dialog.DoModal() != QDialog::Accepted)
            return;
    }
    // The item may have left the tree while the dialog ran; then nothing is stored.
    if (!tree || !tree->indexFromItem(item).isValid())
        return;
    const QString name = g_nameEditRequest.text;
    // The item follows only a stored name.
    if (!projectdb::ExecuteSql(QStringLiteral("UPDATE ProjectNodeTab SET NodeName=? WHERE NodeId=?"),
                               {name, QString::number(nodeId)}))
        return;
    item->setText(0, name);
    // Refreshes selectedNodeName, which CAddResouce puts in its title, with the new name.
    GetSelectedNodeId();
}

void CFileView::OnDeleteNode()
{
    if (!rights::CheckAdministrator())
        return;
    QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
    if (!item || item == rootItem)
        return;
    // A node that was never opened still holds its placeholder, which counts as a child here.
    if (item->childCount() > 0) {
        platform::ShowMessageBox(tr("You can not delete a node has a child!"), std::nullopt, platform::MbIcon::Warning);
    } else if (HoldsResourcesOrLinks(GetSelectedNodeId())) {
        platform::ShowMessageBox(
            tr("You cannot delete nodes resource data has been added, please delete the resource data!"), std::nullopt,
            platform::MbIcon::Warning);
    } else if (platform::ShowMessageBox(tr("You sure you want to delete it?"), std::nullopt, platform::MbIcon::Question,
                                        platform::MbButtons::YesNo) == platform::MbAnswer::Yes) {
        const int nodeId = GetSelectedNodeId();
        // Checked again after the modal message box; the item is deleted only once its row is gone
        // from the table.
        if (tree && tree->indexFromItem(item).isValid() &&
            projectdb::ExecuteSql(QStringLiteral("delete from ProjectNodeTab where NodeId=?"), {QString::number(nodeId)}))
            delete item;
    }
    Repaint();
}

// ---------------------------------------------------------------- context menu

QMenu* CFileView::BuildContextMenu()
{
    QMenu* menu = ProjectShell().LoadPopupMenu(g_chineseUi ? MENU_EXPLORER_CN : MENU_EXPLORER, this);
    if (!menu)
        return nullptr;
    menu->setObjectName(QStringLiteral("projectTreeMenu"));
    // Each action's commandId property picks its rule and handler; actions with other ids keep the
    // state the menu was loaded with.
    for (QAction* a : menu->actions()) {
        const int id = a->property("commandId").toInt();
        CCmdUI ui(id);
        switch (id) {
        case CMD_EDIT_NODE:
            OnUpdateEditNode(ui);
            connect(a, &QAction::triggered, this, &CFileView::OnEditNode);
            break;
        case CMD_ADD_NODE:
            OnUpdateAddNode(ui);
            connect(a, &QAction::triggered, this, &CFileView::OnAddNode);
            break;
        case CMD_DELETE_NODE:
            OnUpdateDeleteNode(ui);
            connect(a, &QAction::triggered, this, &CFileView::OnDeleteNode);
            break;
        default:
            continue;
        }
        a->setEnabled(ui.enabled);
    }
    return menu;
}

void CFileView::OnContextMenu(const QPoint& pos)
{
    if (!tree)
        return;
    // NO_POSITION, a keyboard request, keeps the current item.
    if (pos != menus::NO_POSITION) {
        // Tree coordinates are mapped into the viewport, where itemAt looks, so a right click
        // makes the item under it current before the commands read the selection.
        if (QTreeWidgetItem* item = tree->itemAt(tree->viewport()->mapFrom(tree, pos)))
            tree->setCurrentItem(item);
    }
    tree->setFocus();
    if (QMenu* menu = BuildContextMenu())
        menus::ExecMenu(menu, menus::ContextMenuPoint(tree, pos, tree));
}

void CFileView::contextMenuEvent(QContextMenuEvent* event)
{
    QWidget* under = childAt(event->pos());
    // Clicks outside the tree go to the pane's own handling.
    if (!tree || (under != tree && !tree->isAncestorOf(under))) {
        CDockablePane::contextMenuEvent(event);
        return;
    }
    // A keyboard request has no mouse point, so it is sent as NO_POSITION.
    const QPoint treePos = event->reason() == QContextMenuEvent::Keyboard ? menus::NO_POSITION
                                                                           : tree->mapFrom(this, event->pos());
    OnContextMenu(treePos);
    // Accepted so that the event does not pass on to the parent.
    event->accept();
}
