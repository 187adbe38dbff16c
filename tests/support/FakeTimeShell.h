/*
 * Stands in for the timing windows' shell in tests. It takes the shell in force as its fallback,
 * installs itself and restores the slot's former value on destruction. Plain values (rootText,
 * deviceTreeItems, hiColourIcons) answer when set, dialog hooks answer through AnswerOrPass, and
 * the rest go to the fallback.
 */
#pragma once
// A timing windows' shell for tests, installed for its own lifetime: each call a test set
// answers as the test says; the others go to the shell it replaced. NoDialogs() makes every
// dialog call hand nothing back.
#include "timecontrol/TimeShell.h"

#include "common/ShellSlot.h"

#include <functional>
#include <optional>

namespace testshell {

class FakeTimeShell final : public TimeShell {
public:
    // replaced_ is declared before installedBefore_, so ::TimeShell() is read before this fake is
    // installed.
    FakeTimeShell() : replaced_(::TimeShell()), installedBefore_(SetTimeShell(this)) {}
    ~FakeTimeShell() override { SetTimeShell(installedBefore_); }
    FakeTimeShell(const FakeTimeShell&) = delete;
    FakeTimeShell& operator=(const FakeTimeShell&) = delete;

    std::optional<QString> rootText;
    std::optional<int> deviceTreeItems;
    std::optional<bool> hiColourIcons;
    std::function<std::optional<QString>(int purpose, const QString& text, const QString& label)> nameEdit;
    std::function<void(CTimeDownload*& dialogSlot)> download;
    std::function<bool(TimeEntryTcCall&)> tcDialog;
    std::function<bool(TimeEntryRgbwCall&)> rgbwDialog;

    // Overwrites all four dialog hooks: a name edit yields no name, a download leaves the slot
    // untouched, and the tc and rgbw dialogs report false. Hooks set afterwards replace these.
    void NoDialogs()
    {
        nameEdit = [](int, const QString&, const QString&) { return std::optional<QString>(); };
        download = [](CTimeDownload*&) {};
        tcDialog = [](TimeEntryTcCall&) { return false; };
        rgbwDialog = [](TimeEntryRgbwCall&) { return false; };
    }

    QString DeviceTreeRootText() override { return rootText ? *rootText : replaced_.DeviceTreeRootText(); }
    // DeviceTreeImage and CheckAdministrator have no hook and always go to the fallback.
    QIcon DeviceTreeImage(int i) override { return replaced_.DeviceTreeImage(i); }
    int DeviceTreeItemCount() override { return deviceTreeItems ? *deviceTreeItems : replaced_.DeviceTreeItemCount(); }
    bool HiColourIcons() override { return hiColourIcons ? *hiColourIcons : replaced_.HiColourIcons(); }
    bool CheckAdministrator() override { return replaced_.CheckAdministrator(); }
    std::optional<QString> RunNameEdit(int purpose, const QString& text, const QString& label) override
    {
        return AnswerOrPass(nameEdit, replaced_, &TimeShell::RunNameEdit, purpose, text, label);
    }
    // The slot is passed by reference, so a hook may put a dialog pointer in it.
    void RunTimeDownload(CTimeDownload*& dialogSlot) override
    {
        AnswerOrPass(download, replaced_, &TimeShell::RunTimeDownload, dialogSlot);
    }
    bool RunTcDialog(TimeEntryTcCall& call) override { return AnswerOrPass(tcDialog, replaced_, &TimeShell::RunTcDialog, call); }
    bool RunRgbwDialog(TimeEntryRgbwCall& call) override
    {
        return AnswerOrPass(rgbwDialog, replaced_, &TimeShell::RunRgbwDialog, call);
    }

private:
    class TimeShell& replaced_;
    class TimeShell* installedBefore_;
};

} // namespace testshell
