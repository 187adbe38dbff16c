/*
 * Keeps the one DeviceShell in force. A slot starts out holding a shell whose methods do nothing,
 * return null or refuse. SetDeviceShell hands a new shell to the slot and returns what the slot's
 * Set gives back, and DeviceShell() dereferences whatever the slot holds now.
 */
#include "devices/DeviceShell.h"

#include "common/ShellSlot.h"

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

// The fallback shell lives for the whole program, so the slot always has something to point at.
NoFrameShell g_noFrameShell;
ShellSlot<class DeviceShell> g_slot(&g_noFrameShell);  // user-interface thread only

} // namespace

class DeviceShell* SetDeviceShell(class DeviceShell* shell)
{
    return g_slot.Set(shell);
}

class DeviceShell& DeviceShell()
{
    return *g_slot.Get();
}
