// The send operation and the send queue, without a network.
#include "link/LiveLinkFixture.h"
#include "link/LinkTexts.h"
#include "platform/Language.h"

namespace {

using QueueTest = LinkFolderTest;

// The cut keeps at most n characters. A UTF-8 lead byte and its continuation bytes count as one
// character, so a character is never split.
TEST(LogText, CutAtNinetyNineCharactersNeverInsideOne)
{
    EXPECT_EQ(CutUtf8Characters(std::string(150, 'x'), 99), std::string(99, 'x'));
    EXPECT_EQ(CutUtf8Characters("short", 99), "short");

    std::string chinese;
    for (int i = 0; i < 150; ++i)
        chinese += "\xE7\x81\xAF";  // one three-byte character
    const std::string cut = CutUtf8Characters(chinese, 99);
    // 99 three-byte characters make 297 bytes. A QString length of 99 confirms that no character
    // was split.
    EXPECT_EQ(cut.size(), 99u * 3);
    EXPECT_EQ(QString::fromStdString(cut).size(), 99);

    // Mixed widths: 98 ASCII characters, then a four-byte character, then more.
    const std::string mixed = std::string(98, 'a') + "\xF0\x9F\x92\xA1" + "tail";
    // The four-byte character is the 99th character and is kept whole. With n = 98 it is dropped
    // entirely.
    EXPECT_EQ(CutUtf8Characters(mixed, 99), std::string(98, 'a') + "\xF0\x9F\x92\xA1");
    EXPECT_EQ(CutUtf8Characters(mixed, 98), std::string(98, 'a'));
    // A broken sequence counts byte by byte and is never read past the text.
    EXPECT_EQ(CutUtf8Characters("\xE7\x81", 1), "\xE7");
}

// A datagram longer than MAX_DATAGRAM is refused. The queue is a ring of SEND_QUEUE_SLOTS slots,
// and each slot's log text is cut to 99 characters.
TEST_F(QueueTest, EightSlotsAndTheLongestDatagram)
{
    std::uint8_t datagram[MAX_DATAGRAM + 1] = {};
    EXPECT_EQ(EnqueueDatagram(0, 1, 1, 340, datagram, MAX_DATAGRAM + 1, 100, "too long"), 0);
    for (int i = 0; i < SEND_QUEUE_SLOTS; ++i) {
        datagram[0] = static_cast<std::uint8_t>(i);
        // Each slot is tagged with i in its first byte and in its request kind, so the later loop
        // can tell the slots apart.
        EXPECT_EQ(EnqueueDatagram(0, i, 0x26, 340, datagram, MAX_DATAGRAM, 100, std::string(150, 'a' + i)), 1);
    }
    // With every slot taken, a further datagram is refused.
    EXPECT_EQ(EnqueueDatagram(0, 8, 0x26, 340, datagram, 19, 100, "ninth"), 0);

    std::lock_guard<std::mutex> lock(g_linkLock);
    EXPECT_EQ(g_sendQueue.count, SEND_QUEUE_SLOTS);
    // The write index has wrapped back to slot 0 after the last slot was filled.
    EXPECT_EQ(g_sendQueue.writeIndex, 0);  // wrapped after the eighth
    for (int i = 0; i < SEND_QUEUE_SLOTS; ++i) {
        const SendSlot& s = g_sendQueue.slot[i];
        EXPECT_EQ(s.datagram[0], i);
        EXPECT_EQ(s.length, MAX_DATAGRAM);
        EXPECT_EQ(s.requestKind, i);
        EXPECT_EQ(s.logText, std::string(99, 'a' + i));
    }
}

// With the port closed, SendCommand still builds the frame and writes its Capture line to the
// bus's gateway. It returns 1 but queues nothing and sets no read pause.
TEST_F(QueueTest, ClosedPortWritesTheCaptureLineAndQueuesNothing)
{
    SetGateway(1, 51168, "127.0.0.2");
    // The pause is set to 0 beforehand so the check shows that the closed path left it untouched.
    g_outputReadPause = 0;
    const std::uint8_t none[1] = {};
    CommandRecord r{1, MakeDeviceAddress(1, DEVICE_BUS_CONTROLLER), ADDRESS_PC, CMD_READ_VERSION, 0, none};
    EXPECT_EQ(SendCommand({CMD_READ_VERSION, PURPOSE_DEVICE_LIST, &r, 1500, "B1 >Read version..."}), 1);
    ASSERT_EQ(host_.Capture().size(), 1u);
    EXPECT_EQ(host_.Capture()[0], QStringLiteral("> 127.0.0.2: 51168  7E 01 70 3F 26 00 07 69 \r\n"));
    std::lock_guard<std::mutex> lock(g_linkLock);
    EXPECT_EQ(g_sendQueue.count, 0);
    EXPECT_EQ(g_outputReadPause.load(), 0);
}

TEST_F(QueueTest, TooManyDataBytesAreDroppedAfterTheirCaptureLine)
{
    {
        std::lock_guard<std::mutex> lock(g_linkLock);
        g_portState.configured = 1;
        // The port is marked open so that the data-length test, not the closed-port path, decides
        // the outcome.
        g_portState.open = 1;  // as if open: the length test comes first
    }
    std::vector<std::uint8_t> data(MAX_FRAME_DATA + 1, 0x11);
    CommandRecord r{BUS_ALL, ADDRESS_ALL, ADDRESS_PC, 0x12, static_cast<std::uint8_t>(data.size()), data.data()};
    EXPECT_EQ(SendCommand({0x12, PURPOSE_TIME_DOWNLOAD, &r, 1500, "long"}), 1);
    EXPECT_EQ(host_.Capture().size(), 1u);
    // Only the start of the line is checked, since the 66 data bytes follow it.
    EXPECT_TRUE(host_.Capture()[0].startsWith(QStringLiteral("> 255.255.255.255: 51168  7F 3F 70 3F 12 42 11 ")));
    {
        std::lock_guard<std::mutex> lock(g_linkLock);
        EXPECT_EQ(g_sendQueue.count, 0);
    }
    // 65 bytes still go: the datagram is 106 bytes long.
    data.resize(MAX_FRAME_DATA);
    // Shrinking a vector never reallocates, so r.data still points into it. The length field has
    // to be set on its own.
    r.length = MAX_FRAME_DATA;
    EXPECT_EQ(SendCommand({0x12, PURPOSE_TIME_DOWNLOAD, &r, 1500, "long"}), 1);
    std::lock_guard<std::mutex> lock(g_linkLock);
    ASSERT_EQ(g_sendQueue.count, 1);
    // The largest data length fills exactly the largest datagram.
    EXPECT_EQ(g_sendQueue.slot[0].length, MAX_DATAGRAM);
}

// The two request kinds 55 and 113 set neither read pause. A plain CMD_READ_RESOURCE_VALUE request
// sets both pauses to READ_PAUSE_TICKS.
TEST_F(QueueTest, ReadPausesExceptForTheTimedReads)
{
    {
        std::lock_guard<std::mutex> lock(g_linkLock);
        g_portState.configured = 1;
        g_portState.open = 1;
    }
    const std::uint8_t data[2] = {64, 3};
    CommandRecord r{0, 0x0001, ADDRESS_PC, CMD_READ_RESOURCE_VALUE, 2, data};
    for (int kind : {55, 113}) {
        g_outputReadPause = 0;
        g_inputReadPause = 0;
        SendCommand({kind, PURPOSE_OUTPUT_RESOURCES, &r, 1500, ""});
        EXPECT_EQ(g_outputReadPause.load(), 0) << kind;
        EXPECT_EQ(g_inputReadPause.load(), 0) << kind;
    }
    SendCommand({CMD_READ_RESOURCE_VALUE, PURPOSE_OUTPUT_RESOURCES, &r, 1500, ""});
    EXPECT_EQ(g_outputReadPause.load(), READ_PAUSE_TICKS);
    EXPECT_EQ(g_inputReadPause.load(), READ_PAUSE_TICKS);
}

} // namespace

namespace {

TEST(LinkTexts, ChineseTwins)
{
    // With the Chinese translator installed, LinkText::tr returns the Chinese twin of each English
    // text.
    ASSERT_TRUE(platform::SetChineseTranslator(true));
    EXPECT_EQ(LinkText::tr("Timeout."), QStringLiteral("超时."));
    EXPECT_EQ(LinkText::tr("OK."), QStringLiteral("成功."));
    EXPECT_EQ(LinkText::tr("Port close success. "), QStringLiteral("端口关闭成功。 "));
    // The translator is switched off again so that later tests see the English texts.
    platform::SetChineseTranslator(false);
    EXPECT_EQ(LinkText::tr("Timeout."), QStringLiteral("Timeout."));
}

} // namespace
