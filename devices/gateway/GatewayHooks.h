#pragma once
// What the gateway dialogs need of the device model and the device tree. The program's
// wiring (app/Wiring.cpp) assigns the hooks; tests assign their own; an empty hook does
// nothing (a read answers false or 0). The device link itself is reached through Link().
#include "link/core/Records.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <span>
#include <string>

struct GatewayHooks {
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

    // ---- main frame: a line on the Output list, then the Output tab to the front
    std::function<void(int newLine, int text, int back, const QString& line)> logOutput;
};

GatewayHooks& CurrentGatewayHooks();
// Back to the hooks the wiring gave (SetDefaultGatewayHooks), or to none.
void ResetGatewayHooks();
// The wiring's hooks, also in force from now on.
void SetDefaultGatewayHooks(GatewayHooks hooks);

// The hooks called: an empty one does nothing.
namespace gateway_call {
bool BusConfigured(int bus);
void SetBusConfigured(int bus, bool configured);
std::uint8_t BusDeviceType(int bus);
void SetBusOnline(int bus);
void FillDeviceTree();
void RefreshBusItems();
void RemoveUnconfiguredBusItems();
void LogOutput(int newLine, int text, int back, const QString& line);

// Sends command with data from the PC to destination on bus, routed to purposeId and awaiting
// its reply within the link time-out; the command code is the request kind.
int SendGatewayCommand(int bus, std::uint32_t destination, std::uint8_t command,
                       std::span<const std::uint8_t> data, int purposeId, std::string logText);
// The set-up command of bus, with the PC's MAC, to the gateway set-up address.
int SendGatewaySetup(int bus, int purposeId, std::string logText);
} // namespace gateway_call
