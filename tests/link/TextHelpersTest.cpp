#include "link/core/TextHelpers.h"

#include <gtest/gtest.h>

#include <vector>

TEST(TextHelpers, MaskValueToText)
{
    EXPECT_EQ(MaskValueToText("255", 65535), "255");
    EXPECT_EQ(MaskValueToText("65535", 65535), "MASK");
    EXPECT_EQ(MaskValueToText("255", 255), "MASK");
    EXPECT_EQ(MaskValueToText("65535", 255), "65535");
    EXPECT_EQ(MaskValueToText("254", 255), "254");
    EXPECT_EQ(MaskValueToText(" 255", 255), " 255");
}

TEST(TextHelpers, MaskTextToValue)
{
    struct Case {
        const char* text;
        int mask;
        int value;
    } cases[] = {
        {"MASK", 255, 255},  {"mask", 255, 255},   {"Mask", 0xFFFF, 0xFFFF}, {"MAsk", 255, 0},
        {"mASK", 255, 0},    {"300", 255, 44},     {"254", 255, 254},        {"", 255, 0},
        {"abc", 255, 0},     {" 12x", 255, 12},    {"-1", 255, 255},         {"+7", 255, 7},
        {"99999999999999", 0xFFFF, 0x7FFFFFFF & 0xFFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MaskTextToValue(c.text, c.mask), c.value) << c.text;
}

TEST(TextHelpers, HexDigitValue)
{
    for (char c = '0'; c <= '9'; ++c)
        EXPECT_EQ(HexDigitValue(c), c - '0');
    for (char c = 'A'; c <= 'F'; ++c) {
        EXPECT_EQ(HexDigitValue(c), c - 'A' + 10);
        EXPECT_EQ(HexDigitValue(static_cast<char>(c + 32)), c - 'A' + 10);
    }
    for (char c : {'G', 'g', ' ', '\0', 'x', '/', ':', '@', '`'})
        EXPECT_EQ(HexDigitValue(c), 0xFF) << int(c);
    EXPECT_EQ(HexDigitValue(static_cast<char>(0xC1)), 0xFF);
}

TEST(TextHelpers, HexTextToBytes)
{
    struct Case {
        const char* text;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"A5 0F 7", {0xA5, 0x0F}},
        {"A5G0", {0xA5}},
        {" 5a", {0x5A}},
        {"", {}},
        {"A50F", {0xA5, 0x0F}},
        {"A5 0F", {0xA5, 0x0F}},
        {"A 5", {}},  // a blank inside a pair ends the conversion
        {"  7e01703f2600", {0x7E, 0x01, 0x70, 0x3F, 0x26, 0x00}},
        {"12   ", {0x12}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> out(32, 0xEE);
        const std::size_t n = HexTextToBytes(c.text, out.data(), out.size());
        out.resize(n);
        EXPECT_EQ(out, c.bytes) << '"' << c.text << '"';
    }
}

TEST(TextHelpers, HexTextToBytesStopsAtCapacity)
{
    std::uint8_t out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(HexTextToBytes("01 02 03", out, 2), 2u);
    EXPECT_EQ(out[0], 0x01);
    EXPECT_EQ(out[1], 0x02);
    EXPECT_EQ(out[2], 0xEE);
    EXPECT_EQ(HexTextToBytes("0102", out, 2), 2u);  // exactly at capacity
    EXPECT_EQ(HexTextToBytes("01", out, 0), 0u);
    EXPECT_EQ(HexTextToBytes("01", nullptr, 0), 0u);
}
