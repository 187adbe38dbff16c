#pragma once
// The device command catalogue: every command code of the link with its name, where it is
// sent, the usual reply time-out, and the layouts of its request and reply data. The program
// and the simulated installation both read this one table.
//
// Conventions of every request: the frame goes from ADDRESS_PC to (bus << 8) | device; the
// reply carries the same command code and its data byte 0 is REPLY_OK when the device
// accepted the request (any other first byte is a refusal). Multi-byte numbers travel high
// byte first unless a field says otherwise. The layouts describe the accepted reply.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// ---- command codes -------------------------------------------------------------------
// Device management, link and upgrade.
inline constexpr std::uint8_t CMD_GATEWAY_SETUP = 0x01;
inline constexpr std::uint8_t CMD_WIFI_MAC_FILTER = 0x02;
inline constexpr std::uint8_t CMD_READ_GEAR_REGISTERS = 0x03;
inline constexpr std::uint8_t CMD_DALI_COMMAND = 0x06;
inline constexpr std::uint8_t CMD_WRITE_GEAR_REGISTERS = 0x10;
inline constexpr std::uint8_t CMD_QUERY_TABLE = 0x13;
inline constexpr std::uint8_t CMD_TIMING_CONTROL_STATE = 0x15;
inline constexpr std::uint8_t CMD_MASTER_SCAN = 0x20;
inline constexpr std::uint8_t CMD_WRITE_SERIAL_NUMBER = 0x21;
inline constexpr std::uint8_t CMD_SET_ADDRESS_BY_SERIAL = 0x22;
inline constexpr std::uint8_t CMD_RESET_DEVICE = 0x23;
inline constexpr std::uint8_t CMD_RESTORE_DEFAULTS = 0x24;
inline constexpr std::uint8_t CMD_READ_DEVICE_TYPE = 0x25;
inline constexpr std::uint8_t CMD_READ_VERSION = 0x26;
inline constexpr std::uint8_t CMD_READ_STATUS = 0x27;
inline constexpr std::uint8_t CMD_SET_CLOCK = 0x28;
inline constexpr std::uint8_t CMD_READ_CLOCK = 0x29;
inline constexpr std::uint8_t CMD_READ_GEAR_INFO = 0x2A;
inline constexpr std::uint8_t CMD_UPGRADE_START = 0x30;
inline constexpr std::uint8_t CMD_UPGRADE_DATA = 0x31;
inline constexpr std::uint8_t CMD_UPGRADE_CHECK = 0x32;
inline constexpr std::uint8_t CMD_UPGRADE_REBOOT = 0x33;
inline constexpr std::uint8_t CMD_STATUS_POLL = 0x36;
inline constexpr std::uint8_t CMD_INPUT_PARAMETERS = 0x39;  // broadcast form and device form
inline constexpr std::uint8_t CMD_READ_GEAR_SCAN_RESULTS = 0x40;
inline constexpr std::uint8_t CMD_DELETE_LINK = 0x51;       // clear form and delete form
inline constexpr std::uint8_t CMD_QUERY_LINK_STORE = 0x52;
inline constexpr std::uint8_t CMD_WRITE_MODBUS_SERIAL = 0x58;
inline constexpr std::uint8_t CMD_READ_MODBUS_SERIAL = 0x59;
inline constexpr std::uint8_t CMD_MODBUS_MASTER_CODES = 0x5A;
inline constexpr std::uint8_t CMD_SET_REMOTE_PASSWORD = 0x65;
inline constexpr std::uint8_t CMD_READ_REMOTE_PASSWORD = 0x66;
// Unsolicited reports (device to PC).
inline constexpr std::uint8_t CMD_STARTUP_REPORT = 0x34;
inline constexpr std::uint8_t CMD_GEAR_PRESENCE_REPORT = 0x35;
inline constexpr std::uint8_t CMD_RESOURCE_VALUES_REPORT = 0x37;
inline constexpr std::uint8_t CMD_RESOURCE_EVENT_REPORT = 0x3A;
// Built by the project, DALI and time-control windows (their data come with those windows).
inline constexpr std::uint8_t CMD_FORWARD_DALI_FRAME = 0x04;
inline constexpr std::uint8_t CMD_CLEAR_TABLE = 0x11;
inline constexpr std::uint8_t CMD_WRITE_TABLE_ENTRIES = 0x12;
inline constexpr std::uint8_t CMD_WRITE_CALENDAR_MONTH = 0x14;
inline constexpr std::uint8_t CMD_OUTPUT_CONTROL = 0x16;
inline constexpr std::uint8_t CMD_READ_RESOURCE_VALUE = 0x38;
inline constexpr std::uint8_t CMD_READ_INPUT_PARAMETERS = 0x3B;
inline constexpr std::uint8_t CMD_CHANGE_GEAR_ADDRESS = 0x41;
inline constexpr std::uint8_t CMD_WRITE_LINK = 0x50;

