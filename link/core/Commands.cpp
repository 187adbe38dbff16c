/*
 * Holds the table of link commands and the byte layouts of their request and reply data, and tests
 * a data block against a layout. Each row pairs a command code and an optional form text with the
 * destinations it may be sent to, its time-out rule and two layouts. A layout is a fixed head of
 * fields followed, under a repeat rule, by groups of fields. A compile-time index maps each code
 * byte to its first row, which FindCommand, FindCommandForm and CommandHidesData use; the last of
 * these feeds the Capture log's masking. ReadField and WriteField convert one field between its
 * byte order on the wire and a number, and LayoutMatches uses ReadField to enforce fixed field
 * values.
 */
#include "link/core/Commands.h"

#include "link/core/Records.h"

#include <array>

namespace {

// A one-byte field; a value other than ANY_VALUE makes LayoutMatches accept only that byte at this
// position.
constexpr FieldSpec B(const char* name, int value = ANY_VALUE)
{
    return {name, FieldType::Byte, 1, value};
}
// A two-byte number, high byte first (ReadField's Word case), with the same optional fixed value.
constexpr FieldSpec W(const char* name, int value = ANY_VALUE)
{
    return {name, FieldType::Word, 2, value};
}
// U24 is high byte first; the LowFirst helpers below store the least significant byte first, as
// ReadField and WriteField decode them.
constexpr FieldSpec U24(const char* name) { return {name, FieldType::Uint24, 3}; }
constexpr FieldSpec U24Low(const char* name) { return {name, FieldType::Uint24LowFirst, 3}; }
constexpr FieldSpec WLow(const char* name) { return {name, FieldType::WordLowFirst, 2}; }
constexpr FieldSpec U32Low(const char* name) { return {name, FieldType::Uint32LowFirst, 4}; }
// Raw and Txt are spans of `size` bytes with no numeric value: ReadField gives 0 for them and
// WriteField leaves them untouched.
constexpr FieldSpec Raw(const char* name, std::uint8_t size) { return {name, FieldType::Bytes, size}; }
constexpr FieldSpec Txt(const char* name, std::uint8_t size) { return {name, FieldType::Text, size}; }
// The reply status byte fixed to REPLY_OK, so data whose first byte differs fails LayoutMatches
// for every layout that begins with it.
constexpr FieldSpec Ok() { return B("status", REPLY_OK); }

// A layout of fixed fields only. openEnd lets any number of bytes follow the head; for example,
// Fixed(kOk, true) matches a REPLY_OK byte with zero or more bytes after it.
constexpr DataLayout Fixed(std::span<const FieldSpec> head, bool openEnd = false)
{
    return {head, {}, RepeatRule::None, 0, 0, 0, openEnd};
}
// countField is the index, within head, of the field holding the group count or byte count.
// minGroups 0 and maxGroups 0 leave the number of groups unbounded below and above.
constexpr DataLayout Repeated(std::span<const FieldSpec> head, std::span<const FieldSpec> group,
                              RepeatRule repeat, std::uint8_t countField = 0,
                              std::uint8_t minGroups = 0, std::uint8_t maxGroups = 0,
                              bool openEnd = false)
{
    return {head, group, repeat, countField, minGroups, maxGroups, openEnd};
}
// No fields and a closed end: only zero-length data matches.
constexpr DataLayout Empty() { return {}; }
// An open end with nothing in front: data of any length, none included, matches.
constexpr DataLayout Anything() { return {{}, {}, RepeatRule::None, 0, 0, 0, true}; }

// ---- fields ----
constexpr FieldSpec kOk[] = {Ok()};
// A single byte that must be 0.
constexpr FieldSpec kZero[] = {B("zero", 0)};

constexpr FieldSpec kGatewaySetupReq[] = {B("bus"), Raw("pcMac", 6)};
constexpr FieldSpec kGatewaySetupRep[] = {Ok(), B("deviceType"), B("version")};

// operation: 0xFF filter on, 0xFE off (MAC zero), 0x00 clear the list, 0x01 add the MAC.
constexpr FieldSpec kWifiFilterReq[] = {B("operation"), Raw("mac", 6)};
constexpr FieldSpec kWifiFilterRep[] = {Ok(), Raw("unused", 3)};

// The third byte must be 0; the fourth is the count field.
constexpr FieldSpec kReadRegistersReq[] = {B("target"), B("register"), B("zero", 0), B("count")};
// The reply's byteCount is the field at index 1, which Repeated(..., RR::ByteCountField, 1) turns
// into a number of two-byte register values.
constexpr FieldSpec kReadRegistersRep[] = {Ok(), B("byteCount")};
constexpr FieldSpec kRegisterValue[] = {W("value")};

constexpr FieldSpec kDaliCommandReq[] = {B("target"), B("register"), W("value")};

// The repeat reads the count field at index 3, so the groups start after the fifth byte;
// LayoutMatches does not read byteCount here.
constexpr FieldSpec kWriteRegistersReq[] = {B("target"), B("register"), B("zero", 0), B("count"),
                                            B("byteCount")};

constexpr FieldSpec kQueryTableReq[] = {B("table")};  // 0: the sequences
// Each query-table group is three bytes; the reply row repeats it up to the end of the data.
constexpr FieldSpec kQueryTableEntry[] = {B("space"), B("available"), B("state")};

// 0x11: clear a table of the device (0: all sequences); the reply gives the maximum.
constexpr FieldSpec kClearTableReq[] = {B("table")};
constexpr FieldSpec kClearTableRep[] = {Ok(), B("maximum")};

// 0x12: up to four 14-byte entry records into table n (or slot n); the reply has the same
// length whether the records were written ('Y') or refused.
constexpr FieldSpec kWriteEntriesHead[] = {B("table"), B("count")};
constexpr FieldSpec kWriteEntriesRecord[] = {Raw("record", 14)};
// No fixed status here, so a refused write matches the same layout as an accepted one.
constexpr FieldSpec kWriteEntriesRep[] = {B("status"), B("written"), B("available")};

// 0x14: one calendar month, the timing table number 0..7 of each of its 31 days.
constexpr FieldSpec kCalendarMonthReq[] = {B("month"), Raw("days", 31)};

constexpr FieldSpec kStateReq[] = {B("state")};  // 0 off, 1 on, 2 query
constexpr FieldSpec kStateRep[] = {Ok(), B("state")};

constexpr FieldSpec kSerial[] = {U24Low("serial")};
constexpr FieldSpec kSetAddressReq[] = {U24Low("serial"), B("newMaster"), B("newBus")};

constexpr FieldSpec kDeviceTypeRep[] = {Ok(), B("deviceType"), B("unused")};
constexpr FieldSpec kVersionRep[] = {Ok(), B("version")};
constexpr FieldSpec kStatusRep[] = {Ok(), B("status")};  // bit 0 busy, 1 debug, 2 scanning, 3 locked

// weekday: 0 Sunday, 1..6 Monday..Saturday
constexpr FieldSpec kClock[] = {B("year"), B("month"), B("day"), B("hour"), B("minute"),
                                B("second"), B("weekday")};
constexpr FieldSpec kClockRep[] = {Ok(), B("year"), B("month"), B("day"), B("hour"),
                                   B("minute"), B("second"), B("weekday")};

constexpr FieldSpec kGearInfoReq[] = {B("shortAddress")};
constexpr FieldSpec kGearInfoRep[] = {Ok(), Raw("gearInfo", 7)};

constexpr FieldSpec kUpgradeStartReq[] = {B("deviceType"), U24("imageLength")};
constexpr FieldSpec kUpgradeDataReq[] = {U24("offset"), Raw("block", 32)};
constexpr FieldSpec kUpgradeDataRep[] = {Ok(), Raw("unused", 3)};
constexpr FieldSpec kUpgradeCheckReq[] = {U24("imageLength"), W("crc")};

constexpr FieldSpec kStartupReport[] = {B("unused"), B("version"), B("kind")};  // kind 0x80 reset, 0xC0 new firmware
constexpr FieldSpec kPresenceHead[] = {B("first"), B("count")};
// Any byte 0xFF: the gear is absent; the low two bits of the third byte: the failure class.
constexpr FieldSpec kPresenceEntry[] = {B("entry0"), B("entry1"), B("entry2")};
// Two bytes that must both be 0xFF.
constexpr FieldSpec kStatusPollReq[] = {B("all0", 0xFF), B("all1", 0xFF)};
constexpr FieldSpec kValuesGroup[] = {B("target"), B("resource"), B("unused"), W("value")};
// Two 0xFF bytes, then five zero bytes. Every byte is fixed, so only this exact seven-byte block
// matches.
constexpr FieldSpec kReportRequestReq[] = {B("all0", 0xFF), B("all1", 0xFF), B("zero0", 0),
                                           B("zero1", 0),   B("zero2", 0),   B("zero3", 0),
                                           B("zero4", 0)};
// The value read: the gear's short address (SLAVE_NONE for the device's own resource) and
// the resource number; data[1] is the resource's status (255: failed), then its value.
constexpr FieldSpec kReadValueReq[] = {B("slave"), B("resource")};
constexpr FieldSpec kReadValueRep[] = {Ok(), B("status"), W("value")};
constexpr FieldSpec kEventReport[] = {B("target"), B("resource"), B("event"), W("value")};

// count is fixed at 16 in a request for scan results.
constexpr FieldSpec kScanResultsReq[] = {B("zero", 0), B("first"), B("count", 16)};
constexpr FieldSpec kScanResultsHead[] = {Ok(), B("count")};
constexpr FieldSpec kScanRecord[] = {B("shortAddress"), B("deviceType"), B("version"), B("spare")};

// The gear with this short address and random address takes the new short address.
constexpr FieldSpec kChangeGearAddressReq[] = {B("oldAddress"), U24("randomAddress"), B("newAddress")};

// A 1 followed by three zeros, all fixed.
constexpr FieldSpec kClearLinksReq[] = {B("clear", 1), B("zero0", 0), B("zero1", 0), B("zero2", 0)};
constexpr FieldSpec kLinkStoreRep[] = {Ok(), B("maximum"), B("used")};
// The link record: numbers low byte first; the input's bus and controller address the frame.
constexpr FieldSpec kWriteLinkReq[] = {
    U24Low("link"),     B("inputSlave"),   B("inputResource"), B("inputEvent"),   WLow("value1"),
    WLow("value2"),     B("zero0", 0),     B("zero1", 0),      B("outputBus"),    B("outputMaster"),
    B("outputSlave"),   B("outputResource"), B("resourceType"), WLow("delay1"),   B("action1"),
    WLow("actionValue1"), U32Low("actionColour1"), WLow("delay2"), B("action2"),  WLow("actionValue2"),
    U32Low("actionColour2")};
// data[1]: 1 replaced, 2 added, 3 the store is full.
constexpr FieldSpec kWriteLinkRep[] = {Ok(), B("result")};
// Both DELETE_LINK request forms are four bytes. The fixed first byte (0 here, 1 in
// kClearLinksReq) keeps data of one form from matching the other's layout.
constexpr FieldSpec kDeleteLinkReq[] = {B("delete", 0), U24Low("link")};

constexpr FieldSpec kModbusSerial[] = {B("resource"), B("baudRate"), B("dataBits"), B("parity"),
                                       B("stopBits")};
constexpr FieldSpec kResource[] = {B("resource")};
constexpr FieldSpec kModbusSerialRep[] = {Ok(), B("unused"), B("baudRate"), B("dataBits"),
                                          B("parity"), B("stopBits")};
// Three bytes that must all be 0.
constexpr FieldSpec kDeleteCodesReq[] = {B("zero0", 0), B("zero1", 0), B("zero2", 0)};
constexpr FieldSpec kAddCodeHead[] = {B("number"), B("next"), B("modeAndCount")};  // (mode << 4) | count
constexpr FieldSpec kCodeByte[] = {B("code")};

// Output control: action 255 sets the level `value`, action 1 goes to scene `value`.
constexpr FieldSpec kOutputControlReq[] = {B("address"), B("resource"), B("action"), W("value"), B("spare")};
// The parameter record of one input resource (address 255: an input of the controller itself).
constexpr FieldSpec kInputRecord[] = {B("address"),    B("resource"),  B("flags"),
                                      B("reportTimeHigh"), B("reportTime"), W("deviation"),
                                      B("shortAction"), B("longAction")};
constexpr FieldSpec kReadInputReq[] = {B("address"), B("resource")};
constexpr FieldSpec kReadInputRep[] = {Ok(),          B("address"),    B("resource"),
                                       B("flags"),    B("reportTimeHigh"), B("reportTime"),
                                       W("deviation"), B("shortAction"), B("longAction")};

// Two six-byte text fields; the row using them passes hidesData, so the Capture log masks them.
constexpr FieldSpec kSetPasswordReq[] = {Txt("oldPassword", 6), Txt("newPassword", 6)};
// One key byte that must be 0xA5.
constexpr FieldSpec kReadPasswordReq[] = {B("key", 0xA5)};
constexpr FieldSpec kReadPasswordRep[] = {Ok(), Txt("password", 6)};

// ---- rows ----
constexpr std::uint8_t CTRL = SEND_TO_CONTROLLER;
constexpr std::uint8_t BUSC = SEND_TO_BUS_CONTROLLER;
constexpr std::uint8_t ALLM = SEND_TO_ALL_MASTERS;
constexpr std::uint8_t ALLB = SEND_TO_ALL_BUSES;
// The destination values are bits, so one row may allow several: DEV is controller or bus
// controller, and rows such as CTRL | ALLM add the all-controllers address.
constexpr std::uint8_t DEV = CTRL | BUSC;

// A request row with described layouts. hidesData is true only in the two remote-password rows,
// and CommandHidesData reports it for their codes.
constexpr CommandInfo Req(std::uint8_t code, const char* name, const char* form, std::uint8_t sentTo,
                          TimeoutRule timeout, DataLayout request, DataLayout reply,
                          bool hidesData = false)
{
    return {code, name, form, CommandKind::Request, sentTo, timeout, true, hidesData, request, reply};
}
// A request whose data is not described: both layouts accept anything, the flag that Req sets true
// is false, and the time-out rule is TR::Reply.
constexpr CommandInfo NameOnly(std::uint8_t code, const char* name, const char* form,
                               std::uint8_t sentTo)
{
    return {code, name, form, CommandKind::Request, sentTo, TimeoutRule::Reply, false, false,
            Anything(), Anything()};
}
// A message devices send unasked: no destination bits, no time-out, no form text and an empty
// reply layout; `data` describes the report itself.
constexpr CommandInfo Report(std::uint8_t code, const char* name, DataLayout data)
{
    return {code, name, "", CommandKind::Report, 0, TimeoutRule::None, true, false, data, Empty()};
}

using TR = TimeoutRule;
using RR = RepeatRule;

// Rows of one code must stay next to each other, because FindCommandForm scans from a code's first
// row and stops at the first row of another code. That first row is also what FindCommand returns,
// e.g. the "broadcast" row of CMD_INPUT_PARAMETERS.
constexpr CommandInfo kCatalogue[] = {
    Req(CMD_GATEWAY_SETUP, "CMD_GATEWAY_SETUP", "", SEND_TO_GATEWAY_SETUP, TR::Reply,
        Fixed(kGatewaySetupReq), Fixed(kGatewaySetupRep)),
    Req(CMD_WIFI_MAC_FILTER, "CMD_WIFI_MAC_FILTER", "", BUSC, TR::Half, Fixed(kWifiFilterReq),
        Fixed(kWifiFilterRep)),
    Req(CMD_READ_GEAR_REGISTERS, "CMD_READ_GEAR_REGISTERS", "", CTRL, TR::Reply,
        Fixed(kReadRegistersReq), Repeated(kReadRegistersRep, kRegisterValue, RR::ByteCountField, 1)),
    NameOnly(CMD_FORWARD_DALI_FRAME, "CMD_FORWARD_DALI_FRAME", "", CTRL),
    // A started gear search ([0x50, 0x5C, 0, m]) answers 5 bytes: data[2] 0x5C, data[4] not 0xFF.
    Req(CMD_DALI_COMMAND, "CMD_DALI_COMMAND", "", CTRL, TR::Reply, Fixed(kDaliCommandReq),
        Fixed(kOk, true)),
    Req(CMD_WRITE_GEAR_REGISTERS, "CMD_WRITE_GEAR_REGISTERS", "", CTRL, TR::Reply,
        Repeated(kWriteRegistersReq, kRegisterValue, RR::CountField, 3), Fixed(kOk)),
    Req(CMD_CLEAR_TABLE, "CMD_CLEAR_TABLE", "", DEV, TR::Reply, Fixed(kClearTableReq), Fixed(kClearTableRep)),
    Req(CMD_WRITE_TABLE_ENTRIES, "CMD_WRITE_TABLE_ENTRIES", "", DEV, TR::Reply,
        Repeated(kWriteEntriesHead, kWriteEntriesRecord, RR::CountField, 1, 1, 4),
        Fixed(kWriteEntriesRep)),
    Req(CMD_QUERY_TABLE, "CMD_QUERY_TABLE", "", DEV, TR::Triple, Fixed(kQueryTableReq),
        Repeated(kOk, kQueryTableEntry, RR::ToEnd, 0, 1, 0, true)),
    Req(CMD_WRITE_CALENDAR_MONTH, "CMD_WRITE_CALENDAR_MONTH", "", DEV, TR::Reply,
        Fixed(kCalendarMonthReq), Fixed(kOk)),
    Req(CMD_TIMING_CONTROL_STATE, "CMD_TIMING_CONTROL_STATE", "", BUSC, TR::Triple,
        Fixed(kStateReq), Fixed(kStateRep)),
    Req(CMD_OUTPUT_CONTROL, "CMD_OUTPUT_CONTROL", "", DEV, TR::Reply, Fixed(kOutputControlReq, true),
        Fixed(kOk, true)),
    // Every controller answers from its current address with its serial number (no 'Y').
    Req(CMD_MASTER_SCAN, "CMD_MASTER_SCAN", "", ALLM, TR::None, Fixed(kZero), Fixed(kSerial)),
    Req(CMD_WRITE_SERIAL_NUMBER, "CMD_WRITE_SERIAL_NUMBER", "", ALLM, TR::Reply, Fixed(kSerial),
        Fixed(kOk)),
    Req(CMD_SET_ADDRESS_BY_SERIAL, "CMD_SET_ADDRESS_BY_SERIAL", "", ALLM, TR::Reply,
        Fixed(kSetAddressReq), Fixed(kOk)),
    Req(CMD_RESET_DEVICE, "CMD_RESET_DEVICE", "", DEV, TR::Reply, Empty(), Fixed(kOk)),
    Req(CMD_RESTORE_DEFAULTS, "CMD_RESTORE_DEFAULTS", "", DEV, TR::Fivefold, Fixed(kZero),
        Fixed(kOk)),
    Req(CMD_READ_DEVICE_TYPE, "CMD_READ_DEVICE_TYPE", "", CTRL, TR::Reply, Empty(),
        Fixed(kDeviceTypeRep)),
    Req(CMD_READ_VERSION, "CMD_READ_VERSION", "", DEV, TR::Reply, Empty(), Fixed(kVersionRep)),
    Req(CMD_READ_STATUS, "CMD_READ_STATUS", "", DEV, TR::Reply, Empty(), Fixed(kStatusRep)),
    // To all buses (ADDRESS_ALL) it goes with time-out 0.
    Req(CMD_SET_CLOCK, "CMD_SET_CLOCK", "", DEV | ALLB, TR::Reply, Fixed(kClock), Fixed(kOk)),
    Req(CMD_READ_CLOCK, "CMD_READ_CLOCK", "", DEV, TR::Reply, Empty(), Fixed(kClockRep)),
    Req(CMD_READ_GEAR_INFO, "CMD_READ_GEAR_INFO", "", CTRL, TR::Reply, Fixed(kGearInfoReq),
        Fixed(kGearInfoRep)),
    Req(CMD_UPGRADE_START, "CMD_UPGRADE_START", "", CTRL, TR::Quadruple, Fixed(kUpgradeStartReq),
        Fixed(kOk)),
    // To all controllers of the bus (0x7F) the upgrade frames go with time-out 0.
    Req(CMD_UPGRADE_DATA, "CMD_UPGRADE_DATA", "", CTRL | ALLM, TR::Reply, Fixed(kUpgradeDataReq),
        Fixed(kUpgradeDataRep)),
    Req(CMD_UPGRADE_CHECK, "CMD_UPGRADE_CHECK", "", CTRL | ALLM, TR::Reply,
        Fixed(kUpgradeCheckReq), Fixed(kOk)),
    Req(CMD_UPGRADE_REBOOT, "CMD_UPGRADE_REBOOT", "", CTRL | ALLM, TR::Reply, Empty(), Fixed(kOk)),
    Report(CMD_STARTUP_REPORT, "CMD_STARTUP_REPORT", Fixed(kStartupReport)),
    Report(CMD_GEAR_PRESENCE_REPORT, "CMD_GEAR_PRESENCE_REPORT",
           Repeated(kPresenceHead, kPresenceEntry, RR::CountField, 1)),
    // The answers only refresh their senders' liveness.
    Req(CMD_STATUS_POLL, "CMD_STATUS_POLL", "", ALLB, TR::None, Fixed(kStatusPollReq), Anything()),
    Report(CMD_RESOURCE_VALUES_REPORT, "CMD_RESOURCE_VALUES_REPORT",
           Repeated({}, kValuesGroup, RR::ToEnd, 0, 0, 0, true)),
    Req(CMD_READ_RESOURCE_VALUE, "CMD_READ_RESOURCE_VALUE", "", DEV, TR::Reply, Fixed(kReadValueReq),
        Fixed(kReadValueRep)),
    // The request for resource reports: devices answer with 0x37 and 0x3A reports.
    Req(CMD_INPUT_PARAMETERS, "CMD_INPUT_PARAMETERS", "broadcast", ALLB, TR::None,
        Fixed(kReportRequestReq), Anything()),
    Req(CMD_INPUT_PARAMETERS, "CMD_INPUT_PARAMETERS", "device", DEV, TR::Reply, Fixed(kInputRecord),
        Fixed(kOk)),
    Report(CMD_RESOURCE_EVENT_REPORT, "CMD_RESOURCE_EVENT_REPORT", Fixed(kEventReport)),
    Req(CMD_READ_INPUT_PARAMETERS, "CMD_READ_INPUT_PARAMETERS", "", DEV, TR::Reply, Fixed(kReadInputReq),
        Fixed(kReadInputRep)),
    Req(CMD_READ_GEAR_SCAN_RESULTS, "CMD_READ_GEAR_SCAN_RESULTS", "", CTRL, TR::Reply,
        Fixed(kScanResultsReq), Repeated(kScanResultsHead, kScanRecord, RR::CountField, 1)),
    Req(CMD_CHANGE_GEAR_ADDRESS, "CMD_CHANGE_GEAR_ADDRESS", "", CTRL, TR::Reply,
        Fixed(kChangeGearAddressReq), Fixed(kOk)),
    Req(CMD_WRITE_LINK, "CMD_WRITE_LINK", "", DEV, TR::Reply, Fixed(kWriteLinkReq), Fixed(kWriteLinkRep)),
    // Clears all management-control data; the reply is 'Y' with any length.
    Req(CMD_DELETE_LINK, "CMD_DELETE_LINK", "clear", DEV, TR::Triple, Fixed(kClearLinksReq),
        Fixed(kOk, true)),
    // Deletes one link by its number; a refusal's data[1] 2: no link of that number.
    Req(CMD_DELETE_LINK, "CMD_DELETE_LINK", "delete", DEV, TR::Reply, Fixed(kDeleteLinkReq), Fixed(kOk, true)),
    Req(CMD_QUERY_LINK_STORE, "CMD_QUERY_LINK_STORE", "", DEV, TR::Reply, Empty(),
        Fixed(kLinkStoreRep)),
    Req(CMD_WRITE_MODBUS_SERIAL, "CMD_WRITE_MODBUS_SERIAL", "", DEV, TR::Reply,
        Fixed(kModbusSerial), Fixed(kOk)),
    Req(CMD_READ_MODBUS_SERIAL, "CMD_READ_MODBUS_SERIAL", "", DEV, TR::Reply, Fixed(kResource),
        Fixed(kModbusSerialRep)),
    Req(CMD_MODBUS_MASTER_CODES, "CMD_MODBUS_MASTER_CODES", "delete all", DEV, TR::Reply,
        Fixed(kDeleteCodesReq), Fixed(kOk)),
    Req(CMD_MODBUS_MASTER_CODES, "CMD_MODBUS_MASTER_CODES", "add", DEV, TR::Reply,
        Repeated(kAddCodeHead, kCodeByte, RR::ToEnd, 0, 0, 15), Fixed(kOk)),
    // data[0] 'Y': set; data[1] == 1: the old password was wrong.
    Req(CMD_SET_REMOTE_PASSWORD, "CMD_SET_REMOTE_PASSWORD", "", BUSC, TR::Reply,
        Fixed(kSetPasswordReq), Fixed(kOk, true), true),
    Req(CMD_READ_REMOTE_PASSWORD, "CMD_READ_REMOTE_PASSWORD", "", BUSC, TR::Reply,
        Fixed(kReadPasswordReq), Fixed(kReadPasswordRep), true),
};

constexpr std::size_t kCatalogueSize = sizeof(kCatalogue) / sizeof(kCatalogue[0]);

// Index of the first row of each code, kCatalogueSize for an unknown code.
constexpr std::array<std::uint8_t, 256> MakeIndex()
{
    std::array<std::uint8_t, 256> index{};
    // Every code starts as unknown. kCatalogueSize lies past the last row, which the lookups test
    // with r < kCatalogueSize.
    for (auto& i : index)
        i = static_cast<std::uint8_t>(kCatalogueSize);
    // Walking from the last row to the first lets an earlier row overwrite a later one of the same
    // code, so the two CMD_DELETE_LINK rows leave the index of the "clear" row.
    for (std::size_t r = kCatalogueSize; r-- > 0;)
        index[kCatalogue[r].code] = static_cast<std::uint8_t>(r);
    return index;
}
// Entries are bytes that hold both row indices and kCatalogueSize as the unknown marker, so the
// row count must fit below 255.
static_assert(kCatalogueSize < 255);
// Built at compile time, so a lookup is one array access.
constexpr std::array<std::uint8_t, 256> kIndex = MakeIndex();

// Compares text contents, not pointers, so a form given from any string matches a row's literal.
constexpr bool SameText(const char* a, std::string_view b) { return std::string_view(a) == b; }

} // namespace

