#pragma once
// What the DALI panes need of the windows beside and above them: the project view's output
// list (read by row and column, checked count, the value push), the project tree's selected
// node, the scene names dialog, the rights and the Output log. The shell fills these when it
// wires the program; until then there is no list (no row is ever checked), no node, and only
// an administrator passes the rights check. User-interface thread only.
#include <QString>

#include <functional>

struct DaliShellHooks {
    // ---- the output list of the project view (looked up anew on each call)
    std::function<bool()> outputListExists;
    std::function<int()> outputRowCount;
    std::function<bool(int row)> outputRowChecked;
    std::function<QString(int row, int column)> outputCellText;
    std::function<int()> outputCheckedCount;
    std::function<void(int bus, int master, int slave, int resource, int value)> updateResourceValue;
    // Frees an output control panel's cascade slot when the panel closes.
    std::function<void(int slot)> freePanelSlot;
    // CFromViewList::OpenControlPanel: the output control panel of one resource.
    std::function<void(int bus, int master, int slave, int resource, int level)> openControlPanel;

    // ---- the project tree
    // CFileView::GetSelectedNodeId (-1: none).
    std::function<int()> selectedNodeId;

    // ---- dialogs, rights, log
    // Opens the scene names dialog of the selected node modally.
    std::function<void()> editSceneNames;
    // True for an administrator; otherwise the refusal is shown and false given.
    std::function<bool()> checkAdministrator;
    // True when the logged-in user is an administrator (no box).
    std::function<bool()> isAdministrator;
    // CMainFrame::LogOutput (newLine 0 appends to the last line).
    std::function<void(int newLine, int text, int back, const QString& line)> logOutput;

    // ---- the device list
    // CDriverListView::StartRowRefresh while the device list view is open.
    std::function<void()> startDeviceRowRefresh;
};

DaliShellHooks& DaliShell();
