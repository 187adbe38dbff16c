// The liveness sweep over a maximal installation (32 buses, 1,024 controllers, 65,536 gear).
//
//   BM_BareBusSleeps   the sweep's own floor: 32 sleeps of 5 ms on a time-critical thread
//   BM_SweepAllOnline  every device present, online and counting: one sweep, no line
//   BM_SweepAllOffline every device reaches 0 in this sweep: the offline lines go through a
//                      log that, like the frame's log API, runs each line on the user
//                      interface thread and waits for it; the event loop's latency is taken
//                      by a 5 ms timer on that thread
//
// Targets: one online sweep at most 32 x 5 + 10 ms; the offline sweep within 5 s with the
// event loop's latency under 100 ms. Counters give the ratio against the bare sleeps.
#include "app/LightingApp.h"
#include "app/Wiring.h"
#include "app/mainframe/AppRegistry.h"
#include "app/mainframe/MainFrame.h"
#include "app/output/OutputWnd.h"
#include "common/output/XListBox.h"
#include "link/model/DeviceModel.h"
#include "link/model/LivenessSweep.h"
#include "tests/support/FakeLinkShell.h"
#include "platform/Dispatcher.h"
#include "tests/support/FakeMainFrameShell.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

double g_bareMs = 0;

void MakeInstallation(int countdown, int masterCountdown)
{
    ClearDeviceModel();
    for (int b = 0; b < BUS_COUNT; ++b) {
        BusState& bus = g_deviceModel.buses[b];
        bus.flags = FLAG_PRESENT;
        bus.status = 0;
        bus.liveCountdown = countdown;
        SetBusItemText(b, QStringLiteral("Gateway %1#B%1").arg(b));
        for (int m = 0; m < MASTER_COUNT; ++m) {
            MasterState& master = bus.masters[m];
            master.flags = FLAG_PRESENT;
            master.status = 0;
            master.liveCountdown = masterCountdown;
            SetMasterItemText(b, m, QStringLiteral("Controller %1#M%1").arg(m));
            for (int s = 0; s < SLAVE_COUNT; ++s) {
                SlaveState& slave = master.slaves[s];
                slave.flags = FLAG_PRESENT;
                slave.status = 0;
                slave.liveCountdown = countdown;
                SetSlaveItemText(b, m, s, QStringLiteral("Gear %1#A%1").arg(s));
            }
        }
    }
}

// Runs one sweep on its thread while the UI thread serves events; returns its time in ms
// and the largest gap of a 5 ms UI timer beyond its period.
double TimedSweep(double* maxLatencyMs)
{
    QElapsedTimer gapClock;
    double maxGap = 0;
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        maxGap = std::max(maxGap, gapClock.nsecsElapsed() / 1e6 - 5.0);
        gapClock.restart();
    });
    gapClock.start();
    probe.start();
    const auto start = std::chrono::steady_clock::now();
    StartLivenessSweep();
    while (!g_sweepThread->IsFinished())
        platform::ProcessUiEvents(5);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    probe.stop();
    if (maxLatencyMs)
        *maxLatencyMs = std::max(0.0, maxGap);
    return ms;
}

void BM_BareBusSleeps(benchmark::State& state)
{
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::thread t([] {
            for (int b = 0; b < BUS_COUNT; ++b)
                std::this_thread::sleep_for(std::chrono::milliseconds(SWEEP_BUS_SLEEP_MS));
        });
        t.join();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(ms / 1000);
        total += ms;
    }
    g_bareMs = total / state.iterations();
    state.counters["ms"] = g_bareMs;
}

void BM_SweepAllOnline(benchmark::State& state)
{
    testshell::FakeLinkShell shell;
    shell->logEvent = [](int, int, int, const QString&, int) {};
    MakeInstallation(1000000, 1000000);
    double total = 0, worst = 0;
    for (auto _ : state) {
        const double ms = TimedSweep(nullptr);
        state.SetIterationTime(ms / 1000);
        total += ms;
        worst = std::max(worst, ms);
    }
    state.counters["ms"] = total / state.iterations();
    state.counters["worst_ms"] = worst;
    state.counters["limit_ms"] = 32 * 5 + 10;
    if (g_bareMs > 0)
        state.counters["ratio_to_bare"] = total / state.iterations() / g_bareMs;
}

void BM_SweepAllOffline(benchmark::State& state)
{
    // Each line is written on the UI thread and the sweep waits for it, as with the frame's
    // log API; the lines are kept with their time stamps as the log list keeps them.
    QStringList lines;
    testshell::FakeLinkShell shell;
    shell->logEvent = [&lines](int, int, int, const QString& line, int) {
        platform::Invoke([&lines, &line] {
            lines.append(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss > ")) + line);
        });
    };
    double total = 0, worst = 0, latency = 0;
    qsizetype count = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Buses and gear reach 0 in this sweep; controllers stay online so that their gear's
        // lines are written (a controller's line needs its bus online, a gear's its controller).
        MakeInstallation(1, 2);
        lines.clear();
        state.ResumeTiming();
        double lat = 0;
        const double ms = TimedSweep(&lat);
        state.SetIterationTime(ms / 1000);
        total += ms;
        worst = std::max(worst, ms);
        latency = std::max(latency, lat);
        count = lines.size();
    }
    state.counters["ms"] = total / state.iterations();
    state.counters["worst_ms"] = worst;
    state.counters["lines"] = static_cast<double>(count);
    state.counters["max_ui_latency_ms"] = latency;
    if (g_bareMs > 0)
        state.counters["ratio_to_bare"] = total / state.iterations() / g_bareMs;
}

// The same sweep with the main frame's own log API and Logs list (the lines are flushed to
// the day file of a temporary program folder as the list fills).
void BM_SweepAllOfflineFrameLog(benchmark::State& state)
{
    QTemporaryDir dir;
    theApp.basePath = dir.path() + QLatin1Char('/');
    g_softsetPath = theApp.basePath + QStringLiteral("softset.ini");
    appreg::SetRegistryFile(dir.path() + QStringLiteral("/user/Ovelta.ini"));
    testshell::FakeMainFrameShell frameShell;  // without the application's worker threads
    frameShell.stopWorkerThreads = [] {};
    auto frame = std::make_unique<CMainFrame>();
    if (!frame->LoadFrame()) {
        state.SkipWithError("main frame not created");
        return;
    }
    g_mainFrame = frame.get();
    frame->KillTimer(3);  // no port here: its opening would ask for the port settings
    frame->resize(1200, 800);
    frame->show();
    // The program's link shell: the frame's LogEvent.
    double total = 0, worst = 0, latency = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MakeInstallation(1, 2);
        state.ResumeTiming();
        double lat = 0;
        const double ms = TimedSweep(&lat);
        state.SetIterationTime(ms / 1000);
        total += ms;
        worst = std::max(worst, ms);
        latency = std::max(latency, lat);
    }
    state.counters["ms"] = total / state.iterations();
    state.counters["worst_ms"] = worst;
    state.counters["max_ui_latency_ms"] = latency;
    state.counters["list_lines_left"] = frame->outputWnd->eventList ? frame->outputWnd->eventList->GetCount() : 0;
    g_mainFrame = nullptr;
    frame->hide();
    frame.reset();
    theApp.basePath.clear();
}

BENCHMARK(BM_BareBusSleeps)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SweepAllOnline)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SweepAllOffline)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SweepAllOfflineFrameLog)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::InitDispatcher();
    WireProgram();  // the program's hooks, as the start-up gives them
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StopLivenessSweep(5000);
    return 0;
}