// All rows in table order, reports included.
std::span<const CommandInfo> CommandCatalogue()
{
    return {kCatalogue, kCatalogueSize};
}

const CommandInfo* FindCommand(std::uint8_t code)
{
    // An unknown code reads kCatalogueSize and gives nullptr.
    const std::size_t r = kIndex[code];
    return r < kCatalogueSize ? &kCatalogue[r] : nullptr;
}

const CommandInfo* FindCommandForm(std::uint8_t code, std::string_view form)
{
    // For an unknown code, r starts at kCatalogueSize and the loop never runs. An empty form
    // matches the rows whose form is "".
    for (std::size_t r = kIndex[code]; r < kCatalogueSize && kCatalogue[r].code == code; ++r)
        if (SameText(kCatalogue[r].form, form))
            return &kCatalogue[r];
    return nullptr;
}

bool CommandHidesData(std::uint8_t code)
{
    // Only the first row of the code is consulted; unknown codes never hide data.
    const CommandInfo* info = FindCommand(code);
    return info != nullptr && info->hidesData;
}

// ---- layouts ----

std::size_t HeadLength(const DataLayout& layout)
{
    // Sum of the head's field sizes, e.g. 9 for kInputRecord: seven one-byte fields and the
    // two-byte deviation.
    std::size_t n = 0;
    for (const FieldSpec& f : layout.head)
        n += f.size;
    return n;
}

