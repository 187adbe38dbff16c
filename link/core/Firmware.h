#pragma once
// Firmware files (".upda") and the two scrambling steps of a firmware upload.
//
// File layout: byte 0 the device type the image is for, byte 1 not read, bytes 2-3 the
// CRC-16/MODBUS of the de-scrambled image (high byte first), bytes 4.. the image,
// scrambled with the file scramble, a multiple of 32 bytes.
//
// Before it is sent, each 32-byte block of the de-scrambled image is scrambled again with
// a key made from the device type and the block's 24-bit offset. Both scrambles are XOR
// masks, so each one undoes itself: the same routine scrambles and de-scrambles.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

constexpr std::size_t UPGRADE_FILE_HEADER_SIZE = 4;
constexpr std::size_t UPGRADE_BLOCK_SIZE = 32;
// The frames carry lengths and offsets in 24 bits.
constexpr std::size_t UPGRADE_IMAGE_MAX = 0xFFFFFF;

// De-scrambles the payload of a file (bytes 4 to the end) into out; returns length.
std::size_t DescrambleUpgradeFile(const std::uint8_t* in, std::size_t length, std::uint8_t* out);
// The file maker's side: the same mask.
std::size_t ScrambleUpgradeFile(const std::uint8_t* in, std::size_t length, std::uint8_t* out);

// The 4-byte key of the block at offset (24 bits) for a device type.
std::array<std::uint8_t, 4> UpgradeBlockKey(std::uint8_t deviceType, std::uint32_t offset);
// Scrambles count (32) image bytes of the block at offset for sending.
void ScrambleUpgradeBlock(std::uint8_t deviceType, std::uint32_t offset, const std::uint8_t* in,
                          std::size_t count, std::uint8_t* out);
// The receiver's side: the same mask.
void DescrambleUpgradeBlock(std::uint8_t deviceType, std::uint32_t offset, const std::uint8_t* in,
                            std::size_t count, std::uint8_t* out);

enum class UpgradeFileStatus {
    Ok,
    TooShort,               // fewer than 4 bytes: no header
    WrongDeviceType,        // byte 0 is not the expected type
    EmptyImage,             // no image bytes
    LengthNotMultipleOf32,
    TooLong,                // more image bytes than 24 bits can count
    CrcMismatch,            // CRC of the de-scrambled image differs from bytes 2-3
};

struct UpgradeImage {
    std::uint8_t deviceType = 0;
    std::uint8_t crcHigh = 0;  // file byte 2
    std::uint8_t crcLow = 0;   // file byte 3
    std::vector<std::uint8_t> image;  // de-scrambled
};

// Checks a whole file in the order the upgrades report it (type, length, CRC) and
// de-scrambles its image. Without an expected type any type is taken.
UpgradeFileStatus ReadUpgradeFile(const std::uint8_t* file, std::size_t length,
                                  std::optional<std::uint8_t> expectedType, UpgradeImage& out);

// A complete file for the image (its length should be a multiple of 32).
std::vector<std::uint8_t> BuildUpgradeFile(std::uint8_t deviceType, const std::vector<std::uint8_t>& image);
