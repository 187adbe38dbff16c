/*
 * Checks the frame and datagram codec end to end. A device address packs the bus and the device
 * into one word. A frame carries the destination and the source (each low byte first), the
 * command, the length, the data and a CRC over everything before it. A datagram wraps the frame as
 * a start byte, six-bit text, an end byte and a six-byte trailer. The Receive helper follows the
 * receive path in its required order (cut the trailer, decode the kept text, then parse), and the
 * tests fix the size limits at each stage, what a failed parse leaves in the record, and which
 * bytes the receiver ignores.
 */
#include "link/core/Crc16.h"
#include "link/core/Frame.h"
#include "link/core/SixBitText.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {
const std::uint8_t kMac[MAC_TRAILER] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};

using Bytes = std::vector<std::uint8_t>;

Bytes Datagram(const Bytes& frame)
{
    // The returned length trims the buffer, so a refused frame comes back as an empty vector.
    Bytes out(DATAGRAM_BUFFER_SIZE + 8, 0xEE);
    out.resize(BuildDatagram(frame.data(), frame.size(), kMac, out.data(), out.size()));
    return out;
}

// The receive path up to the parse: cut the trailer, decode, parse.
struct Received {
    bool kept = false;
    bool decodedSomething = false;
    FrameStatus status = FrameStatus::TooShort;
    ReplyRecord reply;
    ReceivedFrame frame;
};
Received Receive(const Bytes& datagram)
{
    Received r;
    std::size_t keptLength = 0;
    // A datagram shorter than its six-byte trailer is dropped before any decoding.
    if (!KeptDatagramLength(datagram.size(), keptLength))
        return r;
    if (!DecodeKeptDatagram(datagram.data(), keptLength, r.frame))
        return r;
    r.kept = true;
    // Decoding can succeed and still yield no bytes; kept and decodedSomething tell these two
    // cases apart.
    r.decodedSomething = r.frame.length > 0;
    r.status = ParseFrame(r.frame.bytes, r.frame.length, r.reply);
    return r;
}
} // namespace

TEST(Frame, Addresses)
{
    // The bus goes in the high byte and the device in the low byte: bus 1 with device 0x7E gives
    // 0x017E.
    EXPECT_EQ(MakeDeviceAddress(1, DEVICE_BUS_CONTROLLER), 0x017E);
    EXPECT_EQ(MakeDeviceAddress(31, 31), 0x1F1F);
    EXPECT_EQ(AddressBus(0x3F70), 0x3F);
    EXPECT_EQ(AddressDevice(0x3F70), 0x70);
    EXPECT_EQ(TargetAddress(RootTarget()), ADDRESS_ALL);
    EXPECT_EQ(TargetAddress(BusTarget(1)), 0x017E);
    EXPECT_EQ(TargetAddress(MasterTarget(3, 12)), 0x030C);
    // A slave target has the same address as its master; the slave index does not enter the
    // address.
    EXPECT_EQ(TargetAddress(SlaveTarget(3, 12, 63)), 0x030C);
    EXPECT_EQ(DaliGroupTarget(15), 79);
}

