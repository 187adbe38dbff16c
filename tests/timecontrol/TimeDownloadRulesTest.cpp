// The time download's decisions without a window: the mode of a table id, the slot rule,
// which replies count, and what replies and time-outs write.
#include "timecontrol/TimeDownloadRules.h"

#include "link/core/Commands.h"

#include <gtest/gtest.h>

#include <vector>

using namespace timedownload;

// A 'T' prefix gives a timing table of kind 1 and an 'S' prefix a sequence table of kind 2, with
// the number read from the digits that follow. A bare "S" keeps sequence mode with number 0. Both
// root names and the empty id fall to calendar mode, with kind 1 for the English root and 0 for
// the other two.
TEST(TimeDownloadRules, ModesOfTableIds)
{
    const struct {
        const char* id;
        int number, kind;
        DownloadMode mode;
    } cases[] = {
        {"T3", 3, 1, DownloadMode::TimingTable},     {"T7", 7, 1, DownloadMode::TimingTable},
        {"S5", 5, 2, DownloadMode::SequenceTable},   {"S11", 11, 2, DownloadMode::SequenceTable},
        {"TimingControl", 0, 1, DownloadMode::Calendar}, {"定时控制", 0, 0, DownloadMode::Calendar},
        {"", 0, 0, DownloadMode::Calendar},          {"S", 0, 2, DownloadMode::SequenceTable},
    };
    for (const auto& c : cases) {
        // Every case checks all three fields of the choice, so a wrong kind is caught even when
        // the mode is right.
        const TableChoice t = ChoiceOfTableId(QString::fromUtf8(c.id));
        EXPECT_EQ(t.number, c.number) << c.id;
        EXPECT_EQ(t.kind, c.kind) << c.id;
        EXPECT_EQ(t.mode, c.mode) << c.id;
    }
}

