#pragma once
// CFileView: the project tree pane ("Project View", control id 133). Its tree (control id 4)
// holds the project nodes; the output lists take this tree's font.
#include "common/frame/DockablePane.h"

class CViewTree;
class QTreeWidgetItem;

class CFileView : public CDockablePane {
    Q_OBJECT
public:
    explicit CFileView(QWidget* parent = nullptr);

    bool Create() override;
    CViewTree* tree = nullptr;

    // NodeId of the selected item (item data, 0 the root); remembers the item's text as the
    // selected node name. Without a selection: the value kept last (initially -1).
    int GetSelectedNodeId();
    QString selectedNodeName;
    int selectedId = -1;
    // A branch (the root, or a node some row names as its parent) takes no resources or links.
    static bool IsBranchNode(int nodeId);
    // Loads the children of the selected node on demand (filled by the project tree).
    void ExpandSelectedNode();

    // Item data role of the node id.
    static constexpr int NodeIdRole = Qt::UserRole;
};
