#pragma once
// CWifiMacControl: the list of phone addresses that may control the lighting over Wi-Fi and
// the filter switch, downloaded into every bus controller ("Wifi Management Control", dialog
// 580); CAddWifiMac adds one address ("Add Mac", dialog 581).
#include "link/DeviceLink.h"
#include "platform/WindowWorker.h"

#include "platform/ModalDialogs.h"

#include <QPointer>

#include <atomic>

class CXListctrl;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The filter switch while the dialog is open (0 off, 1 on).
extern std::atomic<int> g_wifiMacFilterOn;

class CWifiMacControl : public platform::Dialog {
    Q_OBJECT
public:
    // List columns.
    enum { COL_ENABLE = 0, COL_MAC = 1, COL_REMARK = 2, COL_ID = 3, COL_STA = 4 };

    explicit CWifiMacControl(QWidget* parent = nullptr);
    ~CWifiMacControl() override;

    QCheckBox* filterCheck = nullptr;  // 1038
    CXListctrl* list = nullptr;        // 1144
    QPushButton* addButton = nullptr;     // 1001
    QPushButton* deleteButton = nullptr;  // 1002
    QPushButton* sendButton = nullptr;    // 1000
    QLabel* hintText = nullptr;           // 1349
    QLabel* afterChangeText = nullptr;    // 1360

    bool OnInitDialog() override;
    void FillMacList();
    void OnFilterSwitch();
    void OnAdd();
    void OnDelete();
    void OnSend();
    void OnDeviceReply(ReplyRecord* reply);
    void StopSendThread();
    // True while the send worker runs.
    bool Sending() const { return sendWorker_.IsActive(); }

    // The bus the worker's frame in flight went to (-1: none); only its controller is answered.
    std::atomic<int> sendingBus{-1};

private:
    LinkRegistration registration_;
    platform::WindowWorker sendWorker_;
};

// The send worker: for each present and configured bus, the filter frame, the clear frame and
// the enabled addresses.
void WifiMacSendThreadProc(platform::WindowWorker::Run& run, QPointer<CWifiMacControl> dialog, bool filterOn);

class CAddWifiMac : public platform::Dialog {
    Q_OBJECT
public:
    explicit CAddWifiMac(QWidget* parent = nullptr);

    QLineEdit* macEdit = nullptr;     // 1009
    QLineEdit* remarkEdit = nullptr;  // 1013
    QPushButton* addButton = nullptr;     // IDOK
    QPushButton* cancelButton = nullptr;  // IDCANCEL

    void OnAdd();
};

// Command 33172: the dialog, modal, theApp.wifiMacDialog while it runs.
void RunWifiMacDialog(QWidget* parent);
