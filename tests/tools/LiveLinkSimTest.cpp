// The live link against the simulated installation over loopback: requests, replies, time-outs,
// the queue, the routing mends, reports, the closed port, broadcasts and the shut-down.
#include "link/LiveLinkFixture.h"
#include "link/ReplyEvents.h"
#include "tools/devsim/Simulator.h"

#include <atomic>
#include <memory>
#include <thread>

namespace {

// SetUp puts only the first two gateways into the table, at entries 0 and 1. The third, on bus 3,
// still answers directed broadcasts. Controller 2 declares bus 5 while it sits behind the bus-0
// gateway, and the scan test relies on that.
const char* const kScenario = R"({
  "name": "live link",
  "paceMs": 12,
  "gateways": [
    {"address": "127.0.0.2", "bus": 0, "version": 12,
     "controllers": [{"address": 1, "version": 5, "serial": "0x000011"},
                     {"address": 2, "bus": 5, "version": 5, "serial": "0x000022"}]},
    {"address": "127.0.0.3", "bus": 1, "version": 13},
    {"address": "127.0.0.4", "bus": 3, "version": 14}
  ]
})";

// Used where a reply is expected. Tests that wait for a time-out pass their own shorter or longer
// values.
constexpr int T = 400;  // the reply time-out of these tests

// Each test gets a fresh simulator on its own port and a link already open with table entries 0
// and 1 set. The sender runs, and the host's record starts empty.
class LiveLinkTest : public LinkFolderTest {
protected:
    void SetUp() override
    {
        LinkFolderTest::SetUp();
        std::string error;
        auto scenario = devsim::ParseScenario(kScenario, &error);
        ASSERT_TRUE(scenario) << error;
        sim_ = std::make_unique<devsim::Simulator>(*scenario);
        ASSERT_TRUE(sim_->Start(0, &error)) << error;
        port_ = sim_->Port();
        // The settings are written before the gateways are set and the port is opened; OpenPort(0)
        // must report 1.
        WriteLoopbackSettings(FreeLoopbackPort(), port_);
        SetGateway(0, port_, "127.0.0.2");
        SetGateway(1, port_, "127.0.0.3");
        StartSenderThread();
        ASSERT_EQ(OpenPort(0), 1);
        // Cleared after the open, so lines written while opening don't count in the tests' size
        // checks.
        host_.Clear();
    }

    void TearDown() override
    {
        // The link is torn down first and the simulator is stopped after it.
        LinkFolderTest::TearDown();
        sim_->Stop();
    }

    // A request sent from the user-interface thread, as one-shot commands are.
    void Send(std::uint8_t bus, std::uint8_t device, std::uint8_t command, std::vector<std::uint8_t> data,
              int purpose, int timeoutMs, const std::string& log, int kind = -1)
    {
        // r points into data's buffer, which lives only until Send returns.
        CommandRecord r{bus, MakeDeviceAddress(bus, device), ADDRESS_PC, command,
                        static_cast<std::uint8_t>(data.size()), data.data()};
        // A negative kind means the command itself is used as the request kind; the first test
        // passes 77 and reads it back as requestKind.
        SendCommand({kind < 0 ? command : kind, purpose, &r, timeoutMs, log});
    }

    bool SenderIdle(int ms)
    {
        // Idle means nothing is queued and no request is pending. Both are read under g_linkLock,
        // the lock guarding the sender's shared state.
        return PumpUntil([] {
            std::lock_guard<std::mutex> lock(g_linkLock);
            return g_sendQueue.count == 0 && g_pendingRequest.purposeId == 0;
        }, ms);
    }

    devsim::FaultSpec Fault(std::uint8_t command, devsim::FaultMode mode)
    {
        // Only the command and mode are set; every other FaultSpec field keeps its default.
        devsim::FaultSpec f;
        f.command = command;
        f.mode = mode;
        return f;
    }

    std::unique_ptr<devsim::Simulator> sim_;
    std::uint16_t port_ = 0;
};

