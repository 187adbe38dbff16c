// The simulated installation's timed reports: each keeps its own offsets from the moment its
// gateway knows the PC, and what a report tells is the devices' state afterwards. All on a
// clock the test moves.
#include "link/core/Commands.h"
#include "link/core/Frame.h"
#include "tools/DevsimClient.h"
#include "tools/devsim/ReportSchedule.h"
#include "tools/devsim/Simulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <optional>

namespace {

using namespace devsim;
using std::chrono::milliseconds;
using std::chrono::seconds;

ReportSpec Report(int gateway, std::uint8_t level, int afterMs, int everyMs)
{
    ReportSpec r;
    r.gateway = gateway;
    r.source = 0x0000;
    r.command = CMD_RESOURCE_VALUES_REPORT;
    r.data = {0, 0, 0, 0, level};
    r.afterMs = afterMs;
    r.everyMs = everyMs;
    return r;
}

// The turns (as offsets from t0, in ms) and levels the schedule hands out when asked at each
// of the given times.
std::vector<std::pair<long, int>> Turns(ReportSchedule& schedule, SimClock::time_point t0,
                                        const std::vector<long>& askedAtMs)
{
    std::vector<std::pair<long, int>> out;
    for (long at : askedAtMs)
        for (const ReportSchedule::Due& d : schedule.TakeDue(t0 + milliseconds(at)))
            out.emplace_back(std::chrono::duration_cast<milliseconds>(d.at - t0).count(), d.report->data[4]);
    return out;
}

TEST(DevsimReportSchedule, ReportsKeepTheirOffsetsFromTheirGatewaysStart)
{
    // Light 0-0-0 of the demo: 100 after 10 s, 254 after 20 s, each every 20 s.
    const std::vector<ReportSpec> demo = {Report(0, 100, 10000, 20000), Report(0, 254, 20000, 20000)};
    const SimClock::time_point t0{seconds(1000)};
    struct Case {
        const char* what;
        std::vector<ReportSpec> reports;
        long startMs;                 // -1: the gateway never starts
        std::vector<long> askedAtMs;  // when the simulator looks
        std::vector<std::pair<long, int>> turns;
    } cases[] = {
        {"started at once, looked at every second", demo, 0,
         {9000, 10000, 11000, 19000, 20000, 29999, 30000, 40000},
         {{10000, 100}, {20000, 254}, {30000, 100}, {40000, 254}}},
        {"the PC heard 37 s late: both shift, still 10 s apart", demo, 37000,
         {37000, 46999, 47000, 56999, 57000, 67000},
         {{47000, 100}, {57000, 254}, {67000, 100}}},
        {"a look 25 s late sends each due report once, for its latest turn, and keeps the phase", demo, 0,
         {35000, 45000, 50000},
         {{20000, 254}, {30000, 100}, {40000, 254}, {50000, 100}}},
        {"a report without a period goes once", {Report(0, 7, 500, 0)}, 0, {400, 500, 100000}, {{500, 7}}},
        {"another gateway's report waits for its own gateway", {Report(1, 9, 0, 1000)}, 0, {5000}, {}},
        {"nothing before the start", demo, -1, {100000}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReportSchedule schedule(c.reports, 2);
        EXPECT_EQ(schedule.NextDue(), SimClock::time_point::max());
        if (c.startMs >= 0) {
            schedule.Start(0, t0 + milliseconds(c.startMs));
            schedule.Start(0, t0 + milliseconds(c.startMs + 3000));  // a later PC changes nothing
            EXPECT_TRUE(schedule.Started(0));
        }
        EXPECT_EQ(Turns(schedule, t0, c.askedAtMs), c.turns);
    }
}

// ---- the simulator on the test's clock ----------------------------------------------------

std::atomic<SimClock::rep> g_nowTicks{0};

SimClock::time_point FakeNow()
{
    return SimClock::time_point(SimClock::duration(g_nowTicks.load()));
}

void SetNow(SimClock::time_point t)
{
    g_nowTicks.store(t.time_since_epoch().count());
}

// The next frame that arrives at the PC; the bound only guards against a hang.
std::optional<devsimtest::Client::Got> Next(devsimtest::Client& pc)
{
    for (int i = 0; i < 100; ++i)
        if (auto got = pc.Receive(50); !got.empty())
            return got.front();
    return std::nullopt;
}

const char* const kLamp = R"({
  "name": "one lamp",
  "gateways": [{"address": "127.0.0.2", "bus": 0,
                "controllers": [{"address": 0, "gear": [{"shortAddress": 0, "level": 254}]}]}],
  "reports": [
    {"gateway": 0, "source": "0x0000", "command": "0x37", "data": [0, 0, 0, 0, 100], "afterMs": 10000, "everyMs": 20000},
    {"gateway": 0, "source": "0x0000", "command": "0x37", "data": [0, 0, 0, 0, 254], "afterMs": 20000, "everyMs": 20000}
  ]
})";

