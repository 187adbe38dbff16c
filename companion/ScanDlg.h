#pragma once
// Brivane's main window (dialog 102): the gateways found by the last scan, the scan
// target, and the buttons that open the settings and upload dialogs. It owns the set-up
// socket and its receiver thread and routes every received datagram.
#include "companion/SetupLink.h"
#include "platform/ModalDialogs.h"
#include "platform/WindowWorker.h"
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class CIconButton;
class CIpAddressEdit;
class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace platform {
class WindowEndpoint;
}

class CScanDlg : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr int COLUMN_COUNT = 11;
    using RowTexts = std::array<QString, COLUMN_COUNT>;

    explicit CScanDlg(QWidget* parent = nullptr);
    ~CScanDlg() override;

    // Start-up: icons, program folder, language, texts, the socket and its receiver, the
    // endpoint Ovelta finds the window by, the layout. Run by the dialog base before the
    // window is first shown.
    bool OnInitDialog() override;

    void OnScan();
    void OnSetting();
    void OnUpdate();
    void OnExit();

    bool OpenSocket();
    void CloseSocket();
    bool SocketOpen() const;

    // The single send operation of the program (also used by the other two dialogs).
    bool SendDatagram(int tag, const std::uint8_t* data, int length, const QString& dottedIp, int port);

    // A datagram the receiver thread took, on the user-interface thread.
    void OnScanDatagram(const brivane::ReceivedDatagram& datagram);
    void RouteDatagram(const QString& senderIp, int senderPort, int length, const std::uint8_t* data);
    bool FindMac(const QString& mac) const;
    void AddDevice(const QString& senderIp, int senderPort, int length, const std::uint8_t* data);

    // The row last selected, -1 when none.
    int SelectionAnchor() const;
    RowTexts Row(int row) const;
    int RowCount() const;
    QString StatusText() const { return status_; }
    QString LocalIpText() const { return localIpText_; }
    std::shared_ptr<brivane::SetupLink> Link() const { return link_; }
    platform::WindowEndpoint* Endpoint() const { return endpoint_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Shared {
        CScanDlg* window = nullptr;  // user-interface thread only; null once the window is gone
    };

    void LayOut();
    void UpdateData(bool save);
    void ShowLamp(bool open);
    void CloseSubDialogs();

    CIpAddressEdit* scanIp_ = nullptr;   // 1020
    CIconButton* exitButton_ = nullptr;  // 1003
    CIconButton* updateButton_ = nullptr;  // 1002
    CIconButton* settingButton_ = nullptr; // 1001
    QTableWidget* list_ = nullptr;       // 1004
    CIconButton* scanButton_ = nullptr;  // 1000
    QString status_;                     // 1021
    QLabel* statusLabel_ = nullptr;
    QLabel* scanIpLabel_ = nullptr;      // 1023
    QLabel* portLabel_ = nullptr;        // 1024
    QLabel* greenLamp_ = nullptr;        // 1032
    QLabel* greyLamp_ = nullptr;         // 1033
    QLabel* versionLabel_ = nullptr;
    QCheckBox* broadcastReply_ = nullptr; // 1019
    int stripHeight_ = 92;               // the hidden spacer 1034

    QString localIpText_;
    std::shared_ptr<brivane::SetupLink> link_;
    // The receiver thread, started with the first socket; its closing stop serves only the
    // dispatcher, so nothing else runs inside the window's destruction.
    platform::WindowWorker receiver_;
    bool receiverStarted_ = false;
    std::shared_ptr<Shared> shared_;
    platform::WindowEndpoint* endpoint_ = nullptr;
};
