/*
 * Reaches the UI thread through one hidden QObject that lives there, whose queued calls run in
 * that thread's event loop. Invoke posts a lambda that shares an InvokeState with the caller, then
 * blocks on a global condition variable until the lambda marks it done, or until shut-down has
 * begun before the lambda started.
 */
#include "platform/Dispatcher.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace platform {
namespace {

std::atomic<QThread*> g_uiThread{nullptr};
std::atomic<bool> g_shuttingDown{false};
std::mutex g_invokeMutex;
std::condition_variable g_invokeCv;

struct InvokeState {
    bool started = false;
    bool done = false;
    bool cancelled = false;
};

QObject* Target()
{
    // Lives in the UI thread; created on first use from InitDispatcher.
    static QObject* target = nullptr;
    if (!target) {
        target = new QObject();
        target->setObjectName("platform.dispatcher");
    }
    return target;
}

} // namespace

void InitDispatcher()
{
    g_uiThread.store(QThread::currentThread());
    QObject* t = Target();
    if (t->thread() != QThread::currentThread())
        t->moveToThread(QThread::currentThread());
}

bool IsUiThread()
{
    QThread* ui = g_uiThread.load();
    // Before InitDispatcher has run, the thread owning the QCoreApplication counts as the UI
    // thread; with no application, no thread does.
    return ui ? QThread::currentThread() == ui : (QCoreApplication::instance() &&
                                                   QCoreApplication::instance()->thread() == QThread::currentThread());
}

bool Invoke(std::function<void()> fn)
{
    if (IsUiThread()) {
        if (g_shuttingDown.load())
            return false;
        // Runs inline, since waiting for a queued call here would block the very loop that has to
        // run it.
        fn();
        return true;
    }
    if (g_shuttingDown.load() || !QCoreApplication::instance())
        return false;
    auto state = std::make_shared<InvokeState>();
    // fn is captured by reference and exists only while the caller waits below; the cancelled flag
    // keeps a late lambda from calling it after the caller has returned.
    QMetaObject::invokeMethod(Target(), [state, &fn] {
        {
            std::lock_guard<std::mutex> lock(g_invokeMutex);
            if (state->cancelled)
                return; // the caller has gone; fn's captures may be gone with it
            state->started = true;
        }
        fn();
        {
            std::lock_guard<std::mutex> lock(g_invokeMutex);
            state->done = true;
        }
        g_invokeCv.notify_all();
    }, Qt::QueuedConnection);

    std::unique_lock<std::mutex> lock(g_invokeMutex);
    // Once the lambda has started, shut-down no longer releases the caller, which has to outlive
    // the running fn.
    g_invokeCv.wait(lock, [&] { return state->done || (g_shuttingDown.load() && !state->started); });
    if (!state->done) {
        state->cancelled = true;
        return false;
    }
    return true;
}

void Post(std::function<void()> fn)
{
    if (!QCoreApplication::instance())
        return;
    QMetaObject::invokeMethod(Target(), std::move(fn), Qt::QueuedConnection);
}

void BeginShutdown()
{
    {
        std::lock_guard<std::mutex> lock(g_invokeMutex);
        // Stored under the mutex so that a waiter cannot test its predicate between the store and
        // the notify and then sleep through the notify.
        g_shuttingDown.store(true);
    }
    g_invokeCv.notify_all();
}

bool IsShuttingDown()
{
    return g_shuttingDown.load();
}

void ResetShutdownForTests()
{
    std::lock_guard<std::mutex> lock(g_invokeMutex);
    g_shuttingDown.store(false);
}

void ProcessUiEvents(int ms)
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
}

void ProcessInvokes()
{
    if (QCoreApplication::instance() && IsUiThread())
        QCoreApplication::sendPostedEvents(Target(), QEvent::MetaCall);
}

} // namespace platform
