// The link timers on a virtual clock: soft timers, port opening and retries, the broadcast
// schedule, the clock correction.
#include "ModelTestSupport.h"

#include <QDate>
#include <QTime>

namespace {

class TimersTest : public ModelTest {
protected:
    // Keeps the sends of one command byte in the order they went out, so the lists of times below
    // compare in send order.
    std::vector<SentRequest> SentWith(std::uint8_t command) const
    {
        std::vector<SentRequest> out;
        for (const SentRequest& s : sent_)
            if (s.record.command == command)
                out.push_back(s);
        return out;
    }
    // Virtual-clock send times of one command; in the schedule test the two status polls give
    // {4000, 9900}.
    std::vector<std::int64_t> TimesOf(std::uint8_t command) const
    {
        std::vector<std::int64_t> out;
        for (const SentRequest& s : SentWith(command))
            out.push_back(s.atMs);
        return out;
    }
    // The main frame is created at 0: timers 1 and 3 run; the port opens at 1000 ms.
    void CreateFrame()
    {
        StartLinkTimers();
    }
};

TEST_F(TimersTest, SoftTimersFireAtZeroAndReload)
{
    ArmSoftTimer(0, 0);  // never fires
    ArmSoftTimer(10, 5); // no such slot
    ArmSoftTimer(2, 3);
    // Arming slot 0 sets bit 0 of its flags even though its zero countdown never fires.
    EXPECT_EQ(g_softTimers[0].flags & 1, 1);
    for (int i = 0; i < 7; ++i)
        TickSoftTimers();
    EXPECT_EQ(g_softTimers[0].countdown, 0u);
    EXPECT_EQ(g_softTimers[2].countdown, 2u);  // fired at ticks 3 and 6, reloaded to 3
    EXPECT_EQ(g_softTimers[2].reload, 3u);
}

TEST_F(TimersTest, SweepEverySixtySecondsFromTimerOne)
{
    theApp.ResetDeviceModel();  // arms soft timer 1
    AddMaster(0, 0, QStringLiteral("M"));
    g_deviceModel.buses[0].status = 0;  // lines of a controller only while its bus is online
    // Starts the soft tick on the virtual clock; the sweep falls on the 60 s mark counted from
    // here, so 50 ms before it nothing has changed.
    clock_.Set(TIMER_SOFT_TICK, SOFT_TICK_PERIOD_MS);
    clock_.Advance(60000 - 50);
    EXPECT_EQ(g_deviceModel.buses[0].masters[0].liveCountdown, LIVENESS_RECHECK);
    clock_.Advance(50);
    EXPECT_EQ(g_deviceModel.buses[0].masters[0].liveCountdown, LIVENESS_RECHECK - 1);
    // Two more sweeps, at 120 s and 180 s, take the controller to its offline line, and the log
    // holds nothing else.
    clock_.Advance(2 * 60000);
    EXPECT_EQ(TakeLogTexts(), std::vector<QString>{QStringLiteral("B0M0 M#M0 offline.")});
}

TEST_F(TimersTest, ScheduleAfterTheFirstOpening)
{
    Write("softset.ini", "[SOFTWARE]\nCORRECTIONTIMEIF=08:00\n");
    randomValue_ = 61;  // rand() % 60 == 1: every period is 60 + 1 + 20 s
    CreateFrame();
    // The port opens on timer 3 at 1000 ms with argument 1, and timer 3 is then stopped.
    clock_.Advance(1000);
    EXPECT_EQ(openCalls_, std::vector<int>{1});
    EXPECT_FALSE(clock_.IsActive(TIMER_OPEN_PORT));
    EXPECT_EQ(panes_[2], QStringLiteral("127.0.0.1:51168"));
    EXPECT_EQ(TakeLogTexts(), std::vector<QString>{QStringLiteral("127.0.0.1:51168 Open  port success. ")});
    // The configured "08:00" gains ":30" seconds; the clock timer stays off until that time comes.
    EXPECT_EQ(g_linkTimers.correctionTime, QStringLiteral("08:00:30"));
    EXPECT_EQ(frameCorrectionTime_, QStringLiteral("08:00:30"));
    EXPECT_FALSE(clock_.IsActive(TIMER_CLOCK));

    clock_.Advance(1000 + 8900 + 2 * 81000);
    // Status polls 3.0 s and 8.9 s after the opening, then a request every 81 s.
    EXPECT_EQ(TimesOf(CMD_STATUS_POLL), (std::vector<std::int64_t>{4000, 9900}));
    // The first request comes 81 s after the second poll, 9900 + 81000 = 90900, and the next one
    // another 81 s later at 171900.
    EXPECT_EQ(TimesOf(CMD_INPUT_PARAMETERS), (std::vector<std::int64_t>{90900, 171900}));
    // Both polls are used up, so a later opening has none left to send.
    EXPECT_EQ(g_statusPollsLeft, 0);
    EXPECT_TRUE(TakeLog().empty());  // broadcasts write no Logs line

    // The status poll as it goes on the wire.
    const SentRequest poll = SentWith(CMD_STATUS_POLL).at(0);
    EXPECT_EQ(poll.purposeId, PURPOSE_BROADCAST);
    EXPECT_EQ(poll.requestKind, CMD_STATUS_POLL);
    EXPECT_EQ(poll.timeoutMs, 0);
    EXPECT_TRUE(poll.logText.empty());
    CommandRecord rec = poll.record;
    // The record's data pointer is aimed at the bytes the SentRequest kept before the frame is
    // built from it.
    rec.data = poll.data.data();
    std::uint8_t frame[FRAME_BUFFER_SIZE];
    const std::size_t n = BuildFrame(rec, frame, sizeof frame);
    EXPECT_EQ(std::vector<std::uint8_t>(frame, frame + n),
              (std::vector<std::uint8_t>{0x7F, 0x3F, 0x70, 0x3F, 0x36, 0x02, 0xFF, 0xFF, 0x78, 0xA1}));
    const std::uint8_t mac[MAC_TRAILER] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    std::uint8_t datagram[DATAGRAM_BUFFER_SIZE];
    const std::size_t len = BuildDatagram(frame, n, mac, datagram, sizeof datagram);
    // A start byte, 14 bytes between the markers for the 10-byte frame, an end byte, then the
    // 6-byte MAC trailer copied unchanged.
    ASSERT_EQ(len, 1u + 14 + 1 + 6);
    EXPECT_EQ(datagram[0], FRAME_START);
    EXPECT_EQ(datagram[15], FRAME_END);
    EXPECT_EQ(std::vector<std::uint8_t>(datagram + 16, datagram + 22), std::vector<std::uint8_t>(mac, mac + 6));

    const SentRequest request = SentWith(CMD_INPUT_PARAMETERS).at(0);
    EXPECT_EQ(request.record.bus, BUS_ALL);
    EXPECT_EQ(request.record.destination, ADDRESS_ALL);
    EXPECT_EQ(request.record.source, ADDRESS_PC);
    EXPECT_EQ(request.purposeId, PURPOSE_BROADCAST);
    EXPECT_EQ(request.data, (std::vector<std::uint8_t>{0xFF, 0xFF, 0, 0, 0, 0, 0}));
}

TEST_F(TimersTest, ResourceReportPeriodTakesANewRandomTermEachTime)
{
    const struct {
        int minutes, random, ms;
    } cases[] = {{1, 0, 80000}, {1, 59, 139000}, {1, 60, 80000}, {0, 7, 27000}, {255, 0, 15320000}};
    // The period is minutes × 60000 + (random % 60) × 1000 + 20000 ms: 1 min with 59 gives 60000 +
    // 59000 + 20000 = 139000, random 60 wraps to 0, and 255 min gives 15320000.
    for (const auto& c : cases) {
        reportMinutes_ = c.minutes;
        randomValue_ = c.random;
        EXPECT_EQ(ResourceReportPeriodMs(), c.ms) << c.minutes << " " << c.random;
    }
}

TEST_F(TimersTest, PeriodZeroKeepsTheTimerWithoutSending)
{
    // With zero minutes the timer still ticks, but it sends no request.
    reportMinutes_ = 0;
    CreateFrame();
    clock_.Advance(1000 + 8900);
    EXPECT_EQ(TimesOf(CMD_STATUS_POLL).size(), 2u);
    clock_.Advance(10 * 60000);
    EXPECT_TRUE(SentWith(CMD_INPUT_PARAMETERS).empty());
    EXPECT_TRUE(clock_.IsActive(TIMER_BROADCASTS));
    EXPECT_EQ(clock_.Period(TIMER_BROADCASTS), 20000);
}

TEST_F(TimersTest, NoResourceReportRequestWhileTheUpgradeDialogIsOpen)
{
    CreateFrame();
    clock_.Advance(1000 + 8900);
    // While the dialog is open each broadcast tick passes without a request and the timer stays
    // armed; the first tick after closing sends one.
    SetUpgradeDialogOpen(true);
    clock_.Advance(5 * 80000);
    EXPECT_TRUE(SentWith(CMD_INPUT_PARAMETERS).empty());
    EXPECT_TRUE(clock_.IsActive(TIMER_BROADCASTS));
    SetUpgradeDialogOpen(false);
    clock_.Advance(80000);
    EXPECT_EQ(SentWith(CMD_INPUT_PARAMETERS).size(), 1u);
}

TEST_F(TimersTest, ReopeningSendsNoMoreStatusPolls)
{
    CreateFrame();
    clock_.Advance(1000 + 8900);
    ASSERT_EQ(TimesOf(CMD_STATUS_POLL).size(), 2u);
    // The port dialog saved new settings: timer 3 at 500 ms closes, then reopens.
    clock_.Set(TIMER_OPEN_PORT, PORT_REOPEN_MS);
    const std::int64_t t0 = clock_.Now();
    clock_.Advance(500);
    EXPECT_EQ(closeCalls_, 1);
    EXPECT_FALSE(portOpen_);
    clock_.Advance(500);
    EXPECT_TRUE(portOpen_);
    // The second opening is called with argument 1, as the first one was.
    EXPECT_EQ(openCalls_, (std::vector<int>{1, 1}));
    clock_.Advance(3000);
    EXPECT_EQ(TimesOf(CMD_STATUS_POLL).size(), 2u);
    // The request comes 3000 ms after the reopening, at the time where the first opening sent a
    // status poll.
    EXPECT_EQ(TimesOf(CMD_INPUT_PARAMETERS), std::vector<std::int64_t>{t0 + 1000 + 3000});
}

TEST_F(TimersTest, FailedOpeningTriesOnceWithMessagesThenSilentlyEveryFiveSeconds)
{
    // Every attempt fails until openResult_ is set to 1 below.
    openResult_ = 0;
    CreateFrame();
    clock_.Advance(1000);
    EXPECT_EQ(openCalls_, std::vector<int>{1});
    EXPECT_EQ(closeCalls_, 1);
    EXPECT_FALSE(clock_.IsActive(TIMER_OPEN_PORT));
    EXPECT_TRUE(clock_.IsActive(TIMER_RETRY_PORT));
    // Three silent retries with argument 0 at 6000, 11000 and 16000 ms; nothing is logged and
    // nothing is sent.
    clock_.Advance(15000);
    EXPECT_EQ(openCalls_, (std::vector<int>{1, 0, 0, 0}));
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_TRUE(sent_.empty());

    openResult_ = 1;
    // The retry at 21000 ms succeeds, stops the retry timer and logs as a first opening does; the
    // first poll follows 3000 ms later at 24000.
    clock_.Advance(5000);
    EXPECT_EQ(openCalls_, (std::vector<int>{1, 0, 0, 0, 0}));
    EXPECT_FALSE(clock_.IsActive(TIMER_RETRY_PORT));
    EXPECT_EQ(TakeLogTexts(), std::vector<QString>{QStringLiteral("127.0.0.1:51168 Open  port success. ")});
    clock_.Advance(3000);
    EXPECT_EQ(TimesOf(CMD_STATUS_POLL), std::vector<std::int64_t>{24000});
}

TEST_F(TimersTest, ClockCorrectionSendsThreeBroadcasts)
{
    // Sunday 4 January 2026, 23:59:58.
    shell_->now = [] { return QDateTime(QDate(2026, 1, 4), QTime(23, 59, 58)); };
    OnCorrectionTime();
    clock_.Advance(20000);
    // Three sends, the first at 300 ms and the next two 3900 and 4000 ms apart; the clock timer is
    // off afterwards.
    EXPECT_EQ(TimesOf(CMD_SET_CLOCK), (std::vector<std::int64_t>{300, 4200, 8200}));
    EXPECT_FALSE(clock_.IsActive(TIMER_CLOCK));
    const SentRequest first = SentWith(CMD_SET_CLOCK).at(0);
    // Two-digit year, month, day, hour, minute, second, then the weekday with Sunday as 0.
    EXPECT_EQ(first.data, (std::vector<std::uint8_t>{26, 1, 4, 23, 59, 58, 0}));
    EXPECT_EQ(first.purposeId, PURPOSE_BROADCAST);
    EXPECT_EQ(first.timeoutMs, 0);
    EXPECT_EQ(first.record.bus, BUS_ALL);
    EXPECT_EQ(first.record.destination, ADDRESS_ALL);
}

TEST_F(TimersTest, ClockBroadcastWeekdayAndYear)
{
    const struct {
        QDate date;
        std::uint8_t year, weekday;
    } cases[] = {
        {QDate(2026, 1, 5), 26, 1},   // Monday
        {QDate(2026, 1, 10), 26, 6},  // Saturday
        {QDate(2100, 2, 28), 0, 0},   // Sunday
    };
    for (const auto& c : cases) {
        std::uint8_t data[7];
        // 2100 gives year byte 0, so only the last two digits are kept; data[3] is the hour and
        // data[5] the second of 01:02:03.
        ClockBroadcastData(QDateTime(c.date, QTime(1, 2, 3)), data);
        EXPECT_EQ(data[0], c.year);
        EXPECT_EQ(data[6], c.weekday) << c.date.toString().toStdString();
        EXPECT_EQ(data[3], 1);
        EXPECT_EQ(data[5], 3);
    }
}

TEST_F(TimersTest, ClockAtOpeningWhenAskedAndCorrectionTimeOfAnEmptySetting)
{
    Write("softset.ini", "[SOFTWARE]\nCORRECTIONTIMEOPENSOFT=1\n");
    CreateFrame();
    // The port opens at 1000, the clock broadcasts start 30 s later at 31000, then follow after
    // another 3900 and 4000 ms.
    clock_.Advance(1000 + 30000 + 3900 + 4000 + 10000);
    EXPECT_EQ(TimesOf(CMD_SET_CLOCK), (std::vector<std::int64_t>{31000, 34900, 38900}));
    // An empty CORRECTIONTIMEIF still gains the ":30" suffix.
    EXPECT_EQ(g_linkTimers.correctionTime, QStringLiteral(":30"));
}

TEST_F(TimersTest, OtherTimerIdsAreLeftToTheFrame)
{
    // OnLinkTimer returns false for ids it does not handle, leaving them to the frame, and true
    // for the soft tick.
    EXPECT_FALSE(OnLinkTimer(6));
    EXPECT_FALSE(OnLinkTimer(0));
    EXPECT_TRUE(OnLinkTimer(TIMER_SOFT_TICK));
}

} // namespace
