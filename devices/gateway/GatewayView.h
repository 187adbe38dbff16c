#pragma once
// CGatewayView: the gateway list ("Setting Manager", dialog 318). Lists the registered bus
// controllers and offers Add, Edit, Delete, Send Port, Setting Port and Scan.
#include "link/core/Records.h"
#include "platform/WindowWorker.h"

#include "platform/ModalDialogs.h"

#include <QPointer>

#include <atomic>
#include <memory>

class CGatewaySetting;
class CXListctrl;
class QCheckBox;
class QPushButton;

// Set to 1 after every Add, Edit or Delete of the gateway list; never cleared.
extern std::atomic<int> g_gatewayListChanged;

class CGatewayView : public platform::Dialog {
    Q_OBJECT
public:
    explicit CGatewayView(QWidget* parent = nullptr);
    ~CGatewayView() override;

    CGatewaySetting* settingDlg = nullptr;
    int editMode = 0;

    CXListctrl* list = nullptr;             // 1004
    QPushButton* addButton = nullptr;       // 1000
    QPushButton* editButton = nullptr;      // 1001 (hidden)
    QPushButton* deleteButton = nullptr;    // 3 (hidden)
    QPushButton* sendPortButton = nullptr;  // 5
    QPushButton* settingPortButton = nullptr;  // 33129
    QPushButton* scanButton = nullptr;      // 33130
    QCheckBox* refreshCheck = nullptr;      // 1198
    QPushButton* okButton = nullptr;        // 1

    void FillGatewayList();
    void OnDeviceReply(ReplyRecord* reply);
    void OnAdd();
    void OnEdit();
    void OnDelete();
    void DeleteSelectedBus();
    void RefreshBuses();
    void OnOk();
    void OnCancel();
    void OnSendPort();
    void OnScan();
    void OnSettingPort();
    // The row of the list's selection mark, -1 when none is selected.
    int SelectedRow() const;
    // True while the Send Port worker runs.
    bool SendingPort() const;

protected:
    void reject() override { OnCancel(); }
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::shared_ptr<void> replyRegistration_;
    std::shared_ptr<void> settingRegistration_;
    platform::WindowWorker sendPortWorker_;
};

// The worker of Send Port: command 0x01 to every configured bus in turn.
void SendPortThreadProc(platform::WindowWorker::Run& self, QPointer<CGatewayView> view);

// Command 32780 (administrators only) and the tree's Edit on a bus: the gateway list, modal,
// theApp.gatewayView while it runs.
void OnSettingManager();
