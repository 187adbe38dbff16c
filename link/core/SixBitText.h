#pragma once
// The 6-bit text coding that carries a frame as printable characters: three bytes become
// four characters, a tail of one byte two characters, a tail of two bytes three; no filler.
// A 6-bit value v is written as v + 0x20, except 0, which is written as 0x60 (the uuencode
// character set); reading, 0x60 gives 0 and any other character (c - 0x20) & 0x3F, so a
// blank also reads as 0.
#include <cstddef>
#include <cstdint>

std::uint8_t EncodeSixBits(std::uint8_t value);
std::uint8_t DecodeSixBits(std::uint8_t character);

// Characters needed for `count` bytes: 4 per whole group of three, then 0, 2 or 3.
constexpr std::size_t SixBitTextLength(std::size_t count)
{
    return 4 * (count / 3) + (count % 3 == 0 ? 0 : count % 3 + 1);
}

// Codes `count` bytes (an 8-bit count) into `out`. Returns the number of characters
// written. When the whole text does not fit `capacity`, nothing is written and the result
// is 0: the encoder never writes more than `capacity` characters.
std::size_t EncodePayloadText(const std::uint8_t* bytes, std::uint8_t count, std::uint8_t* out,
                              std::size_t capacity);

// Decodes `count` characters (an 8-bit count) into `out`. Returns the number of bytes
// written; 0 when the text cannot be decoded: a remainder of exactly one character after the
// groups of four, or a decoded size above `capacity` (nothing is written then).
std::size_t DecodePayloadText(const std::uint8_t* text, std::uint8_t count, std::uint8_t* out,
                              std::size_t capacity);
