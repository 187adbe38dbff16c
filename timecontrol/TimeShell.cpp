/*
 * Holds a fallback TimeShell used until another shell is installed; SetTimeShell hands a shell to
 * the slot and TimeShell() returns the slot's current one. The fallback shows no device images or
 * items, and each dialog call reports nothing done, returning nullopt or false. Only the
 * administrator check does real work, through rights.
 */
#include "timecontrol/TimeShell.h"

#include "common/Login.h"
#include "common/ShellSlot.h"
#include "platform/MessageBox.h"

#include <QCoreApplication>

namespace {

class PlainTimeShell final : public TimeShell {
public:
    QString DeviceTreeRootText() override { return QCoreApplication::translate("CClassView", "Devices"); }
    QIcon DeviceTreeImage(int) override { return QIcon(); }
    int DeviceTreeItemCount() override { return 0; }
    bool HiColourIcons() override { return true; }
    bool CheckAdministrator() override { return rights::CheckAdministrator(); }
    std::optional<QString> RunNameEdit(int, const QString&, const QString&) override { return std::nullopt; }
    void RunTimeDownload(CTimeDownload*&) override {}
    bool RunTcDialog(TimeEntryTcCall&) override { return false; }
    bool RunRgbwDialog(TimeEntryRgbwCall&) override { return false; }
};

PlainTimeShell g_plainShell;
ShellSlot<class TimeShell> g_slot(&g_plainShell);  // user-interface thread only

} // namespace

// Returns the value the slot's Set gives back.
class TimeShell* SetTimeShell(class TimeShell* shell)
{
    return g_slot.Set(shell);
}

class TimeShell& TimeShell()
{
    return *g_slot.Get();
}
