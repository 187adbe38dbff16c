/*
 * Builds the project view's three tabs (output list, input list, link view) and keeps the active
 * tab's widget as the active view. Tab changes before OnInitialUpdate are only stored in
 * firstActiveTab. OnInitialUpdate then registers the view in ProjectWindowsOpen and for printing,
 * connects outputValueSent to the output list, sets ready and applies the stored tab. The
 * destructor undoes both registrations, and clears the open-window entry only while it still names
 * this view.
 */
#include "project/PorjectView.h"

#include "project/FromViewList.h"
#include "project/InputViewList.h"
#include "project/LinkView.h"
#include "project/ListPrintouts.h"
#include "project/ProjectWindowEvents.h"
#include "project/ProjectWindowsOpen.h"

#include <QTabBar>

CPorjectView::CPorjectView(QWidget* parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("projectView"));
    setTabPosition(QTabWidget::North);
    setTabsClosable(false);
    setDocumentMode(true);
    const QStringList labels = TabLabels();
    outputList = new CFromViewList(this);
    outputList->setObjectName(QStringLiteral("outputResourceTab"));
    outputList->setProperty("controlId", 338);
    inputList = new CInputViewList(this);
    inputList->setObjectName(QStringLiteral("inputResourceTab"));
    inputList->setProperty("controlId", 373);
    linkView = new CLinkView(this);
    linkView->setObjectName(QStringLiteral("resourceManagementTab"));
    linkView->setProperty("controlId", 469);
    // The tab order must match TabLabels: index 0 is the output list, 1 the input list, 2 the link
    // view.
    addTab(outputList, labels[0]);
    addTab(inputList, labels[1]);
    addTab(linkView, labels[2]);
    connect(this, &QTabWidget::currentChanged, this, &CPorjectView::OnChangeActiveTab);
    setCurrentIndex(0);
    // The first tab was made current while it was added: that activation counts too.
    OnChangeActiveTab(currentIndex());
}

CPorjectView::~CPorjectView()
{
    UnregisterProjectViewPrint(this);
    if (ProjectWindowsOpen().projectView == this)
        ProjectWindowsOpen().projectView = nullptr;
}

void CPorjectView::OnInitialUpdate()
{
    ProjectWindowsOpen().projectView = this;
    RegisterProjectViewPrint(this);
    // Qt::UniqueConnection keeps a repeated OnInitialUpdate from delivering each outputValueSent
    // to the output list twice.
    connect(&ProjectEvents(), &ProjectWindowEvents::outputValueSent, outputList, &CResourceListForm::UpdateResourceValue,
            Qt::UniqueConnection);
    ready = true;
    OnChangeActiveTab(firstActiveTab);
}

void CPorjectView::OnChangeActiveTab(int index)
{
    if (!ready) {
        firstActiveTab = index;
        return;
    }
    // Index -1 (no tab) gives a null active view.
    activeView_ = index >= 0 ? widget(index) : nullptr;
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
