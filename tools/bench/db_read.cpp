// Reading a maximal installation's MachineTab (32 bus controllers, 1,024 controllers,
// 65,536 gear) through the database layer, against a bare sqlite3_step loop over the same
// query that reads every column as text, in the same run. Prints the ratios at the end: the
// median of interleaved pairs (bare, then layer) after a warm-up of both, so that neither
// side runs cold nor under a different load than the other. Beside each wall-clock ratio, the
// same median over the thread's own CPU time, and the page faults of one read of each side: a
// wall ratio that grows under load while the CPU ratio stays is the machine's share of the
// processor, not the work.
#include "common/db/Database.h"
#include "common/db/Schema.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const QByteArray KEY = QByteArrayLiteral("bench-key");
const char* const QUERY = "SELECT * FROM MachineTab ORDER BY BusId, MasterId, SlaveId";

QTemporaryDir* g_dir = nullptr;
QString g_path;

bool Populate()
{
    g_dir = new QTemporaryDir();
    g_path = g_dir->path() + QStringLiteral("/qrdb.mdb");
    QString error;
    if (!db::CreateProjectDatabase(g_path, KEY, db::SCHEMA_VERSION, std::nullopt, &error)) {
        std::fprintf(stderr, "cannot make the database: %s\n", qPrintable(error));
        return false;
    }
    if (g_connection.Open(g_path, KEY) != db::OpenStatus::Ok)
        return false;
    db::Transaction tx;
    const QString machine = QStringLiteral(
        "INSERT INTO MachineTab (BusId, MasterId, SlaveId, CtrId, CtrlModel, CtrlVersion, CtrlTree, CtrlName, CtrlMAC, "
        "CtrlLocation, CtrlResource, CtrlSubModel1, CtrlFeatures1, CtrlSubModel2, CtrlFeatures2, CtrlSubModel3, "
        "CtrlFeatures3) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    for (int b = 0; b < 32; ++b) {
        const QString bus = QStringLiteral("B%1").arg(b);
        g_connection.Execute(machine, {b, 126, 255, bus, "A0", "2.1", 1, QStringLiteral("Gateway %1").arg(b),
                                       QStringLiteral("192.168.1.%1").arg(10 + b), "Floor", db::Value(), db::Value(),
                                       db::Value(), db::Value(), db::Value(), db::Value(), db::Value()});
        g_connection.Execute(QStringLiteral("INSERT INTO Tab_A0 (CtrId, BusId) VALUES (?, ?)"), {bus, b});
        for (int m = 0; m < 32; ++m) {
            const QString ctl = QStringLiteral("B%1M%2").arg(b).arg(m);
            g_connection.Execute(machine, {b, m, 255, ctl, "A1", "3.0", 2, QStringLiteral("Controller %1-%2").arg(b).arg(m),
                                           QStringLiteral("SN%1").arg(b * 32 + m, 8, 10, QLatin1Char('0')), "Room",
                                           db::Value(), db::Value(), db::Value(), db::Value(), db::Value(), db::Value(),
                                           db::Value()});
            g_connection.Execute(QStringLiteral("INSERT INTO Tab_A1 (CtrId, BusId, MasterId) VALUES (?, ?, ?)"), {ctl, b, m});
            for (int s = 0; s < 64; ++s) {
                const QString gear = QStringLiteral("B%1M%2A%3").arg(b).arg(m).arg(s);
                g_connection.Execute(machine, {b, m, s, gear, "08", "1.2", 3, QStringLiteral("Light %1").arg(s),
                                               QStringLiteral("%1").arg((b * 2048 + m * 64 + s) * 97 % 16777216, 6, 16,
                                                                        QLatin1Char('0')),
                                               "Corridor", 1, 6, 2, 0, 0, 0, 0});
                g_connection.Execute(
                    QStringLiteral("INSERT INTO Tab_DALI_BALLAST (CtrId, BusId, MasterId, SlaveID) VALUES (?, ?, ?, ?)"),
                    {gear, b, m, s});
            }
        }
    }
    return tx.Commit();
}

