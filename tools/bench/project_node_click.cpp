// A click on the project node of a large project: 5,000 output resources, 2,000 input
// resources and 2,000 links on one node, the device side at its largest (32 bus controllers,
// 1,024 controllers, 65,536 gear in the device model), the project made in the run.
//
// Each click goes from a small node to the large one through the project view's fan-out, as
// the project tree's selection hands it over. Reports, as the median over the clicks: the
// longest time the event loop did not turn (a 1 ms probe timer; target at most 100 ms), the
// time until the three lists hold every row, and until every name is in, each against a bare
// sqlite3 read of the same rows (the three lists' queries, every column as text) in pairs
// interleaved with the clicks (target: lists complete within 4 x the bare read).
//
// With --verbose, one more click is traced: every event the application delivers, timed, and
// the events of the click's longest turn listed with their share of it, beside the click turn
// taken apart (each list's SetNode, and its query alone through the database layer).
#include "common/AppSettings.h"
#include "common/controls/XListctrl.h"
#include "common/db/Database.h"
#include "common/db/ProjectDatabase.h"
#include "common/db/Schema.h"
#include "link/model/DeviceModel.h"
#include "platform/Dispatcher.h"
#include "project/FromViewList.h"
#include "project/InputViewList.h"
#include "project/LinkRows.h"
#include "project/LinkView.h"
#include "project/PorjectView.h"
#include "tools/bench/BenchSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMetaEnum>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The same key creates the database, opens g_connection and keys the bare sqlite3 handle, so all
// three read the same encrypted file.
const QByteArray KEY = QByteArrayLiteral("bench-key");
// RowsIn compares the list counts with these numbers exactly, so they must match what Populate
// writes to the large node.
constexpr int OUTPUTS = 5000, INPUTS = 2000, LINKS = 2000;
// Every populated row is on LARGE_NODE; SMALL_NODE gets only three output rows, so each click
// switches from a nearly empty node to the full one.
constexpr int LARGE_NODE = 1, SMALL_NODE = 2;

// Made by Populate to hold the database and the catalogue, and deleted at the end of main, which
// removes the files.
QTemporaryDir* g_dir = nullptr;
QString g_path;
std::unique_ptr<CPorjectView> g_view;

// One click's times in ms: the longest loop stall, rows in, names in, and the bare read taken
// right after it.
struct Figures {
    double stallMs = 0, rowsMs = 0, namesMs = 0, bareMs = 0;
};
// Filled only by BM_NodeClick; the warm-up click and the traced click are not part of the medians.
std::vector<Figures> g_figures;

// The events delivered while a click is traced: each top-level delivery with its start and
// length on the trace's clock, and what it went to.
struct TracedEvent {
    // Times are in ns on the trace clock, counted from the Trace() call.
    qint64 startNs, lengthNs;
    std::string what;
};

class TracingApplication : public QApplication {
public:
    using QApplication::QApplication;

    // Nested deliveries (events sent while another is being handled) pass straight through, so
    // each recorded length includes its nested events and no time is counted twice.
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (!tracing_ || depth_ > 0)
            return QApplication::notify(receiver, event);
        ++depth_;
        const qint64 start = clock_.nsecsElapsed();
        // The type is taken before delivery, so Describe never has to read the event after the
        // handler has run.
        const QEvent::Type type = event->type();
        const bool result = QApplication::notify(receiver, event);
        const qint64 end = clock_.nsecsElapsed();
        --depth_;
        events_.push_back({start, end - start, Describe(receiver, type)});
        return result;
    }

    // Restarts the trace clock and drops any earlier events; ticks of the given probe are labelled
    // "probe" so ReportTrace can find the turns.
    void Trace(const QObject* probe)
    {
        tracing_ = true;
        clock_.start();
        probe_ = probe;
        events_.clear();
    }
    // Stopping keeps the recorded events for Events().
    void StopTracing() { tracing_ = false; }
    const std::vector<TracedEvent>& Events() const { return events_; }