TEST_F(LiveLinkTest, ReplyReachesTheRegisteredHandler)
{
    std::vector<RecordedReply> replies;
    PurposeRegistration reg =
        RegisterPurpose(PURPOSE_DEVICE_LIST, [&](ReplyRecord* r) {
            replies.push_back(Record(r));
            LinkShell()->LogOutput(0, LINK_BLACK, LINK_WHITE, QStringLiteral("OK."));
        });
    // 150 characters, so the check below can show the line being cut to 99.
    const std::string log(150, 'v');
    Send(0, DEVICE_BUS_CONTROLLER, CMD_READ_VERSION, {}, PURPOSE_DEVICE_LIST, T, log, 77);
    ASSERT_TRUE(PumpUntil([&] { return !replies.empty(); }, 3000));

    const RecordedReply& r = replies[0];
    EXPECT_EQ(r.bus, 0);
    EXPECT_EQ(r.source, MakeDeviceAddress(0, DEVICE_BUS_CONTROLLER));
    EXPECT_EQ(r.destination, ADDRESS_PC);
    EXPECT_EQ(r.command, CMD_READ_VERSION);
    EXPECT_EQ(r.requestKind, 77);
    // REPLY_OK followed by 12, the version the scenario gives the gateway at 127.0.0.2.
    EXPECT_EQ(r.data, (std::vector<std::uint8_t>{REPLY_OK, 12}));
    // The handler's "OK." may land after the reply is recorded, so the test waits for the sender
    // to go idle before reading Output.
    ASSERT_TRUE(SenderIdle(1000));

    // The request's line, cut to 99 characters, with the handler's result appended.
    ASSERT_EQ(host_.Output().size(), 1u);
    EXPECT_EQ(host_.Output()[0].text, QString(99, QLatin1Char('v')) + QStringLiteral("OK."));
    // Both frames in the Capture log; the gateway heard the PC's MAC.
    const auto capture = host_.Capture();
    ASSERT_EQ(capture.size(), 2u);
    EXPECT_EQ(capture[0], QStringLiteral("> 127.0.0.2: %1  7E 00 70 3F 26 00 3A A9 \r\n").arg(port_));
    EXPECT_TRUE(capture[1].startsWith(QStringLiteral("< 127.0.0.2: %1  70 3F 7E 00 26 02 59 0C ").arg(port_)));
    const auto requests = sim_->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].viaBroadcast);
    EXPECT_EQ(requests[0].trailer, std::vector<std::uint8_t>(6, 0));
    // Exactly one liveness entry: the source of the routed reply.
    EXPECT_EQ(host_.Liveness(), (std::vector<std::uint16_t>{0x007E}));
}

TEST_F(LiveLinkTest, TimeoutNoteAndHandlerByPurpose)
{
    sim_->AddFault(Fault(CMD_READ_STATUS, devsim::FaultMode::Silent));
    struct Case {
        int purpose;
        const char* log;
        bool noteExpected;
    } cases[] = {
        {PURPOSE_DEVICE_LIST, "B0 >Read status...", true},
        {PURPOSE_OUTPUT_RESOURCES, "B0 >Read value...", false},  // writes its own
        {PURPOSE_INPUT_RESOURCES, "B0 >Read input...", false},
        {PURPOSE_DEVICE_LIST, "", false},                         // no line, no note
    };
    // reg is local to the loop body, so each case registers its handlers anew and counts from
    // zero.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.purpose);
        host_.Clear();
        int timeouts = 0;
        int replies = 0;
        int pendingCommand = -1;
        PurposeRegistration reg = RegisterPurpose(c.purpose, [&](ReplyRecord*) { ++replies; }, [&] {
            ++timeouts;
            // Recorded inside the time-out callback: the pending request must still name the
            // timed-out command when that callback runs.
            pendingCommand = PendingRequestNow().command;
        });
        Send(0, 1, CMD_READ_STATUS, {}, c.purpose, 200, c.log);
        ASSERT_TRUE(PumpUntil([&] { return timeouts == 1; }, 3000));
        ASSERT_TRUE(SenderIdle(1000));
        EXPECT_EQ(replies, 0);
        EXPECT_EQ(pendingCommand, CMD_READ_STATUS);
        const auto out = host_.Output();
        // With an empty log no Output line is written at all, not even the time-out note.
        if (*c.log == '\0') {
            EXPECT_TRUE(out.empty());
            continue;
        }
        ASSERT_EQ(out.size(), 1u);
        // Only the device-list purpose with a non-empty log gets "Timeout." appended on red. The
        // other purposes keep their line as sent, on white.
        EXPECT_EQ(out[0].text, QString::fromUtf8(c.log) + (c.noteExpected ? QStringLiteral("Timeout.") : QString()));
        EXPECT_EQ(out[0].textColour, LINK_BLACK);
        EXPECT_EQ(out[0].backColour, c.noteExpected ? LINK_RED : LINK_WHITE);
    }
}

