#include "app/mainframe/ChildFrame.h"

#include "app/mainframe/Icons.h"

#include <QCloseEvent>
#include <QMdiArea>

CChildFrame::CChildFrame(QWidget* view, QWidget* parent) : QMdiSubWindow(parent)
{
    setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint);
    setWidget(view);
    setWindowIcon(AppIcon());
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void CChildFrame::ActivateFrame()
{
    showMaximized();
    if (QMdiArea* area = mdiArea())
        area->setActiveSubWindow(this);
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    event->ignore();
}
