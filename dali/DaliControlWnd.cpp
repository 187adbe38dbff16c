#include "dali/DaliControlWnd.h"

#include "app/LightingApp.h"
#include "app/mainframe/CommandIds.h"
#include "app/mainframe/MainFrame.h"
#include "project/FileView.h"

CDaliOutCtrl::CDaliOutCtrl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("daliOutCtrl"));
}

void CDaliOutCtrl::UpdateTitle()
{
    if (!g_mainFrame || !g_mainFrame->daliControlWnd)
        return;
    const QString node = g_mainFrame->fileView ? g_mainFrame->fileView->selectedNodeName : QString();
    g_mainFrame->daliControlWnd->SetCaption(tr("Control -") + node);
}

CDaliControlWnd::CDaliControlWnd(QWidget* parent)
    : CDockablePane(tr("Control-Project"), IDC_DALI_CONTROL_WND, QStringLiteral("daliControlWnd"), parent)
{
}

bool CDaliControlWnd::Create()
{
    if (outCtrl)
        return true;
    outCtrl = new CDaliOutCtrl(this);
    setWidget(outCtrl);
    return true;
}
