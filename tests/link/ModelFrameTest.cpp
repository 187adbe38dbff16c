// The model and the link timers with the real main frame: its log list, status bar, timers
// and menu commands, through the program's link shell.
#include "app/MainFrameFixture.h"
#include "common/frame/CommandIds.h"
#include "app/output/OutputWnd.h"
#include "support/FakeLink.h"
#include "support/FakeLinkShell.h"
#include "common/output/XListBox.h"
#include "link/core/Commands.h"
#include "link/model/DeviceModel.h"
#include "link/timers/LinkTimers.h"
#include "link/timers/SoftTimers.h"

#include <gtest/gtest.h>

namespace {

class ModelFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetLinkTimersForTests();
        ClearDeviceModel();
        frame_ = env_.MakeFrame();
        ASSERT_NE(frame_, nullptr);
        // No port in these tests: the link's own port calls only.
        link_.onSend = [this](const SendRequest& r) { sent_.push_back(r.command->command); };
    }
    void TearDown() override
    {
        ResetLinkTimersForTests();
        ClearDeviceModel();
    }

    QString LastLogsLine() const
    {
        CXListBox* list = frame_->outputWnd->eventList;
        return list->GetCount() ? list->GetLineText(list->GetCount() - 1) : QString();
    }

    FrameEnv env_;
    CMainFrame* frame_ = nullptr;
    testlink::FakeLink link_;
    std::vector<std::uint8_t> sent_;
};

TEST_F(ModelFrameTest, OnlineLineReachesTheLogsList)
{
    g_deviceModel.buses[0].masters[1].flags = FLAG_PRESENT;
    SetMasterItemText(0, 1, QStringLiteral("Hall#M1"));
    RefreshLiveness(0, 1);
    EXPECT_TRUE(LastLogsLine().endsWith(QStringLiteral("> B0M1 Hall online."))) << LastLogsLine().toStdString();
    EXPECT_EQ(frame_->outputWnd->tabs->currentIndex(), 1);
    EXPECT_EQ(frame_->outputWnd->eventList->GetLineBackColour(frame_->outputWnd->eventList->GetCount() - 1),
              LOG_WHITE);
}

TEST_F(ModelFrameTest, FrameTimersRunTheLinkTimers)
{
    // The frame armed timers 1 and 3 when it was created.
    EXPECT_TRUE(frame_->IsTimerActive(1));
    EXPECT_TRUE(frame_->IsTimerActive(3));
    // Without a port the opening fails: timer 3 stops, timer 5 retries.
    frame_->OnTimer(3);
    EXPECT_FALSE(frame_->IsTimerActive(3));
    EXPECT_TRUE(frame_->IsTimerActive(5));

    // A successful opening shows the port in pane 2 and sets the frame's correction time.
    env_.SetSetting("CORRECTIONTIMEIF", "08:00");
    bool open = false;
    testshell::FakeLinkShell shell;
    auto& h = *shell;
    h.openPort = [&open](int) { return (open = true) ? 1 : 0; };
    h.isPortOpen = [&open] { return open; };
    h.isPortConfigured = [&open] { return open; };
    h.portText = [] { return QStringLiteral("127.0.0.1:51168"); };
    frame_->OnTimer(5);
    EXPECT_EQ(frame_->GetPaneText(2), QStringLiteral("127.0.0.1:51168"));
    EXPECT_EQ(frame_->correctionTime, QStringLiteral("08:00:30"));
    EXPECT_TRUE(frame_->IsTimerActive(2));
    EXPECT_FALSE(frame_->IsTimerActive(5));
    EXPECT_TRUE(LastLogsLine().endsWith(QStringLiteral("127.0.0.1:51168 Open  port success. ")));
}

TEST_F(ModelFrameTest, MenuCommandsRefreshStatusAndCorrectionTime)
{
    g_deviceModel.buses[5].masters[6].liveCountdown = LIVENESS_FRESH;
    EXPECT_TRUE(frame_->OnCommand(ID_REFRESH_STATUS));
    EXPECT_EQ(g_deviceModel.buses[5].masters[6].liveCountdown, LIVENESS_RECHECK);
    EXPECT_EQ(sent_, std::vector<std::uint8_t>{CMD_STATUS_POLL});

    EXPECT_TRUE(frame_->OnCommand(ID_CORRECTION_TIME));
    EXPECT_EQ(g_linkTimers.clockBroadcastsLeft, CLOCK_REPEATS);
    EXPECT_TRUE(frame_->IsTimerActive(TIMER_CLOCK));
}

} // namespace
