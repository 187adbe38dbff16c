#pragma once
// What the link library needs of the program above it: the main frame's logs, status bar,
// timers and link options, the port dialog, the project database's version store and
// resource names, and the device tree's root text. The program installs its shell once at
// start-up (app/Wiring.cpp); tests install a fake of their own. Until one is installed,
// LinkShell() is a shell without a main frame: nothing logged or shown, no timer runs, no
// option is on, the root text "Devices".
//
// The shell is held shared: LinkShell()->Call() keeps the shell it took alive until the call
// returns, so a shell may be replaced while the link threads run. Every call of an installed
// shell must be callable from any thread.
#include <QDateTime>
#include <QString>

#include <cstdint>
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

class LinkShell {
public:
    virtual ~LinkShell() = default;

    // ---- the main frame's logs (newLine 0 appends to the last line)
    // A line of the Output list, then the Output tab to the front.
    virtual void LogOutput(int newLine, int text, int back, const QString& line) = 0;
    // A line of the Output list, no tab switch.
    virtual void AddOutputLine(int newLine, int text, int back, const QString& line) = 0;
    // A line of the Logs list; show non-zero brings the Logs tab to the front.
    virtual void LogEvent(int newLine, int text, int back, const QString& line, int show) = 0;
    // A Logs line of the upgrade or test dialog, black on white, the Logs tab to the front.
    virtual void LogDialogEvent(const QString& line) = 0;
    // A line of the Capture list (the list adds the time stamp).
    virtual void LogCapture(const QString& line) = 0;

    // ---- the main frame's status bar and link options
    // A status-bar pane's text in the normal colour.
    virtual void SetPaneText(int pane, const QString& text) = 0;
    // Status-bar pane 2: "Port close" in red.
    virtual void ShowPortClosed() = 0;
    // After each send and each time-out.
    virtual void RefreshDataExchange() = 0;
    // The options were read again (LoadCommOptions).
    virtual void CommOptionsLoaded(const CommOptions& options) = 0;
    // The frame's copies of LOGDISPLAYINPUTLOG and RESOURSREPORTEVENTIME.
    virtual bool LogInputEvents() = 0;
    virtual int ResourceReportMinutes() = 0;
    // The frame's correction time, set at each port opening.
    virtual void SetCorrectionTime(const QString& text) = 0;

    // ---- the main frame's timers: Windows-style, periodic until killed; setting a running
    // timer restarts it. The time seam: tests drive them on a clock of their own.
    virtual void SetTimer(int id, int ms) = 0;
    virtual void KillTimer(int id) = 0;

    // ---- the port: the port dialog, run modally; the opening, closing and state are the
    // link's own (link/UdpPort.h) unless a test's shell answers them.
    virtual void RunPortDialog() = 0;
    virtual int OpenPort(int showMessages);
    virtual void ClosePort();
    virtual bool IsPortOpen();
    virtual bool IsPortConfigured();
    // "%s:%d" of the PC's address and the link's port.
    virtual QString PortText();

    // ---- the project database and the device tree
    // A controller's or bus controller's new version text in MachineTab.
    virtual void StoreVersion(const QString& ctrId, const QString& versionText) = 0;
    // The resource's name in the project.
    virtual QString ResourceName(std::uint8_t bus, std::uint8_t master, std::uint8_t slave, std::uint8_t resource) = 0;
    // The device tree's root text.
    virtual QString DeviceTreeRootText() = 0;

    // ---- sources: rand() and the PC's local time unless a test's shell answers them
    virtual int Random();
    virtual QDateTime Now();
};

// nullptr: back to the shell without a program. Returns the shell installed before (nullptr
// for that one).
std::shared_ptr<LinkShell> SetLinkShell(std::shared_ptr<LinkShell> shell);
// The shell in force (never null).
std::shared_ptr<LinkShell> LinkShell();

// One line appended to the Output list's last line (black text, then the Output tab to the
// front). Callable from any thread.
void LogToOutput(int back, const QString& line);
