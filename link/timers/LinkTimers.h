#pragma once
// The main frame's link timers 1 to 5, the periodic broadcasts, the clock correction and
// "One Click Refresh Status". Everything here runs on the user-interface thread.
//
//   timer 1  50 ms      soft timers (the liveness sweep every 60 s)
//   timer 2             status polls after the first opening, then resource-report requests
//   timer 3  1000 ms    port opening with messages (closes an open port first)
//   timer 4             clock broadcasts (three per correction)
//   timer 5  5000 ms    silent retries of a failed opening
//
// The timers are set and killed through LinkShell() (SetTimer / KillTimer): the main
// frame's timers in the program, a clock of their own in tests.
#include <QString>

#include <cstdint>

inline constexpr int TIMER_SOFT_TICK = 1;
inline constexpr int TIMER_BROADCASTS = 2;
inline constexpr int TIMER_OPEN_PORT = 3;
inline constexpr int TIMER_CLOCK = 4;
inline constexpr int TIMER_RETRY_PORT = 5;

inline constexpr int SOFT_TICK_PERIOD_MS = 50;
inline constexpr int OPEN_PORT_PERIOD_MS = 1000;
inline constexpr int PORT_REOPEN_MS = 500;        // after new port settings were saved
inline constexpr int RETRY_PORT_MS = 5000;
inline constexpr int FIRST_POLL_MS = 3000;        // after a successful opening
inline constexpr int CLOCK_AT_OPENING_MS = 30000;
inline constexpr int CLOCK_CORRECTION_MS = 300;
inline constexpr std::uint8_t CLOCK_REPEATS = 2;  // broadcasts after the first one

// The main frame's state of these timers.
struct LinkTimerState {
    std::uint8_t clockBroadcastsLeft = 0;  // clock broadcasts still to repeat after the next
    QString correctionTime;                // daily correction "%H:%M" + ":30"
};
extern LinkTimerState g_linkTimers;
// Status polls still to send; 2 at start and never reset: spent at the first opening.
extern std::uint8_t g_statusPollsLeft;

// CMainFrame::OnTimer for ids 1 to 5; false for any other id (the frame's own handling).
bool OnLinkTimer(int id);
// Arms timers 1 (50 ms) and 3 (1000 ms), as the main frame does when it is created.
void StartLinkTimers();

// The broadcasts: bus 255, destination 0x3F7F, purpose 128, time-out 0, no log text.
void BroadcastStatusPoll();
void BroadcastResourceReportRequest();  // nothing while the upgrade dialog is open
void BroadcastClock();
// The seven data bytes of the clock broadcast for a local time.
void ClockBroadcastData(const class QDateTime& localTime, std::uint8_t out[7]);

// Starts the three clock broadcasts: clockBroadcastsLeft := 2, timer 4 at 300 ms. Used by
// "One Click Correction time" and by the calendar view at the correction time.
void StartClockCorrection();
// Command 33135 ID_CORRECTION_TIME (CLightingApp::OnCorrectionTime).
void OnCorrectionTime();
// Command 32977 ID_REFRESH_STATUS (CMainFrame::OnRefreshStatus): every countdown := 3, then a status poll.
void OnRefreshStatus();

// The broadcast period of timer 2: (minutes x 60 + rand() % 60 + 20) x 1000 ms.
int ResourceReportPeriodMs();

// Tests: the state as at program start (timers, polls, soft timers).
void ResetLinkTimersForTests();
