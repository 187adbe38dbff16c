/*
 * Packs bytes into printable characters and back. Each group of three bytes is split, high bits
 * first, into four 6-bit values that EncodeSixBits writes as characters. DecodePayloadText
 * reverses this with DecodeSixBits. Tails of one or two bytes become two or three characters whose
 * unused low bits are zero, so the decoder can work out the byte count from the character count
 * alone.
 */
#include "link/core/SixBitText.h"

std::uint8_t EncodeSixBits(std::uint8_t value)
{
    value &= 0x3F;
    // Value 0 maps to 0x60 rather than 0x20, and values 1..63 become 0x21..0x5F.
    return value == 0 ? 0x60 : static_cast<std::uint8_t>(value + 0x20);
}

std::uint8_t DecodeSixBits(std::uint8_t character)
{
    if (character == 0x60)
        return 0;
    // Every other character has 0x20 subtracted and is taken modulo 64, so no character makes
    // decoding fail here.
    return static_cast<std::uint8_t>((character - 0x20) & 0x3F);
}

std::size_t EncodePayloadText(const std::uint8_t* bytes, std::uint8_t count, std::uint8_t* out,
                              std::size_t capacity)
{
    const std::size_t needed = SixBitTextLength(count);
    // The full text length is checked before anything is written, so a failure writes nothing. For
    // example, 73 bytes need 98 characters.
    if (needed > capacity || out == nullptr || (count > 0 && bytes == nullptr))
        return 0;
    std::size_t i = 0;
    std::size_t o = 0;
    for (; i + 3 <= count; i += 3) {
        const unsigned b0 = bytes[i], b1 = bytes[i + 1], b2 = bytes[i + 2];
        out[o++] = EncodeSixBits(static_cast<std::uint8_t>(b0 >> 2));
        // The second character holds the low 2 bits of b0 above the high 4 bits of b1. For
        // example, bytes 01 02 03 give the values 0, 16, 8, 3, written as 0x60, 0x30, 0x28, 0x23.
        out[o++] = EncodeSixBits(static_cast<std::uint8_t>(((b0 << 4) & 0x3F) | (b1 >> 4)));
        out[o++] = EncodeSixBits(static_cast<std::uint8_t>(((b1 << 2) & 0x3F) | (b2 >> 6)));
        out[o++] = EncodeSixBits(static_cast<std::uint8_t>(b2 & 0x3F));
    }
    const std::size_t rest = count - i;
    if (rest == 1) {
        const unsigned b0 = bytes[i];
        out[o++] = EncodeSixBits(static_cast<std::uint8_t>(b0 >> 2));
        out[o++] = EncodeSixBits(static_cast<std::uint8_t>((b0 & 3) << 4));
    } else if (rest == 2) {
        const unsigned b0 = bytes[i], b1 = bytes[i + 1];
        out[o++] = EncodeSixBits(static_cast<std::uint8_t>(b0 >> 2));
        out[o++] = EncodeSixBits(static_cast<std::uint8_t>(((b0 << 4) & 0x3F) | (b1 >> 4)));
        out[o++] = EncodeSixBits(static_cast<std::uint8_t>((b1 & 0x0F) << 2));
    }
    return o;
}

std::size_t DecodePayloadText(const std::uint8_t* text, std::uint8_t count, std::uint8_t* out,
                              std::size_t capacity)
{
    const std::size_t groups = count / 4;
    const std::size_t rest = count % 4;
    // A single leftover character carries only 6 bits, which is less than a byte, so the text is
    // rejected.
    if (rest == 1)
        return 0;
    // Two leftover characters give one byte and three give two. For example, 98 characters are 24
    // groups with 2 left over, which gives 72 + 1 = 73 bytes.
    const std::size_t size = 3 * groups + (rest == 0 ? 0 : rest - 1);
    // An empty text reports 0, the same result as a failure.
    if (size > capacity || size == 0 || out == nullptr || text == nullptr)
        return 0;
    std::size_t o = 0;
    std::size_t i = 0;
    for (std::size_t g = 0; g < groups; ++g, i += 4) {
        const unsigned a = DecodeSixBits(text[i]), b = DecodeSixBits(text[i + 1]),
                       c = DecodeSixBits(text[i + 2]), d = DecodeSixBits(text[i + 3]);
        out[o++] = static_cast<std::uint8_t>((a << 2) | ((b >> 4) & 3));
        out[o++] = static_cast<std::uint8_t>((b << 4) | ((c >> 2) & 0x0F));
        // The cast drops bits shifted past bit 7 and keeps the low byte of each combination.
        out[o++] = static_cast<std::uint8_t>((c << 6) | (d & 0x3F));
    }
    if (rest >= 2) {
        const unsigned a = DecodeSixBits(text[i]), b = DecodeSixBits(text[i + 1]);
        out[o++] = static_cast<std::uint8_t>((a << 2) | ((b >> 4) & 3));
        if (rest == 3) {
            const unsigned c = DecodeSixBits(text[i + 2]);
            out[o++] = static_cast<std::uint8_t>((b << 4) | ((c >> 2) & 0x0F));
        }
    }
    return o;
}
