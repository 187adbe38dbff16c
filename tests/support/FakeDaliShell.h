#pragma once
// A DALI windows' shell for tests, installed for its own lifetime: each call a test set
// answers as the test says; the others go to the shell it replaced.
#include "dali/DaliShell.h"

#include <functional>

namespace testshell {

class FakeDaliShell final : public DaliShell {
public:
    FakeDaliShell() : replaced_(::DaliShell()), installedBefore_(SetDaliShell(this)) {}
    ~FakeDaliShell() override { SetDaliShell(installedBefore_); }
    FakeDaliShell(const FakeDaliShell&) = delete;
    FakeDaliShell& operator=(const FakeDaliShell&) = delete;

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

    bool OutputListExists() override { return outputListExists ? outputListExists() : replaced_.OutputListExists(); }
    int OutputRowCount() override { return outputRowCount ? outputRowCount() : replaced_.OutputRowCount(); }
    bool OutputRowChecked(int row) override
    {
        return outputRowChecked ? outputRowChecked(row) : replaced_.OutputRowChecked(row);
    }
    QString OutputCellText(int row, int column) override
    {
        return outputCellText ? outputCellText(row, column) : replaced_.OutputCellText(row, column);
    }
    int OutputCheckedCount() override
    {
        return outputCheckedCount ? outputCheckedCount() : replaced_.OutputCheckedCount();
    }
    void UpdateResourceValue(int bus, int master, int slave, int resource, int value) override
    {
        if (updateResourceValue)
            updateResourceValue(bus, master, slave, resource, value);
        else
            replaced_.UpdateResourceValue(bus, master, slave, resource, value);
    }
    void OpenControlPanel(int bus, int master, int slave, int resource, int level) override
    {
        if (openControlPanel)
            openControlPanel(bus, master, slave, resource, level);
        else
            replaced_.OpenControlPanel(bus, master, slave, resource, level);
    }
    void FreePanelSlot(int slot) override
    {
        if (freePanelSlot)
            freePanelSlot(slot);
        else
            replaced_.FreePanelSlot(slot);
    }
    int SelectedNodeId() override { return selectedNodeId ? selectedNodeId() : replaced_.SelectedNodeId(); }
    int SelectedSlaveType() override
    {
        return selectedSlaveType ? selectedSlaveType() : replaced_.SelectedSlaveType();
    }
    dali::GearPageContext PropertiesDevice() override
    {
        return propertiesDevice ? propertiesDevice() : replaced_.PropertiesDevice();
    }
    void EditSceneNames() override
    {
        if (editSceneNames)
            editSceneNames();
        else
            replaced_.EditSceneNames();
    }
    bool CheckAdministrator() override
    {
        return checkAdministrator ? checkAdministrator() : replaced_.CheckAdministrator();
    }
    bool IsAdministrator() override { return isAdministrator ? isAdministrator() : replaced_.IsAdministrator(); }
    void LogOutput(int newLine, int text, int back, const QString& line) override
    {
        if (logOutput)
            logOutput(newLine, text, back, line);
        else
            replaced_.LogOutput(newLine, text, back, line);
    }
    void StartDeviceRowRefresh() override
    {
        if (startDeviceRowRefresh)
            startDeviceRowRefresh();
        else
            replaced_.StartDeviceRowRefresh();
    }

private:
    class DaliShell& replaced_;
    class DaliShell* installedBefore_;
};

} // namespace testshell
