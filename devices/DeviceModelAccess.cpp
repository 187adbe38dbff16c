/*
 * Reads and writes the structural part of g_deviceModel by bus, master and slave number. Every
 * function checks its indices against BUS_COUNT, MASTER_COUNT and SLAVE_COUNT: writers ignore bad
 * indices, and readers return 0, false or null. The "Found" setters store the tree item, type data
 * and text, set FLAG_PRESENT and add one to the parent's count. The counts are only added to,
 * never recounted, so ResetStructure or ClearSlaves must zero them before a rebuild. Of these
 * functions, only SetBusFresh and SetSlaveFresh take g_modelLock themselves.
 */
#include "devices/DeviceModelAccess.h"

#include "link/core/Address.h"

#include <atomic>
#include <string>

#include "link/DeviceLink.h"
#include "link/model/DeviceModel.h"

#include <mutex>

namespace {

// Valid indices run from 0 to the count minus 1; negative indices are rejected.
bool ValidBus(int bus) { return bus >= 0 && bus < BUS_COUNT; }
bool ValidMaster(int bus, int master) { return ValidBus(bus) && master >= 0 && master < MASTER_COUNT; }
bool ValidSlave(int bus, int master, int slave)
{
    return ValidMaster(bus, master) && slave >= 0 && slave < SLAVE_COUNT;
}

// Unlike ClearFlag, this drops the slave's type, features, status, countdown and resources too.
void ZeroSlave(SlaveState& s)
{
    s.flags.store(0);
    s.deviceType = 0;
    s.dt8Features = 0;
    s.status.store(0);
    s.treeItem = nullptr;
    s.liveCountdown.store(0);
    for (auto& r : s.resources)
        r.Clear();
}

void ZeroMaster(MasterState& m)
{
    m.flags.store(0);
    m.deviceType = 0;
    m.version = 0;
    m.slaveCount = 0;
    m.status.store(0);
    m.treeItem = nullptr;
    // Every slave of the master is zeroed along with the master.
    for (auto& s : m.slaves)
        ZeroSlave(s);
    m.liveCountdown.store(0);
    for (auto& r : m.resources)
        r.Clear();
}

void ClearFlag(std::atomic<std::uint8_t>& flags)
{
    // Only FLAG_PRESENT is cleared; other flag bits keep their values.
    flags.fetch_and(static_cast<std::uint8_t>(~FLAG_PRESENT));
}
void SetFlag(std::atomic<std::uint8_t>& flags)
{
    flags.fetch_or(FLAG_PRESENT);
}

} // namespace

