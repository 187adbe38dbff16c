// The output resource list's refresh path under a flood of value updates: 512 output rows,
// UpdateResourceValue 10,000 times a second from a worker for 10 s (first argument: other
// seconds).
//
// Reports: the refresh passes begun and ended, whether two ever overlapped, each pass's time
// as a ratio of its own pauses (512 x 10 ms; the target is at most 1.10), the largest gap of
// a 5 ms timer on the user-interface thread beyond its period (event-loop latency; target
// under 100 ms), and whether one pass after the flood left every row showing its last value.
// The pauses are taken as they really last on the machine at the time: a bare thread of the
// refresh worker's priority sleeps the same 512 pauses block after block during the flood,
// and each pass is set against the median block (a loaded machine wakes a sleeper late, for
// the pass and the bare pauses alike); the nominal 5,120 ms stands beside it.
#include "common/AppSettings.h"
#include "common/controls/XListctrl.h"
#include "link/model/DeviceModel.h"
#include "platform/Dispatcher.h"
#include "platform/WorkerThread.h"
#include "project/FromViewList.h"
#include "tools/bench/BenchSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

constexpr int ROWS = 512;
constexpr int MASTERS = ROWS / SLAVE_COUNT;

// Notes when the last row of a pass was redrawn.
class BenchList : public CFromViewList {
public:
    std::atomic<int> ended{0};
    std::vector<qint64> passEnds;
    QElapsedTimer* clock = nullptr;
    void RefreshRow(int row) override
    {
        CFromViewList::RefreshRow(row);
        if (row == list->GetItemCount() - 1) {
            passEnds.push_back(clock->elapsed());
            ended.fetch_add(1);
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    platform::InitDispatcher();

    QTemporaryDir dir;
    g_deviceTypePath = dir.path() + QStringLiteral("/DeviceType.ini");
    {
        QFile f(g_deviceTypePath);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write("[DEV-08]\nRESCOURE=1\nR0=AO|AO_DALI_LIGHTING|LIGHT|x|254|Arc|LOGARITHMIC|\n");
    }
    ClearDeviceModel();
    g_deviceModel.buses[0].flags.store(FLAG_PRESENT);
    for (int m = 0; m < MASTERS; ++m) {
        g_deviceModel.buses[0].masters[m].flags.store(FLAG_PRESENT);
        for (int s = 0; s < SLAVE_COUNT; ++s) {
            g_deviceModel.buses[0].masters[m].slaves[s].flags.store(FLAG_PRESENT);
            g_deviceModel.buses[0].masters[m].slaves[s].deviceType = 0x08;
        }
    }

    QElapsedTimer clock;
    clock.start();
    BenchList list;
    list.clock = &clock;
    list.nodeId = 1;
    for (int m = 0; m < MASTERS; ++m)
        for (int s = 0; s < SLAVE_COUNT; ++s)
            list.AddRow(0, static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(s), 0, 3);

    std::atomic<int> started{0};
    std::atomic<int> overlaps{0};
    std::vector<qint64> passStarts;  // written on the refresh worker, read after it ended
    CResourceListForm::refreshPassStarted = [&] {
        if (started.load() > list.ended.load())
            overlaps.fetch_add(1);
        passStarts.push_back(clock.elapsed());
        started.fetch_add(1);
    };

    // Event-loop latency.
    qint64 last = clock.elapsed();
    qint64 worstGap = 0;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        worstGap = std::max(worstGap, now - last - 5);
        last = now;
    });
    probe.start(5);

    // The bare pauses: blocks of ROWS pauses of the refresh worker's length, for as long as
    // the flood lasts.
    std::vector<double> bareBlocks;  // ms; read after the thread ended
    std::atomic<bool> bareRun{true};
    auto bare = platform::WorkerThread::Create(
        [&](platform::WorkerThread&) {
            while (bareRun.load()) {
                const auto begin = std::chrono::steady_clock::now();
                int n = 0;
                for (; n < ROWS && bareRun.load(); ++n)
                    std::this_thread::sleep_for(std::chrono::milliseconds(CResourceListForm::refreshPauseMs));
                if (n == ROWS)
                    bareBlocks.push_back(
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
            }
        },
        "bare pauses", platform::ThreadPriority::BelowNormal);
    bare->Start();

    std::vector<int> lastValue(ROWS, 0);
    std::atomic<bool> flooding{true};
    std::thread flood([&] {
        const auto begin = std::chrono::steady_clock::now();
        long i = 0;
        for (int ms = 0; ms < seconds * 1000; ++ms) {
            for (int k = 0; k < 10; ++k, ++i) {
                const int row = static_cast<int>((i * 37) % ROWS);
                const int value = static_cast<int>(i % 254) + 1;
                list.UpdateResourceValue(0, row / SLAVE_COUNT, row % SLAVE_COUNT, 0, value);
                lastValue[static_cast<std::size_t>(row)] = value;
            }
            std::this_thread::sleep_until(begin + std::chrono::milliseconds(ms + 1));
        }
        flooding.store(false);
    });
    while (flooding.load())
        platform::ProcessUiEvents(5);
    flood.join();
    const qint64 floodEnd = clock.elapsed();
    const int startedAtEnd = started.load();
    // One pass that began after the flood, to its end.
    while (!(started.load() > startedAtEnd && list.ended.load() >= started.load()) &&
           clock.elapsed() < floodEnd + 60000)
        platform::ProcessUiEvents(5);
    while (list.refreshWorker.IsActive())
        platform::ProcessUiEvents(5);
    bareRun.store(false);
    bare->Join(60000);

    int wrong = 0;
    for (int row = 0; row < ROWS; ++row)
        if (list.list->GetItemText(row, COL_VALUE_NUM) != QString::number(lastValue[static_cast<std::size_t>(row)]))
            ++wrong;
    double worstRatio = 0;
    const double bareMs = bench::Median(bareBlocks);
    std::vector<double> bareRatios;
    const std::size_t passes = std::min(passStarts.size(), list.passEnds.size());
    for (std::size_t p = 0; p < passes; ++p) {
        const double ms = double(list.passEnds[p] - passStarts[p]);
        worstRatio = std::max(worstRatio, ms / (ROWS * CResourceListForm::refreshPauseMs));
        if (bareMs > 0)
            bareRatios.push_back(ms / bareMs);
    }
    const double worstBare = bareRatios.empty() ? 0 : *std::max_element(bareRatios.begin(), bareRatios.end());
    std::printf("flood: %d s, %d updates a second, %d rows\n", seconds, 10000, ROWS);
    std::printf("passes begun %d, ended %d, overlapping %d\n", started.load(), list.ended.load(), overlaps.load());
    std::printf("bare pauses: %zu blocks of %d, median %.1f ms (nominal %d ms)\n", bareBlocks.size(), ROWS, bareMs,
                ROWS * CResourceListForm::refreshPauseMs);
    std::printf("pass time / the bare pauses: median %.3f, worst %.3f (target <= 1.10)\n", bench::Median(bareRatios),
                worstBare);
    std::printf("worst pass time / its nominal pauses: %.3f\n", worstRatio);
    std::printf("worst event-loop gap beyond 5 ms: %lld ms (target < 100)\n", static_cast<long long>(worstGap));
    std::printf("rows not showing their last value after one pass: %d\n", wrong);
    CResourceListForm::refreshPassStarted = nullptr;
    return overlaps.load() == 0 && wrong == 0 ? 0 : 1;
}
