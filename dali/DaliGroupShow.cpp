#include "dali/DaliGroupShow.h"

#include "common/controls/XListctrl.h"
#include "common/frame/CommandIds.h"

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
