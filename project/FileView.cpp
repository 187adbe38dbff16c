#include "project/FileView.h"

#include "common/controls/ViewTree.h"
#include "common/frame/CommandIds.h"
#include "common/db/QueryHelpers.h"

CFileView::CFileView(QWidget* parent)
    : CDockablePane(tr("Project View"), IDC_FILE_VIEW, QStringLiteral("fileView"), parent)
{
}

bool CFileView::Create()
{
    if (tree)
        return true;
    tree = new CViewTree(PROJECT_TREE_ID, this);
    tree->setObjectName(QStringLiteral("projectTree"));
    setWidget(tree);
    return true;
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

void CFileView::ExpandSelectedNode()
{
}

bool CFileView::IsBranchNode(int nodeId)
{
    if (nodeId == 0)
        return true;
    return projectdb::RecordExists(QStringLiteral("SELECT * FROM ProjectNodeTab WHERE NodeMainId=?"),
                        {QString::number(nodeId)}) > 0;
}
