#pragma once
// The device model: the program's in-memory image of the installation.
//
// For every possible bus (0..31), controller (0..31 on a bus) and DALI gear (short address
// 0..63 behind a controller): presence, type, version, child count, status with the
// offline bit, a liveness countdown, its device-tree item, and per resource the last known
// value and colour and the open output-control panel.
//
// Threads: the user-interface thread writes the model (device tree, dialogs, reports, the
// liveness refresh); the sweep thread writes countdowns, offline bits and log lines. Each
// read-modify-write of a device's countdown and status byte, on either thread, is done
// under g_modelLock (held for that one device only, released before a log line is written
// or a window is told; a change's Logs line is only queued under it, see ModelLog.h). flags, status and liveCountdown are atomics, so readers take them
// without the lock; the other fields are single bytes or aligned words written on the user
// interface thread and read as they stand.
#include "link/core/Address.h"
#include "link/model/DeviceModelEvents.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>

class CSlaveSliderCon;  // the output-control panel of one resource

// Liveness countdowns, in sweeps (one sweep a minute).
inline constexpr int LIVENESS_RECHECK = 3;  // after start-up and after "One Click Refresh Status"
inline constexpr int LIVENESS_FRESH = 15;   // after the device was heard

inline constexpr std::uint8_t STATUS_OFFLINE = 0x40;
inline constexpr std::uint8_t STATUS_FAILURE_MASK = 0x03;  // gear: 1 gear, 2 lamp, 3 both
inline constexpr std::uint8_t FLAG_PRESENT = 0x01;         // configured bus / present device
inline constexpr std::uint8_t FLAG_SEQUENCE_TABLES = 0x02; // controller holds sequence tables

inline constexpr int BUS_RESOURCES = 16;
inline constexpr int MASTER_RESOURCES = 33;  // resource numbers 0..32
inline constexpr int SLAVE_RESOURCES = 16;

// The device tree's item of a device: any stable reference the tree chooses.
using TreeItemHandle = void*;

// The value fields are written by reports and by other windows' workers and read by the
// resource lists' workers: each is an atomic of its own (no lock, no torn word).
struct ResourceState {
    std::uint8_t flags = 0;  // bit 0: the device type defines this resource
    std::atomic<std::int32_t> level{0};  // last known value or DALI arc level
    std::atomic<std::int32_t> colourTemperature{0};  // mirek
    std::atomic<std::uint8_t> red{0}, green{0}, blue{0}, white{0};
    CSlaveSliderCon* controlWindow = nullptr;

    // Back to the state of a fresh model, field by field.
    void Clear()
    {
        flags = 0;
        level.store(0);
        colourTemperature.store(0);
        red.store(0);
        green.store(0);
        blue.store(0);
        white.store(0);
        controlWindow = nullptr;
    }
};

struct SlaveState {
    std::atomic<std::uint8_t> flags{0};  // bit 0: present in the project
    std::uint8_t deviceType = 0;         // DALI device type
    std::uint8_t dt8Features = 0;        // bit 1 colour temperature, bits 5..7 RGBWAF channels
    std::atomic<std::uint8_t> status{0}; // bit 6 offline; bits 0..1 failure class
    ResourceState resources[SLAVE_RESOURCES];
    std::atomic<int> liveCountdown{0};
    TreeItemHandle treeItem = nullptr;

    bool IsPresent() const { return (flags.load() & FLAG_PRESENT) != 0; }
    bool IsOffline() const { return (status.load() & STATUS_OFFLINE) != 0; }
};

struct MasterState {
    std::atomic<std::uint8_t> flags{0};  // bit 0 present; bit 1 sequence tables assigned
    std::uint8_t deviceType = 0;
    std::uint8_t version = 0;
    std::uint8_t slaveCount = 0;
    std::atomic<std::uint8_t> status{0}; // bit 6 offline
    SlaveState slaves[SLAVE_COUNT];
    ResourceState resources[MASTER_RESOURCES];
    std::atomic<int> liveCountdown{0};
    TreeItemHandle treeItem = nullptr;

