#include "timecontrol/TimeShell.h"

#include "common/Login.h"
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
class TimeShell* g_shell = nullptr;  // user-interface thread only

} // namespace

class TimeShell* SetTimeShell(class TimeShell* shell)
{
    class TimeShell* previous = g_shell;
    g_shell = shell;
    return previous;
}

class TimeShell& TimeShell()
{
    return g_shell ? *g_shell : g_plainShell;
}
