#include "platform/AutoResetEvent.h"
#include "platform/Dispatcher.h"
#include "platform/WorkerThread.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace platform;

TEST(AutoResetEvent, SetWakesOneWaitAndResetsItself)
{
    AutoResetEvent ev;
    EXPECT_FALSE(ev.Wait(0));
    ev.Set();
    EXPECT_TRUE(ev.Wait(0));
    EXPECT_FALSE(ev.Wait(10)); // auto-reset
    ev.Set();
    ev.Reset();
    EXPECT_FALSE(ev.Wait(0));
}

TEST(AutoResetEvent, StaleRunTokenCannotTouchTheNextRun)
{
    AutoResetEvent ev;
    RunToken first = ev.BeginRun();
    RunToken second = ev.BeginRun();
    EXPECT_FALSE(first.IsCurrent());
    first.Set();
    EXPECT_FALSE(second.Wait(0)) << "a stale run set the event of the next run";
    second.Set();
    first.Reset();
    EXPECT_TRUE(second.Wait(0)) << "a stale run reset the event of the next run";
    EXPECT_FALSE(first.Wait(0));
}

TEST(Workers, WorkerIsWokenByHandlerRunOnUiThread)
{
    AutoResetEvent ev;
    RunToken token = ev.BeginRun();
    std::atomic<bool> got{false};
    auto w = WorkerThread::Create([&, token](WorkerThread& self) {
        token.Reset();
        // The "request": ask the UI thread to run the reply handler, which sets the event.
        Post([token] { token.Set(); });
        got = token.Wait(2000);
    });
    EXPECT_FALSE(w->IsStarted());
    w->Start();
    EXPECT_EQ(WaitForThreadEnd(w, 3000), 1);
    EXPECT_TRUE(got.load());
}

TEST(Workers, GivenUpWorkerDoesNotDisturbTheNextRun)
{
    AutoResetEvent ev;
    std::atomic<bool> release{false};
    std::atomic<bool> staleWaitResult{true};
    RunToken run1 = ev.BeginRun();
    auto stuck = WorkerThread::Create([run1, &release, &staleWaitResult](WorkerThread& self) {
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Its window has moved on: none of these may reach the new run.
        run1.Reset();
        run1.Set();
        staleWaitResult = run1.Wait(50);
    });
    stuck->Start();
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(WaitForThreadEnd(stuck, 200), 0);
    EXPECT_GE(t.elapsed(), 190);
    EXPECT_LT(t.elapsed(), 1500) << "the wait must have one deadline";
    EXPECT_FALSE(stuck->ShouldRun());
    EXPECT_TRUE(stuck->IsAbandoned());

    // A new run of the same window gets its own reply.
    RunToken run2 = ev.BeginRun();
    std::atomic<bool> run2Got{false};
    auto next = WorkerThread::Create([run2, &run2Got](WorkerThread&) {
        run2.Reset();
        Post([run2] { run2.Set(); });
        run2Got = run2.Wait(2000);
    });
    next->Start();
    EXPECT_EQ(WaitForThreadEnd(next, 3000), 1);
    EXPECT_TRUE(run2Got.load());

    release = true;
    stuck->Join(2000);
    EXPECT_FALSE(staleWaitResult.load());
    EXPECT_FALSE(run2.Wait(0)) << "the stale worker set the new run's event";
}

TEST(Workers, WaitKeepsUiEventsFlowingAndHasOneDeadline)
{
    std::atomic<bool> stop{false};
    auto w = WorkerThread::Create([&stop](WorkerThread& self) {
        while (!stop.load() && self.ShouldRun())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    w->Start();
    // A steady stream of UI events must not prolong the wait.
    std::atomic<int> served{0};
    std::function<void()> tick;
    tick = [&] {
        ++served;
        if (served < 1000)
            Post(tick);
    };
    Post(tick);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(WaitForThreadEnd(w, 150), 0);
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_GT(served.load(), 0);
    w->Join(1000);
    EXPECT_TRUE(w->IsFinished()) << "a worker given up on stops at its next check of its run flag";
    stop = true;
}

TEST(Dispatcher, InvokeRunsOnUiThreadAndWaits)
{
    std::atomic<bool> onUi{false};
    std::atomic<bool> ran{false};
    auto w = WorkerThread::Create([&](WorkerThread&) {
        ran = Invoke([&] { onUi = IsUiThread(); });
    });
    w->Start();
    EXPECT_EQ(WaitForThreadEnd(w, 3000), 1);
    EXPECT_TRUE(ran.load());
    EXPECT_TRUE(onUi.load());
    // On the UI thread it runs at once.
    bool direct = false;
    EXPECT_TRUE(Invoke([&] { direct = true; }));
    EXPECT_TRUE(direct);
}

TEST(Dispatcher, ShutdownReleasesWorkerBlockedInInvoke)
{
    std::atomic<int> result{-1};
    std::atomic<bool> executed{false};
    auto w = WorkerThread::Create([&](WorkerThread&) {
        // The UI thread does not serve events meanwhile: only the shut-down can free it.
        result = Invoke([&] { executed = true; }) ? 1 : 0;
    });
    w->Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    BeginShutdown();
    EXPECT_TRUE(w->Join(2000)) << "a worker blocked in Invoke held up the shut-down";
    EXPECT_EQ(result.load(), 0);
    ProcessUiEvents(20); // the queued call is dropped, never run after its caller left
    EXPECT_FALSE(executed.load());
    EXPECT_FALSE(Invoke([] {}));
    ResetShutdownForTests();
}

// The link's time-critical threads run in the normal policy like every other thread, for
// root as for any user: never a real-time class that could starve a core.
TEST(Workers, TimeCriticalThreadsKeepTheNormalPolicy)
{
    for (ThreadPriority priority : {ThreadPriority::Normal, ThreadPriority::TimeCritical}) {
        std::atomic<int> policy{-1};
        auto w = WorkerThread::Create(
            [&](WorkerThread&) {
                sched_param sp{};
                int p = -1;
                pthread_getschedparam(pthread_self(), &p, &sp);
                policy = p;
            },
            "PolicyProbe", priority);
        w->Start();
        ASSERT_EQ(WaitForThreadEnd(w, 5000), 1);
        EXPECT_EQ(policy.load(), SCHED_OTHER);
    }
}
