/*
 * Keeps a process-wide ShellHooks table of callbacks and a table from command id to dialog runner,
 * both filled with built-in behaviour on first use. Callers invoke Shell() members directly, and
 * parts or tests assign their own. ResetShellHooks restores every hook. SetDialogRunner installs
 * or restores one runner, and RunCommandDialog looks up the id and runs it.
 */
#include "app/commands/ShellHooks.h"

#include "app/LightingApp.h"
#include "common/frame/CommandIds.h"
#include "app/mainframe/MainFrame.h"
#include "project/PorjectView.h"
#include "dali/SlaveSliderPanel.h"
#include "devices/ClassView.h"
#include "devices/DriverListView.h"
#include "devices/gateway/GatewayView.h"
#include "devices/mastscan/ScanMaster.h"
#include "devices/port/SetUdpPort.h"
#include "devices/slavescan/ScanSlave.h"
#include "devices/wifi/WifiMacControl.h"
#include "link/Link.h"
#include "link/LinkThreads.h"
#include "app/commands/TestCommandMenu.h"
#include "link/upgrade/DeviceUpdataDlg.h"

#include <QHash>

namespace {

CClassView* DeviceTree()
{
    return g_mainFrame ? g_mainFrame->classView : nullptr;
}

// Assigns every member of ShellHooks, so after a reset no hook is an empty std::function.
ShellHooks Defaults()
{
    ShellHooks h;
    h.clearSendQueue = [] { InitLinkState(); };
    h.resetDeviceModel = [] { theApp.ResetDeviceModel(); };
    // The tree is looked up on each call, so a hook built before the main frame exists still
    // reaches the pane later.
    h.fillDeviceTree = [] {
        if (CClassView* tree = DeviceTree())
            tree->FillDeviceTree();
    };
    // The link's socket is closed until the frame's timer opens the port.
    h.startSenderThread = [] { StartSenderThread(); };
    h.updateDeviceSelection = [] {
        if (CClassView* tree = DeviceTree())
            tree->UpdateSelection();
    };
    h.deviceViewPath = []() -> QString {
        CClassView* tree = DeviceTree();
        if (!tree)
            return QString();
        // A selected gear shows the path of its controller.
        if (tree->selection.level == DEVICE_LEVEL_SLAVE)
            return tree->ParseSelectedPath(false);
        return tree->selectedPath;
    };
    h.showDeviceResource = [] {
        if (CClassView* tree = DeviceTree())
            tree->OnResource();
    };
    h.refreshDeviceList = [] {
        if (theApp.deviceListView)
            theApp.deviceListView->RefreshList(false);
    };
    h.setProjectNode = [](int node) {
        if (theApp.projectView)
            theApp.projectView->SetNode(node);
    };
    h.closeControlDialogs = [] { CloseAllOutputPanels(); };
    return h;
}

// Seven built-in runners; any other id has no runner until SetDialogRunner adds one.
QHash<int, DialogRunner> DefaultRunners()
{
    QHash<int, DialogRunner> r;
    r.insert(ID_SETTING_MANAGER, [] { ::OnSettingManager(); });
    r.insert(ID_SETTING_PORT, [] { RunPortDialog(); });
    r.insert(ID_SCAN_SLAVE, [] { RunScanSlaveDialog(g_mainFrame); });
    r.insert(ID_SCAN_CONTROLLER, [] { RunScanMasterDialog(); });
    r.insert(ID_CONTROLLER_UPDATE, [] { RunControllerUpdateDialog(g_mainFrame); });
    r.insert(ID_TEST_COMMAND, [] { RunTestCommandDialog(g_mainFrame); });
    r.insert(ID_WIFI_MANAGEMENT, [] { RunWifiMacDialog(g_mainFrame); });
    return r;
}

QHash<int, DialogRunner>& Runners()
{
    // Built once from DefaultRunners; SetDialogRunner edits this same hash.
    static QHash<int, DialogRunner> runners = DefaultRunners();
    return runners;
}

} // namespace

ShellHooks& Shell()
{
    // Built from Defaults on the first call; later assignments change this one object.
    static ShellHooks hooks = Defaults();
    return hooks;
}

void ResetShellHooks()
{
    Shell() = Defaults();
}

void SetDialogRunner(int commandId, DialogRunner runner)
{
    // A non-null runner replaces any entry. A null runner puts back the built-in one for that id,
    // or removes the entry when there is none, after which RunCommandDialog returns false for it.
    if (runner) {
        Runners().insert(commandId, std::move(runner));
        return;
    }
    const QHash<int, DialogRunner> defaults = DefaultRunners();
    if (defaults.contains(commandId))
        Runners().insert(commandId, defaults.value(commandId));
    else
        Runners().remove(commandId);
}

bool RunCommandDialog(int commandId)
{
    auto it = Runners().constFind(commandId);
    if (it == Runners().constEnd())
        return false;
    // The runner is copied before it runs, so a runner that changes its own entry through
    // SetDialogRunner does not destroy the function that is executing.
    DialogRunner runner = *it;
    runner();
    return true;
}
