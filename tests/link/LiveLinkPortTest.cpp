// The UDP port and the gateway table: opening from the settings, its failures, closing, the
// adapter check, the directed broadcast address and the link options.
#include "link/LiveLinkFixture.h"

#include <cstring>

namespace {

using PortTest = LinkFolderTest;

TEST(DirectedBroadcast, FromGatewayAndMask)
{
    struct Case {
        const char* gateway;
        const char* mask;
        const char* expected;
    } cases[] = {
        {"3232235521", "4294967040", "192.168.0.255"},  // the defaults
        {"0.0.0.0", "0.0.0.0", "255.255.255.255"},      // the port dialog's defaults read as 0
        {"2130706433", "4278190080", "127.255.255.255"},
        {"167772161", "4294901760", "10.0.255.255"},
        {"", "", "255.255.255.255"},
        {" 3232235521x", "4294967040", "192.168.0.255"},  // digits up to the first other character
    };
    // Streaming the gateway and the mask into the expectation names the failing case in the test
    // output.
    for (const Case& c : cases)
        EXPECT_EQ(DirectedBroadcastText(c.gateway, c.mask), c.expected) << c.gateway << " / " << c.mask;
}

// Each dot-separated part is one decimal byte, and the first part is the most significant. Parts
// that are missing read as zero: "10.1" gives 0x0A and 0x01 in the top two bytes, then two zero
// bytes.
TEST(DottedText, EachPartDecimal)
{
    EXPECT_EQ(DottedTextToAddress("127.0.0.2"), 0x7F000002u);
    EXPECT_EQ(DottedTextToAddress("192.168.0.255"), 0xC0A800FFu);
    EXPECT_EQ(DottedTextToAddress("10.1"), 0x0A010000u);
    EXPECT_EQ(DottedTextToAddress(""), 0u);
}

// The text is read as dash-separated hex pairs into six bytes. Bytes that lie past the end of the
// text are written as zero, not left as they were.
TEST(MacText, ReadOnlyWithinTheText)
{
    std::uint8_t mac[6];
    ParseMacText("a0-b1-c2-d3-e4-f5", mac);
    const std::uint8_t full[6] = {0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5};
    EXPECT_EQ(std::memcmp(mac, full, 6), 0);
    // After the first call, bytes 2 to 5 still hold C2 to F5. Expecting zeros there proves that
    // the short parse overwrites them.
    ParseMacText("a0-b1", mac);  // a short text: the rest reads as 0
    const std::uint8_t part[6] = {0xA0, 0xB1, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(mac, part, 6), 0);
}

// ResetGateway refills an entry from g_desPort and g_broadcastAddress, so both are set to known
// values before the table is touched.
TEST_F(PortTest, GatewayTableSetAndReset)
{
    g_desPort = 51168;
    {
        // The broadcast text is written under g_linkLock, as the tests do for every other write to
        // link state.
        std::lock_guard<std::mutex> lock(g_linkLock);
        g_broadcastAddress = "192.168.0.255";
    }
    // SetGateway returns 1 on success and marks the entry as configured.
    EXPECT_EQ(SetGateway(5, 6000, "192.168.100.200"), 1);
    GatewayEntry e = GatewayEntryOf(5);
    EXPECT_EQ(e.configured, 1u);
    EXPECT_EQ(e.port, 6000u);
    EXPECT_STREQ(e.ip, "192.168.100.200");

    // A reset drops the entry's own port 6000 and address and puts in the current destination port
    // and the broadcast text.
    EXPECT_EQ(ResetGateway(5), 1);
    e = GatewayEntryOf(5);
    EXPECT_EQ(e.configured, 0u);
    EXPECT_EQ(e.port, 51168u);
    EXPECT_STREQ(e.ip, "192.168.0.255");

    // A longer text is cut to 15 characters and always terminated.
    EXPECT_EQ(SetGateway(7, 1, "123.123.123.1234567"), 1);
    EXPECT_STREQ(GatewayEntryOf(7).ip, "123.123.123.123");

    // Out of range: nothing changes.
    EXPECT_EQ(SetGateway(32, 1, "1.2.3.4"), 0);
    // A negative index is refused as well, and ResetGateway applies the same range check to 32.
    EXPECT_EQ(SetGateway(-1, 1, "1.2.3.4"), 0);
    EXPECT_EQ(ResetGateway(32), 0);
}

// The NETMAC setting is compared by exact text with each adapter's address written as lower-case,
// dash-separated hex. An upper-case setting therefore never matches. The result is 1 when any
// adapter in the list matches.
TEST_F(PortTest, AdapterMatchIsExactAndLowerCase)
{
    platform::NetAdapter a;
    a.mac = {0xAA, 0xBB, 0xCC, 0x00, 0x11, 0x22};
    WriteSettings({{"NETMAC", "aa-bb-cc-00-11-22"}});
    EXPECT_EQ(MatchAdapterMac({a}), 1);
    WriteSettings({{"NETMAC", "AA-BB-CC-00-11-22"}});
    EXPECT_EQ(MatchAdapterMac({a}), 0);
    // A default-constructed adapter has no hardware address, so it matches no address written in
    // NETMAC.
    platform::NetAdapter none;  // no hardware address
    WriteSettings({{"NETMAC", "aa-bb-cc-00-11-22"}});
    EXPECT_EQ(MatchAdapterMac({none}), 0);
    // The search goes past an adapter that does not match and finds the second one.
    EXPECT_EQ(MatchAdapterMac({none, a}), 1);  // any adapter of the list
}

// CheckAdapterMac asks the machine's real adapters. The loopback adapter's all-zero address is
// what matches here.
TEST_F(PortTest, LoopbackAdapterMatchesZeroMac)
{
    WriteSettings({{"NETMAC", "00-00-00-00-00-00"}});
    EXPECT_EQ(CheckAdapterMac(), 1);
}

// With shown = 1, a failed open shows a box, writes a log line and opens the port dialog.
// OpenPort(0) fails the same way without any of these.
TEST_F(PortTest, EmptyMacFailsWithMessagesOnlyWhenAsked)
{
    // Default settings: NETMAC is missing.
    EXPECT_EQ(OpenPort(1), 0);
    // TakeShownMessageBoxes drains the recorded boxes, so the later check sees only what the retry
    // showed.
    auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Network port parameter error , please set the port."));
    auto logs = host_.Logs();
    // OpenPort closes the port first. The close line appears only when the port was open, so the
    // failure line is the only line.
    ASSERT_EQ(logs.size(), 1u);  // a port that was not open closes without a line
    EXPECT_EQ(logs.back().text, QStringLiteral(" Open  port failed. Network port parameter error , please set the port."));
    EXPECT_EQ(host_.PortDialogs(), 1);
    // configured stays 0 when NETMAC is empty. The failures at the later steps leave it at 1.
    EXPECT_EQ(PortStateNow().configured, 0);

    host_.Clear();
    // Clear empties the host's logs and its dialog count, so the retry is measured on its own.
    EXPECT_EQ(OpenPort(0), 0);  // the silent retry
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());
    EXPECT_TRUE(host_.Logs().empty());
    EXPECT_EQ(host_.PortDialogs(), 0);
    // The directed broadcast was computed from the defaults all the same.
    EXPECT_EQ(BroadcastAddressText(), "192.168.0.255");
    // The local address comes from the default NETIP, which is read before the MAC check fails.
    EXPECT_EQ(LocalIpText(), "192.168.0.6");
}

