/*
 * Tests the six-bit text coding of frame payloads. Each value from 0 to 63 becomes one printable
 * character, three bytes become four characters, and a trailing one or two bytes become two or
 * three. The helpers run the coder into a buffer filled with 0xEE past the capacity and flag any
 * byte written beyond the reported length. The cases pin the mapping, known frames, tail shapes
 * and which text lengths decode. They also check that too little capacity yields nothing rather
 * than a partial result.
 */
#include "link/core/SixBitText.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {
// The byte count is passed as 8 bits, so inputs over 255 bytes wrap. The 16 spare bytes catch any
// write past the capacity.
std::vector<std::uint8_t> Encode(const std::vector<std::uint8_t>& bytes, std::size_t capacity = 400)
{
    std::vector<std::uint8_t> out(capacity + 16, 0xEE);
    const std::size_t n = EncodePayloadText(bytes.data(), static_cast<std::uint8_t>(bytes.size()),
                                            out.data(), capacity);
    for (std::size_t i = n; i < out.size(); ++i)
        EXPECT_EQ(out[i], 0xEE) << "written past the text at " << i;
    out.resize(n);
    return out;
}
std::vector<std::uint8_t> Decode(const std::vector<std::uint8_t>& text, std::size_t capacity = 400)
{
    std::vector<std::uint8_t> out(capacity + 16, 0xEE);
    const std::size_t n = DecodePayloadText(text.data(), static_cast<std::uint8_t>(text.size()),
                                            out.data(), capacity);
    for (std::size_t i = n; i < out.size(); ++i)
        EXPECT_EQ(out[i], 0xEE) << "written past the bytes at " << i;
    out.resize(n);
    return out;
}
} // namespace

TEST(SixBitText, CharacterMapping)
{
    EXPECT_EQ(EncodeSixBits(0), 0x60);  // never a blank
    for (unsigned v = 1; v < 64; ++v)
        EXPECT_EQ(EncodeSixBits(static_cast<std::uint8_t>(v)), v + 0x20);
    for (unsigned v = 0; v < 64; ++v)
        EXPECT_EQ(DecodeSixBits(EncodeSixBits(static_cast<std::uint8_t>(v))), v);
    EXPECT_EQ(DecodeSixBits(0x60), 0);
    EXPECT_EQ(DecodeSixBits(' '), 0);  // a blank reads as 0, like 0x60
    EXPECT_EQ(DecodeSixBits(0x61), 0x01);  // only the low six bits of (c - 0x20) count
    // Decoding takes (c - 0x20) & 0x3F. So 0x61 gives 0x41 & 0x3F = 1, 0x00 wraps to 0xE0 and
    // gives 0x20, and 0xFF gives 0xDF and then 0x1F.
    EXPECT_EQ(DecodeSixBits(0x00), 0x20);
    EXPECT_EQ(DecodeSixBits(0xFF), 0x1F);
}

TEST(SixBitText, KnownFrames)
{
    // Version read of bus 1's bus controller.
    const std::vector<std::uint8_t> version = {0x7E, 0x01, 0x70, 0x3F, 0x26, 0x00, 0x07, 0x69};
    const std::vector<std::uint8_t> versionText = {0x3F, 0x40, 0x25, 0x50, 0x2F, 0x52,
                                                   0x38, 0x60, 0x21, 0x56, 0x44};
    EXPECT_EQ(Encode(version), versionText);
    EXPECT_EQ(Decode(versionText), version);

    // Status-poll broadcast: 10 bytes, 14 characters.
    const std::vector<std::uint8_t> poll = {0x7F, 0x3F, 0x70, 0x3F, 0x36,
                                            0x02, 0xFF, 0xFF, 0x78, 0xA1};
    const auto pollText = Encode(poll);
    EXPECT_EQ(pollText.size(), 14u);
    EXPECT_EQ(Decode(pollText), poll);
    // Zero encodes as 0x60, so no character of an encoded text is a blank or lies below 0x21.
    for (std::uint8_t c : pollText)
        EXPECT_TRUE((c >= 0x21 && c <= 0x5F) || c == 0x60) << int(c);
}

TEST(SixBitText, Tails)
{
    // One zero byte splits into six zero bits and two zero bits shifted up, and both encode as
    // 0x60.
    EXPECT_EQ(Encode({0x00}), (std::vector<std::uint8_t>{0x60, 0x60}));
    EXPECT_EQ(Encode({0xFF}), (std::vector<std::uint8_t>{0x5F, 0x50}));  // 63, 3 << 4
    EXPECT_EQ(Encode({0xFF, 0xFF}), (std::vector<std::uint8_t>{0x5F, 0x5F, 0x5C}));  // 63, 63, 15 << 2
    EXPECT_TRUE(Encode({}).empty());
}

