/*
 * Builds the fixed DT8 colour register block for one target gear as a byte vector.
 */
#include "link/core/DaliBlocks.h"

std::vector<std::uint8_t> Dt8RgbwBlock(std::uint8_t target)
{
    static constexpr std::uint16_t kValues[] = {0x0080, 0x0080, 0x00FE, 0x00FE, 0x00FE,
                                                0x00FE, 0x00FF, 0x00FF, 0x00E2};
    // 9 equals the number of values that follow and 18 their length in bytes.
    std::vector<std::uint8_t> data = {target, 0x70, 0x00, 9, 18};
    // Each value goes high byte first: 5 + 18 = 23 bytes.
    for (std::uint16_t v : kValues) {
        data.push_back(static_cast<std::uint8_t>(v >> 8));
        data.push_back(static_cast<std::uint8_t>(v & 0xFF));
    }
    return data;
}
