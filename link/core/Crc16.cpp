#include "link/core/Crc16.h"

std::uint16_t Crc16UpdateByte(std::uint16_t crc, std::uint8_t byte)
{
    crc ^= byte;
    for (int i = 0; i < 8; ++i)
        crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
    return crc;
}

std::uint16_t Crc16Update(std::uint16_t crc, const std::uint8_t* data, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i)
        crc = Crc16UpdateByte(crc, data[i]);
    return crc;
}
