#pragma once
// What the project windows need of the windows beside and above them: the main frame's DALI
// panes (group members, output control), the device tree pane and the output control panel
// factory. The shell fills these when it wires the program; until then each is empty and
// does nothing (no pane, an empty tree, no panel). User-interface thread only.
#include <QIcon>
#include <QString>
#include <QVector>

#include <cstdint>
#include <functional>

class CSlaveSliderCon;

struct ProjectShellHooks {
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

    // ---- output control panels ----
    // A new panel with its window made, or null when it could not be made.
    std::function<CSlaveSliderCon*()> createPanel;
};

ProjectShellHooks& ProjectShell();
