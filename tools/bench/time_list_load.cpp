// Loading a timing table of 5,000 entries into the entry list, against a bare read of the
// same rows through the database layer (every field read by name), in the same run: the
// median of interleaved pairs after a warm-up of both (limit 3.00). Then the event loop's
// latency while the names of those rows (all of present devices) are filled in the
// background: the largest lateness of a 10 ms timer on the user-interface thread (limit
// 100 ms).
#include "common/db/Database.h"
#include "common/db/ProjectDatabase.h"
#include "common/db/Schema.h"
#include "common/controls/ViewTree.h"
#include "common/controls/XListctrl.h"
#include "platform/Dispatcher.h"
#include "platform/MessageBox.h"
#include "timecontrol/TimeControlView.h"
#include "timecontrol/TimeListTab.h"
#include "timecontrol/TimeTables.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidgetItem>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// The key the temporary project database is created with and then opened with; both calls use this
// one constant, so they always agree.
const QByteArray KEY = QByteArrayLiteral("bench-key");
// The number of timing rows written for table T1, also printed in the latency line; with 256 gear,
// each gear carries about 19 or 20 of these rows.
constexpr int ENTRIES = 5000;

// Owns the temporary folder that holds the database file; main deletes it last, after the list,
// the pane and the connection are gone.
QTemporaryDir* g_dir = nullptr;
CTimeControlView* g_pane = nullptr;
CTimeListTab* g_list = nullptr;

// Builds the data for both measurements on the shared connection. It creates and opens the
// database, adds 4 masters of 64 gear each to MachineTab and Tab_DALI_BALLAST, then adds ENTRIES
// timing rows for table T1. It returns false if creating, opening or committing fails; the result
// of each insert is not checked.
bool Populate()
{
    g_dir = new QTemporaryDir();
    const QString path = g_dir->path() + QStringLiteral("/qrdb.mdb");
    QString error;
    if (!db::CreateProjectDatabase(path, KEY, db::SCHEMA_VERSION, std::nullopt, &error))
        return false;
    if (g_connection.Open(path, KEY) != db::OpenStatus::Ok)
        return false;
    // The transaction starts after the connection is open, so every insert below goes into it, and
    // Commit's result is Populate's result.
    db::Transaction tx;
    for (int m = 0; m < 4; ++m) {
        for (int s = 0; s < 64; ++s) {
            // The gear id is built from master and slave: m = 2, s = 5 gives "B0M2A5", and the
            // timing rows refer to it with an added "R0".
            const QString gear = QStringLiteral("B0M%1A%2").arg(m).arg(s);
            g_connection.Execute(QStringLiteral("INSERT INTO MachineTab (BusId, MasterId, SlaveId, CtrId, CtrlModel, "
                                                "CtrlTree, CtrlName) VALUES (0, ?, ?, ?, '08', 3, ?)"),
                                 {m, s, gear, QStringLiteral("Light %1").arg(s)});
            g_connection.Execute(QStringLiteral("INSERT INTO Tab_DALI_BALLAST (CtrId, BusId, MasterId, SlaveID) "
                                                "VALUES (?, 0, ?, ?)"),
                                 {gear, m, s});
        }
    }
    for (int i = 0; i < ENTRIES; ++i) {
        // Each row cycles over the 256 gear: i = 300 gives m = (300 / 64) % 4 = 0 and s = 300 % 64
        // = 44, so its CtrlId is "B0M0A44R0".
        const int m = (i / 64) % 4, s = i % 64;
        // Spreads the rows over the day in 7-minute steps, wrapping at 1440: i = 300 gives 2100 %
        // 1440 = 660, which is 11:00.
        const int minutes = (i * 7) % (24 * 60);
        g_connection.Execute(
            QStringLiteral("INSERT INTO TimeMsgTab (TID, TimeClock, TimeClockId, ActionId, ActionStr, CtrlId, BusId, "
                           "MasterId, SlaveId, RescourId, TreeId, ValueStr, ValueId, ColourStr, ColourValue, ColourMode) "
                           "VALUES ('T1', ?, ?, 8, 'TC Control', ?, 0, ?, ?, 0, 3, 'ON50%', 50, 'TC250(4000K)', 250, 0)"),
            {timetables::TimingClockText(minutes / 60, minutes % 60), timetables::TimingClockId(minutes / 60, minutes % 60),
             QStringLiteral("B0M%1A%2R0").arg(m).arg(s), m, s});
    }
    return tx.Commit();
}

// The baseline: it opens the same entry query the list uses for T1 and reads all 16 fields of
// every row by name. The lengths are summed and passed to DoNotOptimize so the reads cannot be
// dropped. It returns the row count.
size_t BareRead()
{
    db::Recordset rs;
    rs.Open(timetables::EntryQuery(QStringLiteral("T1")), {QStringLiteral("T1")});
    static const char* const FIELDS[] = {"CtrlId",  "TimeClock", "TreeId",   "ActionStr", "TimeClockId", "BusId",
                                         "MasterId", "SlaveId",  "RescourId", "ActionId", "ValueId",     "ValueStr",
                                         "ID",       "ColourStr", "ColourValue", "ColourMode"};
    size_t chars = 0;
    for (; !rs.IsEOF(); rs.MoveNext())
        for (const char* f : FIELDS)
            chars += static_cast<size_t>(rs.GetString(f).size());
    benchmark::DoNotOptimize(chars);
    return static_cast<size_t>(rs.RecordCount());
}

