#include "link/model/LivenessSweep.h"

#include "link/model/DeviceModel.h"
#include "link/model/ModelHooks.h"

#include <QCoreApplication>

#include "platform/Dispatcher.h"

#include <chrono>
#include <thread>
#include <vector>

platform::WorkerPtr g_sweepThread;
std::atomic<int> g_sweepRun{0};
std::atomic<int> g_sweepBusy{0};

namespace {

// Counts a device's countdown down by one when it is not 0; true when it reached 0 now
// (the offline bit is then set). The step to 0 and the offline bit are one change under
// g_modelLock, as the reply path's refresh (countdown and status) is; a step above 1 changes
// the countdown alone and is taken without the lock, unless a refresh came in between.
template <class Device>
bool CountDown(Device& device)
{
    int left = device.liveCountdown.load();
    while (left > 1) {
        if (device.liveCountdown.compare_exchange_weak(left, left - 1))
            return false;
    }
    if (left == 0)
        return false;
    std::lock_guard<std::mutex> lock(g_modelLock);
    left = device.liveCountdown.load();
    if (left == 0)
        return false;
    device.liveCountdown.store(left - 1);
    if (left != 1)
        return false;
    device.status.fetch_or(STATUS_OFFLINE);
    return true;
}

// The pause per counted bus: 5 ms after the previous pause's planned end, so that the
// timer's overshoot does not add up over 32 buses; after a longer stall (log lines) the
// pacing starts afresh from now.
class BusPacer {
public:
    void Pause()
    {
        using namespace std::chrono;
        const auto now = steady_clock::now();
        const auto period = milliseconds(SWEEP_BUS_SLEEP_MS);
        if (!started_ || next_ + period < now)
            next_ = now;
        started_ = true;
        next_ += period;
        std::this_thread::sleep_until(next_);
    }

private:
    bool started_ = false;
    std::chrono::steady_clock::time_point next_{};
};

// The sweep's offline lines. They are handed to the user-interface thread in groups, each
// group in one call there, where each line goes through the log API in its turn: a line
// never waits for a window on its own, and the list repaints once per group rather than
// once per line. A group is handed over when it is full, before each bus pause and at the
// end of the sweep.
class OfflineLines {
public:
    static constexpr int GROUP = 256;

    ~OfflineLines() { Flush(); }

    void Add(const QString& id, const QString& itemText)
    {
        lines_.push_back(id + QStringLiteral(" ") + itemText +
                         QCoreApplication::translate("CMainFrame", " offline."));
        if (int(lines_.size()) >= GROUP)
            Flush();
    }

    void Flush()
    {
        if (lines_.empty())
            return;
        std::vector<QString> lines;
        lines.swap(lines_);
        platform::Invoke([&lines] {
            auto& hooks = DeviceModelHooks();
            if (!hooks.logEvent)
                return;
            for (const QString& line : lines)
                hooks.logEvent(1, LOG_BLACK, LOG_RED, line, 1);
        });
    }

private:
    std::vector<QString> lines_;
};

// The sweep; false when it was stopped through g_sweepRun (or its own thread was given up).
bool Sweep(const platform::WorkerThread* self)
{
    auto Running = [self] { return g_sweepRun.load() != 0 && (!self || self->ShouldRun()); };
    BusPacer pacer;
    OfflineLines offline;
    for (int b = 0; b < BUS_COUNT; ++b) {
        BusState& bus = g_deviceModel.buses[b];
        if (bus.IsConfigured() && bus.liveCountdown.load() != 0) {
            if (!Running())
                return false;
            offline.Flush();
            pacer.Pause();
            if (CountDown(bus))
                offline.Add(BusId(b), BusItemText(b));
        }
        for (int m = 0; m < MASTER_COUNT; ++m) {
            if (!Running())
                return false;
            MasterState& master = bus.masters[m];
            if (master.IsPresent() && CountDown(master) && !bus.IsOffline())
                offline.Add(MasterId(b, m), MasterItemText(b, m));
            for (int s = 0; s < SLAVE_COUNT; ++s) {
                if (!Running())
                    return false;
                SlaveState& slave = master.slaves[s];
                if (slave.IsPresent() && CountDown(slave) && !master.IsOffline())
                    offline.Add(SlaveId(b, m, s), SlaveItemText(b, m, s));
            }
        }
    }
    return true;
}

} // namespace

void RunLivenessSweep()
{
    g_sweepRun.store(1);
    g_sweepBusy.store(1);
    if (Sweep(nullptr))
        g_sweepBusy.store(0);
}

void LivenessSweepThreadProc(platform::WorkerThread& self)
{
    // g_sweepRun and g_sweepBusy were set by the starter just before the thread began, so a
    // stop asked for in between is not lost.
    g_sweepBusy.store(1);
    if (Sweep(&self))
        g_sweepBusy.store(0);
}

void StartLivenessSweep()
{
    if (g_sweepBusy.load() != 0)
        return;
    if (g_sweepThread && g_sweepThread->IsActive()) {
        g_sweepRun.store(0);
        platform::WaitForThreadEnd(g_sweepThread, -1);
    }
    g_sweepThread.reset();
    // Busy from here, so that no second sweep can start before this one has begun.
    g_sweepBusy.store(1);
    g_sweepRun.store(1);
    g_sweepThread = platform::WorkerThread::Create(LivenessSweepThreadProc, "LivenessSweep",
                                                   platform::ThreadPriority::TimeCritical);
    g_sweepThread->Start();
}

void StopLivenessSweep(int ms)
{
    if (!g_sweepThread)
        return;
    if (g_sweepThread->IsActive()) {
        g_sweepRun.store(0);
        platform::WaitForThreadEnd(g_sweepThread, ms);
    }
    g_sweepThread.reset();
}
