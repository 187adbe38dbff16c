/*
 * Keeps the one login state in a function-local static and applies the rights rule to it: only
 * userRights 0 passes, and any other value shows the translated warning.
 */
#include "common/Login.h"

#include "platform/MessageBox.h"

#include <QCoreApplication>

LoginState& Login()
{
    static LoginState state;
    return state;
}

namespace rights {

bool IsAdministrator()
{
    return Login().userRights == 0;
}

void ShowNoPrivileges()
{
    platform::ShowMessageBox(QCoreApplication::translate("Rights", "No operation privileges, please to administrator login."),
                             QCoreApplication::translate("Rights", "Warning"), platform::MbIcon::Warning);
}

bool CheckAdministrator()
{
    if (IsAdministrator())
        return true;
    ShowNoPrivileges();
    return false;
}

} // namespace rights
