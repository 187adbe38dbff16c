#pragma once
// Register blocks written to DALI gear with CMD_WRITE_GEAR_REGISTERS.
#include <cstdint>
#include <vector>

// The DT8 colour block for `target`: [target, 0x70, 0x00, 9, 18] and nine 16-bit values,
// high byte first: control 0x0080, colour type 0x0080 (RGBWAF), R, G, B and W 0x00FE, A and
// F 0x00FF, then 0x00E2. 23 bytes.
std::vector<std::uint8_t> Dt8RgbwBlock(std::uint8_t target);
