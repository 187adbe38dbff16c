/*
 * Handles the main frame's link timers 1 to 5 by id. These cover the 50 ms tick that drives the
 * soft timers, the port opening and its retries, the status polls followed by resource-report
 * requests, and the clock broadcasts. Every timer is set and killed through LinkShell(). Each
 * broadcast handler kills its own timer first and then sets it again with the next delay, so the
 * periods can differ from tick to tick. A successful opening starts the broadcast timer and reads
 * the two correction settings. The poll and clock counters are globals that the handlers count
 * down.
 */
#include "link/timers/LinkTimers.h"

#include "common/AppSettings.h"
#include "common/output/LogPalette.h"
#include "link/DeviceLink.h"
#include "link/LinkShell.h"
#include "link/LinkWindowsOpen.h"
#include "link/core/Commands.h"
#include "link/model/DeviceModel.h"
#include "link/timers/SoftTimers.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cstdlib>

LinkTimerState g_linkTimers;
// Only the test reset sets this back, so only the ticks after the first successful opening send
// polls.
std::uint8_t g_statusPollsLeft = 2;

namespace {

void SetFrameTimer(int id, int ms)
{
    LinkShell()->SetTimer(id, ms);
}

void KillFrameTimer(int id)
{
    LinkShell()->KillTimer(id);
}

bool PortOpen()
{
    return LinkShell()->IsPortOpen();
}

void ClosePort()
{
    LinkShell()->ClosePort();
}

int OpenPort(int showMessages)
{
    return LinkShell()->OpenPort(showMessages);
}

// A text read as a decimal number the way atoi reads it: blanks, a sign, the digits.
int LeadingNumber(const QString& text)
{
    const std::string s = text.toStdString();
    // atoi stops at the first character that is not a digit, so "1x" reads as 1 and a text with no
    // digits reads as 0.
    return std::atoi(s.c_str());
}

// What a successful opening sets up.
void OnPortOpened()
{
    const std::shared_ptr<class LinkShell> shell = LinkShell();
    // Nothing is set up unless the port is both configured and open.
    if (!shell->IsPortConfigured() || !PortOpen())
        return;
    const QString portText = shell->PortText();
    shell->SetPaneText(2, portText);
    shell->LogEvent(1, LOG_BLACK, LOG_WHITE, portText + QCoreApplication::translate("CMainFrame", " Open  port success. "), 1);
    SetFrameTimer(TIMER_BROADCASTS, FIRST_POLL_MS);
    // ":30" is appended to the stored correction time, so "07:15" becomes "07:15:30".
    g_linkTimers.correctionTime = settings::ReadSetting("CORRECTIONTIMEIF", "") + QStringLiteral(":30");
    shell->SetCorrectionTime(g_linkTimers.correctionTime);
    // A non-zero setting schedules three clock broadcasts, the first one 30 s after the opening.
    if (LeadingNumber(settings::ReadSetting("CORRECTIONTIMEOPENSOFT", "0")) != 0) {
        g_linkTimers.clockBroadcastsLeft = CLOCK_REPEATS;
        SetFrameTimer(TIMER_CLOCK, CLOCK_AT_OPENING_MS);
    }
}

// Timers 3 and 5.
void OnPortTimer(int id)
{
    // The timer that fired is not killed here, so its next tick (timer 3 periodic, timer 5
    // likewise) finds the port closed and reopens it.
    if (PortOpen()) {
        // The port dialog saved new settings: close now, reopen at the next tick.
        ClosePort();
        return;
    }
    // Timer 3 kills both timers and opens with messages; timer 5 kills only itself and opens
    // silently.
    const bool withMessages = id == TIMER_OPEN_PORT;
    if (withMessages) {
        KillFrameTimer(TIMER_OPEN_PORT);
        KillFrameTimer(TIMER_RETRY_PORT);
    } else {
        KillFrameTimer(TIMER_RETRY_PORT);
    }
    // A failed opening closes the port and arms timer 5, so silent retries go on every 5 s until
    // one succeeds.
    if (!OpenPort(withMessages ? 1 : 0)) {
        ClosePort();
        SetFrameTimer(TIMER_RETRY_PORT, RETRY_PORT_MS);
        return;
    }
    OnPortOpened();
}

void OnBroadcastTimer()
{
    KillFrameTimer(TIMER_BROADCASTS);
    if (g_statusPollsLeft > 0) {
        --g_statusPollsLeft;
        // With 2 polls left, the first tick leaves 1 and sets the next tick to 6000 - 100 = 5900
        // ms; the second tick leaves 0 and switches to the resource-report period.
        SetFrameTimer(TIMER_BROADCASTS,
                      g_statusPollsLeft > 0 ? 6000 - 100 * g_statusPollsLeft : ResourceReportPeriodMs());
        BroadcastStatusPoll();
        return;
    }
    SetFrameTimer(TIMER_BROADCASTS, ResourceReportPeriodMs());
    // The period is kept even when the minutes are 0, so the timer keeps ticking but sends
    // nothing.
    if (LinkShell()->ResourceReportMinutes() != 0)
        BroadcastResourceReportRequest();
}

void OnClockTimer()
{
    KillFrameTimer(TIMER_CLOCK);
    if (g_linkTimers.clockBroadcastsLeft > 0) {
        --g_linkTimers.clockBroadcastsLeft;
        // From 2 left, the ticks set 3900 ms and then 4000 ms; the third tick sets nothing, so the
        // timer stays killed.
        SetFrameTimer(TIMER_CLOCK, 4000 - 100 * g_linkTimers.clockBroadcastsLeft);
    }
    // A broadcast goes out on every tick, including the last one.
    BroadcastClock();
}

void Broadcast(std::uint8_t command, const std::uint8_t* data, std::uint8_t length)
{
    // Every broadcast goes to all buses and addresses, with time-out 0 and no log text.
    Link().Send(MakeRequest(BUS_ALL, ADDRESS_ALL, command, std::span<const std::uint8_t>(data, length),
                            PURPOSE_BROADCAST, 0));
}

} // namespace

