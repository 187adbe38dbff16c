#include "timecontrol/TimeListTab.h"

#include "common/frame/OpenWindows.h"

CTimeListTab::CTimeListTab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("timeListTab"));
}

CTimeListTab::~CTimeListTab()
{
    if (Windows().timeListTab == this)
        Windows().timeListTab = nullptr;
}

void CTimeListTab::OnInitialUpdate()
{
    Windows().timeListTab = this;
}

void CTimeListTab::ReloadIfTableChanged()
{
}
