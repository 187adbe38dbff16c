#pragma once
// The walk of the gallery through the running program: each window opened where the user
// opens it (a tree's selection, a menu of the menu bar, a right click), then checked and kept.
#include "gallery/Album.h"

#include "support/WindowOpeners.h"

#include <QPoint>

#include <vector>

class QWidget;

namespace gallery {

// Ovelta's main window, its panes, views, menus and context menus.
void WalkOvelta(Album& album);

// Every dialog of a table of openers that opens on the running program: each with every tab
// of its own in front in turn (its property pages), and its lists' context menus.
void WalkDialogs(Album& album, const std::vector<openers::WindowOpener>& table);

// A right click on `target` at `pos` (its coordinates), as the mouse sends it; the menu that
// pops up is checked and closed. False when none popped up.
bool ContextMenuAt(Album& album, QWidget* target, const QPoint& pos, const QString& name);

} // namespace gallery
