/*
 * Keeps the installed shell in a slot that starts out holding a shell without a program, so
 * MainFrameShell() has an object to return before start-up wiring runs.
 */
#include "common/frame/MainFrameShell.h"

#include "common/ShellSlot.h"

namespace {

// Every call here does nothing: the port reads as closed, timers run on the wall clock and no
// process is started.
class NoProgramShell final : public MainFrameShell {
public:
    void BeginLinkStop() override {}
    bool IsPortOpen() override { return false; }
    void ClosePort() override {}
    void StopLinkThreads() override {}
    void OnTimer(int) override {}
    bool TimersOnWallClock() override { return true; }
    void StopWorkerThreads() override {}
    void SaveCalendar() override {}
    bool StartProcess(const QString&, const QString&) override { return false; }
};

NoProgramShell g_noProgramShell;
ShellSlot<class MainFrameShell> g_slot(&g_noProgramShell);  // user-interface thread only

} // namespace

class MainFrameShell* SetMainFrameShell(class MainFrameShell* shell)
{
    return g_slot.Set(shell);
}

class MainFrameShell& MainFrameShell()
{
    return *g_slot.Get();
}
