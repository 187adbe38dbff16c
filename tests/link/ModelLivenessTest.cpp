// The device model's reset, the liveness refresh of the reply path and the sweep.
#include "ModelTestSupport.h"

#include "platform/Language.h"

#include <atomic>
#include <functional>
#include <thread>

namespace {

// The tests rely on the base fixture's model, in which every device starts offline on the
// LIVENESS_RECHECK countdown, as the reset test below checks.
class ModelLivenessTest : public ModelTest {};

TEST_F(ModelLivenessTest, ResetLeavesEveryDeviceOfflineWithRecheckCountdownAndArmsTheSweepTimer)
{
    // Dirties fields at a middle index and at the last index of each level (bus 31, controller 31,
    // gear 63, resource 15), so a reset that clears only part of an array fails below. The control
    // window only has to be non-null; the test only checks that it comes back null.
    g_deviceModel.buses[3].flags = 1;
    g_deviceModel.buses[3].masters[4].version = 9;
    g_deviceModel.buses[3].masters[4].resources[32].level = 77;
    g_deviceModel.buses[31].masters[31].slaves[63].resources[15].controlWindow =
        reinterpret_cast<CSlaveSliderCon*>(0x10);
    // Set so that the check after the reset shows the item text store is cleared as well.
    SetSlaveItemText(1, 2, 3, QStringLiteral("Lamp#A3"));

    theApp.ResetDeviceModel();

    // Samples the lowest, the dirtied and the highest index at each level. 31 and 63 are the last
    // bus, controller and gear, since bus 32 and gear 64 are out of range in the tests below.
    for (int b : {0, 3, 31}) {
        const BusState& bus = g_deviceModel.buses[b];
        EXPECT_EQ(bus.flags, 0);
        EXPECT_EQ(bus.status, STATUS_OFFLINE);
        EXPECT_EQ(bus.liveCountdown, LIVENESS_RECHECK);
        for (int m : {0, 4, 31}) {
            const MasterState& master = bus.masters[m];
            EXPECT_EQ(master.status, STATUS_OFFLINE);
            EXPECT_EQ(master.liveCountdown, LIVENESS_RECHECK);
            EXPECT_EQ(master.version, 0);
            EXPECT_EQ(master.resources[32].level, 0);
            for (int s : {0, 63}) {
                EXPECT_EQ(master.slaves[s].status, STATUS_OFFLINE);
                EXPECT_EQ(master.slaves[s].liveCountdown, LIVENESS_RECHECK);
                EXPECT_EQ(master.slaves[s].resources[15].controlWindow, nullptr);
            }
        }
    }
    EXPECT_TRUE(SlaveItemText(1, 2, 3).isEmpty());
    // The reset also arms the sweep soft timer: flag bit 0 is set, and countdown and reload are
    // both SWEEP_TICKS, so sweeps repeat without rearming.
    EXPECT_EQ(g_softTimers[SOFT_TIMER_SWEEP].flags & 1, 1);
    EXPECT_EQ(g_softTimers[SOFT_TIMER_SWEEP].countdown, SWEEP_TICKS);
    EXPECT_EQ(g_softTimers[SOFT_TIMER_SWEEP].reload, SWEEP_TICKS);
}

// Only bounds the type's size, so a change in the array counts or in the per-device state that
// moves it out of 26 to 32 MiB shows here.
TEST_F(ModelLivenessTest, ModelIsOneStaticInstanceOfAboutTwentySevenMegabytes)
{
    EXPECT_GT(sizeof(DeviceModel), 26u * 1024 * 1024);
    EXPECT_LT(sizeof(DeviceModel), 32u * 1024 * 1024);
}

TEST_F(ModelLivenessTest, FrameFromPresentControllerOrConfiguredBusBringsItOnlineOnce)
{
    AddBus(2, QStringLiteral("Gate"));
    AddMaster(2, 5, QStringLiteral("Hall"));

    // The first refresh of the offline controller logs a line and sets it fresh. The second finds
    // it online and logs nothing, so the log holds the controller line and then the bus line, in
    // call order.
    RefreshLiveness(2, 5);
    RefreshLiveness(2, 5);
    RefreshLiveness(2, DEVICE_BUS_CONTROLLER);

    const auto log = TakeLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].line, QStringLiteral("B2M5 Hall online."));
    EXPECT_EQ(log[1].line, QStringLiteral("B2 Gate online."));
    // Online lines are black on white and shown (show 1), unlike the red offline lines of the
    // sweep.
    for (const auto& l : log) {
        EXPECT_EQ(l.text, LOG_BLACK);
        EXPECT_EQ(l.back, LOG_WHITE);
        EXPECT_EQ(l.show, 1);
    }
    EXPECT_FALSE(g_deviceModel.buses[2].masters[5].IsOffline());
    EXPECT_EQ(g_deviceModel.buses[2].masters[5].liveCountdown, LIVENESS_FRESH);
    EXPECT_EQ(g_deviceModel.buses[2].liveCountdown, LIVENESS_FRESH);
}

