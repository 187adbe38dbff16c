#pragma once
// What the main frame and the windows beside it need of the parts of the program that are
// built on their own: the device link (its stop flag, the UDP port, the sender and receiver
// threads, its timers), the application's worker threads, the calendar and the start of a
// new instance. The program installs its shell at start-up (app/Wiring.cpp); tests install a
// fake of their own. Until one is installed, MainFrameShell() is a shell without a program:
// nothing is stopped, saved or started and the port is closed. User-interface thread only.
#include <QString>

class MainFrameShell {
public:
    virtual ~MainFrameShell() = default;

    // ---- the device link
    // Tells the link threads to end at their next pass.
    virtual void BeginLinkStop() = 0;
    // Whether the UDP port is open (the socket exists).
    virtual bool IsPortOpen() = 0;
    virtual void ClosePort() = 0;
    // The sender thread, then the receiver thread, stopped.
    virtual void StopLinkThreads() = 0;
    // The main frame's timer with the given id fired (the link's timers).
    virtual void OnTimer(int id) = 0;
    // Whether the frame's timers fire on the wall clock. A window test holds them: they keep
    // their state (armed, interval) and fire only through CMainFrame::OnTimer, so the link's
    // port opening never comes up on its own once a test runs longer than a second.
    virtual bool TimersOnWallClock() = 0;

    // ---- the application
    virtual void StopWorkerThreads() = 0;
    // The calendar view's unsaved changes saved, when there is a calendar view.
    virtual void SaveCalendar() = 0;
    // Starts program as a new process in folder, without arguments: true when it started.
    virtual bool StartProcess(const QString& program, const QString& folder) = 0;
};

// nullptr: back to the shell without a program. Returns the shell installed before (nullptr
// for that one). The shell must outlive its use.
MainFrameShell* SetMainFrameShell(MainFrameShell* shell);
// The shell in force (never null).
MainFrameShell& MainFrameShell();
