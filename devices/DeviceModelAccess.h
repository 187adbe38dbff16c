#pragma once
// What the device tree and the device list write into and read from the device model (the
// tree's writes into the gateway table go through Link()). The tree writes the structural fields (present and configured bits,
// counts, device types, versions, tree items, item texts); the list and its workers read
// status bytes, counts and device types (atomics or single bytes, no lock).
#include <QString>

#include <cstdint>

namespace devtree {

using TreeItem = void*;

// ---- structure (UI thread) ----
// The start of a full rebuild: every bus not configured, no tree items, no present devices,
// counts 0, busCount 0, item texts removed.
void ResetStructure();
void SetBusCount(int count);
int BusCount();
// Bus-level refresh: busCount 0 and every bus's configured bit cleared.
void ClearBusConfigured();

void SetBusFound(int bus, std::uint8_t deviceType, std::uint8_t version, TreeItem item, const QString& text);
bool IsBusConfigured(int bus);
// The bus's configured bit alone (the gateway list's refresh).
void SetBusConfigured(int bus, bool configured);
std::uint8_t BusDeviceType(int bus);
// Status 0 (online) and liveness countdown LIVENESS_FRESH, under the model lock.
void SetBusFresh(int bus);
TreeItem BusItem(int bus);
// The bus's item removed: its treeItem and name, and those of its controllers and gear.
void ClearBusItem(int bus);

void SetMasterFound(int bus, int master, std::uint8_t deviceType, std::uint8_t version, TreeItem item,
                    const QString& text);
TreeItem MasterItem(int bus, int master);
// The controller deleted: present bit cleared, its state (and its gear's) zeroed, the bus's
// masterCount down by one when above 0.
void DeleteMaster(int bus, int master);

void SetSlaveFound(int bus, int master, int slave, std::uint8_t deviceType, std::uint8_t dt8Features,
                   TreeItem item, const QString& text);
// Status 0 and liveness countdown LIVENESS_FRESH, under the model lock.
void SetSlaveFresh(int bus, int master, int slave);
// Every gear of the controller not present, no items; slaveCount 0.
void ClearSlaves(int bus, int master);
// The gear deleted: its state zeroed.
void DeleteSlave(int bus, int master, int slave);
// Text of a renamed item into the name store (level 1..3).
void SetItemText(int bus, int master, int slave, int level, const QString& text);

// ---- reads (any thread) ----
std::uint8_t BusStatus(int bus);
std::uint8_t MasterStatus(int bus, int master);
std::uint8_t SlaveStatus(int bus, int master, int slave);
std::uint8_t SlaveDeviceType(int bus, int master, int slave);
std::uint8_t SlaveDt8Features(int bus, int master, int slave);
std::uint8_t MasterDeviceType(int bus, int master);
bool IsMasterPresent(int bus, int master);
bool IsSlavePresent(int bus, int master, int slave);
int MasterCount(int bus);
int SlaveCount(int bus, int master);

// Tests: status bytes as devices would report them.
void SetStatusForTest(int bus, int master, int slave, int level, std::uint8_t status);

} // namespace devtree
