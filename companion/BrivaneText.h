#pragma once
// The code page 936 (GBK) texts of Brivane: the catalogue's model names and the
// gateways' names.
#include <QString>

#include <cstddef>
#include <string>

namespace brivane {

QString GbkToText(const std::string& bytes);
std::string TextToGbk(const QString& text);
// The first maxBytes bytes of a GBK text, never ending inside a double-byte character.
std::string CutGbk(const std::string& bytes, std::size_t maxBytes);

} // namespace brivane
