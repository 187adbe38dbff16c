#pragma once
// What the DALI windows need of the windows above and beside them: the project view's output
// list (read by row and column, the checked count, the value push, the output control panels),
// the project tree's selected node and the device tree's selected gear, the device listed in
// the properties pane, the scene names dialog, the rights, the Output log and the device
// list's row refresh. The program installs its shell at start-up (app/Wiring.cpp); tests
// install a fake of their own. Until one is installed, DaliShell() answers as a program
// without those windows: there is no list (no row is ever checked), no node and no selected
// gear, the device is bus 0, master 0, gear 255, nothing is shown or logged, and only an
// administrator passes the rights check. User-interface thread only.
#include "dali/DaliConventions.h"

#include <QString>

class DaliShell {
public:
    virtual ~DaliShell() = default;

    // ---- the output list of the project view (looked up anew on each call)
    virtual bool OutputListExists() = 0;
    virtual int OutputRowCount() = 0;
    virtual bool OutputRowChecked(int row) = 0;
    virtual QString OutputCellText(int row, int column) = 0;
    virtual int OutputCheckedCount() = 0;
    // A resource's new level shown in its row.
    virtual void UpdateResourceValue(int bus, int master, int slave, int resource, int value) = 0;
    // The output control panel of one resource, opened by the list.
    virtual void OpenControlPanel(int bus, int master, int slave, int resource, int level) = 0;
    // Frees an output control panel's cascade slot when the panel closes.
    virtual void FreePanelSlot(int slot) = 0;

    // ---- the trees and the properties pane
    // The project tree's selected node (-1: none).
    virtual int SelectedNodeId() = 0;
    // The DeviceType of the device selected in the device tree when it is a gear, else -1.
    virtual int SelectedSlaveType() = 0;
    // The device listed in the properties pane (bus, master, gear address, group, resource
    // and CtrId), which the gear variable dialog edits for.
    virtual dali::GearPageContext PropertiesDevice() = 0;

    // ---- dialogs, rights, logs
    // Opens the scene names dialog of the selected node modally.
    virtual void EditSceneNames() = 0;
    // True for an administrator; otherwise the refusal is shown and false given.
    virtual bool CheckAdministrator() = 0;
    // True when the logged-in user is an administrator (no box).
    virtual bool IsAdministrator() = 0;
    // A line of the Output list (newLine 0 appends to the last line).
    virtual void LogOutput(int newLine, int text, int back, const QString& line) = 0;
    // The open device list reads its rows' values again.
    virtual void StartDeviceRowRefresh() = 0;
};

// nullptr: back to the shell without those windows. Returns the shell installed before
// (nullptr for that one). The shell must outlive its use.
DaliShell* SetDaliShell(DaliShell* shell);
// The shell in force (never null).
DaliShell& DaliShell();
