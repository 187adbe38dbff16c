#include "link/model/ModelHooks.h"

#include "app/LightingApp.h"

#include <cstdlib>

namespace {

ModelHooks DefaultHooks()
{
    ModelHooks h;
    h.logInputEvents = [] { return false; };
    h.resourceReportMinutes = [] { return 0; };
    h.isPortOpen = [] { return false; };
    h.isPortConfigured = [] { return false; };
    h.openPort = [](int) { return 0; };
    h.upgradeDialogOpen = [] { return theApp.updateDialog != nullptr; };
    h.random = [] { return std::rand(); };
    h.now = [] { return QDateTime::currentDateTime(); };
    return h;
}

ModelHooks& Hooks()
{
    static ModelHooks hooks = DefaultHooks();
    return hooks;
}

} // namespace

ModelHooks& DeviceModelHooks() { return Hooks(); }

void ResetDeviceModelHooks() { Hooks() = DefaultHooks(); }
