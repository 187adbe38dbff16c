#pragma once
// The places where the main frame calls into parts of the program that are built on their
// own: the device link (its stop flag, the UDP port, the sender and receiver threads, its
// timers), the application's worker threads, the calendar and the start of a new instance.
// Each part assigns its hook when it comes up; until then the defaults below apply (the
// shell's, in app/mainframe/MainFrameHooks.cpp).
#include <QString>

#include <functional>

struct MainFrameHooks {
    // Tells the link threads to end at their next pass (g_linkStopping := 1). Default: nothing.
    std::function<void()> beginLinkStop;
    // CLightingApp::StopWorkerThreads. Default: theApp.StopWorkerThreads().
    std::function<void()> stopWorkerThreads;
    // Whether the UDP port is open (the socket exists). Default: false.
    std::function<bool()> isPortOpen;
    // CMainFrame::ClosePort. Default: nothing.
    std::function<void()> closePort;
    // StopLinkThreads (sender, then receiver). Default: nothing.
    std::function<void()> stopLinkThreads;
    // CTimeControl::SaveIfDirty on the calendar view. Default: theApp.timeControl when it exists.
    std::function<void()> saveCalendar;
    // The main frame's timer with the given id fired. Default: nothing.
    std::function<void(int)> onTimer;
    // Whether the frame's timers fire on the wall clock. Default: true. A window test holds
    // them: they keep their state (armed, interval) and fire only through OnTimer, so the
    // link's port opening never comes up on its own once a test runs longer than a second.
    bool timersOnWallClock = true;
    // Starts program as a new process in folder, without arguments. Default: a detached process.
    std::function<bool(const QString& program, const QString& folder)> startProcess;
};

MainFrameHooks& FrameHooks();
// Back to the defaults (tests).
void ResetFrameHooks();
