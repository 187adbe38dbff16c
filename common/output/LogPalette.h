#pragma once
// Colours of log lines: a palette index 0..15 for the text and for the background.
#include <QColor>

using LogColour = int;

enum LogColourIndex : int {
    LOG_BLACK = 0,
    LOG_WHITE = 1,
    LOG_MAROON = 2,
    LOG_GREEN = 3,
    LOG_OLIVE = 4,
    LOG_NAVY = 5,
    LOG_PURPLE = 6,
    LOG_TEAL = 7,
    LOG_SILVER = 8,
    LOG_GREY = 9,
    LOG_RED = 10,
    LOG_LIME = 11,
    LOG_YELLOW = 12,
    LOG_BLUE = 13,
    LOG_FUCHSIA = 14,
    LOG_AQUA = 15,
};

inline constexpr QRgb g_logPalette[16] = {
    qRgb(0, 0, 0),       qRgb(255, 255, 255), qRgb(128, 0, 0),   qRgb(0, 128, 0),
    qRgb(128, 128, 0),   qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128),
    qRgb(192, 192, 192), qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),
    qRgb(255, 255, 0),   qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255),
};

// A text index outside 0..15 is kept as black; a background outside 0..15 is drawn white.
constexpr LogColour StoredTextColour(LogColour c) { return c >= 0 && c < 16 ? c : LOG_BLACK; }
constexpr LogColour StoredBackColour(LogColour c) { return c >= 0 && c < 16 ? c : LOG_WHITE; }
