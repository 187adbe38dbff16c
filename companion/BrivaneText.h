#pragma once
// Small text helpers of Brivane: hexadecimal digits and the code page 936 (GBK) texts of
// the catalogue and of the gateways' names.
//
// The hex helpers are local to Brivane until the shared ones of the link core are there.
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>

namespace brivane {

// 0..15 for '0'..'9', 'A'..'F', 'a'..'f'; 0xFF for any other character.
std::uint8_t HexDigitValue(char c);
// Pairs of hex digits to bytes, first pair first, blanks skipped; stops at an invalid
// pair or when capacity bytes are written. Returns the number of bytes written.
std::size_t HexTextToBytes(const std::string& text, std::uint8_t* out, std::size_t capacity);

QString GbkToText(const std::string& bytes);
std::string TextToGbk(const QString& text);
// The first maxBytes bytes of a GBK text, never ending inside a double-byte character.
std::string CutGbk(const std::string& bytes, std::size_t maxBytes);

} // namespace brivane
