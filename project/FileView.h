#pragma once
// CFileView: the project tree pane ("Project View", control id 133). Its tree (control id 4)
// holds the project nodes of ProjectNodeTab under the root "Project" (node 0, which has no
// row); a node's children are read when it is first opened. Administrators add, rename and
// delete nodes from the tree's context menu. The output lists take this tree's font.
#include "common/frame/CmdUI.h"
#include "common/frame/DockablePane.h"

#include <QIcon>
#include <QVector>

class CViewTree;
class QMenu;
class QTreeWidgetItem;

class CFileView : public CDockablePane {
    Q_OBJECT
public:
    explicit CFileView(QWidget* parent = nullptr);

    // Builds the tree control and its images and fills the tree from the database.
    bool Create() override;
    CViewTree* tree = nullptr;
    QTreeWidgetItem* rootItem = nullptr;

    // NodeId of the selected item (item data, 0 the root); remembers the item's text as the
    // selected node name. Without a selection: the value kept last (initially -1).
    int GetSelectedNodeId();
    QString selectedNodeName;
    int selectedId = -1;
    // The NodeId the running Add will give (the name dialog proposes "_<id>"); 0 otherwise.
    int pendingNodeId = 0;

    // A branch (the root, or a node some row names as its parent) takes no resources or links.
    static bool IsBranchNode(int nodeId);
    // True when InResourceTab, LinkTab or OutResourceTab has a row of the node.
    static bool HoldsResourcesOrLinks(int nodeId);

    // The root, the top-level "PV" nodes, each with its placeholder; the root selected.
    void FillProjectTree();
    // Loads the children of the selected node if they are not loaded yet; a node found empty
    // is reported to the main window as a selected leaf (32791).
    void ExpandSelectedNode();

    // The commands of the context menu and their enabling rules.
    void OnEditNode();
    void OnAddNode();
    void OnDeleteNode();
    void OnUpdateEditNode(CCmdUI& ui);
    void OnUpdateAddNode(CCmdUI& ui);
    void OnUpdateDeleteNode(CCmdUI& ui);

    // The context menu (496, Chinese 174) with its items enabled by the rules above and
    // bound to their commands (tests read it without showing it).
    QMenu* BuildContextMenu();
    // A context menu asked for at pos (tree coordinates); (-1, -1): from the keyboard, the
    // selection stays.
    void OnContextMenu(const QPoint& pos);

    // Item data role of the node id, and the role that keeps an item's image index.
    static constexpr int NodeIdRole = Qt::UserRole;
    static constexpr int ImageRole = Qt::UserRole + 1;
    static constexpr int ROOT_IMAGE = 8;
    static constexpr int NODE_IMAGE = 10;
    // Text of the placeholder child of a node whose children are not loaded yet.
    static inline const char* const NODE_PLACEHOLDER = "NULL";
    // The 16-pixel glyphs; the high-colour strip or the plain one.
    static const QVector<QIcon>& Images(bool hiColour);
    // The strip in use (CLightingApp::hiColourIcons), chosen when the pane is created.
    void LoadImages();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QTreeWidgetItem* InsertNodeItem(QTreeWidgetItem* parent, const QString& name, int nodeId, bool placeholder);
    // Replaces the placeholder of item by its rows; false when it had none.
    bool LoadChildren(QTreeWidgetItem* item);
    static bool HasPlaceholder(const QTreeWidgetItem* item);
    void Repaint();

    const QVector<QIcon>* images_ = nullptr;
};
