// The set-up protocol's packets byte by byte, and how a datagram is routed.
#include "companion/BrivaneText.h"
#include "companion/SetupProtocol.h"
#include "link/core/Crc16.h"
#include "link/core/Firmware.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace brivane;

namespace {

// Appends the CRC16 of the whole frame, high byte first; the upload frames below are compared
// against frames built this way.
std::vector<std::uint8_t> WithCrc(std::vector<std::uint8_t> f)
{
    const std::uint16_t crc = Crc16(f.data(), f.size());
    f.push_back(static_cast<std::uint8_t>(crc >> 8));
    f.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    return f;
}

// A 48-byte reply with recognisable fields.
std::vector<std::uint8_t> Reply()
{
    std::vector<std::uint8_t> r(48, 0);
    const std::uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0xFE};
    std::memcpy(r.data(), mac, 6);
    // Addresses are stored with the last octet first and ports little-endian; for example 0xE0,
    // 0xC7 gives 0xC7E0, which is 51168.
    r[6] = 12;                                 // version
    r[7] = 6, r[8] = 0, r[9] = 168, r[10] = 192; // PC IP 192.168.0.6
    r[11] = 0xE0, r[12] = 0xC7;                // PC port 51168
    r[13] = 20, r[14] = 0, r[15] = 168, r[16] = 192; // gateway 192.168.0.20
    r[17] = 0xDC, r[18] = 0x05;                // port 1500
    r[19] = 1, r[20] = 0, r[21] = 168, r[22] = 192; // default gateway 192.168.0.1
    r[23] = 0xB1;
    // The name field covers bytes 24 to 39, and the mask fills bytes 40 to 43.
    std::memcpy(&r[24], "Hall", 4);
    r[40] = 0, r[41] = 255, r[42] = 255, r[43] = 255; // 255.255.255.0
    return r;
}

} // namespace

TEST(SetupProtocol, ProbeInBothReplyModes)
{
    const Mac mac = {0x02, 0xFC, 0x00, 0x0A, 0xBC, 0xDE};
    // Both reply modes share the same 38-byte template and differ only in byte 19, with the PC's
    // MAC at bytes 20 to 25.
    for (bool broadcast : {false, true}) {
        const auto p = BuildDiscoveryProbe(broadcast, mac);
        std::string expected = "quorvanel01234567890123456789quorvanel";
        expected[19] = broadcast ? '0' : static_cast<char>(0xA1);
        std::memcpy(expected.data() + 20, mac.data(), 6);
        ASSERT_EQ(p.size(), 38u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.data()), p.size()), expected) << broadcast;
        EXPECT_EQ(p[19], broadcast ? 0x30 : 0xA1);
    }
}