// Every case gets past the empty-MAC check, so configured becomes 1. Each case then fails either
// at the adapter match or at the bind. Only the adapter-match failure opens the port dialog.
TEST_F(PortTest, FailuresOfTheLaterSteps)
{
    struct Case {
        std::map<std::string, std::string> settings;
        const char* box;
        const char* line;
        int portDialogs;
    } cases[] = {
        // No adapter has this MAC (upper case never matches).
        {{{"NETMAC", "FF-FF-FF-FF-FF-FF"}, {"NETIP", "127.0.0.1"}, {"SRCPORT", "0"}},
         "Network port parameters to detect errors , set the port .",
         " Open  port failed.Network port parameters to detect errors , set the port .", 1},
        // NETIP is not an address of this machine: the bind fails.
        {{{"NETMAC", "00-00-00-00-00-00"}, {"NETIP", "192.0.2.77"}, {"SRCPORT", "0"}},
         "Network port parameter error or disconnect and re-open the software please check!",
         " Open  port failed.Network port parameter error or disconnect and re-open the software please check.", 0},
        {{{"NETMAC", "00-00-00-00-00-00"}, {"NETIP", "not an address"}, {"SRCPORT", "0"}},
         "Network port parameter error or disconnect and re-open the software please check!",
         " Open  port failed.Network port parameter error or disconnect and re-open the software please check.", 0},
    };
    for (const Case& c : cases) {
        host_.Clear();
        // The settings are rewritten for each case, and the host was cleared just above, so the
        // counts belong to this case alone.
        WriteSettings(c.settings);
        EXPECT_EQ(OpenPort(1), 0);
        auto boxes = platform::TakeShownMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, QString::fromUtf8(c.box));
        auto logs = host_.Logs();
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_EQ(logs[0].text, QString::fromUtf8(c.line));
        // Failure lines are written in black on white.
        EXPECT_EQ(logs[0].textColour, LINK_BLACK);
        EXPECT_EQ(logs[0].backColour, LINK_WHITE);
        EXPECT_EQ(host_.PortDialogs(), c.portDialogs);
        EXPECT_FALSE(PortIsOpen());
        // After a failed bind the socket itself is closed, not only the port flag.
        EXPECT_FALSE(LinkSocket().IsOpen());
        EXPECT_EQ(PortStateNow().configured, 1);
    }
}

