/*
 * Checks the command catalogue against the codes, names, forms and byte layouts that the tests
 * spell out. Commands are looked up by code alone or by code and form name. The returned layouts
 * are measured with LayoutLength, checked against sample data with LayoutMatches, and accessed
 * field by field through FieldOffset, ReadField and WriteField. The last test feeds every layout
 * every short buffer, so that sanitizers can catch out-of-bounds reads.
 */
#include "link/core/Commands.h"
#include "link/core/Records.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// Each case ties a literal value, a constant and a name together: the constant must equal the
// value, FindCommand must find it, and the catalogue must give it that name.
TEST(Commands, EveryCodeWithItsName)
{
    struct Case {
        int value;             // the code as the catalogue gives it
        std::uint8_t constant; // the constant in the code
        const char* name;
    } cases[] = {
        {0x01, CMD_GATEWAY_SETUP, "CMD_GATEWAY_SETUP"},
        {0x02, CMD_WIFI_MAC_FILTER, "CMD_WIFI_MAC_FILTER"},
        {0x03, CMD_READ_GEAR_REGISTERS, "CMD_READ_GEAR_REGISTERS"},
        {0x04, CMD_FORWARD_DALI_FRAME, "CMD_FORWARD_DALI_FRAME"},
        {0x06, CMD_DALI_COMMAND, "CMD_DALI_COMMAND"},
        {0x10, CMD_WRITE_GEAR_REGISTERS, "CMD_WRITE_GEAR_REGISTERS"},
        {0x11, CMD_CLEAR_TABLE, "CMD_CLEAR_TABLE"},
        {0x12, CMD_WRITE_TABLE_ENTRIES, "CMD_WRITE_TABLE_ENTRIES"},
        {0x13, CMD_QUERY_TABLE, "CMD_QUERY_TABLE"},
        {0x14, CMD_WRITE_CALENDAR_MONTH, "CMD_WRITE_CALENDAR_MONTH"},
        {0x15, CMD_TIMING_CONTROL_STATE, "CMD_TIMING_CONTROL_STATE"},
        {0x16, CMD_OUTPUT_CONTROL, "CMD_OUTPUT_CONTROL"},
        {0x20, CMD_MASTER_SCAN, "CMD_MASTER_SCAN"},
        {0x21, CMD_WRITE_SERIAL_NUMBER, "CMD_WRITE_SERIAL_NUMBER"},
        {0x22, CMD_SET_ADDRESS_BY_SERIAL, "CMD_SET_ADDRESS_BY_SERIAL"},
        {0x23, CMD_RESET_DEVICE, "CMD_RESET_DEVICE"},
        {0x24, CMD_RESTORE_DEFAULTS, "CMD_RESTORE_DEFAULTS"},
        {0x25, CMD_READ_DEVICE_TYPE, "CMD_READ_DEVICE_TYPE"},
        {0x26, CMD_READ_VERSION, "CMD_READ_VERSION"},
        {0x27, CMD_READ_STATUS, "CMD_READ_STATUS"},
        {0x28, CMD_SET_CLOCK, "CMD_SET_CLOCK"},
        {0x29, CMD_READ_CLOCK, "CMD_READ_CLOCK"},
        {0x2A, CMD_READ_GEAR_INFO, "CMD_READ_GEAR_INFO"},
        {0x30, CMD_UPGRADE_START, "CMD_UPGRADE_START"},
        {0x31, CMD_UPGRADE_DATA, "CMD_UPGRADE_DATA"},
        {0x32, CMD_UPGRADE_CHECK, "CMD_UPGRADE_CHECK"},
        {0x33, CMD_UPGRADE_REBOOT, "CMD_UPGRADE_REBOOT"},
        {0x34, CMD_STARTUP_REPORT, "CMD_STARTUP_REPORT"},
        {0x35, CMD_GEAR_PRESENCE_REPORT, "CMD_GEAR_PRESENCE_REPORT"},
        {0x36, CMD_STATUS_POLL, "CMD_STATUS_POLL"},
        {0x37, CMD_RESOURCE_VALUES_REPORT, "CMD_RESOURCE_VALUES_REPORT"},
        {0x38, CMD_READ_RESOURCE_VALUE, "CMD_READ_RESOURCE_VALUE"},
        {0x39, CMD_INPUT_PARAMETERS, "CMD_INPUT_PARAMETERS"},
        {0x3A, CMD_RESOURCE_EVENT_REPORT, "CMD_RESOURCE_EVENT_REPORT"},
        {0x3B, CMD_READ_INPUT_PARAMETERS, "CMD_READ_INPUT_PARAMETERS"},
        {0x40, CMD_READ_GEAR_SCAN_RESULTS, "CMD_READ_GEAR_SCAN_RESULTS"},
        {0x41, CMD_CHANGE_GEAR_ADDRESS, "CMD_CHANGE_GEAR_ADDRESS"},
        {0x50, CMD_WRITE_LINK, "CMD_WRITE_LINK"},
        {0x51, CMD_DELETE_LINK, "CMD_DELETE_LINK"},
        {0x52, CMD_QUERY_LINK_STORE, "CMD_QUERY_LINK_STORE"},
        {0x58, CMD_WRITE_MODBUS_SERIAL, "CMD_WRITE_MODBUS_SERIAL"},
        {0x59, CMD_READ_MODBUS_SERIAL, "CMD_READ_MODBUS_SERIAL"},
        {0x5A, CMD_MODBUS_MASTER_CODES, "CMD_MODBUS_MASTER_CODES"},
        {0x65, CMD_SET_REMOTE_PASSWORD, "CMD_SET_REMOTE_PASSWORD"},
        {0x66, CMD_READ_REMOTE_PASSWORD, "CMD_READ_REMOTE_PASSWORD"},
    };
    // `seen` is compared with the catalogue's own set of codes, so a code that is in one but not
    // the other fails the test.
    std::set<int> seen;
    for (const Case& c : cases) {
        EXPECT_EQ(c.constant, c.value) << c.name;
        const CommandInfo* info = FindCommand(c.constant);
        // ASSERT ends the test here, because `info` is dereferenced on the next line.
        ASSERT_NE(info, nullptr) << c.name;
        EXPECT_STREQ(info->name, c.name);
        seen.insert(c.value);
    }
    // The catalogue holds these codes and no others, in code order.
    std::set<int> inTable;
    // `last` starts below any code. GE rather than GT lets several forms share one code, such as
    // the "broadcast" and "device" forms of CMD_INPUT_PARAMETERS.
    int last = -1;
    for (const CommandInfo& info : CommandCatalogue()) {
        EXPECT_GE(info.code, last) << info.name;
        last = info.code;
        inTable.insert(info.code);
    }
    EXPECT_EQ(inTable, seen);
    // Codes in the gaps and at both ends of the range have no entry.
    EXPECT_EQ(FindCommand(0x00), nullptr);
    EXPECT_EQ(FindCommand(0x05), nullptr);
    EXPECT_EQ(FindCommand(0xFF), nullptr);
}

