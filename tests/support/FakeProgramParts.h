#pragma once
// The application's parts for tests, installed for the fake's own lifetime: each call a test
// set answers as the test says, a command with a dialog set runs that instead of its dialog;
// the others go to the parts it replaced.
#include "app/commands/ProgramParts.h"

#include <functional>
#include <map>

namespace testshell {

class FakeProgramParts final : public ProgramParts {
public:
    FakeProgramParts() : replaced_(::ProgramParts()), installedBefore_(SetProgramParts(this)) {}
    ~FakeProgramParts() override { SetProgramParts(installedBefore_); }
    FakeProgramParts(const FakeProgramParts&) = delete;
    FakeProgramParts& operator=(const FakeProgramParts&) = delete;

    std::function<void()> clearSendQueue;
    std::function<void()> resetDeviceModel;
    std::function<void()> fillDeviceTree;
    std::function<void()> startSenderThread;
    std::function<void()> updateDeviceSelection;
    std::function<QString()> deviceViewPath;
    std::function<void()> showDeviceResource;
    std::function<void()> refreshDeviceList;
    std::function<void(int node)> setProjectNode;
    std::function<void()> closeControlDialogs;
    // By command id: what runs in place of the command's modal dialog.
    std::map<int, std::function<void()>> dialogs;

    void ClearSendQueue() override { Call(clearSendQueue, &ProgramParts::ClearSendQueue); }
    void ResetDeviceModel() override { Call(resetDeviceModel, &ProgramParts::ResetDeviceModel); }
    void FillDeviceTree() override { Call(fillDeviceTree, &ProgramParts::FillDeviceTree); }
    void StartSenderThread() override { Call(startSenderThread, &ProgramParts::StartSenderThread); }
    void UpdateDeviceSelection() override { Call(updateDeviceSelection, &ProgramParts::UpdateDeviceSelection); }
    QString DeviceViewPath() override { return deviceViewPath ? deviceViewPath() : replaced_.DeviceViewPath(); }
    void ShowDeviceResource() override { Call(showDeviceResource, &ProgramParts::ShowDeviceResource); }
    void RefreshDeviceList() override { Call(refreshDeviceList, &ProgramParts::RefreshDeviceList); }
    void SetProjectNode(int node) override
    {
        if (setProjectNode)
            setProjectNode(node);
        else
            replaced_.SetProjectNode(node);
    }
    void CloseControlDialogs() override { Call(closeControlDialogs, &ProgramParts::CloseControlDialogs); }
    bool RunCommandDialog(int commandId) override
    {
        auto it = dialogs.find(commandId);
        if (it == dialogs.end())
            return replaced_.RunCommandDialog(commandId);
        const std::function<void()> run = it->second;
        run();
        return true;
    }

private:
    void Call(const std::function<void()>& set, void (ProgramParts::*replaced)())
    {
        if (set)
            set();
        else
            (replaced_.*replaced)();
    }

    class ProgramParts& replaced_;
    class ProgramParts* installedBefore_;
};

} // namespace testshell
