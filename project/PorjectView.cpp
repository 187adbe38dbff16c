#include "project/PorjectView.h"

#include "common/frame/OpenWindows.h"
#include "project/FromViewList.h"
#include "project/InputViewList.h"
#include "project/LinkView.h"

CPorjectView::CPorjectView(QWidget* parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("projectView"));
    setTabPosition(QTabWidget::North);
    const QStringList labels = TabLabels();
    outputList = new CFromViewList(this);
    outputList->setObjectName(QStringLiteral("outputResourceTab"));
    inputList = new CInputViewList(this);
    inputList->setObjectName(QStringLiteral("inputResourceTab"));
    linkView = new CLinkView(this);
    linkView->setObjectName(QStringLiteral("resourceManagementTab"));
    addTab(outputList, labels[0]);
    addTab(inputList, labels[1]);
    addTab(linkView, labels[2]);
    setCurrentIndex(0);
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

void CPorjectView::SetNode(int node)
{
    outputList->SetNode(node);
    inputList->SetNode(node);
    linkView->SetNode(node);
}

QStringList CPorjectView::TabLabels()
{
    return {tr("Output Resource"), tr("Input Resource"), tr("Resource Management")};
}