TEST_F(ModelLivenessTest, OnlineLineInChinese)
{
    AddMaster(0, 1, QStringLiteral("Hall"));
    // The translator is switched off right after the one refresh, so no later line gets Chinese
    // text. Only the state word changes; the address and the name stay as set.
    platform::SetChineseTranslator(true);
    RefreshLiveness(0, 1);
    platform::SetChineseTranslator(false);
    EXPECT_EQ(TakeLogTexts(), std::vector<QString>{QStringLiteral("B0M1 Hall 在线.")});
}

TEST_F(ModelLivenessTest, FramesFromDevicesOutsideTheProjectOrTheModelChangeNothing)
{
    AddMaster(1, 1, QStringLiteral("M"));
    AddBus(1, QStringLiteral("G"));
    // Each case misses the project or the model: controller 2 is not added, bus 0 is not
    // configured, DEVICE_ALL_MASTERS names no single device, 40 is past the last controller, and
    // 32 and 255 are past the last bus.
    const struct {
        int bus, device;
    } cases[] = {{1, 2}, {0, DEVICE_BUS_CONTROLLER}, {1, DEVICE_ALL_MASTERS}, {1, 40}, {32, 1}, {255, 1}};
    for (const auto& c : cases)
        RefreshLiveness(static_cast<std::uint8_t>(c.bus), static_cast<std::uint8_t>(c.device));
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_TRUE(g_deviceModel.buses[1].masters[2].IsOffline());
    // Neither the configured bus nor controller 1 was addressed, so both keep the recheck
    // countdown.
    EXPECT_EQ(g_deviceModel.buses[1].liveCountdown, LIVENESS_RECHECK);
    EXPECT_EQ(g_deviceModel.buses[1].masters[1].liveCountdown, LIVENESS_RECHECK);
}

TEST_F(ModelLivenessTest, NeverHeardDeviceGoesOfflineAtThirdSweepWithTheWholeItemText)
{
    AddBus(0, QStringLiteral("Gate"));
    AddMaster(0, 1, QStringLiteral("Hall"));
    RefreshLiveness(0, DEVICE_BUS_CONTROLLER);  // the bus is online, its controller never heard
    TakeLog();

    // From LIVENESS_RECHECK the first two sweeps leave the unheard controller quiet, and the third
    // sets it offline.
    Sweep(2);
    EXPECT_TRUE(TakeLog().empty());
    Sweep();
    const auto log = TakeLog();
    ASSERT_EQ(log.size(), 1u);
    // Sweep offline lines carry the whole item text, Hall#M1, while the refresh's online lines use
    // the name cut at the hash.
    EXPECT_EQ(log[0].line, QStringLiteral("B0M1 Hall#M1 offline."));
    EXPECT_EQ(log[0].back, LOG_RED);
    EXPECT_EQ(log[0].show, 1);
    EXPECT_TRUE(g_deviceModel.buses[0].masters[1].IsOffline());
    // A sweep that runs to its end clears the busy flag; a stopped sweep, below, leaves it set.
    EXPECT_EQ(g_sweepBusy, 0);
}

