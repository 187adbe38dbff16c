/*
 * Checks that message boxes return queued answers, work from a worker thread, and are recorded
 * with caption and text.
 */
#include "platform/MessageBox.h"
#include "platform/WorkerThread.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(MessageBoxService, CaptionsAnswersAndAnyThread)
{
    // Drains boxes left by earlier tests so the count below holds only this test's three.
    TakeShownMessageBoxes();
    QueueMessageBoxAnswer(MbAnswer::No);
    EXPECT_EQ(ShowMessageBox("Are you sure to exit?", std::nullopt, MbIcon::Question, MbButtons::YesNo), MbAnswer::No);
    EXPECT_EQ(ShowMessageBox("x", QString(), MbIcon::Warning), MbAnswer::Ok); // first button when unscripted
    MbAnswer fromWorker = MbAnswer::None;
    auto w = WorkerThread::Create([&](WorkerThread&) {
        fromWorker = ShowMessageBox("No operation privileges, please to administrator login.", QString("Warning"),
                                    MbIcon::Warning, MbButtons::YesNo);
    });
    w->Start();
    ASSERT_EQ(WaitForThreadEnd(w, 2000), 1);
    // No answer is queued for the worker's box, so it gets Yes, the first of YesNo.
    EXPECT_EQ(fromWorker, MbAnswer::Yes);
    auto shown = TakeShownMessageBoxes();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].caption, "Ovelta"); // no caption means the program title
    EXPECT_EQ(shown[0].text, "Are you sure to exit?");
    EXPECT_EQ(shown[1].caption, "");       // an explicitly empty caption stays empty
    EXPECT_EQ(shown[2].caption, "Warning");
}
