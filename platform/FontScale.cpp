/*
 * Converts design geometry to a real font with two factors: the font's average letter width over
 * 6, and its line height over 13. Sizes are scaled directly. Rectangles go through DialogUnits, so
 * each edge is rounded on its own and the width and height are differences of rounded edges.
 * DialogUnitsOf keeps the defaults of 1.5 and 1.625 pixels per unit when a metric is not positive.
 */
#include "platform/FontScale.h"

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <cmath>

namespace platform {

namespace {

// value * factor, rounded; 0 stays 0 and a negative value is returned unchanged.
int Scale(int value, double factor)
{
    if (value <= 0)
        return value;
    // Written as a negation so that a NaN factor, as well as zero or a negative one, leaves the
    // value unchanged.
    if (!(factor > 0))
        return value;
    return static_cast<int>(std::lround(value * factor));
}

int Edge(int units, double perUnit)
{
    return static_cast<int>(std::lround(units * perUnit));
}

double WidthFactor(const QFont& font)
{
    return AverageCharWidth(font) / DESIGN_AVERAGE_CHAR_WIDTH;
}

double HeightFactor(const QFont& font)
{
    return LineHeight(font) / DESIGN_LINE_HEIGHT;
}

} // namespace

double AverageCharWidth(const QFont& font)
{
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return QFontMetricsF(font).horizontalAdvance(letters) / letters.size();
}

double LineHeight(const QFont& font)
{
    return QFontMetricsF(font).height();
}

int ScaledWidth(int width, const QFont& font)
{
    return Scale(width, WidthFactor(font));
}

int ScaledHeight(int height, const QFont& font)
{
    return Scale(height, HeightFactor(font));
}

QRect ScaledRect(const QRect& design, const QFont& font)
{
    DialogUnits perPixel;
    const double x = WidthFactor(font), y = HeightFactor(font);
    perPixel.x = x > 0 ? x : 1.0;
    perPixel.y = y > 0 ? y : 1.0;
    return perPixel.Rect(design.x(), design.y(), design.width(), design.height());
}

QSize ScaledSize(const QSize& design, const QFont& font)
{
    return QSize(ScaledWidth(design.width(), font), ScaledHeight(design.height(), font));
}

int DialogUnits::X(int units) const
{
    return Edge(units, x);
}

int DialogUnits::Y(int units) const
{
    return Edge(units, y);
}

QRect DialogUnits::Rect(int left, int top, int width, int height) const
{
    const int l = X(left), t = Y(top);
    // With x = 1.5, left 1 and width 1 give edges lround(1.5) = 2 and lround(3.0) = 3, so the
    // width is 1, and a neighbour at left 2 also starts at 3 and still touches; rounding the width
    // alone would give 2 and overlap it.
    return QRect(l, t, X(left + width) - l, Y(top + height) - t);
}

QSize DialogUnits::Size(int width, int height) const
{
    return QSize(X(width), Y(height));
}

DialogUnits DialogUnitsOf(const QFont& font)
{
    DialogUnits u;
    const double average = AverageCharWidth(font), line = LineHeight(font);
    if (average > 0)
        u.x = average / 4.0;
    if (line > 0)
        u.y = line / 8.0;
    return u;
}

} // namespace platform
