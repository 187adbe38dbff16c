#pragma once
// The README's demo installation in a program folder of the test's own: the demo project made
// from the demo scenario, and the simulator playing that scenario on a port pair of the test's
// own, so that tests can run side by side.
#include "tools/devsim/Scenario.h"
#include "tools/devsim/Simulator.h"

#include "ProgramFolderFixture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace e2e {

inline const QString kDemoScenario = kSource + QStringLiteral("/tools/devsim/scenarios/demo.json");

class DemoFixture : public ProgramFolderFixture {
protected:
    // `adjust` changes the scenario before the simulator starts with it (the demo project is
    // always made from the scenario file as it stands).
    void StartDemo(const std::function<void(devsim::Scenario&)>& adjust = {})
    {
        std::string error;
        ASSERT_NO_FATAL_FAILURE(PrepareRunFolder());
        ASSERT_TRUE(RunTool(kBinary + QStringLiteral("/tools/devsim/ovelta-demo-project"),
                            {QStringLiteral("--scenario"), kDemoScenario, folder_}, &error))
            << error;
        std::optional<devsim::Scenario> scenario = devsim::LoadScenarioFile(kDemoScenario.toStdString(), &error);
        ASSERT_TRUE(scenario) << error;
        if (adjust)
            adjust(*scenario);
        scenario->port = 0;  // the system chooses a free one
        simulator_ = std::make_unique<devsim::Simulator>(*scenario);
        ASSERT_TRUE(simulator_->Start(0, &error)) << error;
        WritePorts(simulator_->Port());
    }

    // What a test adds to the clean-up, before the simulator stops and the main frame goes.
    virtual void BeforeDemoCleanUp() {}

    std::unique_ptr<devsim::Simulator> simulator_;

private:
    void BeforeCleanUp() final
    {
        BeforeDemoCleanUp();
        if (simulator_)
            simulator_->Stop();
    }
};

} // namespace e2e
