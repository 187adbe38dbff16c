/*
 * Computes CRC-16/MODBUS with a 256-entry table that is built at compile time. Crc16Update and
 * Crc16UpdateWord both feed Crc16UpdateByte, so all three can advance one running register in any
 * mix.
 */
#include "link/core/Crc16.h"

#include <array>

namespace {
// The register after eight zero bits fed into register value i (0..255): the byte table of
// the reflected polynomial 0xA001.
constexpr std::array<std::uint16_t, 256> MakeByteTable()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001u : crc >> 1;
        table[i] = static_cast<std::uint16_t>(crc);
    }
    return table;
}
constexpr std::array<std::uint16_t, 256> kByteTable = MakeByteTable();
} // namespace

std::uint16_t Crc16UpdateByte(std::uint16_t crc, std::uint8_t byte)
{
    // The low register byte XOR the input picks the table entry, and the high byte shifts down
    // into the low byte. For example, crc 0xFFFF with byte 0x00 gives index 0xFF.
    return static_cast<std::uint16_t>((crc >> 8) ^ kByteTable[(crc ^ byte) & 0xFF]);
}

std::uint16_t Crc16UpdateWord(std::uint16_t crc, std::uint16_t word)
{
    crc = Crc16UpdateByte(crc, static_cast<std::uint8_t>(word & 0xFF));
    return Crc16UpdateByte(crc, static_cast<std::uint8_t>(word >> 8));
}

std::uint16_t Crc16Update(std::uint16_t crc, const std::uint8_t* data, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i)
        crc = Crc16UpdateByte(crc, data[i]);
    return crc;
}
