#pragma once
// CScanMaster: the "Scan Master Controller" dialog (320). Finds the controllers of one bus by
// their serial numbers, numbers the new ones, puts known ones back on their stored numbers,
// reads their types and versions, and adds them to the project (one by one or all at once);
// opens the address change and, through a hidden entry, the serial-number write.
#include "link/DeviceLink.h"
#include "link/ReplyRouting.h"
#include "link/core/Records.h"
#include "platform/WindowWorker.h"

#include "platform/ModalDialogs.h"

#include <QPointer>
#include <QString>

#include <memory>

class CAddingMaster;
class CMasterChangeID;
class CSerialNumbarWrite;
class CXListctrl;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;

namespace mastscan {
struct ScannedRow;
}

class CScanMaster : public platform::Dialog {
    Q_OBJECT
public:
    // Column indexes of the scan list.
    enum Column { COL_ID = 0, COL_MODEL, COL_MAC, COL_VERSION, COL_STATUS, COL_TD, COL_SJ };

    // Fixed delays of the scan; tests shorten them.
    static int tickMs;             // timer 1: 100 ms
    static int workerStartTick;    // the tick at which the worker starts: 94
    static int addAllPauseMs;      // before each row of Add all: 5 ms

    explicit CScanMaster(QWidget* parent = nullptr);
    ~CScanMaster() override;

    CXListctrl* list = nullptr;            // 1016
    QComboBox* busCombo = nullptr;         // 1011
    QProgressBar* progress = nullptr;      // 1019
    QLineEdit* answerCountEdit = nullptr;  // 1009
    QLineEdit* selectedIdEdit = nullptr;   // 1010
    QLineEdit* serialEdit = nullptr;       // 1012, hidden
    QRadioButton* allDriverRadio = nullptr;  // 1013
    QPushButton* scanButton = nullptr;     // 1017
    QPushButton* addButton = nullptr;      // 1018
    QPushButton* changeIdButton = nullptr; // 1020
    QPushButton* replaceButton = nullptr;  // 1021
    QCheckBox* addAllCheck = nullptr;      // 1188
    QPushButton* okButton = nullptr;       // 1
    QPushButton* cancelButton = nullptr;   // 2, hidden
    QWidget* serialWriteEntry = nullptr;   // 1001

    QString answerCountText;
    QString selectedIdText;

    CAddingMaster* addDlg = nullptr;
    CMasterChangeID* changeIdDlg = nullptr;
    CSerialNumbarWrite* serialWriteDlg = nullptr;
    int replaceMode = 0;
    std::uint8_t busNumber = 0;

    // False when no bus is configured (the box was shown; the dialog is not to run).
    bool HasBuses() const;

    void OnScan();
    void OnTimer();
    void OnDeviceReply(ReplyRecord* reply);
    void OnAdd();
    void OnChangeId();
    void OnReplace();
    void OnAddAll();
    void OnSerialWriteEntry();
    void OnListItemChanged();
    void OnOK();
    void OnCancel();

    // The clock set of controller (bus, number); its acknowledgement alone releases the wait.
    static void SetControllerClock(int bus, int number);
    // The registration of a scan row: clock set, database rows, Status, tree item and model.
    // run: the worker that waits for the clock reply and reaches the dialog through it (null:
    // no wait, on the user-interface thread). False when nothing was stored.
    static bool RegisterScannedController(QPointer<CScanMaster> dlg, int row, const QString& name,
                                          const QString& location, const platform::WindowWorker::Run* run);
    // The worker's way back: timer 1 again; the end of Add all.
    void ResumeTimer();
    void OnAddAllEnded();
    // The scan row at the list's selection mark, -1 when none.
    int SelectionMark() const;
    bool Scanning() const;
    bool AddingAll() const;
    bool ScanWorkerActive() const;

protected:
    void reject() override { OnCancel(); }
    void done(int r) override;

private:
    void EnableScanControls(bool on);
    void EnableRowButtons();
    bool RefuseRow(int row);
    void StopScanWorkers();
    void InsertControllerItem(int bus, int number, const QString& name, const QString& typeText,
                              const QString& versionText);

    LinkRegistration replyRegistration_;
    LinkRegistration changeIdRegistration_;
    LinkRegistration serialWriteRegistration_;
    ScanCollectorRegistration collector_;
    QTimer* timer_ = nullptr;
    bool scanning_ = false;
    bool addingAll_ = false;
    bool closed_ = false;
    platform::WindowWorker scanWorker_;
    platform::WindowWorker addAllWorker_;
};

// The scan worker and the add-all worker.
void MasterScanThreadProc(platform::WindowWorker::Run& run, QPointer<CScanMaster> dlg, int bus);
void AddAllMastersThreadProc(platform::WindowWorker::Run& run, QPointer<CScanMaster> dlg);

// Command 32781 ("Scan Controller..."): the dialog, modal, theApp.scanMaster while it runs.
void RunScanMasterDialog();