sqlite3* OpenBare()
{
    sqlite3* h = nullptr;
    sqlite3_open_v2(QFile::encodeName(g_path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_key(h, KEY.constData(), static_cast<int>(KEY.size()));
    return h;
}

// The baseline: every row stepped, every column read as text. Returns the rows.
size_t ReadBare(sqlite3* h)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, QUERY, -1, &st, nullptr);
    const int n = sqlite3_column_count(st);
    size_t bytes = 0;
    size_t rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            const unsigned char* t = sqlite3_column_text(st, i);
            bytes += static_cast<size_t>(sqlite3_column_bytes(st, i)) + (t ? 1 : 0);
        }
        ++rows;
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(bytes);
    return rows;
}

// The layer as the program uses it: open the recordset, walk it, read every field by its
// column name as text. Returns the rows.
size_t ReadLayerByName()
{
    db::Recordset rs;
    rs.Open(QString::fromLatin1(QUERY));
    std::vector<QByteArray> names;
    for (int i = 0; i < rs.FieldCount(); ++i)
        names.push_back(rs.FieldName(i).toUtf8());
    size_t chars = 0;
    size_t rows = 0;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        for (const QByteArray& name : names)
            chars += static_cast<size_t>(rs.GetString(name).size());
        ++rows;
    }
    benchmark::DoNotOptimize(chars);
    return rows;
}

// Opening alone: the rows read into the recordset.
size_t OpenLayer()
{
    db::Recordset rs;
    rs.Open(QString::fromLatin1(QUERY));
    return static_cast<size_t>(rs.RecordCount());
}

void BM_BareStepAsText(benchmark::State& state)
{
    sqlite3* h = OpenBare();
    size_t rows = 0;
    for (auto _ : state)
        rows = ReadBare(h);
    state.counters["rows"] = static_cast<double>(rows);
    sqlite3_close_v2(h);
}

void BM_LayerByName(benchmark::State& state)
{
    size_t rows = 0;
    for (auto _ : state)
        rows = ReadLayerByName();
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_LayerOpen(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(OpenLayer());
}

BENCHMARK(BM_BareStepAsText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayerByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayerOpen)->Unit(benchmark::kMillisecond);

// What one call cost: wall clock and the thread's CPU time in ms, and its page faults.
struct Cost {
    double wallMs = 0, cpuMs = 0;
    long faults = 0;
};

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

long ThreadFaults()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_minflt + u.ru_majflt;
}

template <typename F>
Cost Measure(F&& f)
{
    const long faults = ThreadFaults();
    const double cpu = ThreadCpuMs();
    const auto start = std::chrono::steady_clock::now();
    f();
    Cost c;
    c.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    c.cpuMs = ThreadCpuMs() - cpu;
    c.faults = ThreadFaults() - faults;
    return c;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The medians over interleaved pairs of the layer's wall and CPU time divided by the bare
// loop's, printed with the faults of the last pair.
void ReportRatio(const char* name, sqlite3* h, size_t (*layer)(), int pairs)
{
    ReadBare(h);
    layer();
    std::vector<double> wall, cpu;
    Cost bare, measured;
    for (int p = 0; p < pairs; ++p) {
        bare = Measure([&] { ReadBare(h); });
        measured = Measure([&] { layer(); });
        wall.push_back(measured.wallMs / bare.wallMs);
        cpu.push_back(measured.cpuMs / bare.cpuMs);
    }
    std::printf("%s / BM_BareStepAsText = %.2f, median of %d pairs (limit 2.00); thread CPU time %.2f; "
                "page faults of one read %ld against %ld\n",
                name, Median(wall), pairs, Median(cpu), measured.faults, bare.faults);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (!Populate())
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    constexpr int kPairs = 11;
    sqlite3* h = OpenBare();
    ReportRatio("BM_LayerByName", h, ReadLayerByName, kPairs);
    ReportRatio("BM_LayerOpen", h, OpenLayer, kPairs);
    sqlite3_close_v2(h);
    g_connection.Close();
    delete g_dir;
    benchmark::Shutdown();
    return 0;
}
