#include "devices/DeviceShell.h"

namespace {

class NoFrameShell final : public DeviceShell {
public:
    CClassView* DeviceTree() override { return nullptr; }
    void ShowResourcePane() override {}
    void SetFrameCommandHandler(QWidget*, int, std::function<void()>) override {}
    void LogOutput(int, int, int, const QString&) override {}
    void LogEvent(const QString&) override {}
    void DebugTrace(const QString&) override {}
    bool CheckAdministrator() override { return false; }
    bool AskOwnPassword() override { return false; }
    bool ConfirmAccessCode() override { return false; }
};

NoFrameShell g_noFrameShell;
class DeviceShell* g_shell = nullptr;

} // namespace

class DeviceShell* SetDeviceShell(class DeviceShell* shell)
{
    class DeviceShell* previous = g_shell;
    g_shell = shell;
    return previous;
}

class DeviceShell& DeviceShell()
{
    return g_shell ? *g_shell : g_noFrameShell;
}
