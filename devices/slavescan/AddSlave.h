#pragma once
// CAddSlave: the gear "Edit" dialog (345). Mode 321 (g_addSlaveRequest.purpose, opened by the
// gear scan's Add): shows the scanned gear, takes a name and a location, reads the gear's
// information (0x2A) and registers the gear in the project. Mode 2 (the device tree's Edit):
// shows the stored gear and stores a new name and location.
#include "devices/slavescan/SlaveScanLogic.h"
#include "link/core/Records.h"
#include "platform/WindowWorker.h"

#include "platform/ModalDialogs.h"

#include <QPointer>

#include <atomic>

class QLineEdit;
class QPushButton;
class QTimer;

class CAddSlave : public platform::Dialog {
    Q_OBJECT
public:
    explicit CAddSlave(QWidget* parent = nullptr);
    ~CAddSlave() override;

    // The delay from the end of the registration to the dialog's end (timer 34); tests
    // shorten it.
    static int closeDelayMs;  // 300

    int mode = 0;
    QString id, model, mac, edition, name, location, modelCode;
    // Read from the scan row at opening (mode 321).
    QString groupText;

    QLineEdit* idEdit = nullptr;        // 1022
    QLineEdit* modelEdit = nullptr;     // 1010
    QLineEdit* macEdit = nullptr;       // 1015
    QLineEdit* editionEdit = nullptr;   // 1011
    QLineEdit* nameEdit = nullptr;      // 1023
    QLineEdit* locationEdit = nullptr;  // 1013
    QPushButton* okButton = nullptr;    // 3
    QPushButton* cancelButton = nullptr;  // 4

    void OnOK();
    void OnDeviceReply(ReplyRecord* reply);
    void StopWorker();
    bool WorkerActive() const { return worker_.IsActive(); }
    bool CloseTimerActive() const;
    // Timer 34.
    void OnCloseTimer();

    static std::atomic<int> expectedSource;

private:
    friend void AddGearThreadProc(platform::WindowWorker::Run& run, QPointer<CAddSlave> dialog,
                                  slavescan::GearRegistration gear, int bus, int master);
    QTimer* closeTimer_ = nullptr;
    platform::WindowWorker worker_;
};

// The worker of mode 321: the scan row marked "Exist", the gear information read, the gear
// registered; then the dialog ends closeDelayMs later.
void AddGearThreadProc(platform::WindowWorker::Run& run, QPointer<CAddSlave> dialog, slavescan::GearRegistration gear,
                       int bus, int master);

// The device tree's Edit on a gear (g_addSlaveRequest set to the gear and mode 2).
void RunAddSlaveDialog(QWidget* parent);
