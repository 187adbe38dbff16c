#include "timecontrol/TimeListTab.h"

#include "app/LightingApp.h"

CTimeListTab::CTimeListTab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("timeListTab"));
}

CTimeListTab::~CTimeListTab()
{
    if (theApp.timeListTab == this)
        theApp.timeListTab = nullptr;
}

void CTimeListTab::OnInitialUpdate()
{
    theApp.timeListTab = this;
}

void CTimeListTab::ReloadIfTableChanged()
{
}