private:
    // "Paint to viewport of CXListctrl 'linkList' of CLinkView", "Timer to QTimer (0 ms)", ...
    std::string Describe(QObject* receiver, QEvent::Type type) const
    {
        if (receiver == probe_)
            return "probe";
        // valueToKey returns null for event types that have no name, and the raw number is used
        // then.
        std::string what = QMetaEnum::fromType<QEvent::Type>().valueToKey(type) ? QMetaEnum::fromType<QEvent::Type>().valueToKey(type)
                                                                                : std::to_string(int(type));
        what += " to ";
        if (!receiver)
            return what + "nothing";
        const QObject* o = receiver;
        // Scroll-area viewports are reported as their parent, so a paint is put down to the list
        // widget rather than to an unnamed viewport.
        if (receiver->objectName() == QLatin1String("qt_scrollarea_viewport") && receiver->parent()) {
            what += "viewport of ";
            o = receiver->parent();
        }
        what += o->metaObject()->className();
        if (!o->objectName().isEmpty())
            what += " '" + o->objectName().toStdString() + "'";
        if (const auto* timer = qobject_cast<const QTimer*>(o))
            what += " (" + std::to_string(timer->interval()) + " ms)";
        // Walks up the parents to the first of the three list classes, matched by class name, so a
        // child widget's event is put down to its list.
        for (const QObject* up = o->parent(); up; up = up->parent())
            if (std::strcmp(up->metaObject()->className(), "CFromViewList") == 0 ||
                std::strcmp(up->metaObject()->className(), "CInputViewList") == 0 ||
                std::strcmp(up->metaObject()->className(), "CLinkView") == 0) {
                what += std::string(" of ") + up->metaObject()->className();
                break;
            }
        return what;
    }

    bool tracing_ = false;
    QElapsedTimer clock_;
    const QObject* probe_ = nullptr;
    std::vector<TracedEvent> events_;
    // Nesting depth of notify calls; only calls made at depth 0 are recorded.
    int depth_ = 0;
};

// Runs one statement with bound parameters on the shared connection; a false result stops
// Populate's insert loops.
bool Exec(const QString& sql, const db::Params& params = {})
{
    return g_connection.Execute(sql, params);
}

// Writes three device types: A0 with 2 resources, A1 with 24 keys (R0 to R23, so the inputs'
// resources 20 to 23 exist), and 08 with 16 lighting resources. It then loads them into the
// catalogue caches, and the loaded flag is set only after a successful load.
bool WriteCatalogue()
{
    g_deviceTypePath = g_dir->path() + QStringLiteral("/DeviceType.ini");
    QFile f(g_deviceTypePath);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray ini = "[DEV-A0]\nRESCOURE=2\nR0=AO|AO_CONTROL|RELAY|x|1||LINEAR|\nR1=DI|DI_KEY|BUSKEY|x|1||LINEAR|\n"
                     "[DEV-A1]\nRESCOURE=24\n";
    for (int n = 0; n < 24; ++n)
        ini += QStringLiteral("R%1=DI|DI_KEY|KEY%1|KEY|1||LINEAR|\n").arg(n).toUtf8();
    ini += "[DEV-08]\nRESCOURE=16\n";
    for (int n = 0; n < 16; ++n)
        ini += QStringLiteral("R%1=AO|AO_DALI_LIGHTING|L%1|x|254|Arc|LOGARITHMIC|\n").arg(n).toUtf8();
    f.write(ini);
    f.close();
    settings::CatalogueCaches& caches = settings::Catalogues();
    if (!caches.deviceType.Load(QFile::encodeName(g_deviceTypePath).toStdString()))
        return false;
    caches.deviceTypeLoaded = 1;
    return true;
}

// Marks every bus, controller and gear present, with the types the catalogue defines; a gear's
// level is (b + m + s) % 255, for example b=1, m=2, s=3 gives 6.
void FillModel()
{
    ClearDeviceModel();
    // Device presence for the database layer is looked up in this model.
    db::SetDevicePresenceLookup(ModelDevicePresence);
    for (int b = 0; b < BUS_COUNT; ++b) {
        BusState& bus = g_deviceModel.buses[b];
        bus.flags.store(FLAG_PRESENT);
        bus.deviceType = 0xA0;
        for (int m = 0; m < MASTER_COUNT; ++m) {
            MasterState& master = bus.masters[m];
            master.flags.store(FLAG_PRESENT);
            master.deviceType = 0xA1;
            for (int s = 0; s < SLAVE_COUNT; ++s) {
                master.slaves[s].flags.store(FLAG_PRESENT);
                master.slaves[s].deviceType = 0x08;
                master.slaves[s].resources[0].level.store(static_cast<std::uint8_t>((b + m + s) % 255));
            }
        }
    }
}

