#pragma once
// What the start-up, the view switches and the commands of the application ask of the parts
// of the program built on their own: the device link, the device model, the device tree and
// device list, the project view's lists, the output panels and the modal dialogs of the
// Tools and View menus. ProgramParts() is the program's own until a test installs a fake of
// its own (tests/support/FakeProgramParts.h). User-interface thread only.
#include <QString>

class ProgramParts {
public:
    virtual ~ProgramParts() = default;

    // ---- start-up, once the main window exists
    // The send queue cleared to zero, with the rest of the link's state (InitLinkState).
    virtual void ClearSendQueue() = 0;
    // CLightingApp::ResetDeviceModel: the device model reset, the liveness soft timer armed.
    virtual void ResetDeviceModel() = 0;
    // The device tree pane filled from the database (the gateway table as well).
    virtual void FillDeviceTree() = 0;
    // The sender thread started (StartSenderThread); the link's socket stays closed until
    // the frame's timer opens the port.
    virtual void StartSenderThread() = 0;

    // ---- device side of the view switches
    // CClassView::UpdateSelection of the device tree pane.
    virtual void UpdateDeviceSelection() = 0;
    // The path for the device view's title: the device tree's selected path, for a selected
    // DALI gear the path of its controller.
    virtual QString DeviceViewPath() = 0;
    // CClassView::OnResource: the properties pane shown (no delay, activated).
    virtual void ShowDeviceResource() = 0;
    // CDriverListView::RefreshList(FALSE) on the device list, when it exists.
    virtual void RefreshDeviceList() = 0;

    // ---- project side
    // The project view's lists (outputs, inputs, links) set to the node, while the view exists.
    virtual void SetProjectNode(int node) = 0;

    // ---- command 33161: every output-control window the device model records destroyed.
    virtual void CloseControlDialogs() = 0;

    // The modal dialog of a command: 32780 CGatewayView, 32781 CScanMaster, 32782 CScanSlave,
    // 33129 CSetUdpPort, 33172 CWifiMacControl, 32954 CDeviceUpdataDlg, 32771 CTestDialog.
    // The dialog's pointer in theApp (gatewayView, scanMaster, scanSlave, portDialog,
    // wifiMacDialog, updateDialog, testDialog) is set just before it runs modally and cleared
    // when it returns. The command's handler has checked the user's rights already. True when
    // the command has a dialog (and it ran).
    virtual bool RunCommandDialog(int commandId) = 0;
};

// nullptr: back to the program's own. Returns the parts installed before (nullptr for the
// program's own). The parts must outlive their use.
ProgramParts* SetProgramParts(ProgramParts* parts);
// The parts in force (never null).
ProgramParts& ProgramParts();