std::size_t GroupLength(const DataLayout& layout)
{
    // Bytes in one repeated group. A layout without a group gives 0, which LayoutMatches rejects
    // when a repeat rule is set.
    std::size_t n = 0;
    for (const FieldSpec& f : layout.group)
        n += f.size;
    return n;
}

std::size_t LayoutLength(const DataLayout& layout, std::size_t groups)
{
    // The data length for a given group count, with groups ignored when nothing repeats.
    // CMD_WRITE_TABLE_ENTRIES with 2 records gives 2 + 2 * 14 = 30 bytes.
    return HeadLength(layout) + (layout.repeat == RepeatRule::None ? 0 : groups * GroupLength(layout));
}

namespace {
bool FixedValuesHold(std::span<const FieldSpec> fields, const std::uint8_t* data)
{
    // Checks the fixed values of consecutive fields starting at `data`. A field without one is
    // skipped, but its size still advances the offset; the caller must make sure all the bytes
    // exist.
    std::size_t at = 0;
    for (const FieldSpec& f : fields) {
        // f.value is an int; the cast lets a value such as 0xFF compare with ReadField's unsigned
        // result.
        if (f.value != ANY_VALUE && ReadField(f, data + at) != static_cast<std::uint32_t>(f.value))
            return false;
        at += f.size;
    }
    return true;
}
} // namespace