// Opening refills every entry that is not configured with the broadcast address and the
// destination port. An entry set before the open keeps its own values.
TEST_F(PortTest, OpenFillsTheTableAndReopeningKeepsOneReceiver)
{
    const std::uint16_t desPort = FreeLoopbackPort();
    WriteLoopbackSettings(0, desPort);
    // Bus 2 is configured before the open, which shows that opening does not overwrite it.
    EXPECT_EQ(SetGateway(2, 7000, "127.0.0.9"), 1);
    ASSERT_EQ(OpenPort(1), 1);
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());
    EXPECT_TRUE(PortIsOpen());
    EXPECT_EQ(g_desPort.load(), desPort);
    EXPECT_EQ(BroadcastAddressText(), "127.255.255.255");
    EXPECT_EQ(LocalIpText(), "127.0.0.1");
    const PortState ps = PortStateNow();
    EXPECT_EQ(ps.configured, 1);
    // The PC's MAC is all zero because the loopback adapter matched.
    for (std::uint8_t b : ps.pcMac)
        EXPECT_EQ(b, 0);
    for (int bus = 0; bus < BUS_COUNT; ++bus) {
        const GatewayEntry e = GatewayEntryOf(bus);
        if (bus == 2) {
            EXPECT_EQ(e.configured, 1u);
            EXPECT_STREQ(e.ip, "127.0.0.9");
            EXPECT_EQ(e.port, 7000u);
        } else {
            EXPECT_EQ(e.configured, 0u);
            EXPECT_STREQ(e.ip, "127.255.255.255");
            EXPECT_EQ(e.port, desPort);
        }
    }
    // The receiver worker is kept here so that, after reopening, the test can check it is the same
    // worker.
    const platform::WorkerPtr receiver = g_receiverThread;
    ASSERT_TRUE(receiver);

    // Close writes its line and shows the closed port; reopening starts no second receiver.
    host_.Clear();
    // Closing after a successful open writes the success line and shows the closed port once.
    ClosePort();
    EXPECT_FALSE(PortIsOpen());
    ASSERT_EQ(host_.Logs().size(), 1u);
    EXPECT_EQ(host_.Logs()[0].text, QStringLiteral("Port close success. "));
    EXPECT_EQ(host_.PortClosedShown(), 1);
    // The second close writes no line, yet the closed port is shown again, so the count reaches 2.
    ClosePort();  // already closed: no line, the status bar all the same
    EXPECT_EQ(host_.Logs().size(), 1u);
    EXPECT_EQ(host_.PortClosedShown(), 2);

    // A silent reopen with the same settings reuses the receiver thread from the first open, and
    // that thread is still running.
    ASSERT_EQ(OpenPort(0), 1);
    EXPECT_EQ(g_receiverThread, receiver);
    EXPECT_TRUE(receiver->IsActive());
}

// The defaults are {0, 0, 1, 1}. A text that is not numeric reads as 0. Any non-zero value turns a
// flag on: "7" gives 1 and "-2" gives 1. The minutes keep only their low 8 bits, so 258 gives 2.
TEST_F(PortTest, LinkOptions)
{
    struct Case {
        std::map<std::string, std::string> settings;
        CommOptions expected;
    } cases[] = {
        {{}, {0, 0, 1, 1}},
        {{{"LOGDISPLAYINPUTLOG", "1"}, {"TIMECHECKDISPLAYOUTPUT", "7"}, {"TIMECHECKRESOURENABLE", "0"},
          {"RESOURSREPORTEVENTIME", "5"}},
         {1, 1, 0, 5}},
        {{{"LOGDISPLAYINPUTLOG", "0"}, {"TIMECHECKDISPLAYOUTPUT", "abc"}, {"TIMECHECKRESOURENABLE", "-2"},
          {"RESOURSREPORTEVENTIME", "258"}},
         {0, 0, 1, 2}},  // the minutes as 8 bits
    };
    CommOptions handed;
    // The shell's callback records what LoadCommOptions hands over, so the test can compare it
    // with the stored options.
    host_.Shell().commOptionsLoaded = [&handed](const CommOptions& o) { handed = o; };
    for (const Case& c : cases) {
        // The settings file is removed so that no key from the previous case is left behind.
        QFile::remove(g_softsetPath);
        WriteSettings(c.settings);
        LoadCommOptions();
        const CommOptions o = CurrentCommOptions();
        EXPECT_EQ(o.logInputEvents, c.expected.logInputEvents);
        EXPECT_EQ(o.logTimedReads, c.expected.logTimedReads);
        EXPECT_EQ(o.timedReadsEnabled, c.expected.timedReadsEnabled);
        EXPECT_EQ(o.resourceReportMinutes, c.expected.resourceReportMinutes);
        // Only the minutes are compared on the copy handed to the shell.
        EXPECT_EQ(handed.resourceReportMinutes, c.expected.resourceReportMinutes);
    }
}

} // namespace
