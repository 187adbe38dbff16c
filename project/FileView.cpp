#include "project/FileView.h"

#include "common/controls/ViewTree.h"
#include "common/frame/CommandIds.h"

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
        return lastNodeId_;
    selectedNodeName = item->text(0);
    lastNodeId_ = item->data(0, NodeIdRole).toInt();
    return lastNodeId_;
}

void CFileView::ExpandSelectedNode()
{
}