// Commands with a single form are found under the empty form name; a known code with an unknown
// form name gives null, as does an unknown code.
TEST(Commands, Forms)
{
    ASSERT_NE(FindCommandForm(CMD_INPUT_PARAMETERS, "broadcast"), nullptr);
    ASSERT_NE(FindCommandForm(CMD_INPUT_PARAMETERS, "device"), nullptr);
    EXPECT_TRUE(FindCommandForm(CMD_INPUT_PARAMETERS, "broadcast")->layoutsKnown);
    EXPECT_TRUE(FindCommandForm(CMD_INPUT_PARAMETERS, "device")->layoutsKnown);
    // The two forms tell apart by their data: the report request and one input's record.
    const std::uint8_t reportRequest[] = {0xFF, 0xFF, 0, 0, 0, 0, 0};
    const std::uint8_t record[] = {255, 2, 0xC1, 0, 10, 0x11, 0x70, 1, 2};
    EXPECT_TRUE(LayoutMatches(FindCommandForm(CMD_INPUT_PARAMETERS, "broadcast")->request, reportRequest, 7));
    EXPECT_FALSE(LayoutMatches(FindCommandForm(CMD_INPUT_PARAMETERS, "device")->request, reportRequest, 7));
    EXPECT_TRUE(LayoutMatches(FindCommandForm(CMD_INPUT_PARAMETERS, "device")->request, record, 9));
    EXPECT_FALSE(LayoutMatches(FindCommandForm(CMD_INPUT_PARAMETERS, "broadcast")->request, record, 9));
    // The read's reply: 'Y' and the record; shorter is no reply of this layout.
    const std::uint8_t read[] = {'Y', 255, 2, 0xC1, 0, 10, 0x11, 0x70, 1, 2};
    EXPECT_TRUE(LayoutMatches(FindCommand(CMD_READ_INPUT_PARAMETERS)->reply, read, 10));
    // Dropping the last byte of the 10-byte reply is enough to fail the match.
    EXPECT_FALSE(LayoutMatches(FindCommand(CMD_READ_INPUT_PARAMETERS)->reply, read, 9));
    ASSERT_NE(FindCommandForm(CMD_DELETE_LINK, "clear"), nullptr);
    ASSERT_NE(FindCommandForm(CMD_DELETE_LINK, "delete"), nullptr);
    ASSERT_NE(FindCommandForm(CMD_MODBUS_MASTER_CODES, "delete all"), nullptr);
    ASSERT_NE(FindCommandForm(CMD_MODBUS_MASTER_CODES, "add"), nullptr);
    ASSERT_NE(FindCommandForm(CMD_READ_VERSION, ""), nullptr);
    EXPECT_EQ(FindCommandForm(CMD_READ_VERSION, "other"), nullptr);
    EXPECT_EQ(FindCommandForm(0x05, ""), nullptr);
}