TEST(Frame, KnownFrames)
{
    const std::uint8_t pollData[] = {0xFF, 0xFF};
    CommandRecord poll{BUS_ALL, ADDRESS_ALL, ADDRESS_PC, 0x36, 2, pollData};
    // The bytes run as follows: destination 0x3F7F as 7F 3F, source 0x3F70 as 70 3F, command,
    // length 2, the data, then CRC 0xA178 low byte first.
    EXPECT_EQ(BuildFrame(poll), (Bytes{0x7F, 0x3F, 0x70, 0x3F, 0x36, 0x02, 0xFF, 0xFF, 0x78, 0xA1}));

    CommandRecord version{1, MakeDeviceAddress(1, DEVICE_BUS_CONTROLLER), ADDRESS_PC, 0x26, 0, nullptr};
    const Bytes versionFrame = {0x7E, 0x01, 0x70, 0x3F, 0x26, 0x00, 0x07, 0x69};
    EXPECT_EQ(BuildFrame(version), versionFrame);

    const Bytes datagram = Datagram(versionFrame);
    const Bytes expected = {0xA5, 0x3F, 0x40, 0x25, 0x50, 0x2F, 0x52, 0x38, 0x60, 0x21, 0x56,
                            0x44, 0xAA, 0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
    EXPECT_EQ(datagram, expected);  // an empty frame travels as 1 + 11 + 1 + 6 = 19 bytes
}

TEST(Frame, OnlyTheLowSixteenBitsOfAnAddressAreSent)
{
    // Only the low 16 bits of the destination and the source reach the frame, so this record gives
    // the same bytes as the version read.
    CommandRecord r{0, 0xABCD017E, 0x12343F70, 0x26, 0, nullptr};
    EXPECT_EQ(BuildFrame(r), (Bytes{0x7E, 0x01, 0x70, 0x3F, 0x26, 0x00, 0x07, 0x69}));
}

TEST(Frame, BuildFrameRefusesWhatItCannotHold)
{
    std::uint8_t data[10] = {};
    CommandRecord r{0, 0x0101, ADDRESS_PC, 0x10, 10, data};
    std::uint8_t out[17];
    // Ten data bytes need 6 + 10 + 2 bytes; a buffer that is too small gives 0 rather than a
    // partial frame.
    EXPECT_EQ(BuildFrame(r, out, sizeof out), 0u);  // needs 18
    EXPECT_EQ(BuildFrame(r, out, 18 - 1), 0u);
    CommandRecord noData{0, 0x0101, ADDRESS_PC, 0x10, 3, nullptr};
    // A nonzero length with no data pointer is refused as well.
    EXPECT_EQ(BuildFrame(noData, out, sizeof out), 0u);
    // The largest record still gets its frame (the Capture line shows it).
    std::vector<std::uint8_t> big(255, 0x42);
    CommandRecord longest{0, 0x0101, ADDRESS_PC, 0x10, 255, big.data()};
    // 255 data bytes plus 8 make 263 bytes, which is exactly FRAME_BUFFER_SIZE.
    EXPECT_EQ(BuildFrame(longest).size(), FRAME_BUFFER_SIZE);
}

TEST(Frame, EveryDataLengthFromZeroTo66)
{
    std::mt19937 rng(66);
    for (std::size_t n = 0; n <= 66; ++n) {
        Bytes data(n);
        for (auto& b : data)
            b = static_cast<std::uint8_t>(rng());
        CommandRecord record{2, MakeDeviceAddress(2, 5), ADDRESS_PC, 0x10,
                             static_cast<std::uint8_t>(n), data.data()};
        const Bytes frame = BuildFrame(record);
        ASSERT_EQ(frame.size(), n + 8);
        EXPECT_EQ(frame[5], n);
        // The CRC covers the six header bytes and the data, and is stored low byte first.
        const std::uint16_t crc = Crc16(frame.data(), n + 6);
        EXPECT_EQ(frame[n + 6], crc & 0xFF);
        EXPECT_EQ(frame[n + 7], crc >> 8);

        const Bytes datagram = Datagram(frame);
        // For example, an 8-byte frame takes 11 characters and a 73-byte frame takes 98.
        ASSERT_EQ(datagram.size(), 1 + SixBitTextLength(n + 8) + 1 + 6) << n;
        EXPECT_EQ(datagram.front(), FRAME_START);
        EXPECT_EQ(datagram[datagram.size() - 7], FRAME_END);
        EXPECT_TRUE(std::equal(kMac, kMac + 6, datagram.end() - 6));
        // Within MAX_FRAME_DATA the datagram fits a queue slot; 66 data bytes do not.
        EXPECT_EQ(datagram.size() <= MAX_DATAGRAM, n <= MAX_FRAME_DATA) << n;

        const Received r = Receive(datagram);
        ASSERT_EQ(r.status, FrameStatus::Ok) << n;
        EXPECT_EQ(r.reply.destination, 0x0205u);
        EXPECT_EQ(r.reply.source, ADDRESS_PC);
        EXPECT_EQ(r.reply.command, 0x10);
        EXPECT_EQ(r.reply.length, n);
        EXPECT_EQ(Bytes(r.reply.data, r.reply.data + n), data);
    }
    // The two limits by name.
    Bytes data(65, 1);
    CommandRecord largest{0, 0x0101, ADDRESS_PC, 0x10, 65, data.data()};
    // 65 data bytes make a 73-byte frame, which encodes to 98 characters and a 106-byte datagram,
    // the largest that fits; one more data byte gives 99 characters and 107 bytes.
    EXPECT_EQ(Datagram(BuildFrame(largest)).size(), 106u);
    data.push_back(1);
    largest.data = data.data();
    largest.length = 66;
    EXPECT_EQ(Datagram(BuildFrame(largest)).size(), 107u);
}

TEST(Frame, DatagramRefusesTextOverTheSenderCapacity)
{
    Bytes frame(75, 0x33);  // 100 characters: still fits
    // 1 + 100 + 1 + 6 = 108 bytes; one more frame byte pushes the text past 100 characters, and
    // then nothing is built.
    EXPECT_EQ(Datagram(frame).size(), 108u);
    frame.resize(76);  // 102 characters
    EXPECT_TRUE(Datagram(frame).empty());
    frame.resize(8);
    std::uint8_t small[18];
    EXPECT_EQ(BuildDatagram(frame.data(), frame.size(), kMac, small, sizeof small), 0u);  // needs 19
}

TEST(Frame, KeptLength)
{
    struct Case {
        std::size_t received;
        bool kept;
        std::size_t length;
    } cases[] = {
        {0, false, 0}, {5, false, 0}, {6, true, 0}, {7, true, 1},   {8, true, 2},
        {19, true, 13}, {106, true, 100}, {256, true, 250}, {1000, true, 250},
    };
    for (const Case& c : cases) {
        // Preset to 99 to show that the length is written even when the datagram is not kept.
        std::size_t length = 99;
        // Six bytes are the trailer and the rest is kept, up to 250: 106 received bytes keep 100,
        // and 1000 keep 250.
        EXPECT_EQ(KeptDatagramLength(c.received, length), c.kept) << c.received;
        EXPECT_EQ(length, c.length) << c.received;
    }
}

TEST(Frame, FirstAndLastBytesAreNotCompared)
{
    CommandRecord version{1, 0x017E, ADDRESS_PC, 0x26, 0, nullptr};
    Bytes datagram = Datagram(BuildFrame(version));
    // The start byte, the end byte and the trailer are all overwritten, so only the text between
    // them decides the result.
    datagram.front() = 0x00;
    datagram[datagram.size() - 7] = 0x00;
    for (std::size_t i = datagram.size() - 6; i < datagram.size(); ++i)
        datagram[i] = 0xFF;  // the trailer is not looked at either
    EXPECT_EQ(Receive(datagram).status, FrameStatus::Ok);
}

TEST(Frame, ShortKeptDatagramsAreDropped)
{
    ReceivedFrame frame;
    const std::uint8_t one[] = {0xA5};
    // Kept lengths below two are refused; with exactly two, the text between the markers is empty.
    EXPECT_FALSE(DecodeKeptDatagram(one, 1, frame));
    EXPECT_FALSE(DecodeKeptDatagram(one, 0, frame));
    const std::uint8_t two[] = {0xA5, 0xAA};
    EXPECT_TRUE(DecodeKeptDatagram(two, 2, frame));  // kept, but an empty text decodes to nothing
    EXPECT_EQ(frame.length, 0u);
}

TEST(Frame, MalformedFrames)
{
    // A version read carrying two data bytes; withCrc appends the CRC low byte first, as
    // BuildFrame does.
    const Bytes good = {0x7E, 0x01, 0x70, 0x3F, 0x26, 0x02, 0x59, 0x05};
    auto withCrc = [](Bytes f) {
        const std::uint16_t crc = Crc16(f.data(), f.size());
        f.push_back(static_cast<std::uint8_t>(crc & 0xFF));
        f.push_back(static_cast<std::uint8_t>(crc >> 8));
        return f;
    };
    const Bytes frame = withCrc(good);
    struct Case {
        const char* what;
        Bytes bytes;
        FrameStatus status;
    } cases[] = {
        {"good", frame, FrameStatus::Ok},
        {"empty", {}, FrameStatus::TooShort},
        {"seven bytes", Bytes(frame.begin(), frame.begin() + 7), FrameStatus::TooShort},
        {"length claims more than was decoded", withCrc({0x7E, 0x01, 0x70, 0x3F, 0x26, 0x05, 0x59}),
         FrameStatus::Truncated},
        {"length 255 in an 8-byte frame", withCrc({0x7E, 0x01, 0x70, 0x3F, 0x26, 0xFF}),
         FrameStatus::Truncated},
        {"one data byte missing", Bytes(frame.begin(), frame.end() - 1), FrameStatus::Truncated},
        {"CRC bytes swapped", {0x7E, 0x01, 0x70, 0x3F, 0x26, 0x02, 0x59, 0x05, frame[9], frame[8]},
         FrameStatus::BadCrc},
        {"a data bit flipped", [&] { Bytes b = frame; b[7] ^= 0x01; return b; }(), FrameStatus::BadCrc},
    };
    for (const Case& c : cases) {
        ReplyRecord reply;
        // A sentinel command shows that a failed parse leaves the record untouched.
        reply.command = 0xEE;
        // Frames under 8 bytes are TooShort. A length field that asks for more bytes than are
        // present gives Truncated, even where the CRC would also fail, so the length is checked
        // before the CRC.
        EXPECT_EQ(ParseFrame(c.bytes.data(), c.bytes.size(), reply), c.status) << c.what;
        if (c.status != FrameStatus::Ok) {
            EXPECT_EQ(reply.command, 0xEE) << c.what << ": the record is left alone";
            EXPECT_EQ(reply.data, nullptr) << c.what;
        }
    }
    ReplyRecord unused;
    // A null buffer is TooShort whatever size is passed with it.
    EXPECT_EQ(ParseFrame(nullptr, 10, unused), FrameStatus::TooShort);
}

TEST(Frame, CrcIsTakenFromTheLastTwoDecodedBytes)
{
    // A frame followed by extra bytes: the CRC over the first 6 + n bytes is compared with the
    // last two bytes, not with the bytes after the data.
    Bytes frame = {0x7E, 0x01, 0x70, 0x3F, 0x26, 0x00};
    const std::uint16_t crc = Crc16(frame.data(), frame.size());
    Bytes trailing = frame;
    trailing.insert(trailing.end(), {0x00, 0x00, 0x11, static_cast<std::uint8_t>(crc & 0xFF),
                                     static_cast<std::uint8_t>(crc >> 8)});
    ReplyRecord reply;
    // Six header bytes, three extra bytes and the CRC make 11 in all. The CRC over the first 6 + 0
    // bytes matches the last two bytes, so the extra bytes are ignored.
    EXPECT_EQ(ParseFrame(trailing.data(), trailing.size(), reply), FrameStatus::Ok);
    EXPECT_EQ(reply.length, 0);
    Bytes placed = frame;
    placed.insert(placed.end(), {static_cast<std::uint8_t>(crc & 0xFF),
                                 static_cast<std::uint8_t>(crc >> 8), 0x00});
    // Here the last two bytes are the CRC's high byte and 0x00, so the same CRC no longer matches.
    EXPECT_EQ(ParseFrame(placed.data(), placed.size(), reply), FrameStatus::BadCrc);
}

TEST(Frame, ReceivedTextThatCannotBeDecoded)
{
    // A text with a remainder of one character decodes to nothing, however long it is.
    Bytes datagram = {0xA5};
    for (int i = 0; i < 13; ++i)
        datagram.push_back(0x41);
    datagram.push_back(0xAA);
    datagram.insert(datagram.end(), kMac, kMac + 6);
    // Thirteen characters leave one over after the groups of four, which decodes to nothing: the
    // datagram is kept but parses as TooShort.
    Received r = Receive(datagram);
    EXPECT_TRUE(r.kept);
    EXPECT_FALSE(r.decodedSomething);
    EXPECT_EQ(r.status, FrameStatus::TooShort);

    // More than MAX_DECODED_FRAME bytes: 140 characters would be 105 bytes.
    Bytes big = {0xA5};
    big.insert(big.end(), 140, 0x41);
    big.push_back(0xAA);
    big.insert(big.end(), kMac, kMac + 6);
    // 140 characters are 35 groups of four, or 105 bytes, which is more than MAX_DECODED_FRAME, so
    // nothing is decoded.
    r = Receive(big);
    EXPECT_TRUE(r.kept);
    EXPECT_FALSE(r.decodedSomething);
}

TEST(Frame, ReplyRecordAccepted)
{
    const std::uint8_t yes[] = {'Y'};
    const std::uint8_t no[] = {'N'};
    ReplyRecord r;
    EXPECT_FALSE(r.Accepted());
    r.data = yes;
    EXPECT_FALSE(r.Accepted());  // length 0: nothing may be read
    r.length = 1;
    // Accepted needs at least one byte, and that byte must be 'Y'.
    EXPECT_TRUE(r.Accepted());
    r.data = no;
    EXPECT_FALSE(r.Accepted());
}
