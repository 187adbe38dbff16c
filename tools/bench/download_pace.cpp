// Whether the downloads follow the link's own pace, against the simulated installation on
// loopback: the links view's send of 192 links to twelve controllers, and the time download's
// Send of a timing table (clear, check and write) to four bus controllers. Each is measured
// against a closed loop of the same number of requests through the link (the next request
// sent as soon as the reply handler has set its event, as link_roundtrip does) in the same
// run; for the timing table the closed loop also sleeps the dialog's own 5 ms pauses (before
// each device and before each entry row a frame looks at), so the two do the same waiting.
// Each download alternates with its loop in pairs after a warm-up; the ratio printed is the
// median over the pairs of the download's time per request divided by the loop's (target at
// most 1.15).
#include "common/AppSettings.h"
#include "common/Login.h"
#include "common/controls/XListctrl.h"
#include "common/db/Database.h"
#include "common/db/Schema.h"
#include "link/DeviceLink.h"
#include "link/Link.h"
#include "link/Purposes.h"
#include "platform/Dispatcher.h"
#include "platform/ProfileFile.h"
#include "link/model/DeviceModel.h"
#include "project/LinkView.h"
#include "project/PorjectView.h"
#include "timecontrol/TimeControlView.h"
#include "timecontrol/TimeDownload.h"
#include "timecontrol/TimeDownloadFrames.h"
#include "timecontrol/TimeListTab.h"
#include "timecontrol/TimeShell.h"
#include "tests/support/FakeLinkShell.h"
#include "tools/bench/BenchSupport.h"
#include "tools/devsim/Simulator.h"

#include <QIcon>
#include <QPushButton>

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
constexpr int TIME_BUSES = 4;            // bus controllers of the timing table's download
constexpr int ENTRIES_PER_BUS = 16;      // four frames each
constexpr int TIMING_TABLE = 2;
constexpr auto DOWNLOAD_PAUSE = std::chrono::milliseconds(5);
const QByteArray KEY = QByteArrayLiteral("bench-key");

std::unique_ptr<devsim::Simulator> g_sim;
std::unique_ptr<CPorjectView> g_view;
std::vector<double> g_walkMs, g_loopMs;  // per request, one of each per pair
std::vector<double> g_timeMs, g_timeLoopMs;
std::atomic<int> g_lines{0};

std::string Scenario()
{
    std::string controllers;
    for (int c = 0; c < CONTROLLERS; ++c)
        controllers += (c ? "," : "") + std::string(R"({"address": )") + std::to_string(c) +
                       R"(, "deviceType": "0xA1", "linkStore": {"maximum": 255, "used": 0}})";
    std::string tables = R"("tables": [)";
    for (int t = 0; t < 7; ++t)
        tables += std::string(t ? "," : "") + R"({"space": 64, "available": 64})";
    tables += "]";
    std::string gateways;
    for (int b = 1; b < TIME_BUSES; ++b)
        gateways += R"(, {"address": "127.0.0.)" + std::to_string(2 + b) + R"(", "bus": )" + std::to_string(b) + ", " +
                    tables + "}";
    return R"({"paceMs": 1, "gateways": [{"address": "127.0.0.2", "bus": 0, "version": 12, )" + tables +
           R"(, "controllers": [)" + controllers + "]}" + gateways + "]}";
}

// The timing windows' shell of the run: the device tree has the buses, no dialog runs.
class BenchTimeShell final : public ::TimeShell {
public:
    QString DeviceTreeRootText() override { return QStringLiteral("Devices"); }
    QIcon DeviceTreeImage(int) override { return QIcon(); }
    int DeviceTreeItemCount() override { return TIME_BUSES + 1; }
    bool HiColourIcons() override { return true; }
    bool CheckAdministrator() override { return true; }
    std::optional<QString> RunNameEdit(int, const QString&, const QString&) override { return std::nullopt; }
    void RunTimeDownload(CTimeDownload*&) override {}
    bool RunTcDialog(TimeEntryTcCall&) override { return false; }
    bool RunRgbwDialog(TimeEntryRgbwCall&) override { return false; }
};

std::unique_ptr<CTimeControlView> g_timePane;
std::unique_ptr<CTimeListTab> g_entries;
std::unique_ptr<CTimeDownload> g_download;