// Exactly four codes are reports, and only the two password commands, 0x65 and 0x66, hide their
// data. CommandHidesData by code must agree with each entry's flag, and it is false for a code
// that is not in the catalogue.
TEST(Commands, KindsAndSecrets)
{
    for (const CommandInfo& info : CommandCatalogue()) {
        const bool report = info.code == 0x34 || info.code == 0x35 || info.code == 0x37 || info.code == 0x3A;
        EXPECT_EQ(info.kind == CommandKind::Report, report) << info.name;
        EXPECT_EQ(info.hidesData, info.code == 0x65 || info.code == 0x66) << info.name;
        EXPECT_EQ(CommandHidesData(info.code), info.hidesData) << info.name;
    }
    EXPECT_FALSE(CommandHidesData(0x05));
}

// Each code is looked up with its form, because a command with several forms has a separate layout
// per form.
TEST(Commands, FixedLengths)
{
    // (code, form, request length, reply length) as the catalogue gives them.
    struct Case {
        std::uint8_t code;
        const char* form;
        std::size_t request;
        std::size_t reply;
    } cases[] = {
        {0x01, "", 7, 3},  {0x02, "", 7, 4},  {0x06, "", 4, 1},  {0x15, "", 1, 2},
        {0x20, "", 1, 3},  {0x21, "", 3, 1},  {0x22, "", 5, 1},  {0x23, "", 0, 1},
        {0x24, "", 1, 1},  {0x25, "", 0, 3},  {0x26, "", 0, 2},  {0x27, "", 0, 2},
        {0x28, "", 7, 1},  {0x29, "", 0, 8},  {0x2A, "", 1, 8},  {0x30, "", 4, 1},
        {0x31, "", 35, 4}, {0x32, "", 5, 1},  {0x33, "", 0, 1},  {0x36, "", 2, 0},
        {0x39, "broadcast", 7, 0}, {0x40, "", 3, 2}, {0x51, "clear", 4, 1}, {0x52, "", 0, 3},
        {0x58, "", 5, 1},  {0x59, "", 1, 6},  {0x5A, "delete all", 3, 1}, {0x65, "", 12, 1},
        {0x66, "", 1, 7},  {0x11, "", 1, 2},  {0x14, "", 32, 1},
    };
    for (const Case& c : cases) {
        const CommandInfo* info = FindCommandForm(c.code, c.form);
        ASSERT_NE(info, nullptr) << int(c.code);
        EXPECT_EQ(LayoutLength(info->request), c.request) << int(c.code);
        EXPECT_EQ(LayoutLength(info->reply), c.reply) << int(c.code);
    }
    // Reports.
    EXPECT_EQ(LayoutLength(FindCommand(0x34)->request), 3u);
    EXPECT_EQ(LayoutLength(FindCommand(0x3A)->request), 5u);
    // A second argument gives a length that depends on it: the 0x37 layout is 10 bytes with 2, and
    // the 0x35 layout is 14 bytes with 4.
    EXPECT_EQ(LayoutLength(FindCommand(0x37)->request, 2), 10u);
    EXPECT_EQ(LayoutLength(FindCommand(0x35)->request, 4), 14u);
}

