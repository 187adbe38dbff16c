#pragma once
// The places where the start-up, the view switches and the commands of the application
// call into parts of the program that are built on their own: the device link, the device
// model, the device tree and device list, the project view's lists, and the modal dialogs
// of the Tools and View menus. Each part assigns its hook when it comes up; until then the
// defaults below apply (most do nothing).
#include <QString>

#include <functional>

struct ShellHooks {
    // ---- start-up, once the main window exists
    // The send queue cleared to zero (g_sendQueue), with the rest of the link's state
    // (InitLinkState).
    std::function<void()> clearSendQueue;
    // CLightingApp::ResetDeviceModel: the device model reset, the liveness soft timer armed.
    // Default: that.
    std::function<void()> resetDeviceModel;
    // CClassView::FillDeviceTree: the device tree from the database (fills the gateway
    // table as well). Default: the main frame's device tree pane.
    std::function<void()> fillDeviceTree;
    // The main frame's socket closed and the sender thread SendThreadProc started at
    // time-critical priority (StartSenderThread).
    std::function<void()> startSenderThread;

    // ---- device side of the view switches
    // CClassView::UpdateSelection of the device tree pane.
    std::function<void()> updateDeviceSelection;
    // The path for the device view's title: CClassView::selectedPath, for a selected DALI
    // gear the path of its controller (CClassView::ParseSelectedPath without the gear).
    std::function<QString()> deviceViewPath;
    // CClassView::OnResource: the properties pane shown (no delay, activated).
    std::function<void()> showDeviceResource;
    // CDriverListView::RefreshList(FALSE) on theApp.deviceListView, when it exists.
    std::function<void()> refreshDeviceList;

    // ---- project side
    // CFromViewList::SetNode, CInputViewList::SetNode and CLinkView::SetNode of
    // theApp.projectView. Called only while the project view exists. Default: nothing.
    std::function<void(int node)> setProjectNode;

    // ---- command 33161: every output-control window the device model records destroyed.
    // Default: nothing.
    std::function<void()> closeControlDialogs;
};

ShellHooks& Shell();
// Back to the defaults (tests).
void ResetShellHooks();

// The modal dialog of a command: 32780 CGatewayView, 32781 CScanMaster, 32782 CScanSlave,
// 33129 CSetUdpPort, 33172 CWifiMacControl, 32954 CDeviceUpdataDlg, 32771 CTestDialog.
// A runner makes the dialog, sets its pointer in theApp (gatewayView, scanMaster, scanSlave,
// portDialog, wifiMacDialog, updateDialog, testDialog) just before it runs modally and clears
// it when it returns. The command's handler has checked the user's rights already.
// Built in: 32780, 32781, 32782, 33129, 32954, 32771 and 33172.
// Setting a null runner puts the built-in one (or none) back.
using DialogRunner = std::function<void()>;
void SetDialogRunner(int commandId, DialogRunner runner);
// True when a runner for the command was there (and ran).
bool RunCommandDialog(int commandId);
