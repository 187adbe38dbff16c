#pragma once
// CTimeDownload: the modal dialog "Time information  send to the device" (template 457). It
// sends the table the time tree has selected (a timing table, a sequence table, or the
// calendar of the timing root) to the checked devices, reads back their table space, timing
// state and clock, clears tables or the calendar, and switches timing control on or off.
// Each step runs on a worker of its own and walks every checked device before the next step
// of its chain starts.
#include "link/DeviceLink.h"
#include "link/core/Records.h"
#include "platform/WindowWorker.h"
#include "timecontrol/TimeDownloadFrames.h"
#include "timecontrol/TimeDownloadRules.h"

#include "platform/ModalDialogs.h"

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CXListctrl;
class QCheckBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The dialog's program-wide state, cleared at each start (user-interface thread).
extern QString g_downloadTableId;
extern std::uint8_t g_downloadTableNumber;
extern std::uint8_t g_downloadTableKind;
extern std::uint8_t g_downloadBusListed;
extern int g_downloadCheckedCount;
extern int g_downloadRow;
extern int g_downloadTimeoutRow;
extern std::uint8_t g_downloadBus;
extern std::uint8_t g_downloadDevice;
extern std::uint8_t g_downloadStateValue;       // 0 off / clear, 1 on / send, 2 query
extern std::uint8_t g_downloadWriteAfterQuery;  // 1: the query step goes on to the write step
extern std::uint8_t g_downloadCommand;          // the command of the request in flight

// The list's columns.
enum TimeDownloadColumn {
    TD_ID = 0, TD_NAME = 1, TD_MODEL = 2, TD_VALUE = 3, TD_STATUS = 4, TD_VERSION = 5,
    TD_MAC = 6, TD_LOCATION = 7, TD_TOTAL = 8, TD_MAXIMUM = 9, TD_COLUMNS = 10,
};
// In sequence mode column 6 is the location and column 7 the slot.
inline constexpr int TD_SLOT = 7;
inline constexpr int TD_ACTIVE = 8;
inline constexpr int TD_DATA = 9;

class CTimeDownload : public platform::Dialog {
    Q_OBJECT
public:
    explicit CTimeDownload(QWidget* parent = nullptr);
    ~CTimeDownload() override;

    // The start: false (after its message) when the device tree holds no device; the dialog
    // is then not run.
    bool OnInitDialog() override;
    // Runs the dialog modally; slot points to it, and its reply registration lives, from just
    // before it starts until it has closed.
    static void RunModal(QWidget* parent, CTimeDownload*& slot);
    // The registration of purpose 457's handlers (RunModal makes it just before the dialog
    // runs; a test that shows the dialog without running it calls it itself).
    void Attach();
    void Detach() { registration_.reset(); }

    // Buttons 1156, 1157, 1155, 1158, 1159.
    void OnSend();
    void OnCheck();
    void OnClear();
    void OnTurnOn();
    void OnTurnOff();

    // Replies and time-outs of purpose 457 (user-interface thread).
    void OnDeviceReply(ReplyRecord* reply);
    void OnDeviceTimeout();
    // Stops every running worker: run flag cleared, at most 2 T each; none is killed.
    void OnDestroy();

    // Refills the list for the tree's selection.
    void FillList();
    // Recounts the checked rows into g_downloadCheckedCount.
    void CountChecked();

    timedownload::DownloadMode Mode() const { return mode_; }
    // True while a step of a chain runs.
    bool Running() const;

    QTreeWidget* tree = nullptr;           // 1154
    CXListctrl* list = nullptr;            // 1153
    QPushButton* sendButton = nullptr;     // 1156
    QPushButton* checkButton = nullptr;    // 1157
    QPushButton* clearButton = nullptr;    // 1155
    QPushButton* onButton = nullptr;       // 1158
    QPushButton* offButton = nullptr;      // 1159
    QCheckBox* clockBox = nullptr;         // 1160
    QCheckBox* stateBox = nullptr;         // 1161
    QPushButton* okButton = nullptr;       // 1, hidden
    QPushButton* cancelButton = nullptr;   // 2, hidden
    QTreeWidgetItem* rootItem = nullptr;

    // Steps of the chains, one worker each.
    enum Step { STEP_CLEAR, STEP_QUERY, STEP_WRITE, STEP_STATE, STEP_READ_CLOCK, STEP_SET_CLOCK, STEP_CALENDAR, STEP_COUNT };

public slots:
    void done(int result) override;

private:
    struct Device;
    // Starts a button's chain: the checked-row rule, then the first step.
    bool StartChain(Step first);
    void StartStep(Step step);
    // The step after `step` in the chain that runs, STEP_COUNT for none.
    Step NextStep(Step step) const;
    void RunStep(Step step, platform::WindowWorker::Run& run);
    // One request to a device and the wait for its event.
    enum class SendOutcome { Set, Expired, Stopped };
    using SendAndWait = std::function<SendOutcome(const Device&, std::uint8_t, const std::vector<std::uint8_t>&,
                                                  const QString&)>;
    // The calendar step for one device: its twelve months; false once the run was stopped.
    bool SendCalendarMonths(const Device& d, std::uint8_t stateValue, bool& messageShown,
                            platform::WindowWorker::Run& run, const SendAndWait& sendAndWait);
    // The write step for one device: the entries in frames; false once the run was stopped.
    bool WriteEntryFrames(const Device& d, const std::vector<timedownload::EntryValues>& entries, int tableByte,
                          platform::WindowWorker::Run& run, const SendAndWait& sendAndWait);
    void EnableControls(bool enable);
    void InitColumns();
    void AddRow(const QString& ctrId, const QString& name, const QString& modelCode, const QString& value,
                bool failed, const QString& version, const QString& col6, const QString& col7, const QString& col8);
    int EntryCount(int bus, int master, bool byMaster) const;

    timedownload::DownloadMode mode_ = timedownload::DownloadMode::Calendar;
    bool chainClock_ = false;  // 1160 when "Send" started the calendar chain
    bool chainState_ = false;  // 1161
    std::array<std::unique_ptr<platform::WindowWorker>, STEP_COUNT> workers_;
    platform::WindowWorker* current_ = nullptr;
    LinkRegistration registration_;
    bool destroyed_ = false;
};
