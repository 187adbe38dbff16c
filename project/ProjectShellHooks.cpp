/*
 * Keeps one function-local static set of hooks and wraps each hook the project code calls in
 * project_call, so callers never test whether a hook was filled. An empty hook falls back. Pane,
 * tree, menu and selection queries give null or a default SelectedDevice, HiColourIcons gives
 * false, and LoadSceneNames and DebugTrace do nothing. The timed-read options come from
 * CurrentCommOptions, and CheckAdministrator goes to rights::CheckAdministrator. IsAdministrator
 * never consults the hooks.
 */
#include "project/ProjectShellHooks.h"

#include "common/Login.h"
#include "link/UdpPort.h"
#include "platform/MessageBox.h"

#include <QCoreApplication>

ProjectShellHooks& ProjectShell()
{
    // Constructed on the first call, with every hook empty until the shell assigns it.
    static ProjectShellHooks hooks;
    return hooks;
}

namespace project_call {

CFileView* ProjectTree()
{
    return ProjectShell().projectTree ? ProjectShell().projectTree() : nullptr;
}

CPropertiesWnd* PropertiesPane()
{
    return ProjectShell().propertiesPane ? ProjectShell().propertiesPane() : nullptr;
}

CViewTree* TimeTree()
{
    return ProjectShell().timeTree ? ProjectShell().timeTree() : nullptr;
}

SelectedDevice SelectedDeviceOf()
{
    return ProjectShell().selectedDevice ? ProjectShell().selectedDevice() : SelectedDevice{};
}

QMenu* LoadPopupMenu(int resource, QWidget* parent)
{
    return ProjectShell().loadPopupMenu ? ProjectShell().loadPopupMenu(resource, parent) : nullptr;
}

bool IsAdministrator()
{
    return rights::IsAdministrator();
}

bool CheckAdministrator()
{
    if (ProjectShell().checkAdministrator)
        return ProjectShell().checkAdministrator();
    return rights::CheckAdministrator();
}

bool HiColourIcons()
{
    return ProjectShell().hiColourIcons && ProjectShell().hiColourIcons();
}

void LoadSceneNames()
{
    if (ProjectShell().loadSceneNames)
        ProjectShell().loadSceneNames();
}

bool TimedReadsEnabled()
{
    if (ProjectShell().timedReadsEnabled)
        return ProjectShell().timedReadsEnabled() != 0;
    return CurrentCommOptions().timedReadsEnabled != 0;
}

bool LogTimedReads()
{
    if (ProjectShell().logTimedReads)
        return ProjectShell().logTimedReads() != 0;
    return CurrentCommOptions().logTimedReads != 0;
}

void DebugTrace(const QString& text)
{
    if (ProjectShell().debugTrace)
        ProjectShell().debugTrace(text);
}

} // namespace project_call
