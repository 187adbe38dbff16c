#pragma once
// CSerialNumberPassword: the "Password" dialog (456) that asks for a password again before
// a device operation. The opener sets g_passwordRequest (purpose, empty text), runs the
// dialog modally and then tests whether the text is "PASSWORD=OK".
//   purpose 340 (PURPOSE_DEVICE_LIST): the logged-in user's own password;
//   any other purpose: the installation's serial-number write access code (SERIALWRITECODE).
#include "app/commands/DialogRequest.h"

#include "platform/ModalDialogs.h"

class QLabel;
class QLineEdit;
class QPushButton;

extern DialogRequest g_passwordRequest;

inline constexpr int PASSWORD_PURPOSE_OWN = 340;
inline const char* const PASSWORD_OK = "PASSWORD=OK";

class CSerialNumberPassword : public platform::Dialog {
    Q_OBJECT
public:
    explicit CSerialNumberPassword(QWidget* parent = nullptr);

    QLineEdit* passwordEdit = nullptr; // 1151, hidden characters
    QLabel* prompt = nullptr;          // 1295
    QPushButton* okButton = nullptr;   // 1

    // Button 1.
    void OnOK();
};
