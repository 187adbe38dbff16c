#pragma once
// Fixed geometry of windows is given for an 8-point dialog font whose average character is
// 6 pixels wide and whose lines are 13 pixels high: either in dialog units (a quarter of
// the average character width across, an eighth of the line height down) or in pixels of
// that font. The fonts here are usually larger, so the same numbers would cut the texts
// that fit there: both are converted with the real font's average character width (over
// A-Z and a-z) and line height, the way dialog units are mapped to pixels.
#include <QRect>
#include <QSize>

class QFont;

namespace platform {

inline constexpr double DESIGN_AVERAGE_CHAR_WIDTH = 6.0;
inline constexpr double DESIGN_LINE_HEIGHT = 13.0;

// The font's average character width over A-Z and a-z, in pixels.
double AverageCharWidth(const QFont& font);
// The font's line height, in pixels.
double LineHeight(const QFont& font);

// width (height), given in pixels of the design font, for font; 0 stays 0 and a negative
// value is returned unchanged.
int ScaledWidth(int width, const QFont& font);
int ScaledHeight(int height, const QFont& font);
// A rectangle given in pixels of the design font, for font. Its edges are converted, not
// its size, so controls that touch or line up in the design still do.
QRect ScaledRect(const QRect& design, const QFont& font);
QSize ScaledSize(const QSize& design, const QFont& font);

// Pixels per dialog unit of a font: across, a quarter of its average character width;
// down, an eighth of its line height.
struct DialogUnits {
    double x = 1.5;
    double y = 1.625;

    int X(int units) const;
    int Y(int units) const;
    // A rectangle (left, top, width, height in dialog units) in pixels; edges converted.
    QRect Rect(int left, int top, int width, int height) const;
    QSize Size(int width, int height) const;
};
DialogUnits DialogUnitsOf(const QFont& font);

} // namespace platform
