#include "link/core/Capture.h"
#include "link/core/Commands.h"
#include "link/core/Frame.h"

#include <gtest/gtest.h>

#include <vector>

using Bytes = std::vector<std::uint8_t>;

TEST(Capture, SentAndReceivedLines)
{
    const Bytes version = {0x7E, 0x01, 0x70, 0x3F, 0x26, 0x00, 0x07, 0x69};
    EXPECT_EQ(CaptureSentLine("192.168.0.20", 51168, version.data(), version.size()),
              "> 192.168.0.20: 51168  7E 01 70 3F 26 00 07 69 \r\n");
    const Bytes reply = {0x70, 0x3F, 0x7E, 0x01, 0x26, 0x02, 0x59, 0x0a, 0xab, 0xcd};
    EXPECT_EQ(CaptureReceivedLine("10.0.0.7", 6000, reply.data(), reply.size()),
              "< 10.0.0.7: 6000  70 3F 7E 01 26 02 59 0A AB CD \r\n");
    // A received datagram that decoded to nothing still gets a line, without bytes.
    EXPECT_EQ(CaptureReceivedLine("10.0.0.7", 6000, nullptr, 0), "< 10.0.0.7: 6000  \r\n");
    EXPECT_EQ(CaptureReceivedLine("10.0.0.7", 6000, reply.data(), 0), "< 10.0.0.7: 6000  \r\n");
}

TEST(Capture, Ipv4Text)
{
    const std::uint8_t a[] = {192, 168, 0, 255};
    EXPECT_EQ(Ipv4Text(a), "192.168.0.255");
    const std::uint8_t b[] = {0, 0, 0, 0};
    EXPECT_EQ(Ipv4Text(b), "0.0.0.0");
}

TEST(Capture, PasswordFramesHideEverythingAfterTheLengthByte)
{
    // Set password: old "123456", new "654321"; read password reply: 'Y' + "abcdef".
    CommandRecord set{1, 0x017E, ADDRESS_PC, CMD_SET_REMOTE_PASSWORD, 12,
                      reinterpret_cast<const std::uint8_t*>("123456654321")};
    const Bytes setFrame = BuildFrame(set);
    const std::string setLine = CaptureSentLine("1.2.3.4", 9, setFrame.data(), setFrame.size());
    std::string expected = "> 1.2.3.4: 9  7E 01 70 3F 65 0C ";
    for (int i = 0; i < 14; ++i)
        expected += "** ";
    EXPECT_EQ(setLine, expected + "\r\n");

    const Bytes readReply = {0x70, 0x3F, 0x7E, 0x01, 0x66, 0x07, 'Y', 'a', 'b', 'c',
                             'd',  'e',  'f',  0x12, 0x34};  // CRC not even right
    EXPECT_EQ(CaptureReceivedLine("1.2.3.4", 9, readReply.data(), readReply.size()),
              "< 1.2.3.4: 9  70 3F 7E 01 66 07 ** ** ** ** ** ** ** ** ** \r\n");

    // Truncated or short frames: the header bytes that are there stay, the rest is hidden.
    EXPECT_EQ(CaptureReceivedLine("h", 1, readReply.data(), 7), "< h: 1  70 3F 7E 01 66 07 ** \r\n");
    EXPECT_EQ(CaptureReceivedLine("h", 1, readReply.data(), 5), "< h: 1  70 3F 7E 01 66 \r\n");
    // The read request itself ([0xA5]) is hidden too: its data and CRC.
    const std::uint8_t key[] = {0xA5};
    CommandRecord read{1, 0x017E, ADDRESS_PC, CMD_READ_REMOTE_PASSWORD, 1, key};
    const Bytes readFrame = BuildFrame(read);
    EXPECT_EQ(CaptureSentLine("h", 1, readFrame.data(), readFrame.size()),
              "> h: 1  7E 01 70 3F 66 01 ** ** ** \r\n");

    // The frame itself is not touched.
    EXPECT_EQ(readFrame[6], 0xA5);
    EXPECT_EQ(setFrame[6], '1');
}

TEST(Capture, OnlyThePasswordCommandsAreHidden)
{
    for (unsigned code = 0; code < 256; ++code) {
        const Bytes frame = {0x7E, 0x01, 0x70, 0x3F, static_cast<std::uint8_t>(code), 0x01, 0x42, 0x00, 0x00};
        const std::string line = CaptureSentLine("h", 1, frame.data(), frame.size());
        const bool hidden = line.find("**") != std::string::npos;
        EXPECT_EQ(hidden, code == 0x65 || code == 0x66) << code;
    }
}
