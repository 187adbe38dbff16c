#include "timecontrol/SquCtrlView.h"

#include "app/LightingApp.h"

CSquCtrlView::CSquCtrlView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sequenceView"));
}

CSquCtrlView::~CSquCtrlView()
{
    if (theApp.sequenceView == this)
        theApp.sequenceView = nullptr;
}

void CSquCtrlView::OnInitialUpdate()
{
    theApp.sequenceView = this;
}

void CSquCtrlView::Reload()
{
}
