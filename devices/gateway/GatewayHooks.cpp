#include "devices/gateway/GatewayHooks.h"

#include "app/LightingApp.h"
#include "common/AppSettings.h"
#include "common/controls/ViewTree.h"
#include "app/mainframe/MainFrame.h"
#include "devices/ClassView.h"
#include "devices/DeviceModelAccess.h"
#include "devices/gateway/GatewayLogic.h"
#include "link/Link.h"
#include "link/core/Address.h"
#include "link/core/Commands.h"
#include "link/model/DeviceModel.h"

#include <QTreeWidgetItem>

#include <cstring>

GatewayHooks& GatewayLinkHooks()
{
    static GatewayHooks hooks;
    return hooks;
}

void ResetGatewayHooks()
{
    GatewayLinkHooks() = GatewayHooks{};
}

// Each call goes to its hook when a test assigned one, else to the link, the device model or
// the device tree of the program.
namespace gateway_call {
namespace {
GatewayHooks& H() { return GatewayLinkHooks(); }
bool ValidBus(int bus) { return bus >= 0 && bus < BUS_COUNT; }
CClassView* Tree() { return g_mainFrame ? g_mainFrame->classView : nullptr; }
} // namespace

int SetGateway(int bus, std::uint32_t port, const std::string& ip)
{
    if (H().setGateway)
        return H().setGateway(bus, port, ip);
    return ::SetGateway(bus, port, ip);
}
int ResetGateway(int bus)
{
    if (H().resetGateway)
        return H().resetGateway(bus);
    return ::ResetGateway(bus);
}
int SendCommand(const SendRequest& request)
{
    if (H().sendCommand)
        return H().sendCommand(request);
    return ::SendCommand(request);
}
bool GatewayEntryConfigured(int bus)
{
    if (H().gatewayEntryConfigured)
        return H().gatewayEntryConfigured(bus);
    return ValidBus(bus) && GatewayEntryOf(bus).configured != 0;
}
void PcMac(std::uint8_t mac[6])
{
    std::memset(mac, 0, 6);
    if (H().pcMac) {
        H().pcMac(mac);
        return;
    }
    const PortState state = PortStateNow();
    std::memcpy(mac, state.pcMac, 6);
}
int DesPort()
{
    if (H().desPort)
        return H().desPort();
    return g_desPort.load();
}
std::shared_ptr<void> RegisterPurpose(int purposeId, std::function<void(ReplyRecord*)> handler)
{
    if (H().registerPurpose)
        return H().registerPurpose(purposeId, std::move(handler));
    return std::make_shared<PurposeRegistration>(::RegisterPurpose(purposeId, std::move(handler)));
}
bool BusConfigured(int bus)
{
    if (H().busConfigured)
        return H().busConfigured(bus);
    return ValidBus(bus) && g_deviceModel.buses[bus].IsConfigured();
}
void SetBusConfigured(int bus, bool configured)
{
    if (H().setBusConfigured) {
        H().setBusConfigured(bus, configured);
        return;
    }
    if (!ValidBus(bus))
        return;
    if (configured)
        g_deviceModel.buses[bus].flags.fetch_or(FLAG_PRESENT);
    else
        g_deviceModel.buses[bus].flags.fetch_and(static_cast<std::uint8_t>(~FLAG_PRESENT));
}
std::uint8_t BusDeviceType(int bus)
{
    if (H().busDeviceType)
        return H().busDeviceType(bus);
    return ValidBus(bus) ? g_deviceModel.buses[bus].deviceType : 0;
}
void SetBusOnline(int bus)
{
    if (H().setBusOnline) {
        H().setBusOnline(bus);
        return;
    }
    if (!ValidBus(bus))
        return;
    std::lock_guard<std::mutex> lock(g_modelLock);
    g_deviceModel.buses[bus].status = 0;
    g_deviceModel.buses[bus].liveCountdown = LIVENESS_FRESH;
}
void FillDeviceTree()
{
    if (H().fillDeviceTree) {
        H().fillDeviceTree();
        return;
    }
    if (CClassView* tree = Tree())
        tree->FillDeviceTree();
}
void RefreshBusItems()
{
    if (H().refreshBusItems) {
        H().refreshBusItems();
        return;
    }
    if (CClassView* tree = Tree())
        tree->RefreshBusItems();
}
void RemoveUnconfiguredBusItems()
{
    if (H().removeUnconfiguredBusItems) {
        H().removeUnconfiguredBusItems();
        return;
    }
    CClassView* tree = Tree();
    if (!tree || !tree->tree)
        return;
    const QSignalBlocker block(tree->tree);
    for (int bus = 0; bus < BUS_COUNT; ++bus) {
        auto* item = static_cast<QTreeWidgetItem*>(devtree::BusItem(bus));
        if (!item || BusConfigured(bus))
            continue;
        // Its controllers' and gear's items go with it: the model forgets them first.
        devtree::ClearBusItem(bus);
        delete item;
    }
}
} // namespace gateway_call

namespace gateway_call {
int SendGatewayCommand(int bus, std::uint32_t destination, std::uint8_t command,
                       std::span<const std::uint8_t> data, int purposeId, std::string logText)
{
    CommandRecord cmd;
    cmd.bus = static_cast<std::uint8_t>(bus);
    cmd.destination = destination;
    cmd.source = ADDRESS_PC;
    cmd.command = command;
    cmd.length = static_cast<std::uint8_t>(data.size());
    cmd.data = data.data();
    SendRequest request;
    request.requestKind = command;
    request.purposeId = purposeId;
    request.command = &cmd;
    request.timeoutMs = g_comTimeout.load();
    request.logText = std::move(logText);
    return gateway_call::SendCommand(request);
}

int SendGatewaySetup(int bus, int purposeId, std::string logText)
{
    std::uint8_t mac[6];
    PcMac(mac);
    const std::array<std::uint8_t, 7> data = GatewaySetupData(bus, mac);
    return SendGatewayCommand(bus, ADDRESS_GATEWAY_SETUP, CMD_GATEWAY_SETUP, data, purposeId, std::move(logText));
}
} // namespace gateway_call
