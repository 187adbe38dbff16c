#pragma once
// How the device link reaches the rest of the program: the main frame's log API and status
// bar, the port dialog, the device model's liveness and report handlers and the firmware
// upgrade dialog. Each part assigns its hooks when it comes up (the main frame when it is
// created, the device model when it is reset); an empty hook does nothing. Hooks may be
// called from the user-interface thread, the sender thread and worker threads, so they must
// be callable from any thread (the log API is).
#include "link/core/Records.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

// Palette indexes of the log colours the link uses.
inline constexpr int LINK_BLACK = 0;
inline constexpr int LINK_WHITE = 1;
inline constexpr int LINK_RED = 10;

// The four link options of the settings (LoadCommOptions).
struct CommOptions {
    int logInputEvents = 0;                 // LOGDISPLAYINPUTLOG non-zero
    int logTimedReads = 0;                  // TIMECHECKDISPLAYOUTPUT non-zero
    int timedReadsEnabled = 1;              // TIMECHECKRESOURENABLE not 0
    std::uint8_t resourceReportMinutes = 1; // RESOURSREPORTEVENTIME as 8 bits
};

struct LinkHost {
    using LogLine = std::function<void(int newLine, int text, int back, const QString& line)>;
    using Report = std::function<void(ReplyRecord* reply)>;

    // ---- main frame
    LogLine logOutput;      // Output list, then the Output tab to the front
    LogLine addOutputLine;  // Output list without a tab switch
    std::function<void(int newLine, int text, int back, const QString& line, int show)> logEvent;
    std::function<void(const QString& line)> logCapture;  // the line without its time stamp
    std::function<void()> showPortClosed;       // status-bar pane 2: "Port close" in red
    std::function<void()> refreshDataExchange;  // after each send and each time-out
    std::function<void(const CommOptions&)> commOptionsLoaded;

    // ---- application: the port dialog, run modally
    std::function<void()> runPortDialog;

    // ---- device model: liveness refresh of a bus controller (0x7E) or controller (0..31),
    // and the unsolicited reports
    std::function<void(std::uint8_t bus, std::uint8_t device)> refreshLiveness;
    Report startupReport;         // 0x34
    Report slavePresenceReport;   // 0x35
    Report resourceEventReport;   // 0x3A
    Report resourceValuesReport;  // 0x37

    // ---- the firmware upgrade dialog sees every 0x34 report first while it is open
    Report upgradeVersionHook;
};

// The hooks in force. Replacing them while the link threads run is allowed; a call that
// has already taken the old set finishes with it.
std::shared_ptr<const LinkHost> CurrentLinkHost();
void SetLinkHost(LinkHost host);
// Changes some hooks and keeps the others.
void UpdateLinkHost(const std::function<void(LinkHost&)>& change);
void ResetLinkHost();

// One line on the Output list through the hooks in force (black text, then the Output tab to
// the front); nothing without a log hook. Callable from any thread.
void LogToOutput(int back, const QString& line);
