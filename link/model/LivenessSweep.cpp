#include "link/model/LivenessSweep.h"

#include "common/output/LogPalette.h"
#include "link/model/DeviceModel.h"
#include "link/model/ModelLog.h"

#include <QCoreApplication>

#include "platform/Dispatcher.h"

#include <chrono>
#include <thread>

platform::WorkerPtr g_sweepThread;
std::atomic<int> g_sweepRun{0};
std::atomic<int> g_sweepBusy{0};

namespace {

// Counts a device's countdown down by one when it is not 0; true when it reached 0 now
// (the offline bit is then set, and, when logLine gives a text, that line is queued with the
// change). The step to 0, the offline bit and the queueing of the line are one step under
// g_modelLock, as the reply path's refresh (countdown, status and its online line) is, so
// the Logs keep the order of the changes. A step above 1 changes the countdown alone and is
// taken without the lock, unless a refresh came in between. logLine runs under the lock.
template <class Device, class LogLine>
bool CountDown(Device& device, LogLine logLine)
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
    logLine();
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

// The sweep's offline lines, queued with their changes (CountDown) and handed to the
// user-interface thread in groups, each group in one call there: a line never waits for a
// window on its own, and the list repaints once per group rather than once per line. A group
// is handed over when it is full, before each bus pause and at the end of the sweep.
class OfflineLines {
public:
    static constexpr int GROUP = 256;

    ~OfflineLines() { Flush(); }

    // Under g_modelLock (from CountDown).
    void Queue(const QString& id, const QString& itemText)
    {
        QueueModelLine(LOG_RED, id + QStringLiteral(" ") + itemText + offline_, 1);
        ++pending_;
    }

    // After the step that may have queued a line, outside the lock.
    void FlushWhenFull()
    {
        if (pending_ >= GROUP)
            Flush();
    }

    void Flush()
    {
        if (pending_ == 0)
            return;
        pending_ = 0;
        DeliverModelLines();
    }

private:
    const QString offline_ = QCoreApplication::translate("CMainFrame", " offline.");
    int pending_ = 0;
};

// The sweep; false when it was stopped through g_sweepRun (or its own thread was given up).
bool Sweep(const platform::WorkerThread* self)
{
    auto Running = [self] { return g_sweepRun.load() != 0 && (!self || self->ShouldRun()); };
    const DeviceNameStore& names = g_deviceModel.names;
    DeviceModelEvents& events = g_deviceModel.events;
    BusPacer pacer;
    OfflineLines offline;
    for (int b = 0; b < BUS_COUNT; ++b) {
        BusState& bus = g_deviceModel.buses[b];
        if (bus.IsConfigured() && bus.liveCountdown.load() != 0) {
            if (!Running())
                return false;
            offline.Flush();
            pacer.Pause();
            if (CountDown(bus, [&] { offline.Queue(BusId(b), names.bus[b]); }))
                events.NotifyOnlineChanged(b, DEVICE_BUS_CONTROLLER, SLAVE_NONE, false);
            offline.FlushWhenFull();
        }
        for (int m = 0; m < MASTER_COUNT; ++m) {
            if (!Running())
                return false;
            MasterState& master = bus.masters[m];
            if (master.IsPresent()) {
                if (CountDown(master, [&] {
                        if (!bus.IsOffline())
                            offline.Queue(MasterId(b, m), names.master[b][m]);
                    }))
                    events.NotifyOnlineChanged(b, m, SLAVE_NONE, false);
                offline.FlushWhenFull();
            }
            for (int s = 0; s < SLAVE_COUNT; ++s) {
                if (!Running())
                    return false;
                SlaveState& slave = master.slaves[s];
                if (slave.IsPresent()) {
                    if (CountDown(slave, [&] {
                            if (!master.IsOffline())
                                offline.Queue(SlaveId(b, m, s), names.slave[b][m][s]);
                        }))
                        events.NotifyOnlineChanged(b, m, s, false);
                    offline.FlushWhenFull();
                }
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