// Output n: gear (n % 64) of controller n / 64 (of all 1,024), resource 0. Input n: key
// resource 20 + n % 4 of controller n / 4. Link n: from input n to output n.
bool Populate()
{
    g_dir = new QTemporaryDir();
    g_path = g_dir->path() + QStringLiteral("/qrdb.mdb");
    QString error;
    // Creates the file with the current schema version; on failure it prints the error and returns
    // false.
    if (!db::CreateProjectDatabase(g_path, KEY, db::SCHEMA_VERSION, std::nullopt, &error)) {
        std::fprintf(stderr, "cannot make the database: %s\n", qPrintable(error));
        return false;
    }
    // The catalogue is written only if the open succeeds, because || stops at the first failure.
    if (g_connection.Open(g_path, KEY) != db::OpenStatus::Ok || !WriteCatalogue())
        return false;
    FillModel();
    // Every insert is in one transaction, and it is committed only if all of them succeeded.
    db::Transaction tx;
    bool ok = true;
    // Example: n = 2100 is controller 2100 / 64 = 32, so bus 32 / 32 = 1, controller 32 % 32 = 0,
    // gear 2100 % 64 = 52.
    auto gear = [](int n, int* b, int* m, int* s) {
        *b = (n / 64) / 32;
        *m = (n / 64) % 32;
        *s = n % 64;
    };
    for (int n = 0; n < OUTPUTS && ok; ++n) {
        int b, m, s;
        gear(n, &b, &m, &s);
        // Each output also gets a ballast row holding its R0Name, "Lamp n".
        const QString ctrId = QStringLiteral("B%1M%2A%3").arg(b).arg(m).arg(s);
        ok = Exec(QStringLiteral("INSERT INTO OutResourceTab (BusId,MasterId,SlaveId,ResourceId,CtrId,ResId,NodeId,CtrlTree) "
                                 "VALUES (?,?,?,?,?,?,?,?)"),
                  {b, m, s, 0, ctrId, ctrId + QStringLiteral("R0"), LARGE_NODE, 3}) &&
             Exec(QStringLiteral("INSERT INTO Tab_DALI_BALLAST (CtrId, BusId, MasterId, SlaveID, R0Name) VALUES (?,?,?,?,?)"),
                  {ctrId, b, m, s, QStringLiteral("Lamp %1").arg(n)});
    }
    for (int n = 0; n < INPUTS && ok; ++n) {
        // Example: n = 9 is controller c = 2 (bus 0, controller 2) with key resource 20 + 9 % 4 =
        // 21; inputs use slave id 255.
        const int c = n / 4, b = c / 32, m = c % 32, r = 20 + n % 4;
        const QString ctrId = QStringLiteral("B%1M%2").arg(b).arg(m);
        ok = Exec(QStringLiteral("INSERT INTO InResourceTab (BusId,MasterId,SlaveId,ResourceId,CtrId,ResId,NodeId,CtrlTree) "
                                 "VALUES (?,?,?,?,?,?,?,?)"),
                  {b, m, 255, r, ctrId, ctrId + QStringLiteral("R%1").arg(r), LARGE_NODE, 2});
        // Four inputs share each controller, so one Tab_A1 row is written for every fourth input.
        if (ok && n % 4 == 0)
            ok = Exec(QStringLiteral("INSERT INTO Tab_A1 (CtrId, BusId, MasterId) VALUES (?,?,?)"), {ctrId, b, m});
    }
    // Link n runs from input n's key to output n's gear, and LId = n + 1, so ORDER BY LId gives
    // the links in n order.
    for (int n = 0; n < LINKS && ok; ++n) {
        const int c = n / 4, sb = c / 32, sm = c % 32, sr = 20 + n % 4;
        int db, dm, ds;
        gear(n, &db, &dm, &ds);
        ok = Exec(
            QStringLiteral("INSERT INTO LinkTab (LId, NodeId, SrcId, SrcBusId, SrcMasterId, SrcSlaveId, SrcResourceId, SrcIO, "
                           "SrcType, SrcName, SrcEvenId, SrcEven, SrcCondId, SrcCond, SrcDownVol, SrcUpVol, SrcVolue, DesId, "
                           "DesBusId, DesMasterId, DesSlaveId, DesResourceId, DesIO, DesType, DesName, DesDelay1, DesActId1, "
                           "DesAct1, DesVolue1, DesColor1, DesDelay2, DesActId2, DesAct2, DesVolue2, DesColor2) VALUES "
                           "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {n + 1, LARGE_NODE, QStringLiteral("B%1M%2R%3").arg(sb).arg(sm).arg(sr), sb, sm, 255, sr, "DI", "DI_KEY",
             "KEY", 2, "Short press", 0, " ", 0, 0, 0, QStringLiteral("B%1M%2A%3R0").arg(db).arg(dm).arg(ds), db, dm, ds, 0,
             "AO", "AO_DALI_LIGHTING", "LAMP", 0, 18, "Colour", "0", QString::number(n * 4099 % 16777216), 0, 0, "", "0",
             "0"});
    }
    // The small node: a few rows of each.
    for (int n = 0; n < 3 && ok; ++n)
        ok = Exec(QStringLiteral("INSERT INTO OutResourceTab (BusId,MasterId,SlaveId,ResourceId,CtrId,ResId,NodeId,CtrlTree) "
                                 "VALUES (?,?,?,?,?,?,?,?)"),
                  {31, 31, n, 0, QStringLiteral("B31M31A%1").arg(n), QStringLiteral("B31M31A%1R0").arg(n), SMALL_NODE, 3});
    // Returns false if any insert failed; the transaction is then left without a commit.
    return ok && tx.Commit();
}