TEST(SetupProtocol, MacOfTheSettingTakesTheDigitPairsAtTheirPositions)
{
    EXPECT_EQ(ParseMacSetting("00-1a-2B-3c-4d-5e"), (Mac{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}));
    EXPECT_EQ(ParseMacSetting("FF-FF-FF-FF-FF-FF"), (Mac{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    // Two hex digits are read at each of offsets 0, 3, 6, 9, 12 and 15: "001a2b3c4d5e" gives "00",
    // "a2", "3c" and "d5", and offsets 12 and 15 lie past the text, so those bytes become 0xFF.
    EXPECT_EQ(ParseMacSetting("001a2b3c4d5e"), (Mac{0x00, 0xA2, 0x3C, 0xD5, 0xFF, 0xFF}))
        << "positions, not separators, decide";
    EXPECT_EQ(ParseMacSetting(""), (Mac{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})) << "present but empty";
    // Any pair that is not hex, such as "zz", becomes 0xFF, while the valid pairs after it are
    // still read.
    EXPECT_EQ(ParseMacSetting("zz-01-02"), (Mac{0xFF, 0x01, 0x02, 0xFF, 0xFF, 0xFF}));
}

TEST(SetupProtocol, ReplyFieldsWithAddressesLastOctetFirst)
{
    auto r = Reply();
    auto parsed = ParseDiscoveryReply(r.data(), r.size());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(FormatMacColumn(parsed->mac), "001A2B3C4DFE");
    EXPECT_EQ(parsed->version, 12);
    EXPECT_EQ(FormatDotted(parsed->pcIp), "192.168.0.6");
    EXPECT_EQ(parsed->pcPort, 51168);
    EXPECT_EQ(FormatDotted(parsed->deviceIp), "192.168.0.20");
    EXPECT_EQ(parsed->devicePort, 1500);
    EXPECT_EQ(FormatDotted(parsed->defaultGateway), "192.168.0.1");
    EXPECT_EQ(parsed->deviceType, 0xB1);
    EXPECT_EQ(parsed->name, "Hall");
    EXPECT_EQ(FormatDotted(parsed->mask), "255.255.255.0");

    EXPECT_FALSE(ParseDiscoveryReply(r.data(), 47)) << "47 bytes are dropped";
    r.resize(60, 0xEE);
    // A longer datagram is accepted, and only its first 48 bytes are parsed.
    EXPECT_TRUE(ParseDiscoveryReply(r.data(), r.size())) << "more than 48 bytes: the rest is ignored";

    auto full = Reply();
    std::memcpy(&full[24], "ABCDEFGHIJKLMNOP", 16); // 16 characters, no NUL; the mask follows at once
    parsed = ParseDiscoveryReply(full.data(), full.size());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->name, "ABCDEFGHIJKLMNOP");
}

TEST(SetupProtocol, NetParamPacketLayout)
{
    NetParams p;
    p.mac = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0xFE};
    p.pcIp = 0xC0A80006;      // 192.168.0.6
    p.pcPort = 51168;
    p.deviceIp = 0xC0A80014;  // 192.168.0.20
    // 70000 is 0x11170; only the low 16 bits, 0x1170, are written, little-endian as 0x70 and 0x11.
    p.devicePort = 70000;     // goes out as 4464
    p.defaultGateway = 0xC0A80001;
    p.name = "abc";
    p.mask = 0xFFFFFF00;
    const auto b = BuildNetParamPacket(p);
    // Layout: 't', the MAC, a zero byte, the PC IP, the PC port, the device IP, the device port,
    // the default gateway, a zero byte, the 16-byte name padded with zeros, and the mask, 45 bytes
    // in all.
    const std::vector<std::uint8_t> expected = {
        't', 0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0xFE, 0,
        6, 0, 168, 192, 0xE0, 0xC7,
        20, 0, 168, 192, 0x70, 0x11,
        1, 0, 168, 192, 0,
        'a', 'b', 'c', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 255, 255, 255};
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin(), b.end()), expected);
    EXPECT_EQ(0x70 | (0x11 << 8), 4464);

    p.name = "ABCDEFGHIJKLMNOPQRST"; // 20 characters: the first 16, no NUL
    const auto c = BuildNetParamPacket(p);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&c[25]), 16), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(c[41], 0) << "the mask follows the name directly";
    // Bytes 7 and 24 stay zero even when the name fills its whole field.
    EXPECT_EQ(c[7], 0);
    EXPECT_EQ(c[24], 0);
}

TEST(SetupProtocol, NetParamPacketCarriesBackAnUnchangedReply)
{
    // Bytes 1-44 follow bytes 0-43 of the reply, version and type replaced by 0.
    const auto r = Reply();
    // Every parsed field is copied back unchanged, so the packet can be compared with the reply
    // one byte further along.
    const auto parsed = *ParseDiscoveryReply(r.data(), r.size());
    NetParams p;
    p.mac = parsed.mac;
    p.pcIp = parsed.pcIp;
    p.pcPort = parsed.pcPort;
    p.deviceIp = parsed.deviceIp;
    p.devicePort = parsed.devicePort;
    p.defaultGateway = parsed.defaultGateway;
    p.name = parsed.name;
    p.mask = parsed.mask;
    auto b = BuildNetParamPacket(p);
    auto expected = std::vector<std::uint8_t>(r.begin(), r.begin() + 44);
    expected[6] = 0;
    expected[23] = 0;
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 1, b.end()), expected);
}