bool LayoutMatches(const DataLayout& layout, const std::uint8_t* data, std::size_t length)
{
    // Null data is accepted only with length 0.
    if (length > 0 && data == nullptr)
        return false;
    const std::size_t head = HeadLength(layout);
    // The length test comes first, so FixedValuesHold never reads past the data.
    if (length < head || !FixedValuesHold(layout.head, data))
        return false;
    std::size_t used = head;
    if (layout.repeat != RepeatRule::None) {
        const std::size_t groupLength = GroupLength(layout);
        // Without a group size no number of groups could be derived.
        if (groupLength == 0)
            return false;
        std::size_t groups = 0;
        switch (layout.repeat) {
        case RepeatRule::CountField:
        case RepeatRule::ByteCountField: {
            // countField must name a head field; its offset is the sum of the sizes of the fields
            // before it.
            if (layout.countField >= layout.head.size())
                return false;
            std::size_t at = 0;
            for (std::size_t i = 0; i < layout.countField; ++i)
                at += layout.head[i].size;
            // Traced for CMD_READ_GEAR_REGISTERS' reply, REPLY_OK, 4, then four bytes: the head is
            // 2 bytes and the byteCount field at offset 1 reads 4. Since 4 % 2 == 0 this gives 2
            // groups, and 4 bytes remain, so 6 of 6 bytes are used and the data matches.
            const std::size_t count = ReadField(layout.head[layout.countField], data + at);
            if (layout.repeat == RepeatRule::ByteCountField) {
                if (count % groupLength != 0)
                    return false;
                groups = count / groupLength;
            } else {
                groups = count;
            }
            // length >= head was checked above, so this subtraction cannot wrap; data shorter than
            // the count announces fails.
            if (length - head < groups * groupLength)
                return false;
            break;
        }
        case RepeatRule::ToEnd:
            // Only whole groups count; a leftover shorter than a group is accepted only through
            // openEnd. For an 8-byte CMD_QUERY_TABLE reply, (8 - 1) / 3 = 2 groups with 1 byte
            // left, which matches because that layout is open.
            groups = (length - head) / groupLength;
            break;
        case RepeatRule::None:
            break;
        }
        // maxGroups 0 means no upper limit; CMD_WRITE_TABLE_ENTRIES allows 1 to 4 records, so a
        // count of 0 or 5 fails.
        if (groups < layout.minGroups || (layout.maxGroups != 0 && groups > layout.maxGroups))
            return false;
        // Each group's own fixed values are checked at that group's offset.
        for (std::size_t g = 0; g < groups; ++g)
            if (!FixedValuesHold(layout.group, data + head + g * groupLength))
                return false;
        used += groups * groupLength;
    }
    // A closed layout must use every byte; an open one accepts trailing data.
    return used == length || layout.openEnd;
}