// Loads T1 into the list and returns the number of items it shows. The shared g_timeListTableId is
// cleared before every call, so each call starts from the same value of it.
size_t LoadList()
{
    g_timeListTableId.clear();
    g_list->LoadEntries();
    return static_cast<size_t>(g_list->list->GetItemCount());
}

void BM_BareRead(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(BareRead());
}

void BM_LoadEntries(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadList());
}

BENCHMARK(BM_BareRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadEntries)->Unit(benchmark::kMillisecond);

// Wall time, in milliseconds on the steady clock, of one call of f.
template <typename F>
double Ms(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Calls each side once as a warm-up, then times pairs: a bare read followed by a list load, whose
// ratio is kept. The ratios are sorted and the middle one is returned; with 9 pairs that is index
// 4, the fifth smallest. pairs must be at least 1.
double MedianRatio(int pairs)
{
    BareRead();
    LoadList();
    std::vector<double> ratios;
    for (int p = 0; p < pairs; ++p) {
        const double bare = Ms([] { BareRead(); });
        const double measured = Ms([] { LoadList(); });
        ratios.push_back(measured / bare);
    }
    std::sort(ratios.begin(), ratios.end());
    return ratios[ratios.size() / 2];
}

// The largest lateness of a 10 ms timer while one name refresh runs to its end.
double RefreshLatencyMs()
{
    // The hook set just below captures this flag by reference, so the hook is cleared before the
    // function returns and the flag goes out of scope.
    std::atomic<bool> ended{false};
    CTimeListTab::NameRefreshEnded() = [&] { ended = true; };
    // The list must hold the rows before the refresh starts, because the refresh fills in the
    // names of those rows.
    LoadList();
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.elapsed();
    qint64 worst = 0;
    QTimer tick;
    tick.setInterval(10);
    // Lateness is the gap between ticks minus the 10 ms interval: ticks at 100 ms and 135 ms make
    // 25 ms. Only the largest lateness is kept.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        worst = std::max(worst, now - last - 10);
        last = now;
    });
    g_list->StartNameRefresh();
    tick.start();
    // The timer starts after StartNameRefresh, and last is reset here, so the synchronous part of
    // starting the refresh does not count as lateness.
    last = clock.elapsed();
    // Pumps UI events until the refresh reports its end or 120 s pass on the clock; hitting the
    // time limit shows up as "NOT ALL" in the printout.
    while (!ended.load() && clock.elapsed() < 120000)
        platform::ProcessUiEvents(5);
    tick.stop();
    CTimeListTab::NameRefreshEnded() = nullptr;
    std::printf("names filled: %s in %lld ms\n", ended.load() ? "all" : "NOT ALL", static_cast<long long>(clock.elapsed()));
    return static_cast<double>(std::max<qint64>(worst, 0));
}

} // namespace

// The order matters: the offscreen platform is chosen before QApplication exists, and the database
// is filled before any view opens it. T1 is selected in the pane's tree before the list is made
// and initialised.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    QApplication app(argc, argv);
    platform::InitDispatcher();
    platform::SetMessageBoxScripted(true);
    benchmark::Initialize(&argc, argv);
    if (!Populate())
        return 1;
    // Every device is present.
    db::SetDevicePresenceLookup([](std::uint8_t, std::uint8_t, std::uint8_t, int) {
        return db::DevicePresence{true, 0x08};
    });
    g_pane = new CTimeControlView();
    g_pane->Create();
    // Looks through the whole tree for an item whose text ends with "#T1"; if there is none, the
    // run stops with exit code 1.
    const auto items = g_pane->tree->findItems(QStringLiteral("#T1"), Qt::MatchEndsWith | Qt::MatchRecursive);
    if (items.isEmpty())
        return 1;
    g_pane->tree->setCurrentItem(items.first());
    g_list = new CTimeListTab();
    g_list->OnInitialUpdate();
    g_list->resize(1200, 800);

    // The registered benchmarks run first, then the interleaved ratio, then the latency
    // measurement, which clears and reloads the list itself.
    benchmark::RunSpecifiedBenchmarks();
    constexpr int kPairs = 9;
    std::printf("BM_LoadEntries / BM_BareRead = %.2f, median of %d pairs (limit 3.00)\n", MedianRatio(kPairs), kPairs);
    std::printf("event-loop latency during the name refresh of %d rows = %.0f ms (limit 100)\n", ENTRIES,
                RefreshLatencyMs());
    // Tears down in dependency order: the views first, then the connection, and last the temporary
    // folder, which removes the database file.
    delete g_list;
    delete g_pane;
    g_connection.Close();
    delete g_dir;
    benchmark::Shutdown();
    return 0;
}
