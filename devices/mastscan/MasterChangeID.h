#pragma once
// CMasterChangeID: the "Edit Master ID" dialog (339). Gives the controller of the scan row at
// the scan dialog's selection mark another number (Change) or the number and project entry of
// a controller it replaces (Replace), by the address assignment by serial number.
#include "link/core/Records.h"

#include "platform/ModalDialogs.h"

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTimer;

struct ChangeIdRequest {
    std::int32_t newAddress = 0;
    std::int32_t destination = 0;
    std::array<std::uint8_t, 3> serial{};
};
extern ChangeIdRequest g_changeIdRequest;
extern std::atomic<int> g_changeIdPendingAddress;

class CMasterChangeID : public platform::Dialog {
    Q_OBJECT
public:
    explicit CMasterChangeID(QWidget* parent = nullptr);

    QLineEdit* busEdit = nullptr;       // 1009
    QLineEdit* hintEdit = nullptr;      // 1011
    QComboBox* numberList = nullptr;    // 1003
    QPushButton* okButton = nullptr;    // 1
    QPushButton* cancelButton = nullptr;  // 2
    QTimer* replyTimer = nullptr;       // timer 1 (2 T)
    QTimer* successTimer = nullptr;     // timer 23 (100 ms)

    QString busText;
    std::uint8_t bus = 0;
    QString serialText;
    std::uint8_t oldNumber = 0;
    std::uint8_t newNumber = 0;
    int mode = 0;  // the scan dialog's replaceMode when opened

    bool OnInitDialog() override;
    void OnOK();
    void OnDeviceReply(ReplyRecord* reply);
    void OnReplyTimer();
    void OnSuccessTimer();
};
