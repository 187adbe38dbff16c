#pragma once
// What the device tree and the device list need of the program's shell, which is built
// above them: the main frame's device tree pane, its resource pane and its command table.
// The shell fills these when it wires the program (WireProgram); until then each is empty
// and does nothing (no device tree, nothing shown, no handler given). UI thread only.
#include <QString>

#include <functional>

class CClassView;
class QWidget;

struct DeviceShellHooks {
    // The main frame's device tree pane, or null while there is no main frame or pane.
    std::function<CClassView*()> deviceTree;
    // Shows the main frame's resource pane (the resources of the selected device) and
    // activates it. Nothing while there is no main frame or pane.
    std::function<void()> showResourcePane;
    // When parent is the main frame, handler becomes its handler of command id.
    std::function<void(QWidget* parent, int id, std::function<void()> handler)> setFrameCommandHandler;

    // ---- the device-list commands
    // CMainFrame::LogOutput: a line of the Output list (newLine 0 appends to the last line).
    std::function<void(int newLine, int text, int back, const QString& line)> logOutput;
    // CMainFrame::DebugTrace.
    std::function<void(const QString& text)> debugTrace;
    // users::CheckAdministrator: true for an administrator, else the refusal shown. Empty:
    // refused.
    std::function<bool()> checkAdministrator;
    // The user's own password asked again (CSerialNumberPassword, purpose 340): true on
    // "PASSWORD=OK". Empty: refused.
    std::function<bool()> askOwnPassword;
};

DeviceShellHooks& DeviceShell();
