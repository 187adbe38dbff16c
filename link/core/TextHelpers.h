#pragma once
// Small text helpers of the level fields ("MASK") and of hex input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// "MASK" when maximum is 255 and the text is "255", or maximum is 65535 and the text is
// "65535"; otherwise the text unchanged.
std::string MaskValueToText(std::string_view text, unsigned maximum);
// "MASK", "mask" or "Mask" -> 0xFFFF & mask; otherwise the decimal value of the text (leading
// blanks and a sign allowed, 0 for no digits, clamped to the int range) & mask.
int MaskTextToValue(std::string_view text, int mask);

// '0'..'9', 'A'..'F', 'a'..'f' -> 0..15; anything else -> 0xFF.
std::uint8_t HexDigitValue(char c);

// Turns pairs of hex digits into bytes, first pair first: blanks between pairs are skipped; a
// lone last digit, a pair with a character that is not a hex digit, or a blank inside a pair
// ends the conversion. Writes at most `capacity` bytes and returns the count written.
std::size_t HexTextToBytes(std::string_view text, std::uint8_t* out, std::size_t capacity);
