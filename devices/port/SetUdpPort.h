#pragma once
// CSetUdpPort: the PC port dialog ("Setting Port", dialog 453). The user chooses the network
// adapter and the two UDP ports; Open Port saves them and makes the main frame open the port
// half a second later, Close Port closes it.
#include "devices/port/PortSettings.h"

#include "platform/ModalDialogs.h"

#include <cstdint>
#include <functional>
#include <vector>

class CMyComboBox;
class QLineEdit;
class QPushButton;
class QLabel;
class QTimer;

class CSetUdpPort : public platform::Dialog {
    Q_OBJECT
public:
    explicit CSetUdpPort(QWidget* parent = nullptr);
    ~CSetUdpPort() override;

    // Where the adapters come from (tests give their own list); nullopt: the list could not be read.
    using AdapterSource = std::function<std::optional<std::vector<platform::NetAdapter>>()>;
    static void SetAdapterSource(AdapterSource source);

    std::uint32_t srcPort = 51168;
    std::uint32_t desPort = 51168;
    int adapterIndex = -1;
    QString macText;

    bool OnInitDialog() override;
    void LoadAdapters();
    void UpdateControls();
    void OnAdapterChanged(int index);
    // False when nothing was saved.
    bool OnOpenPort();
    void OnClosePort();

    CMyComboBox* adapterCombo = nullptr;  // 1201
    QLineEdit* ipEdit = nullptr;          // 1166
    QLineEdit* maskEdit = nullptr;        // 1165
    QLineEdit* gatewayEdit = nullptr;     // 1164
    QLineEdit* macEdit = nullptr;         // 1015
    QLineEdit* srcPortEdit = nullptr;     // 1138
    QLineEdit* desPortEdit = nullptr;     // 1139
    QPushButton* openButton = nullptr;    // 1
    QPushButton* closeButton = nullptr;   // 1000
    QPushButton* cancelButton = nullptr;  // 2

private:
    void ShowMembers();
    std::uint32_t ip_ = 0, mask_ = 0, gateway_ = 0;
    QTimer* timer13_ = nullptr;
};

// CLightingApp::OnSettingPort: the dialog, modal; theApp.portDialog while it runs.
void RunPortDialog();
