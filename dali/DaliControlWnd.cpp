#include "dali/DaliControlWnd.h"

#include "common/frame/CommandIds.h"

CDaliOutCtrl::CDaliOutCtrl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("daliOutCtrl"));
}

void CDaliOutCtrl::UpdateTitle(const QString& nodeName)
{
    auto* pane = qobject_cast<CDaliControlWnd*>(parentWidget());
    if (!pane)
        return;
    pane->SetCaption(tr("Control -") + nodeName);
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