// The baseline: the three lists' queries stepped by sqlite3 itself, every column as text.
double BareReadMs(sqlite3* h)
{
    // The same three queries as in ReportClickTurn; keep the two lists equal so the baseline reads
    // the same rows.
    static const char* const QUERIES[] = {
        "SELECT * FROM OutResourceTab WHERE NodeId=? ORDER BY CtrlTree DESC,SlaveId ASC,MasterId ASC,BusId ASC,ResourceId ASC",
        "SELECT * FROM InResourceTab WHERE NodeId=? ORDER BY CtrlTree DESC,SlaveId ASC,MasterId ASC,BusId ASC,ResourceId ASC",
        "SELECT * FROM LinkTab WHERE NodeId=? ORDER BY LId"};
    QElapsedTimer t;
    t.start();
    size_t bytes = 0;
    for (const char* q : QUERIES) {
        sqlite3_stmt* st = nullptr;
        // Return codes are not checked; the timed span covers prepare, all steps and finalize.
        sqlite3_prepare_v2(h, q, -1, &st, nullptr);
        sqlite3_bind_int(st, 1, LARGE_NODE);
        const int n = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int i = 0; i < n; ++i) {
                const unsigned char* text = sqlite3_column_text(st, i);
                // Asking for each column as text makes sqlite3 produce it, and one byte is added
                // for each non-null value; DoNotOptimize keeps the sum, and with it the loop.
                bytes += static_cast<size_t>(sqlite3_column_bytes(st, i)) + (text ? 1 : 0);
            }
        sqlite3_finalize(st);
    }
    benchmark::DoNotOptimize(bytes);
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// True only when all three lists hold exactly the populated counts.
bool RowsIn()
{
    return g_view->outputList->list->GetItemCount() == OUTPUTS && g_view->inputList->list->GetItemCount() == INPUTS &&
           g_view->linkView->list->GetItemCount() == LINKS;
}

// Names count as in only when no name timer or name worker of any list is still active and the
// last row of each list has a name.
bool NamesIn()
{
    CFromViewList* out = g_view->outputList;
    CInputViewList* in = g_view->inputList;
    CLinkView* links = g_view->linkView;
    return RowsIn() && !out->IsTimerActive(TIMER_RES_NAMES) && !out->namesWorker.IsActive() &&
           !in->IsTimerActive(TIMER_RES_NAMES) && !in->namesWorker.IsActive() && !links->namesTimer.isActive() &&
           !links->NamesRunning() && !out->list->GetItemText(OUTPUTS - 1, COL_NAME).isEmpty() &&
           !in->list->GetItemText(INPUTS - 1, COL_NAME).isEmpty() &&
           !links->list->GetItemText(LINKS - 1, LC_DES_NAME).isEmpty();
}

