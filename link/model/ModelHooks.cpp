/*
 * Builds the device model's hooks in two layers: first the link's own port and source services,
 * then whatever the wiring's stored fill adds on top. The hooks in force live in one
 * function-local static that is built on its first use. A reset rebuilds the whole set from these
 * defaults, so any hook a test replaced is lost, and storing a new fill resets them at once.
 */
#include "link/model/ModelHooks.h"

#include "link/model/DeviceModel.h"
#include "link/model/DeviceReports.h"

#include <cstdlib>

// The live link: port and send path.
#include "link/Link.h"

namespace {

std::function<void(ModelHooks&)>& WiredDefaults()
{
    // This stays empty until SetDeviceModelHooksDefaults stores a fill; DefaultHooks checks for
    // that before calling it.
    static std::function<void(ModelHooks&)> fill;
    return fill;
}

ModelHooks DefaultHooks()
{
    ModelHooks h;
    h.openPort = [](int showMessages) { return OpenPort(showMessages); };
    h.closePort = [] { ClosePort(); };
    h.isPortOpen = [] { return PortIsOpen(); };
    h.isPortConfigured = [] { return PortStateNow().configured != 0; };
    h.portText = [] {
        return QStringLiteral("%1:%2").arg(QString::fromStdString(LocalIpText())).arg(g_srcPort.load());
    };
    h.random = [] { return std::rand(); };
    h.now = [] { return QDateTime::currentDateTime(); };
    // The fill runs after the link's own hooks are set, so it may replace any of them.
    if (WiredDefaults())
        WiredDefaults()(h);
    return h;
}

ModelHooks& Hooks()
{
    // This is built on the first call from the fill stored at that time; a fill stored later
    // reaches it only through a reset.
    static ModelHooks hooks = DefaultHooks();
    return hooks;
}

// A report from the link's reply path, handed to the model's handler when there is one.
template <void (*Handle)(const ReplyRecord&)>
void ForwardReport(ReplyRecord* reply)
{
    // A null reply is dropped instead of being passed to the handler.
    if (reply)
        Handle(*reply);
}

} // namespace

ModelHooks DefaultDeviceModelHooks() { return DefaultHooks(); }

ModelHooks& DeviceModelHooks() { return Hooks(); }

void ResetDeviceModelHooks() { Hooks() = DefaultHooks(); }

void SetDeviceModelHooksDefaults(std::function<void(ModelHooks&)> fill)
{
    // The fill is stored before the reset so that the rebuilt hooks include it.
    WiredDefaults() = std::move(fill);
    ResetDeviceModelHooks();
}

void ConnectDeviceModelToLink()
{
    UpdateLinkHost([](LinkHost& host) {
        host.refreshLiveness = [](std::uint8_t bus, std::uint8_t device) { RefreshLiveness(bus, device); };
        // Each report gets its own instantiation, bound at compile time to one model handler.
        host.startupReport = ForwardReport<OnStartupReport>;
        host.slavePresenceReport = ForwardReport<OnSlavePresenceReport>;
        host.resourceEventReport = ForwardReport<OnResourceEventReport>;
        host.resourceValuesReport = ForwardReport<OnResourceValuesReport>;
    });
}