int ResourceReportPeriodMs()
{
    const std::shared_ptr<class LinkShell> shell = LinkShell();
    // Only the low byte of the minutes counts. For example, 5 minutes and a random value of 130
    // give (300 + 10 + 20) × 1000 = 330000 ms.
    const int minutes = shell->ResourceReportMinutes() & 0xFF;
    const int r = shell->Random();
    return (minutes * 60 + r % 60 + 20) * 1000;
}

bool OnLinkTimer(int id)
{
    switch (id) {
    case TIMER_SOFT_TICK:
        TickSoftTimers();
        return true;
    case TIMER_BROADCASTS:
        OnBroadcastTimer();
        return true;
    case TIMER_OPEN_PORT:
    case TIMER_RETRY_PORT:
        OnPortTimer(id);
        return true;
    case TIMER_CLOCK:
        OnClockTimer();
        return true;
    default:
        // Any other id is left for the caller to handle.
        return false;
    }
}

void StartLinkTimers()
{
    SetFrameTimer(TIMER_SOFT_TICK, SOFT_TICK_PERIOD_MS);
    SetFrameTimer(TIMER_OPEN_PORT, OPEN_PORT_PERIOD_MS);
}

void BroadcastStatusPoll()
{
    static const std::uint8_t data[2] = {0xFF, 0xFF};
    Broadcast(CMD_STATUS_POLL, data, sizeof data);
}

void BroadcastResourceReportRequest()
{
    // Nothing is sent while the update dialog is open, but timer 2 keeps its period.
    if (LinkWindowsOpen().updateDialog)
        return;
    static const std::uint8_t data[7] = {0xFF, 0xFF, 0, 0, 0, 0, 0};
    Broadcast(CMD_INPUT_PARAMETERS, data, sizeof data);
}

void ClockBroadcastData(const QDateTime& localTime, std::uint8_t out[7])
{
    const QDate d = localTime.date();
    const QTime t = localTime.time();
    // Only the last two digits of the year are sent.
    out[0] = static_cast<std::uint8_t>(d.year() % 100);
    out[1] = static_cast<std::uint8_t>(d.month());
    out[2] = static_cast<std::uint8_t>(d.day());
    out[3] = static_cast<std::uint8_t>(t.hour());
    out[4] = static_cast<std::uint8_t>(t.minute());
    out[5] = static_cast<std::uint8_t>(t.second());
    // Sunday, which Qt numbers 7, becomes 0; Monday to Saturday keep 1 to 6.
    out[6] = static_cast<std::uint8_t>(d.dayOfWeek() % 7);  // Qt: 1 Monday .. 7 Sunday
}

void BroadcastClock()
{
    std::uint8_t data[7];
    ClockBroadcastData(LinkShell()->Now(), data);
    Broadcast(CMD_SET_CLOCK, data, sizeof data);
}

void StartClockCorrection()
{
    // These are the same three broadcasts as at an opening, but the first one comes after 300 ms.
    g_linkTimers.clockBroadcastsLeft = CLOCK_REPEATS;
    SetFrameTimer(TIMER_CLOCK, CLOCK_CORRECTION_MS);
}

void OnCorrectionTime()
{
    StartClockCorrection();
}

void OnRefreshStatus()
{
    // The countdowns are reset before the poll goes out.
    SetAllCountdowns(LIVENESS_RECHECK);
    BroadcastStatusPoll();
}

void ResetLinkTimersForTests()
{
    g_linkTimers = LinkTimerState{};
    g_statusPollsLeft = 2;
    // The soft timers are cleared as well, so a test starts with no armed slot.
    for (SoftTimer& t : g_softTimers)
        t = SoftTimer{};
}
