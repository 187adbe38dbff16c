#pragma once
// A project windows' shell for tests, installed for its own lifetime: each call a test set
// answers as the test says; the others go to the shell it replaced (or, made OverPlainShell,
// to the shell without a main frame).
#include "project/ProjectShell.h"

#include <functional>
#include <optional>

namespace testshell {

class FakeProjectShell final : public ProjectShell {
public:
    // Over the shell in force.
    FakeProjectShell() : installedBefore_(SetProjectShell(this)), replaced_(Replaced(installedBefore_)) {}
    // Over the shell without a main frame, whatever is installed.
    struct OverPlainShell {};
    explicit FakeProjectShell(OverPlainShell) : installedBefore_(SetProjectShell(this)), replaced_(PlainShell()) {}
    ~FakeProjectShell() override { SetProjectShell(installedBefore_); }
    FakeProjectShell(const FakeProjectShell&) = delete;
    FakeProjectShell& operator=(const FakeProjectShell&) = delete;

    std::function<CFileView*()> projectTree;
    std::function<CPropertiesWnd*()> propertiesPane;
    std::function<CViewTree*()> timeTree;
    std::function<SelectedDevice()> deviceSelection;
    std::function<int()> deviceTreeItemCount;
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
    std::function<bool(LinkColourBlock& block)> linkTemperature;
    std::function<bool(LinkColourBlock& block, std::uint32_t initialColour)> linkRgbw;
    std::function<int(CPropertySheet& sheet)> runSheet;
    std::function<void(const QString& text, int purpose)> resourceEdit;

    CFileView* ProjectTree() override { return projectTree ? projectTree() : replaced_.ProjectTree(); }
    CPropertiesWnd* PropertiesPane() override { return propertiesPane ? propertiesPane() : replaced_.PropertiesPane(); }
    CViewTree* TimeTree() override { return timeTree ? timeTree() : replaced_.TimeTree(); }
    SelectedDevice DeviceSelection() override
    {
        return deviceSelection ? deviceSelection() : replaced_.DeviceSelection();
    }
    int DeviceTreeItemCount() override { return deviceTreeItemCount ? deviceTreeItemCount() : replaced_.DeviceTreeItemCount(); }
    QString DeviceTreeRootText() override { return rootText ? *rootText : replaced_.DeviceTreeRootText(); }
    QVector<QIcon> DeviceTreeImages() override { return replaced_.DeviceTreeImages(); }
    QMenu* LoadPopupMenu(int resource, QWidget* parent) override { return replaced_.LoadPopupMenu(resource, parent); }
    bool HiColourIcons() override { return replaced_.HiColourIcons(); }
    bool TimedReadsEnabled() override
    {
        return timedReadsEnabled ? timedReadsEnabled() : replaced_.TimedReadsEnabled();
    }
    bool LogTimedReads() override { return logTimedReads ? logTimedReads() : replaced_.LogTimedReads(); }
    void DebugTrace(const QString& text) override
    {
        if (debugTrace)
            debugTrace(text);
        else
            replaced_.DebugTrace(text);
    }
    bool GroupPaneExists() override { return groupPaneExists ? groupPaneExists() : replaced_.GroupPaneExists(); }
    void ShowGroupPane() override
    {
        if (showGroupPane)
            showGroupPane();
        else
            replaced_.ShowGroupPane();
    }
    void ShowGroup(std::uint8_t bus, std::uint8_t master, std::uint8_t group, std::uint8_t resource) override
    {
        if (showGroup)
            showGroup(bus, master, group, resource);
        else
            replaced_.ShowGroup(bus, master, group, resource);
    }
    void SetGroupTitle(const QString& title) override
    {
        if (setGroupTitle)
            setGroupTitle(title);
        else
            replaced_.SetGroupTitle(title);
    }
    void StartGroupRefresh() override { replaced_.StartGroupRefresh(); }
    void LoadSceneNames() override
    {
        if (loadSceneNames)
            loadSceneNames();
        else
            replaced_.LoadSceneNames();
    }
    void ShowControlPane() override { replaced_.ShowControlPane(); }
    void StopControlThread() override { replaced_.StopControlThread(); }
    CSlaveSliderCon* CreateOutputPanel(const ResourceRowTarget& target) override
    {
        return createPanel ? createPanel(target) : replaced_.CreateOutputPanel(target);
    }
    QString RunScenePicker(const QString& title, int purpose) override
    {
        return scenePicker ? scenePicker(title, purpose) : replaced_.RunScenePicker(title, purpose);
    }
    bool RunLinkTemperature(LinkColourBlock& block) override
    {
        return linkTemperature ? linkTemperature(block) : replaced_.RunLinkTemperature(block);
    }
    bool RunLinkRgbw(LinkColourBlock& block, std::uint32_t initialColour) override
    {
        return linkRgbw ? linkRgbw(block, initialColour) : replaced_.RunLinkRgbw(block, initialColour);
    }
    int RunSheet(CPropertySheet& sheet) override { return runSheet ? runSheet(sheet) : replaced_.RunSheet(sheet); }
    void RunResourceEdit(QWidget* parent, const QString& text, int purpose) override
    {
        if (resourceEdit)
            resourceEdit(text, purpose);
        else
            replaced_.RunResourceEdit(parent, text, purpose);
    }

private:
    static class ProjectShell& Replaced(class ProjectShell* installedBefore)
    {
        return installedBefore ? *installedBefore : PlainShell();
    }
    static class ProjectShell& PlainShell()
    {
        class ProjectShell* mine = SetProjectShell(nullptr);
        class ProjectShell& plain = ::ProjectShell();
        SetProjectShell(mine);
        return plain;
    }

    class ProjectShell* installedBefore_;
    class ProjectShell& replaced_;
};

} // namespace testshell
