#pragma once
// The rights rule: only an administrator (CLightingApp::userRights 0) may run the
// administrator-only operations; every other value is refused.
namespace users {

bool IsAdministrator();
// The refusal: "No operation privileges, please to administrator login." under "Warning",
// warning icon, no owner window.
void ShowNoPrivileges();
// True for an administrator; otherwise shows the refusal and gives false. Every handler of
// an administrator-only operation starts with it, so that a greyed entry is not the only
// guard.
bool CheckAdministrator();

} // namespace users
