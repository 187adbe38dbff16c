/*
 * Runs one body per WorkerThread on a std::thread that holds its own shared reference, so the
 * object lives until the body returns even when every owner has let go. Start sets the name and
 * priority on the new thread. The end of the body is published through finished_ under the mutex
 * and the condition variable, which Join and WaitForThreadEnd wait on.
 */
#include "platform/WorkerThread.h"

#include "platform/Dispatcher.h"

#include <chrono>
#include <cerrno>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

std::shared_ptr<WorkerThread> WorkerThread::Create(Body body, std::string name, ThreadPriority priority)
{
    // Every thread runs in the normal policy (see ThreadPriority).
    return std::shared_ptr<WorkerThread>(new WorkerThread(std::move(body), std::move(name), priority));
}

WorkerThread::WorkerThread(Body body, std::string name, ThreadPriority priority)
    : body_(std::move(body)), name_(std::move(name)), priority_(priority)
{
}

WorkerThread::~WorkerThread()
{
    if (!thread_.joinable())
        return;
    // The last reference can be dropped by the thread itself (its own keep-alive).
    if (thread_.get_id() == std::this_thread::get_id() || !finished_.load())
        thread_.detach();
    else
        thread_.join();
}

void WorkerThread::Start()
{
    // Only the first call starts a thread; later calls return at once.
    if (started_.exchange(true))
        return;
    auto self = shared_from_this();
    thread_ = std::thread([self] {
        if (!self->name_.empty())
            pthread_setname_np(pthread_self(), self->name_.substr(0, 15).c_str());
        if (self->priority_ == ThreadPriority::BelowNormal) {
            // Linux keeps a nice value per thread; one step lower is always allowed.
            const id_t tid = static_cast<id_t>(::syscall(SYS_gettid));
            // getpriority may legitimately return -1, so errno is the only sign of failure.
            errno = 0;
            const int nice = ::getpriority(PRIO_PROCESS, tid);
            if (errno == 0)
                (void)::setpriority(PRIO_PROCESS, tid, nice + 1);
        }
        self->body_(*self);
        self->body_ = nullptr; // release what the body captured, on this thread
        {
            // Setting the flag under the mutex keeps a Join that has just tested the predicate
            // from missing the notify.
            std::lock_guard<std::mutex> lock(self->mutex_);
            self->finished_.store(true);
        }
        self->cv_.notify_all();
    });
}

bool WorkerThread::Join(int ms)
{
    if (!started_.load())
        return true;
    std::unique_lock<std::mutex> lock(mutex_);
    auto done = [this] { return finished_.load(); };
    if (ms < 0) {
        cv_.wait(lock, done);
        return true;
    }
    return cv_.wait_for(lock, std::chrono::milliseconds(ms), done);
}

void WorkerThread::Abandon()
{
    run_.store(false);
    abandoned_.store(true);
}

int WaitForThreadEnd(const WorkerPtr& thread, int ms)
{
    if (!thread)
        return 1;
    if (ms < 0)
        ms = WAIT_WITHOUT_LIMIT_MS;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    const bool ui = IsUiThread();
    while (!thread->IsFinished() && thread->IsStarted()) {
        auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            break;
        if (ui) {
            ProcessUiEvents(5);
            thread->Join(2);
        } else {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
            // Waits in slices of at most 50 ms up to the deadline: with 120 ms left the joins last
            // 50, 50, then about 20 ms.
            thread->Join(static_cast<int>(std::min<long long>(left, 50)));
        }
    }
    if (thread->IsFinished() || !thread->IsStarted())
        return 1;
    thread->Abandon();
    return 0;
}

} // namespace platform
