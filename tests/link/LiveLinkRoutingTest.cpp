// Reply routing on the user-interface thread, fed with datagrams directly: which frame is the
// pending request's reply, which is a report, whose liveness a frame refreshes, and what the
// time-out routing writes.
#include "link/LiveLinkFixture.h"
#include "link/core/SixBitText.h"
#include "link/ReplyEvents.h"

namespace {

// A datagram as the receiver keeps it: FRAME_START, the frame's text, FRAME_END (no trailer).
std::vector<std::uint8_t> Kept(std::uint16_t source, std::uint8_t command, std::vector<std::uint8_t> data,
                               bool badCrc = false)
{
    // The record is addressed to the PC from the given source. Flipping the low bit of the frame's
    // last byte is enough to make the CRC check fail.
    CommandRecord r;
    r.destination = ADDRESS_PC;
    r.source = source;
    r.command = command;
    r.length = static_cast<std::uint8_t>(data.size());
    r.data = data.data();
    std::vector<std::uint8_t> frame = BuildFrame(r);
    if (badCrc)
        frame.back() ^= 1;
    // The two extra bytes are room for the FRAME_START and FRAME_END markers around the six-bit
    // text.
    std::vector<std::uint8_t> out(2 + SixBitTextLength(frame.size()));
    out[0] = FRAME_START;
    // EncodePayloadText returns the length of the text it wrote. FRAME_END goes right after it.
    const std::size_t n = EncodePayloadText(frame.data(), static_cast<std::uint8_t>(frame.size()), out.data() + 1,
                                            out.size() - 2);
    out[1 + n] = FRAME_END;
    return out;
}

// The gateways of buses 0 and 1 sit at different loopback addresses on port 51168. This lets a
// frame come from a bus's own gateway, from another bus's gateway, or from outside the table.
class RoutingTest : public LinkFolderTest {
protected:
    void SetUp() override
    {
        LinkFolderTest::SetUp();
        SetGateway(0, 51168, "127.0.0.2");
        SetGateway(1, 51168, "127.0.0.3");
        // The reply event is reset so that a signal left over from an earlier test does not count.
        g_replyEvent.Reset();
    }

    // These fields fake a request in flight. Raising the sequence marks a new request, which the
    // handed-back test compares against.
    void SetPending(int purpose, int kind, int command, std::uint8_t bus)
    {
        std::lock_guard<std::mutex> lock(g_linkLock);
        g_pendingRequest.purposeId = purpose;
        g_pendingRequest.requestKind = kind;
        g_pendingRequest.command = command;
        g_pendingRequest.bus = bus;
        ++g_pendingRequest.sequence;
    }