namespace devtree {

void ResetStructure()
{
    g_deviceModel.busCount = 0;
    // Device type, version, status and resources survive here; only the present flags, tree items
    // and counts are reset, and every bus's gateway is reset.
    for (int b = 0; b < BUS_COUNT; ++b) {
        BusState& bus = g_deviceModel.buses[b];
        bus.treeItem = nullptr;
        ClearFlag(bus.flags);
        Link().ResetGateway(b);
        bus.masterCount = 0;
        for (int m = 0; m < MASTER_COUNT; ++m) {
            MasterState& master = bus.masters[m];
            master.treeItem = nullptr;
            ClearFlag(master.flags);
            master.slaveCount = 0;
            for (int s = 0; s < SLAVE_COUNT; ++s) {
                ClearFlag(master.slaves[s].flags);
                master.slaves[s].treeItem = nullptr;
            }
        }
    }
    // Every item text goes with the items (one pass under the model's lock).
    ClearItemTexts();
}

void SetBusCount(int count) { g_deviceModel.busCount = static_cast<std::uint8_t>(count); }
int BusCount() { return g_deviceModel.busCount; }

// Unlike ResetStructure, this leaves masters, tree items and item texts untouched.
void ClearBusConfigured()
{
    g_deviceModel.busCount = 0;
    for (int b = 0; b < BUS_COUNT; ++b) {
        ClearFlag(g_deviceModel.buses[b].flags);
        Link().ResetGateway(b);
    }
}

void SetBusFound(int bus, std::uint8_t deviceType, std::uint8_t version, TreeItem item, const QString& text)
{
    if (!ValidBus(bus))
        return;
    BusState& b = g_deviceModel.buses[bus];
    b.treeItem = item;
    b.deviceType = deviceType;
    b.version = version;
    SetFlag(b.flags);
    SetBusItemText(bus, text);
    // The count grows on every call, so a bus reported twice counts twice.
    g_deviceModel.busCount = static_cast<std::uint8_t>(g_deviceModel.busCount + 1);
}

bool IsBusConfigured(int bus)
{
    return ValidBus(bus) && (g_deviceModel.buses[bus].flags.load() & FLAG_PRESENT) != 0;
}

// This changes only the flag and not busCount, so IsBusConfigured and BusCount can disagree.
void SetBusConfigured(int bus, bool configured)
{
    if (!ValidBus(bus))
        return;
    if (configured)
        SetFlag(g_deviceModel.buses[bus].flags);
    else
        ClearFlag(g_deviceModel.buses[bus].flags);
}

std::uint8_t BusDeviceType(int bus) { return ValidBus(bus) ? g_deviceModel.buses[bus].deviceType : 0; }

void SetBusFresh(int bus)
{
    if (!ValidBus(bus))
        return;
    BusState& b = g_deviceModel.buses[bus];
    // Both fields change under the lock, so a reader holding g_modelLock never sees a status of 0
    // with the old countdown.
    std::lock_guard<std::mutex> lock(g_modelLock);
    b.status = 0;
    b.liveCountdown = LIVENESS_FRESH;
}

TreeItem BusItem(int bus) { return ValidBus(bus) ? g_deviceModel.buses[bus].treeItem : nullptr; }

// Drops the items and texts of the bus and of everything below it, but keeps present flags, counts
// and type data.
void ClearBusItem(int bus)
{
    if (!ValidBus(bus))
        return;
    BusState& b = g_deviceModel.buses[bus];
    b.treeItem = nullptr;
    SetBusItemText(bus, QString());
    for (int m = 0; m < MASTER_COUNT; ++m) {
        b.masters[m].treeItem = nullptr;
        SetMasterItemText(bus, m, QString());
        for (int s = 0; s < SLAVE_COUNT; ++s) {
            b.masters[m].slaves[s].treeItem = nullptr;
            SetSlaveItemText(bus, m, s, QString());
        }
    }
}

void SetMasterFound(int bus, int master, std::uint8_t deviceType, std::uint8_t version, TreeItem item,
                    const QString& text)
{
    if (!ValidMaster(bus, master))
        return;
    BusState& b = g_deviceModel.buses[bus];
    MasterState& m = b.masters[master];
    m.treeItem = item;
    SetFlag(m.flags);
    // The count grows on every call, just as in SetBusFound.
    b.masterCount = static_cast<std::uint8_t>(b.masterCount + 1);
    m.deviceType = deviceType;
    m.version = version;
    SetMasterItemText(bus, master, text);
}

TreeItem MasterItem(int bus, int master)
{
    return ValidMaster(bus, master) ? g_deviceModel.buses[bus].masters[master].treeItem : nullptr;
}

void DeleteMaster(int bus, int master)
{
    if (!ValidMaster(bus, master))
        return;
    BusState& b = g_deviceModel.buses[bus];
    // masterCount goes down even if this master was not present, but never below 0.
    if (b.masterCount > 0)
        --b.masterCount;
    ZeroMaster(b.masters[master]);
    SetMasterItemText(bus, master, QString());
    for (int s = 0; s < SLAVE_COUNT; ++s)
        SetSlaveItemText(bus, master, s, QString());
}

void SetSlaveFound(int bus, int master, int slave, std::uint8_t deviceType, std::uint8_t dt8Features,
                   TreeItem item, const QString& text)
{
    if (!ValidSlave(bus, master, slave))
        return;
    MasterState& m = g_deviceModel.buses[bus].masters[master];
    SlaveState& s = m.slaves[slave];
    s.deviceType = deviceType;
    s.dt8Features = dt8Features;
    // A null item records only the type and features: the slave is not marked present or counted,
    // and its text is not set.
    if (!item)
        return;
    s.treeItem = item;
    SetFlag(s.flags);
    m.slaveCount = static_cast<std::uint8_t>(m.slaveCount + 1);
    SetSlaveItemText(bus, master, slave, text);
}

void SetSlaveFresh(int bus, int master, int slave)
{
    if (!ValidSlave(bus, master, slave))
        return;
    SlaveState& s = g_deviceModel.buses[bus].masters[master].slaves[slave];
    std::lock_guard<std::mutex> lock(g_modelLock);
    s.status = 0;
    s.liveCountdown = LIVENESS_FRESH;
}

void ClearSlaves(int bus, int master)
{
    if (!ValidMaster(bus, master))
        return;
    MasterState& m = g_deviceModel.buses[bus].masters[master];
    // The slaves' type, features and status stay; only presence, items and texts go.
    m.slaveCount = 0;
    for (int s = 0; s < SLAVE_COUNT; ++s) {
        ClearFlag(m.slaves[s].flags);
        m.slaves[s].treeItem = nullptr;
        SetSlaveItemText(bus, master, s, QString());
    }
}

void DeleteSlave(int bus, int master, int slave)
{
    if (!ValidSlave(bus, master, slave))
        return;
    // Unlike DeleteMaster, this leaves the master's slaveCount unchanged.
    ZeroSlave(g_deviceModel.buses[bus].masters[master].slaves[slave]);
    SetSlaveItemText(bus, master, slave, QString());
}

void SetItemText(int bus, int master, int slave, int level, const QString& text)
{
    // Any other level, or an index that is out of range for the given level, is ignored.
    if (level == 1 && ValidBus(bus))
        SetBusItemText(bus, text);
    else if (level == 2 && ValidMaster(bus, master))
        SetMasterItemText(bus, master, text);
    else if (level == 3 && ValidSlave(bus, master, slave))
        SetSlaveItemText(bus, master, slave, text);
}

// An invalid index reads as 0, the same as a real status of 0.
std::uint8_t BusStatus(int bus) { return ValidBus(bus) ? g_deviceModel.buses[bus].status.load() : 0; }
std::uint8_t MasterStatus(int bus, int master)
{
    return ValidMaster(bus, master) ? g_deviceModel.buses[bus].masters[master].status.load() : 0;
}
std::uint8_t SlaveStatus(int bus, int master, int slave)
{
    return ValidSlave(bus, master, slave) ? g_deviceModel.buses[bus].masters[master].slaves[slave].status.load() : 0;
}
std::uint8_t SlaveDeviceType(int bus, int master, int slave)
{
    return ValidSlave(bus, master, slave) ? g_deviceModel.buses[bus].masters[master].slaves[slave].deviceType : 0;
}
std::uint8_t SlaveDt8Features(int bus, int master, int slave)
{
    return ValidSlave(bus, master, slave) ? g_deviceModel.buses[bus].masters[master].slaves[slave].dt8Features : 0;
}
std::uint8_t MasterDeviceType(int bus, int master)
{
    return ValidMaster(bus, master) ? g_deviceModel.buses[bus].masters[master].deviceType : 0;
}
bool IsMasterPresent(int bus, int master)
{
    return ValidMaster(bus, master) && (g_deviceModel.buses[bus].masters[master].flags.load() & FLAG_PRESENT);
}
bool IsSlavePresent(int bus, int master, int slave)
{
    return ValidSlave(bus, master, slave) &&
           (g_deviceModel.buses[bus].masters[master].slaves[slave].flags.load() & FLAG_PRESENT);
}
int MasterCount(int bus) { return ValidBus(bus) ? g_deviceModel.buses[bus].masterCount : 0; }
int SlaveCount(int bus, int master)
{
    return ValidMaster(bus, master) ? g_deviceModel.buses[bus].masters[master].slaveCount : 0;
}

void SetStatusForTest(int bus, int master, int slave, int level, std::uint8_t status)
{
    // Writes the atomic status directly, without g_modelLock and without changing the countdown.
    if (level == 1 && ValidBus(bus))
        g_deviceModel.buses[bus].status.store(status);
    else if (level == 2 && ValidMaster(bus, master))
        g_deviceModel.buses[bus].masters[master].status.store(status);
    else if (level == 3 && ValidSlave(bus, master, slave))
        g_deviceModel.buses[bus].masters[master].slaves[slave].status.store(status);
}

} // namespace devtree