// One click on the large node (after the small one), served by the event loop until every
// name is in.
Figures Click(bool traced = false)
{
    // Switching to the small node first, and waiting for its output names work to end, makes every
    // click start from the same quiet state.
    g_view->SetNode(SMALL_NODE);
    while (g_view->outputList->namesWorker.IsActive() || g_view->outputList->IsTimerActive(TIMER_RES_NAMES))
        platform::ProcessUiEvents(5);
    Figures f;
    QElapsedTimer clock;
    qint64 last = 0, worst = 0;
    QTimer probe;
    // A precise 1 ms timer: the largest gap between its ticks is the longest time the loop did not
    // turn.
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        worst = std::max(worst, now - last);
        last = now;
    });
    probe.start(1);
    auto* app = static_cast<TracingApplication*>(QCoreApplication::instance());
    if (traced)
        app->Trace(&probe);
    // The switch is posted as a zero-delay timer so that the clock starts in the same turn as the
    // click; until it runs the clock is invalid, and the loop below waits for that.
    QTimer::singleShot(0, [&] {
        clock.start();
        // Resetting last makes the first gap count from the click itself.
        last = 0;
        g_view->SetNode(LARGE_NODE);
    });
    while (!clock.isValid())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    while (!RowsIn())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    f.rowsMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    while (!NamesIn())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    f.namesMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    probe.stop();
    app->StopTracing();
    // The tail after the last tick also counts, so a stall that is still running when the names
    // finish is not missed.
    f.stallMs = static_cast<double>(std::max(worst, clock.nsecsElapsed() - last)) / 1e6;
    return f;
}

// The traced click's turns (the spans between two probe ticks): the longest one's events,
// and what every turn of the fill spent, summed by kind.
void ReportTrace(const Figures& f)
{
    const std::vector<TracedEvent>& events = static_cast<TracingApplication*>(QCoreApplication::instance())->Events();
    // Tick 0 stands for the start of the trace, so the span before the first probe tick is a turn
    // too.
    std::vector<qint64> ticks{0};  // the trace starts just before the click
    for (const TracedEvent& e : events)
        if (e.what == "probe")
            ticks.push_back(e.startNs);
    qint64 from = 0, to = 0;
    // Keeps the longest span between two ticks in a row; from and to stay 0 if the probe never
    // ticked.
    for (std::size_t i = 1; i < ticks.size(); ++i)
        if (ticks[i] - ticks[i - 1] > to - from) {
            from = ticks[i - 1];
            to = ticks[i];
        }
    std::printf("\ntraced click: rows %.1f ms, names %.1f ms, longest turn %.1f ms (from tick to tick), its events:\n",
                f.rowsMs, f.namesMs, (to - from) / 1e6);
    // Lists only events that started inside the longest turn and lasted at least 0.1 ms (100,000
    // ns).
    for (const TracedEvent& e : events)
        if (e.what != "probe" && e.startNs >= from && e.startNs < to && e.lengthNs >= 100000)
            std::printf("  %7.1f ms  %s\n", e.lengthNs / 1e6, e.what.c_str());
    std::map<std::string, std::pair<int, qint64>> byKind;
    qint64 longest = 0;
    std::string longestWhat;
    for (const TracedEvent& e : events) {
        if (e.what == "probe")
            continue;
        // The binding refers into the map entry, so count and total update it in place.
        auto& [count, total] = byKind[e.what];
        ++count;
        total += e.lengthNs;
        if (e.lengthNs > longest) {
            longest = e.lengthNs;
            longestWhat = e.what;
        }
    }
    std::printf("the whole click, by kind (at least 1 ms in all):\n");
    for (const auto& [what, sum] : byKind)
        if (sum.second >= 1000000)
            std::printf("  %7.1f ms in %4d  %s\n", sum.second / 1e6, sum.first, what.c_str());
    std::printf("longest single event: %.1f ms, %s\n", longest / 1e6, longestWhat.c_str());
}

// The click turn taken apart: each list's SetNode on its own, and each list's query alone.
void ReportClickTurn()
{
    // Resets to the small node the same way Click does, so each SetNode below loads the large node
    // again.
    g_view->SetNode(SMALL_NODE);
    while (g_view->outputList->namesWorker.IsActive() || g_view->outputList->IsTimerActive(TIMER_RES_NAMES))
        platform::ProcessUiEvents(5);
    static const char* const QUERIES[] = {
        "SELECT * FROM OutResourceTab WHERE NodeId=? ORDER BY CtrlTree DESC,SlaveId ASC,MasterId ASC,BusId ASC,ResourceId ASC",
        "SELECT * FROM InResourceTab WHERE NodeId=? ORDER BY CtrlTree DESC,SlaveId ASC,MasterId ASC,BusId ASC,ResourceId ASC",
        "SELECT * FROM LinkTab WHERE NodeId=? ORDER BY LId"};
    double queryMs[3];
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        db::Recordset rs;
        // Only opening the recordset is timed, which gives the query's cost without any list
        // filling.
        rs.Open(QString::fromLatin1(QUERIES[i]), {LARGE_NODE});
        queryMs[i] = t.nsecsElapsed() / 1e6;
    }
    const std::function<void()> steps[] = {[] { g_view->outputList->SetNode(LARGE_NODE); },
                                           [] { g_view->inputList->SetNode(LARGE_NODE); },
                                           [] { g_view->linkView->SetNode(LARGE_NODE); }};
    static const char* const NAMES[] = {"output list", "input list", "links view"};
    std::printf("the click turn, step by step (the query alone beside it):\n");
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        steps[i]();
        std::printf("  %-12s SetNode %6.1f ms (its query %5.1f ms)\n", NAMES[i], t.nsecsElapsed() / 1e6, queryMs[i]);
    }
    while (!NamesIn())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// A read-only handle opened in main after Populate, used only for the bare reads.
