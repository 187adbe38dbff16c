/*
 * Gives every Dialog a set-up that runs once before it is first shown, and lets the program end
 * all dialogs at shut-down and tests answer them. Each Dialog is in g_alive from construction to
 * destruction and in g_running while its exec runs; both lists are touched on the user-interface
 * thread only, while the answer queue and the wrong-dialog handler sit under g_answerMutex. exec,
 * open and setVisible all pass through InitOnce, and setVisible hands the next queued answer to a
 * dialog as it appears.
 */
#include "platform/ModalDialogs.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {
namespace {

// The dialogs alive and the ones running, in the order their exec began (user-interface thread).
std::vector<Dialog*> g_alive;
std::vector<Dialog*> g_running;

std::mutex g_answerMutex;
std::deque<std::function<void(QDialog&)>> g_answers;
std::function<void(const QString&)> g_wrongDialog;

// An empty function when nothing is queued; callers test it before calling.
std::function<void(QDialog&)> TakeAnswer()
{
    std::lock_guard<std::mutex> lock(g_answerMutex);
    if (g_answers.empty())
        return {};
    auto answer = std::move(g_answers.front());
    g_answers.pop_front();
    return answer;
}

// Walks the whole parent chain, so a dialog inside a page of another dialog counts as well.
bool InsideAnotherDialog(QWidget* dialog)
{
    for (QWidget* w = dialog->parentWidget(); w; w = w->parentWidget())
        if (qobject_cast<QDialog*>(w))
            return true;
    return false;
}

// Rejects each dialog of the list in turn; one that refuses (a reject that keeps it open)
// is ended by the dialog's own close. A running dialog outside any other dialog leaves
// its parent window first.
void EndDialogs(const QList<QPointer<QDialog>>& dialogs)
{
    for (const QPointer<QDialog>& dialog : dialogs) {
        // Ending an earlier dialog of the list can free this one (a child of it, or one deleted on
        // close), which leaves the QPointer null.
        if (!dialog)
            continue;
        auto* own = qobject_cast<Dialog*>(dialog.data());
        // Read before reject, which ends the run; a plain QDialog has no run flag, so being modal
        // stands in for running.
        const bool running = own ? own->InExec() : dialog->isModal();
        dialog->reject();
        // Checked again because the reject may have freed it; the qualified call skips any
        // override of done in a subclass, so a dialog that refused the reject cannot refuse again.
        if (dialog && dialog->isVisible())
            dialog->QDialog::done(QDialog::Rejected);
        // Passing the current flags keeps it a window of the same kind once it has no parent.
        if (dialog && running && dialog->parentWidget() && !InsideAnotherDialog(dialog))
            dialog->setParent(nullptr, dialog->windowFlags());
    }
}

} // namespace

Dialog::Dialog(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    // Registered on construction so the shut-down finds it even when it is hidden and has no
    // parent.
    g_alive.push_back(this);
}

Dialog::~Dialog()
{
    g_alive.erase(std::remove(g_alive.begin(), g_alive.end(), this), g_alive.end());
    // Also removed from the running list, because a dialog freed while its exec runs never reaches
    // the clean-up at the end of exec.
    g_running.erase(std::remove(g_running.begin(), g_running.end(), this), g_running.end());
}

bool Dialog::InitOnce()
{
    switch (initState_) {
    case InitState::Succeeded:
    case InitState::Running:  // shown from inside its own set-up
        return true;
    case InitState::Failed:
        return false;
    case InitState::NotRun:
        break;
    }
    initState_ = InitState::Running;
    endedInInit_ = false;
    // Rejected is preset so that a set-up which fails, or ends the dialog without giving a code,
    // leaves Rejected as the run's result.
    setResult(QDialog::Rejected);
    const bool ok = OnInitDialog();
    // A set-up that returns true but called done still counts as failed, so the dialog stays
    // hidden; either way it never runs again.
    initState_ = ok && !endedInInit_ ? InitState::Succeeded : InitState::Failed;
    return initState_ == InitState::Succeeded;
}

