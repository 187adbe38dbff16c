#pragma once
// The device list's commands as plain decisions: which rows a command accepts, what it sends
// for a row, and the texts its answers give. The view (DriverListView) runs them on its
// worker and writes the results; everything here can be called without a window.
#include "link/core/Address.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace devlist {

enum class Command {
    CheckStatus,
    ReadVersion,
    QueryGroup,
    ReadTime,
    CheckManagementControl,
    CheckSequenceControl,
    CheckTimingControl,
    CorrectionTime,
    ClearManagementData,
    ResetDevice,
    RestoreDefaults,
};

// The gear registers the list reads.
inline constexpr std::uint8_t GEAR_REGISTER_VERSION = 68;
inline constexpr std::uint8_t GEAR_REGISTER_GROUPS = 72;
inline constexpr std::uint8_t GEAR_REGISTER_STATUS = 74;

// The row levels a command's worker accepts. Check Status and Read Version pick their worker by
// the level of the rows shown when the command starts (below 3: bus controllers and controllers,
// else gear).
std::vector<int> AcceptedLevels(Command command, int startLevel);

// What one row sends.
struct RowRequest {
    std::uint8_t command = 0;
    int requestKind = 0;
    std::vector<std::uint8_t> data;
    int sendTimeoutMs = 0;
    int waitMs = 0;
    QString logText;  // the command's text, after the row's ID
};

// The request of command for a row of target's level; none when the worker does not accept that
// level. T is the reply time-out; now the PC's local time (the clock setting sends it).
std::optional<RowRequest> PlanRow(Command command, const std::vector<int>& accepted, const DeviceTarget& target,
                                  int T, const QDateTime& now);

// The row's target from its "ID" text, as the commands read it: the device list's ID rule, with
// level 0 giving bus 63 and master 127, and slave 255 below level 3.
DeviceTarget ParseRowTarget(const QString& id);

// ---- answer texts ----
// "Status = Busy"/"Status = Idle" and the flags of a controller's status byte.
QString ControllerStatusText(std::uint8_t status);
// "Time=20YY/MM/DD hh:mm:ss Weekday" of the 7 clock bytes (year % 100 .. weekday); the century
// comes from pcYear.
QString ClockText(const std::uint8_t* bytes, int pcYear);
// The entries of a sequence query's answer (data with its 'Y'); empty for fewer than 4 bytes.
QString SequenceText(const std::uint8_t* data, int length);
// "Join group : G0 G3 " of a group mask.
QString JoinGroupText(std::uint16_t mask);
// The gear status text of status byte s for a gear of deviceType.
QString GearStatusText(std::uint8_t s, std::uint8_t deviceType);
// The model status of a gear after a status answer s: the offline bit cleared, the failure bits
// of s added to those already set.
constexpr std::uint8_t GearStatusAfterAnswer(std::uint8_t status, std::uint8_t s)
{
    return static_cast<std::uint8_t>((status & ~0x40) | (s & 0x03));
}

} // namespace devlist
