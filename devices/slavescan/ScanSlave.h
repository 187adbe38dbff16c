#pragma once
// CScanSlave: the "Scan Slave Gear" dialog (321). Searches the DALI line of one controller,
// reads the controller's result list in blocks of 16, queries each found gear for its groups
// and random address and lists them; from the list a gear is added (CAddSlave), all gear not
// yet in the project are added, a gear gets another short address (CSlaveChangeID), or the
// selected gear flashes on site (the test install).
#include "devices/slavescan/SlaveScanLogic.h"
#include "link/DeviceLink.h"
#include "platform/WindowWorker.h"

#include "platform/ModalDialogs.h"

#include <QPointer>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

class CAddSlave;
class CSlaveChangeID;
class CXListctrl;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;

class CScanSlave : public platform::Dialog {
    Q_OBJECT
public:
    explicit CScanSlave(QWidget* parent = nullptr);
    ~CScanSlave() override;

    // Timer ids.
    enum Timer { TIMER_POLL = 1, TIMER_BLOCK = 2, TIMER_END = 3, TIMER_WATCHDOG = 4, TIMER_CLOCK = 5, TIMER_TEST = 7 };
    // The protocol's delays; tests shorten them.
    static int pollMs;         // 2000
    static int blockDelayMs;   // 50
    static int endDelayMs;     // 10
    static int watchdogMs;     // 10000
    static int clockMs;        // 1000
    static int testStepUnitMs; // 500: step = (interval index + 1) x this

    // Runs the dialog modally unless its opening found no controller (the box shown, the
    // dialog not run, Accepted).
    int RunModal();

    CAddSlave* addSlaveDlg = nullptr;
    CSlaveChangeID* changeIdDlg = nullptr;

    int scanMode = slavescan::MODE_EXPAND;
    // The controller last read from the controller box.
    std::atomic<int> bus{0};
    std::atomic<int> master{0};
    std::atomic<int> expectedSource{0xFFFF};
    int scanning = 0;

    // Controls.
    QComboBox* controllerBox = nullptr;  // 1020
    QComboBox* addressBox = nullptr;     // 1005
    QComboBox* intervalBox = nullptr;    // 1010
    QRadioButton* expandRadio = nullptr;    // 1007
    QRadioButton* anewRadio = nullptr;      // 1006
    QRadioButton* locationRadio = nullptr;  // 1008
    QPushButton* scanButton = nullptr;      // 5
    QCheckBox* lastResultsCheck = nullptr;  // 1140
    QPushButton* addButton = nullptr;       // 6
    QCheckBox* addAllCheck = nullptr;       // 1141
    QPushButton* changeIdButton = nullptr;  // 7
    QCheckBox* offMaxCheck = nullptr;       // 1038
    QCheckBox* minMaxCheck = nullptr;       // 1039
    QPushButton* okButton = nullptr;        // 1
    CXListctrl* list = nullptr;             // 1021
    QProgressBar* progress = nullptr;       // 1019
    QLineEdit* foundEdit = nullptr;         // 1009
    QLineEdit* elapsedEdit = nullptr;       // 1011
    QLineEdit* clickedEdit = nullptr;       // 1012

    // Handlers.
    void OnExpand();
    void OnAnew();
    void OnLocation();
    void OnScan();
    void OnLastResults();
    void OnAdd();
    void OnAddAll();
    void OnChangeId();
    void OnOffMax();
    void OnMinMax();
    void OnOk();
    void OnRowClicked(int row);
    void OnDeviceReply(ReplyRecord* reply);
    void OnTimer(int id);

    bool TimerActive(int id) const;
    // The row of the list's selection, -1 without one.
    int SelectedRow() const;
    // bus and master read from the controller box; false when it holds none.
    bool ReadController();
    void SendDaliCommand(std::uint8_t target, std::uint8_t command);
    void SendTestColour(std::uint8_t target);
    // Stops the shared worker (2 T).
    void StopWorker();
    bool WorkerActive() const { return worker_.IsActive(); }
    bool AddingAll() const { return addingAll_; }

    // The state shared with the workers and the reply handler.
    static slavescan::SlaveScanTable& Table();
    int foundCount = 0;
    int elapsedSeconds = 0, elapsedMinutes = 0, elapsedHours = 0;
    static std::uint8_t testToggle;

protected:
    void reject() override;

private:
    bool OnInitDialog() override;
    void SetTimer(int id, int ms);
    void KillTimer(int id);
    void ShowTexts();
    void EmptyList();
    void SetRunControls(bool enabled);
    void ShowCompleted();
    void StartWorker(platform::WindowWorker::Body body);
    void SetAddAllRunning(bool running);
    bool RefuseWhileAddingAll() const { return addingAll_; }
    // Add and Change ID: the selected row, or -1 after the refusal's box.
    int CheckedSelection();
    void OnTestBox(QCheckBox* box, QCheckBox* other);

    friend void GearQueryThreadProc(platform::WindowWorker::Run& run, QPointer<CScanSlave> dialog);
    friend void AddAllGearThreadProc(platform::WindowWorker::Run& run, QPointer<CScanSlave> dialog);

    bool addingAll_ = false;
    // A block read is sent and its reply not yet stored.
    bool blockReadPending_ = false;
    QString foundText_ = QStringLiteral("0");
    QString elapsedText_ = QStringLiteral("00:00:00");
    std::map<int, QTimer*> timers_;
    LinkRegistration scanRegistration_;
    LinkRegistration addRegistration_;
    LinkRegistration changeIdRegistration_;
    platform::WindowWorker worker_;
};

// The data of the last gear-query reply the dialog accepted (no other reply overwrites it), and
// the gear information of the last 0x2A reply: written by the reply handler before it sets the
// event, read by the workers after.
struct SlaveScanReplies {
    std::mutex mutex;
    std::vector<std::uint8_t> replyData;
    std::uint8_t gearInfo[slavescan::GEAR_INFO_SIZE] = {};
};
SlaveScanReplies& ScanSlaveReplies();

void GearQueryThreadProc(platform::WindowWorker::Run& run, QPointer<CScanSlave> dialog);
void AddAllGearThreadProc(platform::WindowWorker::Run& run, QPointer<CScanSlave> dialog);

// Command 32782 (the handler has checked the rights): the dialog, modal, with
// DeviceWindowsOpen().scanSlave pointing at it while it runs.
void RunScanSlaveDialog(QWidget* parent);
