#pragma once
// The application's parts for tests, installed for the fake's own lifetime: each call a test
// set answers as the test says, a command with a dialog set runs that instead of its dialog;
// the others go to the parts it replaced.
#include "app/commands/ProgramParts.h"

#include "common/ShellSlot.h"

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

    void ClearSendQueue() override { AnswerOrPass(clearSendQueue, replaced_, &ProgramParts::ClearSendQueue); }
    void ResetDeviceModel() override { AnswerOrPass(resetDeviceModel, replaced_, &ProgramParts::ResetDeviceModel); }
    void FillDeviceTree() override { AnswerOrPass(fillDeviceTree, replaced_, &ProgramParts::FillDeviceTree); }
    void StartSenderThread() override { AnswerOrPass(startSenderThread, replaced_, &ProgramParts::StartSenderThread); }
    void UpdateDeviceSelection() override { AnswerOrPass(updateDeviceSelection, replaced_, &ProgramParts::UpdateDeviceSelection); }
    QString DeviceViewPath() override { return AnswerOrPass(deviceViewPath, replaced_, &ProgramParts::DeviceViewPath); }
    void ShowDeviceResource() override { AnswerOrPass(showDeviceResource, replaced_, &ProgramParts::ShowDeviceResource); }
    void RefreshDeviceList() override { AnswerOrPass(refreshDeviceList, replaced_, &ProgramParts::RefreshDeviceList); }
    void SetProjectNode(int node) override { AnswerOrPass(setProjectNode, replaced_, &ProgramParts::SetProjectNode, node); }
    void CloseControlDialogs() override { AnswerOrPass(closeControlDialogs, replaced_, &ProgramParts::CloseControlDialogs); }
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
    class ProgramParts& replaced_;
    class ProgramParts* installedBefore_;
};

} // namespace testshell
