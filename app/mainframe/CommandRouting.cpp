/*
 * Forwards commands and log flushes to the main window; both do nothing while g_mainFrame is null.
 */
#include "common/frame/CommandRouting.h"

#include "app/LightingApp.h"
#include "app/mainframe/MainFrame.h"

bool SendMainWindowCommand(int command)
{
    return g_mainFrame ? g_mainFrame->OnCommand(command) : false;
}

void SendMainWindowFlushLogTab()
{
    if (g_mainFrame)
        g_mainFrame->OnFlushLogTab();
}
