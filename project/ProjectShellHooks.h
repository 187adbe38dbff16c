#pragma once
// What the project tree, the project view and their dialogs need of the parts built beside
// or above them: the main frame's panes, the device tree's selection, the shell's menus and
// rights check, the output control pane. The shell fills these when it wires the program
// (WireProgram); until then each gives nothing (no pane, no device, no menu) and the rights
// check refuses everyone but an administrator. UI thread only.
#include "link/core/Address.h"

#include <QString>

#include <functional>

class CFileView;
class CPropertiesWnd;
class CViewTree;
class QMenu;
class QWidget;

struct SelectedDevice {
    DeviceTarget target;  // CClassView::selection
    QString path;         // CClassView::selectedPath
};

struct ProjectShellHooks {
    // The main frame's project tree pane, or null.
    std::function<CFileView*()> projectTree;
    // The main frame's properties pane, or null.
    std::function<CPropertiesWnd*()> propertiesPane;
    // The tree of the main frame's time control pane (control id 6), or null.
    std::function<CViewTree*()> timeTree;
    // The device selected in the device tree; the root target without a device tree.
    std::function<SelectedDevice()> selectedDevice;
    // The first popup of a menu resource (496 English, 174 Chinese for the project tree), or null.
    std::function<QMenu*(int resource, QWidget* parent)> loadPopupMenu;
    // True for an administrator; otherwise the refusal is shown and false given.
    std::function<bool()> checkAdministrator;
    // True when the panes use their high-colour image strips.
    std::function<bool()> hiColourIcons;
    // CDaliOutCtrl::LoadSceneNames of the output control pane.
    std::function<void()> loadSceneNames;
};

ProjectShellHooks& ProjectShell();

namespace project_call {
CFileView* ProjectTree();
CPropertiesWnd* PropertiesPane();
CViewTree* TimeTree();
SelectedDevice SelectedDeviceOf();
QMenu* LoadPopupMenu(int resource, QWidget* parent);
bool CheckAdministrator();
bool IsAdministrator();
bool HiColourIcons();
void LoadSceneNames();
} // namespace project_call