    bool IsPresent() const { return (flags.load() & FLAG_PRESENT) != 0; }
    bool IsOffline() const { return (status.load() & STATUS_OFFLINE) != 0; }
};

struct BusState {
    std::atomic<std::uint8_t> flags{0};  // bit 0: the bus controller is configured
    std::uint8_t deviceType = 0;
    std::uint8_t version = 0;
    std::uint8_t masterCount = 0;
    std::atomic<std::uint8_t> status{0}; // bit 6 offline
    MasterState masters[MASTER_COUNT];
    ResourceState resources[BUS_RESOURCES];
    std::atomic<int> liveCountdown{0};
    TreeItemHandle treeItem = nullptr;

    bool IsConfigured() const { return (flags.load() & FLAG_PRESENT) != 0; }
    bool IsOffline() const { return (status.load() & STATUS_OFFLINE) != 0; }
};

// The full device-tree item texts (name, "#", code) of every bus, controller and gear. The
// tree and the dialogs that set or remove an item's text write it here under g_modelLock;
// the sweep and the reports read it here, never from a widget.
struct DeviceNameStore {
    QString bus[BUS_COUNT];
    QString master[BUS_COUNT][MASTER_COUNT];
    QString slave[BUS_COUNT][MASTER_COUNT][SLAVE_COUNT];
};

struct DeviceModel {
    std::uint8_t busCount = 0;  // buses found by the last device-tree build
    BusState buses[BUS_COUNT];
    DeviceNameStore names;      // guarded by g_modelLock
    DeviceModelEvents events;   // the changes, told to the windows (DeviceModelEvents.h)
};

// One static instance (about 27 MB); never copied, never on a stack.
extern DeviceModel g_deviceModel;
// Guards each read-modify-write of a device's countdown and status byte, and the names.
extern std::mutex g_modelLock;

// ---- the name store (any thread; takes g_modelLock) ----
// An empty text removes the item's text.
void SetBusItemText(int bus, const QString& text);
void SetMasterItemText(int bus, int master, const QString& text);
void SetSlaveItemText(int bus, int master, int slave, const QString& text);
QString BusItemText(int bus);
QString MasterItemText(int bus, int master);
QString SlaveItemText(int bus, int master, int slave);
// Removes every stored text (before the device tree is built anew).
void ClearItemTexts();
// The name part of an item text: the text before its first "#" (the whole text without one).
QString ItemName(const QString& itemText);

// The CtrId texts of devices: "B%d", "B%dM%d", "B%dM%dA%d".
QString BusId(int bus);
QString MasterId(int bus, int master);
QString SlaveId(int bus, int master, int slave);

// ---- model operations ----
// Zeroes the model; every device offline with countdown LIVENESS_RECHECK; no panel open.
// (ResetDeviceModelState does this and then arms the liveness soft timer.)
void ClearDeviceModel();
// The start-up's reset (CLightingApp::ResetDeviceModel): the model cleared, its presence
// lookup given to the database layer, its report handlers to the link, the sweep armed.
void ResetDeviceModelState();

// The liveness refresh of the reply path, for every valid frame from (sourceBus,
// sourceDevice): a present controller (device 0..31) or the configured bus controller
// (device 0x7E) gets LIVENESS_FRESH; one that was offline comes online with its Logs line.
// Gear are refreshed only by presence reports. Called on the user-interface thread.
void RefreshLiveness(std::uint8_t sourceBus, std::uint8_t sourceDevice);

// What the database's resource-name lookup needs of a device (level 1 bus controller,
// 2 controller, 3 gear): present and its device type. Installed by the model's reset.
namespace db { struct DevicePresence; }
db::DevicePresence ModelDevicePresence(std::uint8_t bus, std::uint8_t master, std::uint8_t slave, int level);

// Sets every countdown of every bus, controller and gear slot to LIVENESS_RECHECK.
void SetAllCountdowns(int countdown);
