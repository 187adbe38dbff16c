// The ".upda" file primitives of the link core, as Brivane and the simulator use them.
#include "link/core/Crc16.h"
#include "link/core/Firmware.h"
#include "tools/devsim/SetupPortSim.h"

#include <gtest/gtest.h>

#include <vector>

// A 96-byte image plus a 4-byte header gives the 100 bytes asserted here. Byte 0 carries the
// device type and bytes 2 and 3 the CRC of the unscrambled image. The rest holds the image in
// scrambled form.
TEST(FirmwareFile, BuiltFileReadsBackToItsImage)
{
    const auto image = devsim::SetupPortSim::MakeImage(96, 3);
    const auto file = BuildUpgradeFile(0xB1, image);
    ASSERT_EQ(file.size(), 100u);
    EXPECT_EQ(file[0], 0xB1);
    const std::uint16_t crc = Crc16(image.data(), image.size());
    EXPECT_EQ(file[2], crc >> 8) << "CRC goes high byte first";
    EXPECT_EQ(file[3], crc & 0xFF);
    EXPECT_NE(std::vector<std::uint8_t>(file.begin() + 4, file.end()), image) << "the payload is scrambled";

    UpgradeImage out;
    ASSERT_EQ(ReadUpgradeFile(file.data(), file.size(), std::uint8_t{0xB1}, out), UpgradeFileStatus::Ok);
    EXPECT_EQ(out.image, image);
    EXPECT_EQ(out.crcHigh, file[2]);
    EXPECT_EQ(out.crcLow, file[3]);
    // With no expected type given, the same file is accepted as well.
    ASSERT_EQ(ReadUpgradeFile(file.data(), file.size(), std::nullopt, out), UpgradeFileStatus::Ok);
}

TEST(FirmwareFile, FileScrambleDependsOnThePositionAndUndoesItself)
{
    std::vector<std::uint8_t> zeros(64, 0), scrambled(64), back(64);
    // All-zero input makes every output byte come from the position alone. The return value is the
    // count of bytes written, here the whole buffer.
    EXPECT_EQ(ScrambleUpgradeFile(zeros.data(), zeros.size(), scrambled.data()), 64u);
    // Same input byte, positions 16 apart: the table repeats but j * (j mod 16) does not.
    EXPECT_NE(scrambled[1], scrambled[17]);
    // Position 0 and 16 have j mod 16 = 0: only the table applies.
    EXPECT_EQ(scrambled[0], scrambled[16]);
    // Descrambling the 64 scrambled bytes from position 0 restores the zeros, so the two calls
    // undo each other over a whole buffer.
    EXPECT_EQ(DescrambleUpgradeFile(scrambled.data(), scrambled.size(), back.data()), 64u);
    EXPECT_EQ(back, zeros);
}

TEST(FirmwareFile, BlockKeyIsAChainOverTypeAndOffset)
{
    // key1 = off[23..16] ^ ~key0 ^ c1, key2 = off[15..8] ^ ~key1 ^ c2, key3 = off[7..0] ^ ~key2 ^ key0:
    // whatever the inputs, the derived constants must not move.
    const auto k = UpgradeBlockKey(0x00, 0);
    // With type 0 and offset 0 the formulas reduce to key0 = 0xFF ^ c0, key1 = ~key0 ^ c1 and key2
    // = ~key1 ^ c2. That lets the three constants be solved from this one key and then held fixed
    // for every other input.
    const std::uint8_t c0 = static_cast<std::uint8_t>(k[0] ^ 0xFF);
    const std::uint8_t c1 = static_cast<std::uint8_t>(k[1] ^ static_cast<std::uint8_t>(~k[0]));
    const std::uint8_t c2 = static_cast<std::uint8_t>(k[2] ^ static_cast<std::uint8_t>(~k[1]));
    // The grid pairs extreme and middle types with offsets up to 0xFFFFE0, the last 32-byte
    // boundary below 2^24, so every offset byte is exercised.
    for (std::uint8_t type : {0x00, 0xA1, 0xB1, 0xFF}) {
        for (std::uint32_t offset : {0u, 32u, 0x1234E0u, 0xFFFFE0u}) {
            const auto key = UpgradeBlockKey(type, offset);
            EXPECT_EQ(key[0], static_cast<std::uint8_t>(~type ^ c0));
            EXPECT_EQ(key[1], static_cast<std::uint8_t>(((offset >> 16) & 0xFF) ^ static_cast<std::uint8_t>(~key[0]) ^ c1));
            EXPECT_EQ(key[2], static_cast<std::uint8_t>(((offset >> 8) & 0xFF) ^ static_cast<std::uint8_t>(~key[1]) ^ c2));
            EXPECT_EQ(key[3], static_cast<std::uint8_t>((offset & 0xFF) ^ static_cast<std::uint8_t>(~key[2]) ^ key[0]));
        }
    }
}

