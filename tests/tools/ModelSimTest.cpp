// The device model and the link timers against the simulated installation: the real port
// opening, send path and reply path, the frame's timers on a virtual clock.
#include "link/LiveLinkFixture.h"
#include "link/ModelTestSupport.h"
#include "link/core/SixBitText.h"
#include "link/upgrade/DeviceUpdataDlg.h"
#include "tools/devsim/Simulator.h"
#include "common/AppSettings.h"
#include "common/controls/XListctrl.h"
#include "project/FromViewList.h"

#include <memory>

namespace {

const char* const kScenario = R"({
  "name": "model",
  "paceMs": 2,
  "gateways": [
    {"address": "127.0.0.2", "bus": 0, "version": 12,
     "controllers": [{"address": 1, "version": 5, "serial": "0x000011"}]}
  ]
})";

// Fixture that runs the device model over the real link against a simulator started from
// kScenario, with the frame's timers driven by clock_ instead of real time.
class ModelSimTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // Clears link state left by an earlier test before this fixture wires the link up again.
        ResetLink();
        platform::TakeShownMessageBoxes();

        // The real link behind the timers; the fake link still records what was asked.
        UseTheLinksPort();
        testshell::FakeLinkShell::Calls& h = *shell_;
        link_.forwardTo = &LiveDeviceLink();
        // The lambda locks outputMutex_, and Output() copies under the same lock, so lines can be
        // appended while a test reads them.
        auto output = [this](int, int, int, const QString& s) {
            std::lock_guard<std::mutex> lock(outputMutex_);
            output_.push_back(s);
        };
        // Both output channels feed output_, so a single Output().empty() check covers the log and
        // the output list together.
        h.logOutput = output;
        h.addOutputLine = output;
        // The port dialog is replaced by a no-op so that nothing blocks the test.
        h.runPortDialog = [] {};
        ConnectDeviceModelToLink();

        std::string error;
        auto scenario = devsim::ParseScenario(kScenario, &error);
        // A fatal assertion here ends SetUp, and GoogleTest then skips the test body; TearDown
        // still runs, which is why it checks sim_.
        ASSERT_TRUE(scenario) << error;
        sim_ = std::make_unique<devsim::Simulator>(*scenario);
        // The simulator's listening port is read back with Port() afterwards, both for softset.ini
        // and for the gateway entry.
        ASSERT_TRUE(sim_->Start(0, &error)) << error;
        // This is the port the program listens on; the first test expects it in the "Open port
        // success" log line.
        localPort_ = FreeLoopbackPort();
        // SRCPORT is the program's own loopback port and DESPORT is the simulator's port, so the
        // link's send and reply paths both go through the simulator.
        Write("softset.ini", "[SOFTWARE]\nSRCPORT=" + std::to_string(localPort_) +
                                 "\nDESPORT=" + std::to_string(sim_->Port()) +
                                 "\nNETIP=127.0.0.1\nNETGATEWAY=2130706433\nNETMASK=4278190080"
                                 "\nNETMAC=00-00-00-00-00-00\n");
        SetGateway(0, sim_->Port(), "127.0.0.2");
        StartSenderThread();

        // The names "Gate" and "Hall" are the ones that appear in the online and offline log lines
        // that tests compare.
        AddBus(0, QStringLiteral("Gate"));
        AddMaster(0, 1, QStringLiteral("Hall"));
    }

    void TearDown() override
    {
        // NoResourceReportRequestWhileTheUpgradeDialogIsOpen points this at a dialog on its own
        // stack, so it is cleared first, before anything that could still read it.
        theApp.updateDialog = nullptr;
        ClosePort();
        // The stop flag is raised before the threads are stopped, and Pump(20) then lets queued
        // events run before the link is reset.
        g_linkStopping = 1;
        StopLinkThreads();
        Pump(20);
        ResetLink();
        platform::TakeShownMessageBoxes();
        // sim_ stays null if SetUp failed before the simulator was created.
        if (sim_)
            sim_->Stop();
        ModelTest::TearDown();
    }

    // Keeps every request the simulator recorded with this command, in the order Requests()
    // returns them.
    std::vector<devsim::ReceivedRequest> Received(std::uint8_t command) const
    {
        std::vector<devsim::ReceivedRequest> out;
        for (const auto& r : sim_->Requests())
            if (r.frame.command == command)
                out.push_back(r);
        return out;
    }
    // Waits (handling events) until the simulator holds count requests with this command.
    bool ReceivedCount(std::uint8_t command, std::size_t count, int ms = 2000)
    {
        // True only if the count is reached in time and still not exceeded when it is checked
        // again. For example, waiting for 1 while a second poll has already arrived gives false.
        return PumpUntil([&] { return Received(command).size() >= count; }, ms) &&
               Received(command).size() == count;
    }
    // Gives a datagram that should not come the time to arrive.
    bool StillReceived(std::uint8_t command, std::size_t count)
    {
        // Pump runs events in real time without advancing clock_, so the check only sees datagrams
        // that timers have already released.
        Pump(100);
        return Received(command).size() == count;
    }
    std::vector<QString> Output()
    {
        std::lock_guard<std::mutex> lock(outputMutex_);
        return output_;
    }

    std::unique_ptr<devsim::Simulator> sim_;
    std::uint16_t localPort_ = 0;
    std::mutex outputMutex_;
    std::vector<QString> output_;
};

