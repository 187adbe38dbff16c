#pragma once
// Colour values as the windows of Ovelta pass them around: 0x00BBGGRR, red in the low byte
// (0x0000FF is red, 0x00FF00 green, 0xFF0000 blue). CLR_DEFAULT (-1) stands for a control's
// own default colour.
#include <QColor>

#include <cstdint>

using COLORREF = std::uint32_t;

inline constexpr COLORREF CLR_DEFAULT = 0xFFFFFFFFu;

constexpr COLORREF MakeColorRef(int r, int g, int b)
{
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

constexpr int ColorRefRed(COLORREF c) { return static_cast<int>(c & 0xFF); }
constexpr int ColorRefGreen(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int ColorRefBlue(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }

inline QColor ColorFromRef(COLORREF c)
{
    return QColor(ColorRefRed(c), ColorRefGreen(c), ColorRefBlue(c));
}

inline COLORREF RefFromColor(const QColor& c)
{
    return MakeColorRef(c.red(), c.green(), c.blue());
}

// Each of red, green and blue taken as 255 minus its value.
constexpr COLORREF InvertColorRef(COLORREF c)
{
    return MakeColorRef(255 - ColorRefRed(c), 255 - ColorRefGreen(c), 255 - ColorRefBlue(c));
}
