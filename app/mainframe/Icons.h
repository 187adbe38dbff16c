#pragma once
// The pictures of the main window's toolbar and panes, drawn by the program itself.
#include <QIcon>

#include <functional>

class QPainter;

// An icon drawn by body on a transparent 32 x 32 picture, with its 16 x 16 reduction.
QIcon DrawnIcon(const std::function<void(QPainter&)>& body);

// Toolbar picture of a command (an empty icon for a command without one).
QIcon CommandIcon(int commandId);
// The program's own icon (main window and view frames until they get theirs).
QIcon AppIcon();
// Small icon of a pane by its icon number (normal, or the high-colour one at number + 1).
QIcon PaneIcon(int iconId);
