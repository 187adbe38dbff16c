#include "timecontrol/SquCtrlView.h"

#include "common/frame/OpenWindows.h"

CSquCtrlView::CSquCtrlView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sequenceView"));
}

CSquCtrlView::~CSquCtrlView()
{
    if (Windows().sequenceView == this)
        Windows().sequenceView = nullptr;
}

void CSquCtrlView::OnInitialUpdate()
{
    Windows().sequenceView = this;
}

void CSquCtrlView::Reload()
{
}
