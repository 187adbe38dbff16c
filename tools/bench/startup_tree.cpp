// The start-up with a maximal installation: 32 buses, 1,024 controllers and 65,536 gear, all
// of them DT8 gear (so that the device features are read for each), and with half of it
// (16 buses, 512 controllers, 32,768 gear) in the same run.
//
//   BM_StartUp/<buses>      the program's own start-up in this process, in a program folder
//                           as prepare-run.sh makes it: login (by the test seam), main window,
//                           views, device tree with the device model's name store, the first
//                           device list fill, until the first paint of the main window
//   BM_RealProgram/<buses>  the real program started in such a folder until it reports
//                           "ready", with its peak resident memory
//
// Targets: under 3 s at full size, growth no faster than linear (full / half at most about 2,
// printed at the end), resident memory of the program under 250 MB.
#include "app/LightingApp.h"
#include "app/commands/DocTemplate.h"
#include "tests/support/FakeProgramParts.h"
#include "app/commands/TestSeam.h"
#include "common/db/Database.h"
#include "common/db/ProjectDatabase.h"
#include "common/db/Schema.h"
#include "app/mainframe/AppRegistry.h"
#include "app/mainframe/MainFrame.h"
#include "devices/ClassView.h"
#include "devices/DriverListView.h"
#include "link/model/DeviceModel.h"
#include "platform/Dispatcher.h"
#include "platform/MessageBox.h"
#include "platform/ProfileFile.h"
#include "platform/WindowLookup.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#ifndef OVELTA_SOURCE_DIR
#error "OVELTA_SOURCE_DIR is set by the benchmarks' build"
#endif

