// A closed loop of requests through the whole link against the simulated installation on
// loopback: a worker sends the next request as soon as its reply handler has set its event.
// Baseline in the same run: a bare UDP ping-pong between two loopback sockets. Prints the
// median and 99th percentile per request and checks that the median exceeds the ping-pong's
// by at most the sender's 10 ms pause after each request plus 1 ms.
#include "app/LightingApp.h"
#include "link/Link.h"
#include "platform/Dispatcher.h"
#include "platform/ProfileFile.h"
#include "link/ReplyEvents.h"
#include "tools/devsim/Simulator.h"

#include "tools/bench/BenchSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <future>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRequests = 1000;
std::vector<double> g_linkMs;
std::vector<double> g_pingMs;
std::unique_ptr<devsim::Simulator> g_sim;
platform::AutoResetEvent g_benchEvent;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

// The worker: one request at a time, each waiting for the handler's event.
void BM_LinkRequest(benchmark::State& state)
{
    CommandRecord record{0, MakeDeviceAddress(0, DEVICE_BUS_CONTROLLER), ADDRESS_PC, CMD_READ_VERSION, 0, nullptr};
    for (auto _ : state) {
        const auto start = Clock::now();
        g_benchEvent.Reset();
        SendCommand({CMD_READ_VERSION, PURPOSE_DEVICE_LIST, &record, 1000, ""});
        if (!g_benchEvent.Wait(2000)) {
            state.SkipWithError("no reply");
            return;
        }
        const auto took = Clock::now() - start;
        g_linkMs.push_back(Ms(took));
        state.SetIterationTime(std::chrono::duration<double>(took).count());
    }
}
BENCHMARK(BM_LinkRequest)->Iterations(kRequests)->UseManualTime()->Unit(benchmark::kMillisecond);

// The baseline: a datagram of the same size there and back between two loopback sockets.
void BM_UdpPingPong(benchmark::State& state)
{
    auto open = [] {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
        return fd;
    };
    const int a = open();
    const int b = open();
    sockaddr_in bAddress{};
    socklen_t len = sizeof(bAddress);
    ::getsockname(b, reinterpret_cast<sockaddr*>(&bAddress), &len);
    std::atomic<bool> run{true};
    std::thread echo([&] {
        std::uint8_t buffer[256];
        while (run) {
            sockaddr_in from{};
            socklen_t n = sizeof(from);
            const ssize_t got = ::recvfrom(b, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &n);
            if (got > 0)
                ::sendto(b, buffer, static_cast<std::size_t>(got), 0, reinterpret_cast<sockaddr*>(&from), n);
        }
    });
    std::uint8_t datagram[19] = {FRAME_START};
    std::uint8_t buffer[256];
    for (auto _ : state) {
        const auto start = Clock::now();
        ::sendto(a, datagram, sizeof(datagram), 0, reinterpret_cast<sockaddr*>(&bAddress), sizeof(bAddress));
        ::recv(a, buffer, sizeof(buffer), 0);
        const auto took = Clock::now() - start;
        g_pingMs.push_back(Ms(took));
        state.SetIterationTime(std::chrono::duration<double>(took).count());
    }
    run = false;
    ::sendto(a, datagram, 1, 0, reinterpret_cast<sockaddr*>(&bAddress), sizeof(bAddress));
    echo.join();
    ::close(a);
    ::close(b);
}
BENCHMARK(BM_UdpPingPong)->Iterations(kRequests)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    // The user-interface thread of the link: its own event loop, where replies are dispatched.
    QThread ui;
    std::promise<void> uiReady;
    QObject::connect(&ui, &QThread::started, [&uiReady] {
        platform::InitDispatcher();  // runs on the new thread
        uiReady.set_value();
    });
    ui.start();
    uiReady.get_future().wait();

    // A program folder on loopback, the simulator and the link.
    QTemporaryDir dir;
    auto scenario = devsim::ParseScenario(R"({"gateways": [{"address": "127.0.0.2", "bus": 0, "version": 12}]})");
    g_sim = std::make_unique<devsim::Simulator>(*scenario);
    std::string error;
    if (!g_sim->Start(0, &error)) {
        std::fprintf(stderr, "simulator: %s\n", error.c_str());
        return 1;
    }
    bench::WriteLoopbackSettings(dir.path(), g_sim->Port());

    InitLinkState();
    SetGateway(0, g_sim->Port(), "127.0.0.2");
    PurposeRegistration reg;
    int opened = 0;
    platform::Invoke([&] {
        reg = RegisterPurpose(PURPOSE_DEVICE_LIST, [](ReplyRecord*) { g_benchEvent.Set(); });
        opened = OpenPort(0);
    });
    if (!opened) {
        std::fprintf(stderr, "the port did not open\n");
        return 1;
    }
    StartSenderThread();

    benchmark::RunSpecifiedBenchmarks();

    const double median = Percentile(g_linkMs, 0.5);
    const double p99 = Percentile(g_linkMs, 0.99);
    const double ping = Percentile(g_pingMs, 0.5);
    const double bound = Timing().senderPollMs.load() + 1.0;
    std::printf("\nlink request: median %.3f ms, 99th percentile %.3f ms (%zu requests)\n", median, p99, g_linkMs.size());
    std::printf("UDP ping-pong: median %.3f ms\n", ping);
    std::printf("median excess %.3f ms, allowed %.1f ms (sender pause + 1 ms): %s\n", median - ping, bound,
                median - ping <= bound ? "within" : "EXCEEDED");

    platform::Invoke([&] {
        g_linkStopping = 1;
        ClosePort();
        StopLinkThreads();
        reg.Release();
    });
    g_sim->Stop();
    ui.quit();
    ui.wait();
    benchmark::Shutdown();
    return median - ping <= bound ? 0 : 1;
}
