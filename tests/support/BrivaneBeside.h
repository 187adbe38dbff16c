#pragma once
// Brivane beside the demo installation: the simulator's set-up port played for the demo's
// gateways and Brivane pointed at it, until the scope ends.
#include "companion/SetupProtocol.h"
#include "tools/devsim/Scenario.h"
#include "tools/devsim/SetupPortSim.h"
#include "tools/devsim/Simulator.h"

#include "e2e/DemoFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace e2e {

class BrivaneBeside {
public:
    explicit BrivaneBeside(devsim::Simulator& simulator) : setup_(0)
    {
        std::string error;
        const std::optional<devsim::Scenario> scenario = devsim::LoadScenarioFile(kDemoScenario.toStdString(), &error);
        EXPECT_TRUE(scenario) << error;
        if (scenario)
            EXPECT_TRUE(devsim::PlaySetupPort(setup_, simulator, *scenario, &error)) << error;
        saved_ = brivane::Config();
        brivane::Config().setupPort = setup_.Port();
    }
    ~BrivaneBeside()
    {
        brivane::Config() = saved_;
        setup_.Stop();
    }

private:
    devsim::SetupPortSim setup_;
    brivane::SetupConfig saved_;
};

} // namespace e2e
