/*
 * Supplies the program's own ProgramParts implementation, which forwards each call to the link,
 * the device model, the main frame's device tree, theApp's views or a dialog runner. A ShellSlot
 * holds the parts in force, starting with the built-in object. SetProgramParts swaps them and
 * ProgramParts() dereferences them. Most forwarding methods do nothing while their target (device
 * tree, device list, project view) does not exist.
 */
#include "app/commands/ProgramParts.h"

#include "common/ShellSlot.h"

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

namespace {

// Null before the main frame exists or while it has no tree pane; every caller checks for it.
CClassView* DeviceTree()
{
    return g_mainFrame ? g_mainFrame->classView : nullptr;
}

class OwnParts final : public ProgramParts {
public:
    void ClearSendQueue() override { InitLinkState(); }
    void ResetDeviceModel() override { theApp.ResetDeviceModel(); }
    void FillDeviceTree() override
    {
        if (CClassView* tree = DeviceTree())
            tree->FillDeviceTree();
    }
    void StartSenderThread() override { ::StartSenderThread(); }
    void UpdateDeviceSelection() override
    {
        if (CClassView* tree = DeviceTree())
            tree->UpdateSelection();
    }
    // Returns an empty string when there is no device tree.
    QString DeviceViewPath() override
    {
        CClassView* tree = DeviceTree();
        if (!tree)
            return QString();
        // A selected gear shows the path of its controller.
        if (tree->selection.level == DEVICE_LEVEL_SLAVE)
            return tree->ParseSelectedPath(false);
        return tree->selectedPath;
    }
    void ShowDeviceResource() override
    {
        if (CClassView* tree = DeviceTree())
            tree->OnResource();
    }
    void RefreshDeviceList() override
    {
        if (theApp.deviceListView)
            theApp.deviceListView->RefreshList(false);
    }
    void SetProjectNode(int node) override
    {
        if (theApp.projectView)
            theApp.projectView->SetNode(node);
    }
    void CloseControlDialogs() override { CloseAllOutputPanels(); }
    // Each listed id runs its dialog to completion before returning true. Any other id returns
    // false at once, so the caller can handle it another way.
    bool RunCommandDialog(int commandId) override
    {
        switch (commandId) {
        case ID_SETTING_MANAGER:
            ::OnSettingManager();
            return true;
        case ID_SETTING_PORT:
            RunPortDialog();
            return true;
        case ID_SCAN_SLAVE:
            RunScanSlaveDialog(g_mainFrame);
            return true;
        case ID_SCAN_CONTROLLER:
            RunScanMasterDialog();
            return true;
        case ID_CONTROLLER_UPDATE:
            RunControllerUpdateDialog(g_mainFrame);
            return true;
        case ID_TEST_COMMAND:
            RunTestCommandDialog(g_mainFrame);
            return true;
        case ID_WIFI_MANAGEMENT:
            RunWifiMacDialog(g_mainFrame);
            return true;
        default:
            return false;
        }
    }
};

// A static object that lives as long as the program, so the slot's initial pointer stays valid.
OwnParts g_ownParts;
ShellSlot<class ProgramParts> g_slot(&g_ownParts);  // user-interface thread only

} // namespace

class ProgramParts* SetProgramParts(class ProgramParts* parts)
{
    return g_slot.Set(parts);
}

class ProgramParts& ProgramParts()
{
    // Dereferences the slot's pointer without a check, so the slot must yield the built-in parts
    // whenever none are installed.
    return *g_slot.Get();
}
