#include "devices/ClassView.h"

#include "app/controls/ViewTree.h"
#include "app/mainframe/CommandIds.h"

CClassView::CClassView(QWidget* parent)
    : CDockablePane(tr("Devices List"), IDC_CLASS_VIEW, QStringLiteral("classView"), parent)
{
}

bool CClassView::Create()
{
    if (tree)
        return true;
    rootText = tr("Devices");
    tree = new CViewTree(DEVICE_TREE_ID, this);
    tree->setObjectName(QStringLiteral("deviceTree"));
    setWidget(tree);
    return true;
}
