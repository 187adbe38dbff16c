/*
 * Makes a test double for the DALI windows' shell that installs itself as the current shell when
 * constructed and puts back the previous one when destroyed. Each override calls the std::function
 * of the same name if the test has set it. Otherwise it forwards, through AnswerOrPass, to the
 * shell that was current before this one was installed. A test therefore sets only the hooks it
 * cares about, and every other call behaves as before.
 */
#pragma once
// A DALI windows' shell for tests, installed for its own lifetime: each call a test set
// answers as the test says; the others go to the shell it replaced.
#include "dali/DaliShell.h"

#include "common/ShellSlot.h"

#include <functional>

namespace testshell {

class FakeDaliShell final : public DaliShell {
public:
    // Members are initialised in declaration order. replaced_ reads ::DaliShell() before
    // SetDaliShell(this) runs, so it refers to the earlier shell and not to this one.
    FakeDaliShell() : replaced_(::DaliShell()), installedBefore_(SetDaliShell(this)) {}
    ~FakeDaliShell() override { SetDaliShell(installedBefore_); }
    // Copying is deleted because a copy's destructor would call SetDaliShell a second time with
    // the same earlier shell.
    FakeDaliShell(const FakeDaliShell&) = delete;
    FakeDaliShell& operator=(const FakeDaliShell&) = delete;

    // Each hook starts empty. An empty hook forwards the call to the shell this one replaced.
    std::function<bool()> outputListExists;
    std::function<int()> outputRowCount;
    std::function<bool(int row)> outputRowChecked;
    std::function<QString(int row, int column)> outputCellText;
    std::function<int()> outputCheckedCount;
    std::function<void(int bus, int master, int slave, int resource, int value)> updateResourceValue;
    std::function<void(int bus, int master, int slave, int resource, int level)> openControlPanel;
    std::function<void(int slot)> freePanelSlot;
    std::function<int()> selectedNodeId;
    std::function<int()> selectedSlaveType;
    std::function<dali::GearPageContext()> propertiesDevice;
    std::function<void()> editSceneNames;
    std::function<bool()> checkAdministrator;
    std::function<bool()> isAdministrator;
    std::function<void(int newLine, int text, int back, const QString& line)> logOutput;
    std::function<void()> startDeviceRowRefresh;

    bool OutputListExists() override { return AnswerOrPass(outputListExists, replaced_, &DaliShell::OutputListExists); }
    int OutputRowCount() override { return AnswerOrPass(outputRowCount, replaced_, &DaliShell::OutputRowCount); }
    bool OutputRowChecked(int row) override
    {
        return AnswerOrPass(outputRowChecked, replaced_, &DaliShell::OutputRowChecked, row);
    }
    QString OutputCellText(int row, int column) override
    {
        return AnswerOrPass(outputCellText, replaced_, &DaliShell::OutputCellText, row, column);
    }
    int OutputCheckedCount() override
    {
        return AnswerOrPass(outputCheckedCount, replaced_, &DaliShell::OutputCheckedCount);
    }
    void UpdateResourceValue(int bus, int master, int slave, int resource, int value) override
    {
        AnswerOrPass(updateResourceValue, replaced_, &DaliShell::UpdateResourceValue, bus, master, slave, resource, value);
    }
    void OpenControlPanel(int bus, int master, int slave, int resource, int level) override
    {
        AnswerOrPass(openControlPanel, replaced_, &DaliShell::OpenControlPanel, bus, master, slave, resource, level);
    }
    void FreePanelSlot(int slot) override
    {
        AnswerOrPass(freePanelSlot, replaced_, &DaliShell::FreePanelSlot, slot);
    }
    int SelectedNodeId() override { return AnswerOrPass(selectedNodeId, replaced_, &DaliShell::SelectedNodeId); }
    int SelectedSlaveType() override
    {
        return AnswerOrPass(selectedSlaveType, replaced_, &DaliShell::SelectedSlaveType);
    }
    dali::GearPageContext PropertiesDevice() override
    {
        return AnswerOrPass(propertiesDevice, replaced_, &DaliShell::PropertiesDevice);
    }
    void EditSceneNames() override
    {
        AnswerOrPass(editSceneNames, replaced_, &DaliShell::EditSceneNames);
    }
    bool CheckAdministrator() override
    {
        return AnswerOrPass(checkAdministrator, replaced_, &DaliShell::CheckAdministrator);
    }
    bool IsAdministrator() override { return AnswerOrPass(isAdministrator, replaced_, &DaliShell::IsAdministrator); }
    void LogOutput(int newLine, int text, int back, const QString& line) override
    {
        AnswerOrPass(logOutput, replaced_, &DaliShell::LogOutput, newLine, text, back, line);
    }
    void StartDeviceRowRefresh() override
    {
        AnswerOrPass(startDeviceRowRefresh, replaced_, &DaliShell::StartDeviceRowRefresh);
    }

private:
    // Declared before installedBefore_, which the constructor's order of initialisation relies on.
    class DaliShell& replaced_;
    // The pointer that SetDaliShell returned, restored by the destructor.
    class DaliShell* installedBefore_;
};

} // namespace testshell
