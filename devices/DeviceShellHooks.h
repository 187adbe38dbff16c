#pragma once
// What the device tree and the device list need of the program's shell, which is built
// above them: the main frame's device tree pane, its resource pane and its command table.
// The shell fills these when it wires the program (WireProgram); until then each is empty
// and does nothing (no device tree, nothing shown, no handler given). UI thread only.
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
};

DeviceShellHooks& DeviceShell();
