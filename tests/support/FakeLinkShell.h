/*
 * Stands in for the link library's shell in tests, where link threads share it. The hooks live in
 * Calls, a LinkShell held by shared_ptr. The constructor builds Calls over the shell then in force
 * and installs it, and the destructor reinstalls the shell it found in the slot. Because the slot
 * and any link thread hold Calls by shared_ptr, Calls and the shell it passes to outlive the fake
 * while a thread still uses them. A test reaches the hooks through -> or *, for example
 * fake->openPort.
 */
#pragma once
// A link library's shell for tests, installed for the fake's own lifetime: each call a test
// set answers as the test says; the others go to the shell it replaced. Set the calls before
// a link thread can make them.
#include "link/LinkShell.h"

#include "common/ShellSlot.h"

#include <functional>
#include <memory>

namespace testshell {

class FakeLinkShell {
public:
    // This is the installed shell itself: one hook per call, and each call is passed on through
    // AnswerOrPass to the same member of replaced_ when its hook is empty.
    struct Calls final : public LinkShell {
        // Takes shared ownership of the replaced shell, so the fallback stays valid after the fake
        // has reinstalled it.
        explicit Calls(std::shared_ptr<class LinkShell> replaced) : replaced_(std::move(replaced)) {}

        using LogLine = std::function<void(int newLine, int text, int back, const QString& line)>;
        // logOutput and addOutputLine share one signature but answer LogOutput and AddOutputLine
        // separately.
        LogLine logOutput;
        LogLine addOutputLine;
        std::function<void(int newLine, int text, int back, const QString& line, int show)> logEvent;
        // Answers LogDialogEvent, not LogEvent.
        std::function<void(const QString& line)> dialogLogEvent;
        std::function<void(const QString& line)> logCapture;
        std::function<void(int pane, const QString& text)> setPaneText;
        std::function<void()> showPortClosed;
        std::function<void(const CommOptions& options)> commOptionsLoaded;
        std::function<bool()> logInputEvents;
        std::function<int()> resourceReportMinutes;
        std::function<void(const QString& text)> setCorrectionTime;
        // setTimer and killTimer receive the timer id, so a test can record which timers are armed
        // and which are dropped.
        std::function<void(int id, int ms)> setTimer;
        std::function<void(int id)> killTimer;
        std::function<void()> runPortDialog;
        std::function<int(int showMessages)> openPort;
        std::function<void()> closePort;
        std::function<bool()> isPortOpen;
        std::function<bool()> isPortConfigured;
        std::function<QString()> portText;
        std::function<void(const QString& ctrId, const QString& versionText)> storeVersion;
        std::function<QString(std::uint8_t bus, std::uint8_t master, std::uint8_t slave, std::uint8_t resource)> resourceName;
        // Answers DeviceTreeRootText.
        std::function<QString()> rootText;
        std::function<int()> random;
        // When set, Now and Random answer with the test's clock and numbers instead of the
        // replaced shell's.
        std::function<QDateTime()> now;

