#include "app/commands/ShellHooks.h"

#include "app/LightingApp.h"
#include "app/mainframe/MainFrame.h"
#include "devices/ClassView.h"
#include "project/PropertiesWnd.h"

#include <QHash>

namespace {

ShellHooks Defaults()
{
    ShellHooks h;
    h.clearSendQueue = [] {};
    h.resetDeviceModel = [] {};
    h.fillDeviceTree = [] {};
    h.startSenderThread = [] {};
    h.updateDeviceSelection = [] {};
    h.deviceViewPath = []() -> QString {
        return g_mainFrame && g_mainFrame->classView ? g_mainFrame->classView->selectedPath : QString();
    };
    h.showDeviceResource = [] {
        if (g_mainFrame && g_mainFrame->propertiesWnd)
            g_mainFrame->propertiesWnd->ShowPane(true, false, true);
    };
    h.refreshDeviceList = [] {};
    h.setProjectNode = [](int) {};
    h.closeControlDialogs = [] {};
    return h;
}

QHash<int, DialogRunner>& Runners()
{
    static QHash<int, DialogRunner> runners;
    return runners;
}

} // namespace

ShellHooks& Shell()
{
    static ShellHooks hooks = Defaults();
    return hooks;
}

void ResetShellHooks()
{
    Shell() = Defaults();
}

void SetDialogRunner(int commandId, DialogRunner runner)
{
    if (runner)
        Runners().insert(commandId, std::move(runner));
    else
        Runners().remove(commandId);
}

bool RunCommandDialog(int commandId)
{
    auto it = Runners().constFind(commandId);
    if (it == Runners().constEnd())
        return false;
    DialogRunner runner = *it;
    runner();
    return true;
}