TEST(Commands, ReplyShapes)
{
    // These helpers dereference the lookup without a check, so every code and form used in the
    // cases must be in the catalogue.
    auto reply = [](std::uint8_t code, const char* form = "") {
        return FindCommandForm(code, form)->reply;
    };
    auto request = [](std::uint8_t code, const char* form = "") {
        return FindCommandForm(code, form)->request;
    };
    // Builds request data for 0x12: the byte 2, a record count, then 14 bytes of 0x11 per record.
    // For example, entries(3, 2) gives 30 bytes that claim three records.
    auto entries = [](int count, int records) {
        Bytes frame{2, static_cast<std::uint8_t>(count)};
        frame.resize(2 + 14 * records, 0x11);
        return frame;
    };
    // The cases probe the edges: refusals, data one byte short or long, and counts that are odd,
    // zero, too large or beyond the data. A refused version reply fails, yet a refused 0x12 reply
    // of the right length matches, so only some reply layouts insist on 'Y'.
    struct Case {
        const char* what;
        DataLayout layout;
        Bytes data;
        bool matches;
    } cases[] = {
        {"version", reply(0x26), {'Y', 5}, true},
        {"version refused", reply(0x26), {'N', 5}, false},
        {"version short", reply(0x26), {'Y'}, false},
        {"version long", reply(0x26), {'Y', 5, 0}, false},
        {"one register", reply(0x03), {'Y', 2, 0x12, 0x34}, true},
        {"four registers", reply(0x03), {'Y', 8, 0, 1, 0, 2, 0, 3, 0, 4}, true},
        {"byte count beyond the data", reply(0x03), {'Y', 4, 0x12, 0x34}, false},
        {"odd byte count", reply(0x03), {'Y', 3, 0x12, 0x34, 0x56}, false},
        {"gear search started", reply(0x06), {'Y', 0x50, 0x5C, 0x00, 0x10}, true},
        {"sequence table, one slot", reply(0x13), {'Y', 1, 2, 1}, true},
        {"sequence table, nothing", reply(0x13), {'Y'}, false},
        {"sequence table, remainder", reply(0x13), {'Y', 1, 2, 1, 9}, true},
        {"links cleared, any length", reply(0x51, "clear"), {'Y', 1, 2, 3}, true},
        {"scan block of two", reply(0x40), {'Y', 2, 1, 6, 3, 0, 2, 6, 3, 0}, true},
        {"scan block count too big", reply(0x40), {'Y', 3, 1, 6, 3, 0, 2, 6, 3, 0}, false},
        {"master scan answer", reply(0x20), {0x01, 0x02, 0x03}, true},
        {"password", reply(0x66), {'Y', '1', '2', '3', '4', '5', '6'}, true},
        {"status poll request", request(0x36), {0xFF, 0xFF}, true},
        {"status poll request wrong", request(0x36), {0xFF, 0xFE}, false},
        {"report request", request(0x39, "broadcast"), {0xFF, 0xFF, 0, 0, 0, 0, 0}, true},
        {"write registers", request(0x10), {80, 114, 0, 2, 4, 0, 0x20, 0x00, 0xFA}, true},
        {"write registers short", request(0x10), {80, 114, 0, 2, 4, 0, 0x20}, false},
        {"add code of 15 bytes", request(0x5A, "add"), Bytes(18, 1), true},
        {"add code of 16 bytes", request(0x5A, "add"), Bytes(19, 1), false},
        {"values report with remainder", FindCommand(0x37)->request, Bytes(12, 0), true},
        {"presence report", FindCommand(0x35)->request, {0, 2, 1, 1, 1, 0xFF, 0xFF, 0xFF}, true},
        {"entries, one record", request(0x12), entries(1, 1), true},
        {"entries, four records", request(0x12), entries(4, 4), true},
        {"entries, none", request(0x12), entries(0, 0), false},
        {"entries, five records", request(0x12), entries(5, 5), false},
        {"entries, count beyond the data", request(0x12), entries(3, 2), false},
        {"entries written", reply(0x12), {'Y', 4, 96}, true},
        {"entries refused, same length", reply(0x12), {'N', 0, 0}, true},
        {"entries reply short", reply(0x12), {'Y', 4}, false},
        {"calendar month", request(0x14), Bytes(32, 1), true},
        {"calendar month short", request(0x14), Bytes(31, 1), false},
        {"calendar month refused", reply(0x14), {'N'}, false},
    };
    // On a mismatch, the case's description is printed with the failure.
    for (const Case& c : cases)
        EXPECT_EQ(LayoutMatches(c.layout, c.data.data(), c.data.size()), c.matches) << c.what;
}

