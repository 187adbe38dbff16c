/*
 * Keeps the replaceable clock behind a mutex; LogNow copies it under the lock and calls the copy
 * unlocked, so a replacement mid-call cannot destroy the running function.
 */
#include "common/output/LogClock.h"

#include <mutex>

namespace output {
namespace {
std::mutex g_clockMutex;
std::function<QDateTime()> g_clock;
} // namespace

QDateTime LogNow()
{
    std::function<QDateTime()> clock;
    {
        std::lock_guard<std::mutex> lock(g_clockMutex);
        clock = g_clock;
    }
    return clock ? clock() : QDateTime::currentDateTime();
}

void SetLogClock(std::function<QDateTime()> clock)
{
    std::lock_guard<std::mutex> lock(g_clockMutex);
    g_clock = std::move(clock);
}

} // namespace output
