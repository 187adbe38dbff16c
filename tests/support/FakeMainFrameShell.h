/*
 * Stands in for the main frame's shell in tests. The constructor takes the shell then in force as
 * its fallback, installs this fake and keeps the slot's former value for the destructor to
 * restore. Every call here has a hook; an empty hook passes the call through AnswerOrPass to the
 * replaced shell's member of the same name. Nested fakes must be destroyed in reverse order.
 */
#pragma once
// A main frame's shell for tests, installed for its own lifetime: each call a test set
// answers as the test says; the others go to the shell it replaced.
#include "common/frame/MainFrameShell.h"

#include "common/ShellSlot.h"

#include <functional>

namespace testshell {

class FakeMainFrameShell final : public MainFrameShell {
public:
    // replaced_ is declared first, so ::MainFrameShell() is read before SetMainFrameShell(this)
    // runs and never names this fake.
    FakeMainFrameShell() : replaced_(::MainFrameShell()), installedBefore_(SetMainFrameShell(this)) {}
    ~FakeMainFrameShell() override { SetMainFrameShell(installedBefore_); }
    FakeMainFrameShell(const FakeMainFrameShell&) = delete;
    FakeMainFrameShell& operator=(const FakeMainFrameShell&) = delete;

    std::function<void()> beginLinkStop;
    std::function<bool()> isPortOpen;
    std::function<void()> closePort;
    std::function<void()> stopLinkThreads;
    std::function<void(int id)> onTimer;
    std::function<bool()> timersOnWallClock;
    std::function<void()> stopWorkerThreads;
    std::function<void()> saveCalendar;
    std::function<bool(const QString& program, const QString& folder)> startProcess;

    void BeginLinkStop() override { AnswerOrPass(beginLinkStop, replaced_, &MainFrameShell::BeginLinkStop); }
    bool IsPortOpen() override { return AnswerOrPass(isPortOpen, replaced_, &MainFrameShell::IsPortOpen); }
    void ClosePort() override { AnswerOrPass(closePort, replaced_, &MainFrameShell::ClosePort); }
    void StopLinkThreads() override { AnswerOrPass(stopLinkThreads, replaced_, &MainFrameShell::StopLinkThreads); }
    // onTimer receives the timer id, so a test can see which timer fired.
    void OnTimer(int id) override { AnswerOrPass(onTimer, replaced_, &MainFrameShell::OnTimer, id); }
    bool TimersOnWallClock() override
    {
        return AnswerOrPass(timersOnWallClock, replaced_, &MainFrameShell::TimersOnWallClock);
    }
    void StopWorkerThreads() override { AnswerOrPass(stopWorkerThreads, replaced_, &MainFrameShell::StopWorkerThreads); }
    void SaveCalendar() override { AnswerOrPass(saveCalendar, replaced_, &MainFrameShell::SaveCalendar); }
    bool StartProcess(const QString& program, const QString& folder) override
    {
        return AnswerOrPass(startProcess, replaced_, &MainFrameShell::StartProcess, program, folder);
    }

private:
    // The elaborated class keeps the type apart from the function ::MainFrameShell() of the same
    // name.
    class MainFrameShell& replaced_;
    class MainFrameShell* installedBefore_;
};

} // namespace testshell
