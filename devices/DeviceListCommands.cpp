/*
 * Turns a device-list command into what one row sends, and a device's answer bytes into display
 * text. AcceptedLevels gives the row levels a command's worker takes. PlanRow checks the row's
 * level against that list, picks the kRows line by command and by whether the row is gear (level
 * 3), turns the line's multiples of T into milliseconds and adds the payload. ParseRowTarget makes
 * the DeviceTarget that PlanRow reads from a row's ID text. The text helpers are independent, keep
 * no state and need no window.
 */
#include "devices/DeviceListCommands.h"

#include "devices/DeviceTreeLogic.h"
#include "link/core/Commands.h"

#include <QCoreApplication>

#include <algorithm>

namespace devlist {
namespace {

// Every text here, including the log texts of kRows, is looked up in the "CDriverListView"
// translation context.
QString Tr(const char* text)
{
    return QCoreApplication::translate("CDriverListView", text);
}

// A command and the gear flag together are the lookup key, and the first matching line is used;
// only CheckStatus and ReadVersion have both a gear line and a non-gear line. sendT and waitT are
// multiples of the reply time-out T, not milliseconds.
struct CommandRow {
    Command command;
    bool gear;  // the row of level 3
    std::uint8_t code;
    int kind;
    int sendT;  // send time-out and worker wait, in T
    int waitT;
    const char* log;
};

// One line per command and level kind, as the list sends them.
const CommandRow kRows[] = {
    {Command::CheckStatus, false, CMD_READ_STATUS, 39, 1, 2, ">Read status... "},
    {Command::CheckStatus, true, CMD_READ_GEAR_REGISTERS, GEAR_REGISTER_STATUS, 1, 2, ">Read status... "},
    {Command::ReadVersion, false, CMD_READ_VERSION, 38, 1, 2, ">Read vertion ... "},
    {Command::ReadVersion, true, CMD_READ_GEAR_REGISTERS, GEAR_REGISTER_VERSION, 1, 2, ">Read vertion ... "},
    {Command::QueryGroup, true, CMD_READ_GEAR_REGISTERS, GEAR_REGISTER_GROUPS, 1, 2, ">Read group... "},
    {Command::ReadTime, false, CMD_READ_CLOCK, 41, 1, 2, ">Read time ... "},
    {Command::CheckManagementControl, false, CMD_QUERY_LINK_STORE, 82, 1, 2, ">Query LinkMessage ... "},
    {Command::CheckSequenceControl, false, CMD_QUERY_TABLE, 19, 3, 4, ">Check Sequence ... "},
    {Command::CheckTimingControl, false, CMD_TIMING_CONTROL_STATE, 21, 3, 4, ">Check Time Control ... "},
    {Command::CorrectionTime, false, CMD_SET_CLOCK, 40, 1, 2, ">Set time ... "},
    {Command::ClearManagementData, false, CMD_DELETE_LINK, 81, 3, 4, ">Clear LinkMessage ... "},
    {Command::ResetDevice, false, CMD_RESET_DEVICE, 35, 1, 2, ">Reset ... "},
    {Command::RestoreDefaults, false, CMD_RESTORE_DEFAULTS, 36, 5, 6, ">Restore the default values settings... "},
};

} // namespace

// For example, CheckStatus started on a list of level 2 accepts {1, 2}, and started on level 3
// accepts {3}. The default case covers ReadTime, CheckManagementControl, CorrectionTime,
// ClearManagementData, ResetDevice and RestoreDefaults.
std::vector<int> AcceptedLevels(Command command, int startLevel)
{
    switch (command) {
    case Command::CheckStatus:
    case Command::ReadVersion:
        if (startLevel < 3)
            return {1, 2};
        return {3};
    case Command::QueryGroup:
        return {3};
    case Command::CheckSequenceControl:
        return {2};
    case Command::CheckTimingControl:
        return {1};
    default:
        return {1, 2};
    }
}

std::optional<RowRequest> PlanRow(Command command, const std::vector<int>& accepted, const DeviceTarget& target,
                                  int T, const QDateTime& now)
{
    const int level = int(target.level);
    // A row whose level is not accepted gets no request, so the worker skips it.
    if (std::find(accepted.begin(), accepted.end(), level) == accepted.end())
        return std::nullopt;
    const bool gear = level == 3;
    const auto row = std::find_if(std::begin(kRows), std::end(kRows),
                                  [&](const CommandRow& r) { return r.command == command && r.gear == gear; });
    // An accepted level with no kRows line also gives no request, for example QueryGroup on a
    // level-1 row.
    if (row == std::end(kRows))
        return std::nullopt;
    RowRequest r;
    r.command = row->code;
    r.requestKind = row->kind;
    // With T = 500, RestoreDefaults (5, 6) gets a 2500 ms send time-out and a 3000 ms wait.
    r.sendTimeoutMs = row->sendT * T;
    r.waitMs = row->waitT * T;
    r.logText = Tr(row->log);
    if (gear) {
        // Every gear request reads one register: the slave number, the register (the line's kind),
        // then 0 and 1. For example, the status of slave 5 sends {5, 74, 0, 1}.
        r.data = {target.slave, static_cast<std::uint8_t>(row->kind), 0, 1};
        return r;
    }
    // Controller commands that are not listed here (CheckStatus, ReadVersion, ReadTime,
    // CheckManagementControl, ResetDevice) send empty data.
    switch (command) {
    case Command::CheckSequenceControl:
        r.data = {0};
        break;
    case Command::CheckTimingControl:
        r.data = {2};
        break;
    case Command::CorrectionTime: {
        const QDate d = now.date();
        const QTime t = now.time();
        // Qt numbers the weekdays Monday 1 to Sunday 7, so % 7 gives Sunday 0 and keeps Monday to
        // Saturday as 1 to 6, the range that ClockText reads back.
        r.data = {static_cast<std::uint8_t>(d.year() % 100), static_cast<std::uint8_t>(d.month()),
                  static_cast<std::uint8_t>(d.day()),        static_cast<std::uint8_t>(t.hour()),
                  static_cast<std::uint8_t>(t.minute()),     static_cast<std::uint8_t>(t.second()),
                  static_cast<std::uint8_t>(d.dayOfWeek() % 7)};  // Sunday 0
        break;
    }
    case Command::ClearManagementData:
        r.data = {1, 0, 0, 0};
        break;
    case Command::RestoreDefaults:
        r.data = {0};
        break;
    default:
        break;
    }
    return r;
}

// Only level 3 keeps the slave number from ParseRowId. Every lower level gets SLAVE_NONE, even
// when the parser filled the slave.
DeviceTarget ParseRowTarget(const QString& id)
{
    DeviceTarget t;
    std::uint8_t bus = 0, master = 0, slave = 0;
    const int level = devtree::ParseRowId(id, &bus, &master, &slave);
    t.level = static_cast<DeviceLevel>(level);
    if (level == 0) {
        t.bus = TARGET_ALL_BUSES;
        t.master = DEVICE_ALL_MASTERS;
        t.slave = SLAVE_NONE;
        return t;
    }
    t.bus = bus;
    t.master = master;
    t.slave = level == 3 ? slave : SLAVE_NONE;
    return t;
}

QString ControllerStatusText(std::uint8_t status)
{
    // Bits 0 to 3 each add a text and higher bits are ignored. For example, 0x05 gives "Status =
    // Busy/Scan slave".
    QString text = (status & 0x01) ? Tr("Status = Busy") : Tr("Status = Idle");
    if (status & 0x02)
        text += Tr("/Debug mode");
    if (status & 0x04)
        text += Tr("/Scan slave");
    if (status & 0x08)
        text += Tr("/Lock.");
    return text;
}

QString ClockText(const std::uint8_t* b, int pcYear)
{
    static const char* const days[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                       "Thursday", "Friday", "Saturday"};
    // Any weekday byte outside 1 to 6, including 0 and 7, shows Sunday. b must hold at least 7
    // bytes.
    const int weekday = (b[6] >= 1 && b[6] <= 6) ? b[6] : 0;
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    // The century is the first two digits of pcYear, followed by the year byte padded to two
    // digits; each other field is also padded to two digits.
    return Tr("Time=") + QString::number(pcYear).left(2) + two(b[0]) + QLatin1Char('/') + two(b[1]) +
           QLatin1Char('/') + two(b[2]) + QLatin1Char(' ') + two(b[3]) + QLatin1Char(':') + two(b[4]) +
           QLatin1Char(':') + two(b[5]) + QLatin1Char(' ') + Tr(days[weekday]);
}

QString SequenceText(const std::uint8_t* data, int length)
{
    if (length < 4)
        return QString();
    QString text;
    // data[0] is skipped and each entry takes 3 bytes (space, available, state). For example,
    // length 7 gives entries from bytes 1–3 and 4–6; leftover bytes that do not fill an entry are
    // dropped.
    const int n = (length - 1) / 3;
    for (int i = 1; i <= n; ++i) {
        text += Tr("Sequence %1 ").arg(i) + Tr("Space %1,Available %2").arg(data[3 * i - 2]).arg(data[3 * i - 1]) +
                (data[3 * i] != 0 ? Tr(",State = ON; ") : Tr(",Status = OFF; "));
    }
    return text;
}

QString JoinGroupText(std::uint16_t mask)
{
    QString text = Tr("Join group : ");
    // Bit g stands for group g. For example, mask 0x0009 gives "Join group : G0 G3 ", with a
    // trailing space.
    for (int g = 0; g < 16; ++g)
        if (mask & (1u << g))
            text += QStringLiteral("G%1 ").arg(g);
    return text;
}

QString GearStatusText(std::uint8_t s, std::uint8_t deviceType)
{
    // Any device type of 64 or above gets the fixed OK text and s is not read.
    if (deviceType >= 64)
        return Tr("Status = OK.");
    QString text;
    // Bits 0x01 and 0x10 read inverted: when set they show NO. Bit 0x40 is never shown.
    text += (s & 0x01) ? Tr("Ballast OK?=NO.") : Tr("Ballast OK?=YES.");
    text += (s & 0x02) ? Tr("/Lamp failure?=YES.") : Tr("/Lamp failure?=NO.");
    text += (s & 0x04) ? Tr("/Lamp On?=YES.") : Tr("/Lamp On?=NO.");
    text += (s & 0x08) ? Tr("/Limit errors?=YES.") : Tr("/Limit errors?=NO.");
    text += (s & 0x10) ? Tr("/Fade ready?=NO.") : Tr("/Fade ready?=YES.");
    text += (s & 0x20) ? Tr("/Reset?=YES.") : Tr("/Reset?=NO.");
    text += (s & 0x80) ? Tr("/Power failure?=YES.") : Tr("/Power failure?=NO.");
    return text;
}

} // namespace devlist
