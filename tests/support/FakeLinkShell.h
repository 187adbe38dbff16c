#pragma once
// A link library's shell for tests, installed for the fake's own lifetime: each call a test
// set answers as the test says; the others go to the shell it replaced. Set the calls before
// a link thread can make them.
#include "link/LinkShell.h"

#include <functional>
#include <memory>

namespace testshell {

class FakeLinkShell {
public:
    struct Calls final : public LinkShell {
        explicit Calls(std::shared_ptr<class LinkShell> replaced) : replaced_(std::move(replaced)) {}

        std::function<void(const QString& line)> logEvent;
        std::function<void(int newLine, int text, int back, const QString& line)> addOutputLine;
        std::function<QString()> rootText;

        void LogEvent(const QString& line) override
        {
            if (logEvent)
                logEvent(line);
            else
                replaced_->LogEvent(line);
        }
        void AddOutputLine(int newLine, int text, int back, const QString& line) override
        {
            if (addOutputLine)
                addOutputLine(newLine, text, back, line);
            else
                replaced_->AddOutputLine(newLine, text, back, line);
        }
        QString DeviceTreeRootText() override { return rootText ? rootText() : replaced_->DeviceTreeRootText(); }

    private:
        std::shared_ptr<class LinkShell> replaced_;
    };

    // The calls live on while a link thread that took them is still in one.
    FakeLinkShell() : calls_(std::make_shared<Calls>(::LinkShell())), installedBefore_(SetLinkShell(calls_)) {}
    ~FakeLinkShell() { SetLinkShell(installedBefore_); }
    FakeLinkShell(const FakeLinkShell&) = delete;
    FakeLinkShell& operator=(const FakeLinkShell&) = delete;

    Calls* operator->() { return calls_.get(); }

private:
    std::shared_ptr<Calls> calls_;
    std::shared_ptr<class LinkShell> installedBefore_;
};

} // namespace testshell