// ---- layouts -------------------------------------------------------------------------

enum class FieldType : std::uint8_t {
    Byte,            // one byte
    Word,            // 16 bits, high byte first
    Uint24,          // 24 bits, high byte first
    Uint24LowFirst,  // 24 bits, low byte first (serial numbers, link numbers)
    WordLowFirst,    // 16 bits, low byte first (the link record)
    Uint32LowFirst,  // 32 bits, low byte first (the link record)
    Bytes,           // `size` raw bytes (a MAC, an image block, bytes not interpreted)
    Text,            // `size` characters
};

inline constexpr int ANY_VALUE = -1;

struct FieldSpec {
    const char* name;
    FieldType type;
    std::uint8_t size;          // bytes on the wire
    int value = ANY_VALUE;      // the fixed value of a Byte or Word field, or ANY_VALUE
};

enum class RepeatRule : std::uint8_t {
    None,            // the head only
    CountField,      // the group repeats as many times as the head's count field says
    ByteCountField,  // the head's count field gives the groups' length in bytes
    ToEnd,           // whole groups to the end of the data
};

// A fixed head of fields, optionally followed by a repeated group.
struct DataLayout {
    std::span<const FieldSpec> head;
    std::span<const FieldSpec> group;
    RepeatRule repeat = RepeatRule::None;
    std::uint8_t countField = 0;  // index into head (CountField, ByteCountField)
    std::uint8_t minGroups = 0;
    std::uint8_t maxGroups = 0;   // 0: no limit beyond the frame
    bool openEnd = false;         // further bytes may follow and are not interpreted
};

enum class CommandKind : std::uint8_t {
    Request,  // sent by the PC, answered with the same code
    Report,   // sent by a device unasked
};

// Where a request goes (bits).
enum CommandDestination : std::uint8_t {
    SEND_TO_CONTROLLER = 1,      // a controller 0..31
    SEND_TO_BUS_CONTROLLER = 2,  // the bus controller (0x7E)
    SEND_TO_ALL_MASTERS = 4,     // all controllers of a bus (0x7F)
    SEND_TO_ALL_BUSES = 8,       // ADDRESS_ALL
    SEND_TO_GATEWAY_SETUP = 16,  // ADDRESS_GATEWAY_SETUP, with the target bus in the record
};

// The reply time-out a request is sent with, in terms of the reply time-out T.
enum class TimeoutRule : std::uint8_t {
    Reply,       // T (the caller's choice; as a rule g_comTimeout)
    Half,        // T / 2
    Triple,      // 3 T (from the device list)
    Fivefold,    // 5 T
    Quadruple,   // 4 T (upgrade detection)
    None,        // 0: no reply awaited
};

struct CommandInfo {
    std::uint8_t code;
    const char* name;       // the constant's name, "CMD_..."
    const char* form;       // "" for a command with one form, else the form's name
    CommandKind kind;
    std::uint8_t sentTo;    // CommandDestination bits; 0 for reports
    TimeoutRule timeout;
    bool layoutsKnown;      // false: code and name only, the data come with the windows that send it
    bool hidesData;         // the data are secret: never shown or logged
    DataLayout request;     // reports: the report's data
    DataLayout reply;
};

// Every row of the catalogue, in code order (a command with two forms has two rows).
std::span<const CommandInfo> CommandCatalogue();
// The first row of a code, or null for a code the catalogue does not know.
const CommandInfo* FindCommand(std::uint8_t code);
// The row of a code and form, or null.
const CommandInfo* FindCommandForm(std::uint8_t code, std::string_view form);
// True for the codes whose frames the Capture log shows without their data.
bool CommandHidesData(std::uint8_t code);

// ---- reading and writing by layout ---------------------------------------------------

std::size_t HeadLength(const DataLayout& layout);
std::size_t GroupLength(const DataLayout& layout);
// The data length of a layout with `groups` repetitions of its group.
std::size_t LayoutLength(const DataLayout& layout, std::size_t groups = 0);
// True when `length` bytes of `data` have the layout's shape: the head complete, fixed values
// in place, the groups complete (as many as the count field says, or whole groups to the end)
// and within minGroups..maxGroups; further bytes only with openEnd. Reads nothing past
// `length`.
bool LayoutMatches(const DataLayout& layout, const std::uint8_t* data, std::size_t length);
// Byte offset of a head field by name, or nullopt.
std::optional<std::size_t> FieldOffset(const DataLayout& layout, std::string_view name);
// The number in a Byte, Word or 24-bit field at `at` (which must hold field.size bytes); 0 for
// Bytes and Text.
std::uint32_t ReadField(const FieldSpec& field, const std::uint8_t* at);
// Writes a Byte, Word or 24-bit field at `at` (field.size bytes); Bytes and Text are not
// numbers and are left alone.
void WriteField(const FieldSpec& field, std::uint32_t value, std::uint8_t* at);
