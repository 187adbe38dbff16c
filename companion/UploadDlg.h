#pragma once
// The update dialog (141): uploads a firmware file into the gateway of the selected row.
// A worker runs the upload (UploadEngine); the gateway's acknowledgements reach the
// dialog through the main window's routing and release the worker's waits.
#include "companion/ScanDlg.h"
#include "companion/UploadEngine.h"
#include "platform/AutoResetEvent.h"
#include "platform/ModalDialogs.h"
#include "platform/WindowWorker.h"

#include <atomic>
#include <memory>
#include <string>

class QLineEdit;
class QProgressBar;
class QPushButton;

namespace brivane {
// Set by the acknowledgement handler, waited for by the upload worker.
extern platform::AutoResetEvent g_uploadAckEvent;
// What the last "upload done" reported.
extern std::atomic<int> g_uploadState;
}

class CUploadDlg : public platform::Dialog {
    Q_OBJECT
public:
    CUploadDlg(CScanDlg* mainWindow, const CScanDlg::RowTexts& row, QWidget* parent = nullptr);
    ~CUploadDlg() override;

    // Start-up: the caption, and the gateway (address, device type) of the row the dialog
    // was made for.
    bool OnInitDialog() override;

    void OnBrowse();
    void OnOK();
    // A datagram from the set-up port while an upload frame was the last one sent.
    void OnUploadAck(const QString& senderIp, int senderPort, int length, const std::uint8_t* data);
    void OnUploadDone(const brivane::UploadReport& report);

    bool Uploading() const;
    QString Path() const { return path_; }
    QString Status() const { return status_; }
    QString PercentText() const { return percent_; }
    int Progress() const;
    QString DeviceIp() const { return QString::fromStdString(deviceIp_); }
    std::uint8_t DeviceType() const { return deviceType_; }

    void done(int result) override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    // One upload: what the worker and the acknowledgement handler share.
    struct Session {
        std::atomic<bool> imagePresent{false};
    };

    void UpdateData(bool save);
    void StopUpload();
    void StopSelfCheckTimer();

    CScanDlg* main_;
    const CScanDlg::RowTexts row_;
    QLineEdit* pathEdit_ = nullptr;     // 1005
    QProgressBar* progress_ = nullptr;  // 1016
    QLineEdit* statusEdit_ = nullptr;   // 1017
    QLineEdit* percentEdit_ = nullptr;  // 1018 (hidden)
    QPushButton* okButton_ = nullptr;   // 1
    QString path_;
    QString status_;
    QString percent_;
    std::string deviceIp_;      // column 2 of the row
    std::uint8_t deviceType_ = 0;  // column 8 of the row
    int selfCheckTimer_ = 0;    // timer 5
    std::shared_ptr<Session> session_;
    platform::WindowWorker worker_;  // its token is released by the acknowledgements
};
