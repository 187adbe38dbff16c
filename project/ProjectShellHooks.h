#pragma once
// What the project windows need of the windows beside and above them: the main frame's panes
// (project tree, properties, time control, group members, output control), the device tree's
// selection, items and images, the shell's menus and rights check, and the output control
// panel factory. The shell fills these when it wires the program (WireProgram); until then
// each gives nothing (no pane, no device, no menu, no panel) and the rights check refuses
// everyone but an administrator. UI thread only.
#include "link/core/Address.h"

#include <QIcon>
#include <QString>
#include <QVector>

#include <cstdint>
#include <functional>

class CFileView;
class CPropertiesWnd;
class CSlaveSliderCon;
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

    // ---- the device tree pane ----
    // Number of items in the device tree (root included); 0 without a pane.
    std::function<int()> deviceTreeItemCount;
    // The device tree's root text ("Devices").
    std::function<QString()> deviceTreeRootText;
    // The device tree's images (root, bus controller, controller, gear kinds).
    std::function<QVector<QIcon>()> deviceTreeImages;

    // ---- the project tree pane ----
    // The selected node's item text (CFileView::selectedNodeName).
    std::function<QString()> selectedNodeName;

    // ---- the group member pane ----
    // True while the main frame's group member pane has a window.
    std::function<bool()> groupPaneExists;
    // Shows the pane (show, no delay, activate).
    std::function<void()> showGroupPane;
    std::function<void(std::uint8_t bus, std::uint8_t master, std::uint8_t group, std::uint8_t resource)> showGroup;
    std::function<void(const QString& title)> setGroupTitle;
    std::function<void()> startGroupRefresh;

    // ---- the output control pane ----
    std::function<void()> showControlPane;
    // Stops the pane's control worker when the pane has a window.
    std::function<void()> stopControlThread;

    // ---- the main frame's timed-read options and its diagnostics ----
    // CMainFrame::timedReadsEnabled / logTimedReads; empty: the link options as last read.
    std::function<int()> timedReadsEnabled;
    std::function<int()> logTimedReads;
    // CMainFrame::DebugTrace.
    std::function<void(const QString& text)> debugTrace;

    // ---- output control panels ----
    // A new panel with its window made, or null when it could not be made.
    std::function<CSlaveSliderCon*()> createPanel;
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
bool TimedReadsEnabled();
bool LogTimedReads();
void DebugTrace(const QString& text);
} // namespace project_call
