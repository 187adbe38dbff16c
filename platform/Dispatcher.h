#pragma once
// The user-interface dispatcher: the one way other threads reach windows.
//
// Invoke runs a function on the UI thread and waits for it (the synchronous window
// message); on the UI thread it runs at once. Once shut-down has begun it returns false
// without running, so a worker blocked in Invoke can never hold up the close. Post queues
// the function and returns at once.
#include <functional>

namespace platform {

// Binds the dispatcher to the calling thread as the UI thread. Needs a QCoreApplication.
void InitDispatcher();
bool IsUiThread();

// True when fn ran.
bool Invoke(std::function<void()> fn);
void Post(std::function<void()> fn);

// From now on Invoke returns without running and pending Invokes are released.
void BeginShutdown();
bool IsShuttingDown();
// For tests that bring the program up more than once in one process.
void ResetShutdownForTests();

// Handles pending UI events for at most ms milliseconds (a UI-thread wait step).
void ProcessUiEvents(int ms);
// Runs the functions queued by Invoke and Post, and no other event (a wait step of a window
// that is being destroyed, where deferred deletions and queued signals must not run).
void ProcessInvokes();

} // namespace platform
