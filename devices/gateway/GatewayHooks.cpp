#include "devices/gateway/GatewayHooks.h"

#include <cstring>

// The device link, once it is part of the program, is the default of its hooks.
#if __has_include("link/Link.h")
#include "link/Link.h"
#define OVELTA_HAS_LINK 1
#else
#define OVELTA_HAS_LINK 0
#endif
// Likewise the device model.
#if __has_include("link/model/DeviceModel.h")
#include "link/model/DeviceModel.h"
#define OVELTA_HAS_MODEL 1
#else
#define OVELTA_HAS_MODEL 0
#endif

GatewayHooks& GatewayLinkHooks()
{
    static GatewayHooks hooks;
    return hooks;
}

void ResetGatewayHooks()
{
    GatewayLinkHooks() = GatewayHooks{};
}

namespace gateway_call {
namespace {
GatewayHooks& H() { return GatewayLinkHooks(); }
} // namespace

int SetGateway(int bus, std::uint32_t port, const std::string& ip)
{
    if (H().setGateway)
        return H().setGateway(bus, port, ip);
#if OVELTA_HAS_LINK
    return ::SetGateway(bus, port, ip);
#else
    return 0;
#endif
}
int ResetGateway(int bus)
{
    if (H().resetGateway)
        return H().resetGateway(bus);
#if OVELTA_HAS_LINK
    return ::ResetGateway(bus);
#else
    return 0;
#endif
}
int SendCommand(const SendRequest& request)
{
    if (H().sendCommand)
        return H().sendCommand(request);
#if OVELTA_HAS_LINK
    return ::SendCommand(request);
#else
    return 1;
#endif
}
bool GatewayEntryConfigured(int bus)
{
    if (H().gatewayEntryConfigured)
        return H().gatewayEntryConfigured(bus);
#if OVELTA_HAS_LINK
    return bus >= 0 && bus < BUS_COUNT && GatewayEntryOf(bus).configured != 0;
#else
    return false;
#endif
}
void PcMac(std::uint8_t mac[6])
{
    std::memset(mac, 0, 6);
    if (H().pcMac) {
        H().pcMac(mac);
        return;
    }
#if OVELTA_HAS_LINK
    const PortState state = PortStateNow();
    std::memcpy(mac, state.pcMac, 6);
#endif
}
int DesPort()
{
    if (H().desPort)
        return H().desPort();
#if OVELTA_HAS_LINK
    return g_desPort.load();
#else
    return 51168;
#endif
}
std::shared_ptr<void> RegisterPurpose(int purposeId, std::function<void(ReplyRecord*)> handler)
{
    if (H().registerPurpose)
        return H().registerPurpose(purposeId, std::move(handler));
#if OVELTA_HAS_LINK
    return std::make_shared<PurposeRegistration>(::RegisterPurpose(purposeId, std::move(handler)));
#else
    return nullptr;
#endif
}
bool BusConfigured(int bus)
{
    if (H().busConfigured)
        return H().busConfigured(bus);
#if OVELTA_HAS_MODEL
    return bus >= 0 && bus < BUS_COUNT && g_deviceModel.buses[bus].IsConfigured();
#else
    return false;
#endif
}
void SetBusConfigured(int bus, bool configured)
{
    if (H().setBusConfigured) {
        H().setBusConfigured(bus, configured);
        return;
    }
#if OVELTA_HAS_MODEL
    if (bus < 0 || bus >= BUS_COUNT)
        return;
    if (configured)
        g_deviceModel.buses[bus].flags.fetch_or(FLAG_PRESENT);
    else
        g_deviceModel.buses[bus].flags.fetch_and(static_cast<std::uint8_t>(~FLAG_PRESENT));
#endif
}
std::uint8_t BusDeviceType(int bus)
{
    if (H().busDeviceType)
        return H().busDeviceType(bus);
#if OVELTA_HAS_MODEL
    return bus >= 0 && bus < BUS_COUNT ? g_deviceModel.buses[bus].deviceType : 0;
#else
    return 0;
#endif
}
void SetBusOnline(int bus)
{
    if (H().setBusOnline) {
        H().setBusOnline(bus);
        return;
    }
#if OVELTA_HAS_MODEL
    if (bus < 0 || bus >= BUS_COUNT)
        return;
    std::lock_guard<std::mutex> lock(g_modelLock);
    g_deviceModel.buses[bus].status = 0;
    g_deviceModel.buses[bus].liveCountdown = 15;
#endif
}
void FillDeviceTree()
{
    if (H().fillDeviceTree)
        H().fillDeviceTree();
}
void RefreshBusItems()
{
    if (H().refreshBusItems)
        H().refreshBusItems();
}
void RemoveUnconfiguredBusItems()
{
    if (H().removeUnconfiguredBusItems)
        H().removeUnconfiguredBusItems();
}
} // namespace gateway_call
