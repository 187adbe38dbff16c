/*
 * Stands in for the project windows' shell in tests. Unlike the other fakes, it installs itself
 * first and then picks its fallback. The fallback is the shell the slot held, or, when the slot
 * was empty or OverPlainShell is asked for, the shell ::ProjectShell() gives while the slot is
 * briefly cleared. Hooks that are set answer through AnswerOrPass, and rootText answers with a
 * fixed value; an empty hook or unset value goes to the fallback. The destructor restores the
 * slot's former value in either case.
 */
#pragma once
// A project windows' shell for tests, installed for its own lifetime: each call a test set
// answers as the test says; the others go to the shell it replaced (or, made OverPlainShell,
// to the shell without a main frame).
#include "project/ProjectShell.h"

#include "common/ShellSlot.h"

#include <functional>
#include <optional>

namespace testshell {

class FakeProjectShell final : public ProjectShell {
public:
    // Over the shell in force.
    FakeProjectShell() : installedBefore_(SetProjectShell(this)), replaced_(Replaced(installedBefore_)) {}
    // Over the shell without a main frame, whatever is installed.
    struct OverPlainShell {};
    // This form still restores installedBefore_ on destruction; only the fallback ignores it.
    explicit FakeProjectShell(OverPlainShell) : installedBefore_(SetProjectShell(this)), replaced_(PlainShell()) {}
    ~FakeProjectShell() override { SetProjectShell(installedBefore_); }
    FakeProjectShell(const FakeProjectShell&) = delete;
    FakeProjectShell& operator=(const FakeProjectShell&) = delete;

    std::function<CFileView*()> projectTree;
    std::function<CPropertiesWnd*()> propertiesPane;
    std::function<CViewTree*()> timeTree;
    std::function<SelectedDevice()> deviceSelection;
    std::function<int()> deviceTreeItemCount;
    // A fixed answer for DeviceTreeRootText; left empty, the call goes to the fallback.
    std::optional<QString> rootText;
    std::function<bool()> timedReadsEnabled;
    std::function<bool()> logTimedReads;
    std::function<void(const QString& text)> debugTrace;
    std::function<bool()> groupPaneExists;
    std::function<void()> showGroupPane;
    std::function<void(std::uint8_t bus, std::uint8_t master, std::uint8_t group, std::uint8_t resource)> showGroup;
    std::function<void(const QString& title)> setGroupTitle;
    std::function<void()> loadSceneNames;
    std::function<CSlaveSliderCon*(const ResourceRowTarget& target)> createPanel;
    std::function<QString(const QString& title, int purpose)> scenePicker;
    // linkTemperature, linkRgbw and runSheet take the block or sheet by reference, so a hook can
    // fill it as the dialog would.
    std::function<bool(LinkColourBlock& block)> linkTemperature;
    std::function<bool(LinkColourBlock& block, std::uint32_t initialColour)> linkRgbw;
    std::function<int(CPropertySheet& sheet)> runSheet;
    // This hook gets no parent widget: RunResourceEdit drops the parent when the hook is set.
    std::function<void(const QString& text, int purpose)> resourceEdit;

