// One pass of the output control pane over 500 checked gear rows (8 controllers) through the
// live link against the simulated installation, against a baseline measured in the same run:
// 500 bare requests of the same command through the link in a closed loop. The pass may take
// at most the baseline plus the pane's 10 ms pause per row, plus 5 %.
#include "app/LightingApp.h"
#include "dali/DaliControlWnd.h"
#include "tests/support/FakeDaliShell.h"
#include "link/DeviceLink.h"
#include "link/Link.h"
#include "link/core/Commands.h"
#include "platform/Dispatcher.h"
#include "platform/ProfileFile.h"
#include "tools/bench/BenchSupport.h"
#include "tools/devsim/Simulator.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Rows are laid out as i / 63 and i % 63, so 500 rows reach controllers 0 to 7 (499 / 63 = 7), and
// the last controller gets only 500 - 7 x 63 = 59 rows.
constexpr int kRows = 500;
constexpr int kControllers = 8;
// Replies tagged with this purpose go to the baseline's own registration, so its requests can be
// waited for one by one.
constexpr int kPurpose = 9477;  // the baseline's own purpose

// One checked row: the controller number and the gear's short address, used by both the baseline
// and the pane's cells.
struct Row {
    int master, slave;
};

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::InitDispatcher();

    // One gateway on bus 0 with 8 controllers of 63 gear each (504 gear) covers the 500 rows, and
    // paceMs 0 adds no pacing of its own.
    std::string json = R"({"paceMs": 0, "gateways": [{"address": "127.0.0.2", "bus": 0, "controllers": [)";
    for (int m = 0; m < kControllers; ++m) {
        json += (m ? "," : "") + std::string(R"({"address": )") + std::to_string(m) + R"(, "deviceType": "0xA1", "gear": [)";
        for (int a = 0; a < 63; ++a)
            json += (a ? "," : "") + std::string(R"({"shortAddress": )") + std::to_string(a) + R"(, "deviceType": 6})";
        json += "]}";
    }
    json += "]}]}";
    std::string error;
    auto scenario = devsim::ParseScenario(json, &error);
    if (!scenario) {
        std::fprintf(stderr, "scenario: %s\n", error.c_str());
        return 1;
    }
    devsim::Simulator sim(*scenario);
    if (!sim.Start(0, &error)) {
        std::fprintf(stderr, "simulator: %s\n", error.c_str());
        return 1;
    }
    QTemporaryDir dir;
    // The settings, the gateway and the simulator all use the port that the simulator reports
    // after it starts.
    bench::WriteLoopbackSettings(dir.path(), sim.Port());
    InitLinkState();
    SetGateway(0, sim.Port(), "127.0.0.2");
    SetDeviceLink(&LiveDeviceLink());
    if (!OpenPort(0)) {
        std::fprintf(stderr, "the port did not open\n");
        return 1;
    }
    StartSenderThread();
    // 2000 ms is the same as the per-request timeout and the baseline's wait, so the two passes
    // give up on a reply after the same time.
    g_comTimeout.store(2000);

    std::vector<Row> rows;
    for (int i = 0; i < kRows; ++i)
        rows.push_back({i / 63, i % 63});

    // Serves UI events in 5 ms slices until the condition holds or five minutes pass, then returns
    // the condition, so a hang ends the wait instead of blocking the run.
    auto pumpUntil = [](const std::function<bool()>& done) {
        const auto guard = Clock::now() + std::chrono::minutes(5);
        while (!done() && Clock::now() < guard)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return done();
    };

    // Baseline: the same requests, one at a time, each sent when the previous reply came.
    platform::AutoResetEvent event;
    // Each reply of the baseline's purpose sets the event; the registration stays live until
    // reg.reset() at shutdown.
    LinkRegistration reg = Link().RegisterPurpose(kPurpose, [&event](ReplyRecord*) { event.Set(); });
    std::atomic<bool> baselineDone{false};
    std::atomic<int> lost{0};
    const auto baseStart = Clock::now();
    std::thread baseline([&] {
        for (const Row& r : rows) {
            // The reset comes before the send, so a late reply to the previous request cannot
            // release this wait early; a request with no reply within 2 s is counted as lost and
            // the loop goes on.
            event.Reset();
            const std::uint8_t data[] = {static_cast<std::uint8_t>(r.slave), 0, 0, 5};
            Link().Send(MakeRequest(0, MakeDeviceAddress(0, r.master), CMD_DALI_COMMAND, data, kPurpose, 2000, ""));
            if (!event.Wait(2000))
                ++lost;
        }
        baselineDone = true;
    });
    // The main thread keeps the event loop turning while the baseline runs, and joins the thread
    // only after it has set its flag.
    pumpUntil([&] { return baselineDone.load(); });
    baseline.join();
    const double baseSeconds = Seconds(Clock::now() - baseStart);

    // The pane's pass.
    testshell::FakeDaliShell h;
    h.outputListExists = [] { return true; };
    h.outputRowCount = [&] { return static_cast<int>(rows.size()); };
    h.outputRowChecked = [](int) { return true; };
    // Columns 10 and 11 carry the row's controller and gear numbers, the same addresses the
    // baseline sends to; every other column not listed reads "x".
    h.outputCellText = [&](int row, int col) {
        const Row& r = rows[static_cast<size_t>(row)];
        switch (col) {
        case 9: return QStringLiteral("0");
        case 10: return QString::number(r.master);
        case 11: return QString::number(r.slave);
        case 12: return QStringLiteral("2");
        case 15: return QStringLiteral("AO");
        case 17: return QStringLiteral("LAMP");
        default: return QStringLiteral("x");
        }
    };
    h.outputCheckedCount = [&] { return static_cast<int>(rows.size()); };
    h.isAdministrator = [] { return true; };
    std::atomic<int> ok{0};
    // Only lines that are exactly "OK." count, and the exit code needs all 500 of them.
    h.logOutput = [&ok](int, int, int, const QString& s) {
        if (s == QLatin1String("OK."))
            ++ok;
    };
    auto pane = std::make_unique<CDaliOutCtrl>();
    const auto passStart = Clock::now();
    // The pass runs after this call returns; its end is seen only when IsRunning() turns false.
    pane->OnDaliCommand(5);
    pumpUntil([&] { return !pane->IsRunning(); });
    const double passSeconds = Seconds(Clock::now() - passStart);
    pane.reset();

    // Example: a 1.2 s baseline allows (1.2 + 500 x 0.010) x 1.05 = 6.2 x 1.05 = 6.51 s.
    const double bound = (baseSeconds + kRows * 0.010) * 1.05;
    std::printf("baseline: %d bare requests in %.3f s (%d without reply)\n", kRows, baseSeconds, lost.load());
    std::printf("pane pass: %d rows in %.3f s, %d answered OK.\n", kRows, passSeconds, ok.load());
    std::printf("allowed %.3f s (baseline + 10 ms per row, + 5 %%): ratio %.3f, %s\n", bound, passSeconds / bound,
                passSeconds <= bound ? "within" : "EXCEEDED");

    // Shutdown order: drop the registration, flag the link as stopping, close the port, stop the
    // link threads, and stop the simulator last.
    reg.reset();
    g_linkStopping = 1;
    ClosePort();
    StopLinkThreads();
    sim.Stop();
    // Success needs both the time bound and an "OK." for every row.
    return passSeconds <= bound && ok.load() == kRows ? 0 : 1;
}
