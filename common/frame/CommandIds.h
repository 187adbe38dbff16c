#pragma once
// Command, control and resource numbers of Ovelta's main window, in one place.
// Menus, the toolbar, the accelerators, the tree panes and the handlers all use these.

// Framework commands.
inline constexpr int ID_WINDOW_MANAGER = 131;  // window list dialog
inline constexpr int ID_VIEW_CUSTOMIZE = 126;  // pane context menu "..." entry
inline constexpr int ID_FILE_NEW = 57600;      // Ctrl+N
inline constexpr int ID_FILE_OPEN = 57601;     // Ctrl+O
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_APP_EXIT = 57665;
inline constexpr int ID_EDIT_CLEAR = 57632;
inline constexpr int ID_EDIT_COPY = 57634;
inline constexpr int ID_EDIT_CUT = 57635;
inline constexpr int ID_EDIT_PASTE = 57637;
inline constexpr int ID_EDIT_SELECT_ALL = 57642;

// Visual styles (Application Style).
inline constexpr int ID_VIEW_APPLOOK_WIN_XP = 207;         // "Classic Gray"
inline constexpr int ID_VIEW_APPLOOK_OFF_2003 = 208;       // "Classic Blue"
inline constexpr int ID_VIEW_APPLOOK_VS_2005 = 209;        // frame menu only
inline constexpr int ID_VIEW_APPLOOK_VS_2008 = 210;        // "Classic Silver"
inline constexpr int ID_VIEW_APPLOOK_OFF_2007_BLUE = 215;  // "Fashion Blue"
inline constexpr int ID_VIEW_APPLOOK_OFF_2007_BLACK = 216; // "Fashion Black" (default)
inline constexpr int ID_VIEW_APPLOOK_OFF_2007_SILVER = 217;// "Fashion Silver"
inline constexpr int ID_VIEW_APPLOOK_OFF_2007_AQUA = 218;  // "Fashion Gray"
inline constexpr int ID_VIEW_APPLOOK_FIRST = 207;
inline constexpr int ID_VIEW_APPLOOK_LAST = 218;

// Application commands (menus 130/452, toolbar 377, accelerators 128).
inline constexpr int ID_USER = 32783;
inline constexpr int ID_IMPORT_PROJECT_DATA = 32880;
inline constexpr int ID_EXPORT_PROJECT_DATA = 32881;
inline constexpr int ID_COMPACT_DATABASE = 33145;
inline constexpr int ID_PRINT = 33163;
inline constexpr int ID_PROPERTIES = 33137;
inline constexpr int ID_SETTING_MANAGER = 32780;
inline constexpr int ID_SCAN_CONTROLLER = 32781;
inline constexpr int ID_SCAN_SLAVE = 32782;
inline constexpr int ID_SETTING_PORT = 33129;
inline constexpr int ID_WIFI_MANAGEMENT = 33172;
inline constexpr int ID_CORRECTION_TIME = 33135;
inline constexpr int ID_REFRESH_STATUS = 32977;
inline constexpr int ID_CONTROLLER_UPDATE = 32954;
inline constexpr int ID_TEST_COMMAND = 32771;
inline constexpr int ID_LANGUAGE_CHINESE = 32951;
inline constexpr int ID_LANGUAGE_ENGLISH = 32952;
inline constexpr int ID_CLOSE_CONTROL_DIALOGS = 33161;
inline constexpr int ID_SHOW_DEVICE_TREE_PANE = 32940;
inline constexpr int ID_SHOW_PROJECT_TREE_PANE = 32941;
inline constexpr int ID_SHOW_TIME_TREE_PANE = 32944;
inline constexpr int ID_SHOW_OUTPUT_PANE = 32873;

// View switches, sent by the tree panes and bound to accelerators.
inline constexpr int ID_DEVICE_VIEW_OPEN = 32774;       // Ctrl+Alt+1, device tree double-click
inline constexpr int ID_PROJECT_VIEW_OPEN = 32772;      // Ctrl+Alt+2, project tree double-click
inline constexpr int ID_TIME_VIEW_OPEN = 32773;         // Ctrl+Alt+3, time tree double-click
inline constexpr int ID_DEVICE_SEL_CHANGED = 32790;     // Ctrl+Alt+4, device tree selection
inline constexpr int ID_PROJECT_SEL_CHANGED = 32791;    // Ctrl+Alt+5, project tree selection
inline constexpr int ID_TIME_SEL_CHANGED = 32931;       // Ctrl+Alt+6, time tree selection
inline constexpr int ID_SCHEDULE_CALENDAR_SAVE = 32963; // Ctrl+Alt+Shift+1
inline constexpr int ID_EXPAND_PROJECT_NODE = 33040;    // Ctrl+Alt+Shift+2, project tree click

// Pane commands.
inline constexpr int ID_EDIT_DEVICE = 32777;
inline constexpr int ID_DELETE_DEVICE = 32778;
inline constexpr int ID_DEVICE_PROPERTIES = 32801;
inline constexpr int ID_DEVICE_RESOURCE = 32824;
inline constexpr int ID_SETTING_RESOURCE = 32844;
inline constexpr int ID_SEND_TO_DEVICE = 32962;

// Control ids of the panes and their controls.
inline constexpr int IDC_DALI_CONTROL_WND = 552;
inline constexpr int IDC_CLASS_VIEW = 134;
inline constexpr int IDC_FILE_VIEW = 133;
inline constexpr int IDC_OUTPUT_WND = 551;
inline constexpr int IDC_PROPERTIES_WND = 150;
inline constexpr int IDC_DALI_GROUP_SHOW = 553;
inline constexpr int IDC_TIME_CONTROL_VIEW = 185;
inline constexpr int DEVICE_TREE_ID = 2;
inline constexpr int PROJECT_TREE_ID = 4;
inline constexpr int TIME_TREE_ID = 6;
inline constexpr int IDC_RESOURCE_LIST = 1090;
inline constexpr int IDC_OUTPUT_TABS = 1;
inline constexpr int IDC_OUTPUT_LIST = 2;
inline constexpr int IDC_EVENT_LIST = 3;
inline constexpr int IDC_CAPTURE_LIST = 4;

// Bars and menus.
inline constexpr int IDR_MAINFRAME = 128;       // frame menu (no view open), accelerators
inline constexpr int IDR_LIGHTING_MENU = 130;   // document menu, English
inline constexpr int IDR_LIGHTING_MENU_CN = 452;// document menu, Chinese
inline constexpr int IDR_MAIN_TOOLBAR = 377;
inline constexpr int ID_STATUS_BAR = 59393;
inline constexpr int IDR_LOG_MENU = 500;        // log list context menu, English
inline constexpr int IDR_LOG_MENU_CN = 486;     // log list context menu, Chinese

// Pane icons (normal; the high-colour icon is the next number where the pane has two).
inline constexpr int IDI_DALI_CONTROL_WND = 549;
inline constexpr int IDI_CLASS_VIEW = 163;
inline constexpr int IDI_FILE_VIEW = 427;
inline constexpr int IDI_OUTPUT_WND = 165;
inline constexpr int IDI_PROPERTIES_WND = 167;
inline constexpr int IDI_TIME_CONTROL_VIEW = 432;
