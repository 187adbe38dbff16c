#pragma once
// Who is logged in: set by the login dialog, read by every window that checks a right. The
// application object names the same values (theApp.userName, theApp.userRights, ...).
// User-interface thread.
#include <QString>

#include <cstdint>

struct LoginState {
    QString userName;
    QString userPassword;
    std::uint8_t userRights = 255;  // as the login sets it: 0 for an administrator, 255 before a login
};

LoginState& Login();

// The rights rule: only an administrator (userRights 0) may run the administrator-only
// operations; every other value is refused.
namespace rights {

bool IsAdministrator();
// The refusal: "No operation privileges, please to administrator login." under "Warning",
// warning icon, no owner window.
void ShowNoPrivileges();
// True for an administrator; otherwise shows the refusal and gives false. Every handler of
// an administrator-only operation starts with it, so that a greyed entry is not the only
// guard.
bool CheckAdministrator();

} // namespace rights
