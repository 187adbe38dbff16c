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

// The cut at a byte limit of both encodings, as the settings reads (UTF-8), the catalogue
// reads and Brivane's gateway names (GBK) use it.
TEST(TextHelpers, CutAtAByteLimitNeverInsideACharacter)
{
    enum Coding { Gbk, Utf8 };
    struct Case {
        const char* name;
        Coding coding;
        std::string text;
        std::size_t limit;
        std::string expected;
    };
    const std::string zhongwenGbk = "\xD6\xD0\xCE\xC4"; // "中文", two 2-byte characters
    const std::string zhongwenUtf8 = "中文";            // two 3-byte characters
    const std::vector<Case> cases = {
        {"GBK: limit inside the second byte pair", Gbk, "a" + zhongwenGbk, 4, "a\xD6\xD0"},
        {"GBK: limit inside the first byte pair", Gbk, zhongwenGbk, 1, ""},
        {"GBK: exact fit", Gbk, zhongwenGbk, 4, zhongwenGbk},
        {"GBK: limit beyond the text", Gbk, zhongwenGbk, 10, zhongwenGbk},
        {"GBK: a lead byte without its second byte", Gbk, "ab\xD6", 10, "ab"},
        {"GBK: empty", Gbk, "", 5, ""},
        {"GBK: limit 0", Gbk, "abc", 0, ""},
        {"UTF-8: limit inside the second character", Utf8, zhongwenUtf8, 5, "中"},
        {"UTF-8: limit after the first byte of a character", Utf8, "a" + zhongwenUtf8, 2, "a"},
        {"UTF-8: exact fit", Utf8, zhongwenUtf8, 6, zhongwenUtf8},
        {"UTF-8: limit beyond the text", Utf8, zhongwenUtf8, 10, zhongwenUtf8},
        {"UTF-8: empty", Utf8, "", 5, ""},
        {"UTF-8: limit 0", Utf8, "abc", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.coding == Gbk ? CutGbk(c.text, c.limit) : CutUtf8(c.text, c.limit), c.expected);
    }
}

TEST(TextHelpers, DropUnfinishedUtf8)
{
    struct Case {
        std::string bytes;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {"abc", "abc"},
        {"中文", "中文"},
        {"中\xE6\x96", "中"},          // two of the three bytes of "文"
        {"中\xE6", "中"},              // its first byte only
        {"a\xF0\x9F\x98", "a"},        // three of the four bytes of an emoji
        {"a\xF0\x9F\x98\x80", "a\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DropUnfinishedUtf8(c.bytes), c.expected) << c.bytes;
}

// One conversion for both programs; they differ only in what a sequence that cannot be
// converted becomes.
TEST(TextHelpers, GbkConversions)
{
    EXPECT_EQ(GbkToUtf8("\xD6\xD0\xCE\xC4", GbkFallback::ReplacePair), "中文");
    EXPECT_EQ(GbkToUtf8("\xD6\xD0\xCE\xC4", GbkFallback::ReplaceByte), "中文");
    EXPECT_EQ(GbkToUtf8("plain", GbkFallback::ReplacePair), "plain");
    // Ovelta: a bad pair is one replacement, so its second byte never counts as a '|'.
    EXPECT_EQ(GbkToUtf8("a\xFF|b", GbkFallback::ReplacePair), "a\xEF\xBF\xBD" "b");
    // Brivane: one '?' for the bad byte, the rest converted.
    EXPECT_EQ(GbkToUtf8("a\xFF|b", GbkFallback::ReplaceByte), "a?|b");
    EXPECT_EQ(Utf8ToGbk("中文"), "\xD6\xD0\xCE\xC4");
    EXPECT_EQ(Utf8ToGbk("plain"), "plain");
    EXPECT_EQ(Utf8ToGbk(""), "");
    EXPECT_EQ(GbkToUtf8("", GbkFallback::ReplaceByte), "");
}
