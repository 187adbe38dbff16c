#pragma once
// The two link threads: the sender drains the send queue one request at a time and waits for
// each reply; the receiver hands every datagram to the user-interface thread.
#include "platform/WorkerThread.h"

extern platform::WorkerPtr g_senderThread;    // use from the user-interface thread
extern platform::WorkerPtr g_receiverThread;

void SendThreadProc(platform::WorkerThread& self);
void ReceiveThreadProc(platform::WorkerThread& self);

// Start-up: starts the sender at time-critical priority (created suspended, then resumed).
// Does nothing while a sender exists.
void StartSenderThread();
// The first successful port opening: starts the receiver at normal priority unless one exists.
void StartReceiverThread();
// Stops the sender, then the receiver: run flag cleared, WaitForThreadEnd for 500 ms, a thread
// still running is given up on; then forgotten. A second call finds nothing to do.
void StopLinkThreads();

// How long StopLinkThreads waits for each thread.
inline constexpr int LINK_THREAD_STOP_MS = 500;
