#include "project/PropertiesWnd.h"

#include "common/controls/XListctrl.h"
#include "common/frame/CommandIds.h"

CPropertiesWnd::CPropertiesWnd(QWidget* parent)
    : CDockablePane(tr("Resources-Devices"), IDC_PROPERTIES_WND, QStringLiteral("propertiesWnd"), parent)
{
}

bool CPropertiesWnd::Create()
{
    if (resourceList)
        return true;
    resourceList = new CXListctrl(this);
    resourceList->setObjectName(QStringLiteral("resourceList"));
    resourceList->setProperty("controlId", IDC_RESOURCE_LIST);
    setWidget(resourceList);
    return true;
}

void CPropertiesWnd::UpdateTitle(const QString& devicePath)
{
    SetCaption(tr("Resources -") + devicePath);
}

void CPropertiesWnd::FillResourceList()
{
}
