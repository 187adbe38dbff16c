/*
 * Holds the single device model and its lock. It also provides the name store's range-checked,
 * locked accessors, the id texts of devices and the reset that clears the model and then wires it
 * to the database, the link and the sweep timer. It also holds the reply path's liveness refresh.
 * MarkHeard refreshes the countdown, clears the offline bit and queues the online line in one step
 * under g_modelLock; RefreshLiveness then delivers the lines and tells the windows after the lock
 * is released.
 */
#include "link/model/DeviceModel.h"

#include "common/db/ProjectDatabase.h"
#include "common/output/LogPalette.h"
#include "link/model/DeviceReports.h"
#include "link/model/ModelLog.h"
#include "link/timers/SoftTimers.h"

#include <QCoreApplication>

DeviceModel g_deviceModel;
std::mutex g_modelLock;

namespace {

// These range checks guard every array index below; a negative or too-large address makes a setter
// do nothing and a getter return an empty text, without taking the lock.
bool ValidBus(int bus) { return bus >= 0 && bus < BUS_COUNT; }
bool ValidMaster(int master) { return master >= 0 && master < MASTER_COUNT; }
bool ValidSlave(int slave) { return slave >= 0 && slave < SLAVE_COUNT; }

// The fields every bus, controller and gear slot has: absent, offline, countdown
// LIVENESS_RECHECK, no tree item, every resource cleared (no panel open).
template <class Device>
void ClearDevice(Device& device)
{
    // Zero flags clear the present bit (and the sequence-tables bit), so IsPresent and
    // IsConfigured become false.
    device.flags.store(0);
    device.deviceType = 0;
    device.status.store(STATUS_OFFLINE);
    device.liveCountdown.store(LIVENESS_RECHECK);
    device.treeItem = nullptr;
    for (ResourceState& r : device.resources)
        r.Clear();
}

QString OnlineLine(const QString& id, const QString& itemText)
{
    // With id "B2M5" and item text "Hall#12", the result is "B2M5 Hall online.", because ItemName
    // drops the "#" part.
    return id + QStringLiteral(" ") + ItemName(itemText) +
           QCoreApplication::translate("CMainFrame", " online.");
}

// Marks a device heard: countdown := LIVENESS_FRESH; when it was offline it comes online and
// its Logs line is queued with the change, so that it keeps its place among the sweep's
// lines. itemText is read under the lock (the name store is guarded by it).
template <class Device, class Id>
bool MarkHeard(Device& device, Id id, const QString& itemText)
{
    // The lock covers the countdown store, the status test and the queueing, so this line cannot
    // be overtaken by a sweep line for the same device.
    std::lock_guard<std::mutex> lock(g_modelLock);
    device.liveCountdown.store(LIVENESS_FRESH);
    const std::uint8_t status = device.status.load();
    // A device that is already online only gets its countdown refreshed, with no line and a false
    // result.
    if ((status & STATUS_OFFLINE) == 0)
        return false;
    device.status.store(static_cast<std::uint8_t>(status & ~STATUS_OFFLINE));
    // id is called only here, so the id text is built only when a line is actually queued.
    QueueModelLine(LOG_WHITE, OnlineLine(id(), itemText), 1);
    return true;
}

} // namespace

// ---- name store ----

void SetBusItemText(int bus, const QString& text)
{
    if (!ValidBus(bus))
        return;
    std::lock_guard<std::mutex> lock(g_modelLock);
    g_deviceModel.names.bus[bus] = text;
}

void SetMasterItemText(int bus, int master, const QString& text)
{
    if (!ValidBus(bus) || !ValidMaster(master))
        return;
    std::lock_guard<std::mutex> lock(g_modelLock);
    g_deviceModel.names.master[bus][master] = text;
}

void SetSlaveItemText(int bus, int master, int slave, const QString& text)
{
    if (!ValidBus(bus) || !ValidMaster(master) || !ValidSlave(slave))
        return;
    std::lock_guard<std::mutex> lock(g_modelLock);
    g_deviceModel.names.slave[bus][master][slave] = text;
}

QString BusItemText(int bus)
{
    if (!ValidBus(bus))
        return {};
    std::lock_guard<std::mutex> lock(g_modelLock);
    return g_deviceModel.names.bus[bus];
}

QString MasterItemText(int bus, int master)
{
    if (!ValidBus(bus) || !ValidMaster(master))
        return {};
    std::lock_guard<std::mutex> lock(g_modelLock);
    return g_deviceModel.names.master[bus][master];
}

QString SlaveItemText(int bus, int master, int slave)
{
    if (!ValidBus(bus) || !ValidMaster(master) || !ValidSlave(slave))
        return {};
    std::lock_guard<std::mutex> lock(g_modelLock);
    return g_deviceModel.names.slave[bus][master][slave];
}

// The lock is held for the whole pass over the bus, controller and gear texts.
void ClearItemTexts()
{
    std::lock_guard<std::mutex> lock(g_modelLock);
    DeviceNameStore& n = g_deviceModel.names;
    for (int b = 0; b < BUS_COUNT; ++b) {
        n.bus[b].clear();
        for (int m = 0; m < MASTER_COUNT; ++m) {
            n.master[b][m].clear();
            for (int s = 0; s < SLAVE_COUNT; ++s)
                n.slave[b][m][s].clear();
        }
    }
}

