#pragma once
// An auto-reset event: Set wakes one waiter (or the next Wait) and resets itself.
//
// A window kind owns one event for all its runs. Each run of an operation takes a
// RunToken from BeginRun(); a token whose run is over (a newer run has begun) can no
// longer set, reset or wait on the event, so a worker that was given up on can never
// disturb the next run of its window.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {

constexpr int INFINITE_WAIT = -1;

class AutoResetEvent;

class RunToken {
public:
    RunToken() = default;
    RunToken(AutoResetEvent* ev, std::uint64_t run) : event_(ev), run_(run) {}
    bool IsCurrent() const;
    void Set() const;
    void Reset() const;
    // Waits for the event; false on time-out or when the run is no longer current.
    bool Wait(int ms) const;
    std::uint64_t Run() const { return run_; }

private:
    AutoResetEvent* event_ = nullptr;
    std::uint64_t run_ = 0;
};

class AutoResetEvent {
public:
    AutoResetEvent() = default;
    AutoResetEvent(const AutoResetEvent&) = delete;
    AutoResetEvent& operator=(const AutoResetEvent&) = delete;

    void Set();
    void Reset();
    // ms < 0 waits without limit. True when the event was signalled (and is reset again).
    bool Wait(int ms);

    // Starts a new run: tokens of earlier runs go stale; the event is reset.
    RunToken BeginRun();
    std::uint64_t CurrentRun() const { return run_.load(); }

private:
    friend class RunToken;
    bool WaitForRun(std::uint64_t run, int ms);

    std::mutex mutex_;
    std::condition_variable cv_;
    bool signalled_ = false;
    std::atomic<std::uint64_t> run_{0};
};

} // namespace platform