TEST(SetupProtocol, GatewayNameIsCutWithoutSplittingACharacter)
{
    // 15 ASCII bytes and one Chinese character: the character would not fit whole.
    const std::string gbk = TextToGbk(QStringLiteral("ABCDEFGHIJKLMNO灯"));
    // The 15 ASCII letters take one byte each and the Chinese character takes two bytes in GBK, 17
    // bytes in all.
    ASSERT_EQ(gbk.size(), 17u);
    // Cutting at 16 would split the two-byte character in half, so it is dropped whole and 15
    // bytes remain.
    EXPECT_EQ(CutGbk(gbk, 16), "ABCDEFGHIJKLMNO");
    // Four Chinese characters take 8 bytes, so all of them fit within 16 and come back unchanged
    // after the round trip.
    EXPECT_EQ(GbkToText(CutGbk(TextToGbk(QStringLiteral("灯光控制")), 16)), QStringLiteral("灯光控制"));
}

TEST(SetupProtocol, UploadFramesForA64ByteImage)
{
    const auto start = BuildStartFrame(0xB1, 64);
    // The start frame is the command '0', the length 4, the device type, and the image size as
    // three bytes, followed by the CRC.
    EXPECT_EQ(start, WithCrc({'0', 4, 0xB1, 0, 0, 64}));
    ASSERT_EQ(start.size(), 8u);
    const std::uint16_t crc = Crc16(start.data(), 6);
    EXPECT_EQ(start[6], crc >> 8) << "CRC over the first six bytes, high byte first";
    EXPECT_EQ(start[7], crc & 0xFF);

    std::vector<std::uint8_t> image(64);
    for (int i = 0; i < 64; ++i)
        image[i] = static_cast<std::uint8_t>(i);
    for (std::uint32_t offset : {0u, 32u}) {
        // Each data frame is '1', the length 35, a three-byte offset, 32 scrambled image bytes and
        // the CRC, 39 bytes in all; descrambling with the same type and offset gives back the
        // image bytes.
        const auto data = BuildDataFrame(0xB1, offset, image.data() + offset);
        ASSERT_EQ(data.size(), 39u);
        EXPECT_EQ(data[0], '1');
        EXPECT_EQ(data[1], 35);
        EXPECT_EQ(data[2], 0);
        EXPECT_EQ(data[3], 0);
        EXPECT_EQ(data[4], offset);
        std::uint8_t plain[32];
        DescrambleUpgradeBlock(0xB1, offset, &data[5], 32, plain);
        EXPECT_EQ(std::vector<std::uint8_t>(plain, plain + 32),
                  std::vector<std::uint8_t>(image.begin() + offset, image.begin() + offset + 32));
        EXPECT_EQ(data, WithCrc(std::vector<std::uint8_t>(data.begin(), data.end() - 2)));
    }
    EXPECT_EQ(BuildCheckFrame(64, 0x12, 0x34), WithCrc({'2', 5, 0, 0, 64, 0x12, 0x34}));
    EXPECT_EQ(BuildResetFrame(), WithCrc({'3', 1, 0}));
    // The image size is written in three bytes, high byte first: 0x123456 is written as 0x12,
    // 0x34, 0x56.
    EXPECT_EQ(BuildStartFrame(0xA1, 0x123456), WithCrc({'0', 4, 0xA1, 0x12, 0x34, 0x56})) << "24-bit big-endian";
}

