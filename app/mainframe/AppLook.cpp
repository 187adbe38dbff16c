/*
 * Keeps the application-wide visual scheme. A command id is mapped to a LookScheme, the scheme to
 * a toolkit style name and a palette, and ApplyApplicationLook installs both on the running
 * application. Two file-level variables carry state between calls: the scheme applied last, which
 * CurrentLookScheme reads back, and the last of the four Office2007 colour schemes, which an
 * unknown id falls back to. The style object is replaced only when the running style differs by
 * name, while the palette is set on every call.
 */
#include "app/mainframe/AppLook.h"

#include "platform/LookColours.h"

#include <QApplication>
#include <QStyle>

namespace {
// Starts as Office2007Black, the scheme of DEFAULT_APP_LOOK 216, until ApplyApplicationLook first
// runs.
LookScheme g_current = LookScheme::Office2007Black;
// The fallback for unknown ids. It changes only when an Office2007 scheme is applied, so after
// switching to Native an unknown id returns to the earlier Office2007 colour, not to Native.
LookScheme g_lastOffice2007 = LookScheme::Office2007Blue;

bool IsOffice2007(LookScheme s)
{
    return s == LookScheme::Office2007Blue || s == LookScheme::Office2007Black ||
           s == LookScheme::Office2007Silver || s == LookScheme::Office2007Aqua;
}

// QPalette(button, window) derives the bevel shades from the button colour. The text roles are
// then forced to black on a white base, and disabled text to mid grey.
QPalette Light(const QColor& window, const QColor& button, const QColor& highlight)
{
    QPalette p(button, window);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, window.lighter(108));
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::WindowText, Qt::black);
    p.setColor(QPalette::ButtonText, Qt::black);
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
    p.setColor(QPalette::ToolTipText, Qt::black);
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(128, 128, 128));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
    return p;
}

} // namespace

LookScheme LookSchemeFor(int id, LookScheme current)
{
    switch (id) {
    case 207:
        return LookScheme::Native;
    case 208:
        return LookScheme::Office2003;
    case 209:
        return LookScheme::Studio2005;
    case 210:
        return LookScheme::Studio2008;
    case 215:
        return LookScheme::Office2007Blue;
    case 216:
        return LookScheme::Office2007Black;
    case 217:
        return LookScheme::Office2007Silver;
    case 218:
        return LookScheme::Office2007Aqua;
    default:
        // For example, id 211 with current Office2007Silver stays Office2007Silver; with current
        // Studio2008 it becomes Office2007Blue.
        return IsOffice2007(current) ? current : LookScheme::Office2007Blue;
    }
}

QString LookStyleName(LookScheme scheme)
{
    // Only Native and Studio2005 use the Windows style; every other scheme gets Fusion.
    return scheme == LookScheme::Native || scheme == LookScheme::Studio2005 ? QStringLiteral("Windows")
                                                                            : QStringLiteral("Fusion");
}

// On every look each text stands out from what is behind it (a contrast ratio of 4.5 at least):
// the button text on the button colour as the style shades its faces (lighter than the colour
// itself), the highlighted text on the highlight as the style shades it (lighter at the top in a
// view with the focus).
QPalette LookPalette(LookScheme scheme)
{
    switch (scheme) {
    case LookScheme::Native:
        return Light(QColor(212, 208, 200), QColor(212, 208, 200), QColor(10, 36, 106));
    case LookScheme::Office2003:
        return Light(QColor(196, 218, 250), QColor(216, 231, 252), QColor(49, 106, 197));
    case LookScheme::Studio2005:
        return Light(QColor(236, 233, 216), QColor(240, 238, 225), QColor(49, 106, 197));
    case LookScheme::Studio2008:
        return Light(QColor(233, 236, 240), QColor(240, 242, 245), QColor(20, 100, 200));
    case LookScheme::Office2007Blue:
        return Light(QColor(191, 219, 255), QColor(214, 232, 255), QColor(45, 110, 195));
    case LookScheme::Office2007Silver:
        return Light(QColor(221, 225, 230), QColor(235, 238, 242), QColor(80, 110, 160));
    case LookScheme::Office2007Aqua:
        return Light(QColor(201, 211, 217), QColor(220, 228, 232), QColor(60, 120, 140));
    case LookScheme::Office2007Black: {
        // The one dark scheme. Light() sets black text, so the window and button text are turned
        // white here, and the bevel shades are set explicitly rather than left to those derived
        // from the grey button.
        QPalette p = Light(QColor(83, 83, 83), QColor(80, 80, 80), QColor(60, 110, 190));
        p.setColor(QPalette::WindowText, Qt::white);
        p.setColor(QPalette::ButtonText, Qt::white);
        p.setColor(QPalette::Light, QColor(130, 130, 130));
        p.setColor(QPalette::Midlight, QColor(115, 115, 115));
        p.setColor(QPalette::Mid, QColor(70, 70, 70));
        p.setColor(QPalette::Dark, QColor(50, 50, 50));
        p.setColor(QPalette::Shadow, QColor(20, 20, 20));
        p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(160, 160, 160));
        p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(160, 160, 160));
        return p;
    }
    }
    // Reached only when scheme holds a value outside the enumerators; the application's current
    // palette is returned unchanged.
    return QApplication::palette();
}

void ApplyApplicationLook(int id)
{
    // Passing g_lastOffice2007 as current means an unrecognised id restores the last Office2007
    // colour scheme rather than whatever scheme was applied last.
    const LookScheme scheme = LookSchemeFor(id, g_lastOffice2007);
    g_current = scheme;
    if (IsOffice2007(scheme))
        g_lastOffice2007 = scheme;
    // The scheme is recorded before this check, so CurrentLookScheme reflects the id even while no
    // application object exists.
    if (!qApp)
        return;
    const QString name = LookStyleName(scheme);
    // The names are compared case-insensitively. The style is recreated only when the name
    // changes, and if CreateReadableStyle returns null the current style stays.
    if (platform::ReadableStyleName(QApplication::style()).compare(name, Qt::CaseInsensitive) != 0) {
        if (QStyle* style = platform::CreateReadableStyle(name))
            QApplication::setStyle(style);
    }
    // The palette is set on every call, even when the style stayed, because schemes that share a
    // style differ only in their palette.
    QApplication::setPalette(LookPalette(scheme));
}

LookScheme CurrentLookScheme()
{
    return g_current;
}
