#pragma once
// The context-menu manager: menus registered by name (CLightingApp::PreLoadState) that panes
// load when the user asks for a context menu.
//   "Edit"     (string 306): menu 119, Cut, Copy, Paste (Chinese menu 495)
//   "Explorer" (string 305): menu 496, popup "Ovelta" with "Edit...", "Add", "Delete" of the
//              project tree (Chinese menu 174)
// Every item is an action named "command<id>" with the property "commandId"; the pane that
// shows the popup acts on the chosen item.
#include <QString>

class QMenu;
class QWidget;

inline constexpr int IDR_POPUP_EDIT = 119;
inline constexpr int IDR_POPUP_EDIT_CN = 495;
inline constexpr int IDR_POPUP_EXPLORER = 496;
inline constexpr int IDR_POPUP_EXPLORER_CN = 174;
inline constexpr int ID_PROJECT_NODE_EDIT = 32871;
inline constexpr int ID_PROJECT_NODE_ADD = 32846;
inline constexpr int ID_PROJECT_NODE_DELETE = 32847;

inline const char* const CONTEXT_MENU_EDIT = "Edit";
inline const char* const CONTEXT_MENU_EXPLORER = "Explorer";

// Registers menu (English) and chineseMenu under name; a later registration replaces it.
void RegisterContextMenu(const QString& name, int menu, int chineseMenu);
bool IsContextMenuRegistered(const QString& name);
void ClearContextMenus();
// The first popup of a menu resource (119, 495, 496, 174); null for another number.
QMenu* LoadPopupMenu(int resource, QWidget* parent);
// The first popup of the menu registered under name, in the language in use; null when none.
QMenu* CreateContextMenu(const QString& name, QWidget* parent);
