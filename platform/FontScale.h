#pragma once
// Fixed widths of lists and controls are given in pixels of an 8-point dialog font whose
// average character is 6 pixels wide. The fonts here are usually larger, so the same pixels
// would cut the texts that fit there: such widths are scaled by the ratio of the font's
// average character width (over A-Z and a-z) to those 6 pixels.
class QFont;

namespace platform {

inline constexpr double DESIGN_AVERAGE_CHAR_WIDTH = 6.0;

// The font's average character width over A-Z and a-z, in pixels.
double AverageCharWidth(const QFont& font);
// width, given for the design font, for font; 0 stays 0 and a negative width is returned
// unchanged.
int ScaledWidth(int width, const QFont& font);

} // namespace platform
