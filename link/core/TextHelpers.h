#pragma once
// Small text helpers of the level fields ("MASK"), of hex input, and of the code page 936
// (GBK) texts of the catalogues and the gateways: conversion and cuts at a byte limit.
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

// ---- Code page 936 and UTF-8 ------------------------------------------------------------
// What a GBK sequence that cannot be converted becomes.
enum class GbkFallback {
    // One U+FFFD; a lead byte (0x81 and above) is dropped together with the byte after it,
    // as the catalogue parser keeps the two together (Ovelta).
    ReplacePair,
    // One '?' per byte that cannot be converted (Brivane).
    ReplaceByte,
};
// GBK bytes to UTF-8. An ASCII text comes back unchanged (also when no converter exists).
std::string GbkToUtf8(std::string_view gbk, GbkFallback fallback);
// UTF-8 to GBK; a character that has no GBK code becomes '?'.
std::string Utf8ToGbk(std::string_view utf8);

// The longest prefix of at most maxBytes bytes that does not cut a double-byte character: a
// lead byte (0x81 and above) takes the byte after it; a lead byte whose second byte is
// missing is dropped.
std::string CutGbk(std::string_view bytes, std::size_t maxBytes);
// The longest prefix of a UTF-8 text of at most maxBytes bytes that does not cut a
// character.
std::string CutUtf8(std::string_view utf8, std::size_t maxBytes);
// bytes without an unfinished UTF-8 sequence at their end (a text cut blindly by a buffer).
std::string DropUnfinishedUtf8(std::string_view bytes);
