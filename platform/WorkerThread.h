#pragma once
// Worker threads of windows and of the link.
//
// A worker is created, then started. It carries an atomic run flag that its body tests
// before each request, and it owns everything it needs: the thread keeps its own
// reference, so a worker that was given up on finishes harmlessly on its own. Nothing
// ever kills a thread; "ending it by force" means clearing its run flag and no longer
// waiting for it.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

// TimeCritical names the threads the link's timing rests on. Every thread runs in the
// normal scheduling policy at the normal priority, whoever runs the program: a real-time
// class would let one busy thread starve a core, and would be granted to root only, so
// the timing would differ between users.
// BelowNormal threads (background redraws) yield to the others: they run one nice step
// lower, which any user may ask for.
enum class ThreadPriority { Normal, TimeCritical, BelowNormal };

class WorkerThread : public std::enable_shared_from_this<WorkerThread> {
public:
    using Body = std::function<void(WorkerThread& self)>;

    // Created suspended: nothing runs until Start().
    static std::shared_ptr<WorkerThread> Create(Body body, std::string name = {},
                                                ThreadPriority priority = ThreadPriority::Normal);
    ~WorkerThread();

    void Start();
    bool IsStarted() const { return started_.load(); }
    // True from Start() until the body has returned.
    bool IsActive() const { return started_.load() && !finished_.load(); }
    bool IsFinished() const { return finished_.load(); }

    // The run flag: cleared to ask the body to stop at its next check.
    bool ShouldRun() const { return run_.load(); }
    void RequestStop() { run_.store(false); }

    // Blocks (without serving any event loop) until the body returned or ms passed.
    bool Join(int ms);
    // Marks the worker as given up on: the run flag is cleared and nobody waits for it.
    void Abandon();
    bool IsAbandoned() const { return abandoned_.load(); }

    const std::string& Name() const { return name_; }

private:
    WorkerThread(Body body, std::string name, ThreadPriority priority);

    Body body_;
    std::string name_;
    ThreadPriority priority_ = ThreadPriority::Normal;
    std::atomic<bool> run_{true};
    std::atomic<bool> started_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> abandoned_{false};
    std::mutex mutex_;
    std::condition_variable cv_;
    std::thread thread_;
};

using WorkerPtr = std::shared_ptr<WorkerThread>;

// Waits for a worker to end while the user interface keeps handling its events (reply
// routing, painting, dispatched calls). ms < 0 means 30 seconds. The wait has one deadline
// from the call. Returns 1 when the thread ended in time, else 0; a thread still running
// afterwards is given up on (run flag cleared, never waited for again).
int WaitForThreadEnd(const WorkerPtr& thread, int ms);

// How long a wait "without limit" lasts.
constexpr int WAIT_WITHOUT_LIMIT_MS = 30000;

} // namespace platform
