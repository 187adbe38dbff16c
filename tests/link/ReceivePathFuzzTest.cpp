/*
 * Drives the receive path's libFuzzer entry point from an ordinary test with seeded random inputs,
 * and separately checks that undamaged datagrams pass every stage. The target aborts the program
 * if any of its requirements fails, so a loop that finishes is the pass.
 */
#include "link/core/Frame.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {
const std::uint8_t kMac[MAC_TRAILER] = {1, 2, 3, 4, 5, 6};

// Builds a well-formed datagram. A random payload of 0 to MAX_FRAME_DATA bytes goes through
// BuildFrame and is then wrapped with the fixed six-byte kMac trailer. The output buffer is cut to
// the length BuildDatagram returns.
std::vector<std::uint8_t> ValidDatagram(std::mt19937& rng)
{
    std::vector<std::uint8_t> data(rng() % (MAX_FRAME_DATA + 1));
    for (auto& b : data)
        b = static_cast<std::uint8_t>(rng());
    CommandRecord r{0, static_cast<std::uint32_t>(rng() & 0xFFFF), static_cast<std::uint32_t>(rng() & 0xFFFF), static_cast<std::uint8_t>(rng()),
                    static_cast<std::uint8_t>(data.size()), data.data()};
    const std::vector<std::uint8_t> frame = BuildFrame(r);
    std::vector<std::uint8_t> out(DATAGRAM_BUFFER_SIZE);
    out.resize(BuildDatagram(frame.data(), frame.size(), kMac, out.data(), out.size()));
    return out;
}
} // namespace

// Random bytes of every length up to past the receive buffer, and valid datagrams with
// random damage (bit flips, cuts, stretches), through the whole receive path.
TEST(ReceivePath, SurvivesMalformedDatagrams)
{
    std::mt19937 rng(0x0E17A);
    for (int round = 0; round < 20000; ++round) {
        std::vector<std::uint8_t> bytes;
        // Rounds cycle through four input shapes: 0 is raw bytes, 1 is characters from 0x20 to
        // 0x60, and 2 and 3 are valid datagrams with possible damage.
        switch (round % 4) {
        case 0:
            bytes.resize(rng() % 300);
            for (auto& b : bytes)
                b = static_cast<std::uint8_t>(rng());
            break;
        case 1:  // text characters only, so that more of it decodes
            bytes.resize(rng() % 300);
            for (auto& b : bytes)
                b = static_cast<std::uint8_t>(0x20 + rng() % 0x41);
            break;
        default: {
            bytes = ValidDatagram(rng);
            // Damage 0 flips one bit and 1 cuts the datagram to any length, zero included. Damage
            // 2 inserts up to 199 printable bytes somewhere after the first byte, and 3 leaves the
            // datagram intact.
            const int damage = static_cast<int>(rng() % 4);
            if (damage == 0 && !bytes.empty())
                bytes[rng() % bytes.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
            else if (damage == 1)
                bytes.resize(rng() % (bytes.size() + 1));
            else if (damage == 2)
                bytes.insert(bytes.begin() + 1 + static_cast<long>(rng() % (bytes.size() - 1)),
                             rng() % 200, static_cast<std::uint8_t>(0x21 + rng() % 0x3F));
            break;
        }
        }
        ASSERT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0);
    }
}

TEST(ReceivePath, ValidDatagramsParse)
{
    // A fixed seed gives the same 500 datagrams on every run, and each must pass length check,
    // decode and parse with no damage.
    std::mt19937 rng(11);
    for (int round = 0; round < 500; ++round) {
        const std::vector<std::uint8_t> datagram = ValidDatagram(rng);
        std::size_t kept = 0;
        ASSERT_TRUE(KeptDatagramLength(datagram.size(), kept));
        ReceivedFrame frame;
        ASSERT_TRUE(DecodeKeptDatagram(datagram.data(), kept, frame));
        ReplyRecord reply;
        EXPECT_EQ(ParseFrame(frame.bytes, frame.length, reply), FrameStatus::Ok);
    }
}