QString ItemName(const QString& itemText)
{
    // For "Lobby#A1#x" the result is "Lobby", for "Lobby" it is "Lobby", and for "#x" it is empty.
    const qsizetype hash = itemText.indexOf(QLatin1Char('#'));
    return hash < 0 ? itemText : itemText.left(hash);
}

// The numbers are decimal with no padding, for example BusId(3) gives "B3" and SlaveId(1, 2, 40)
// gives "B1M2A40".
QString BusId(int bus) { return QStringLiteral("B%1").arg(bus); }
QString MasterId(int bus, int master) { return QStringLiteral("B%1M%2").arg(bus).arg(master); }
QString SlaveId(int bus, int master, int slave)
{
    return QStringLiteral("B%1M%2A%3").arg(bus).arg(master).arg(slave);
}

// ---- reset ----

void ClearDeviceModel()
{
    // Queued lines are dropped first. ClearItemTexts takes g_modelLock itself, so it must run
    // before the guard below, because std::mutex is not recursive.
    DiscardModelLines();
    ClearItemTexts();
    std::lock_guard<std::mutex> lock(g_modelLock);
    DeviceModel& model = g_deviceModel;
    model.busCount = 0;
    for (BusState& bus : model.buses) {
        ClearDevice(bus);
        bus.version = 0;
        bus.masterCount = 0;
        for (MasterState& master : bus.masters) {
            ClearDevice(master);
            master.version = 0;
            master.slaveCount = 0;
            for (SlaveState& slave : master.slaves) {
                ClearDevice(slave);
                // Gear have no version or child count; dt8Features is cleared here because
                // ClearDevice does not cover it.
                slave.dt8Features = 0;
            }
        }
    }
}

// Reads the model without the lock. An out-of-range index or an unknown level gives a default
// DevicePresence. The bus level ignores master and slave, so level 3 with slave 64 gives {}.
db::DevicePresence ModelDevicePresence(std::uint8_t bus, std::uint8_t master, std::uint8_t slave, int level)
{
    if (bus >= BUS_COUNT)
        return {};
    const BusState& b = g_deviceModel.buses[bus];
    if (level == DEVICE_LEVEL_BUS)
        return {b.IsConfigured(), b.deviceType};
    if (master >= MASTER_COUNT)
        return {};
    const MasterState& m = b.masters[master];
    if (level == DEVICE_LEVEL_MASTER)
        return {m.IsPresent(), m.deviceType};
    if (level != DEVICE_LEVEL_SLAVE || slave >= SLAVE_COUNT)
        return {};
    return {m.slaves[slave].IsPresent(), m.slaves[slave].deviceType};
}

void ResetDeviceModelState()
{
    ClearDeviceModel();
    // The model is cleared before the lookup and the report observer are installed, so the first
    // lookups and reports see the fresh model; the sweep timer is armed last.
    db::SetDevicePresenceLookup(ModelDevicePresence);
    ConnectDeviceModelToLink();
    ArmSoftTimer(SOFT_TIMER_SWEEP, SWEEP_TICKS);
}

// Stores the given count into every slot, present or not, without the lock and without touching
// the status.
void SetAllCountdowns(int countdown)
{
    for (BusState& bus : g_deviceModel.buses) {
        bus.liveCountdown.store(countdown);
        for (MasterState& master : bus.masters) {
            master.liveCountdown.store(countdown);
            for (SlaveState& slave : master.slaves)
                slave.liveCountdown.store(countdown);
        }
    }
}

// ---- the liveness refresh of the reply path ----

void RefreshLiveness(std::uint8_t sourceBus, std::uint8_t sourceDevice)
{
    if (sourceBus >= BUS_COUNT)
        return;
    BusState& bus = g_deviceModel.buses[sourceBus];
    const DeviceNameStore& names = g_deviceModel.names;
    bool cameOnline = false;
    // Devices 0..31 are controllers and DEVICE_BUS_CONTROLLER is the bus. Any other device number
    // changes nothing, and cameOnline stays false.
    if (sourceDevice < MASTER_COUNT) {
        MasterState& master = bus.masters[sourceDevice];
        if (!master.IsPresent())
            return;
        // The name is passed by reference, so MarkHeard reads it under the lock.
        cameOnline = MarkHeard(master, [&] { return MasterId(sourceBus, sourceDevice); },
                               names.master[sourceBus][sourceDevice]);
    } else if (sourceDevice == DEVICE_BUS_CONTROLLER) {
        if (!bus.IsConfigured())
            return;
        cameOnline = MarkHeard(bus, [&] { return BusId(sourceBus); }, names.bus[sourceBus]);
    }
    // MarkHeard's guard has ended by this point, so the lines are delivered and the windows told
    // outside g_modelLock.
    if (cameOnline) {
        DeliverModelLines();
        g_deviceModel.events.NotifyOnlineChanged(sourceBus, sourceDevice, SLAVE_NONE, true);
    }
}
