/*
 * Fixes the level tables and conversions. These are the percent-to-arc table and its reverse by
 * nearest entry, the logarithmic arc-to-percent curve, scaling any value to a percent, arc level
 * to linear, and the colour-temperature presets with their kelvin and mirek conversions.
 */
#include "link/core/Levels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

TEST(Levels, PercentToArcTable)
{
    // One entry for each percent from 0 to 100, plus three more that hold 255.
    EXPECT_EQ(g_percentToArc.size(), 104u);
    EXPECT_EQ(g_percentToArc[0], 0);
    EXPECT_EQ(g_percentToArc[1], 85);
    EXPECT_EQ(g_percentToArc[25], 203);
    EXPECT_EQ(g_percentToArc[50], 229);
    EXPECT_EQ(g_percentToArc[75], 243);
    EXPECT_EQ(g_percentToArc[100], 254);
    for (int p = 101; p < 104; ++p)
        EXPECT_EQ(g_percentToArc[p], 255);
    for (int p = 1; p <= 100; ++p)
        EXPECT_GE(g_percentToArc[p], g_percentToArc[p - 1]) << p;
}

TEST(Levels, ArcLevelPercentTable)
{
    EXPECT_EQ(g_arcLevelPercent[0], 0.0);
    EXPECT_EQ(g_arcLevelPercent[1], 0.1);
    EXPECT_EQ(g_arcLevelPercent[254], 100.0);
    for (int n = 1; n <= 254; ++n) {
        // Level n sits on the curve 10^((n-1)/(253/3) - 1) percent: level 1 gives 0.1 and level
        // 254 gives 10^2 = 100.
        const double x = std::pow(10.0, (n - 1) / (253.0 / 3.0) - 1.0);
        EXPECT_NEAR(g_arcLevelPercent[n], x, 0.0005 + 1e-12) << n;
        // Each entry is that value rounded to three decimals, hence the bound of half a
        // thousandth.
        EXPECT_EQ(g_arcLevelPercent[n], std::round(x * 1000.0) / 1000.0) << n;
    }
}

TEST(Levels, ArcLevelToPercentCases)
{
    struct Case {
        int level;
        int percent;
    } cases[] = {
        {0, 0},    {1, 1},    {85, 1},   {86, 1},   {97, 1},   {98, 2},  {110, 2},
        {227, 47}, {228, 49}, {229, 50}, {254, 100}, {255, 100}, {253, 97}, {248, 84},
        {153, 6},  // halfway between 150 (6 %) and 156 (7 %): the lower percent
    };
    // Levels 1 to 85 give 1 % (85 is the 1 % entry), 0 gives 0, and 255 is read as 100.
    for (const Case& c : cases)
        EXPECT_EQ(ArcLevelToPercent(static_cast<std::uint8_t>(c.level)), c.percent) << c.level;
}

TEST(Levels, ArcLevelToPercentIsTheNearestTableEntry)
{
    // For every level above 85 (but 255): the result's table entry is at least as near as any
    // other entry, and among equally near entries the lowest percent wins.
    for (int level = 86; level <= 254; ++level) {
        int best = -1;
        int bestDistance = 1000;
        for (int p = 0; p <= 100; ++p) {
            const int d = std::abs(g_percentToArc[p] - level);
            // The strict < keeps the first, lowest percent when two entries are equally near.
            if (d < bestDistance) {
                bestDistance = d;
                best = p;
            }
        }
        // An exact hit is the first percent with that level.
        EXPECT_EQ(ArcLevelToPercent(static_cast<std::uint8_t>(level)), best) << level;
    }
}

TEST(Levels, ScaleToPercent)
{
    struct Case {
        std::uint32_t value, maximum;
        int percent;
    } cases[] = {
        {50, 0, 100}, {0, 0, 0}, {128, 255, 50}, {255, 255, 100}, {256, 255, 100},
        {1, 3, 33}, {0xFFFFFFFF, 0xFFFFFFFF, 100}, {0x7FFFFFFF, 0xFFFFFFFF, 49},
    };
    // A maximum of 0 gives 100 for any nonzero value, and values above the maximum give 100.
    // 0x7FFFFFFF out of 0xFFFFFFFF is just under half and gives 49, so the result is truncated,
    // not rounded; full 32-bit inputs still give 100.
    for (const Case& c : cases)
        EXPECT_EQ(ScaleToPercent(c.value, c.maximum), c.percent) << c.value << "/" << c.maximum;
}

TEST(Levels, ArcLevelToLinear)
{
    struct Case {
        int level;
        int linear;
    } cases[] = {
        {0, 0}, {1, 0}, {85, 2}, {128, 8}, {170, 25}, {200, 58}, {253, 247}, {254, 254}, {255, 254},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArcLevelToLinear(static_cast<std::uint8_t>(c.level)), c.linear) << c.level;
    // Between its two ends the mapping never falls as the level rises.
    for (int level = 2; level <= 255; ++level)
        EXPECT_GE(ArcLevelToLinear(static_cast<std::uint8_t>(level)),
                  ArcLevelToLinear(static_cast<std::uint8_t>(level - 1)))
            << level;
}

TEST(Levels, KelvinPresets)
{
    for (std::size_t i = 0; i < g_kelvinPresets.size(); ++i)
        EXPECT_EQ(g_kelvinPresets[i], 2000 + 500 * i);
    EXPECT_EQ(g_kelvinPresetColours.size(), 11u);
    EXPECT_EQ(g_kelvinPresetColours[0], 0x00A0DAu);
    EXPECT_EQ(g_kelvinPresetColours[10], 0xCB8A28u);
    EXPECT_EQ(g_okColour, 0x00FF00u);
    EXPECT_EQ(g_lampFailColour, 0x00FFFFu);
    EXPECT_EQ(g_failColour, 0x0000FFu);
}

TEST(Levels, KelvinToIndex)
{
    struct Case {
        std::uint32_t kelvin;
        int index;
    } cases[] = {
        {0, 0},    {2000, 0}, {2249, 0}, {2250, 1}, {2251, 1}, {2500, 1}, {4000, 4},
        {4249, 4}, {4250, 5}, {6249, 8}, {6250, 9}, {6400, 9}, {6500, 9}, {7000, 9}, {100000, 9},
    };
    // Presets are 500 K apart and the nearest one wins, with a tie going up: 2250 is halfway and
    // gives index 1. Anything below 2000 gives 0, and 6250 or more gives 9.
    for (const Case& c : cases)
        EXPECT_EQ(KelvinToIndex(c.kelvin), c.index) << c.kelvin;
}

TEST(Levels, KelvinAndMirek)
{
    // Mirek is 1 000 000 divided by kelvin, truncated: 2700 K gives 370, and 370 back gives 2702,
    // not 2700. Zero maps to zero in both directions.
    EXPECT_EQ(KelvinToMirek(4000), 250u);
    EXPECT_EQ(KelvinToMirek(2000), 500u);
    EXPECT_EQ(KelvinToMirek(2700), 370u);
    EXPECT_EQ(KelvinToMirek(0), 0u);
    EXPECT_EQ(MirekToKelvin(250), 4000u);
    EXPECT_EQ(MirekToKelvin(370), 2702u);
    EXPECT_EQ(MirekToKelvin(0), 0u);
    EXPECT_EQ(MirekToKelvin(65535), 15u);
}
