// ovelta-devsim: the simulated installation as a program.
//
//   ovelta-devsim --scenario FILE.json [--port N] [--setup-port N] [--verbose]
//   ovelta-devsim --write-firmware FILE.upda TYPE
//
// Plays the scenario's gateways on their loopback addresses until it is interrupted: on the
// link port, and on the set-up port that the companion program scans, sets and uploads to
// (1500; 0 takes a free one). --verbose prints every change of a gear's level.
// --write-firmware writes a firmware file of a made-up image for device type TYPE (hex, as
// "A0"), to try an upload with.
#include "tools/devsim/SetupPortSim.h"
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
    std::fprintf(stderr, "usage: ovelta-devsim --scenario FILE.json [--port N] [--setup-port N] [--verbose]\n"
                         "       ovelta-devsim --write-firmware FILE.upda TYPE\n");
    return 2;
}

int WriteFirmware(const char* path, const char* typeText)
{
    char* end = nullptr;
    const unsigned long type = std::strtoul(typeText, &end, 16);
    if (!*typeText || *end || type > 0xFF)
        return Usage();
    if (!devsim::SetupPortSim::WriteFirmwareFile(path, static_cast<std::uint8_t>(type),
                                                 devsim::SetupPortSim::MakeImage(1024, 1))) {
        std::fprintf(stderr, "ovelta-devsim: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && !std::strcmp(argv[1], "--write-firmware"))
        return WriteFirmware(argv[2], argv[3]);
    std::string scenarioPath;
    long port = 0;
    long setupPort = 1500;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--scenario") && i + 1 < argc)
            scenarioPath = argv[++i];
        else if (!std::strcmp(argv[i], "--port") && i + 1 < argc)
            port = std::strtol(argv[++i], nullptr, 10);
        else if (!std::strcmp(argv[i], "--setup-port") && i + 1 < argc)
            setupPort = std::strtol(argv[++i], nullptr, 10);
        else if (!std::strcmp(argv[i], "--verbose"))
            verbose = true;
        else
            return Usage();
    }
    if (scenarioPath.empty() || port < 0 || port > 65535 || setupPort < 0 || setupPort > 65535)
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
    // Without the set-up port the installation still plays the link.
    devsim::SetupPortSim setup(static_cast<std::uint16_t>(setupPort));
    if (devsim::PlaySetupPort(setup, simulator, *scenario, &error))
        std::printf("  set-up port %u\n", setup.Port());
    else
        std::fprintf(stderr, "ovelta-devsim: %s\n", error.c_str());
    std::fflush(stdout);

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    while (!g_stop)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    setup.Stop();
    simulator.Stop();
    return 0;
}