        void LogOutput(int newLine, int text, int back, const QString& line) override
        {
            AnswerOrPass(logOutput, *replaced_, &LinkShell::LogOutput, newLine, text, back, line);
        }
        void AddOutputLine(int newLine, int text, int back, const QString& line) override
        {
            AnswerOrPass(addOutputLine, *replaced_, &LinkShell::AddOutputLine, newLine, text, back, line);
        }
        void LogEvent(int newLine, int text, int back, const QString& line, int show) override
        {
            AnswerOrPass(logEvent, *replaced_, &LinkShell::LogEvent, newLine, text, back, line, show);
        }
        void LogDialogEvent(const QString& line) override
        {
            AnswerOrPass(dialogLogEvent, *replaced_, &LinkShell::LogDialogEvent, line);
        }
        void LogCapture(const QString& line) override { AnswerOrPass(logCapture, *replaced_, &LinkShell::LogCapture, line); }
        void SetPaneText(int pane, const QString& text) override
        {
            AnswerOrPass(setPaneText, *replaced_, &LinkShell::SetPaneText, pane, text);
        }
        void ShowPortClosed() override { AnswerOrPass(showPortClosed, *replaced_, &LinkShell::ShowPortClosed); }
        // RefreshDataExchange has no hook and always goes to the replaced shell.
        void RefreshDataExchange() override { replaced_->RefreshDataExchange(); }
        void CommOptionsLoaded(const CommOptions& options) override
        {
            AnswerOrPass(commOptionsLoaded, *replaced_, &LinkShell::CommOptionsLoaded, options);
        }
        bool LogInputEvents() override { return AnswerOrPass(logInputEvents, *replaced_, &LinkShell::LogInputEvents); }
        int ResourceReportMinutes() override
        {
            return AnswerOrPass(resourceReportMinutes, *replaced_, &LinkShell::ResourceReportMinutes);
        }
        void SetCorrectionTime(const QString& text) override
        {
            AnswerOrPass(setCorrectionTime, *replaced_, &LinkShell::SetCorrectionTime, text);
        }
        void SetTimer(int id, int ms) override { AnswerOrPass(setTimer, *replaced_, &LinkShell::SetTimer, id, ms); }
        void KillTimer(int id) override { AnswerOrPass(killTimer, *replaced_, &LinkShell::KillTimer, id); }
        void RunPortDialog() override { AnswerOrPass(runPortDialog, *replaced_, &LinkShell::RunPortDialog); }
        int OpenPort(int showMessages) override
        {
            return AnswerOrPass(openPort, *replaced_, &LinkShell::OpenPort, showMessages);
        }
        void ClosePort() override { AnswerOrPass(closePort, *replaced_, &LinkShell::ClosePort); }
        bool IsPortOpen() override { return AnswerOrPass(isPortOpen, *replaced_, &LinkShell::IsPortOpen); }
        bool IsPortConfigured() override
        {
            return AnswerOrPass(isPortConfigured, *replaced_, &LinkShell::IsPortConfigured);
        }
        QString PortText() override { return AnswerOrPass(portText, *replaced_, &LinkShell::PortText); }
        void StoreVersion(const QString& ctrId, const QString& versionText) override
        {
            AnswerOrPass(storeVersion, *replaced_, &LinkShell::StoreVersion, ctrId, versionText);
        }
        QString ResourceName(std::uint8_t bus, std::uint8_t master, std::uint8_t slave, std::uint8_t resource) override
        {
            return AnswerOrPass(resourceName, *replaced_, &LinkShell::ResourceName, bus, master, slave, resource);
        }
        QString DeviceTreeRootText() override
        {
            return AnswerOrPass(rootText, *replaced_, &LinkShell::DeviceTreeRootText);
        }
        int Random() override { return AnswerOrPass(random, *replaced_, &LinkShell::Random); }
        QDateTime Now() override { return AnswerOrPass(now, *replaced_, &LinkShell::Now); }

        // The shell this one passes calls to.
        class LinkShell& Replaced() const { return *replaced_; }

    private:
        // Held shared rather than by reference, so a link thread still inside a call keeps the
        // replaced shell alive.
        std::shared_ptr<class LinkShell> replaced_;
    };

    // The calls live on while a link thread that took them is still in one.
    FakeLinkShell() : calls_(std::make_shared<Calls>(::LinkShell())), installedBefore_(SetLinkShell(calls_)) {}
    // Reinstalls the shell that was in force; the Calls it removes are released only when their
    // last holder lets go.
    ~FakeLinkShell() { SetLinkShell(installedBefore_); }
    // Not copyable, because a copy would share calls_ and restore installedBefore_ a second time.
    FakeLinkShell(const FakeLinkShell&) = delete;
    FakeLinkShell& operator=(const FakeLinkShell&) = delete;

    // Both give the test the Calls object whose hooks it sets.
    Calls* operator->() { return calls_.get(); }
    Calls& operator*() { return *calls_; }

private:
    // Declared before installedBefore_, so Calls is built over the shell in force before
    // SetLinkShell installs it.
    std::shared_ptr<Calls> calls_;
    // Holds what SetLinkShell handed back; it is held shared so the restored shell is still alive
    // when the destructor puts it back.
    std::shared_ptr<class LinkShell> installedBefore_;
};

} // namespace testshell
