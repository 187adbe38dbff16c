#pragma once
// The registers of a controller's DALI gear as the link addresses them: the low byte of a
// register address; values are 16 bits, so registers are two numbers apart.
#include <cstdint>

namespace dali {

inline constexpr std::uint8_t REG_COMMAND = 0;        // DALI command to the target
inline constexpr std::uint8_t REG_STORE_SCENE = 4;    // store the actual level as scene n
inline constexpr std::uint8_t REG_SCENE_0 = 12;       // 12 + 2n: level of scene n
inline constexpr std::uint8_t REG_MAX_LEVEL = 46;
inline constexpr std::uint8_t REG_MIN_LEVEL = 48;
inline constexpr std::uint8_t REG_POWER_ON_LEVEL = 50;
inline constexpr std::uint8_t REG_FAILURE_LEVEL = 52;
inline constexpr std::uint8_t REG_FADE_TIME = 54;
inline constexpr std::uint8_t REG_FADE_RATE = 56;
inline constexpr std::uint8_t REG_VERSION = 68;
inline constexpr std::uint8_t REG_GROUPS = 72;
inline constexpr std::uint8_t REG_STATUS = 74;
inline constexpr std::uint8_t REG_GEAR_SCAN = 92;
inline constexpr std::uint8_t REG_RGBWAF_CONTROL = 112;
inline constexpr std::uint8_t REG_COLOUR_TYPE = 114;
inline constexpr std::uint8_t REG_COLOUR_VALUE = 116;  // mirek or red; 118.. green, blue, white
inline constexpr std::uint8_t REG_DT8_COMMAND = 128;
inline constexpr std::uint8_t REG_DT8_SELECT = 0x84;
inline constexpr std::uint8_t REG_DT8_VALUE = 0x86;

} // namespace dali
