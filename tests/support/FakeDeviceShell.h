/*
 * Stands in for the device windows' shell in tests. The constructor takes the shell then in force
 * as its fallback, installs this fake in the slot and keeps what the slot held, which the
 * destructor puts back. Each hook a test sets answers its call through AnswerOrPass; an empty hook
 * passes the call to the replaced shell's member of the same name. Fakes nested in one test must
 * be destroyed in reverse order, since each one restores only the shell it found.
 */
#pragma once
// A device windows' shell for tests, installed for its own lifetime: each call a test set
// answers as the test says; the others go to the shell it replaced.
#include "devices/DeviceShell.h"

#include "common/ShellSlot.h"

#include <functional>

namespace testshell {

class FakeDeviceShell final : public DeviceShell {
public:
    // replaced_ is declared before installedBefore_, so ::DeviceShell() is looked up before
    // SetDeviceShell(this) runs and this fake is not its own fallback.
    FakeDeviceShell() : replaced_(::DeviceShell()), installedBefore_(SetDeviceShell(this)) {}
    ~FakeDeviceShell() override { SetDeviceShell(installedBefore_); }
    FakeDeviceShell(const FakeDeviceShell&) = delete;
    FakeDeviceShell& operator=(const FakeDeviceShell&) = delete;

    std::function<CClassView*()> deviceTree;
    std::function<void(int newLine, int text, int back, const QString& line)> logOutput;
    std::function<void(const QString& line)> logEvent;
    std::function<void(const QString& text)> debugTrace;
    std::function<bool()> checkAdministrator;
    std::function<bool()> askOwnPassword;
    std::function<bool()> confirmAccessCode;

    CClassView* DeviceTree() override { return AnswerOrPass(deviceTree, replaced_, &DeviceShell::DeviceTree); }
    // ShowResourcePane and SetFrameCommandHandler have no hook and always go to the replaced
    // shell.
    void ShowResourcePane() override { replaced_.ShowResourcePane(); }
    void SetFrameCommandHandler(QWidget* parent, int id, std::function<void()> handler) override
    {
        replaced_.SetFrameCommandHandler(parent, id, std::move(handler));
    }
    void LogOutput(int newLine, int text, int back, const QString& line) override
    {
        AnswerOrPass(logOutput, replaced_, &DeviceShell::LogOutput, newLine, text, back, line);
    }
    void LogEvent(const QString& line) override
    {
        AnswerOrPass(logEvent, replaced_, &DeviceShell::LogEvent, line);
    }
    void DebugTrace(const QString& text) override
    {
        AnswerOrPass(debugTrace, replaced_, &DeviceShell::DebugTrace, text);
    }
    bool CheckAdministrator() override
    {
        return AnswerOrPass(checkAdministrator, replaced_, &DeviceShell::CheckAdministrator);
    }
    bool AskOwnPassword() override { return AnswerOrPass(askOwnPassword, replaced_, &DeviceShell::AskOwnPassword); }
    bool ConfirmAccessCode() override
    {
        return AnswerOrPass(confirmAccessCode, replaced_, &DeviceShell::ConfirmAccessCode);
    }

private:
    class DeviceShell& replaced_;
    class DeviceShell* installedBefore_;
};

} // namespace testshell