int Dialog::exec()
{
    // A failed set-up returns the code it left, Rejected unless it gave done another.
    if (!InitOnce())
        return result();
    // The dialog may be freed inside its own exec (one deleted on close); its destructor has then
    // already removed it from the list, and the guard keeps the freed object from being touched.
    QPointer<Dialog> guard(this);
    running_ = true;
    g_running.push_back(this);
    const int code = QDialog::exec();
    if (guard) {
        running_ = false;
        g_running.erase(std::remove(g_running.begin(), g_running.end(), this), g_running.end());
    }
    return code;
}

void Dialog::open()
{
    if (!InitOnce())
        return;
    QDialog::open();
}

void Dialog::setVisible(bool visible)
{
    // Only a hidden dialog becoming visible runs the set-up and takes an answer; hiding it does
    // neither.
    const bool coming = visible && !isVisible();
    if (coming && !InitOnce())
        return;
    QDialog::setVisible(visible);
    if (coming && isVisible()) {
        // The answer is posted rather than called, so it runs from the event loop after the dialog
        // is shown, inside the modal loop when it runs modally; with the dialog as the timer's
        // context the answer is dropped if the dialog is freed first.
        if (auto answer = TakeAnswer())
            QTimer::singleShot(0, this, [this, answer = std::move(answer)] { answer(*this); });
    }
}

void Dialog::done(int result)
{
    // Marks an end requested during the set-up, which InitOnce turns into a failed set-up.
    if (initState_ == InitState::Running)
        endedInInit_ = true;
    QDialog::done(result);
}

void EndAllDialogs()
{
    QList<QPointer<QDialog>> dialogs;
    // The running ones innermost first, then every other dialog on screen.
    for (auto it = g_running.rbegin(); it != g_running.rend(); ++it)
        dialogs << QPointer<QDialog>(*it);
    // Visible dialogs not built on Dialog are found here; contains keeps each dialog in the list
    // only once.
    for (QWidget* w : QApplication::allWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(w);
        if (dialog && dialog->isVisible() && !dialogs.contains(dialog))
            dialogs << QPointer<QDialog>(dialog);
    }
    // A floating window hidden for now (a minimised panel) goes too: no parent would free it.
    for (Dialog* dialog : g_alive)
        if (!dialog->parentWidget() && dialog->testAttribute(Qt::WA_DeleteOnClose) && !dialogs.contains(dialog))
            dialogs << QPointer<QDialog>(dialog);
    EndDialogs(dialogs);
}

void QueueDialogAnswer(std::function<void(QDialog&)> answer)
{
    std::lock_guard<std::mutex> lock(g_answerMutex);
    g_answers.push_back(std::move(answer));
}

int PendingDialogAnswers()
{
    std::lock_guard<std::mutex> lock(g_answerMutex);
    return static_cast<int>(g_answers.size());
}

void ClearDialogAnswers()
{
    std::lock_guard<std::mutex> lock(g_answerMutex);
    g_answers.clear();
}

void ReportWrongDialog(QDialog& dialog, const char* expected)
{
    // The message names the expected class, the class that came and the dialog's window title.
    const QString what = QStringLiteral("a %1 was answered, but a %2 came on screen (\"%3\")")
                             .arg(QLatin1String(expected), QLatin1String(dialog.metaObject()->className()),
                                  dialog.windowTitle());
    std::function<void(const QString&)> handler;
    {
        std::lock_guard<std::mutex> lock(g_answerMutex);
        // Copied under the lock and called after it, so the handler may replace itself or queue
        // answers without deadlocking.
        handler = g_wrongDialog;
    }
    if (handler)
        handler(what);
    else
        qFatal("%s", qPrintable(what));
    // Reached only when the handler returns; the reject closes the unexpected dialog so a modal
    // run does not wait for a user.
    dialog.reject();
}

void SetWrongDialogHandler(std::function<void(const QString& what)> handler)
{
    std::lock_guard<std::mutex> lock(g_answerMutex);
    g_wrongDialog = std::move(handler);
}

} // namespace platform
