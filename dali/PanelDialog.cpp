/*
 * Ends a colour dialog at most once: Finish guards on ended_, calls done, then a copy of onEnded,
 * and a modeless dialog the panel opened deletes itself later; DestroyWithoutHandBack ends it
 * silently, dropping the callback and the hand-back flag.
 */
#include "dali/PanelDialog.h"

#include <QCloseEvent>

void PanelDialog::Finish(int result)
{
    if (ended_)
        return;
    ended_ = true;
    std::function<void()> ended = onEnded;
    done(result);
    if (ended)
        ended();
    if (!isModal() && OpenedByPanel())
        deleteLater();
}

void PanelDialog::closeEvent(QCloseEvent* event)
{
    if (!ended_) {
        HandBack();
        handedBack_ = true;
        Finish(QDialog::Rejected);  // the close box ends the dialog as cancelled
    }
    event->accept();
}

void PanelDialog::reject()
{
    Finish(QDialog::Rejected);
}

void PanelDialog::DestroyWithoutHandBack()
{
    handedBack_ = false;
    onEnded = nullptr;
    if (!ended_) {
        ended_ = true;
        done(QDialog::Rejected);
    }
    deleteLater();
}
