#pragma once
// The liveness sweep: once a minute every configured bus controller and every present
// controller and gear counts its countdown down; a device reaching 0 goes offline with a
// Logs line (only when its parent is online).
#include "platform/WorkerThread.h"

#include <atomic>

// The sweep thread while it is known (user-interface thread only). A sweep that ended is
// forgotten at the next start or at shut-down.
extern platform::WorkerPtr g_sweepThread;
// Cleared to stop a running sweep at its next check.
extern std::atomic<int> g_sweepRun;
// Set while a sweep runs; left set by a sweep stopped through g_sweepRun (shut-down only).
extern std::atomic<int> g_sweepBusy;

// Time per configured, still counting bus controller in a sweep.
inline constexpr int SWEEP_BUS_SLEEP_MS = 5;

// The thread body.
void LivenessSweepThreadProc(platform::WorkerThread& self);
// One whole sweep on the calling thread (the thread body's work).
void RunLivenessSweep();

// Soft timer 1: when no sweep is busy, waits for an earlier sweep thread still running,
// forgets it, and starts a new sweep at time-critical priority.
void StartLivenessSweep();
// Shut-down: clears g_sweepRun, waits up to ms (pumping events) for a running sweep and
// forgets it.
void StopLivenessSweep(int ms);
