#pragma once
// What the device windows need of the windows above them: the main frame's device tree and
// resource panes and its command table, the Output and Logs lists, the rights rule and the
// password dialogs. The program installs its shell at start-up (app/Wiring.cpp); tests
// install a fake of their own. Until one is installed, DeviceShell() is a shell without a
// main frame: no device tree, nothing shown or logged, every right and password refused.
// User-interface thread only.
#include <QString>

#include <functional>

class CClassView;
class QWidget;

class DeviceShell {
public:
    virtual ~DeviceShell() = default;

    // ---- the main frame
    // Its device tree pane, or null while there is no main frame or pane.
    virtual CClassView* DeviceTree() = 0;
    // Shows its resource pane (the resources of the selected device) and activates it.
    virtual void ShowResourcePane() = 0;
    // When parent is the main frame, handler becomes its handler of command id.
    virtual void SetFrameCommandHandler(QWidget* parent, int id, std::function<void()> handler) = 0;

    // ---- the logs
    // A line of the Output list (newLine 0 appends to the last line), the Output tab to the front.
    virtual void LogOutput(int newLine, int text, int back, const QString& line) = 0;
    // A new Logs line, black on white, shown.
    virtual void LogEvent(const QString& line) = 0;
    virtual void DebugTrace(const QString& text) = 0;

    // ---- rights and passwords
    // True for an administrator; otherwise the refusal is shown and false given.
    virtual bool CheckAdministrator() = 0;
    // The user's own password asked again (purpose 340): true on "PASSWORD=OK".
    virtual bool AskOwnPassword() = 0;
    // The serial-number write's access code asked (caller 320): true when confirmed.
    virtual bool ConfirmAccessCode() = 0;
};

// nullptr: back to the shell without a main frame. Returns the shell installed before
// (nullptr for that one). The shell must outlive its use.
DeviceShell* SetDeviceShell(DeviceShell* shell);
// The shell in force (never null).
DeviceShell& DeviceShell();