TEST(FirmwareFile, BlockScrambleWorksInGroupsOfFourAndUndoesItself)
{
    const auto block = devsim::SetupPortSim::MakeImage(32, 9);
    std::uint8_t out[32], back[32];
    ScrambleUpgradeBlock(0xB1, 0x000140, block.data(), 32, out);
    const auto key = UpgradeBlockKey(0xB1, 0x000140);
    for (int i = 0; i < 32; ++i) {
        const int d = i % 4, g = i - d;
        // Byte i is XORed with key[i mod 4] and with d times the start of its four-byte group. For
        // example, i = 6 gives d = 2, g = 4 and the mask key[2] ^ 8. The largest product, at i =
        // 31, is 3 * 28 = 84.
        EXPECT_EQ(out[i] ^ block[i], key[d] ^ static_cast<std::uint8_t>(d * g)) << i;
    }
    DescrambleUpgradeBlock(0xB1, 0x000140, out, 32, back);
    EXPECT_EQ(std::vector<std::uint8_t>(back, back + 32), block);
    // Another offset or type gives another block.
    std::uint8_t other[32];
    // 0x160 is the 32-byte block right after 0x140.
    ScrambleUpgradeBlock(0xB1, 0x000160, block.data(), 32, other);
    EXPECT_NE(std::vector<std::uint8_t>(other, other + 32), std::vector<std::uint8_t>(out, out + 32));
    ScrambleUpgradeBlock(0xB2, 0x000140, block.data(), 32, other);
    EXPECT_NE(std::vector<std::uint8_t>(other, other + 32), std::vector<std::uint8_t>(out, out + 32));
}

TEST(FirmwareFile, ChecksInTheOrderTheUpgradesReportThem)
{
    const auto good = BuildUpgradeFile(0xB1, devsim::SetupPortSim::MakeImage(64, 1));
    auto badCrc = good;
    badCrc[3] ^= 0x01;
    // This file is wrong in both type and length, yet it reports the type. So the type check must
    // come before the multiple-of-32 check.
    auto wrongTypeAndLength = BuildUpgradeFile(0xB2, devsim::SetupPortSim::MakeImage(996, 1));
    // Here 996 image bytes plus the 4-byte header give the 1000-byte file. 996 is not a multiple
    // of 32, so the length check fails.
    const auto notMultiple = BuildUpgradeFile(0xB1, devsim::SetupPortSim::MakeImage(996, 1)); // a 1000-byte file
    const auto empty = BuildUpgradeFile(0xB1, {});
    // Three bytes cannot hold the 4-byte header, so the file is refused before any other check.
    const std::vector<std::uint8_t> three = {0xB1, 0, 0};
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        UpgradeFileStatus status;
    } cases[] = {
        {"good", good, UpgradeFileStatus::Ok},
        {"CRC", badCrc, UpgradeFileStatus::CrcMismatch},
        {"type before length", wrongTypeAndLength, UpgradeFileStatus::WrongDeviceType},
        {"996 image bytes", notMultiple, UpgradeFileStatus::LengthNotMultipleOf32},
        {"header only", empty, UpgradeFileStatus::EmptyImage},
        {"no header", three, UpgradeFileStatus::TooShort},
    };
    for (const auto& c : cases) {
        UpgradeImage out;
        EXPECT_EQ(ReadUpgradeFile(c.file.data(), c.file.size(), std::uint8_t{0xB1}, out), c.status) << c.what;
        // A refused file must leave the output image empty, not partly filled.
        if (c.status != UpgradeFileStatus::Ok) {
            EXPECT_TRUE(out.image.empty()) << c.what;
        }
    }
}

TEST(FirmwareFile, ImageLongerThanTwentyFourBitsIsRefused)
{
    // The image part alone is 0x1000000 bytes, one more than a 24-bit count can hold. With no
    // expected type, the length limit is what decides the status.
    std::vector<std::uint8_t> file(UPGRADE_FILE_HEADER_SIZE + 0x1000000, 0);
    file[0] = 0xB1;
    UpgradeImage out;
    EXPECT_EQ(ReadUpgradeFile(file.data(), file.size(), std::nullopt, out), UpgradeFileStatus::TooLong);
}
