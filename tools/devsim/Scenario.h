#pragma once
// What the simulated installation plays: its gateways (each the bus controller of one bus),
// the controllers on each gateway's line and the DALI gear behind each controller, with the
// per-command faults and the scheduled reports. Read from a JSON file; numbers may be written
// as JSON numbers or as text ("0x3A", "42").
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace devsim {

// One entry a table holds, decoded from the 14 bytes written with 0x12: the time key (hour,
// minute and third byte; a sequence's 24-bit key), the target and the action with its six
// parameter bytes.
struct TableEntry {
    std::uint32_t key = 0;  // bytes 0..2, high first
    std::uint8_t bus = 0, master = 0, slave = 0, resource = 0, action = 0;
    std::array<std::uint8_t, 6> parameters{};

    std::uint8_t Hour() const { return static_cast<std::uint8_t>(key >> 16); }
    std::uint8_t Minute() const { return static_cast<std::uint8_t>(key >> 8); }
};

struct TableSlot {
    std::uint8_t space = 0;      // entries the slot holds
    std::uint8_t available = 0;  // entries still free
    std::uint8_t state = 0;      // non-zero: on
    std::vector<TableEntry> entries;  // written since the start or the last clear
};

// The links a device keeps: `used` is the scenario's starting count (links of its own that the
// simulator does not hold), `records` the 35-byte link records written since, by link number.
// Up to `maximum` links in all; what 0x52 answers as used is used + records.
struct LinkStore {
    std::uint8_t maximum = 200;
    std::uint8_t used = 0;
    std::map<std::uint32_t, std::vector<std::uint8_t>> records;

    int Count() const { return used + static_cast<int>(records.size()); }
};

// The RS485 port's serial settings as the item indexes the device keeps: baud rate 3 (9600),
// data bits 0 (8, the only one), parity 0 (none), stop bits 0 (1).
struct ModbusSerial {
    std::uint8_t baudRate = 3, dataBits = 0, parity = 0, stopBits = 0;
};

// One resource of a device: its number and its current value.
struct ResourceValue {
    std::uint8_t number = 0;
    std::uint16_t value = 0;
    int event = -1;  // 0..255: the resource also reports this event (0x3A) when asked for reports
};

// What every addressable device on the link has (bus controllers and controllers).
struct DeviceCommon {
    std::uint8_t deviceType = 0;
    std::uint8_t version = 1;
    std::uint32_t serial = 0;       // 24 bits
    std::uint8_t status = 0;        // bit 0 busy, 1 debug, 2 scanning gear, 3 locked
    std::uint8_t timingState = 0;   // the timing control (0x15)
    LinkStore linkStore;
    std::vector<TableSlot> tables;     // timing tables 1..n (0x13 with the table number)
    std::vector<TableSlot> sequences;  // sequence slots (0x13 with 0)
    // The yearly calendar of a bus controller (0x14): month 1..12, day 1..31, the timing
    // table of the day (0 none).
    std::array<std::array<std::uint8_t, 31>, 12> calendar{};
    std::uint8_t sequenceMaximum = 0;  // what 0x11 answers after the clear
    std::vector<ResourceValue> resources;
    std::map<std::uint8_t, ModbusSerial> modbus;  // by resource number
    // The Modbus master codes of the device's RS485 master port (0x5A), in the order added:
    // each the code's frame data [number, next, (mode << 4) | count, bytes ...].
    std::vector<std::vector<std::uint8_t>> modbusCodes;
    std::uint8_t upgradeVersion = 0;  // version after a firmware upgrade (0: version + 1)
    // The parameter records of the input resources (0x39 stores, 0x3B reads), by (address,
    // resource), each the 9 bytes of the record; a record never stored reads as the default:
    // flags, 0, report time, deviation high and low, short and long action.
    std::map<std::pair<std::uint8_t, std::uint8_t>, std::vector<std::uint8_t>> inputParameters;
    std::vector<std::uint8_t> inputParameterDefault = {0x01, 0, 0, 0, 25, 0, 0};
};

// One key of a DALI key device (types 0xE0 and 0xE4) as its forwarded frames store and read it.
struct KeySettings {
    std::uint8_t target = 255;     // InputTargetCode: 0..63 address, 64 + g group, 80 + n scene, 253, 255
    std::uint8_t onValue = 100;    // 0 off, 1..100 percent, 101..116 scene 0..15
    std::uint8_t shortPress = 0;
    std::uint8_t longPress = 0;
    std::uint8_t report = 1;       // 0xE3 sets 1, 0xE4 sets 0; 0xF0 answers it in bit 0
    std::uint16_t coolest = 142;   // mirek; 0xE9 stores DTR2:DTR1, 0xF5 loads it into DTR2:DTR1
    std::uint16_t warmest = 500;   // mirek; 0xEA and 0xF6
};

// The settings of a light and motion sensor (type 0xE8), with the opcodes that read (0xEF..0xFC)
// and write (0xE0..0xEE, 0xFD, 0xFE) them. Bytes travel through DTR0 and answer a query; words
// (signed) are written from DTR2:DTR1 and loaded into DTR2:DTR1 by their read command.
struct SensorSettings {
    std::uint8_t mode = 0;              // 0xE9 / 0xF0 bits 1..3 (Model 1..7 as 0..6)
    std::uint8_t report = 1;            // 0xE7 / 0xF0 bit 0
    std::int16_t luxMin = 100;          // 0xE3 / 0xF4
    std::int16_t luxMax = 300;          // 0xE4 / 0xF5
    std::int16_t trigger = 400;         // 0xE2 / 0xF3
    std::uint8_t timingReport = 0;      // 0xE8 / 0xEF
    std::uint8_t luxDeviation = 25;     // 0xE5 / 0xF6
    std::uint8_t controlAddress = 255;  // 0xE0 / 0xF1, InputTargetCode
    std::uint8_t pirLevel = 100;        // 0xE1 / 0xF2
    std::int16_t delay1 = 10;           // 0xEA / 0xF7
    std::uint8_t level1 = 20;           // 0xEB / 0xF8
    std::int16_t delay2 = 20;           // 0xED / 0xF9
    std::uint8_t level2 = 0;            // 0xEE / 0xFA
    std::uint16_t k = 100;              // 0xFD / 0xFB: hundredths (DTR2 * 100 + DTR1)
    std::int16_t b = 0;                 // 0xFE / 0xFC
};

// How a DALI input device (key 0xE0/0xE4, presence detector 0xE7, sensor 0xE8) behind its
// controller answers forwarded frames (command 4). The statuses: 0xA5 with the answer for a
// query, 0xFF for a write or command, 0x55 when the device does not answer.
struct InputDeviceSpec {
    // The keys by key number (DTR0 selects one); none given: 4 keys for 0xE4, 16 for 0xE0.
    std::vector<KeySettings> keys;
    // Presence detector: its level variables are the gear's maxLevel and minLevel (0x2A, 0x2B,
    // 0xA1, 0xA2), its CDS value the gear's level (0xA0), the delay its fade time (0x2E; 0xA5
    // answers fadeTime << 4 | fadeRate).
    std::uint8_t fadeTime = 6;
    std::uint8_t fadeRate = 7;
    std::uint8_t report = 1;       // 0xE3 / 0xE4 / 0xF0, as a key's
    SensorSettings sensor;
    // On demand.
    bool silent = false;                     // answers no frame addressed to it: 0x55
    std::vector<std::uint8_t> silentTo;      // these opcodes: 0x55
    std::vector<std::uint8_t> waitingTo;     // these opcodes: the controller reports "still waiting" (0x01)
    std::vector<std::uint8_t> answerWrites;  // these write or command opcodes: 0xA5 with answer 0
};

// Whether a DALI device type is one of the input devices above.
constexpr bool IsInputDeviceType(std::uint8_t type)
{
    return type == 0xE0 || type == 0xE4 || type == 0xE7 || type == 0xE8;
}

struct GearSpec {
    std::uint8_t shortAddress = 0;        // 255: no short address yet (a search gives one)
    std::uint32_t randomAddress = 0;  // 24 bits
    std::uint8_t deviceType = 0;      // DALI device type
    std::uint16_t groups = 0;         // group mask, bit g = group g
    std::uint8_t level = 0;           // actual arc level
    std::uint8_t minLevel = 1, maxLevel = 254;
    std::uint8_t failure = 0;         // failure class: 1 gear, 2 lamp, 3 both
    // The whole DALI status byte of register 74; none: the failure class alone.
    std::optional<std::uint8_t> status;
    std::vector<std::uint8_t> scenes; // 16 levels, 255 = not in the scene
    std::vector<std::uint8_t> gearInfo;  // the 7 bytes of the gear information read
    std::map<std::uint8_t, std::uint16_t> registers;  // further registers by number
    // DT8 variables by selector (15, 128..131, 300..306): register 0x84 selects one, 0x86
    // holds the selected one's value.
    std::map<std::uint16_t, std::uint16_t> dt8Variables;
    bool present = true;              // false: on the line but silent (absent in reports)
    std::optional<InputDeviceSpec> input;  // set for the input device types ("input" in the file)
};

struct ControllerSpec {
    std::uint8_t address = 0;                  // controller number on the bus
    std::optional<std::uint8_t> bus;           // the bus number it believes (default: its gateway's)
    bool configPin = false;                    // configuration pin grounded (serial write)
    DeviceCommon device;
    std::vector<GearSpec> gear;
    std::uint32_t gearScanMs = 300;            // how long a gear search runs
    std::uint32_t scanAnswerMs = 0;            // delay of its answer to a controller scan (0x20)
    // For the demo project only: whether the project knows the controller, and under which number.
    bool inProject = true;                     // false: not entered (a scan finds it new)
    std::optional<std::uint8_t> projectAddress;  // entered under this number (default: address)
};

struct GatewaySpec {
    std::string address;               // loopback address of the gateway, "127.0.0.2" and up
    std::uint8_t bus = 0;              // bus number of its bus controller
    bool hearsBroadcast = true;        // also receives the directed broadcasts
    std::vector<std::uint8_t> mac = {0x02, 0x00, 0x00, 0x00, 0x00, 0x01};  // trailer of its datagrams
    std::string password = "000000";   // remote-access password (6 characters)
    // What its set-up port (the companion program's scan and settings) tells besides: its
    // name (at most 16 bytes go out), subnet mask and default gateway (dotted; empty: the
    // first address of its network).
    std::string name;
    std::uint32_t mask = 0xFFFFFF00u;
    std::string defaultGateway;
    DeviceCommon device;               // the bus controller
    std::vector<ControllerSpec> controllers;
};

enum class FaultMode {
    Silent,       // no answer
    Refuse,       // data[0] is not 'Y'; a time-table write (0x12) is refused by the device
                  // itself: nothing stored, ['N', 0, space still available]
    Late,         // the answer after delayMs
    Twice,        // the answer, and again delayMs later
    FromGateway,  // the answer from another gateway's address (gateway index)
    FromPort,     // the answer from the gateway's address but another port
    FromAddress,  // the answer from another loopback address on the gateway's port
    WrongSource,  // the answer with another source address in the frame
    WrongLength,  // the answer with its data cut or padded to `length` bytes
    BadCrc,       // the answer with a wrong CRC
};

struct FaultSpec {
    std::uint8_t command = 0;
    std::optional<std::uint16_t> device;  // only for requests to this address ((bus << 8) | device)
    FaultMode mode = FaultMode::Silent;
    int delayMs = 0;
    int gateway = 0;          // FromGateway
    std::uint16_t port = 0;   // FromPort (0: any free port)
    std::string address;      // FromAddress
    std::uint16_t source = 0; // WrongSource
    int length = 0;           // WrongLength
    int count = -1;           // how many answers it affects; -1: all
    std::vector<std::uint8_t> leadingData;  // only for requests whose data start with these bytes
};

struct ReportSpec {
    int gateway = 0;           // through which gateway
    std::uint16_t source = 0;  // the frame's source address
    std::uint8_t command = 0;
    std::vector<std::uint8_t> data;
    int afterMs = 0;           // first time after the start (or after the PC was first heard)
    int everyMs = 0;           // 0: once
};

struct Scenario {
    std::string name;
    std::uint16_t port = 0;     // the gateways' UDP port (DESPORT); 0: chosen at start
    // A second port every gateway also listens on (a PC whose DESPORT was changed still
    // reaches them): -1 none, 0 chosen at start. Answers leave from the port the request came to.
    int secondPort = -1;
    int paceMs = 12;            // spacing of the datagrams of one burst
    std::string pcAddress;      // where reports go before the PC has spoken ("127.0.0.1:51168")
    std::vector<GatewaySpec> gateways;
    std::vector<FaultSpec> faults;
    std::vector<ReportSpec> reports;
};

// Parses a scenario; nullopt with a message in `error` when the text is not one.
std::optional<Scenario> ParseScenario(const std::string& json, std::string* error = nullptr);
std::optional<Scenario> LoadScenarioFile(const std::string& path, std::string* error = nullptr);
std::optional<FaultMode> ParseFaultMode(const std::string& name);

} // namespace devsim