std::optional<std::size_t> FieldOffset(const DataLayout& layout, std::string_view name)
{
    // Byte offset of a head field by name. Group fields and unknown names give nullopt, and with
    // duplicate names the first one wins; e.g. "count" in kReadRegistersReq is at 3.
    std::size_t at = 0;
    for (const FieldSpec& f : layout.head) {
        if (SameText(f.name, name))
            return at;
        at += f.size;
    }
    return std::nullopt;
}

std::uint32_t ReadField(const FieldSpec& field, const std::uint8_t* at)
{
    // Word and Uint24 are high byte first, while the LowFirst types start with the least
    // significant byte; Uint24LowFirst bytes 01 02 03 give 0x030201.
    switch (field.type) {
    case FieldType::Byte:
        return at[0];
    case FieldType::Word:
        return static_cast<std::uint32_t>(at[0] << 8 | at[1]);
    case FieldType::Uint24:
        return static_cast<std::uint32_t>(at[0] << 16 | at[1] << 8 | at[2]);
    case FieldType::Uint24LowFirst:
        return static_cast<std::uint32_t>(at[2] << 16 | at[1] << 8 | at[0]);
    case FieldType::WordLowFirst:
        return static_cast<std::uint32_t>(at[1] << 8 | at[0]);
    case FieldType::Uint32LowFirst:
        // at[3] is widened before the shift by 24, because shifting a promoted int byte of 0x80 or
        // more into bit 31 would overflow a signed int.
        return static_cast<std::uint32_t>(at[3]) << 24 | static_cast<std::uint32_t>(at[2] << 16 | at[1] << 8 | at[0]);
    case FieldType::Bytes:
    // Byte spans and text have no numeric value and read as 0.
    case FieldType::Text:
        break;
    }
    return 0;
}

