#include "project/PorjectView.h"

#include "app/LightingApp.h"

CPorjectView::CPorjectView(QWidget* parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("projectView"));
    setTabPosition(QTabWidget::South);
}

CPorjectView::~CPorjectView()
{
    if (theApp.projectView == this)
        theApp.projectView = nullptr;
}

void CPorjectView::OnInitialUpdate()
{
    theApp.projectView = this;
}
