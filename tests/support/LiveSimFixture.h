#pragma once
// A simulated installation behind the live link: the simulator started on a port of its own, the
// program folder's settings pointing at it, gateway 0 on 127.0.0.2, the sender running, the port
// open, the host's output cleared and the live device link in place; all undone after the test.
#include "link/DeviceLink.h"
#include "link/LiveLinkFixture.h"
#include "tools/devsim/Simulator.h"

#include <memory>
#include <string>

// The answers of `command` to device ((bus << 8) | number) leave delayMs late.
inline devsim::FaultSpec LateAnswers(std::uint8_t command, std::uint16_t device, int delayMs)
{
    devsim::FaultSpec f;
    f.command = command;
    f.device = device;
    f.mode = devsim::FaultMode::Late;
    f.delayMs = delayMs;
    return f;
}

// The answers of `command` come with `source` as their frame's source (WrongSource) or with
// their data cut or padded to `length` bytes (WrongLength).
inline devsim::FaultSpec OddAnswers(std::uint8_t command, devsim::FaultMode mode, std::uint16_t source, int length)
{
    devsim::FaultSpec f;
    f.command = command;
    f.mode = mode;
    f.source = source;
    f.length = length;
    return f;
}

class LiveSimTest : public LinkFolderTest {
protected:
    // Call from SetUp as ASSERT_NO_FATAL_FAILURE(StartLiveSim(text)), after LinkFolderTest::SetUp.
    void StartLiveSim(const std::string& scenarioText)
    {
        std::string error;
        auto scenario = devsim::ParseScenario(scenarioText, &error);
        ASSERT_TRUE(scenario) << error;
        sim_ = std::make_unique<devsim::Simulator>(*scenario);
        ASSERT_TRUE(sim_->Start(0, &error)) << error;
        WriteLoopbackSettings(FreeLoopbackPort(), sim_->Port());
        SetGateway(0, sim_->Port(), "127.0.0.2");
        StartSenderThread();
        ASSERT_EQ(OpenPort(0), 1);
        host_.Clear();
        SetDeviceLink(&LiveDeviceLink());
    }

    void TearDown() override
    {
        SetDeviceLink(nullptr);
        LinkFolderTest::TearDown();
        if (sim_)
            sim_->Stop();
    }

    std::unique_ptr<devsim::Simulator> sim_;
};
