#pragma once
// Colours that follow the look. The looks differ in their window colours (the dark look draws
// light text on a dark window), while lists, trees, edits and menus keep a white ground with
// dark text (the palette's base and text colours) on every look. Whatever sits on such a
// ground is drawn in the text colour here, never in the window text colour.
class QColor;
class QString;
class QStyle;
class QWidget;

namespace platform {

// A form that draws on the white ground of the lists: its ground is the palette's base
// colour and its own texts and those of its children (labels, check boxes, group-box titles)
// the palette's text colour, on every look and after every change of look. Buttons keep the
// look's button colours.
void UseBaseColours(QWidget* form);

// A text colour of a window's own (a caption's grey) on the window's ground: the colour itself
// where it stands out from the ground of the look (a contrast ratio of 4.5 at least), else the
// nearest lighter or darker colour of its hue that does; now and after every change of look.
void UseReadableTextColour(QWidget* w, const QColor& colour);
QColor ReadableOn(const QColor& colour, const QColor& ground);
// The contrast ratio of two colours: 1 for the same colour, 21 for black on white.
double ContrastRatio(const QColor& a, const QColor& b);

// The toolkit style of that name (e.g. "Fusion"), wrapped so that the expand arrows of
// trees and the sub-menu arrows of menus take the colour of the texts beside them, and every
// combo box widens its drop-down list to its items (WidenDropDown). nullptr when the
// toolkit has no style of that name.
QStyle* CreateReadableStyle(const QString& name);
// The name of the toolkit style under a style of CreateReadableStyle; empty for any other.
QString ReadableStyleName(const QStyle* style);

} // namespace platform
