// ovelta-devsim: the simulated installation as a program.
//
//   ovelta-devsim --scenario FILE.json [--port N] [--verbose]
//
// Plays the scenario's gateways on their loopback addresses until it is interrupted.
// --verbose prints every change of a gear's level.
#include "tools/devsim/Simulator.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int)
{
    g_stop = 1;
}

int Usage()
{
    std::fprintf(stderr, "usage: ovelta-devsim --scenario FILE.json [--port N] [--verbose]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string scenarioPath;
    long port = 0;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--scenario") && i + 1 < argc)
            scenarioPath = argv[++i];
        else if (!std::strcmp(argv[i], "--port") && i + 1 < argc)
            port = std::strtol(argv[++i], nullptr, 10);
        else if (!std::strcmp(argv[i], "--verbose"))
            verbose = true;
        else
            return Usage();
    }
    if (scenarioPath.empty() || port < 0 || port > 65535)
        return Usage();

    std::string error;
    auto scenario = devsim::LoadScenarioFile(scenarioPath, &error);
    if (!scenario) {
        std::fprintf(stderr, "ovelta-devsim: %s\n", error.c_str());
        return 1;
    }
    devsim::Simulator simulator(*scenario);
    if (verbose)
        simulator.WithInstallation([](devsim::Installation& installation) {
            installation.levelLog = [](const std::string& line) {
                std::printf("%s\n", line.c_str());
                std::fflush(stdout);
            };
        });
    if (!simulator.Start(static_cast<std::uint16_t>(port), &error)) {
        std::fprintf(stderr, "ovelta-devsim: %s\n", error.c_str());
        return 1;
    }
    std::printf("ovelta-devsim: scenario \"%s\", port %u\n", scenario->name.c_str(), simulator.Port());
    for (int g = 0; g < simulator.GatewayCount(); ++g)
        std::printf("  gateway %d: %s\n", g, simulator.GatewayAddress(g).c_str());
    std::fflush(stdout);

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    while (!g_stop)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    simulator.Stop();
    return 0;
}
