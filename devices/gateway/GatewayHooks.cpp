/*
 * Keeps two hook sets: a default set inside DefaultHooks and a current set returned by
 * CurrentGatewayHooks, which copies the default on its first call. SetDefaultGatewayHooks replaces
 * the default and copies it into the current set, so a later ResetGatewayHooks brings back the
 * wiring's hooks after a test changed the current ones. Each gateway_call wrapper reads the
 * current set at call time and does nothing for an empty hook, with reads answering false or 0.
 */
#include "devices/gateway/GatewayHooks.h"

#include "common/AppSettings.h"
#include "devices/gateway/GatewayLogic.h"
#include "link/DeviceLink.h"
#include "link/core/Address.h"
#include "link/core/Commands.h"

namespace {

GatewayHooks& DefaultHooks()
{
    static GatewayHooks hooks;
    return hooks;
}

} // namespace

GatewayHooks& CurrentGatewayHooks()
{
    // Copied from the default only on the first call; later changes to the default reach it
    // through ResetGatewayHooks.
    static GatewayHooks hooks = DefaultHooks();
    return hooks;
}

void ResetGatewayHooks()
{
    CurrentGatewayHooks() = DefaultHooks();
}

void SetDefaultGatewayHooks(GatewayHooks hooks)
{
    DefaultHooks() = std::move(hooks);
    ResetGatewayHooks();
}

namespace gateway_call {
namespace {
GatewayHooks& H() { return CurrentGatewayHooks(); }
} // namespace

bool BusConfigured(int bus) { return H().busConfigured && H().busConfigured(bus); }
void SetBusConfigured(int bus, bool configured)
{
    if (H().setBusConfigured)
        H().setBusConfigured(bus, configured);
}
std::uint8_t BusDeviceType(int bus) { return H().busDeviceType ? H().busDeviceType(bus) : 0; }
void SetBusOnline(int bus)
{
    if (H().setBusOnline)
        H().setBusOnline(bus);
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
void LogOutput(int newLine, int text, int back, const QString& line)
{
    if (H().logOutput)
        H().logOutput(newLine, text, back, line);
}

int SendGatewayCommand(int bus, std::uint32_t destination, std::uint8_t command,
                       std::span<const std::uint8_t> data, int purposeId, std::string logText)
{
    // The bus is narrowed to 8 bits, and the time-out is read from g_comTimeout at each send.
    return Link().Send(MakeRequest(static_cast<std::uint8_t>(bus), destination, command, data, purposeId,
                                   g_comTimeout.load(), std::move(logText)));
}

int SendGatewaySetup(int bus, int purposeId, std::string logText)
{
    std::uint8_t mac[6] = {};
    Link().PcMac(mac);
    // Seven bytes: the bus number, then the six MAC bytes.
    const std::array<std::uint8_t, 7> data = GatewaySetupData(bus, mac);
    return SendGatewayCommand(bus, ADDRESS_GATEWAY_SETUP, CMD_GATEWAY_SETUP, data, purposeId, std::move(logText));
}
} // namespace gateway_call
