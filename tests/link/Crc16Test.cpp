/*
 * Checks the table-driven CRC-16 routines (seed 0xFFFF, reflected 0xA001) against the check value
 * of "123456789", two real frames and a reference that works one bit at a time. It also shows that
 * feeding a 16-bit word gives the same CRC as feeding its low byte and then its high byte.
 */
#include "link/core/Crc16.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {
// Straight from the definition: shift one bit at a time, reflected polynomial 0xA001.
std::uint16_t BitwiseCrc(const std::vector<std::uint8_t>& bytes, std::uint16_t crc = 0xFFFF)
{
    for (std::uint8_t b : bytes) {
        for (int bit = 0; bit < 8; ++bit) {
            // Comparing bit `bit` of the byte with the CRC's low bit is the same as xoring the
            // whole byte in first and then shifting eight times.
            const bool lsb = ((crc ^ (b >> bit)) & 1) != 0;
            crc >>= 1;
            if (lsb)
                crc ^= 0xA001;
        }
    }
    return crc;
}
} // namespace

TEST(Crc16, CheckValue)
{
    const char* text = "123456789";
    EXPECT_EQ(Crc16(reinterpret_cast<const std::uint8_t*>(text), std::strlen(text)), 0x4B37);
    // An empty update returns the seed unchanged, so this also shows that CRC16_SEED is 0xFFFF.
    EXPECT_EQ(Crc16Update(CRC16_SEED, nullptr, 0), 0xFFFF);
}

TEST(Crc16, FrameExamples)
{
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::uint16_t crc;
    } cases[] = {
        // status-poll broadcast: CRC bytes 78 A1 (low first)
        {{0x7F, 0x3F, 0x70, 0x3F, 0x36, 0x02, 0xFF, 0xFF}, 0xA178},
        // version read of bus 1's bus controller: CRC bytes 07 69
        {{0x7E, 0x01, 0x70, 0x3F, 0x26, 0x00}, 0x6907},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Crc16(c.bytes.data(), c.bytes.size()), c.crc);
        EXPECT_EQ(BitwiseCrc(c.bytes), c.crc);
    }
}

TEST(Crc16, AgreesWithBitwiseDefinition)
{
    for (unsigned b = 0; b < 256; ++b) {
        for (std::uint16_t seed : {0xFFFF, 0x0000, 0x1234, 0x8001}) {
            ASSERT_EQ(Crc16UpdateByte(seed, static_cast<std::uint8_t>(b)),
                      BitwiseCrc({static_cast<std::uint8_t>(b)}, seed))
                << "byte " << b << " seed " << seed;
        }
    }
    // A fixed seed makes the random lengths (0 to 299, empty included) and the random bytes the
    // same on every run.
    std::mt19937 rng(20240501);
    for (int round = 0; round < 200; ++round) {
        std::vector<std::uint8_t> bytes(rng() % 300);
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(rng());
        ASSERT_EQ(Crc16(bytes.data(), bytes.size()), BitwiseCrc(bytes));
    }
}

TEST(Crc16, WordIsLowByteThenHighByte)
{
    for (std::uint16_t word : {0x0000, 0x3F70, 0x017E, 0x3F7F, 0xFFFF, 0x00FF, 0xFF00}) {
        const std::uint8_t asSent[] = {static_cast<std::uint8_t>(word & 0xFF),
                                       static_cast<std::uint8_t>(word >> 8)};
        // A word is fed low byte first, the order in which frames carry their addresses.
        EXPECT_EQ(Crc16UpdateWord(0xFFFF, word), Crc16Update(0xFFFF, asSent, 2)) << word;
    }
    // Feeding the two addresses as words gives the same CRC as the frame bytes in order.
    std::uint16_t crc = Crc16UpdateWord(0xFFFF, 0x017E);
    crc = Crc16UpdateWord(crc, 0x3F70);
    crc = Crc16UpdateByte(crc, 0x26);
    crc = Crc16UpdateByte(crc, 0x00);
    // 0x017E and 0x3F70 are the destination and source of the version-read frame, so feeding them
    // as words must give that frame's CRC.
    EXPECT_EQ(crc, 0x6907);
}
