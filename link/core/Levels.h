#pragma once
// DALI level and colour-temperature conversions for display, with their fixed tables, and
// the status-cell colours.
#include <array>
#include <cstdint>

// Arc level shown as p percent, p = 0..100; entries 101..103 are 255. The values follow the
// DALI logarithmic dimming curve only roughly (the devices' own table).
inline constexpr std::array<std::uint8_t, 104> g_percentToArc = {
    0,   85,  110, 125, 136, 145, 150, 156, 161, 165,  // 0..9
    170, 173, 176, 179, 181, 185, 186, 189, 191, 193,  // 10..19
    195, 196, 198, 200, 201, 203, 204, 206, 207, 208,  // 20..29
    210, 211, 212, 213, 214, 215, 216, 217, 218, 219,  // 30..39
    220, 221, 222, 223, 224, 225, 226, 227, 227, 228,  // 40..49
    229, 229, 230, 230, 231, 232, 232, 233, 234, 234,  // 50..59
    235, 236, 237, 237, 238, 238, 239, 239, 240, 240,  // 60..69
    241, 241, 242, 242, 243, 243, 244, 244, 245, 245,  // 70..79
    246, 246, 247, 247, 248, 248, 248, 249, 249, 250,  // 80..89
    250, 250, 251, 251, 252, 252, 252, 253, 253, 253,  // 90..99
    254, 255, 255, 255,                                // 100, then 101..103
};

// Percent of arc level n on the DALI curve, 10^((n - 1) / (253 / 3) - 1) rounded to three
// decimals, indexed by arc level 0..254 (entry 0 is 0.0). Shown as " (%.3f" and "%)".
inline constexpr std::array<double, 255> g_arcLevelPercent = {
    0.000, 0.100, 0.103, 0.106, 0.109, 0.112, 0.115, 0.118, 0.121, 0.124,
    0.128, 0.131, 0.135, 0.139, 0.143, 0.147, 0.151, 0.155, 0.159, 0.163,
    0.168, 0.173, 0.177, 0.182, 0.187, 0.193, 0.198, 0.203, 0.209, 0.215,
    0.221, 0.227, 0.233, 0.240, 0.246, 0.253, 0.260, 0.267, 0.275, 0.282,
    0.290, 0.298, 0.306, 0.315, 0.324, 0.332, 0.342, 0.351, 0.361, 0.371,
    0.381, 0.392, 0.402, 0.414, 0.425, 0.437, 0.449, 0.461, 0.474, 0.487,
    0.501, 0.515, 0.529, 0.543, 0.559, 0.574, 0.590, 0.606, 0.623, 0.640,
    0.658, 0.676, 0.695, 0.714, 0.734, 0.754, 0.775, 0.796, 0.819, 0.841,
    0.864, 0.888, 0.913, 0.938, 0.964, 0.991, 1.018, 1.047, 1.076, 1.105,
    1.136, 1.167, 1.200, 1.233, 1.267, 1.302, 1.338, 1.375, 1.413, 1.452,
    1.492, 1.534, 1.576, 1.620, 1.665, 1.711, 1.758, 1.807, 1.857, 1.908,
    1.961, 2.015, 2.071, 2.128, 2.187, 2.248, 2.310, 2.374, 2.440, 2.507,
    2.577, 2.648, 2.721, 2.797, 2.874, 2.954, 3.035, 3.119, 3.206, 3.294,
    3.386, 3.479, 3.576, 3.675, 3.776, 3.881, 3.988, 4.099, 4.212, 4.329,
    4.449, 4.572, 4.698, 4.828, 4.962, 5.099, 5.240, 5.385, 5.535, 5.688,
    5.845, 6.007, 6.173, 6.344, 6.520, 6.700, 6.886, 7.076, 7.272, 7.473,
    7.680, 7.893, 8.111, 8.336, 8.567, 8.804, 9.047, 9.298, 9.555, 9.820,
    10.091, 10.371, 10.658, 10.953, 11.256, 11.568, 11.888, 12.217, 12.555, 12.902,
    13.260, 13.627, 14.004, 14.391, 14.790, 15.199, 15.620, 16.052, 16.496, 16.953,
    17.422, 17.905, 18.400, 18.909, 19.433, 19.971, 20.524, 21.092, 21.675, 22.275,
    22.892, 23.526, 24.177, 24.846, 25.534, 26.241, 26.967, 27.713, 28.480, 29.269,
    30.079, 30.911, 31.767, 32.646, 33.550, 34.479, 35.433, 36.414, 37.422, 38.457,
    39.522, 40.616, 41.740, 42.895, 44.083, 45.303, 46.557, 47.846, 49.170, 50.531,
    51.930, 53.367, 54.844, 56.362, 57.922, 59.526, 61.173, 62.866, 64.607, 66.395,
    68.233, 70.121, 72.062, 74.057, 76.107, 78.213, 80.378, 82.603, 84.889, 87.239,
    89.654, 92.135, 94.686, 97.307, 100.000,
};

// Colour-temperature steps in Kelvin: 2000, 2500 .. 7000.
inline constexpr std::array<std::uint32_t, 11> g_kelvinPresets = {
    2000, 2500, 3000, 3500, 4000, 4500, 5000, 5500, 6000, 6500, 7000,
};

// Colours as 0x00BBGGRR (red in the low byte).
using ColourRef = std::uint32_t;

// Background of a colour-temperature value, one per Kelvin step, indexed by KelvinToIndex;
// its text colour is the 24-bit complement.
inline constexpr std::array<ColourRef, 11> g_kelvinPresetColours = {
    0x00A0DA, 0xA2DDF1, 0xF7FCFF, 0xFFFFFF, 0xFFFFFF, 0xFCF8F3,
    0xFCF8DF, 0xEED7B7, 0xDFB376, 0xD1943E, 0xCB8A28,
};

// Status-cell backgrounds (the text stays black).
inline constexpr ColourRef g_okColour = 0x00FF00;        // "OK"
inline constexpr ColourRef g_lampFailColour = 0x00FFFF;  // "Lamp Failure"
inline constexpr ColourRef g_failColour = 0x0000FF;      // every other failure

// 0 -> 0; 1..85 -> 1; 255 -> 100; else the percent whose table level is nearest, a tie going
// to the lower percent.
std::uint8_t ArcLevelToPercent(std::uint8_t level);
// value > maximum -> 100; else value * 100 / maximum (integer division, maximum 0 taken as 1).
std::uint8_t ScaleToPercent(std::uint32_t value, std::uint32_t maximum);
// Arc level on the logarithmic DALI curve as 0..254: 0 -> 0; 254 and 255 -> 254; else
// trunc(x / 100 * 254), x = 10^((level - 1) / (253 / 3) - 1) in single precision.
std::uint8_t ArcLevelToLinear(std::uint8_t level);
// Index 0..9 of the nearest step 2000..6500 K: <= 2000 -> 0, >= 6500 -> 9, a tie going to the
// higher step.
std::uint8_t KelvinToIndex(std::uint32_t kelvin);

// Colour temperatures travel and are stored in mirek and are shown in Kelvin:
// 1000000 / value, integer division; 0 for 0 (which has no equivalent).
std::uint32_t KelvinToMirek(std::uint32_t kelvin);
std::uint32_t MirekToKelvin(std::uint32_t mirek);
