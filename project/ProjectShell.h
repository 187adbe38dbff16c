#pragma once
// What the project windows need of the windows above them: the main frame's panes (project
// tree, properties, time control, group members, output control), its timed-read options and
// diagnostics, the device tree's selection, items and images, the shell's menus, and the
// dialogs of other folders (the scene picker, the link editor's colour dialogs, the output
// control panels). The settings sheet and the name dialog run through it too, so that a test
// can answer them. The program installs its shell at start-up (app/Wiring.cpp); tests install
// a fake of their own. Until one is installed, ProjectShell() is a shell without a main frame:
// no pane, no device, no menu, no panel, the dialogs of other folders answer "cancelled".
// User-interface thread only.
#include "link/core/Address.h"

#include <QIcon>
#include <QString>
#include <QVector>

#include <cstdint>

class CFileView;
class CPropertiesWnd;
class CPropertySheet;
class CSlaveSliderCon;
class CViewTree;
class QMenu;
class QWidget;
struct LinkColourBlock;
struct ResourceRowTarget;

struct SelectedDevice {
    DeviceTarget target;  // CClassView::selection
    QString path;         // CClassView::selectedPath
    QString rootText;     // CClassView::rootText
};

class ProjectShell {
public:
    virtual ~ProjectShell() = default;

    // ---- the main frame's panes
    // Its project tree pane, or null.
    virtual CFileView* ProjectTree() = 0;
    // Its properties pane, or null.
    virtual CPropertiesWnd* PropertiesPane() = 0;
    // The tree of its time control pane (control id 6), or null.
    virtual CViewTree* TimeTree() = 0;

    // ---- the device tree pane
    // The device selected in the device tree; the root target without a device tree.
    virtual SelectedDevice DeviceSelection() = 0;
    // Number of its items (root included); 0 without a pane.
    virtual int DeviceTreeItemCount() = 0;
    // Its root text ("Devices").
    virtual QString DeviceTreeRootText() = 0;
    // Its images (root, bus controller, controller, gear kinds).
    virtual QVector<QIcon> DeviceTreeImages() = 0;

    // ---- menus and looks
    // The first popup of a menu resource (496 English, 174 Chinese for the project tree), or null.
    virtual QMenu* LoadPopupMenu(int resource, QWidget* parent) = 0;
    // True when the panes use their high-colour image strips.
    virtual bool HiColourIcons() = 0;

    // ---- the main frame's timed-read options and its diagnostics
    // CMainFrame::timedReadsEnabled / logTimedReads; without a main frame, the link options as
    // last read.
    virtual bool TimedReadsEnabled() = 0;
    virtual bool LogTimedReads() = 0;
    virtual void DebugTrace(const QString& text) = 0;

    // ---- the group member pane
    // True while the main frame's group member pane has a window.
    virtual bool GroupPaneExists() = 0;
    // Shows the pane (show, no delay, activate).
    virtual void ShowGroupPane() = 0;
    virtual void ShowGroup(std::uint8_t bus, std::uint8_t master, std::uint8_t group, std::uint8_t resource) = 0;
    virtual void SetGroupTitle(const QString& title) = 0;
    virtual void StartGroupRefresh() = 0;

    // ---- the output control pane and panels
    // CDaliOutCtrl::LoadSceneNames of the pane.
    virtual void LoadSceneNames() = 0;
    virtual void ShowControlPane() = 0;
    // Stops the pane's control worker when the pane has a window.
    virtual void StopControlThread() = 0;
    // A new panel for the resource with its window made, or null when it could not be made.
    virtual CSlaveSliderCon* CreateOutputPanel(const ResourceRowTarget& target) = 0;

    // ---- dialogs
    // CSceneControl run modally with g_sceneRequest = (title, purpose); the text it left
    // (empty: cancelled).
    virtual QString RunScenePicker(const QString& title, int purpose) = 0;
    // The link editor's colour dialogs, each run modally without a parent on the block: true
    // when the dialog handed values back. The colour-temperature dialog leaves the block as it
    // found it when it hands nothing back.
    virtual bool RunLinkTemperature(LinkColourBlock& block) = 0;
    virtual bool RunLinkRgbw(LinkColourBlock& block, std::uint32_t initialColour) = 0;
    // The resource settings sheet, run modally.
    virtual int RunSheet(CPropertySheet& sheet) = 0;
    // CResourceEdit run modally over parent with g_nameEditRequest = (text, purpose).
    virtual void RunResourceEdit(QWidget* parent, const QString& text, int purpose) = 0;
};

// nullptr: back to the shell without a main frame. Returns the shell installed before
// (nullptr for that one). The shell must outlive its use.
ProjectShell* SetProjectShell(ProjectShell* shell);
// The shell in force (never null).
ProjectShell& ProjectShell();