// The slot text is read as '|'-separated entries numbered from 1, and the result is the number of
// the entry that equals the id: "S3|S0|S5|S0|" with "S5" gives 3. The match is exact, so "S11"
// does not hold "S1", and no match or empty text gives 0.
TEST(TimeDownloadRules, SlotOfATableInTheSlotText)
{
    const struct {
        const char* slotText;
        const char* id;
        int slot;
    } cases[] = {
        {"S3|S0|S5|S0|", "S5", 3}, {"S5|S0|S0|S0|", "S5", 1}, {"S0|S0|S0|S5|", "S5", 4},
        {"S5|S0|S5|S0|", "S5", 3},  // held twice: the later slot
        {"S11|S0|S0|S0|", "S1", 0}, {"S0|S0|S0|S0|", "S5", 0}, {"", "S5", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SlotOfTable(QString::fromLatin1(c.slotText), QString::fromLatin1(c.id)), c.slot) << c.slotText << " " << c.id;
}

// The reply's source has the bus in its high byte and the controller in its low byte, and both
// must equal the device asked: 0x0102 is bus 1, controller 2. Bus 32 is refused even when the
// source matches.
TEST(TimeDownloadRules, OnlyTheAddressedDeviceOnABusBelow32Counts)
{
    EXPECT_TRUE(ReplyCounts(0x007E, 0, 126));
    EXPECT_TRUE(ReplyCounts(0x0102, 1, 2));
    EXPECT_FALSE(ReplyCounts(0x0003, 0, 2));  // another controller of the bus
    EXPECT_FALSE(ReplyCounts(0x017E, 0, 126));
    EXPECT_FALSE(ReplyCounts(0x207E, 32, 126));
}

// Each row gives a command and its reply data, and the full outcome expected: whether the reply is
// accepted, the list column and cell text it writes (-1 and empty when none), the log text and
// whether it counts as a failure.
TEST(TimeDownloadRules, RepliesWriteCellsAndLogTexts)
{
    using B = std::vector<std::uint8_t>;
    const struct {
        const char* what;
        std::uint8_t command;
        B data;
        bool sequence;
        bool accepted;
        int column;
        const char* cell;
        const char* log;
        bool failure;
    } cases[] = {
        {"query", CMD_QUERY_TABLE, {'Y', 32, 20, 0}, false, true, 9, "32", "OK. The maximum =32，available =20", false},
        {"query of a running slot", CMD_QUERY_TABLE, {'Y', 40, 37, 1}, true, true, 9, "40",
         "OK. The maximum =40，available =37,State = ON.", false},
        {"query of a stopped slot", CMD_QUERY_TABLE, {'Y', 40, 37, 0}, true, true, 9, "40",
         "OK. The maximum =40，available =37,State = OFF.", false},
        {"query refused", CMD_QUERY_TABLE, {'N', 32, 20, 0}, false, false, -1, "", "Falise.", true},
        {"query of all slots", CMD_QUERY_TABLE, {'Y', 40, 37, 0, 40, 40, 0}, false, false, -1, "", "Falise.", true},
        {"clear", CMD_CLEAR_TABLE, {'Y', 32}, false, true, -1, "", "OK. The maximum =32.", false},
        {"month", CMD_WRITE_CALENDAR_MONTH, {'Y'}, false, true, -1, "", "OK.", false},
        {"month refused", CMD_WRITE_CALENDAR_MONTH, {'N'}, false, false, -1, "", "Falise.", true},
        {"clear one byte short", CMD_CLEAR_TABLE, {'Y'}, false, false, -1, "", "Falise.", true},
        {"state refused", CMD_TIMING_CONTROL_STATE, {'N', 1}, false, false, -1, "", "Falise.", true},
        {"read clock without data", CMD_READ_CLOCK, {}, false, false, -1, "", "Falise.", true},
        {"set clock refused", CMD_SET_CLOCK, {'N'}, false, false, -1, "", "Falise.", true},
        {"state on", CMD_TIMING_CONTROL_STATE, {'Y', 1}, false, true, 8, "ON", "OK.State=ON", false},
        {"state off", CMD_TIMING_CONTROL_STATE, {'Y', 0}, false, true, 8, "OFF", "OK.State=OFF", false},
        {"read clock", CMD_READ_CLOCK, {'Y', 24, 5, 17, 13, 45, 9, 5}, false, true, 9,
         "2024/05/17 13:45:09 Friday", "OK.Time =2024/05/17 13:45:09 Friday", false},
        {"set clock", CMD_SET_CLOCK, {'Y'}, false, true, -1, "", "OK.", false},
        {"write", CMD_WRITE_TABLE_ENTRIES, {'Y', 4, 28}, false, true, -1, "", "OK. Write =4,available =28.", false},
        {"write refused", CMD_WRITE_TABLE_ENTRIES, {'N', 0, 0}, false, true, -1, "", "Falise. Write =0,available =0.", true},
        {"write of another length", CMD_WRITE_TABLE_ENTRIES, {'Y', 4}, false, false, -1, "", "Falise.", true},
        {"another command", CMD_READ_VERSION, {'Y', 3}, false, false, -1, "", "", false},
    };
    for (const auto& c : cases) {
        // The flag before last marks a sequence table, which adds the ",State = ON." or "OFF."
        // ending to a query's text; the last flag picks the language and is false for all of these
        // cases.
        const ReplyOutcome o = OutcomeOfReply(c.command, c.data.data(), static_cast<int>(c.data.size()), c.sequence, false);
        EXPECT_EQ(o.accepted, c.accepted) << c.what;
        EXPECT_EQ(o.column, c.column) << c.what;
        EXPECT_EQ(o.cell, QString::fromUtf8(c.cell)) << c.what;
        EXPECT_EQ(o.logText, QString::fromUtf8(c.log)) << c.what;
        EXPECT_EQ(o.failure, c.failure) << c.what;
    }
    // A write reply of three bytes is accepted even when refused, but is a failure. The same
    // refusal with the language flag set gives the other language's text, still with the two
    // counts from the reply.
    const B refused = {'N', 0, 5};
    EXPECT_EQ(OutcomeOfReply(CMD_WRITE_TABLE_ENTRIES, refused.data(), 3, false, true).logText,
              QString::fromUtf8("失败. 本次成功写入信息=0,剩余信息数量=5."));
}

// Time-outs empty the same column the matching reply would fill, 9 for a table query or clock read
// and 8 for the state, and -1 for commands whose replies only log.
TEST(TimeDownloadRules, TimeoutsEmptyTheirColumn)
{
    EXPECT_EQ(TimeoutColumn(CMD_QUERY_TABLE), 9);
    EXPECT_EQ(TimeoutColumn(CMD_READ_CLOCK), 9);
    EXPECT_EQ(TimeoutColumn(CMD_TIMING_CONTROL_STATE), 8);
    EXPECT_EQ(TimeoutColumn(CMD_WRITE_CALENDAR_MONTH), -1);
    EXPECT_EQ(TimeoutColumn(CMD_WRITE_TABLE_ENTRIES), -1);
}
