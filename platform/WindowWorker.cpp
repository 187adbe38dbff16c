/*
 * Runs a window's background body on a new WorkerThread for each Start and hands it a Run for
 * calling back into the window on the UI thread. Each Start raises the shared serial, so Deliver
 * of any earlier run finds itself no longer current and does nothing. Stop and StopClosing both
 * take the thread through TakeRunning and differ only in how they wait.
 */
#include "platform/WindowWorker.h"

#include "platform/Dispatcher.h"

#include <QObject>

#include <chrono>

namespace platform {

// What the window's worker and all its runs share; kept alive by any run still going.
struct WindowWorker::Run::Shared {
    // Used when Options gives no event; because it lives in Shared, it stays valid for any run
    // still holding Shared after the worker is gone.
    AutoResetEvent ownEvent;
    AutoResetEvent* event = nullptr;
    // The serial of the window's current run; changed on the UI thread only.
    std::atomic<std::uint64_t> current{0};
};

WindowWorker::Run::Run(QObject* window, std::shared_ptr<Shared> shared, std::uint64_t serial, RunToken token)
    : window_(window), shared_(std::move(shared)), serial_(serial), token_(token)
{
}

bool WindowWorker::Run::Deliver(const std::function<void()>& fn) const
{
    bool ran = false;
    // ran may be captured by reference because Invoke waits until the call has finished on the UI
    // thread.
    Invoke([&] {
        if (!window_ || !thread_->ShouldRun() || shared_->current.load() != serial_)
            return;
        fn();
        ran = true;
    });
    return ran;
}

WindowWorker::WindowWorker(QObject* window, Options options)
    : window_(window), options_(std::move(options)), shared_(std::make_shared<Run::Shared>())
{
    shared_->event = options_.event ? options_.event : &shared_->ownEvent;
}

WindowWorker::~WindowWorker()
{
    // With no closingWaitMs the wait is 0 ms: a worker still going is checked once and then given
    // up on.
    StopClosing(options_.closingWaitMs ? options_.closingWaitMs() : 0);
}

AutoResetEvent& WindowWorker::Event() const
{
    return *shared_->event;
}

void WindowWorker::Start(Body body)
{
    const std::uint64_t serial = shared_->current.load() + 1;
    shared_->current.store(serial);
    token_ = shared_->event->BeginRun();
    std::shared_ptr<Run> run(new Run(window_.data(), shared_, serial, token_));
    thread_ = WorkerThread::Create([run, body = std::move(body)](WorkerThread&) { body(*run); }, options_.name,
                                   options_.priority);
    // Set before Start, so the body never sees a null thread pointer.
    run->thread_ = thread_.get();
    thread_->Start();
}

WorkerPtr WindowWorker::TakeRunning()
{
    WorkerPtr thread = std::move(thread_);
    thread_.reset();
    if (!thread || !thread->IsActive())
        return nullptr;
    thread->RequestStop();
    if (options_.wakeOnStop)
        token_.Set();
    token_ = RunToken();
    return thread;
}

bool WindowWorker::Stop(int ms)
{
    const WorkerPtr thread = TakeRunning();
    token_ = RunToken();
    return !thread || WaitForThreadEnd(thread, ms) == 1;
}

bool WindowWorker::StopClosing(int ms)
{
    const WorkerPtr thread = TakeRunning();
    token_ = RunToken();
    if (!thread)
        return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!thread->IsFinished() && std::chrono::steady_clock::now() < deadline) {
        ProcessInvokes();
        thread->Join(2);
    }
    if (thread->IsFinished())
        return true;
    thread->Abandon();
    return false;
}

} // namespace platform