TEST_F(ModelSimTest, StatusPollsAfterTheFirstOpeningOnlyAndTheAnsweringDevicesComeOnline)
{
    // Every timer starts from virtual time zero, so each Advance below is counted from the start
    // of the test.
    StartLinkTimers();
    clock_.Advance(1000);  // timer 3 opens the port
    ASSERT_TRUE(PortIsOpen());
    // Exactly one log line is expected, and it carries the local port written to softset.ini.
    EXPECT_EQ(TakeLogTexts(),
              std::vector<QString>{QStringLiteral("127.0.0.1:%1 Open  port success. ").arg(localPort_)});

    // 3.0 s and 8.9 s after the opening, each poll exactly as it goes on the wire.
    clock_.Advance(2999);
    EXPECT_TRUE(StillReceived(CMD_STATUS_POLL, 0));
    // 2999 + 1 = 3000 ms after the opening, the first poll becomes due.
    clock_.Advance(1);
    ASSERT_TRUE(ReceivedCount(CMD_STATUS_POLL, 1));

    // The bus controller and its controller answer: both online with their Logs lines.
    ASSERT_TRUE(PumpUntil([] { return !g_deviceModel.buses[0].masters[1].IsOffline() &&
                                      !g_deviceModel.buses[0].IsOffline(); },
                          2000));
    auto online = TakeLogTexts();
    std::sort(online.begin(), online.end());
    EXPECT_EQ(online, (std::vector<QString>{QStringLiteral("B0 Gate online."), QStringLiteral("B0M1 Hall online.")}));
    // The bus controller's countdown is back at its full value once the answer has arrived.
    EXPECT_EQ(g_deviceModel.buses[0].liveCountdown, LIVENESS_FRESH);

    // 5899 + 1 = 5900 ms after the first poll, which is 8900 ms after the opening, the second poll
    // goes out.
    clock_.Advance(5899);
    EXPECT_TRUE(StillReceived(CMD_STATUS_POLL, 1));
    clock_.Advance(1);
    ASSERT_TRUE(ReceivedCount(CMD_STATUS_POLL, 2));

    const std::uint8_t frame[] = {0x7F, 0x3F, 0x70, 0x3F, 0x36, 0x02, 0xFF, 0xFF, 0x78, 0xA1};
    std::uint8_t text[14];
    // The assertion holds the encoder to exactly 14 characters for the 10 frame bytes, which fills
    // the whole buffer.
    ASSERT_EQ(EncodePayloadText(frame, sizeof frame, text, sizeof text), 14u);
    // The datagram is FRAME_START, 14 text bytes, FRAME_END, and the six NETMAC bytes: 22 bytes in
    // all.
    std::vector<std::uint8_t> expected{FRAME_START};
    expected.insert(expected.end(), text, text + 14);
    expected.push_back(FRAME_END);
    expected.insert(expected.end(), 6, 0x00);  // NETMAC 00-00-00-00-00-00
    for (const auto& poll : Received(CMD_STATUS_POLL)) {
        EXPECT_EQ(poll.datagram, expected);
        EXPECT_TRUE(poll.viaBroadcast);
    }
    // Every request the fake link recorded is a broadcast that waits for no reply and carries no
    // log text.
    for (const SentRequest& s : sent_) {
        EXPECT_EQ(s.purposeId, PURPOSE_BROADCAST);
        EXPECT_EQ(s.timeoutMs, 0);
        EXPECT_TRUE(s.logText.empty());
    }
    EXPECT_TRUE(Output().empty());
    EXPECT_TRUE(TakeLog().empty());  // the devices were online already

    // New port settings: closed, reopened, then straight to the resource-report requests.
    clock_.Set(TIMER_OPEN_PORT, PORT_REOPEN_MS);
    clock_.Advance(1000);
    ASSERT_TRUE(PortIsOpen());
    clock_.Advance(3000);
    ASSERT_TRUE(ReceivedCount(CMD_INPUT_PARAMETERS, 1));
    // After the reopening, the first broadcast is the resource-report request rather than a third
    // status poll.
    EXPECT_TRUE(StillReceived(CMD_STATUS_POLL, 2));
    EXPECT_EQ(Received(CMD_INPUT_PARAMETERS)[0].frame.data,
              (std::vector<std::uint8_t>{0xFF, 0xFF, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(Output().empty());
}

TEST_F(ModelSimTest, NoResourceReportRequestWhileTheUpgradeDialogIsOpen)
{
    // With no random spread, each broadcast period is 80000 ms.
    randomValue_ = 0;  // every period 1 x 60 + 20 s
    ASSERT_EQ(OpenPort(0), 1);
    // With no status polls left, the only broadcast this test expects is the resource-report
    // request.
    g_statusPollsLeft = 0;
    clock_.Set(TIMER_BROADCASTS, FIRST_POLL_MS);

    CDeviceUpdataDlg dialog;
    theApp.updateDialog = &dialog;
    // 3000 + 2 × 80000 = 163000 ms covers the first delay and two full periods, and nothing may be
    // sent while the dialog is set.
    clock_.Advance(3000 + 2 * 80000);
    EXPECT_TRUE(StillReceived(CMD_INPUT_PARAMETERS, 0));
    // The timer keeps running while the dialog is open, so requests resume without rearming once
    // the dialog is cleared.
    EXPECT_TRUE(clock_.IsActive(TIMER_BROADCASTS));

    theApp.updateDialog = nullptr;
    // One more period after the dialog is cleared gives exactly one request.
    clock_.Advance(80000);
    EXPECT_TRUE(ReceivedCount(CMD_INPUT_PARAMETERS, 1));
}

TEST_F(ModelSimTest, RefreshStatusSetsSilentDevicesOfflineAtTheThirdSweepAndKeepsTheAnsweringOnes)
{
    // In the project beside the simulated bus 0 with controller 1: controller 2 of bus 0 and
    // bus 1, which nothing answers for, and gear behind both controllers.
    AddMaster(0, 2, QStringLiteral("Silent"));
    AddSlave(0, 1, 6, QStringLiteral("Spot"));
    AddSlave(0, 1, 7, QStringLiteral("Dark"));
    AddSlave(0, 2, 5, QStringLiteral("Lamp"));
    AddBus(1, QStringLiteral("Far"));
    AddMaster(1, 0, QStringLiteral("Beyond"));
    // Every device starts online with a full countdown, so any offline state comes only from the
    // sweeps below.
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
    ASSERT_EQ(OpenPort(0), 1);
    ArmSoftTimer(SOFT_TIMER_SWEEP, SWEEP_TICKS);
    clock_.Set(TIMER_SOFT_TICK, SOFT_TICK_PERIOD_MS);

    // The refresh sends one status poll. Answers reset the countdowns of the simulated bus and
    // controller 1.
    OnRefreshStatus();
    ASSERT_TRUE(ReceivedCount(CMD_STATUS_POLL, 1));
    ASSERT_TRUE(PumpUntil([] { return g_deviceModel.buses[0].liveCountdown == LIVENESS_FRESH &&
                                      g_deviceModel.buses[0].masters[1].liveCountdown == LIVENESS_FRESH; },
                          2000));
    // Controller 1 reports gear 6 there; gear 7 is never reported.
    ASSERT_TRUE(sim_->SendReport(0, MakeDeviceAddress(0, 1), CMD_GEAR_PRESENCE_REPORT, {6, 1, 0, 0, 0}));
    ASSERT_TRUE(PumpUntil([] { return g_deviceModel.buses[0].masters[1].slaves[6].liveCountdown == LIVENESS_FRESH; },
                          2000));
    // The unanswered controller has already dropped to LIVENESS_RECHECK, while the answering ones
    // are back at LIVENESS_FRESH.
    EXPECT_EQ(g_deviceModel.buses[0].masters[2].liveCountdown, LIVENESS_RECHECK);

    // Two minutes of sweeps log nothing; the third minute below is when silent devices are
    // declared offline.
    clock_.Advance(2 * 60000);
    EXPECT_TRUE(TakeLog().empty());
    clock_.Advance(60000);
    // Only the topmost device to go offline in each branch is logged. Dark is logged because its
    // controller stays online, while Lamp and Beyond go offline silently under Silent and Far.
    EXPECT_EQ(TakeLogTexts(), (std::vector<QString>{QStringLiteral("B0M1A7 Dark#A7 offline."),
                                                    QStringLiteral("B0M2 Silent#M2 offline."),
                                                    QStringLiteral("B1 Far#B1 offline.")}));
    const MasterState& talker = g_deviceModel.buses[0].masters[1];
    EXPECT_FALSE(g_deviceModel.buses[0].IsOffline());
    EXPECT_FALSE(talker.IsOffline());
    EXPECT_FALSE(talker.slaves[6].IsOffline());
    EXPECT_TRUE(talker.slaves[7].IsOffline());
    EXPECT_TRUE(g_deviceModel.buses[0].masters[2].slaves[5].IsOffline());
    EXPECT_TRUE(g_deviceModel.buses[1].masters[0].IsOffline());  // without a line: its bus is offline
    EXPECT_TRUE(Output().empty());
}

TEST_F(ModelSimTest, AnEventReportReachesItsOutputRowWithinOneRefreshPassWhileTheListIsHidden)
{
    AddSlave(0, 1, 4, QStringLiteral("Spot"));
    // The device type matches the [DEV-08] section written to DeviceType.ini below.
    g_deviceModel.buses[0].masters[1].slaves[4].deviceType = 0x08;
    Write("DeviceType.ini", "[DEV-08]\nRESCOURE=1\nR0=AO|AO_DALI_LIGHTING|LIGHT|x|254|Arc|LOGARITHMIC|\n");
    const QString savedPath = g_deviceTypePath;
    g_deviceTypePath = Path("DeviceType.ini");
    // The list's refresh timing is shortened so that a pass runs at once; the saved values are
    // restored after the block.
    const int savedTick = CResourceListForm::refreshTickMs, savedPause = CResourceListForm::refreshPauseMs;
    CResourceListForm::refreshTickMs = 1;
    CResourceListForm::refreshPauseMs = 0;
    {
        CFromViewList list;  // never shown
        list.nodeId = 1;  // the rows of node 1, as a fill leaves them
        list.AddRow(0, 1, 4, 0, 3);
        ASSERT_EQ(list.list->GetItemText(0, COL_VALUE_NUM), QStringLiteral("0"));
        ASSERT_EQ(OpenPort(0), 1);
        OnRefreshStatus();  // the simulator learns where the program listens
        ASSERT_TRUE(ReceivedCount(CMD_STATUS_POLL, 1));
        // The test waits for the list to go idle first, so the pass counted below is the one
        // caused by the report.
        EXPECT_TRUE(PumpUntil([&] { return !list.refreshWorker.IsActive() && !list.IsTimerActive(TIMER_RES_REFRESH); },
                              5000));
        const int before = list.refreshPasses.load();
        // The report names gear 4, the row's device, and carries 200, the value the row is
        // expected to show.
        ASSERT_TRUE(sim_->SendReport(0, MakeDeviceAddress(0, 1), CMD_RESOURCE_EVENT_REPORT, {4, 0, 1, 0, 200}));
        EXPECT_TRUE(PumpUntil([&] { return list.list->GetItemText(0, COL_VALUE_NUM) == QLatin1String("200"); }, 5000));
        EXPECT_TRUE(PumpUntil([&] { return !list.refreshWorker.IsActive(); }, 5000));
        // The event causes exactly one refresh pass, even though the list is never shown.
        EXPECT_EQ(list.refreshPasses.load() - before, 1);
    }
    CResourceListForm::refreshTickMs = savedTick;
    CResourceListForm::refreshPauseMs = savedPause;
    g_deviceTypePath = savedPath;
}

} // namespace
