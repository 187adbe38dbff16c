#pragma once
// The pictures of the main window's toolbar and panes, drawn by the program itself.
#include <QIcon>

// Toolbar picture of a command (an empty icon for a command without one).
QIcon CommandIcon(int commandId);
// The program's own icon (main window and view frames until they get theirs).
QIcon AppIcon();
// Small icon of a pane by its icon number (normal, or the high-colour one at number + 1).
QIcon PaneIcon(int iconId);
