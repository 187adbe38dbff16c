#include "project/PorjectView.h"

#include "common/frame/OpenWindows.h"

CPorjectView::CPorjectView(QWidget* parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("projectView"));
    setTabPosition(QTabWidget::South);
}

CPorjectView::~CPorjectView()
{
    if (Windows().projectView == this)
        Windows().projectView = nullptr;
}

void CPorjectView::OnInitialUpdate()
{
    Windows().projectView = this;
}
