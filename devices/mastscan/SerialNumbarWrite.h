#pragma once
// CSerialNumbarWrite: the "Write serial number" dialog (455). Writes a 24-bit serial number
// into the one controller of the scan dialog's bus whose configuration pin is grounded.
#include "link/core/Records.h"

#include "platform/ModalDialogs.h"

#include <QString>

#include <cstdint>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

class CSerialNumbarWrite : public platform::Dialog {
    Q_OBJECT
public:
    // Timer 22: how long a write waits for its acknowledgement (2000 ms).
    static int ackWaitMs;

    explicit CSerialNumbarWrite(QWidget* parent = nullptr);

    std::uint32_t serialNumber = 0;
    QString hexText;
    QString logText;
    QLineEdit* numberEdit = nullptr;  // 1009
    QLineEdit* hexEdit = nullptr;     // 1010
    QPlainTextEdit* logEdit = nullptr;  // 1152
    QCheckBox* autoIncrement = nullptr;  // 1038
    QPushButton* writeButton = nullptr;  // 1
    QTimer* ackTimer = nullptr;       // timer 22

    bool OnInitDialog() override;
    void OnNumberChange();
    void OnOK();
    void OnDeviceReply(ReplyRecord* reply);
    void OnTimer();

private:
    void ShowFields();
    bool showing_ = false;
};
