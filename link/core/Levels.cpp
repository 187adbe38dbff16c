/*
 * Converts DALI arc levels, raw scale values and colour temperatures into display values, using
 * the fixed tables of Levels.h. Percent is found as the nearest table entry, the linear level
 * comes from the curve formula, and the Kelvin step is the nearest preset.
 */
#include "link/core/Levels.h"

#include <cmath>

std::uint8_t ArcLevelToPercent(std::uint8_t level)
{
    if (level == 0)
        return 0;
    if (level <= 85)
        return 1;
    if (level == 255)
        return 100;
    // 86..254: entry 100 is 254, so the search ends within 2..100.
    unsigned p = 1;
    // The loop stops at the first entry not below level. For example, level 200 stops at p = 23,
    // whose entry is exactly 200.
    while (p < 100 && g_percentToArc[p] < level)
        ++p;
    const unsigned entry = g_percentToArc[p];
    if (entry == level)
        return static_cast<std::uint8_t>(p);
    const unsigned below = g_percentToArc[p - 1];
    // A tie goes to the lower percent. For example, level 153 lies between entry 6 (150) and entry
    // 7 (156); 3 >= 3, so the result is 6.
    if (entry - level >= level - below)
        return static_cast<std::uint8_t>(p - 1);
    return static_cast<std::uint8_t>(p);
}

std::uint8_t ScaleToPercent(std::uint32_t value, std::uint32_t maximum)
{
    if (value > maximum)
        return 100;
    const std::uint64_t divisor = maximum == 0 ? 1 : maximum;
    return static_cast<std::uint8_t>(std::uint64_t{value} * 100 / divisor);
}

std::uint8_t ArcLevelToLinear(std::uint8_t level)
{
    if (level == 0)
        return 0;
    if (level >= 254)
        return 254;
    // The exponent runs from -1 at level 1 to 2 at level 254, so x is a percent from 0.1 to 100.
    // For example, at level 1, x = 0.1, and 0.1 / 100 * 254 = 0.254, which truncates to 0.
    const float x = static_cast<float>(std::pow(10.0, (level - 1) / (253.0 / 3.0) - 1.0));
    return static_cast<std::uint8_t>(x / 100.0f * 254.0f);
}

std::uint8_t KelvinToIndex(std::uint32_t kelvin)
{
    if (kelvin <= g_kelvinPresets[0])
        return 0;
    if (kelvin >= g_kelvinPresets[9])
        return 9;
    unsigned s = 1;
    // This ends because kelvin is below preset 9 here, so s stays at most 9.
    while (kelvin >= g_kelvinPresets[s])
        ++s;
    // preset[s - 1] <= kelvin < preset[s]; nearer the lower one goes down, a tie goes up.
    if (kelvin - g_kelvinPresets[s - 1] < g_kelvinPresets[s] - kelvin)
        return static_cast<std::uint8_t>(s - 1);
    return static_cast<std::uint8_t>(s);
}

std::uint32_t KelvinToMirek(std::uint32_t kelvin)
{
    return kelvin == 0 ? 0 : 1000000u / kelvin;
}

std::uint32_t MirekToKelvin(std::uint32_t mirek)
{
    return mirek == 0 ? 0 : 1000000u / mirek;
}
