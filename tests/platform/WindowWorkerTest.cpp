#include "platform/AutoResetEvent.h"
#include "platform/Dispatcher.h"
#include "platform/WindowWorker.h"

#include <QElapsedTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace platform;

namespace {

// Generous failure guards only: nothing below waits for time to pass.
constexpr int GUARD_MS = 10000;

struct TestWindow : QWidget {
    TestWindow(int closingMs, bool wakeOnStop, AutoResetEvent* event = nullptr)
        : worker(this, {"window test", event, wakeOnStop, [closingMs] { return closingMs; }})
    {
    }
    int touched = 0;
    WindowWorker worker;  // last: stopped before anything of the window goes
};

// What the test and a worker share; owned by both, so a worker that outlives the test's
// scope still finds it.
struct Latches {
    AutoResetEvent ready, release, ended;
    std::atomic<int> delivered{-1};
    std::atomic<int> sawStop{-1};
};

// Serves the UI thread (workers may be in Deliver) until latch is set.
bool ServeUntil(AutoResetEvent& latch, int ms = GUARD_MS)
{
    QElapsedTimer t;
    t.start();
    while (!latch.Wait(2)) {
        if (t.elapsed() > ms)
            return false;
        ProcessUiEvents(5);
    }
    return true;
}

} // namespace

TEST(WindowWorker, DeliversToTheWindowWhileItExistsAndStopsNormally)
{
    TestWindow w(GUARD_MS, true);
    auto l = std::make_shared<Latches>();
    TestWindow* window = &w;
    w.worker.Start([l, window](WindowWorker::Run& run) {
        l->delivered = run.Deliver([window] { ++window->touched; }) ? 1 : 0;
        l->ready.Set();
        run.Token().Wait(GUARD_MS);  // a reply that never comes; the stop wakes it
        l->sawStop = run.ShouldRun() ? 0 : 1;
    });
    ASSERT_TRUE(ServeUntil(l->ready));
    EXPECT_EQ(l->delivered.load(), 1);
    EXPECT_EQ(w.touched, 1);
    EXPECT_TRUE(w.worker.IsActive());
    EXPECT_TRUE(w.worker.Stop(GUARD_MS)) << "the woken worker ended within the stop";
    EXPECT_EQ(l->sawStop.load(), 1);
    EXPECT_FALSE(w.worker.IsActive());
    EXPECT_FALSE(w.worker.Token().IsCurrent()) << "no token after a stop";
}

// The window goes while its worker waits: for a reply on its run token (the closing stop
// wakes it and it ends inside the destruction), or for something else (the closing stop
// waits its bounded time and gives the worker up). Either way the worker touches nothing of
// the window afterwards (an access would be a use after free under the sanitizer).
TEST(WindowWorker, WindowDestroyedWhileItsWorkerWaits)
{
    struct Case {
        const char* name;
        bool waitsOnToken;
        int closingMs;
        bool endsWithinDestruction;
    };
    const Case cases[] = {
        {"reply wait woken by the closing stop", true, GUARD_MS, true},
        {"other wait, given up on", false, 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto l = std::make_shared<Latches>();
        auto* w = new TestWindow(c.closingMs, true);
        w->worker.Start([l, w, waitsOnToken = c.waitsOnToken](WindowWorker::Run& run) {
            l->ready.Set();
            if (waitsOnToken)
                run.Token().Wait(GUARD_MS);
            else
                l->release.Wait(GUARD_MS);
            l->delivered = run.Deliver([w] { ++w->touched; }) ? 1 : 0;
            l->ended.Set();
        });
        ASSERT_TRUE(l->ready.Wait(GUARD_MS));
        delete w;
        EXPECT_EQ(l->ended.Wait(0), c.endsWithinDestruction);
        l->release.Set();
        ASSERT_TRUE(c.endsWithinDestruction || ServeUntil(l->ended));
        EXPECT_EQ(l->delivered.load(), 0) << "the worker reached a destroyed window";
    }
}

TEST(WindowWorker, WindowDestroyedWhileItsWorkerIsInDeliverEndsWithoutDeadlock)
{
    auto l = std::make_shared<Latches>();
    auto* w = new TestWindow(GUARD_MS, false);
    w->worker.Start([l, w](WindowWorker::Run& run) {
        l->ready.Set();
        l->delivered = run.Deliver([w] { ++w->touched; }) ? 1 : 0;
        l->ended.Set();
    });
    ASSERT_TRUE(l->ready.Wait(GUARD_MS));
    // The UI thread goes straight to the destruction, the worker's call queued or about to be:
    // the closing stop serves it (refused) and the worker ends inside the destruction.
    delete w;
    EXPECT_TRUE(l->ended.Wait(0)) << "the worker was given up on instead of being served";
    EXPECT_EQ(l->delivered.load(), 0);
}

// A run that was given up on (Stop with no time left) or simply superseded by a new Start
// can no longer deliver to the window or set the event of the run after it.
TEST(WindowWorker, NextStartGetsItsOwnRun)
{
    AutoResetEvent kindEvent;  // the window kind's reply event, shared by its runs
    struct Case {
        const char* name;
        bool stopFirst;
    };
    for (const Case& c : {Case{"after a stop given up on", true}, Case{"superseded while running", false}}) {
        SCOPED_TRACE(c.name);
        TestWindow w(GUARD_MS, false, &kindEvent);
        TestWindow* window = &w;
        auto first = std::make_shared<Latches>();
        w.worker.Start([first, window](WindowWorker::Run& run) {
            first->ready.Set();
            first->release.Wait(GUARD_MS);
            first->delivered = run.Deliver([window] { window->touched += 100; }) ? 1 : 0;
            run.Token().Set();
            first->ended.Set();
        });
        ASSERT_TRUE(first->ready.Wait(GUARD_MS));
        if (c.stopFirst) {
            EXPECT_FALSE(w.worker.Stop(0)) << "a worker blocked elsewhere cannot end in no time";
        }

        auto second = std::make_shared<Latches>();
        w.worker.Start([second, window](WindowWorker::Run& run) {
            second->delivered = run.Deliver([window] { ++window->touched; }) ? 1 : 0;
            second->ended.Set();
        });
        ASSERT_TRUE(ServeUntil(second->ended));
        EXPECT_EQ(second->delivered.load(), 1);

        first->release.Set();
        ASSERT_TRUE(ServeUntil(first->ended));
        EXPECT_EQ(first->delivered.load(), 0);
        EXPECT_EQ(w.touched, 1);
        EXPECT_FALSE(w.worker.Token().Wait(0)) << "the old run set the event of the new one";
        w.worker.Token().Set();
        EXPECT_TRUE(w.worker.Token().Wait(0));
    }
}

TEST(WindowWorker, StopsOfAWorkerThatNeverStartedReturnAtOnce)
{
    QElapsedTimer t;
    t.start();
    {
        TestWindow w(WAIT_WITHOUT_LIMIT_MS, true);
        EXPECT_FALSE(w.worker.IsActive());
        EXPECT_TRUE(w.worker.Stop(-1));
        EXPECT_TRUE(w.worker.Stop(WAIT_WITHOUT_LIMIT_MS));
        EXPECT_TRUE(w.worker.StopClosing(WAIT_WITHOUT_LIMIT_MS));
        w.worker.Token().Set();  // no run: nothing to set
        EXPECT_FALSE(w.worker.Event().Wait(0));
    }  // and the destructor's closing stop
    EXPECT_LT(t.elapsed(), WAIT_WITHOUT_LIMIT_MS / 3);
}
