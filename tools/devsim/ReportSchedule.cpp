/*
 * Keeps one entry per scenario report, each with a scheduled flag and its next turn. The
 * constructor must come first and sizes the per-gateway start flags. Entries begin unscheduled, so
 * TakeDue returns nothing until Start has armed a gateway. TakeDue then hands out the entries that
 * are due and moves each one on, while NextDue gives the earliest turn still pending.
 */
#include "tools/devsim/ReportSchedule.h"

#include <algorithm>

namespace devsim {

ReportSchedule::ReportSchedule(const std::vector<ReportSpec>& reports, std::size_t gateways)
    : started_(gateways, false)
{
    for (const ReportSpec& r : reports)
        entries_.push_back({r, false, {}});
}

void ReportSchedule::Start(int gateway, SimClock::time_point now)
{
    // A gateway number outside the scenario is ignored, and so is a second call for the same
    // gateway, so the offsets stay fixed to the first time a PC was known.
    if (gateway < 0 || gateway >= static_cast<int>(started_.size()) || started_[static_cast<std::size_t>(gateway)])
        return;
    started_[static_cast<std::size_t>(gateway)] = true;
    for (Entry& e : entries_)
        if (e.spec.gateway == gateway) {
            e.scheduled = true;
            // A negative afterMs is clamped to 0, which makes the report due at once.
            e.next = now + std::chrono::milliseconds(std::max(0, e.spec.afterMs));
        }
}

bool ReportSchedule::Started(int gateway) const
{
    return gateway >= 0 && gateway < static_cast<int>(started_.size()) && started_[static_cast<std::size_t>(gateway)];
}

std::vector<ReportSchedule::Due> ReportSchedule::TakeDue(SimClock::time_point now)
{
    std::vector<Due> due;
    for (Entry& e : entries_) {
        if (!e.scheduled || e.next > now)
            continue;
        // A report with no period goes out once and is then unscheduled for good.
        if (e.spec.everyMs <= 0) {
            due.push_back({&e.spec, e.next});
            e.scheduled = false;
            continue;
        }
        // The latest turn that came; older ones missed meanwhile are not made up for.
        const auto period = std::chrono::milliseconds(e.spec.everyMs);
        // For example, with next = 1000 ms, period 300 and now = 1750, (750 / 300) = 2 gives a
        // turn of 1600, and the next turn becomes 1900.
        const SimClock::time_point turn = e.next + period * ((now - e.next) / period);
        due.push_back({&e.spec, turn});
        e.next = turn + period;
    }
    // The stable sort keeps the scenario's order for reports whose turns are equal.
    std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.at < b.at; });
    return due;
}

SimClock::time_point ReportSchedule::NextDue() const
{
    SimClock::time_point next = SimClock::time_point::max();
    for (const Entry& e : entries_)
        if (e.scheduled)
            next = std::min(next, e.next);
    return next;
}

} // namespace devsim
