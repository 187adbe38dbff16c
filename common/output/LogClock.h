#pragma once
// The clock of the logs: line time stamps, the day of a flush and the day files' names,
// the age limit of the purge. Tests move it to another date.
#include <QDateTime>

#include <functional>

namespace output {

// Local time now (or what the test clock says). Callable from any thread.
QDateTime LogNow();

// Replaces the clock; an empty function restores the system clock.
void SetLogClock(std::function<QDateTime()> clock);

} // namespace output