TEST(Commands, FieldsByName)
{
    // FieldOffset finds a field by name within a layout and gives nullopt for a name the layout
    // lacks.
    const CommandInfo* clock = FindCommand(CMD_READ_CLOCK);
    EXPECT_EQ(FieldOffset(clock->reply, "year"), 1u);
    EXPECT_EQ(FieldOffset(clock->reply, "weekday"), 7u);
    EXPECT_EQ(FieldOffset(clock->reply, "nothing"), std::nullopt);

    const CommandInfo* data = FindCommand(CMD_UPGRADE_DATA);
    EXPECT_EQ(FieldOffset(data->request, "block"), 3u);
    // Thirty-five bytes is the length of the upgrade data request, and the same buffer is reused
    // for the later writes.
    Bytes frame(35);
    // Upgrade data fields are stored high byte first: 0x012345 becomes 01 23 45.
    WriteField(data->request.head[0], 0x012345, frame.data());
    EXPECT_EQ(frame[0], 0x01);  // high byte first
    EXPECT_EQ(frame[2], 0x45);
    EXPECT_EQ(ReadField(data->request.head[0], frame.data()), 0x012345u);

    const CommandInfo* serial = FindCommand(CMD_WRITE_SERIAL_NUMBER);
    // Serial number fields are stored low byte first: 0xABCDEF becomes EF CD AB.
    WriteField(serial->request.head[0], 0xABCDEF, frame.data());
    EXPECT_EQ(frame[0], 0xEF);  // serial numbers low byte first
    EXPECT_EQ(frame[2], 0xAB);
    EXPECT_EQ(ReadField(serial->request.head[0], frame.data()), 0xABCDEFu);

    const CommandInfo* check = FindCommand(CMD_UPGRADE_CHECK);
    // WriteField writes at the pointer it is given, not at the field's offset, so head[1] lands at
    // frame[0] and frame[1].
    WriteField(check->request.head[1], 0xBEEF, frame.data());
    EXPECT_EQ(frame[0], 0xBE);
    EXPECT_EQ(frame[1], 0xEF);
}

// The result is ignored; the test passes unless a read goes past the buffer.
TEST(Commands, LayoutMatchesReadsNothingPastTheData)
{
    // Every prefix of a long buffer, for every layout: the sanitizers catch any read past it.
    for (const CommandInfo& info : CommandCatalogue()) {
        for (const DataLayout* layout : {&info.request, &info.reply}) {
            for (std::size_t n = 0; n <= 64; ++n) {
                // The fill value is n * 7 truncated to a byte; for example, n = 40 gives 280,
                // which becomes 24.
                std::vector<std::uint8_t> data(n, static_cast<std::uint8_t>(n * 7));
                if (n > 1)
                    data[1] = 0xFF;  // a large count field
                // An empty buffer is passed as a null pointer, so each layout must handle n == 0
                // without dereferencing anything.
                LayoutMatches(*layout, n ? data.data() : nullptr, n);
            }
        }
    }
}
