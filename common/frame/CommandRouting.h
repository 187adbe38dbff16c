#pragma once
// How controls reach the main window without knowing it: a command run at once by its
// handler, and the log lists' flush request. Both do nothing while
// the program has no main window. UI thread only.
#include <functional>

// True when the main window exists and had a handler for the command.
bool SendMainWindowCommand(int command);
void SendMainWindowFlushLogTab();

// The main window's side, set by the application; until then both calls do nothing.
struct MainWindowRoute {
    std::function<bool(int command)> command;
    std::function<void()> flushLogTab;
};
void SetMainWindowRoute(MainWindowRoute route);
// The route in force (tests put it back after replacing it).
MainWindowRoute CurrentMainWindowRoute();
