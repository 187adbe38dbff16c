#pragma once
// Every dialog of Ovelta and Brivane, each opened where the program opens it: a menu command
// of the frame, a pane's command, a button of its parent dialog (the parent opened through its
// own call site), a double-click or the wiring's call. A walk looks at each open dialog
// through a callback that runs inside the dialog's own run, once its set-up ran and it is on
// screen; the entry then closes the dialog and every parent it opened.
#include <QString>

#include <functional>
#include <vector>

class QDialog;

namespace dali {
class CGearListPage;
}

namespace openers {

// Looks at the open dialog; it must leave it open (the entry closes it).
using Look = std::function<void(QDialog& dialog)>;

// When an entry can be used.
enum class When {
    Running,   // on the running program
    AtStartUp, // its open() starts the program (the program folder made, nothing started yet)
};

struct WindowOpener {
    const char* name;      // unique within the table
    const char* program;   // "Ovelta" or "Brivane"
    const char* className; // the class that comes on screen
    When when;
    // Opens the dialog through its call site and hands it to `look`; without the dialog on
    // screen `look` is not called.
    std::function<void(const Look& look)> open;
};

// Ovelta's dialogs. Running: the demo program (its project in the current folder, an
// administrator logged in, the link to the simulated demo installation up, the device tree
// filled), the English or the Chinese screens. AtStartUp: the demo's program folder is the
// current folder and TEST_LOGIN_VARIABLE names the administrator; the entry starts the program
// and logs in through the dialog.
const std::vector<WindowOpener>& OveltaDialogs();

// Brivane's dialogs: the current folder is a program folder whose settings point Brivane at
// loopback, and brivane::Config().setupPort is a set-up port that plays the demo's gateways.
// Each entry runs Brivane's main window as its start does, and ends it.
const std::vector<WindowOpener>& BrivaneDialogs();

// What the entries do as the user does, for tests that walk the same way.
// The project node `name` selected in the project tree and shown in the project view; its id
// (0 when there is none).
int SelectProjectNode(const QString& name);
// Chooses command `command` of the output control pane's menu.
void ChooseInOutputPane(int command);
// Chooses command `command` of a gear page's context menu on `row`.
void ChooseOnPageRow(dali::CGearListPage* page, int row, int command);
// Waits (serving the program) until the project view's output list holds at least `rows` rows,
// the view filled again while it waits; false when `ms` ran out.
bool WaitForOutputRows(int rows, int ms);
// Queues the next dialog's answer: `inside` runs while it is open, then the dialog is closed
// as its close box closes it (when `inside` left it open).
void AnswerNextDialog(std::function<void(QDialog&)> inside);

} // namespace openers
