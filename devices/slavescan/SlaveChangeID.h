#pragma once
// CSlaveChangeID: the "Edit Slave ID" dialog (346), opened by the gear scan's Change ID for
// the selected row: the controller readdresses the gear (its short address and random
// address) to the address chosen from the 64 of the same controller. Changes nothing in the
// project: a success only renames the scan row.
#include "link/core/Records.h"

#include "platform/ModalDialogs.h"

#include <cstdint>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTimer;

// The change in flight (one, program-wide).
struct GearAddressChange {
    std::uint8_t bus = 0;
    std::uint8_t master = 0;
    std::uint8_t oldAddress = 0;
    std::uint8_t randomH = 0, randomM = 0, randomL = 0;
    std::uint32_t destination = 0xFFFFFFFF;
};
extern GearAddressChange g_gearAddressChange;

class CSlaveChangeID : public platform::Dialog {
    Q_OBJECT
public:
    explicit CSlaveChangeID(QWidget* parent = nullptr);

    // Timer 3: the close after a success; tests shorten it. Timer 1 runs for g_comTimeout.
    static int closeDelayMs;  // 100

    QString randomText, prompt, controllerText;
    std::uint8_t bus = 0, master = 0, oldAddress = 0;
    std::uint8_t randomH = 0, randomM = 0, randomL = 0;
    int newAddress = -1;

    QLineEdit* promptEdit = nullptr;      // 1011
    QLineEdit* controllerEdit = nullptr;  // 1009
    QComboBox* addressList = nullptr;     // 1003
    QPushButton* changeButton = nullptr;  // 3
    QPushButton* cancelButton = nullptr;  // 2

    void OnChange();
    void OnDeviceReply(ReplyRecord* reply);
    void OnTimer(int id);
    bool TimerActive(int id) const;

private:
    QTimer* replyTimer_ = nullptr;
    QTimer* closeTimer_ = nullptr;
};