    CFileView* ProjectTree() override { return AnswerOrPass(projectTree, replaced_, &ProjectShell::ProjectTree); }
    CPropertiesWnd* PropertiesPane() override { return AnswerOrPass(propertiesPane, replaced_, &ProjectShell::PropertiesPane); }
    CViewTree* TimeTree() override { return AnswerOrPass(timeTree, replaced_, &ProjectShell::TimeTree); }
    SelectedDevice DeviceSelection() override
    {
        return AnswerOrPass(deviceSelection, replaced_, &ProjectShell::DeviceSelection);
    }
    int DeviceTreeItemCount() override { return AnswerOrPass(deviceTreeItemCount, replaced_, &ProjectShell::DeviceTreeItemCount); }
    QString DeviceTreeRootText() override { return rootText ? *rootText : replaced_.DeviceTreeRootText(); }
    // DeviceTreeImages, LoadPopupMenu and HiColourIcons have no hook and always go to the
    // fallback, as do StartGroupRefresh, ShowControlPane and StopControlThread.
    QVector<QIcon> DeviceTreeImages() override { return replaced_.DeviceTreeImages(); }
    QMenu* LoadPopupMenu(int resource, QWidget* parent) override { return replaced_.LoadPopupMenu(resource, parent); }
    bool HiColourIcons() override { return replaced_.HiColourIcons(); }
    bool TimedReadsEnabled() override
    {
        return AnswerOrPass(timedReadsEnabled, replaced_, &ProjectShell::TimedReadsEnabled);
    }
    bool LogTimedReads() override { return AnswerOrPass(logTimedReads, replaced_, &ProjectShell::LogTimedReads); }
    void DebugTrace(const QString& text) override
    {
        AnswerOrPass(debugTrace, replaced_, &ProjectShell::DebugTrace, text);
    }
    bool GroupPaneExists() override { return AnswerOrPass(groupPaneExists, replaced_, &ProjectShell::GroupPaneExists); }
    void ShowGroupPane() override
    {
        AnswerOrPass(showGroupPane, replaced_, &ProjectShell::ShowGroupPane);
    }
    void ShowGroup(std::uint8_t bus, std::uint8_t master, std::uint8_t group, std::uint8_t resource) override
    {
        AnswerOrPass(showGroup, replaced_, &ProjectShell::ShowGroup, bus, master, group, resource);
    }
    void SetGroupTitle(const QString& title) override
    {
        AnswerOrPass(setGroupTitle, replaced_, &ProjectShell::SetGroupTitle, title);
    }
    void StartGroupRefresh() override { replaced_.StartGroupRefresh(); }
    void LoadSceneNames() override
    {
        AnswerOrPass(loadSceneNames, replaced_, &ProjectShell::LoadSceneNames);
    }
    void ShowControlPane() override { replaced_.ShowControlPane(); }
    void StopControlThread() override { replaced_.StopControlThread(); }
    CSlaveSliderCon* CreateOutputPanel(const ResourceRowTarget& target) override
    {
        return AnswerOrPass(createPanel, replaced_, &ProjectShell::CreateOutputPanel, target);
    }
    QString RunScenePicker(const QString& title, int purpose) override
    {
        return AnswerOrPass(scenePicker, replaced_, &ProjectShell::RunScenePicker, title, purpose);
    }
    bool RunLinkTemperature(LinkColourBlock& block) override
    {
        return AnswerOrPass(linkTemperature, replaced_, &ProjectShell::RunLinkTemperature, block);
    }
    bool RunLinkRgbw(LinkColourBlock& block, std::uint32_t initialColour) override
    {
        return AnswerOrPass(linkRgbw, replaced_, &ProjectShell::RunLinkRgbw, block, initialColour);
    }
    int RunSheet(CPropertySheet& sheet) override { return AnswerOrPass(runSheet, replaced_, &ProjectShell::RunSheet, sheet); }
    // Uses a plain test instead of AnswerOrPass because the hook's signature lacks the parent.
    void RunResourceEdit(QWidget* parent, const QString& text, int purpose) override
    {
        if (resourceEdit)
            resourceEdit(text, purpose);
        else
            replaced_.RunResourceEdit(parent, text, purpose);
    }

private:
    // Falls back to the plain shell when nothing was installed before, so in that case replaced_
    // is looked up with this fake out of the slot.
    static class ProjectShell& Replaced(class ProjectShell* installedBefore)
    {
        return installedBefore ? *installedBefore : PlainShell();
    }
    // Empties the slot, asks ::ProjectShell() for the shell it gives with nothing installed, then
    // puts back what was there. It is called from the constructors after SetProjectShell(this), so
    // mine is this fake and the slot ends as it started. Example: over an earlier fake F with
    // OverPlainShell, the slot goes this, null, this, and replaced_ is the plain shell, not F.
    static class ProjectShell& PlainShell()
    {
        class ProjectShell* mine = SetProjectShell(nullptr);
        class ProjectShell& plain = ::ProjectShell();
        SetProjectShell(mine);
        return plain;
    }

    // Declared before replaced_: the constructor installs this fake first and Replaced reads
    // installedBefore_, so swapping the two would read it uninitialized.
    class ProjectShell* installedBefore_;
    class ProjectShell& replaced_;
};

} // namespace testshell
