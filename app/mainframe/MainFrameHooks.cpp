/*
 * Keeps one process-wide set of main-frame hooks, built on first use from defaults. The defaults
 * stop the application's worker threads, save a changed calendar, pass timer ids to the link
 * timers and start a detached process in a given folder.
 */
#include "common/frame/MainFrameHooks.h"

#include "app/LightingApp.h"
#include "link/timers/LinkTimers.h"
#include "timecontrol/TimeControl.h"

#include <QProcess>

namespace {

MainFrameHooks Defaults()
{
    MainFrameHooks h;
    h.beginLinkStop = [] {};
    h.stopWorkerThreads = [] { theApp.StopWorkerThreads(); };
    h.isPortOpen = [] { return false; };
    h.closePort = [] {};
    h.stopLinkThreads = [] {};
    h.saveCalendar = [] {
        if (theApp.timeControl)
            theApp.timeControl->SaveIfDirty();
    };
    h.onTimer = [](int id) { OnLinkTimer(id); };
    h.startProcess = [](const QString& program, const QString& folder) {
        return QProcess::startDetached(program, {}, folder);
    };
    return h;
}

} // namespace

MainFrameHooks& FrameHooks()
{
    static MainFrameHooks hooks = Defaults();
    return hooks;
}

void ResetFrameHooks()
{
    // Puts every hook back to its default, dropping any that callers set since.
    FrameHooks() = Defaults();
}