TEST(SixBitText, DecodeLengths)
{
    std::vector<std::uint8_t> text(12, 0x21);
    struct Case {
        std::size_t characters;
        std::size_t bytes;
    } cases[] = {
        {0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 0}, {8, 6}, {9, 0}, {11, 8}, {12, 9},
    };
    // A remainder of 1 after groups of four cannot come from the encoder and decodes to nothing.
    // Remainders 2 and 3 add one and two bytes, so 11 characters give 6 + 2 = 8.
    for (const Case& c : cases) {
        std::vector<std::uint8_t> t(text.begin(), text.begin() + static_cast<long>(c.characters));
        EXPECT_EQ(Decode(t).size(), c.bytes) << c.characters << " characters";
    }
    // Eleven characters of the version-read frame and one more group of four: nine bytes.
    const std::vector<std::uint8_t> twelve = {0x3F, 0x40, 0x25, 0x50, 0x2F, 0x52,
                                              0x38, 0x60, 0x21, 0x56, 0x44, 0x60};
    EXPECT_EQ(Decode(twelve).size(), 9u);
}

TEST(SixBitText, DecodeAroundCapacity)
{
    // 134 characters are 33 groups (99 bytes) and a tail of one byte: 100 bytes, the most
    // the receive path takes; 135 would be 101 and decode to nothing.
    for (std::size_t characters = 120; characters <= 140; ++characters) {
        std::vector<std::uint8_t> text(characters, 0x41);
        const std::size_t rest = characters % 4;
        // Mirrors the decoder's length rule. A remainder of 1 gives nothing, and any other
        // remainder adds rest - 1 bytes to three bytes per group.
        const std::size_t size = rest == 1 ? 0 : 3 * (characters / 4) + (rest ? rest - 1 : 0);
        const std::size_t expected = size <= 100 ? size : 0;
        EXPECT_EQ(Decode(text, 100).size(), expected) << characters << " characters";
    }
    // Capacity exactly the decoded size, and one below it.
    std::vector<std::uint8_t> text(11, 0x41);
    EXPECT_EQ(Decode(text, 8).size(), 8u);
    // A capacity one short gives no bytes at all, not the first seven.
    EXPECT_EQ(Decode(text, 7).size(), 0u);
}

TEST(SixBitText, EncodeNeverExceedsCapacity)
{
    std::vector<std::uint8_t> frame(74, 0x5A);  // 74 bytes: 99 characters
    EXPECT_EQ(Encode(frame, 100).size(), 99u);
    EXPECT_EQ(Encode(frame, 99).size(), 99u);
    // The text needs 99 characters, so a capacity of 98 writes nothing.
    EXPECT_EQ(Encode(frame, 98).size(), 0u);
    frame.resize(76);  // 102 characters
    EXPECT_EQ(Encode(frame, 100).size(), 0u);
}

TEST(SixBitText, CountIsEightBits)
{
    // A count is taken as an 8-bit value; 256 characters would be 0.
    std::vector<std::uint8_t> bytes(300, 0x11);
    std::vector<std::uint8_t> text(500);
    // 300 cast to eight bits is 44, so the text is SixBitTextLength(44) = 4 * 14 + 3 = 59
    // characters.
    EXPECT_EQ(EncodePayloadText(bytes.data(), static_cast<std::uint8_t>(300), text.data(), 500),
              SixBitTextLength(44));
}

TEST(SixBitText, RoundTripEveryLength)
{
    std::mt19937 rng(7);
    // Up to 186 bytes the text stays at 248 characters or fewer, which fits the 8-bit count that
    // Decode passes.
    for (std::size_t n = 0; n <= 186; ++n) {
        std::vector<std::uint8_t> bytes(n);
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(rng());
        const auto text = Encode(bytes);
        ASSERT_EQ(text.size(), SixBitTextLength(n));
        // Tail characters per leftover byte count: none for 0, two for 1 and three for 2.
        const std::size_t tail[] = {0, 2, 3};
        EXPECT_EQ(text.size(), 4 * (n / 3) + tail[n % 3]);
        EXPECT_EQ(Decode(text), bytes) << n;
        // Blanks in place of every 0x60 decode to the same bytes.
        auto blanks = text;
        for (auto& c : blanks)
            if (c == 0x60)
                c = ' ';
        EXPECT_EQ(Decode(blanks), bytes) << n;
    }
}
