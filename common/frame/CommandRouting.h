#pragma once
// How controls reach the main window without knowing it: a command run at once by its
// handler, and the log lists' flush request. Both do nothing while
// the program has no main window. UI thread only.

// True when the main window exists and had a handler for the command.
bool SendMainWindowCommand(int command);
void SendMainWindowFlushLogTab();