TEST_F(LiveLinkTest, NinthRequestWhileOneWaitsIsDropped)
{
    sim_->AddFault(Fault(CMD_READ_CLOCK, devsim::FaultMode::Silent));
    // A wait that does not end by itself while the test runs: the sender takes nothing from
    // the queue until the test ends the wait as the reply would.
    Send(0, 1, CMD_READ_CLOCK, {}, PURPOSE_DEVICE_LIST, 600000, "waits");
    ASSERT_TRUE(sim_->WaitForRequests(CMD_READ_CLOCK, 1, 20000));
    // The sender frees the request's slot only after its datagram has left, so the simulator
    // may hear it a moment before: the queue is empty once the sender has moved on to waiting.
    ASSERT_TRUE(PumpUntil([] {
        std::lock_guard<std::mutex> lock(g_linkLock);
        return g_sendQueue.count == 0;
    }, 20000));
    // While the sender waits, nine more: eight fit the queue, the ninth is dropped.
    for (std::uint8_t i = 0; i < 9; ++i)
        Send(0, 1, CMD_SET_CLOCK, {24, 1, 1, 0, 0, i, 1}, PURPOSE_BROADCAST, 0, "");
    {
        std::lock_guard<std::mutex> lock(g_linkLock);
        EXPECT_EQ(g_sendQueue.count, SEND_QUEUE_SLOTS);
    }
    // Once the wait ends, the sender drains the queued requests in order.
    g_replyEvent.Set();
    // Collects byte 5 of each CMD_SET_CLOCK frame the simulator heard, in arrival order. The
    // expected {0..7} shows the ninth, with i = 8, never left.
    auto seconds = [this] {
        std::vector<int> s;
        for (const auto& r : sim_->Requests())
            if (r.frame.command == CMD_SET_CLOCK)
                s.push_back(r.frame.data[5]);
        return s;
    };
    EXPECT_TRUE(PumpUntil([&] {
        std::lock_guard<std::mutex> lock(g_linkLock);
        return g_sendQueue.count == 0;
    }, 20000));
    EXPECT_TRUE(PumpUntil([&] { return seconds().size() == 8; }, 20000));  // a bound, not a pace
    EXPECT_EQ(seconds(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(LiveLinkTest, RepliesThroughTheWrongGatewayAreNotRouted)
{
    struct Case {
        const char* what;
        devsim::FaultSpec fault;
    } cases[] = {
        {"a gateway outside the table", {}},
        {"the gateway of another bus", {}},
        {"the bus's gateway address on another port", {}},
    };
    // Per the case names, gateway 2 answers from an address missing from the table, and gateway 1
    // answers from the table entry of bus 1 rather than bus 0.
    cases[0].fault = Fault(CMD_READ_VERSION, devsim::FaultMode::FromGateway);
    cases[0].fault.gateway = 2;
    cases[1].fault = Fault(CMD_READ_VERSION, devsim::FaultMode::FromGateway);
    cases[1].fault.gateway = 1;
    cases[2].fault = Fault(CMD_READ_VERSION, devsim::FaultMode::FromPort);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host_.Clear();
        // Faults are cleared before each case, so only that case's fault applies.
        sim_->ClearFaults();
        sim_->AddFault(c.fault);
        int replies = 0;
        int timeouts = 0;
        PurposeRegistration reg =
            RegisterPurpose(PURPOSE_DEVICE_LIST, [&](ReplyRecord*) { ++replies; }, [&] { ++timeouts; });
        Send(0, DEVICE_BUS_CONTROLLER, CMD_READ_VERSION, {}, PURPOSE_DEVICE_LIST, 300, "B0 >Read version...");
        ASSERT_TRUE(PumpUntil([&] { return timeouts == 1; }, 3000));
        EXPECT_EQ(replies, 0);
        // The answer came (its Capture line) but refreshed no liveness.
        EXPECT_EQ(host_.Capture().size(), 2u);
        EXPECT_TRUE(host_.Liveness().empty());
        ASSERT_TRUE(SenderIdle(1000));
    }
}

TEST_F(LiveLinkTest, ScanAnswerNamingAnotherBusReachesTheScanWithoutLiveness)
{
    std::vector<RecordedReply> answers;
    PurposeRegistration reg =
        RegisterPurpose(PURPOSE_SCAN_MASTER, [&](ReplyRecord* r) { answers.push_back(Record(r)); });
    // A time-out of 0 while several answers are awaited; the pending request stays after the first
    // answer.
    Send(0, DEVICE_ALL_MASTERS, CMD_MASTER_SCAN, {0x00}, PURPOSE_SCAN_MASTER, 0, "");
    ASSERT_TRUE(PumpUntil([&] { return answers.size() == 2; }, 3000));
    std::vector<std::uint32_t> sources;
    for (const auto& a : answers) {
        sources.push_back(a.source);
        EXPECT_EQ(a.bus, 0);
        EXPECT_EQ(a.requestKind, CMD_MASTER_SCAN);
    }
    // 0x0001 comes from controller 1 on bus 0, and 0x0502 from controller 2 declared on bus 5.
    // Both answers are delivered with bus 0, the bus of the request.
    EXPECT_EQ(sources, (std::vector<std::uint32_t>{0x0001, 0x0502}));
    // Serial 0x000022 sent low byte first becomes 0x22, 0x00, 0x00.
    EXPECT_EQ(answers[1].data, (std::vector<std::uint8_t>{0x22, 0x00, 0x00}));  // serial, low byte first
    // Only the answer from the requested bus refreshes liveness; the bus-5 source adds no entry.
    EXPECT_EQ(host_.Liveness(), (std::vector<std::uint16_t>{0x0001}));
    EXPECT_EQ(PendingRequestNow().purposeId, PURPOSE_SCAN_MASTER);  // kept for further answers
}

TEST_F(LiveLinkTest, RawCommandToBus63IsAnsweredThroughAConfiguredGateway)
{
    std::vector<RecordedReply> replies;
    PurposeRegistration reg = RegisterPurpose(PURPOSE_TEST_DIALOG, [&](ReplyRecord* r) { replies.push_back(Record(r)); });
    // Target TARGET_ALL_BUSES: the Capture line below shows the request going to the directed
    // broadcast address and not to a table entry.
    Send(TARGET_ALL_BUSES, DEVICE_ALL_MASTERS, CMD_READ_VERSION, {}, PURPOSE_TEST_DIALOG, T, "Test cmd send.");
    ASSERT_TRUE(PumpUntil([&] { return !replies.empty(); }, 3000));
    // The first answer taken comes from a gateway of the table, with that entry's index.
    EXPECT_LT(replies[0].bus, 2);
    EXPECT_EQ(replies[0].source, MakeDeviceAddress(replies[0].bus, DEVICE_BUS_CONTROLLER));
    EXPECT_EQ(host_.Capture()[0], QStringLiteral("> 127.255.255.255: %1  7F 3F 70 3F 26 00 2F 7D \r\n").arg(port_));
    for (const auto& r : sim_->Requests())
        EXPECT_TRUE(r.viaBroadcast);
}

TEST_F(LiveLinkTest, ReportWhileARequestWaitsIsAReport)
{
    // The reply comes 250 ms late, well inside the 1000 ms time-out, leaving room for a report to
    // arrive first.
    auto late = Fault(CMD_READ_VERSION, devsim::FaultMode::Late);
    late.delayMs = 250;
    sim_->AddFault(late);
    std::vector<RecordedReply> replies;
    PurposeRegistration reg = RegisterPurpose(PURPOSE_DEVICE_LIST, [&](ReplyRecord* r) { replies.push_back(Record(r)); });
    Send(0, DEVICE_BUS_CONTROLLER, CMD_READ_VERSION, {}, PURPOSE_DEVICE_LIST, 1000, "B0 >Read version...");
    ASSERT_TRUE(sim_->WaitForRequests(CMD_READ_VERSION, 1, 2000));
    // Sent only after the simulator has heard the request, so the report lands while the request
    // still waits.
    ASSERT_TRUE(sim_->SendReport(0, 0x007E, CMD_STARTUP_REPORT, {0, 12, 0x80}));
    ASSERT_TRUE(PumpUntil([&] { return !host_.Reports().empty(); }, 2000));
    EXPECT_TRUE(replies.empty());
    EXPECT_EQ(host_.Reports()[0].command, CMD_STARTUP_REPORT);
    // The report took no pending state: the late reply still reaches the handler.
    ASSERT_TRUE(PumpUntil([&] { return !replies.empty(); }, 2000));  // the late reply still routes
    EXPECT_EQ(replies[0].command, CMD_READ_VERSION);
}

TEST_F(LiveLinkTest, ClosedPortSendsNothingAndWritesNoTimeout)
{
    ClosePort();
    host_.Clear();
    int timeouts = 0;
    PurposeRegistration reg = RegisterPurpose(PURPOSE_DEVICE_LIST, [](ReplyRecord*) {}, [&] { ++timeouts; });
    Send(0, DEVICE_BUS_CONTROLLER, CMD_READ_VERSION, {}, PURPOSE_DEVICE_LIST, 200, "B0 >Read version...");
    Pump(500);
    // The request's Capture line is still written, but the simulator hears nothing. No time-out
    // runs and no Output line appears.
    ASSERT_EQ(host_.Capture().size(), 1u);
    EXPECT_TRUE(host_.Capture()[0].startsWith(QStringLiteral("> 127.0.0.2: ")));
    EXPECT_TRUE(host_.Output().empty());
    EXPECT_EQ(timeouts, 0);
    EXPECT_TRUE(sim_->Requests().empty());
}

TEST_F(LiveLinkTest, UnconfiguredBusGoesToTheDirectedBroadcast)
{
    int replies = 0;
    int timeouts = 0;
    PurposeRegistration reg = RegisterPurpose(PURPOSE_DEVICE_LIST, [&](ReplyRecord*) { ++replies; }, [&] { ++timeouts; });
    Send(3, DEVICE_BUS_CONTROLLER, CMD_READ_VERSION, {}, PURPOSE_DEVICE_LIST, 300, "B3 >Read version...");
    ASSERT_TRUE(PumpUntil([&] { return timeouts == 1; }, 3000));
    EXPECT_EQ(host_.Capture()[0], QStringLiteral("> 127.255.255.255: %1  7E 03 70 3F 26 00 7E A9 \r\n").arg(port_));
    // Only 100 ms here: by the time the time-out has fired, the simulator must already have heard
    // the request.
    ASSERT_TRUE(sim_->WaitForRequests(CMD_READ_VERSION, 1, 100));
    EXPECT_TRUE(sim_->Requests()[0].viaBroadcast);
    // Bus 3's gateway answered, but it is not in the table: not the reply.
    EXPECT_EQ(host_.Capture().size(), 2u);
    EXPECT_TRUE(host_.Capture()[1].startsWith(QStringLiteral("< 127.0.0.4: ")));
    EXPECT_EQ(replies, 0);
}

TEST_F(LiveLinkTest, OwnAddressIsDropped)
{
    // A gateway entry on the PC's own address would make its datagrams count; they are
    // dropped before anything looks at them.
    SetGateway(0, port_, "127.0.0.1");
    // The same datagram is sent twice, from two source addresses, so only the source decides
    // whether it is taken.
    const auto datagram = devsim::Simulator::Datagram(ADDRESS_PC, 0x007E, CMD_STARTUP_REPORT, {0, 12, 0x80}, {});
    // The port the link bound as its source, which the raw datagram is addressed to.
    const std::uint16_t pcPort = static_cast<std::uint16_t>(g_srcPort.load());
    ASSERT_TRUE(sim_->SendRaw("127.0.0.1", port_, "127.0.0.1", pcPort, datagram));
    Pump(200);
    EXPECT_TRUE(host_.Capture().empty());
    EXPECT_TRUE(host_.Reports().empty());

    SetGateway(0, port_, "127.0.0.2");
    ASSERT_TRUE(sim_->SendRaw("127.0.0.2", port_, "127.0.0.1", pcPort, datagram));
    ASSERT_TRUE(PumpUntil([&] { return !host_.Reports().empty(); }, 2000));
}

TEST_F(LiveLinkTest, SendFailureBoxAndTheWaitFollows)
{
    SetGateway(4, 0, "127.0.0.2");  // port 0: the send is refused
    int timeouts = 0;
    PurposeRegistration reg = RegisterPurpose(PURPOSE_DEVICE_LIST, [](ReplyRecord*) {}, [&] { ++timeouts; });
    Send(4, DEVICE_BUS_CONTROLLER, CMD_READ_VERSION, {}, PURPOSE_DEVICE_LIST, 200, "B4 >Read version...");
    ASSERT_TRUE(PumpUntil([&] { return timeouts == 1; }, 3000));
    Pump(50);
    const auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The box carries the failed send's result, -1.
    EXPECT_EQ(boxes[0].text, QStringLiteral("Failed to send data! -1"));
    ASSERT_EQ(host_.Output().size(), 1u);
    // A failed send still runs the wait, and the device-list line gets its "Timeout." note.
    EXPECT_EQ(host_.Output()[0].text, QStringLiteral("B4 >Read version...Timeout."));
}

TEST_F(LiveLinkTest, ShutDownWhileAWorkerWaits)
{
    sim_->AddFault(Fault(CMD_READ_VERSION, devsim::FaultMode::Silent));
    int timeouts = 0;
    PurposeRegistration reg = RegisterPurpose(PURPOSE_DEVICE_LIST, [](ReplyRecord*) {}, [&] { ++timeouts; });
    std::atomic<int> waitResult{-1};
    auto worker = platform::WorkerThread::Create([&](platform::WorkerThread&) {
        // Reset before sending, so only a set made for this request could end the worker's wait.
        g_deviceListEvent.Reset();
        CommandRecord r{0, MakeDeviceAddress(0, DEVICE_BUS_CONTROLLER), ADDRESS_PC, CMD_READ_VERSION, 0, nullptr};
        SendCommand({CMD_READ_VERSION, PURPOSE_DEVICE_LIST, &r, 1000, "B0 >Read version..."});
        // Waits 1200 ms, longer than the request's 1000 ms time-out; expecting 0 shows nothing set
        // the event during shut-down.
        waitResult = g_deviceListEvent.Wait(1200) ? 1 : 0;
    });
    worker->Start();
    ASSERT_TRUE(sim_->WaitForRequests(CMD_READ_VERSION, 1, 2000));

    // The closing frame: stop flag, port, threads (twice).
    const auto started = std::chrono::steady_clock::now();
    g_linkStopping = 1;
    ClosePort();
    StopLinkThreads();
    // Called twice; the second call must return promptly and leave both thread handles empty.
    StopLinkThreads();
    const auto took = std::chrono::steady_clock::now() - started;
    // The shut-down must finish before the worker's own 1200 ms wait runs out.
    EXPECT_LT(took, std::chrono::milliseconds(1200));
    EXPECT_FALSE(g_senderThread);
    EXPECT_FALSE(g_receiverThread);

    EXPECT_EQ(platform::WaitForThreadEnd(worker, 3000), 1);
    EXPECT_EQ(waitResult.load(), 0);  // its own wait ran out
    Pump(100);
    EXPECT_EQ(timeouts, 0);  // nothing touched the closing window
    ASSERT_EQ(host_.Output().size(), 1u);
    // The line stays as sent, without "Timeout.", because the time-out never ran.
    EXPECT_EQ(host_.Output()[0].text, QStringLiteral("B0 >Read version..."));
}

TEST_F(LiveLinkTest, PurposeWithoutWindowDoesNotHoldUpTheNextRequest)
{
    // No window for the purpose: the reply is consumed, the event set, so the next request
    // goes out at once instead of after the time-out.
    Send(0, DEVICE_BUS_CONTROLLER, CMD_READ_VERSION, {}, PURPOSE_DEVICE_LIST, 3000, "");
    // Bus 1 is table entry 1. Both requests carry 3000 ms time-outs, so seeing two requests within
    // 1500 ms shows the first did not hold up the second.
    Send(1, DEVICE_BUS_CONTROLLER, CMD_READ_VERSION, {}, PURPOSE_DEVICE_LIST, 3000, "");
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(PumpUntil([&] { return sim_->Requests().size() == 2; }, 2500));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1500));
    EXPECT_TRUE(SenderIdle(1000));
}

} // namespace