// A PC that comes a minute after the simulator's start gets Light 0-0-0's reports 10 s apart,
// and after each one the lamp answers the level it reported.
TEST(DevsimReports, ALateStartShiftsTheReportsAndTheLampTakesTheReportedLevel)
{
    std::string error;
    auto scenario = ParseScenario(kLamp, &error);
    ASSERT_TRUE(scenario) << error;
    const SimClock::time_point t0{seconds(5000)};
    SetNow(t0);
    Simulator sim(*scenario);
    sim.SetClock(&FakeNow);
    ASSERT_TRUE(sim.Start(0, &error)) << error;
    devsimtest::Client pc;
    auto level = [&] {
        pc.Send("127.0.0.2", sim.Port(), 0x0000, CMD_READ_RESOURCE_VALUE, {0, 0});
        auto a = Next(pc);
        return a && a->frame.command == CMD_READ_RESOURCE_VALUE && a->data.size() == 4 ? a->data[3] : -1;
    };

    SetNow(t0 + seconds(60));  // nothing goes out while no PC is known
    EXPECT_EQ(level(), 254);   // the PC is heard now
    const SimClock::time_point heard = t0 + seconds(60);
    for (const auto& [afterS, reported] : {std::pair{10, 100}, std::pair{20, 254}, std::pair{30, 100}}) {
        SCOPED_TRACE(afterS);
        SetNow(heard + seconds(afterS) - milliseconds(1));
        EXPECT_EQ(level(), reported == 100 ? 254 : 100) << "not yet";
        SetNow(heard + seconds(afterS));
        auto report = Next(pc);
        ASSERT_TRUE(report);
        EXPECT_EQ(report->frame.command, CMD_RESOURCE_VALUES_REPORT);
        EXPECT_EQ(report->data, (std::vector<std::uint8_t>{0, 0, 0, 0, static_cast<std::uint8_t>(reported)}));
        EXPECT_EQ(level(), reported);
    }
    std::vector<SimClock::time_point> reportTurns;
    for (const SentDatagram& d : sim.SentLog())
        if (std::find(reportTurns.begin(), reportTurns.end(), d.due) == reportTurns.end() && d.due > heard)
            reportTurns.push_back(d.due);
    sim.Stop();
    // The reports were due 10 s apart, the reads' answers at the times they were asked.
    EXPECT_NE(std::find(reportTurns.begin(), reportTurns.end(), heard + seconds(10)), reportTurns.end());
    EXPECT_NE(std::find(reportTurns.begin(), reportTurns.end(), heard + seconds(20)), reportTurns.end());
}

// What a report tells becomes the devices' state: a gear's level by 0x37, a device resource by
// 0x37 and 0x3A; a value above 254 is no level, input devices keep theirs.
TEST(DevsimReports, AReportedValueIsTheDevicesState)
{
    std::string error;
    auto scenario = ParseScenario(R"({"gateways": [{"address": "127.0.0.2", "bus": 0, "controllers": [
        {"address": 1, "resources": [{"number": 3, "value": 0}],
         "gear": [{"shortAddress": 0, "level": 10}, {"shortAddress": 4, "level": 20},
                  {"shortAddress": 6, "deviceType": "0xE7", "level": 30}]}]}]})",
                                  &error);
    ASSERT_TRUE(scenario) << error;
    struct Case {
        const char* what;
        std::uint16_t source;
        std::uint8_t command;
        std::vector<std::uint8_t> data;
        std::array<int, 3> levels;  // gear 0, 4, 6
        int resource3;
    } cases[] = {
        {"one gear", 0x0001, CMD_RESOURCE_VALUES_REPORT, {4, 0, 0, 0, 200}, {10, 200, 30}, 0},
        {"two gear and a resource in one report", 0x0001, CMD_RESOURCE_VALUES_REPORT,
         {0, 0, 0, 0, 1, 64, 3, 0, 0x01, 0x02, 4, 0, 0, 0, 0}, {1, 0, 30}, 0x0102},
        {"another resource of a gear is no level", 0x0001, CMD_RESOURCE_VALUES_REPORT, {4, 2, 0, 0, 99}, {10, 20, 30}, 0},
        {"255 is no level", 0x0001, CMD_RESOURCE_VALUES_REPORT, {4, 0, 0, 0, 255}, {10, 20, 30}, 0},
        {"an input device keeps its value", 0x0001, CMD_RESOURCE_VALUES_REPORT, {6, 0, 0, 0, 99}, {10, 20, 30}, 0},
        {"another controller's report", 0x0002, CMD_RESOURCE_VALUES_REPORT, {4, 0, 0, 0, 99}, {10, 20, 30}, 0},
        {"a short group is left", 0x0001, CMD_RESOURCE_VALUES_REPORT, {4, 0, 0, 0}, {10, 20, 30}, 0},
        {"an event report of a resource", 0x0001, CMD_RESOURCE_EVENT_REPORT, {64, 3, 1, 0, 77}, {10, 20, 30}, 77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Installation inst(*scenario);
        inst.NoteReport(0, c.source, c.command, c.data);
        const ControllerState* ctl = inst.FindController(0, 0, 1);
        ASSERT_NE(ctl, nullptr);
        EXPECT_EQ((std::array<int, 3>{ctl->gear[0].level, ctl->gear[1].level, ctl->gear[2].level}), c.levels);
        EXPECT_EQ(ctl->spec.device.resources.at(0).value, c.resource3);
    }
}

} // namespace
