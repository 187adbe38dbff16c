/*
 * Implements the event and its run tokens over one mutex, one condition variable, a signalled flag
 * and an atomic run counter. A successful wait lowers the flag it found raised, which is what
 * makes the event reset itself; token calls compare the run counter under the same mutex and
 * change nothing for a run that has passed.
 */
#include "platform/AutoResetEvent.h"

#include <chrono>

namespace platform {

void AutoResetEvent::Set()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        signalled_ = true;
    }
    cv_.notify_one();
}

void AutoResetEvent::Reset()
{
    std::lock_guard<std::mutex> lock(mutex_);
    signalled_ = false;
}

bool AutoResetEvent::Wait(int ms)
{
    std::unique_lock<std::mutex> lock(mutex_);
    auto ready = [this] { return signalled_; };
    if (ms < 0)
        cv_.wait(lock, ready);
    else if (!cv_.wait_for(lock, std::chrono::milliseconds(ms), ready))
        return false;
    signalled_ = false;
    return true;
}

bool AutoResetEvent::WaitForRun(std::uint64_t run, int ms)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // A change of run also ends the wait, since BeginRun wakes every waiter after bumping the
    // counter.
    auto ready = [&] { return signalled_ || run_.load() != run; };
    if (ms < 0)
        cv_.wait(lock, ready);
    else if (!cv_.wait_for(lock, std::chrono::milliseconds(ms), ready))
        return false;
    // On a stale wake the flag is left alone: by now it may belong to the waiter of the new run.
    if (run_.load() != run)
        return false;
    signalled_ = false;
    return true;
}

RunToken AutoResetEvent::BeginRun()
{
    std::uint64_t run;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        run = ++run_;
        signalled_ = false;
    }
    cv_.notify_all(); // stale waiters give up at once
    return RunToken(this, run);
}

bool RunToken::IsCurrent() const
{
    return event_ && event_->run_.load() == run_;
}

void RunToken::Set() const
{
    if (!event_)
        return;
    {
        std::lock_guard<std::mutex> lock(event_->mutex_);
        if (event_->run_.load() != run_)
            return;
        event_->signalled_ = true;
    }
    event_->cv_.notify_all();
}

void RunToken::Reset() const
{
    if (!event_)
        return;
    std::lock_guard<std::mutex> lock(event_->mutex_);
    if (event_->run_.load() == run_)
        event_->signalled_ = false;
}

bool RunToken::Wait(int ms) const
{
    return event_ && event_->WaitForRun(run_, ms);
}

} // namespace platform
