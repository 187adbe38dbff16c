#pragma once
// The code page 936 (GBK) texts of Brivane: the catalogue's model names and the
// gateways' names.
#include "link/core/TextHelpers.h"

#include <QString>

#include <cstddef>
#include <string>

namespace brivane {

// Over the link core's conversions; a byte that cannot be converted becomes '?'.
QString GbkToText(const std::string& bytes);
std::string TextToGbk(const QString& text);
// The first maxBytes bytes of a GBK text, never ending inside a double-byte character.
using ::CutGbk;

} // namespace brivane