void WriteField(const FieldSpec& field, std::uint32_t value, std::uint8_t* at)
{
    // Stores value in the field's byte order, the inverse of ReadField. Bits beyond the field's
    // size are dropped, so 0x1234 written to a Byte field stores 0x34.
    switch (field.type) {
    case FieldType::Byte:
        at[0] = static_cast<std::uint8_t>(value);
        break;
    case FieldType::Word:
        at[0] = static_cast<std::uint8_t>(value >> 8);
        at[1] = static_cast<std::uint8_t>(value);
        break;
    case FieldType::Uint24:
        at[0] = static_cast<std::uint8_t>(value >> 16);
        at[1] = static_cast<std::uint8_t>(value >> 8);
        at[2] = static_cast<std::uint8_t>(value);
        break;
    case FieldType::Uint24LowFirst:
        at[0] = static_cast<std::uint8_t>(value);
        at[1] = static_cast<std::uint8_t>(value >> 8);
        at[2] = static_cast<std::uint8_t>(value >> 16);
        break;
    case FieldType::WordLowFirst:
        at[0] = static_cast<std::uint8_t>(value);
        at[1] = static_cast<std::uint8_t>(value >> 8);
        break;
    case FieldType::Uint32LowFirst:
        for (int i = 0; i < 4; ++i)
            at[i] = static_cast<std::uint8_t>(value >> (8 * i));
        break;
    // Byte spans and text are left unchanged.
    case FieldType::Bytes:
    case FieldType::Text:
        break;
    }
}
