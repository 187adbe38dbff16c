#include "project/PropertiesWnd.h"

#include "app/LightingApp.h"
#include "app/controls/XListctrl.h"
#include "app/mainframe/CommandIds.h"
#include "app/mainframe/MainFrame.h"
#include "devices/ClassView.h"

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

void CPropertiesWnd::UpdateTitle()
{
    const QString path = g_mainFrame && g_mainFrame->classView ? g_mainFrame->classView->selectedPath : QString();
    SetCaption(tr("Resources -") + path);
}

void CPropertiesWnd::FillResourceList()
{
}
