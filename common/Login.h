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
