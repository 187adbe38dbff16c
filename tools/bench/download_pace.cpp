// Whether the links view's send follows the link's own pace: 192 links sent to twelve
// controllers of the simulated installation on loopback, against a closed loop of the same
// number of requests through the link (the next request sent as soon as the reply handler has
// set its event, as link_roundtrip does) in the same run. The two alternate in pairs after a
// warm-up of both; the ratio printed is the median over the pairs of the send's time per
// request divided by the closed loop's (target at most 1.15).
#include "common/AppSettings.h"
#include "common/Login.h"
#include "common/controls/XListctrl.h"
#include "common/db/Database.h"
#include "common/db/Schema.h"
#include "link/DeviceLink.h"
#include "link/Link.h"
#include "link/LinkHost.h"
#include "link/Purposes.h"
#include "platform/Dispatcher.h"
#include "platform/ProfileFile.h"
#include "project/LinkView.h"
#include "project/PorjectView.h"
#include "tools/bench/BenchSupport.h"
#include "tools/devsim/Simulator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int LINKS = 192;
constexpr int CONTROLLERS = 12;
const QByteArray KEY = QByteArrayLiteral("bench-key");

std::unique_ptr<devsim::Simulator> g_sim;
std::unique_ptr<CPorjectView> g_view;
std::vector<double> g_walkMs, g_loopMs;  // per request, one of each per pair
std::atomic<int> g_lines{0};

std::string Scenario()
{
    std::string controllers;
    for (int c = 0; c < CONTROLLERS; ++c)
        controllers += (c ? "," : "") + std::string(R"({"address": )") + std::to_string(c) +
                       R"(, "deviceType": "0xA1", "linkStore": {"maximum": 255, "used": 0}})";
    return R"({"paceMs": 1, "gateways": [{"address": "127.0.0.2", "bus": 0, "version": 12, "controllers": [)" +
           controllers + "]}]}";
}

bool Populate(const QString& folder)
{
    QString error;
    const QString path = folder + QStringLiteral("/qrdb.mdb");
    if (!db::CreateProjectDatabase(path, KEY, db::SCHEMA_VERSION, std::nullopt, &error) ||
        g_connection.Open(path, KEY) != db::OpenStatus::Ok)
        return false;
    db::Transaction tx;
    for (int n = 1; n <= LINKS; ++n) {
        const int master = (n - 1) % CONTROLLERS;
        if (!g_connection.Execute(
                QStringLiteral("INSERT INTO LinkTab (LId, NodeId, SrcId, SrcBusId, SrcMasterId, SrcSlaveId, SrcResourceId, "
                               "SrcIO, SrcType, SrcName, SrcEvenId, SrcEven, SrcCondId, SrcCond, SrcDownVol, SrcUpVol, "
                               "SrcVolue, DesId, DesBusId, DesMasterId, DesSlaveId, DesResourceId, DesIO, DesType, DesName, "
                               "DesDelay1, DesActId1, DesAct1, DesVolue1, DesColor1, DesDelay2, DesActId2, DesAct2, "
                               "DesVolue2, DesColor2) VALUES "
                               "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                {n, 1, QStringLiteral("B0M%1R21").arg(master), 0, master, 255, 21, "DI", "DI_KEY", "KEY2", 2,
                 "Short press", 0, " ", n, 0, 0, QStringLiteral("B0M%1A1R0").arg(master), 0, master, 1, 0, "AO",
                 "AO_DALI_LIGHTING", "LAMP", 0, 3, "Off", "0", "0", 0, 0, "", "0", "0"}))
            return false;
    }
    return tx.Commit();
}

template <typename F>
void PumpUntil(F done)
{
    while (!done())
        platform::ProcessUiEvents(1);
}

// The links view's send of every row; ms per request.
double Walk()
{
    CLinkView* view = g_view->linkView;
    view->list->selectAll();
    const int before = g_lines.load();
    QElapsedTimer t;
    t.start();
    view->OnSendToController();
    PumpUntil([&] { return !view->OperationRunning(); });
    const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    if (g_lines.load() - before < LINKS)
        std::fprintf(stderr, "the send logged %d lines of %d\n", g_lines.load() - before, LINKS);
    return ms / LINKS;
}

