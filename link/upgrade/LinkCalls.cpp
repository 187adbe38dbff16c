#include "link/upgrade/LinkCalls.h"

#include "app/LightingApp.h"
#include "app/mainframe/MainFrame.h"
#include "app/output/LogPalette.h"

namespace {

DialogLinkCalls DefaultCalls()
{
    DialogLinkCalls calls;
    // The main frame's log lists (user-interface thread).
    calls.logEvent = [](const QString& line) {
        if (g_mainFrame)
            g_mainFrame->LogEvent(1, LOG_BLACK, LOG_WHITE, line, 1);
    };
    calls.logOutput = [](int newLine, int text, int back, const QString& line) {
        if (g_mainFrame)
            g_mainFrame->AddOutputLine(newLine, text, back, line);
    };
    return calls;
}

} // namespace

DialogLinkCalls& CurrentDialogLinkCalls()
{
    static DialogLinkCalls calls = DefaultCalls();
    return calls;
}
