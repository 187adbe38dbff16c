#pragma once
// What the gateway dialogs need of the device link, the device model and the device tree.
// An empty hook means the program's own service (the link, g_deviceModel, the frame's
// device tree); tests assign hooks of their own in its place.
#include "link/core/Records.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

struct GatewayHooks {
    // ---- device link
    // CMainFrame::SetGateway (bus, port, ip) -> 1, 0 for bus >= 32.
    std::function<int(int bus, std::uint32_t port, const std::string& ip)> setGateway;
    // CMainFrame::ResetGateway (bus) -> 1, 0 for bus > 31.
    std::function<int(int bus)> resetGateway;
    // The send operation.
    std::function<int(const SendRequest& request)> sendCommand;
    // The configured flag of the gateway entry of bus.
    std::function<bool(int bus)> gatewayEntryConfigured;
    // pcMac of the port state.
    std::function<void(std::uint8_t mac[6])> pcMac;
    // g_desPort, the gateway port of the open link.
    std::function<int()> desPort;
    // Registers a reply handler for a purpose id while the returned handle lives.
    std::function<std::shared_ptr<void>(int purposeId, std::function<void(ReplyRecord*)> handler)>
        registerPurpose;

    // ---- device model
    std::function<bool(int bus)> busConfigured;  // the bus's configured bit
    std::function<void(int bus, bool configured)> setBusConfigured;
    std::function<std::uint8_t(int bus)> busDeviceType;
    // Status byte 0 (online) and liveness countdown 15.
    std::function<void(int bus)> setBusOnline;

    // ---- device tree
    std::function<void()> fillDeviceTree;   // CClassView::FillDeviceTree
    std::function<void()> refreshBusItems;  // CClassView::RefreshBusItems
    // Removes the item (and the items below it, with their treeItem and name entries) of
    // every bus whose configured bit is clear.
    std::function<void()> removeUnconfiguredBusItems;
};

GatewayHooks& GatewayLinkHooks();
void ResetGatewayHooks();

// The calls: the hook when one is assigned, else the program's service.
namespace gateway_call {
int SetGateway(int bus, std::uint32_t port, const std::string& ip);
int ResetGateway(int bus);
int SendCommand(const SendRequest& request);
bool GatewayEntryConfigured(int bus);
void PcMac(std::uint8_t mac[6]);
int DesPort();
std::shared_ptr<void> RegisterPurpose(int purposeId, std::function<void(ReplyRecord*)> handler);
bool BusConfigured(int bus);
void SetBusConfigured(int bus, bool configured);
std::uint8_t BusDeviceType(int bus);
void SetBusOnline(int bus);
void FillDeviceTree();
void RefreshBusItems();
void RemoveUnconfiguredBusItems();
} // namespace gateway_call

// Built on the calls above (so a test's hooks see them too).
namespace gateway_call {
// Sends command with data from the PC to destination on bus, routed to purposeId and awaiting
// its reply within the link time-out; the command code is the request kind.
int SendGatewayCommand(int bus, std::uint32_t destination, std::uint8_t command,
                       std::span<const std::uint8_t> data, int purposeId, std::string logText);
// The set-up command of bus, with the PC's MAC, to the gateway set-up address.
int SendGatewaySetup(int bus, int purposeId, std::string logText);
} // namespace gateway_call