TEST(SetupProtocol, WhichAcknowledgementsTheUploadTakes)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool imagePresent;
        bool accepted;
    } cases[] = {
        {"start", WithCrc({'0', 1, 'Y'}), true, true},
        {"check", WithCrc({'2', 1, 'Y'}), true, true},
        {"reset after the image is freed", WithCrc({'3', 1, 'Y'}), false, true},
        {"data", WithCrc({'1', 4, 'Y', 0, 0, 32}), true, true},
        {"data without the image", WithCrc({'1', 4, 'Y', 0, 0, 32}), false, false},
        {"'1' with n = 1", WithCrc({'1', 1, 'Y'}), true, false},
        {"'0' with n = 4", WithCrc({'0', 4, 'Y', 0, 0, 0}), true, false},
        {"refusal", WithCrc({'0', 1, 'N'}), true, false},
        {"unknown command", WithCrc({'4', 1, 'Y'}), true, false},
        {"data bytes missing", WithCrc({'1', 4, 'Y'}), true, false},
    };
    for (auto& c : cases) {
        // On the heap at its exact size, so that a read past the end is caught.
        auto copy = std::make_unique<std::uint8_t[]>(c.bytes.size());
        std::memcpy(copy.get(), c.bytes.data(), c.bytes.size());
        EXPECT_EQ(IsAcceptedUploadAck(copy.get(), c.bytes.size(), c.imagePresent), c.accepted) << c.what;
    }
    auto bad = WithCrc({'0', 1, 'Y'});
    // Frame bytes 3 and 4 hold the CRC, so flipping a bit of byte 4 spoils the low CRC byte.
    bad[4] ^= 1;
    EXPECT_FALSE(IsAcceptedUploadAck(bad.data(), bad.size(), true)) << "wrong CRC";
    for (std::size_t n = 0; n < 5; ++n) {
        // For n = 0 one byte is still allocated, so the pointer passed is valid while the given
        // length is 0.
        auto shortOne = std::make_unique<std::uint8_t[]>(n ? n : 1);
        std::memset(shortOne.get(), 'Y', n ? n : 1);
        EXPECT_FALSE(IsAcceptedUploadAck(shortOne.get(), n, true)) << n << " bytes";
    }
}

TEST(SetupProtocol, Routing)
{
    const std::string local = "127.0.0.5";
    struct Case {
        const char* what;
        std::string ip;
        int port;
        std::size_t length;
        int tag;
        bool upload;
        Route route;
    } cases[] = {
        {"reply of a scan", "127.0.0.9", 1500, 48, TAG_SCAN, false, Route::AddDevice},
        {"47 bytes", "127.0.0.9", 1500, 47, TAG_SCAN, false, Route::Drop},
        {"own broadcast", "127.0.0.5", 1500, 48, TAG_SCAN, false, Route::Drop},
        {"other port", "127.0.0.9", 1501, 48, TAG_SCAN, false, Route::Drop},
        {"upload ack", "127.0.0.9", 1500, 5, TAG_UPLOAD, true, Route::UploadAck},
        {"upload tag, dialog closed", "127.0.0.9", 1500, 5, TAG_UPLOAD, false, Route::Drop},
        {"after a settings packet", "127.0.0.9", 1500, 48, TAG_SETTINGS, false, Route::Drop},
        {"late scan reply during an upload", "127.0.0.9", 1500, 48, TAG_UPLOAD, true, Route::UploadAck},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RouteDatagram(c.ip, c.port, c.length, local, c.tag, c.upload, 1500), c.route) << c.what;
    // The last argument is the set-up port in use, so replies from port 40000 are accepted when
    // that port is the configured one.
    EXPECT_EQ(RouteDatagram("127.0.0.9", 40000, 48, local, TAG_SCAN, false, 40000), Route::AddDevice)
        << "the set-up port is the configured one";
}

TEST(SetupProtocol, DottedTextsAsTheDialogsSplitThem)
{
    struct Case {
        const char* text;
        const char* dotted;
    } cases[] = {
        {"192.168.0.20", "192.168.0.20"}, {"255.255.255.255", "255.255.255.255"},
        {"1.2.3", "1.2.3.0"},            {"300.1.1.1", "44.1.1.1"},
        {"", "0.0.0.0"},                 {"10.x.5.7", "10.0.5.7"},
        {"1.2.3.4.5", "1.2.3.4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDotted(ParseDottedLoose(c.text)), c.dotted) << c.text;
}

TEST(SetupProtocol, AllGatewaysFromALoopbackSocketIsTheLoopbackBroadcast)
{
    // Config is shared state, so it is saved here and restored at the end to keep other tests
    // unaffected.
    const SetupConfig saved = Config();
    Config() = SetupConfig{};
    EXPECT_EQ(BroadcastTargetFor("192.168.0.6"), "255.255.255.255");
    EXPECT_EQ(BroadcastTargetFor("127.0.0.1"), "127.255.255.255");
    Config().broadcastTarget = "10.1.255.255";
    EXPECT_EQ(BroadcastTargetFor("127.0.0.1"), "10.1.255.255") << "a configured target stays";
    Config() = saved;
}