bool Populate(const QString& folder)
{
    QString error;
    const QString path = folder + QStringLiteral("/qrdb.mdb");
    if (!db::CreateProjectDatabase(path, KEY, db::SCHEMA_VERSION, std::nullopt, &error) ||
        g_connection.Open(path, KEY) != db::OpenStatus::Ok)
        return false;
    db::Transaction tx;
    for (int b = 0; b < TIME_BUSES; ++b)
        if (!g_connection.Execute(QStringLiteral("INSERT INTO MachineTab (BusId, MasterId, SlaveId, CtrId, CtrlName, CtrlTree) "
                                                 "VALUES (?, 126, 255, ?, 'Gate', 1)"),
                                  {b, QStringLiteral("B%1").arg(b)}))
            return false;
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

// The time download's Send of the timing table to every bus controller: ms per request.
int g_timeRequests = 0;
double TimeDownload()
{
    const int before = g_lines.load();
    QElapsedTimer t;
    t.start();
    g_download->sendButton->click();
    PumpUntil([&] { return !g_download->Running(); });
    const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    if (g_lines.load() - before != g_timeRequests)
        std::fprintf(stderr, "the time download logged %d lines of %d\n", g_lines.load() - before, g_timeRequests);
    return ms / g_timeRequests;
}

// The closed loop of the time download's requests with the dialog's own pauses: per step
// (clear, check, write) and device 5 ms, and in the write step 5 ms per entry row each frame
// looks at. ms per request.
double TimeLoop(const std::vector<timedownload::EntryValues>& entries)
{
    std::atomic<bool> done{false};
    double ms = 0;
    int requests = 0;
    std::thread worker([&] {
        CommandRecord record{0, MakeDeviceAddress(0, DEVICE_BUS_CONTROLLER), ADDRESS_PC, CMD_READ_VERSION, 0, nullptr};
        auto request = [&] {
            g_loopEvent.Reset();
            SendCommand({CMD_READ_VERSION, PURPOSE_DEVICE_LIST, &record, 1000, ""});
            if (!g_loopEvent.Wait(2000))
                std::fprintf(stderr, "no reply in the closed loop\n");
            ++requests;
        };
        const auto start = std::chrono::steady_clock::now();
        for (int step = 0; step < 3; ++step)
            for (int b = 0; b < TIME_BUSES; ++b) {
                std::this_thread::sleep_for(DOWNLOAD_PAUSE);
                if (step < 2) {
                    request();
                    continue;
                }
                for (int from = 0, sent = 0;;) {
                    const auto frame = timedownload::BuildWriteFrame(entries, false, TIMING_TABLE, b, 0, from, sent, 64);
                    std::this_thread::sleep_for(DOWNLOAD_PAUSE * std::max(frame.nextStart - from, 0));
                    if (frame.count == 0)
                        break;
                    request();
                    sent += frame.count;
                    from = frame.nextStart;
                }
            }
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / requests;
        done = true;
    });
    PumpUntil([&] { return done.load(); });
    worker.join();
    g_timeRequests = requests;
    return ms;
}

std::vector<timedownload::EntryValues> g_entryValues;

void BM_TimingTablePerRequest(benchmark::State& state)
{
    for (auto _ : state) {
        const double loop = TimeLoop(g_entryValues);
        const double download = TimeDownload();
        g_timeLoopMs.push_back(loop);
        g_timeMs.push_back(download);
        state.SetIterationTime(download / 1000.0);
    }
}
BENCHMARK(BM_TimingTablePerRequest)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The entry list of the timing table: ENTRIES_PER_BUS dimmings per bus, the buses interleaved.
void FillEntries()
{
    CXListctrl* list = g_entries->list;
    for (int n = 0; n < TIME_BUSES * ENTRIES_PER_BUS; ++n) {
        const int bus = n % TIME_BUSES, clockId = (7 << 16) | ((n / TIME_BUSES) << 8);
        const int r = list->InsertItem(list->GetItemCount(), QString());
        const QStringList cells = {"", "", "", "3", "Dimming", QString::number(clockId), QString::number(bus), "1", "5", "3",
                                   "0", "40", "", "", "", "0", "0"};
        for (int c = 1; c < cells.size(); ++c)
            list->SetItemText(r, c, cells[c]);
        g_entryValues.push_back(timedownload::EntryValuesOf(cells));
    }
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
    testshell::FakeLinkShell shell;
    shell->logOutput = [](int, int, int, const QString&) { g_lines.fetch_add(1); };
    shell->addOutputLine = [](int, int, int, const QString&) {};

    InitLinkState();
    for (int b = 0; b < TIME_BUSES; ++b)
        SetGateway(b, g_sim->Port(), "127.0.0." + std::to_string(2 + b));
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

    // The time download's dialog on the timing table, over the bus controllers.
    BenchTimeShell timeShell;
    auto* shellBefore = SetTimeShell(&timeShell);
    ClearDeviceModel();
    for (int b = 0; b < TIME_BUSES; ++b) {
        g_deviceModel.buses[b].flags = FLAG_PRESENT;
        SetBusItemText(b, QStringLiteral("Gate %1#B%1").arg(b));
    }
    g_timePane = std::make_unique<CTimeControlView>();
    g_timePane->Create();
    g_entries = std::make_unique<CTimeListTab>();
    g_entries->OnInitialUpdate();
    FillEntries();
    g_timePane->currentTableId = QStringLiteral("T%1").arg(TIMING_TABLE);
    g_download = std::make_unique<CTimeDownload>();
    g_download->show();
    g_download->Attach();

    Loop();  // warm
    Walk();
    TimeLoop(g_entryValues);
    TimeDownload();
    benchmark::RunSpecifiedBenchmarks();

    std::vector<double> ratios;
    for (std::size_t i = 0; i < g_walkMs.size(); ++i)
        ratios.push_back(g_walkMs[i] / g_loopMs[i]);
    std::printf("\nlinks view send: %.2f ms a request; closed loop: %.2f ms a request (medians of %zu pairs)\n",
                bench::Median(g_walkMs), bench::Median(g_loopMs), ratios.size());
    std::printf("send / closed loop = %.3f, median of the pairs' ratios (target <= 1.15)\n", bench::Median(ratios));
    std::vector<double> timeRatios;
    for (std::size_t i = 0; i < g_timeMs.size(); ++i)
        timeRatios.push_back(g_timeMs[i] / g_timeLoopMs[i]);
    std::printf("timing-table download: %.2f ms a request; closed loop with the same pauses: %.2f ms a request "
                "(%d requests, medians of %zu pairs)\n",
                bench::Median(g_timeMs), bench::Median(g_timeLoopMs), g_timeRequests, timeRatios.size());
    std::printf("timing-table download / closed loop = %.3f, median of the pairs' ratios (target <= 1.15)\n",
                bench::Median(timeRatios));

    g_download->Detach();
    g_download.reset();
    g_entries.reset();
    g_timePane.reset();
    SetTimeShell(shellBefore);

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