TEST_F(ModelLivenessTest, DeviceHeardOnceGoesOfflineAtTheFifteenthQuietSweep)
{
    AddBus(0, QStringLiteral("Gate"));
    AddMaster(0, 7, QStringLiteral("Stairs"));
    RefreshLiveness(0, DEVICE_BUS_CONTROLLER);
    // Hearing the controller once sets it to LIVENESS_FRESH. The loop refreshes only the bus, so
    // only the controller counts down: 14 quiet sweeps leave it online, and the fifteenth sets it
    // offline.
    RefreshLiveness(0, 7);
    TakeLog();
    for (int i = 0; i < 14; ++i) {
        RefreshLiveness(0, DEVICE_BUS_CONTROLLER);  // the bus keeps talking
        Sweep();
    }
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_FALSE(g_deviceModel.buses[0].masters[7].IsOffline());
    Sweep();
    EXPECT_EQ(TakeLogTexts(), std::vector<QString>{QStringLiteral("B0M7 Stairs#M7 offline.")});
}

TEST_F(ModelLivenessTest, NoChildLineWhileItsParentIsOffline)
{
    AddBus(4, QStringLiteral("Gate"));
    AddMaster(4, 0, QStringLiteral("Hall"));
    AddSlave(4, 0, 9, QStringLiteral("Lamp"));
    // The bus stays offline; its controller and gear were online.
    g_deviceModel.buses[4].masters[0].status = 0;
    g_deviceModel.buses[4].masters[0].slaves[9].status = 0;

    // Three sweeps take the bus, controller and gear from the recheck countdown to offline, but
    // only the bus gets a line. Children going offline under an offline parent change state
    // silently.
    Sweep(3);

    EXPECT_EQ(TakeLogTexts(), std::vector<QString>{QStringLiteral("B4 Gate#B4 offline.")});
    EXPECT_TRUE(g_deviceModel.buses[4].masters[0].IsOffline());
    EXPECT_TRUE(g_deviceModel.buses[4].masters[0].slaves[9].IsOffline());
}

TEST_F(ModelLivenessTest, GearLineWhenItsControllerIsOnline)
{
    // Bus 4 is not configured here. The controller's fresh countdown keeps it online through the
    // three sweeps, so the gear's offline line is written.
    AddMaster(4, 0, QStringLiteral("Hall"));
    AddSlave(4, 0, 9, QStringLiteral("Lamp"));
    g_deviceModel.buses[4].masters[0].status = 0;
    g_deviceModel.buses[4].masters[0].liveCountdown = LIVENESS_FRESH;
    g_deviceModel.buses[4].masters[0].slaves[9].status = 0;

    Sweep(3);

    EXPECT_EQ(TakeLogTexts(), std::vector<QString>{QStringLiteral("B4M0A9 Lamp#A9 offline.")});
}

TEST_F(ModelLivenessTest, SweepSleepsOnlyForConfiguredBusesThatStillCount)
{
    AddBus(0, QStringLiteral("A"));
    AddBus(1, QStringLiteral("B"));
    // Bus 1's countdown is already 0 and stays there, not below. Only bus 0 is counted down, and
    // the sweep must take at least one SWEEP_BUS_SLEEP_MS pause.
    g_deviceModel.buses[1].liveCountdown = 0;
    const auto start = std::chrono::steady_clock::now();
    Sweep();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(SWEEP_BUS_SLEEP_MS));
    EXPECT_EQ(g_deviceModel.buses[0].liveCountdown, LIVENESS_RECHECK - 1);
    EXPECT_EQ(g_deviceModel.buses[1].liveCountdown, 0);
}

