#pragma once
// CGatewaySetting: adds one bus controller by talking to its gateway, or edits the name and
// location of a stored one ("Add Manager" / "Edit Manager", dialog 323). Opened only from the
// gateway list.
#include "link/core/Records.h"
#include "platform/WindowWorker.h"

#include "platform/ModalDialogs.h"

#include <QPointer>

#include <atomic>
#include <cstdint>

class CGatewayView;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTimer;

extern std::atomic<std::uint8_t> g_gatewaySettingBus;

class CGatewaySetting : public platform::Dialog {
    Q_OBJECT
public:
    CGatewaySetting(CGatewayView* view, QWidget* parent = nullptr);
    ~CGatewaySetting() override;

    QComboBox* busCombo = nullptr;        // 1003
    QLineEdit* nameEdit = nullptr;        // 1009
    QLineEdit* ipEdit = nullptr;          // 1010
    QLineEdit* locationEdit = nullptr;    // 1013
    QPushButton* okButton = nullptr;      // 1
    QPushButton* cancelButton = nullptr;  // 2

    bool OnInitDialog() override;
    void OnOkButton();
    void OnDeviceReply(ReplyRecord* reply);
    void SendSetClock();
    void OnTimer33();
    bool EditMode() const;
    // True while the add worker runs.
    bool Adding() const;

    std::uint8_t deviceType = 0;
    std::uint8_t version = 0;

private:
    QPointer<CGatewayView> view_;
    QTimer* timer33_ = nullptr;
    platform::WindowWorker addWorker_;
};

// The add worker: asks the gateway at ip to take the bus and waits 2 T for its answer.
void AddGatewayThreadProc(platform::WindowWorker::Run& self, QPointer<CGatewaySetting> dialog, QString ip,
                          QString busText);
