#pragma once
// The device model's Logs lines, in the order of the changes they tell.
//
// Every line of the model (online, offline, reset, upgrade, input events) is queued here
// and written to the Logs list on the user-interface thread, oldest first. A line that
// tells a change of a device's liveness is queued while the change is made under
// g_modelLock, so two threads changing one device (the sweep and the reply path) queue their
// lines in the order of their changes, and the Logs show them in that order.
//
// The user-interface thread writes what is queued at once; the sweep queues its lines in
// groups and hands each group over in one call to the user-interface thread, so that the
// list repaints once per group rather than once per line.
#include <QString>

// Queues one line (black text on back, show non-zero brings the Logs tab to the front).
// Any thread; may be called with g_modelLock held (the queue's own lock is taken inside it,
// never the other way round).
void QueueModelLine(int back, const QString& line, int show);

// Writes every queued line to the Logs, oldest first: on the user-interface thread at once,
// from another thread through one call there, waited for. A line queued meanwhile by
// another thread is written in its turn by the same pass or the next one.
void DeliverModelLines();

// Lines queued and not yet written.
int QueuedModelLines();

// Drops every queued line (the model's reset).
void DiscardModelLines();
