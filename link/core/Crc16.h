#pragma once
// CRC-16/MODBUS: initial value 0xFFFF, reflected polynomial 0xA001, no final XOR.
// Check value: 0x4B37 for the nine characters "123456789".
//
// Used by the device link (frames), the firmware files and Brivane's packets. Callers seed
// 0xFFFF; a frame carries the result low byte first, a firmware file high byte first.
#include <cstddef>
#include <cstdint>

inline constexpr std::uint16_t CRC16_SEED = 0xFFFF;

std::uint16_t Crc16UpdateByte(std::uint16_t crc, std::uint8_t byte);
// A 16-bit word fed low byte first, then high byte: the same as feeding the two bytes of an
// address as they travel in a frame.
std::uint16_t Crc16UpdateWord(std::uint16_t crc, std::uint16_t word);
std::uint16_t Crc16Update(std::uint16_t crc, const std::uint8_t* data, std::size_t length);
inline std::uint16_t Crc16(const std::uint8_t* data, std::size_t length)
{
    return Crc16Update(CRC16_SEED, data, length);
}