TEST_F(ModelLivenessTest, BusySweepStartsNoSecondOneAndAStopLeavesItBusy)
{
    // With every bus configured, the sweep has the most buses to count, so it is still running
    // when the second start and the stop come.
    for (int b = 0; b < BUS_COUNT; ++b)
        AddBus(b, QStringLiteral("G"));
    StartLivenessSweep();
    const platform::WorkerPtr first = g_sweepThread;
    StartLivenessSweep();  // busy: nothing starts
    EXPECT_EQ(g_sweepThread, first);
    // The stop ends the worker and clears g_sweepThread but leaves g_sweepBusy at 1.
    StopLivenessSweep(5000);
    EXPECT_EQ(g_sweepThread, nullptr);
    EXPECT_TRUE(first->IsFinished());
    EXPECT_EQ(g_sweepBusy, 1);
    // Not every bus was counted down: the stop came before the end of the sweep.
    int counted = 0;
    for (const BusState& bus : g_deviceModel.buses)
        counted += bus.liveCountdown == LIVENESS_RECHECK - 1;
    EXPECT_LT(counted, BUS_COUNT);
}

TEST_F(ModelLivenessTest, RefreshAndSweepOnTwoThreadsNeverLoseTheOfflineBitOrALine)
{
    // A controller refreshed by the reply path, and a gear by its controller's presence
    // report, while sweeps count them down: every change of state is logged exactly once, in
    // the order of the changes, and the last line matches the final state.
    AddMaster(0, 0, QStringLiteral("X"));
    AddSlave(0, 1, 7, QStringLiteral("Y"));
    g_deviceModel.buses[0].status = 0;  // the parents online, so that offline lines are written
    g_deviceModel.buses[0].masters[1].status = 0;
    g_deviceModel.buses[0].masters[1].liveCountdown = 0;  // not counted down
    // References tie each case to its device's atomics, so the loop sets the countdown and reads
    // the status while the sweep thread writes them.
    struct Case {
        const char* what;
        std::atomic<int>& countdown;
        std::atomic<std::uint8_t>& status;
        std::function<void()> hear;
    };
    // An entry for gear 7 with all three class bytes zero marks it present with no failure class.
    auto presence = MakeReport(0, 1, CMD_GEAR_PRESENCE_REPORT, {7, 1, 0, 0, 0});
    const Case cases[] = {
        {"controller", g_deviceModel.buses[0].masters[0].liveCountdown, g_deviceModel.buses[0].masters[0].status,
         [] { RefreshLiveness(0, 0); }},
        {"gear", g_deviceModel.buses[0].masters[1].slaves[7].liveCountdown,
         g_deviceModel.buses[0].masters[1].slaves[7].status, [&] { OnSlavePresenceReport(presence.reply); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const Case& other : cases)
            other.countdown = 0;  // only this case's device is counted down
        // Each case starts with its device online, so the first line of the case must be an
        // offline one.
        c.status = 0;
        for (int round = 0; round < 40; ++round) {
            // Countdown 1 means the next sweep takes the device offline unless the hear call sets
            // it fresh first. Either order may happen in a round, and the log must follow the
            // state in both.
            c.countdown = 1;
            StartLivenessSweep();
            c.hear();
            // Waiting for the sweep's end keeps a single sweep per round, so StartLivenessSweep
            // never meets a busy sweep here.
            VirtualFrameClock::WaitForSweep();
        }
        const auto log = TakeLogTexts();
        bool offline = false;
        // Lines must alternate between offline and online. Two of a kind in a row would mean a
        // change logged twice or a change lost.
        for (const QString& l : log) {
            const bool lineOffline = l.endsWith(QStringLiteral("offline."));
            EXPECT_NE(lineOffline, offline) << l.toStdString();
            offline = lineOffline;
        }
        // The last line must agree with the final offline bit.
        EXPECT_EQ(offline, (c.status & STATUS_OFFLINE) != 0);
    }
}

TEST_F(ModelLivenessTest, NameStoreCutsAtTheFirstHash)
{
    // ItemName keeps the text before the first hash; a text that starts with a hash gives an empty
    // name.
    EXPECT_EQ(ItemName(QStringLiteral("Hall#M1")), QStringLiteral("Hall"));
    EXPECT_EQ(ItemName(QStringLiteral("Hall")), QStringLiteral("Hall"));
    EXPECT_EQ(ItemName(QStringLiteral("#B0")), QString());
    SetMasterItemText(0, 1, QStringLiteral("Hall#M1"));
    // Setting an empty text clears the stored one.
    SetMasterItemText(0, 1, QString());
    EXPECT_TRUE(MasterItemText(0, 1).isEmpty());
    // Gear 64 is past the last gear, so the write is dropped and the read returns empty.
    SetSlaveItemText(0, 0, 64, QStringLiteral("out of range"));
    EXPECT_TRUE(SlaveItemText(0, 0, 64).isEmpty());
}

TEST_F(ModelLivenessTest, RefreshStatusOnTheScheduleSetsSilentDevicesOfflineAtTheThirdSweep)
{
    // Everything online and fresh, then "One Click Refresh Status": only the controller that
    // answers the poll stays online.
    AddBus(0, QStringLiteral("Gate"));
    AddMaster(0, 1, QStringLiteral("Talker"));
    AddMaster(0, 2, QStringLiteral("Silent"));
    AddSlave(0, 2, 5, QStringLiteral("Lamp"));
    AddSlave(0, 1, 6, QStringLiteral("Spot"));
    // Puts every device in the model online and fresh, so without the refresh command nothing
    // would go offline within three minutes.
    for (BusState& bus : g_deviceModel.buses) {
        bus.status = 0;
        bus.liveCountdown = LIVENESS_FRESH;
        for (MasterState& m : bus.masters) {
            m.status = 0;
            m.liveCountdown = LIVENESS_FRESH;
            for (SlaveState& s : m.slaves) {
                s.status = 0;
                s.liveCountdown = LIVENESS_FRESH;
            }
        }
    }
    // Arms the sweep soft timer and the soft tick on the virtual clock, so advancing clock_ runs
    // sweeps.
    ArmSoftTimer(SOFT_TIMER_SWEEP, SWEEP_TICKS);
    clock_.Set(TIMER_SOFT_TICK, SOFT_TICK_PERIOD_MS);

    // The command sends one status poll and sets every countdown in the model back to
    // LIVENESS_RECHECK, even gear 60 of controller 30 on bus 17.
    OnRefreshStatus();
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].record.command, CMD_STATUS_POLL);
    EXPECT_EQ(g_deviceModel.buses[17].masters[30].slaves[60].liveCountdown, LIVENESS_RECHECK);

    // The answers: the bus controller and controller 1 answer, and controller 1 reports its gear.
    RefreshLiveness(0, DEVICE_BUS_CONTROLLER);
    RefreshLiveness(0, 1);
    // Gear 6 is heard only through controller 1's presence report, which sets it fresh like a
    // direct refresh.
    auto presence = MakeReport(0, 1, CMD_GEAR_PRESENCE_REPORT, {6, 1, 0, 0, 0});
    OnSlavePresenceReport(presence.reply);

    // Two minutes bring no offline change; the third minute's sweep takes the unheard devices
    // offline.
    clock_.Advance(2 * 60000);
    EXPECT_TRUE(TakeLog().empty());
    clock_.Advance(60000);
    const auto lines = TakeLogTexts();
    // Only Silent gets a line. Its gear Lamp goes offline without one, as the child of an offline
    // parent.
    EXPECT_EQ(lines, (std::vector<QString>{QStringLiteral("B0M2 Silent#M2 offline.")}));
    EXPECT_TRUE(g_deviceModel.buses[0].masters[2].slaves[5].IsOffline());
    EXPECT_FALSE(g_deviceModel.buses[0].masters[1].IsOffline());
    EXPECT_FALSE(g_deviceModel.buses[0].masters[1].slaves[6].IsOffline());
    EXPECT_FALSE(g_deviceModel.buses[0].IsOffline());
}

} // namespace
