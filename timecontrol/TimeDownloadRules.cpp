/*
 * Decides what the time download makes of a table id, a controller's slot text and a device reply,
 * and returns plain values for the device list and its log line. OutcomeOfReply turns a reply to
 * the command in flight into a cell and a log text; TimeoutColumn names the cell a missed reply
 * empties. Columns 8 and 9 are the list's active and data columns.
 */
#include "timecontrol/TimeDownloadRules.h"

#include "common/ChineseTwin.h"
#include "link/core/Commands.h"
#include "link/core/Records.h"
#include "timecontrol/TimeDownloadFrames.h"

namespace timedownload {

namespace {
constexpr int COLUMN_ACTIVE = 8;
constexpr int COLUMN_DATA = 9;
} // namespace

TableChoice ChoiceOfTableId(const QString& tableId)
{
    TableChoice c;
    unsigned value = 0;
    // Only the digits right after the first character count, kept to 16 bits then cut to a byte:
    // "T12" gives 12, "T300" gives 44.
    for (int i = 1; i < tableId.size() && tableId[i] >= QLatin1Char('0') && tableId[i] <= QLatin1Char('9'); ++i)
        value = (value * 10u + static_cast<unsigned>(tableId[i].unicode() - '0')) & 0xFFFFu;
    c.number = static_cast<std::uint8_t>(value);
    if (tableId.startsWith(QLatin1Char('T')))
        c.kind = 1;
    else if (tableId.startsWith(QLatin1Char('S')))
        c.kind = 2;
    // An "S" id is always a sequence table; otherwise number 0 (as in "T0" or an empty id) means
    // the calendar, any other number a timing table.
    if (c.kind == 2)
        c.mode = DownloadMode::SequenceTable;
    else
        c.mode = c.number == 0 ? DownloadMode::Calendar : DownloadMode::TimingTable;
    return c;
}

int SlotOfTable(const QString& slotText, const QString& tableId)
{
    const QString needle = tableId + QLatin1Char('|');
    QString rest = slotText;
    int cuts = 0;
    // Each pass cuts through the first bar while "id|" is still in the rest, so the count is the
    // id's last slot: "S5" in "S3|S0|S5|S0|" is cut three times, giving 3.
    while (!tableId.isEmpty() && rest.contains(needle)) {
        const int bar = rest.indexOf(QLatin1Char('|'));
        rest = rest.mid(bar + 1);
        ++cuts;
    }
    return cuts;
}

bool ReplyCounts(std::uint16_t source, std::uint8_t bus, std::uint8_t device)
{
    // The high byte of source is the bus, the low byte the device: bus 3, device 7 matches only
    // 0x0307.
    return (source >> 8) < 32 && source == ((static_cast<std::uint16_t>(bus) << 8) | device);
}

ReplyOutcome OutcomeOfReply(std::uint8_t command, const std::uint8_t* d, int length,
                            bool sequenceMode, bool chinese)
{
    ReplyOutcome o;
    // This first switch only sets the failure text for the dialog's own commands; any other
    // command returns a default outcome with no log text.
    switch (command) {
    case CMD_QUERY_TABLE:
    case CMD_CLEAR_TABLE:
    case CMD_WRITE_CALENDAR_MONTH:
    case CMD_SET_CLOCK:
    case CMD_TIMING_CONTROL_STATE:
    case CMD_READ_CLOCK:
    case CMD_WRITE_TABLE_ENTRIES:
        // The device's own answer that the step cannot take (refused, or of another length)
        // still ends its log line; the step waits on as for no answer (a month or a frame is
        // sent again).
        o.logText = ui::ChineseTwin(chinese, "Falise.", "失败.");
        o.failure = true;
        break;
    default:
        return o;
    }
    // Without data the failure text stays and the reply is not accepted.
    if (!d || length <= 0)
        return o;
    const bool yes = d[0] == REPLY_OK;
    const QString ok = ui::ChineseTwin(chinese, "OK.", "成功.");
    switch (command) {
    case CMD_QUERY_TABLE:
        if (length != 4 || !yes)
            return o;
        o.column = COLUMN_DATA;
        o.cell = QString::number(d[1]);
        o.logText = ok + QString::asprintf(chinese ? " 最大信息数量=%d，剩余信息数量=%d" : " The maximum =%d，available =%d",
                                           d[1], d[2]);
        if (sequenceMode)
            o.logText += d[3] ? ui::ChineseTwin(chinese, ",State = ON.", ",状态=开启.")
                              : ui::ChineseTwin(chinese, ",State = OFF.", ",状态=停止.");
        break;
    case CMD_CLEAR_TABLE:
        if (length != 2 || !yes)
            return o;
        o.logText = ok + QString::asprintf(chinese ? " 最大信息数量=%d." : " The maximum =%d.", d[1]);
        break;
    case CMD_WRITE_CALENDAR_MONTH:
    case CMD_SET_CLOCK:
        if (length != 1 || !yes)
            return o;
        o.logText = ok;
        break;
    case CMD_TIMING_CONTROL_STATE: {
        if (length != 2 || !yes)
            return o;
        const QString word = d[1] ? ui::ChineseTwin(chinese, "ON", "开启") : ui::ChineseTwin(chinese, "OFF", "停止");
        o.column = COLUMN_ACTIVE;
        o.cell = word;
        o.logText = ui::ChineseTwin(chinese, "OK.State=", "成功.状态=") + word;
        break;
    }
    case CMD_READ_CLOCK:
        if (length != 8 || !yes)
            return o;
        o.column = COLUMN_DATA;
        o.cell = ReadClockText(d, length, chinese);
        o.logText = ui::ChineseTwin(chinese, "OK.Time =", "成功.时间=") + o.cell;
        break;
    case CMD_WRITE_TABLE_ENTRIES:
        // A three-byte write reply is accepted whether or not the device says OK; only the failure
        // flag differs.
        if (length != 3)
            return o;
        o.logText = (yes ? ok : ui::ChineseTwin(chinese, "Falise.", "失败.")) +
                    QString::asprintf(chinese ? " 本次成功写入信息=%d,剩余信息数量=%d." : " Write =%d,available =%d.",
                                      d[1], d[2]);
        break;
    default:
        return o;
    }
    o.accepted = true;
    o.failure = command == CMD_WRITE_TABLE_ENTRIES && !yes;
    return o;
}

int TimeoutColumn(std::uint8_t command)
{
    // Only commands whose reply fills a cell have one to empty.
    switch (command) {
    case CMD_QUERY_TABLE:
    case CMD_READ_CLOCK:
        return COLUMN_DATA;
    case CMD_TIMING_CONTROL_STATE:
        return COLUMN_ACTIVE;
    default:
        return -1;
    }
}

} // namespace timedownload