namespace {

// kSource locates prepare-run.sh and kBinary is passed to it and used to find the program's
// executable; the #error above checks only OVELTA_SOURCE_DIR, not OVELTA_BINARY_DIR.
const QString kSource = QStringLiteral(OVELTA_SOURCE_DIR);
const QString kBinary = QStringLiteral(OVELTA_BINARY_DIR);

// Each benchmark stores its mean milliseconds per start-up under its bus count. main reads these
// maps after all benchmarks have run and compares only keys 16 and 32.
std::map<int, double> g_startMs;  // by bus count
std::map<int, double> g_realMs;

// A field of /proc/<pid>/status in MB ("VmRSS", "VmHWM").
double ProcStatusMb(const QString& pid, const char* field)
{
    // Returns -1 when the status file cannot be opened (for example, the process has already
    // ended) or when no line starts with the field.
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// A program folder as an installation ships it, with ports of its own and `buses` full buses
// of DT8 gear in its project database.
bool PrepareFolder(const QString& folder, int buses)
{
    QProcess p;
    // Runs the script with the build folder and the target folder and waits up to 120 s; a timeout
    // or a non-zero exit prints the script's stderr and fails the preparation.
    p.start(QStringLiteral("bash"), {kSource + QStringLiteral("/scripts/prepare-run.sh"), kBinary, folder});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        std::fprintf(stderr, "prepare-run.sh: %s\n", p.readAllStandardError().constData());
        return false;
    }
    // bounded(30000) gives 0 to 29999, so SRCPORT lies in 20000..49999 and DESPORT, one higher, in
    // 20001..50000; each prepared folder draws its own pair.
    const int port = 20000 + static_cast<int>(QRandomGenerator::global()->bounded(30000));
    const std::string softset = QFile::encodeName(folder + QStringLiteral("/softset.ini")).toStdString();
    platform::WritePrivateProfileString("SOFTWARE", "SRCPORT", std::to_string(port).c_str(), softset);
    platform::WritePrivateProfileString("SOFTWARE", "DESPORT", std::to_string(port + 1).c_str(), softset);

    // The database is opened with the password stored in the folder; a missing password or a
    // failed open returns false before any device row is written.
    const std::optional<QByteArray> key = db::ReadDatabasePassword(folder);
    db::Connection c;
    if (!key || c.Open(QDir(folder).filePath(QLatin1String(db::DATABASE_FILE_NAME)), *key) != db::OpenStatus::Ok)
        return false;
    // One 17-placeholder statement serves the gateway, controller and gear rows alike, so every
    // values list below must keep this column order.
    const QString machine = QStringLiteral(
        "INSERT INTO MachineTab (BusId, MasterId, SlaveId, CtrId, CtrlModel, CtrlVersion, CtrlTree, CtrlName, CtrlMAC, "
        "CtrlLocation, CtrlResource, CtrlSubModel1, CtrlFeatures1, CtrlSubModel2, CtrlFeatures2, CtrlSubModel3, "
        "CtrlFeatures3) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    const db::Value none;
    bool ok = true;
    // All inserts share one transaction that is committed only when every Execute succeeded; ok
    // also stops all three loops at the first failure.
    db::Transaction tx(c);
    for (int b = 0; b < buses && ok; ++b) {
        const QString bus = QStringLiteral("B%1").arg(b);
        // Each bus gets a gateway row with MasterId 126, SlaveId 255, tree level 1 and the address
        // 127.0.b.2 in CtrlMAC, plus a Tab_A0 row keyed by the same CtrId.
        ok = ok && c.Execute(machine, {b, 126, 255, bus, "A0", "21", 1, QStringLiteral("Gateway %1").arg(b),
                                       QStringLiteral("127.0.%1.2").arg(b), "Floor", none, none, none, none, none,
                                       none, none});
        ok = ok && c.Execute(QStringLiteral("INSERT INTO Tab_A0 (CtrId, BusId) VALUES (?, ?)"), {bus, b});
        // There are 32 controllers per bus and 64 gear per controller. At 32 buses this gives
        // 1,024 controllers and 65,536 gear, each adding a MachineTab row and a table row of its
        // own.
        for (int m = 0; m < 32 && ok; ++m) {
            const QString ctl = QStringLiteral("B%1M%2").arg(b).arg(m);
            // A controller's CtrlMAC is its running number b*32+m as six hex digits; for example,
            // bus 2 controller 5 gives 69, written "000045".
            ok = ok && c.Execute(machine, {b, m, 255, ctl, "A1", "30", 2, QStringLiteral("Controller %1-%2").arg(b).arg(m),
                                           QStringLiteral("%1").arg(b * 32 + m, 6, 16, QLatin1Char('0')), "Room", none,
                                           none, none, none, none, none, none});
            ok = ok && c.Execute(QStringLiteral("INSERT INTO Tab_A1 (CtrId, BusId, MasterId) VALUES (?, ?, ?)"),
                                 {ctl, b, m});
            for (int s = 0; s < 64 && ok; ++s) {
                const QString gear = QStringLiteral("B%1M%2A%3").arg(b).arg(m).arg(s);
                // A gear's CtrlMAC is its running number times 97, modulo 2^24, in six hex digits;
                // for example, b=0, m=1, s=2 gives 66*97 = 6402, written "001902".
                ok = ok && c.Execute(machine, {b, m, s, gear, "08", "12", 3,
                                               QStringLiteral("Light %1-%2-%3").arg(b).arg(m).arg(s),
                                               QStringLiteral("%1").arg((b * 2048 + m * 64 + s) * 97 % 16777216, 6, 16,
                                                                        QLatin1Char('0')),
                                               "Corridor", 1, 8, 2, 0, 0, 0, 0});
                // SG0Use alternates 0 and 1 with the gear's parity, while SG3Use is 1 for every
                // gear.
                ok = ok && c.Execute(QStringLiteral("INSERT INTO Tab_DALI_BALLAST (CtrId, BusId, MasterId, SlaveID, "
                                                    "SG0Use, SG3Use) VALUES (?, ?, ?, ?, ?, ?)"),
                                     {gear, b, m, s, s % 2, 1});
            }
        }
    }
    ok = ok && tx.Commit();
    // The connection is closed whether or not the commit succeeded, before the program under test
    // opens the file.
    c.Close();
    return ok;
}

// What one start-up leaves behind, removed as the program's exit would.
void ShutDown()
{
    // Undoes one StartUp so the next iteration begins from the same global state. It unsets the
    // login variable, deletes the main window, releases the document templates, closes the
    // connection, stops the worker threads and resets the application's user and view fields.
    qunsetenv(TEST_LOGIN_VARIABLE);
    delete g_mainFrame;
    g_mainFrame = nullptr;
    ReleaseDocTemplates();
    if (g_connection.IsOpen())
        g_connection.Close();
    theApp.StopWorkerThreads();
    theApp.userRights = 255;
    theApp.userName.clear();
    theApp.userPassword.clear();
    theApp.activeViewKind = 5;
    theApp.newDocumentCount = 0;
    // Discards the message boxes recorded during the start-up and processes pending UI events, so
    // nothing queued by this run reaches the next one.
    platform::TakeShownMessageBoxes();
    platform::ProcessUiEvents(0);
}

void BM_StartUp(benchmark::State& state)
{
    const int buses = static_cast<int>(state.range(0));
    // dir holds the program folder and the user ini file, and runtime holds the window lookup
    // files; both are deleted when the benchmark returns.
    QTemporaryDir dir;
    QTemporaryDir runtime;
    const QString folder = dir.path() + QStringLiteral("/run");
    if (!PrepareFolder(folder, buses)) {
        state.SkipWithError("program folder not prepared");
        return;
    }
    // The working directory is switched to the folder on every iteration and restored after the
    // loop, together with the lookup directory and the registry file.
    const QString savedCwd = QDir::currentPath();
    platform::SetWindowLookupDirectory(runtime.path());
    appreg::SetRegistryFile(dir.path() + QStringLiteral("/user/Ovelta.ini"));

    double treeMs = 0, listMs = 0, total = 0, rss = 0;
    int items = 0;
    // treeMs keeps only the last fill's time, while listMs adds up every refresh within one
    // start-up and is cleared before each StartUp.
    testshell::FakeProgramParts parts;  // the tree's fill and the list's refresh timed
    for (auto _ : state) {
        QDir::setCurrent(folder);
        // Set again on every iteration because ShutDown unsets it.
        qputenv(TEST_LOGIN_VARIABLE, "admin:vurlo");
        parts.fillDeviceTree = [&treeMs] {
            QElapsedTimer t;
            t.start();
            if (g_mainFrame && g_mainFrame->classView)
                g_mainFrame->classView->FillDeviceTree();
            treeMs = t.nsecsElapsed() / 1e6;
        };
        parts.refreshDeviceList = [&listMs] {
            QElapsedTimer t;
            t.start();
            if (theApp.deviceListView)
                theApp.deviceListView->RefreshList(false);
            listMs += t.nsecsElapsed() / 1e6;
        };
        listMs = 0;
        // The measured span covers StartUp and the first repaint, and it is handed over as manual
        // time in seconds.
        const auto start = std::chrono::steady_clock::now();
        const StartResult r = theApp.StartUp();
        if (r == StartResult::Continue && g_mainFrame)
            g_mainFrame->repaint();  // the first paint of the window with its panes
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(ms / 1000);
        total += ms;
        // The check comes after the time is added to total, so a failed iteration's time still
        // counts in the mean.
        if (r != StartResult::Continue || !g_mainFrame || !g_mainFrame->isVisible()) {
            state.SkipWithError("the start-up failed");
            ShutDown();
            break;
        }
        // Counts one item per bus, per controller and per gear; at full size this is
        // 32*(1+32*(1+64)) = 66,592 items.
        items = 0;
        if (CClassView* tree = g_mainFrame->classView; tree && tree->rootItem) {
            for (int b = 0; b < tree->rootItem->childCount(); ++b) {
                QTreeWidgetItem* bus = tree->rootItem->child(b);
                for (int m = 0; m < bus->childCount(); ++m)
                    items += 1 + bus->child(m)->childCount();
                ++items;
            }
        }
        rss = ProcStatusMb(QStringLiteral("self"), "VmRSS");
        // Looks up the last gear of the last bus; at 32 buses it expects "Light 31-31-63#A63", the
        // name PrepareFolder wrote plus its address suffix.
        if (SlaveItemText(buses - 1, 31, 63) != QStringLiteral("Light %1-31-63#A63").arg(buses - 1)) {
            state.SkipWithError("the device model's name store was not filled");
            ShutDown();
            break;
        }
        // With UseManualTime the reported time is the value set above; the pause only keeps the
        // teardown off the library's own clock.
        state.PauseTiming();
        ShutDown();
        state.ResumeTiming();
    }
    QDir::setCurrent(savedCwd);
    platform::SetWindowLookupDirectory({});
    appreg::SetRegistryFile({});
    // The max with 1 prevents a division by zero when no iteration completed.
    const double mean = total / std::max<benchmark::IterationCount>(1, state.iterations());
    g_startMs[buses] = mean;
    state.counters["ms"] = mean;
    state.counters["fill_tree_ms"] = treeMs;
    state.counters["list_fill_ms"] = listMs;
    state.counters["tree_items"] = items;
    state.counters["rss_mb_in_bench"] = rss;
}

// The real program in the full folder: the time until it reports "ready" and its peak
// resident memory.
void BM_RealProgram(benchmark::State& state)
{
    const int buses = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    QTemporaryDir runtime;
    const QString folder = dir.path() + QStringLiteral("/run");
    if (!PrepareFolder(folder, buses)) {
        state.SkipWithError("program folder not prepared");
        return;
    }
    // The child gets the offscreen platform, runtime and config folders inside the temporary
    // folders, and the test login.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("/config"));
    env.insert(QLatin1String(TEST_LOGIN_VARIABLE), QStringLiteral("admin:vurlo"));
    double hwm = 0, rss = 0, total = 0;
    for (auto _ : state) {
        QProcess p;
        p.setWorkingDirectory(folder);
        p.setProcessEnvironment(env);
        QByteArray out;
        const auto start = std::chrono::steady_clock::now();
        p.start(kBinary + QStringLiteral("/app/Ovelta"), {});
        if (!p.waitForStarted(10000)) {
            state.SkipWithError("the program did not start");
            break;
        }
        // Polls stdout every 20 ms until "ready\n" arrives or the process stops running; an exit
        // without it still records the time and is then skipped below.
        while (!out.contains("ready\n") && p.state() == QProcess::Running) {
            p.waitForReadyRead(20);
            out += p.readAllStandardOutput();
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(ms / 1000);
        total += ms;
        // Memory is read while the program still runs, before it is told to close; VmHWM is the
        // peak resident size and VmRSS the current one.
        const QString pid = QString::number(p.processId());
        hwm = ProcStatusMb(pid, "VmHWM");
        rss = ProcStatusMb(pid, "VmRSS");
        // Asks the program to exit through its stdin, waits 60 s, then kills it and waits 5 s
        // more.
        p.write("close\n");
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished(5000);
        }
        if (!out.contains("ready\n")) {
            state.SkipWithError("the program did not report ready");
            break;
        }
    }
    g_realMs[buses] = total / std::max<benchmark::IterationCount>(1, state.iterations());
    state.counters["ms"] = g_realMs[buses];
    state.counters["peak_rss_mb"] = hwm;
    state.counters["rss_mb"] = rss;
    // The 250 MB limit is only reported as a counter; nothing here compares the memory against it.
    state.counters["limit_rss_mb"] = 250;
}

// Each benchmark runs three iterations at half size (16 buses) and at full size (32 buses); the
// times reported are the manual ones.
BENCHMARK(BM_StartUp)->Arg(16)->Arg(32)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealProgram)->Arg(16)->Arg(32)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed, because the platform plugin is chosen then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::InitDispatcher();
    platform::SetMessageBoxScripted(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Prints only when both sizes were measured and the half size is positive; for example, 1,200
    // ms half and 2,300 ms full gives 1.92. The 3,000 ms limit is only printed, and main returns 0
    // either way.
    auto growth = [](const char* what, std::map<int, double>& ms) {
        if (ms.count(16) && ms.count(32) && ms[16] > 0)
            std::printf("%s full / half: %.2f (linear growth: 2.00 or less), full size %.0f ms (limit %.0f ms)\n", what,
                        ms[32] / ms[16], ms[32], 3000.0);
    };
    growth("start-up in this process", g_startMs);
    growth("real program until ready", g_realMs);
    return 0;
}
