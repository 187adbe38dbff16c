#pragma once
// When the scenario's timed reports fall due. A gateway's reports start when a PC is known
// for it: at the simulator's start when the scenario names one, else when the PC is first
// heard through that gateway. From there each report keeps its own offsets: due afterMs after
// the start, then every everyMs. A late start shifts all of a gateway's reports alike, so two
// reports 10 s apart in the scenario go out 10 s apart whenever the PC comes. When the
// simulator looks late (a stalled thread), a report goes once, for its latest turn that came,
// and its next turn keeps the phase.
#include "tools/devsim/Installation.h"
#include "tools/devsim/Scenario.h"

#include <cstddef>
#include <vector>

namespace devsim {

class ReportSchedule {
public:
    struct Due {
        const ReportSpec* report = nullptr;
        SimClock::time_point at;  // when its turn was
    };

    ReportSchedule() = default;
    ReportSchedule(const std::vector<ReportSpec>& reports, std::size_t gateways);

    // The gateway's PC is known from `now` on; only the first call for a gateway counts.
    void Start(int gateway, SimClock::time_point now);
    bool Started(int gateway) const;
    // The reports whose turn came by `now`, each once with its latest turn, in the order of
    // those turns; each moves on to its next turn after `now` (a report without a period has
    // none).
    std::vector<Due> TakeDue(SimClock::time_point now);
    // The earliest next turn; time_point::max() when none is scheduled.
    SimClock::time_point NextDue() const;

private:
    struct Entry {
        ReportSpec spec;
        bool scheduled = false;
        SimClock::time_point next;
    };
    std::vector<Entry> entries_;
    std::vector<bool> started_;
};

} // namespace devsim
