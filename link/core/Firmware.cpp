/*
 * Reads and builds firmware upload files and applies the per-block mask used when an image is
 * sent. Both masks are plain XOR, so FileMask and BlockMask each undo themselves, and each
 * scramble and de-scramble pair calls the same routine. ReadUpgradeFile checks the header, the
 * type and the length, then de-scrambles and checks the CRC over the plain image. BuildUpgradeFile
 * takes the CRC of the plain image first and then scrambles it.
 */
#include "link/core/Firmware.h"

#include "link/core/Crc16.h"

namespace {

// The file scramble table; the firmware files fix these values.
constexpr std::uint8_t FILE_TABLE[16] = {0x5A, 0x3C, 0x96, 0x0F, 0xE1, 0x47, 0xB8, 0x2D,
                                         0x71, 0xC4, 0x1E, 0x93, 0x6B, 0xD2, 0x08, 0xA5};
// The constants of the block key; the boot code of the devices fixes them.
constexpr std::uint8_t KEY_CONST_0 = 0x4E;
constexpr std::uint8_t KEY_CONST_1 = 0x91;
constexpr std::uint8_t KEY_CONST_2 = 0x3B;

std::size_t FileMask(const std::uint8_t* in, std::size_t length, std::uint8_t* out)
{
    for (std::size_t j = 0; j < length; ++j) {
        // m is the byte's place in the 16-byte table cycle. The term j * m, cut to a byte, ties
        // the mask to the absolute position: j = 17 gives m = 1 and the term 17.
        const std::uint64_t m = j % 16;
        out[j] = static_cast<std::uint8_t>(in[j] ^ FILE_TABLE[m] ^ static_cast<std::uint8_t>(j * m));
    }
    return length;
}

void BlockMask(std::uint8_t deviceType, std::uint32_t offset, const std::uint8_t* in, std::size_t count,
               std::uint8_t* out)
{
    // The key depends only on deviceType and offset, so both sides must use the same offset for a
    // block.
    const auto key = UpgradeBlockKey(deviceType, offset);
    for (std::size_t i = 0; i < count; ++i) {
        // d is the byte's place in its 4-byte key cycle and g is the start of that cycle. For i =
        // 6, d = 2 and g = 4, so the byte is XORed with key[2] and 8.
        const std::size_t d = i % 4;
        const std::size_t g = i - d;
        out[i] = static_cast<std::uint8_t>(in[i] ^ key[d] ^ static_cast<std::uint8_t>(d * g));
    }
}

} // namespace

std::size_t DescrambleUpgradeFile(const std::uint8_t* in, std::size_t length, std::uint8_t* out)
{
    return FileMask(in, length, out);
}

std::size_t ScrambleUpgradeFile(const std::uint8_t* in, std::size_t length, std::uint8_t* out)
{
    return FileMask(in, length, out);
}

std::array<std::uint8_t, 4> UpgradeBlockKey(std::uint8_t deviceType, std::uint32_t offset)
{
    std::array<std::uint8_t, 4> k{};
    // Each key byte chains from the complement of the one before it and takes in the offset's
    // bytes from high to low. Offset bits above 24 are dropped.
    k[0] = static_cast<std::uint8_t>(~deviceType ^ KEY_CONST_0);
    k[1] = static_cast<std::uint8_t>(((offset >> 16) & 0xFF) ^ static_cast<std::uint8_t>(~k[0]) ^ KEY_CONST_1);
    k[2] = static_cast<std::uint8_t>(((offset >> 8) & 0xFF) ^ static_cast<std::uint8_t>(~k[1]) ^ KEY_CONST_2);
    k[3] = static_cast<std::uint8_t>((offset & 0xFF) ^ static_cast<std::uint8_t>(~k[2]) ^ k[0]);
    return k;
}

void ScrambleUpgradeBlock(std::uint8_t deviceType, std::uint32_t offset, const std::uint8_t* in, std::size_t count,
                          std::uint8_t* out)
{
    BlockMask(deviceType, offset, in, count, out);
}

void DescrambleUpgradeBlock(std::uint8_t deviceType, std::uint32_t offset, const std::uint8_t* in,
                            std::size_t count, std::uint8_t* out)
{
    BlockMask(deviceType, offset, in, count, out);
}

UpgradeFileStatus ReadUpgradeFile(const std::uint8_t* file, std::size_t length,
                                  std::optional<std::uint8_t> expectedType, UpgradeImage& out)
{
    // Resets out, so every failure leaves an empty image. From the type check on, out still holds
    // the header's type and CRC bytes.
    out = UpgradeImage{};
    if (length < UPGRADE_FILE_HEADER_SIZE)
        return UpgradeFileStatus::TooShort;
    out.deviceType = file[0];
    out.crcHigh = file[2];
    out.crcLow = file[3];
    if (expectedType && file[0] != *expectedType)
        return UpgradeFileStatus::WrongDeviceType;
    // n is the scrambled image length; a 68-byte file gives n = 64, which is two blocks.
    const std::size_t n = length - UPGRADE_FILE_HEADER_SIZE;
    if (n == 0)
        return UpgradeFileStatus::EmptyImage;
    if (n % UPGRADE_BLOCK_SIZE != 0)
        return UpgradeFileStatus::LengthNotMultipleOf32;
    // n is already a multiple of 32 here, so the largest image taken is 0xFFFFE0 bytes.
    if (n > UPGRADE_IMAGE_MAX)
        return UpgradeFileStatus::TooLong;
    out.image.resize(n);
    DescrambleUpgradeFile(file + UPGRADE_FILE_HEADER_SIZE, n, out.image.data());
    const std::uint16_t crc = Crc16(out.image.data(), n);
    // The CRC covers the de-scrambled bytes, with file byte 2 as the high byte. A mismatch clears
    // the image, so out never keeps an image that failed the check.
    if (crc != ((static_cast<std::uint16_t>(file[2]) << 8) | file[3])) {
        out.image.clear();
        return UpgradeFileStatus::CrcMismatch;
    }
    return UpgradeFileStatus::Ok;
}

std::vector<std::uint8_t> BuildUpgradeFile(std::uint8_t deviceType, const std::vector<std::uint8_t>& image)
{
    std::vector<std::uint8_t> file(UPGRADE_FILE_HEADER_SIZE + image.size());
    // The CRC is taken over the plain image, which is what ReadUpgradeFile checks after
    // de-scrambling.
    const std::uint16_t crc = Crc16(image.data(), image.size());
    file[0] = deviceType;
    // Byte 1 is written as zero, and ReadUpgradeFile never reads it.
    file[1] = 0;
    file[2] = static_cast<std::uint8_t>(crc >> 8);
    file[3] = static_cast<std::uint8_t>(crc & 0xFF);
    ScrambleUpgradeFile(image.data(), image.size(), file.data() + UPGRADE_FILE_HEADER_SIZE);
    return file;
}
