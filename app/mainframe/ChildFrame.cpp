/*
 * The frame of one view inside the client area. It is always shown maximised, the last entry of
 * its system menu is greyed, and its close events are refused, so closing never takes the frame
 * down.
 */
#include "app/mainframe/ChildFrame.h"

#include "app/mainframe/Icons.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QMdiArea>

CChildFrame::CChildFrame(QWidget* view, QWidget* parent) : QMdiSubWindow(parent)
{
    setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint);
    setWidget(view);
    setWindowIcon(AppIcon());
    // Frames are not deleted when closed; each one stays alive together with its view.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void CChildFrame::ActivateFrame()
{
    // "Close" of the system menu is greyed (its last entry).
    if (QMenu* menu = systemMenu()) {
        const QList<QAction*> actions = menu->actions();
        if (!actions.isEmpty())
            actions.last()->setEnabled(false);
    }
    showMaximized();
    if (QMdiArea* area = mdiArea())
        area->setActiveSubWindow(this);
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    // Every close request is refused, whatever its source: the title bar, a shortcut or a call to
    // close().
    event->ignore();
}
