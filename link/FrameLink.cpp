/*
 * Connects the link's host hooks and the frame's shut-down hooks to one main frame. Attach records
 * the frame and routes each log, status-bar and options hook through WithFrame, which runs it on
 * the user-interface thread and skips it when no frame is attached. Detach empties those host
 * hooks, and UpdateLinkHost keeps every hook not named here.
 */
#include "link/FrameLink.h"

#include "app/mainframe/MainFrame.h"
#include "app/mainframe/MainFrameHooks.h"
#include "link/Link.h"
#include "platform/Dispatcher.h"

#include <QColor>

namespace {

CMainFrame* g_linkFrame = nullptr;  // read and written on the user-interface thread only

// Runs fn with the attached frame on the user-interface thread, waiting for it.
void WithFrame(const std::function<void(CMainFrame&)>& fn)
{
    // fn is captured by reference, which holds because the caller waits for the invoked code, as
    // noted above. The null check drops calls that arrive after DetachLinkFromFrame.
    platform::Invoke([&fn] {
        if (g_linkFrame)
            fn(*g_linkFrame);
    });
}

} // namespace

void AttachLinkToFrame(CMainFrame* frame)
{
    // Set before the hooks are installed, so a hook called right after installation finds the
    // frame.
    g_linkFrame = frame;
    UpdateLinkHost([](LinkHost& h) {
        h.logOutput = [](int n, int t, int b, const QString& s) {
            WithFrame([&](CMainFrame& f) { f.LogOutput(n, t, b, s); });
        };
        h.addOutputLine = [](int n, int t, int b, const QString& s) {
            WithFrame([&](CMainFrame& f) { f.AddOutputLine(n, t, b, s); });
        };
        h.logEvent = [](int n, int t, int b, const QString& s, int show) {
            WithFrame([&](CMainFrame& f) { f.LogEvent(n, t, b, s, show); });
        };
        h.logCapture = [](const QString& s) { WithFrame([&](CMainFrame& f) { f.LogCapture(s); }); };
        h.showPortClosed = [] {
            WithFrame([](CMainFrame& f) {
                f.SetPaneText(2, QStringLiteral("Port close"));  // the same text in both languages
                f.SetPaneTextColour(2, QColor(255, 0, 0));
            });
        };
        h.commOptionsLoaded = [](const CommOptions& o) {
            WithFrame([&](CMainFrame& f) {
                f.logInputEvents = o.logInputEvents;
                f.logTimedReads = o.logTimedReads;
                f.timedReadsEnabled = o.timedReadsEnabled;
                f.resourceReportMinutes = o.resourceReportMinutes;
            });
        };
    });
    MainFrameHooks& hooks = FrameHooks();
    hooks.beginLinkStop = [] { g_linkStopping = 1; };
    hooks.isPortOpen = [] { return LinkSocket().IsOpen(); };
    hooks.closePort = [] { ClosePort(); };
    hooks.stopLinkThreads = [] { StopLinkThreads(); };
}

void DetachLinkFromFrame(CMainFrame* frame)
{
    // Detaching a frame that is not the attached one leaves the pointer and the hooks untouched.
    // The shut-down hooks set in AttachLinkToFrame are not cleared here.
    if (g_linkFrame != frame)
        return;
    g_linkFrame = nullptr;
    UpdateLinkHost([](LinkHost& h) {
        h.logOutput = nullptr;
        h.addOutputLine = nullptr;
        h.logEvent = nullptr;
        h.logCapture = nullptr;
        h.showPortClosed = nullptr;
        h.commOptionsLoaded = nullptr;
    });
}
