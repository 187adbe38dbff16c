#include "common/frame/MainFrameShell.h"

namespace {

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
class MainFrameShell* g_shell = nullptr;

} // namespace

class MainFrameShell* SetMainFrameShell(class MainFrameShell* shell)
{
    class MainFrameShell* previous = g_shell;
    g_shell = shell;
    return previous;
}

class MainFrameShell& MainFrameShell()
{
    return g_shell ? *g_shell : g_noProgramShell;
}
