#pragma once
// Device addresses on the link and the device targets that windows pass around.
//
// A device address is 16 bits: (bus << 8) | device. On the wire both addresses of a frame
// travel low byte (device) first.
#include <cstdint>

inline constexpr int BUS_COUNT = 32;     // buses 0..31
inline constexpr int MASTER_COUNT = 32;  // controllers 0..31 on one bus
inline constexpr int SLAVE_COUNT = 64;   // DALI short addresses 0..63 behind one controller

// Device numbers (low byte of an address).
inline constexpr std::uint8_t DEVICE_BUS_CONTROLLER = 0x7E;  // the bus controller (the gateway itself)
inline constexpr std::uint8_t DEVICE_ALL_MASTERS = 0x7F;     // every controller of the bus

// Whole addresses.
inline constexpr std::uint16_t ADDRESS_PC = 0x3F70;             // source of every frame the PC sends
inline constexpr std::uint16_t ADDRESS_ALL = 0x3F7F;            // every bus: the periodic broadcasts
inline constexpr std::uint16_t ADDRESS_GATEWAY_SETUP = 0x3F7E;  // the gateway set-up command 0x01

// Bus field of a CommandRecord: 0..31 a gateway of the table; any larger value (255 by
// convention) sends to the directed broadcast address. 255 is also the bus of a reply whose
// sender matches no gateway entry.
inline constexpr std::uint8_t BUS_ALL = 255;

constexpr std::uint16_t MakeDeviceAddress(unsigned bus, unsigned device)
{
    return static_cast<std::uint16_t>(((bus & 0xFF) << 8) | (device & 0xFF));
}
constexpr std::uint8_t AddressBus(std::uint32_t address)
{
    return static_cast<std::uint8_t>((address >> 8) & 0xFF);
}
constexpr std::uint8_t AddressDevice(std::uint32_t address)
{
    return static_cast<std::uint8_t>(address & 0xFF);
}

// DaliTarget: one byte addressing DALI gear in the register commands 3, 6 and 16.
inline constexpr std::uint8_t DALI_GROUP_BASE = 64;  // 64 + g: DALI group g (0..15)
inline constexpr std::uint8_t DALI_BROADCAST = 80;
constexpr std::uint8_t DaliGroupTarget(unsigned group)
{
    return static_cast<std::uint8_t>(DALI_GROUP_BASE + (group & 0x0F));
}

// DeviceLevel: what a DeviceTarget names. Levels 1..3 are also the values of MachineTab.CtrlTree.
enum DeviceLevel : std::uint8_t {
    DEVICE_LEVEL_ALL = 0,     // the whole installation (the device tree's root)
    DEVICE_LEVEL_BUS = 1,     // a bus controller
    DEVICE_LEVEL_MASTER = 2,  // a controller
    DEVICE_LEVEL_SLAVE = 3,   // a DALI slave behind a controller
};

inline constexpr std::uint8_t TARGET_ALL_BUSES = 63;
inline constexpr std::uint8_t SLAVE_NONE = 255;

// One device or a set of devices: four unsigned bytes in this order.
//   bus    0..31, or TARGET_ALL_BUSES
//   master 0..31, DEVICE_BUS_CONTROLLER (the bus controller itself) or DEVICE_ALL_MASTERS
//   slave  0..63 a DALI short address, 64 + g a DALI group, 80 broadcast, SLAVE_NONE none
struct DeviceTarget {
    std::uint8_t bus = TARGET_ALL_BUSES;
    std::uint8_t master = DEVICE_ALL_MASTERS;
    std::uint8_t slave = SLAVE_NONE;
    DeviceLevel level = DEVICE_LEVEL_ALL;

    friend constexpr bool operator==(const DeviceTarget&, const DeviceTarget&) = default;
};
static_assert(sizeof(DeviceTarget) == 4);

// The targets that the device tree produces.
constexpr DeviceTarget RootTarget() { return {}; }
constexpr DeviceTarget BusTarget(std::uint8_t bus)
{
    return {bus, DEVICE_BUS_CONTROLLER, SLAVE_NONE, DEVICE_LEVEL_BUS};
}
constexpr DeviceTarget MasterTarget(std::uint8_t bus, std::uint8_t master)
{
    return {bus, master, SLAVE_NONE, DEVICE_LEVEL_MASTER};
}
constexpr DeviceTarget SlaveTarget(std::uint8_t bus, std::uint8_t master, std::uint8_t slave)
{
    return {bus, master, slave, DEVICE_LEVEL_SLAVE};
}

// Destination address of a request to the target: (bus << 8) | master. A slave is reached
// through its controller (its short address goes into the data); the root gives ADDRESS_ALL.
constexpr std::uint16_t TargetAddress(const DeviceTarget& target)
{
    return MakeDeviceAddress(target.bus, target.master);
}
