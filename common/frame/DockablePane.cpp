/*
 * Maps the pane onto a QDockWidget that can close, move and float in any dock area, and stores its
 * control id as a property; visibility follows the widget's hidden flag.
 */
#include "common/frame/DockablePane.h"

CDockablePane::CDockablePane(const QString& caption, int controlId, const QString& objectName, QWidget* parent)
    : QDockWidget(caption, parent), controlId_(controlId)
{
    setObjectName(objectName);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    setAllowedAreas(Qt::AllDockWidgetAreas);
    setProperty("controlId", controlId);
}

void CDockablePane::ShowPane(bool show, bool delay, bool activate)
{
    (void)delay;
    if (!show) {
        hide();
        return;
    }
    if (isHidden())
        setVisible(true);
    raise();
    // Focus moves only when the pane has content and its top-level window is already active.
    if (activate && widget() && window()->isActiveWindow())
        widget()->setFocus(Qt::OtherFocusReason);
}

bool CDockablePane::IsPaneVisible() const
{
    return !isHidden();
}
