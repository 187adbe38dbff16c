#pragma once
// The controller firmware upgrade as a worker that needs no window: the file checks, the
// phases detect, data, check and reboot, and the wait for the controllers' reports of their
// new firmware. The dialog (CDeviceUpdataDlg) hands it the ticked controllers and shows what
// it reports; the reply handler of purpose 454 and the 0x34 hook feed UpgradeReplies, which
// signals the worker through the upgrade event.
#include "link/core/Records.h"

#include <QCoreApplication>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace platform { class AutoResetEvent; }

// Worker states as the dialog receives them.
enum UpgradeState : int {
    UPGRADE_STATE_FILE_ERROR = -1,
    UPGRADE_STATE_ENDED = 0,      // time-out or failure
    UPGRADE_STATE_COMPLETE = 1,   // every ticked controller reported
    UPGRADE_STATE_PROGRESS = 2,
};

// Background colours of the Version cell (0x00BBGGRR).
inline constexpr std::uint32_t UPGRADE_CELL_DETECTED = 0x00FFFF;  // yellow
inline constexpr std::uint32_t UPGRADE_CELL_SILENT = 0x0000FF;    // red
inline constexpr std::uint32_t UPGRADE_CELL_UPGRADED = 0x00FF00;  // green

// Fixed protocol delays (ms).
inline constexpr int UPGRADE_BROADCAST_PAUSE_MS = 150;
inline constexpr int UPGRADE_STEP_PAUSE_MS = 10;
inline constexpr int UPGRADE_REBOOT_PAUSE_MS = 100;
inline constexpr int UPGRADE_FINAL_WAIT_MS = 100000;
inline constexpr int UPGRADE_TRIES = 3;

// One ticked list row.
struct UpgradeTarget {
    int row = 0;
    std::uint8_t master = 0;
    QString id;  // "B%dM%d"
};

// What the replies and reports of one upgrade count. Shared by the worker thread and the
// handlers on the user-interface thread.
class UpgradeReplies {
    Q_DECLARE_TR_FUNCTIONS(CDeviceUpdataDlg)
public:
    explicit UpgradeReplies(platform::AutoResetEvent& event) : event_(event) {}

    // From the start of an upgrade until the list is refilled.
    void SetActive(bool active);
    bool Active() const { return active_.load(); }
    // The ticked controllers of the upgrade (bus and masters).
    void SetTargets(std::uint8_t bus, const std::vector<UpgradeTarget>& targets);
    // Only replies from this address count (-1: none).
    void ExpectFrom(int address) { expected_.store(address); }

    int Responses() const { return responses_.load(); }
    void ResetResponses() { responses_.store(0); }
    // Distinct controllers that reported their new firmware since SetTargets.
    int Reported() const;

    // Purpose 454. True when it set the event.
    bool OnDeviceReply(const ReplyRecord* reply);
    // Every 0x34 report. Returns the rows whose Version cell turns green with the version text
    // (empty when the report does not count).
    struct VersionCell { int row; QString text; };
    std::vector<VersionCell> OnVersionReport(const ReplyRecord* reply);

    platform::AutoResetEvent& Event() { return event_; }

private:
    platform::AutoResetEvent& event_;
    std::atomic<bool> active_{false};
    std::atomic<int> expected_{-1};
    std::atomic<int> responses_{0};
    mutable std::mutex mutex_;
    std::uint8_t bus_ = 0;
    std::vector<UpgradeTarget> targets_;
    std::set<QString> reported_;
};

// Everything the worker needs from outside besides the link (its requests of purpose 454 go
// through Link()): the dialog, or a test in its place. Every call is made on the worker thread.
class UpgradeView {
public:
    virtual ~UpgradeView() = default;
    // The upgrade's state, status text and percent; returns once they are shown.
    virtual void State(int state, const QString& status, const QString& percentText, int percent) = 0;
    // A Version cell's background.
    virtual void Cell(int row, std::uint32_t colour) = 0;
    // A line for the Logs list (black on white, tab to the front).
    virtual void LogEvent(const QString& line) = 0;
    // A file error's message.
    virtual void Message(const QString& text) = 0;
    // The time seam: every delay and wait goes through it (ms -> ms).
    virtual int Scale(int ms) { return ms; }
};

struct UpgradeJob {
    std::string path;
    std::uint8_t deviceType = 0;
    std::uint8_t bus = 0;
    std::vector<UpgradeTarget> targets;  // ticked rows in list order
    int comTimeoutMs = 1000;
};

class UpgradeWorker {
    Q_DECLARE_TR_FUNCTIONS(CDeviceUpdataDlg)
public:
    // view must outlive the worker.
    UpgradeWorker(UpgradeJob job, UpgradeReplies& replies, UpgradeView& view, std::function<bool()> shouldRun);

    void SetShouldRun(std::function<bool()> shouldRun) { shouldRun_ = std::move(shouldRun); }
    // The whole upgrade; returns the final state.
    int Run();

    // "response %d,if successful , please view the log and device version number ."
    static QString ResponseText(int responses);

private:
    bool Running() const { return !shouldRun_ || shouldRun_(); }
    int Scaled(int ms) const { return view_.Scale(ms); }
    void Sleep(int ms) const;
    bool WaitEvent(int ms) const;
    void Report(int state);
    void SetStatus(const QString& text);
    // A phase the device did not answer: why is added to the status, the run ends there.
    int EndUnanswered(const QString& why);
    // The bar's percent and its "n%" text.
    void SetPercent(int percent);
    void Send(std::uint16_t destination, std::uint8_t command, const std::vector<std::uint8_t>& data,
              int timeoutMs);
    int FileError(const QString& text);
    // A one-controller phase with three tries, or the broadcast form with several.
    enum class PhaseResult { Ok, Silent, Stopped };
    PhaseResult SingleOrAll(std::uint8_t command, const std::vector<std::uint8_t>& data, bool resetResponses);

    UpgradeJob job_;
    UpgradeReplies& replies_;
    UpgradeView& view_;
    std::function<bool()> shouldRun_;
    std::vector<std::uint8_t> image_;
    std::uint8_t crcHigh_ = 0, crcLow_ = 0;
    QString status_;
    QString percentText_;
    int percent_ = 0;
};
