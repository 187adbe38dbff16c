#pragma once
// CRC-16/MODBUS: initial value 0xFFFF, reflected polynomial 0xA001, no final XOR.
#include <cstddef>
#include <cstdint>

std::uint16_t Crc16UpdateByte(std::uint16_t crc, std::uint8_t byte);
std::uint16_t Crc16Update(std::uint16_t crc, const std::uint8_t* data, std::size_t length);
inline std::uint16_t Crc16(const std::uint8_t* data, std::size_t length)
{
    return Crc16Update(0xFFFF, data, length);
}
