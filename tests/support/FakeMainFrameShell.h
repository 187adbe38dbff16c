#pragma once
// A main frame's shell for tests, installed for its own lifetime: each call a test set
// answers as the test says; the others go to the shell it replaced.
#include "common/frame/MainFrameShell.h"

#include <functional>

namespace testshell {

class FakeMainFrameShell final : public MainFrameShell {
public:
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

    void BeginLinkStop() override { Call(beginLinkStop, &MainFrameShell::BeginLinkStop); }
    bool IsPortOpen() override { return isPortOpen ? isPortOpen() : replaced_.IsPortOpen(); }
    void ClosePort() override { Call(closePort, &MainFrameShell::ClosePort); }
    void StopLinkThreads() override { Call(stopLinkThreads, &MainFrameShell::StopLinkThreads); }
    void OnTimer(int id) override
    {
        if (onTimer)
            onTimer(id);
        else
            replaced_.OnTimer(id);
    }
    bool TimersOnWallClock() override
    {
        return timersOnWallClock ? timersOnWallClock() : replaced_.TimersOnWallClock();
    }
    void StopWorkerThreads() override { Call(stopWorkerThreads, &MainFrameShell::StopWorkerThreads); }
    void SaveCalendar() override { Call(saveCalendar, &MainFrameShell::SaveCalendar); }
    bool StartProcess(const QString& program, const QString& folder) override
    {
        return startProcess ? startProcess(program, folder) : replaced_.StartProcess(program, folder);
    }

private:
    void Call(const std::function<void()>& set, void (MainFrameShell::*replaced)())
    {
        if (set)
            set();
        else
            (replaced_.*replaced)();
    }

    class MainFrameShell& replaced_;
    class MainFrameShell* installedBefore_;
};

} // namespace testshell
