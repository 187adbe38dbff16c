#include "dali/DaliGroupShow.h"

#include "app/controls/XListctrl.h"
#include "app/mainframe/CommandIds.h"

CDaliGroupShow::CDaliGroupShow(QWidget* parent)
    : CDockablePane(tr("Group Devices"), IDC_DALI_GROUP_SHOW, QStringLiteral("daliGroupShow"), parent)
{
}

bool CDaliGroupShow::Create()
{
    if (list)
        return true;
    list = new CXListctrl(this);
    list->setObjectName(QStringLiteral("groupList"));
    setWidget(list);
    return true;
}
