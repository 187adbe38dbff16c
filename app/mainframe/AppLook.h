#pragma once
// The visual styles of the main window (Application Style, commands 207..218), mapped to the
// toolkit's styles and palettes.
#include <QPalette>
#include <QString>

enum class LookScheme {
    Native,        // 207 "Classic Gray"
    Office2003,    // 208 "Classic Blue"
    Studio2005,    // 209 (frame menu only)
    Studio2008,    // 210 "Classic Silver"
    Office2007Blue,   // 215 "Fashion Blue"
    Office2007Black,  // 216 "Fashion Black", the default
    Office2007Silver, // 217 "Fashion Silver"
    Office2007Aqua,   // 218 "Fashion Gray"
};

inline constexpr int DEFAULT_APP_LOOK = 216;

// The scheme of a command id. Another id in 207..218 keeps the Office 2007 look with the
// colour scheme it had last (current; blue when it never had one).
LookScheme LookSchemeFor(int id, LookScheme current);

// The toolkit style ("Windows" or "Fusion") and the palette of a scheme.
QString LookStyleName(LookScheme scheme);
QPalette LookPalette(LookScheme scheme);

// Applies the look of a command id to the whole application.
void ApplyApplicationLook(int id);
// The scheme applied last.
LookScheme CurrentLookScheme();
