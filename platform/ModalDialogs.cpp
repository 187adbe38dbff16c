#include "platform/ModalDialogs.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace platform {

void EndModalDialogsOf(QWidget* owner)
{
    if (!owner)
        return;
    QList<QPointer<QDialog>> running;
    for (QDialog* dialog : owner->findChildren<QDialog*>())
        if (dialog->isVisible() && dialog->isModal())
            running << dialog;
    // Innermost first: a dialog opened from another ends before the one that opened it.
    for (auto it = running.rbegin(); it != running.rend(); ++it) {
        QDialog* dialog = *it;
        if (!dialog)
            continue;
        dialog->reject();
        // Only the outermost dialogs leave the owner; the ones they opened stay with them.
        QWidget* parent = dialog->parentWidget();
        bool insideAnother = false;
        for (QWidget* w = parent; w && w != owner; w = w->parentWidget())
            if (qobject_cast<QDialog*>(w))
                insideAnother = true;
        if (!insideAnother)
            dialog->setParent(nullptr, dialog->windowFlags());
    }
}

} // namespace platform