sqlite3* g_bare = nullptr;

// Each iteration is one click and then one bare read, so clicks and baselines are taken in
// interleaved pairs; the reported time is the click's time until names are in.
void BM_NodeClick(benchmark::State& state)
{
    for (auto _ : state) {
        Figures f = Click();
        f.bareMs = BareReadMs(g_bare);
        g_figures.push_back(f);
        state.SetIterationTime(f.namesMs / 1000.0);
    }
}
BENCHMARK(BM_NodeClick)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

// Bare reads on their own, for the benchmark's report only; they are not added to g_figures.
void BM_BareRead(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(BareReadMs(g_bare) / 1000.0);
}
BENCHMARK(BM_BareRead)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    bool verbose = false;
    // --verbose is taken out of argv before benchmark::Initialize, so the benchmark's flag parser
    // never sees it.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--verbose") == 0) {
            verbose = true;
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            break;
        }
    // This must be the application object, since Click and ReportTrace cast
    // QCoreApplication::instance() to TracingApplication.
    TracingApplication app(argc, argv);
    platform::InitDispatcher();
    benchmark::Initialize(&argc, argv);
    if (!Populate())
        return 1;
    g_bare = nullptr;
    sqlite3_open_v2(QFile::encodeName(g_path).constData(), &g_bare, SQLITE_OPEN_READONLY, nullptr);
    // Keyed with the same key as the database, otherwise the bare queries could not read the file.
    sqlite3_key(g_bare, KEY.constData(), static_cast<int>(KEY.size()));
    g_view = std::make_unique<CPorjectView>();
    g_view->resize(1200, 700);
    g_view->show();
    g_view->OnInitialUpdate();
    // Warm: one click and one bare read before anything is counted.
    Click();
    // The warm-up click and read come before any timing and are not kept.
    BareReadMs(g_bare);

    benchmark::RunSpecifiedBenchmarks();

    std::vector<double> stall, rows, names, rowRatio, nameRatio;
    for (const Figures& f : g_figures) {
        stall.push_back(f.stallMs);
        rows.push_back(f.rowsMs);
        names.push_back(f.namesMs);
        // Each ratio divides a click by the bare read taken right after it in the same iteration.
        rowRatio.push_back(f.rowsMs / f.bareMs);
        nameRatio.push_back(f.namesMs / f.bareMs);
    }
    const double worstStall = stall.empty() ? 0 : *std::max_element(stall.begin(), stall.end());
    std::printf("\n%d outputs, %d inputs, %d links; %zu clicks, medians:\n", OUTPUTS, INPUTS, LINKS, g_figures.size());
    std::printf("longest event-loop stall: median %.1f ms, worst %.1f ms (target <= 100)\n", bench::Median(stall), worstStall);
    std::printf("rows in the three lists: %.1f ms = %.2f x the bare read (target <= 4.00)\n", bench::Median(rows),
                bench::Median(rowRatio));
    std::printf("every name in: %.1f ms = %.2f x the bare read (within 500 ms: %s)\n", bench::Median(names), bench::Median(nameRatio),
                bench::Median(names) <= 500 ? "yes" : "NO");
    if (verbose) {
        // The traced click runs after the measured ones, so tracing does not slow any counted
        // click.
        ReportTrace(Click(true));
        ReportClickTurn();
    }
    // Teardown: the view goes before the connection is closed, and deleting the temporary folder
    // comes last.
    g_view.reset();
    sqlite3_close_v2(g_bare);
    g_connection.Close();
    delete g_dir;
    benchmark::Shutdown();
    return 0;
}