// The closed loop through the link: a worker sends the next request once the handler has set
// its event; the user-interface thread is served meanwhile. ms per request.
platform::AutoResetEvent g_loopEvent;
double Loop()
{
    std::atomic<bool> done{false};
    double ms = 0;
    std::thread worker([&] {
        CommandRecord record{0, MakeDeviceAddress(0, DEVICE_BUS_CONTROLLER), ADDRESS_PC, CMD_READ_VERSION, 0, nullptr};
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < LINKS; ++i) {
            g_loopEvent.Reset();
            SendCommand({CMD_READ_VERSION, PURPOSE_DEVICE_LIST, &record, 1000, ""});
            if (!g_loopEvent.Wait(2000))
                std::fprintf(stderr, "no reply in the closed loop\n");
        }
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / LINKS;
        done = true;
    });
    PumpUntil([&] { return done.load(); });
    worker.join();
    return ms;
}

void BM_LinkSendPerRequest(benchmark::State& state)
{
    for (auto _ : state) {
        const double loop = Loop();
        const double walk = Walk();
        g_loopMs.push_back(loop);
        g_walkMs.push_back(walk);
        state.SetIterationTime(walk / 1000.0);
    }
}
BENCHMARK(BM_LinkSendPerRequest)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    platform::InitDispatcher();
    benchmark::Initialize(&argc, argv);

    QTemporaryDir dir;
    if (!Populate(dir.path()))
        return 1;
    settings::CatalogueCaches& caches = settings::Catalogues();
    caches.events.Set("AO_DALI_LIGHTING", "RESTYPE", "1");
    caches.eventsLoaded = 1;
    Login().userRights = 0;
    g_comTimeout = 300;

    std::string error;
    auto scenario = devsim::ParseScenario(Scenario(), &error);
    if (!scenario) {
        std::fprintf(stderr, "scenario: %s\n", error.c_str());
        return 1;
    }
    g_sim = std::make_unique<devsim::Simulator>(*scenario);
    if (!g_sim->Start(0, &error)) {
        std::fprintf(stderr, "simulator: %s\n", error.c_str());
        return 1;
    }
    bench::WriteLoopbackSettings(dir.path(), g_sim->Port());
    // The Output list's lines are counted, as a cheap stand-in for the main frame's pane.
    UpdateLinkHost([](LinkHost& h) {
        h.logOutput = [](int, int, int, const QString&) { g_lines.fetch_add(1); };
        h.addOutputLine = [](int, int, int, const QString&) {};
    });

    InitLinkState();
    SetGateway(0, g_sim->Port(), "127.0.0.2");
    PurposeRegistration reg = RegisterPurpose(PURPOSE_DEVICE_LIST, [](ReplyRecord*) { g_loopEvent.Set(); });
    if (!OpenPort(0)) {
        std::fprintf(stderr, "the port did not open\n");
        return 1;
    }
    StartSenderThread();
    SetDeviceLink(&LiveDeviceLink());
    g_view = std::make_unique<CPorjectView>();
    g_view->OnInitialUpdate();
    g_view->linkView->SetNode(1);

    Loop();  // warm
    Walk();
    benchmark::RunSpecifiedBenchmarks();

    std::vector<double> ratios;
    for (std::size_t i = 0; i < g_walkMs.size(); ++i)
        ratios.push_back(g_walkMs[i] / g_loopMs[i]);
    std::printf("\nlinks view send: %.2f ms a request; closed loop: %.2f ms a request (medians of %zu pairs)\n",
                bench::Median(g_walkMs), bench::Median(g_loopMs), ratios.size());
    std::printf("send / closed loop = %.3f, median of the pairs' ratios (target <= 1.15)\n", bench::Median(ratios));

    g_view->linkView->StopWorkers();
    g_view.reset();
    SetDeviceLink(nullptr);
    g_linkStopping = 1;
    ClosePort();
    StopLinkThreads();
    reg.Release();
    g_sim->Stop();
    g_connection.Close();
    benchmark::Shutdown();
    return 0;
}
