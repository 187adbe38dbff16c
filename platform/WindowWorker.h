#pragma once
// The worker of one window: its thread, the run token of its reply event and the one
// guarded way back into the window.
//
// Each Start begins a new run: the event's earlier tokens go stale, and the body gets a
// Run that belongs to that start only. Run::Deliver runs a function on the UI thread while
// the window still exists and the run is still the window's current one, not asked to stop
// and not given up on; both are checked on the UI thread, in the same call that runs the
// function, so a worker that outlives its window (or its run) touches nothing of it.
//
// Stop is the normal stop (the UI keeps handling its events while it waits). The closing
// stop, done by the destructor, is for a window being destroyed: its wait serves only the
// dispatcher's queued calls (what a worker blocked in Deliver waits for), never deferred
// deletions, queued signals or input. A worker that does not end in time is given up on and
// left to end on its own; no thread is ever killed.
#include "platform/AutoResetEvent.h"
#include "platform/WorkerThread.h"

#include <QPointer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QObject;

namespace platform {

class WindowWorker {
public:
    struct Options {
        std::string name;
        // The reply event of the window kind (lives as long as the program); none: the worker
        // has an event of its own.
        AutoResetEvent* event = nullptr;
        // A stop sets the run's event, so that a wait for a reply ends at once.
        bool wakeOnStop = false;
        // How long the closing stop of the destructor waits (read when it runs); none: 0.
        std::function<int()> closingWaitMs;
        ThreadPriority priority = ThreadPriority::Normal;
    };

    // What one start of the worker hands its body. Owned by the thread: it stays valid for
    // the whole body, whatever becomes of the window.
    class Run {
    public:
        bool ShouldRun() const { return thread_->ShouldRun(); }
        const RunToken& Token() const { return token_; }
        WorkerThread& Thread() const { return *thread_; }
        // Runs fn on the UI thread and waits for it, only while the window exists and this run
        // is current and running. True when fn ran.
        bool Deliver(const std::function<void()>& fn) const;

    private:
        friend class WindowWorker;
        struct Shared;
        Run(QObject* window, std::shared_ptr<Shared> shared, std::uint64_t serial, RunToken token);

        QPointer<QObject> window_;
        std::shared_ptr<Shared> shared_;
        std::uint64_t serial_ = 0;
        RunToken token_;
        WorkerThread* thread_ = nullptr;
    };
    using Body = std::function<void(Run& run)>;

    WindowWorker(QObject* window, Options options);
    ~WindowWorker();
    WindowWorker(const WindowWorker&) = delete;
    WindowWorker& operator=(const WindowWorker&) = delete;

    // Begins a new run with body on a new thread. An earlier run still going is not waited
    // for: it is no longer current, so it can deliver nothing and its token is stale.
    void Start(Body body);
    // The normal stop: run flag cleared (the event set when asked), then WaitForThreadEnd(ms)
    // (ms < 0: without limit). True when the worker ended in time or was not running.
    bool Stop(int ms);
    // The closing stop (see above). True when the worker ended in time or was not running.
    bool StopClosing(int ms);

    // True from Start until the body returned (false again after a stop).
    bool IsActive() const { return thread_ && thread_->IsActive(); }
    // The token of the current run (empty before the first start and after a stop): for the
    // reply handler that releases the worker's waits.
    const RunToken& Token() const { return token_; }
    AutoResetEvent& Event() const;

private:
    WorkerPtr TakeRunning();

    QPointer<QObject> window_;
    Options options_;
    std::shared_ptr<Run::Shared> shared_;
    WorkerPtr thread_;
    RunToken token_;
};

} // namespace platform