    // The datagram goes straight to DispatchReply, past the socket and past OnDatagramReceived's
    // check for the PC's own broadcasts.
    void Dispatch(const std::string& ip, int port, const std::vector<std::uint8_t>& kept)
    {
        DispatchReply(ip, port, kept.size(), kept.data());
    }
};

// In each case, "routed" means the purpose's handler ran and the reply event was set. "liveness"
// means the source's liveness was refreshed, and "report" means a report was raised. A pending bus
// of 255 marks a broadcast request, which any configured gateway may answer.
TEST_F(RoutingTest, WhichFrameIsTheReply)
{
    struct Case {
        const char* what;
        int purpose, kind, command;
        std::uint8_t pendingBus;
        const char* ip;
        int port;
        std::uint16_t source;
        std::uint8_t frameCommand;
        bool routed;
        std::uint8_t replyBus;
        bool liveness;
        bool report;
    } cases[] = {
        {"from the bus's gateway", 340, 0x26, 0x26, 0, "127.0.0.2", 51168, 0x007E, 0x26, true, 0, true, false},
        {"from a gateway outside the table", 340, 0x26, 0x26, 0, "127.0.0.9", 51168, 0x007E, 0x26, false, 0, false, false},
        {"from another bus's gateway", 340, 0x26, 0x26, 0, "127.0.0.3", 51168, 0x007E, 0x26, false, 0, false, false},
        {"from the right address but another port", 340, 0x26, 0x26, 0, "127.0.0.2", 51169, 0x007E, 0x26, false, 0, false, false},
        {"another command", 340, 0x26, 0x26, 0, "127.0.0.2", 51168, 0x0001, 0x27, false, 0, true, false},
        {"a broadcast request: any configured gateway", 312, 0x26, 0x26, 255, "127.0.0.3", 51168, 0x017E, 0x26, true, 1, true, false},
        {"a broadcast request: not from outside the table", 312, 0x26, 0x26, 255, "127.0.0.9", 51168, 0x017E, 0x26, false, 0, false, false},
        {"a scan answer naming another bus", 320, 0x20, 0x20, 0, "127.0.0.2", 51168, 0x0503, 0x20, true, 0, false, false},
        {"a source that is no master", 340, 0x26, 0x26, 0, "127.0.0.2", 51168, 0x0040, 0x26, true, 0, false, false},
        {"a start-up report while a version read waits", 340, 0x26, 0x26, 0, "127.0.0.2", 51168, 0x007E, 0x34, false, 0, true, true},
        {"a report naming another bus", 340, 0x26, 0x26, 0, "127.0.0.2", 51168, 0x017E, 0x34, false, 0, false, false},
        {"a report from outside the table", 0, 0, 0, 0, "127.0.0.9", 51168, 0x007E, 0x3A, false, 0, false, false},
        {"a values report", 0, 0, 0, 0, "127.0.0.3", 51168, 0x0103, 0x37, false, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host_.Clear();
        g_replyEvent.Reset();
        std::vector<RecordedReply> replies;
        PurposeRegistration reg = RegisterPurpose(c.purpose, [&replies](ReplyRecord* r) { replies.push_back(Record(r)); });
        SetPending(c.purpose, c.kind, c.command, c.pendingBus);
        // The data starts with REPLY_OK and has four more bytes. A routed reply carries all five.
        Dispatch(c.ip, c.port, Kept(c.source, c.frameCommand, {REPLY_OK, 0x21, 0x22, 0x23, 0x24}));

        ASSERT_EQ(replies.size(), c.routed ? 1u : 0u);
        // Wait(0) polls without blocking. It is true only when routing signalled the waiting
        // sender.
        EXPECT_EQ(g_replyEvent.Wait(0), c.routed);
        if (c.routed) {
            EXPECT_EQ(replies[0].bus, c.replyBus);
            EXPECT_EQ(replies[0].source, c.source);
            EXPECT_EQ(replies[0].destination, ADDRESS_PC);
            EXPECT_EQ(replies[0].command, c.frameCommand);
            EXPECT_EQ(replies[0].requestKind, c.kind);
            EXPECT_EQ(replies[0].data.size(), 5u);
        }
        EXPECT_EQ(host_.Liveness().size(), c.liveness ? 1u : 0u);
        if (c.liveness) {
            EXPECT_EQ(host_.Liveness()[0], c.source);
        }
        EXPECT_EQ(host_.Reports().size(), c.report ? 1u : 0u);
        // Every frame that decodes gets its Capture line, routed or not.
        ASSERT_EQ(host_.Capture().size(), 1u);
        // The Capture line starts with "<", the sender's address and port, then the frame bytes.
        EXPECT_TRUE(host_.Capture()[0].startsWith(QStringLiteral("< %1: %2  70 3F ").arg(c.ip).arg(c.port)));
    }
}

// With purpose and kind both the master scan, the purpose stays pending, so each further answer
// also reaches the handler.
TEST_F(RoutingTest, PendingPurposeAfterTheReply)
{
    // An ordinary reply clears the purpose; the master scan keeps it for every further answer.
    int scanAnswers = 0;
    PurposeRegistration scan = RegisterPurpose(PURPOSE_SCAN_MASTER, [&](ReplyRecord*) { ++scanAnswers; });
    SetPending(PURPOSE_SCAN_MASTER, CMD_MASTER_SCAN, CMD_MASTER_SCAN, 0);
    Dispatch("127.0.0.2", 51168, Kept(0x0001, CMD_MASTER_SCAN, {1, 2, 3}));
    Dispatch("127.0.0.2", 51168, Kept(0x0002, CMD_MASTER_SCAN, {4, 5, 6}));
    EXPECT_EQ(scanAnswers, 2);
    EXPECT_EQ(PendingRequestNow().purposeId, PURPOSE_SCAN_MASTER);

    // The same purpose with another request kind is cleared at once.
    SetPending(PURPOSE_SCAN_MASTER, CMD_SET_ADDRESS_BY_SERIAL, CMD_SET_ADDRESS_BY_SERIAL, 0);
    // The same purpose with the set-address kind is cleared after its first reply.
    Dispatch("127.0.0.2", 51168, Kept(0x0003, CMD_SET_ADDRESS_BY_SERIAL, {REPLY_OK}));
    EXPECT_EQ(PendingRequestNow().purposeId, 0);
}

// When the handler calls HandBack, the frame is not the reply. The purpose and the sequence stay
// as they were, and the event stays unset.
TEST_F(RoutingTest, HandedBackFrameLeavesTheRequestPendingUntilItsOwnReply)
{
    // The clock set of controller 1 waits; controller 0 answers the same command late.
    std::vector<std::uint16_t> seen;
    PurposeRegistration reg = RegisterPurpose(PURPOSE_DEVICE_LIST, [&](ReplyRecord* r) {
        seen.push_back(static_cast<std::uint16_t>(r->source));
        // Only the frame from source 0x0001 is taken as the reply.
        if (r->source != 0x0001)
            r->HandBack();
    });
    SetPending(PURPOSE_DEVICE_LIST, CMD_SET_CLOCK, CMD_SET_CLOCK, 0);
    const std::uint64_t sequence = PendingRequestNow().sequence;
    Dispatch("127.0.0.2", 51168, Kept(0x0000, CMD_SET_CLOCK, {REPLY_OK}));
    EXPECT_EQ(PendingRequestNow().purposeId, PURPOSE_DEVICE_LIST);
    EXPECT_EQ(PendingRequestNow().sequence, sequence);
    EXPECT_FALSE(g_replyEvent.Wait(0));  // the sender's wait runs on

    Dispatch("127.0.0.2", 51168, Kept(0x0001, CMD_SET_CLOCK, {REPLY_OK}));
    // The handler saw both frames, in the order they arrived.
    EXPECT_EQ(seen, (std::vector<std::uint16_t>{0x0000, 0x0001}));
    EXPECT_EQ(PendingRequestNow().purposeId, 0);
    EXPECT_TRUE(g_replyEvent.Wait(0));
}

// The collector for bus 1 takes master-scan answers that come from bus 1's gateway with three data
// bytes. It leaves the pending request and its wait alone. Other frames go through the normal
// routing.
TEST_F(RoutingTest, ScanCollectorTakesScanAnswersOfItsBusAndLeavesTheRequestInFlight)
{
    int collected = 0;
    int resourceReplies = 0;
    PurposeRegistration list = RegisterPurpose(PURPOSE_DEVICE_LIST, [&](ReplyRecord*) { ++resourceReplies; });
    ScanCollectorRegistration collector = RegisterScanCollector(1, [&](ReplyRecord* r) {
        EXPECT_EQ(r->command, CMD_MASTER_SCAN);
        ++collected;
    });
    // A request of another window waits for its reply while answers keep coming.
    SetPending(PURPOSE_DEVICE_LIST, CMD_MASTER_SCAN, CMD_MASTER_SCAN, 1);
    const std::uint64_t sequence = PendingRequestNow().sequence;
    struct Case {
        const char* what;
        const char* ip;
        std::vector<std::uint8_t> data;
        int collected;
        int routed;
    } cases[] = {
        {"an answer from the scanned bus's gateway", "127.0.0.3", {1, 2, 3}, 1, 0},
        {"from another bus's gateway: routed as usual", "127.0.0.2", {1, 2, 3}, 0, 0},
        {"another length: routed as usual", "127.0.0.3", {1, 2}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = collected;
        const int routedBefore = resourceReplies;
        g_replyEvent.Reset();
        // Each case sends the same source and command. Only the sender's address and the data
        // length change.
        Dispatch(c.ip, 51168, Kept(0x0105, CMD_MASTER_SCAN, c.data));
        EXPECT_EQ(collected - before, c.collected);
        EXPECT_EQ(resourceReplies - routedBefore, c.routed);
        if (c.collected) {
            EXPECT_FALSE(g_replyEvent.Wait(0));  // the waiting request keeps its wait
            EXPECT_EQ(PendingRequestNow().purposeId, PURPOSE_DEVICE_LIST);
            EXPECT_EQ(PendingRequestNow().sequence, sequence);
        }
    }
    // Once the collector is released, the same frame becomes the pending request's reply again.
    collector.Release();
    SetPending(PURPOSE_DEVICE_LIST, CMD_MASTER_SCAN, CMD_MASTER_SCAN, 1);
    Dispatch("127.0.0.3", 51168, Kept(0x0105, CMD_MASTER_SCAN, {1, 2, 3}));
    EXPECT_EQ(collected, 1);
    // The count of 2 comes from the three-byte answer here plus the two-byte case earlier.
    EXPECT_EQ(resourceReplies, 2);  // without a collector the frame is the reply again
}

// The registration takes a reply handler, a time-out handler and a reachability test. When the
// test is false, or when the purpose has no registration, the reply is consumed: the purpose is
// cleared and the event is set, but no handler runs.
TEST_F(RoutingTest, PurposeWithoutReachableWindowIsConsumed)
{
    int calls = 0;
    bool pathExists = false;
    PurposeRegistration reg = RegisterPurpose(
        PURPOSE_MASTER_CHANGE_ID, [&](ReplyRecord*) { ++calls; }, [&] { ++calls; }, [&] { return pathExists; });

    // Purpose 999 has no registration at all.
    for (int purpose : {PURPOSE_MASTER_CHANGE_ID /* path gone */, 999 /* no entry */}) {
        SetPending(purpose, 0x22, 0x22, 0);
        g_replyEvent.Reset();
        Dispatch("127.0.0.2", 51168, Kept(0x0004, 0x22, {REPLY_OK}));
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(PendingRequestNow().purposeId, 0);
        EXPECT_TRUE(g_replyEvent.Wait(0));
    }

    // With its path there it is reached; after the registration ends it is not.
    pathExists = true;
    SetPending(PURPOSE_MASTER_CHANGE_ID, 0x22, 0x22, 0);
    Dispatch("127.0.0.2", 51168, Kept(0x0004, 0x22, {REPLY_OK}));
    EXPECT_EQ(calls, 1);
    // After Release, neither handler is reached and PurposeReachable reports false.
    reg.Release();
    SetPending(PURPOSE_MASTER_CHANGE_ID, 0x22, 0x22, 0);
    Dispatch("127.0.0.2", 51168, Kept(0x0004, 0x22, {REPLY_OK}));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(PurposeReachable(PURPOSE_MASTER_CHANGE_ID));
}

// With two registrations for one purpose, the newest one is reached. Once it releases itself from
// inside its own handler, the next reply reaches the older one.
TEST_F(RoutingTest, NewestRegistrationIsReachedAndMayEndItself)
{
    std::vector<int> order;
    PurposeRegistration older = RegisterPurpose(PURPOSE_DEVICE_LIST, [&](ReplyRecord*) { order.push_back(1); });
    PurposeRegistration newer;
    // newer is declared before the assignment so that its lambda can refer to it and release it.
    newer = RegisterPurpose(PURPOSE_DEVICE_LIST, [&](ReplyRecord*) {
        order.push_back(2);
        newer.Release();  // the window closes from its own handler
    });
    for (int i = 0; i < 2; ++i) {
        SetPending(PURPOSE_DEVICE_LIST, 0x26, 0x26, 0);
        Dispatch("127.0.0.2", 51168, Kept(0x007E, 0x26, {REPLY_OK, 1}));
    }
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
}

TEST_F(RoutingTest, OkAppendedWhateverTheReplyHolds)
{
    // For these three purposes, "OK." is appended to the last output line whatever the reply's
    // first byte is.
    for (int purpose : {PURPOSE_OUTPUT_PANEL, PURPOSE_DT8_TC, PURPOSE_COLOUR_PICKER}) {
        SCOPED_TRACE(purpose);
        host_.Clear();
        host_.Install();
        LinkShell()->AddOutputLine(1, LINK_BLACK, LINK_WHITE, QStringLiteral("B0M1 set level ..."));
        SetPending(purpose, 0x10, 0x10, 0);
        Dispatch("127.0.0.2", 51168, Kept(0x0001, 0x10, {'N'}));  // refused, still "OK."
        ASSERT_EQ(host_.Output().size(), 1u);
        EXPECT_EQ(host_.Output()[0].text, QStringLiteral("B0M1 set level ...OK."));
        // The background stays white, unlike the red background a time-out gives.
        EXPECT_EQ(host_.Output()[0].backColour, LINK_WHITE);
        EXPECT_EQ(PendingRequestNow().purposeId, 0);
    }
}

// None of the three malformed datagrams reaches the handler or refreshes any liveness.
TEST_F(RoutingTest, DroppedFrames)
{
    int calls = 0;
    PurposeRegistration reg = RegisterPurpose(PURPOSE_DEVICE_LIST, [&](ReplyRecord*) { ++calls; });
    SetPending(PURPOSE_DEVICE_LIST, 0x26, 0x26, 0);
    Dispatch("127.0.0.2", 51168, Kept(0x007E, 0x26, {REPLY_OK, 1}, true));  // bad CRC
    auto kept = Kept(0x007E, 0x26, {REPLY_OK, 1});
    // The three inserted characters leave a remainder of one six-bit character, which cannot be
    // decoded.
    kept.insert(kept.end() - 1, {0x41, 0x41, 0x41});  // a remainder of one character: undecodable
    Dispatch("127.0.0.2", 51168, kept);
    const std::vector<std::uint8_t> tiny = {FRAME_START};
    // A datagram of one byte holds only the start marker and gets no Capture line.
    Dispatch("127.0.0.2", 51168, tiny);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(host_.Liveness().empty());
    // The bad CRC and the undecodable text get their Capture lines; the 1-byte datagram none.
    ASSERT_EQ(host_.Capture().size(), 2u);
    // The undecodable text's line carries no bytes after the address and port.
    EXPECT_EQ(host_.Capture()[1], QStringLiteral("< 127.0.0.2: 51168  \r\n"));
}

// OnDatagramReceived drops a datagram whose sender matches g_localIpText, before it is captured or
// routed.
TEST_F(RoutingTest, OwnBroadcastComingBackIsDropped)
{
    {
        std::lock_guard<std::mutex> lock(g_linkLock);
        g_localIpText = "127.0.0.2";
    }
    const auto kept = Kept(0x007E, CMD_STARTUP_REPORT, {0, 1, 0x80});
    ReceivedDatagram d;
    d.address[0] = 127;
    d.address[3] = 2;
    d.port = 51168;
    d.length = static_cast<std::uint16_t>(kept.size());
    std::copy(kept.begin(), kept.end(), d.bytes);
    OnDatagramReceived(d);
    EXPECT_TRUE(host_.Capture().empty());
    EXPECT_TRUE(host_.Reports().empty());
    {
        std::lock_guard<std::mutex> lock(g_linkLock);
        g_localIpText = "127.0.0.1";
    }
    // Once the local address differs from the sender, the same datagram is routed and raises its
    // report.
    OnDatagramReceived(d);
    EXPECT_EQ(host_.Reports().size(), 1u);
}

// The time-out handler runs while the request is still pending, and afterwards the purpose is
// cleared. "Timeout." is appended in red only when logged is non-zero and the purpose is neither
// of the resource-read purposes.
TEST_F(RoutingTest, TimeoutRouting)
{
    struct Case {
        int purpose;
        int logged;
        bool timeoutAppended;
    } cases[] = {
        {PURPOSE_DEVICE_LIST, 1, true},
        {PURPOSE_DEVICE_LIST, 0, false},
        {PURPOSE_OUTPUT_RESOURCES, 1, false},
        {PURPOSE_INPUT_RESOURCES, 1, false},
        {PURPOSE_SCAN_MASTER, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.purpose);
        host_.Clear();
        LinkShell()->AddOutputLine(1, LINK_BLACK, LINK_WHITE, QStringLiteral("request"));
        int handled = 0;
        int seenCommand = -1;
        // The reply handler does nothing. The second lambda is the time-out handler.
        PurposeRegistration reg = RegisterPurpose(c.purpose, [](ReplyRecord*) {}, [&] {
            ++handled;
            seenCommand = PendingRequestNow().command;  // still pending while the handler runs
        });
        SetPending(c.purpose, 0x27, 0x27, 0);
        OnReplyTimeout(c.logged);
        EXPECT_EQ(handled, 1);
        EXPECT_EQ(seenCommand, 0x27);
        EXPECT_EQ(PendingRequestNow().purposeId, 0);
        ASSERT_EQ(host_.Output().size(), 1u);
        const LoggedLine line = host_.Output()[0];
        EXPECT_EQ(line.text, c.timeoutAppended ? QStringLiteral("requestTimeout.") : QStringLiteral("request"));
        EXPECT_EQ(line.backColour, c.timeoutAppended ? LINK_RED : LINK_WHITE);
    }
}

} // namespace
