#pragma once
// The programs' one dialog base, and how dialogs end when their owner goes.
//  - Dialog runs its set-up (OnInitDialog) exactly once, before it is first shown, however it
//    is started (DoModal, exec, open, show). A set-up that returns false, or that ends the
//    dialog itself (done, accept, reject), keeps it off screen; its run then returns that code
//    (Rejected when it set none).
//  - Every Dialog alive is known, parent or not, so the shut-down finds each one still open.
//  - Modal dialogs run on the stack of whoever opened them. When the program closes while such
//    a dialog runs, the dialog must neither be freed by its parent window (it is still on its
//    runner's stack) nor keep running over a window that is gone.
#include <QDialog>

#include <functional>

class QWidget;

namespace platform {

class Dialog : public QDialog {
    Q_OBJECT
public:
    explicit Dialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~Dialog() override;

    // The dialog's set-up: its texts in the current language and its fields loaded. Called
    // by the base only. False: the dialog is not shown.
    virtual bool OnInitDialog() { return true; }
    // True once the set-up has run (whatever it returned).
    bool InitDialogRan() const { return initState_ != InitState::NotRun; }

    // Runs the dialog modally: QDialog::Accepted, Rejected or the code given to done().
    int DoModal() { return exec(); }
    int exec() override;
    void open() override;
    void setVisible(bool visible) override;
    void done(int result) override;

    // True while exec() of this dialog runs.
    bool InExec() const { return running_; }

private:
    enum class InitState { NotRun, Running, Succeeded, Failed };
    // Runs the set-up once; false when the dialog must stay off screen.
    bool InitOnce();

    InitState initState_ = InitState::NotRun;
    bool endedInInit_ = false;
    bool running_ = false;
};

// Ends every dialog of the program that is on screen or runs (rejected, as if the user had
// closed it), innermost first, parent or not, and every hidden floating dialog that frees
// itself when it closes. A running dialog leaves its parent window, so
// that the parent's destruction leaves it to its runner, which destroys it when its exec
// returns; a dialog opened from another stays with it. User-interface thread.
void EndAllDialogs();

// Test seam: each time a dialog comes on screen it takes the next queued answer, which runs
// once the dialog's set-up ran and it is shown (inside its own loop when it runs modally); the
// answer closes it as the user would. Without a queued answer a dialog runs as usual.
void QueueDialogAnswer(std::function<void(QDialog&)> answer);
int PendingDialogAnswers();
void ClearDialogAnswers();

// The next dialog must be a D; any other is a fault of the caller, reported by the handler
// (SetWrongDialogHandler; without one the program stops) and then rejected.
void ReportWrongDialog(QDialog& dialog, const char* expected);
void SetWrongDialogHandler(std::function<void(const QString& what)> handler);

template <class D>
void QueueDialogAnswer(std::function<void(D&)> answer)
{
    QueueDialogAnswer([answer = std::move(answer)](QDialog& dialog) {
        if (auto* d = qobject_cast<D*>(&dialog))
            answer(*d);
        else
            ReportWrongDialog(dialog, D::staticMetaObject.className());
    });
}

} // namespace platform
