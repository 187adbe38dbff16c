/*
 * Administrator checks read theApp.userRights, where only 0 counts; CheckAdministrator combines
 * that test with the warning refusal.
 */
#include "app/users/UserRights.h"

#include "app/LightingApp.h"
#include "platform/MessageBox.h"

namespace users {

bool IsAdministrator()
{
    return theApp.userRights == 0;
}

void ShowNoPrivileges()
{
    // The texts are translated through CLightingApp::tr, not through a dialog's context.
    platform::ShowMessageBox(CLightingApp::tr("No operation privileges, please to administrator login."),
                             CLightingApp::tr("Warning"), platform::MbIcon::Warning);
}

bool CheckAdministrator()
{
    if (IsAdministrator())
        return true;
    ShowNoPrivileges();
    return false;
}

} // namespace users
