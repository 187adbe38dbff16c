// The yearly calendar: month texts, the look of the days, editing and the delayed save, the
// clock with the day change and the daily correction, and the printout.
#include "TimeFixture.h"

#include "app/importexport/ProjectCopy.h"
#include "common/db/QueryHelpers.h"
#include "common/frame/CommandIds.h"
#include "common/frame/CommandRouting.h"
#include "common/frame/MainFrameShell.h"
#include "common/print/PrintRegistry.h"
#include "link/timers/LinkTimers.h"
#include "timecontrol/CalendarGrid.h"
#include "timecontrol/CalendarRules.h"
#include "timecontrol/TimeControl.h"
#include "platform/Language.h"
#include "timecontrol/TimeWindowsOpen.h"
#include "support/FakeLinkShell.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QDropEvent>
#include <QTemporaryDir>

namespace {

using dbtest::TakeBoxTexts;

// Stored text of a month with no timer table on any day: 31 pairs of "0|", 62 characters, one
// two-character pair per day, so ZEROS.mid(2 * n) is the text of the last 31 - n days.
const QString ZEROS = QStringLiteral("0|").repeated(31);

// Builds the expected cell lists: n copies of v, or an empty list when n is zero or negative.
QStringList Repeat(const QString& v, int n)
{
    QStringList l;
    for (int i = 0; i < n; ++i)
        l << v;
    return l;
}

// Every test here builds a fresh CTimeControl through MakeView, drives its two timers by calling
// OnTimer directly, and reads the clock from now_ rather than the system time.
class CalendarTest : public TimeTest {
protected:
    void SetUp() override
    {
        TimeTest::SetUp();
        // Turned back off in TearDown; the save and clock timers are fired by TickSave and
        // TickClock instead of waiting for real time.
        CTimeControl::TimersByHand() = true;
        // Global counters outlive a view, so each test starts them at zero.
        g_calendarSaveCountdown = 0;
        g_calendarLoadedDay = 0;
        // 15 December 2026, a Tuesday; the day and weekday tests depend on this date.
        now_ = QDateTime(QDate(2026, 12, 15), QTime(10, 0, 0));  // a Tuesday
        // The view and the link code read the time from here, so changing now_ moves the clock the
        // view sees.
        linkShell_->now = [this] { return now_; };
        // Each timer start is recorded as an (id, milliseconds) pair; CorrectionsStarted later
        // counts the correction starts among them.
        linkShell_->setTimer = [this](int id, int ms) { frameTimers_.push_back({id, ms}); };
        linkShell_->killTimer = [](int) {};
        g_linkTimers = LinkTimerState{};
        // Kept so that TearDown can put back the window's routing after this test replaces it.
        savedRoute_ = CurrentMainWindowRoute();
        MainWindowRoute route;
        // Only the schedule-save command is handled: it is counted in scheduled_ and passed to the
        // open calendar view. Any other command returns false, so the test sees only the
        // calendar's requests.
        route.command = [this](int command) {
            if (command != ID_SCHEDULE_CALENDAR_SAVE)
                return false;
            ++scheduled_;
            if (TimeWindowsOpen().timeControl)
                TimeWindowsOpen().timeControl->ScheduleSave();
            return true;
        };
        SetMainWindowRoute(route);
        // Every update of a month is counted.
        Exec(QStringLiteral("CREATE TABLE CalendarWrites (MonthId INTEGER)"));
        // Adds one row to CalendarWrites for each month row changed in TimeControlTab, so Saves()
        // can count the writes.
        Exec(QStringLiteral("CREATE TRIGGER count_calendar_writes AFTER UPDATE ON TimeControlTab BEGIN "
                            "INSERT INTO CalendarWrites VALUES (NEW.MonthId); END"));
    }
    void TearDown() override
    {
        // The view goes first, so it is destroyed while the test's route and timer state are still
        // in place.
        view.reset();
        SetMainWindowRoute(savedRoute_);
        g_linkTimers = LinkTimerState{};
        CTimeControl::TimersByHand() = false;
        g_calendarSaveCountdown = 0;
        TimeTest::TearDown();
    }

    void MakeView()
    {
        // The view reads the stored months and the current date in OnInitialUpdate, so the
        // database and now_ must be set before this call.
        view = std::make_unique<CTimeControl>();
        view->OnInitialUpdate();
    }
    static void Store(int month, const db::Value& text)
    {
        // The value may be null, which the load tests use for the NULL case.
        Exec(QStringLiteral("UPDATE TimeControlTab SET MonthDate=? WHERE MonthId=?"), {text, month});
        // Clears the row this direct write just added, so that Saves() counts only rows written by
        // the view.
        Exec(QStringLiteral("DELETE FROM CalendarWrites"));  // only the view's writes count
    }
    static QString Stored(int month)
    {
        return Scalar(QStringLiteral("SELECT MonthDate FROM TimeControlTab WHERE MonthId=?"), {month});
    }
    // Whole saves so far (each writes the twelve months).
    static int Saves()
    {
        // A view save updates all twelve month rows, so a row count that is not a multiple of 12
        // means a partial save; for example, 24 rows are two saves.
        const int rows = Count(QStringLiteral("CalendarWrites"));
        EXPECT_EQ(rows % 12, 0);
        return rows / 12;
    }
    QStringList Row(int month) const
    {
        // Row 0 and column 0 hold the fixed labels, so the day cells of a month are columns 1 to
        // 31.
        QStringList cells;
        for (int d = 1; d <= 31; ++d)
            cells << view->grid->GetItemText(month, d);
        return cells;
    }
    void TickSave(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            view->OnTimer(TIMER_CALENDAR_SAVE);
    }
    void TickClock(const QDateTime& at)
    {
        // Setting now_ first matters, because the clock timer reads the time through the link
        // shell's now().
        now_ = at;
        view->OnTimer(TIMER_CALENDAR_CLOCK);
    }
    int CorrectionsStarted() const
    {
        // Only timer starts with id TIMER_CLOCK and period CLOCK_CORRECTION_MS count as a
        // correction start; other timer starts are ignored.
        int n = 0;
        for (const auto& [id, ms] : frameTimers_)
            if (id == TIMER_CLOCK && ms == CLOCK_CORRECTION_MS)
                ++n;
        return n;
    }
    QImage Preview()
    {
        // Draws the calendar print routine for page 1 of 1 into a gray 1200×800 image. Comparing
        // two images shows whether the drawn calendar changed, and a still plain gray image means
        // nothing was drawn.
        QImage image(1200, 800, QImage::Format_RGB32);
        image.fill(Qt::gray);
        QPainter painter(&image);
        PrintDc dc(&image, &painter);
        PrintInfo info;
        info.currentPage = 1;
        info.pageCount = 1;
        info.listWindow = view->grid;
        CTimeControl::PrintCalendar(dc, info);
        painter.end();
        return image;
    }

    std::unique_ptr<CTimeControl> view;
    testshell::FakeLinkShell linkShell_;
    QDateTime now_;
    int scheduled_ = 0;
    std::vector<std::pair<int, int>> frameTimers_;
    MainWindowRoute savedRoute_;
};

// ---- month texts

TEST_F(CalendarTest, MonthTextsLoadAndSave)
{
    // Three runs of eight values, 3 × 8 = 24 days, plus seven more, gives all 31 days with each
    // value from 0 to 7.
    const QString valid = QStringLiteral("1|2|3|4|5|6|7|0|").repeated(3) + QStringLiteral("7|6|5|4|3|2|1|");
    struct Case {
        const char* name;
        db::Value stored;
        QStringList loaded;
        QString saved;
    };
    QStringList nineFirst = Repeat(QStringLiteral("0"), 31);
    QStringList tailZero = QStringList{"1", "2"} + Repeat(QStringLiteral("0"), 29);
    QStringList twoDigits = QStringList{"3"} + Repeat(QStringLiteral("0"), 30);
    // Each case gives the stored text, the cells the grid shows for it, and the text a save writes
    // back. A NULL or empty value loads as 31 zeros, and a "9" (no timer table) loads as "0".
    const std::vector<Case> cases = {
        {"NULL", db::Value(), Repeat("0", 31), ZEROS},
        {"empty", QString(), Repeat("0", 31), ZEROS},
        {"valid", valid, valid.split('|', Qt::SkipEmptyParts), valid},
        {"nine", QStringLiteral("9|") + ZEROS.mid(2), nineFirst, ZEROS},
        // "07|" has its bar at 2: read as "07", which is no day value.
        {"two digits", QStringLiteral("3|07|4|") + ZEROS.mid(6), twoDigits + QStringList(), QStringLiteral("3|0|4|") + ZEROS.mid(6)},
        // A bar at 0 stops the month: that cell and all the following read "0".
        {"bar at 0", QStringLiteral("1|2||3|4|") + ZEROS, tailZero, QStringLiteral("1|2|") + ZEROS.mid(4)},
        // A bar beyond position 2 as well.
        {"bar at 3", QStringLiteral("1|2|123|3|4|") + ZEROS, tailZero, QStringLiteral("1|2|") + ZEROS.mid(4)},
        {"short", QStringLiteral("5|6|"), QStringList{"5", "6"} + Repeat("0", 29), QStringLiteral("5|6|") + ZEROS.mid(4)},
    };
    // Each case goes through month 3 on a new view: the grid row and ParseMonthText must agree,
    // and a save must write the canonical text back.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store(3, c.stored);
        MakeView();
        QStringList expected = c.loaded;
        // For the two-digit case the row checked is this one: only the "07" cell reads "0", and
        // the "4" after it is kept.
        if (std::string(c.name) == "two digits")
            expected = QStringList{"3", "0", "4"} + Repeat("0", 28);
        EXPECT_EQ(Row(3), expected);
        // A NULL value is given to the parser as an empty string, so both forms must give the same
        // 31 cells.
        EXPECT_EQ(calendar::ParseMonthText(c.stored.IsNull() ? QString() : c.stored.ToString()), expected);
        EXPECT_TRUE(view->SaveCalendar());
        EXPECT_EQ(Stored(3), c.saved);
        // Month 4 is never stored in these cases, yet the save writes all twelve months, and it
        // comes out as 31 zeros.
        EXPECT_EQ(Stored(4), ZEROS);
        view.reset();
    }
    // None of the malformed texts may show a message box.
    EXPECT_TRUE(TakeBoxTexts().empty());
}

TEST_F(CalendarTest, FixedCellsInBothLanguages)
{
    MakeView();
    // One fixed row plus the twelve months, and one fixed column plus the 31 days.
    EXPECT_EQ(view->grid->rowCount(), 13);
    EXPECT_EQ(view->grid->columnCount(), 32);
    EXPECT_EQ(view->grid->GetItemText(0, 0), QStringLiteral("2026"));
    // Day headers are padded: a one-digit day has two spaces on each side and a two-digit day has
    // one.
    EXPECT_EQ(view->grid->GetItemText(0, 9), QStringLiteral("  9  "));
    EXPECT_EQ(view->grid->GetItemText(0, 10), QStringLiteral(" 10 "));
    EXPECT_EQ(view->grid->GetItemText(5, 0), QStringLiteral("May."));
    EXPECT_EQ(view->grid->GetItemText(12, 0), QStringLiteral("Dec."));
    // Neither the fixed header row nor the month-name column can be edited.
    EXPECT_FALSE(view->grid->IsItemEditable(0, 3));
    EXPECT_FALSE(view->grid->IsItemEditable(3, 0));
    EXPECT_TRUE(view->grid->IsItemNumeric(3, 3));
    EXPECT_EQ(view->clockLabel->text(), QStringLiteral("2026-12-15  10:00:00"));
    EXPECT_EQ(view->clockLabel->font().pointSize(), 20);
    EXPECT_TRUE(view->clockLabel->font().bold());
    EXPECT_EQ(view->clockLabel->palette().color(QPalette::WindowText), QColor(150, 150, 150));
    EXPECT_EQ(view->legendNone->text(), QStringLiteral("0: Mean not use the timer function"));
    EXPECT_EQ(view->grid->toolTip().split('\n'),
              (QStringList{"Double-click to edit", "0: Mean not use the timer function",
                           "1 ~ 7:Mean use of timer tables T1 ~ T7"}));
    // The save button stays hidden and disabled; saving happens only through the countdown or the
    // frame's calendar step.
    EXPECT_FALSE(view->saveButton->isVisible() || view->saveButton->isEnabled());
    // The view registers itself as the open time control and clears the entry on destruction,
    // which is how the route's schedule command finds it.
    EXPECT_EQ(TimeWindowsOpen().timeControl, view.get());
    // Month rows 1.7 times the height of the fixed row (both auto-sized to one line).
    EXPECT_GT(view->grid->rowHeight(1), view->grid->rowHeight(0));
    view.reset();
    EXPECT_EQ(TimeWindowsOpen().timeControl, nullptr);

    g_chineseUi = 1;
    // The Chinese translator is active only while the view is built; the texts checked afterwards
    // must have been set during construction.
    ASSERT_TRUE(platform::SetChineseTranslator(true));
    MakeView();
    platform::SetChineseTranslator(false);
    EXPECT_EQ(view->grid->toolTip().split('\n'),
              (QStringList{QString::fromUtf8("双击编辑"), QString::fromUtf8("0: 表示不使用定时功能"),
                           QString::fromUtf8("1 ~ 7:表示使用定时表 T1 ~ T7")}));
    EXPECT_EQ(view->grid->GetItemText(0, 0), QString::fromUtf8("2026年"));
    EXPECT_EQ(view->grid->GetItemText(11, 0), QString::fromUtf8("11月"));
    EXPECT_EQ(view->legendNone->text(), QString::fromUtf8("0: 表示不使用定时功能"));
}

// ---- the look of the days

TEST_F(CalendarTest, LookOnSetDates)
{
    struct Case {
        QDate today;
        int month, day;
        QColor background;
        int picture;
    };
    // The picture index is the weekday, from Sunday = 0 to Saturday = 6. Today's background takes
    // precedence over the weekend one, as the Saturday 19 December case shows.
    const std::vector<Case> cases = {
        {QDate(2026, 12, 15), 12, 15, calendar::TODAY_BACKGROUND, 2},     // today, a Tuesday
        {QDate(2026, 12, 15), 12, 14, calendar::DEFAULT_BACKGROUND, 1},   // Monday
        {QDate(2026, 12, 15), 12, 19, calendar::WEEKEND_BACKGROUND, 6},   // Saturday
        {QDate(2026, 12, 15), 12, 20, calendar::WEEKEND_BACKGROUND, 0},   // Sunday
        {QDate(2026, 12, 19), 12, 19, calendar::TODAY_BACKGROUND, 6},     // today on a Saturday
        {QDate(2026, 12, 19), 12, 15, calendar::DEFAULT_BACKGROUND, 2},
        {QDate(2024, 3, 1), 2, 29, calendar::DEFAULT_BACKGROUND, 4},      // a leap day (Thursday)
    };
    for (const Case& c : cases) {
        // The trace names today's date and the cell, so a failing case can be told apart.
        SCOPED_TRACE(c.today.toString().toStdString() + " " + std::to_string(c.month) + "/" + std::to_string(c.day));
        now_ = QDateTime(c.today, QTime(12, 0));
        MakeView();
        EXPECT_EQ(view->grid->GetItemBackground(c.month, c.day), c.background);
        // An invalid colour means no text colour is set; only days a month lacks get one.
        EXPECT_FALSE(view->grid->GetItemTextColour(c.month, c.day).isValid());
        EXPECT_EQ(view->grid->GetItemImage(c.month, c.day), c.picture);
        EXPECT_TRUE(view->grid->IsItemEditable(c.month, c.day));
        view.reset();
    }
}

TEST_F(CalendarTest, MissingDaysAreMarkedButKeptEditedAndSaved)
{
    struct Case {
        int year;
        bool leap;
    };
    // 2100 is a century year not divisible by 400, so it has no 29 February; 2000 is divisible by
    // 400, so it has one.
    for (const Case& c : std::vector<Case>{{2026, false}, {2100, false}, {2024, true}, {2000, true}}) {
        SCOPED_TRACE(c.year);
        // February stores values for days 29 to 31 ("6", "5" and "4") even though at most 29 days
        // exist. These values must survive loading, editing and saving.
        Store(2, QStringLiteral("1|").repeated(28) + QStringLiteral("6|5|4|"));
        Store(4, QStringLiteral("2|").repeated(30) + QStringLiteral("3|"));
        now_ = QDateTime(QDate(c.year, 6, 1), QTime(9, 0));
        MakeView();
        // Days a month lacks: 30 and 31 February and 31 April, plus 29 February in a common year.
        std::vector<std::pair<int, int>> missing = {{2, 30}, {2, 31}, {4, 31}};
        if (!c.leap)
            missing.push_back({2, 29});
        for (const auto& [m, d] : missing) {
            // Such days get a white background, red text and a blank picture, but they stay
            // editable.
            EXPECT_EQ(view->grid->GetItemBackground(m, d), QColor(Qt::white)) << m << "/" << d;
            EXPECT_EQ(view->grid->GetItemTextColour(m, d), QColor(255, 0, 0));
            EXPECT_EQ(view->grid->GetItemImage(m, d), calendar::PICTURE_BLANK);
            EXPECT_TRUE(view->grid->IsItemEditable(m, d));
        }
        if (c.leap)
            EXPECT_NE(view->grid->GetItemImage(2, 29), calendar::PICTURE_BLANK);
        EXPECT_EQ(view->DayText(2, 29), QStringLiteral("6"));
        EXPECT_EQ(view->DayText(4, 31), QStringLiteral("3"));
        // Editing a day the year lacks (29 February in a common year) is still accepted.
        view->grid->EndEdit(2, 29, QStringLiteral("7"));
        EXPECT_EQ(view->DayText(2, 29), QStringLiteral("7"));
        view->SaveIfDirty();
        // After the edit only day 29 changes; the values of days 30 and 31 are written back as
        // they were loaded.
        EXPECT_EQ(Stored(2), QStringLiteral("1|").repeated(28) + QStringLiteral("7|5|4|"));
        EXPECT_EQ(Stored(4), QStringLiteral("2|").repeated(30) + QStringLiteral("3|"));
        view.reset();
    }
}

// ---- editing and the delayed save

TEST_F(CalendarTest, EditsAsATable)
{
    // June 1 starts as "4", so each case below can be judged against that value.
    Store(6, QStringLiteral("4|") + ZEROS.mid(2));
    struct Case {
        const char* text;
        int rights;
        QString cell;         // afterwards
        bool message;
        int scheduled;
    };
    // "8", "07" and "" are rejected silently whatever the rights. Entering the same text is a
    // no-op that skips the rights check. Rights 1 refuses a real change with a warning, and rights
    // 0 applies it and schedules one save.
    const std::vector<Case> cases = {
        {"8", 0, "4", false, 0},  {"07", 0, "4", false, 0}, {"", 0, "4", false, 0},
        {"4", 0, "4", false, 0},  // the same text: nothing at all
        {"4", 1, "4", false, 0},  // the same text: not even the rights check
        {"5", 1, "4", true, 0},   {"0", 1, "4", true, 0},   {"5", 0, "5", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " rights " + std::to_string(c.rights));
        Login().userRights = static_cast<std::uint8_t>(c.rights);
        scheduled_ = 0;
        MakeView();
        view->grid->EndEdit(6, 1, QString::fromLatin1(c.text));
        EXPECT_EQ(view->DayText(6, 1), c.cell);
        // A cell counts as modified only when its value actually changed from "4".
        EXPECT_EQ(view->grid->IsItemModified(6, 1), c.cell != "4");
        EXPECT_EQ(scheduled_, c.scheduled);
        EXPECT_EQ(view->SavePending(), c.scheduled != 0);
        const std::vector<platform::MessageBoxRecord> boxes = platform::TakeShownMessageBoxes();
        ASSERT_EQ(boxes.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(boxes[0].text, QStringLiteral("No operation privileges, please to administrator login."));
            EXPECT_EQ(boxes[0].caption, QStringLiteral("Warning"));
            EXPECT_EQ(boxes[0].icon, platform::MbIcon::Warning);
        }
        view.reset();
        // The countdown is global and would carry a pending save into the next case.
        g_calendarSaveCountdown = 0;
    }
    // Destroying a view with a pending change, with no save tick, writes nothing.
    EXPECT_EQ(Saves(), 0);
}

TEST_F(CalendarTest, AChangeIsSavedFourTicksLater)
{
    MakeView();
    view->grid->EndEdit(1, 10, QStringLiteral("5"));
    // An edit sets the countdown to 5 and starts the save timer. After three ticks it reads 2, and
    // the fourth tick saves and sets it to 0.
    EXPECT_EQ(g_calendarSaveCountdown, 5);
    EXPECT_TRUE(view->IsTimerActive(TIMER_CALENDAR_SAVE));
    TickSave(3);
    EXPECT_EQ(Saves(), 0);
    EXPECT_EQ(g_calendarSaveCountdown, 2);
    TickSave();
    EXPECT_EQ(Saves(), 1);
    EXPECT_EQ(g_calendarSaveCountdown, 0);
    EXPECT_FALSE(view->IsTimerActive(TIMER_CALENDAR_SAVE));
    // Day 10 is the tenth pair: nine "0|" pairs, then "5|", then the remaining 21 days.
    EXPECT_EQ(Stored(1), QStringLiteral("0|").repeated(9) + QStringLiteral("5|") + QStringLiteral("0|").repeated(21));
    // Once saved, further ticks write nothing more, because the timer is stopped and the countdown
    // is 0.
    TickSave(10);
    EXPECT_EQ(Saves(), 1);
}

// Each edit starts the countdown again, so the three edits give one save, four ticks after the
// last edit.
TEST_F(CalendarTest, ThreeChangesWithinTwoSecondsSaveOnce)
{
    MakeView();
    view->grid->EndEdit(1, 1, QStringLiteral("1"));
    TickSave();
    view->grid->EndEdit(1, 2, QStringLiteral("2"));
    TickSave();
    view->grid->EndEdit(1, 3, QStringLiteral("3"));
    TickSave(3);
    EXPECT_EQ(Saves(), 0);
    TickSave();
    EXPECT_EQ(Saves(), 1);
    EXPECT_TRUE(Stored(1).startsWith(QStringLiteral("1|2|3|0|")));
}

TEST_F(CalendarTest, DropsPassTheEditRule)
{
    Store(7, QStringLiteral("2|") + ZEROS.mid(2));
    MakeView();
    // The view is sized and shown so that visualRect gives drop points inside real cells.
    view->resize(1300, 700);
    view->show();
    auto drop = [&](int m, int d, const QString& text) {
        QMimeData mime;
        mime.setText(text);
        const QPoint at = view->grid->visualRect(view->grid->model()->index(m, d)).center();
        // A drag-enter is sent before each drop so that the viewport gets the usual drag sequence
        // ahead of the drop.
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->grid->viewport(), &enter);
        QDropEvent event(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->grid->viewport(), &event);
        return event.isAccepted();
    };
    Login().userRights = 1;
    // A drop goes through the same checks as an edit: with rights 1 it is refused with the
    // privileges warning.
    drop(7, 1, QStringLiteral("6"));
    EXPECT_EQ(view->DayText(7, 1), QStringLiteral("2"));
    EXPECT_EQ(TakeBoxTexts(), std::vector<QString>{QStringLiteral("No operation privileges, please to administrator login.")});
    EXPECT_FALSE(view->SavePending());

    Login().userRights = 0;
    // "9" is not a day value, so the drop changes nothing and schedules nothing.
    drop(7, 1, QStringLiteral("9"));
    EXPECT_EQ(view->DayText(7, 1), QStringLiteral("2"));
    EXPECT_FALSE(view->SavePending());
    // The drop lands in the header row, and the header cell keeps its padded text "  1  ".
    drop(0, 1, QStringLiteral("6"));  // the fixed row takes nothing
    EXPECT_EQ(view->grid->GetItemText(0, 1), QStringLiteral("  1  "));
    drop(7, 1, QStringLiteral("6"));
    EXPECT_EQ(view->DayText(7, 1), QStringLiteral("6"));
    EXPECT_TRUE(view->SavePending());
    // A drop that is accepted saves on the same four-tick countdown as an edit.
    TickSave(4);
    EXPECT_EQ(Stored(7), QStringLiteral("6|") + ZEROS.mid(2));
    EXPECT_TRUE(TakeBoxTexts().empty());
}

TEST_F(CalendarTest, TheFramesSaveStepSavesAPendingChange)
{
    // The program's calendar step: SaveIfDirty on the calendar view.
    MakeView();
    // The frame's calendar step with no change pending writes nothing.
    MainFrameShell().SaveCalendar();
    EXPECT_EQ(Saves(), 0);  // nothing pending: nothing written
    view->grid->EndEdit(5, 5, QStringLiteral("3"));
    TickSave();  // one second later the program closes
    // One tick after the edit, the frame step saves at once, stops the timer and clears the
    // pending state.
    MainFrameShell().SaveCalendar();
    EXPECT_EQ(Saves(), 1);
    EXPECT_FALSE(view->SavePending());
    EXPECT_FALSE(view->IsTimerActive(TIMER_CALENDAR_SAVE));
    // Day 5 is the fifth pair; ZEROS.mid(10) supplies the remaining 26 days.
    EXPECT_EQ(Stored(5), QStringLiteral("0|0|0|0|3|") + ZEROS.mid(10));
}

TEST_F(CalendarTest, AFailedSaveStoresNothingAndClearsTheCountdown)
{
    MakeView();
    view->grid->EndEdit(1, 1, QStringLiteral("1"));
    view->grid->EndEdit(12, 1, QStringLiteral("2"));
    // Only the December update fails, yet the whole save must store nothing.
    FailOn(QStringLiteral("UPDATE"), QStringLiteral("TimeControlTab"), QStringLiteral("NEW.MonthId = 12"));
    TickSave(4);
    EXPECT_EQ(g_calendarSaveCountdown, 0);
    EXPECT_FALSE(view->IsTimerActive(TIMER_CALENDAR_SAVE));
    // January was written in the same save as December, so it is rolled back together with it.
    EXPECT_EQ(Stored(1), ZEROS);  // rolled back with December
    EXPECT_EQ(Stored(12), ZEROS);
    const std::vector<QString> boxes = TakeBoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    // One message box reports the failure; the countdown is still cleared, so the save is not
    // retried.
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("injected failure")));
}

// ---- the clock

TEST_F(CalendarTest, TheFirstTickOfANewDaySavesThenReloads)
{
    // Two seconds before midnight, so the next two ticks are the last of the day and the first of
    // the next.
    now_ = QDateTime(QDate(2026, 12, 15), QTime(23, 59, 58));
    MakeView();
    view->grid->EndEdit(12, 16, QStringLiteral("4"));
    TickClock(QDateTime(QDate(2026, 12, 15), QTime(23, 59, 59)));
    EXPECT_EQ(Saves(), 0);
    // The first tick on the new day writes the pending change, then reloads the grid for the new
    // date.
    TickClock(QDateTime(QDate(2026, 12, 16), QTime(0, 0, 0)));
    EXPECT_EQ(Saves(), 1);
    EXPECT_FALSE(view->SavePending());
    EXPECT_FALSE(view->IsTimerActive(TIMER_CALENDAR_SAVE));
    // Day 16 takes characters (16 - 1) × 2 = 30 and 31 of the stored month text.
    EXPECT_EQ(Stored(12).mid(30, 2), QStringLiteral("4|"));
    EXPECT_EQ(view->DayText(12, 16), QStringLiteral("4"));  // reloaded from the store
    EXPECT_EQ(view->grid->GetItemBackground(12, 16), calendar::TODAY_BACKGROUND);
    EXPECT_EQ(view->grid->GetItemBackground(12, 15), calendar::DEFAULT_BACKGROUND);
    // The reloaded day is 16, and today's background moves from the 15th to the 16th.
    EXPECT_EQ(g_calendarLoadedDay, 16);
    EXPECT_EQ(view->clockLabel->text(), QStringLiteral("2026-12-16  00:00:00"));

    // Into a leap year: its weekdays and its 29 February.
    TickClock(QDateTime(QDate(2027, 12, 31), QTime(23, 59, 59)));
    // Crossing into 2028 reloads the grid with the new year. 1 January 2028 is a Saturday (picture
    // 6) and 29 February 2028 a Tuesday (picture 2), with no change pending.
    TickClock(QDateTime(QDate(2028, 1, 1), QTime(0, 0, 0)));
    EXPECT_EQ(Saves(), 1);  // nothing was pending
    EXPECT_EQ(view->grid->GetItemText(0, 0), QStringLiteral("2028"));
    EXPECT_EQ(view->grid->GetItemImage(1, 1), 6);  // a Saturday
    EXPECT_EQ(view->grid->GetItemBackground(1, 1), calendar::TODAY_BACKGROUND);
    EXPECT_EQ(view->grid->GetItemImage(2, 29), 2);  // a Tuesday
    EXPECT_EQ(view->grid->GetItemBackground(2, 29), calendar::DEFAULT_BACKGROUND);
}

TEST_F(CalendarTest, TheDailyCorrectionStartsOnceWhenItsTimeWasPassed)
{
    const QDate day(2026, 12, 15), next(2026, 12, 16);
    struct Case {
        const char* name;
        QString correction;
        QDateTime setUp;
        std::vector<QDateTime> ticks;
        int started;
    };
    // The correction time is an exact "HH:MM:SS" text. It starts once on the first tick at or
    // after that time, if the time had not passed when the view was built that day. An empty hour
    // or a one-digit hour never starts it.
    const std::vector<Case> cases = {
        {"on time", "08:00:30", {day, QTime(7, 59)}, {{day, QTime(8, 0, 29)}, {day, QTime(8, 0, 30)}, {day, QTime(8, 0, 31)}}, 1},
        {"a late tick", "08:00:30", {day, QTime(7, 59)}, {{day, QTime(8, 0, 29)}, {day, QTime(8, 0, 32)}, {day, QTime(8, 0, 33)}}, 1},
        {"started after it", "08:00:30", {day, QTime(8, 5)}, {{day, QTime(8, 5, 1)}, {day, QTime(23, 0)}}, 0},
        {"the next day", "08:00:30", {day, QTime(8, 5)}, {{day, QTime(23, 59, 59)}, {next, QTime(0, 0, 0)}, {next, QTime(8, 0, 31)}, {next, QTime(8, 0, 32)}}, 1},
        {"a tick skipped over midnight", "00:00:30", {day, QTime(23, 59, 59)}, {{next, QTime(0, 0, 40)}}, 1},
        {"an empty setting", ":30", {day, QTime(0, 0, 0)}, {{day, QTime(0, 0, 30)}, {day, QTime(8, 0, 30)}, {day, QTime(23, 59, 59)}}, 0},
        {"not the exact form", "8:00:30", {day, QTime(7, 0)}, {{day, QTime(8, 0, 30)}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frameTimers_.clear();
        // The link timer state is global, so each case starts from a fresh one with its own
        // correction time.
        g_linkTimers = LinkTimerState{};
        g_linkTimers.correctionTime = c.correction;
        now_ = c.setUp;
        MakeView();
        for (const QDateTime& t : c.ticks)
            TickClock(t);
        EXPECT_EQ(CorrectionsStarted(), c.started);
        if (c.started)
            EXPECT_EQ(g_linkTimers.clockBroadcastsLeft, CLOCK_REPEATS);
        view.reset();
    }
}

// ---- printing

TEST_F(CalendarTest, PrintedLines)
{
    // The header puts each day number right-aligned in a fixed-width column, ending with "31" and
    // two spaces.
    const QString header = calendar::PrintHeaderLine();
    EXPECT_TRUE(header.startsWith(QStringLiteral("     1      2      3")));
    EXPECT_TRUE(header.contains(QStringLiteral("   9    10    11    12")));
    EXPECT_TRUE(header.endsWith(QStringLiteral("31  ")));
    // Fifteen "1|2|" pairs and a final "3|" give 31 days. The printed line shows the values in the
    // same columns as the header.
    const QString line = calendar::PrintMonthLine(QStringLiteral("1|2|").repeated(15) + QStringLiteral("3|"));
    EXPECT_TRUE(line.startsWith(QStringLiteral("   1      2      1")));
    EXPECT_TRUE(line.endsWith(QStringLiteral("3    ")));
    // An empty month text prints as an empty line.
    EXPECT_EQ(calendar::PrintMonthLine(QString()), QString());
    EXPECT_EQ(calendar::PrintMonthName(1, false), QStringLiteral("Jan."));
    EXPECT_EQ(calendar::PrintMonthName(12, true), QString::fromUtf8("十二月"));
}

TEST_F(CalendarTest, PrintShowsTheStoredCalendarOnOnePage)
{
    MakePane();
    MakeView();
    // The calendar must be registered as a print source that uses this view's grid.
    const std::optional<PrintSource> source = FindPrintSource(PRINT_VIEW_CALENDAR);
    ASSERT_TRUE(source.has_value());
    EXPECT_EQ(source->listWindow, view->grid);

    const QImage before = Preview();
    view->grid->EndEdit(3, 3, QStringLiteral("7"));
    // Printing reads the stored months, so an edit changes the picture only after it is saved.
    EXPECT_EQ(Preview(), before);  // the change waits for its save
    view->SaveIfDirty();
    EXPECT_NE(Preview(), before);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("calendar.pdf"));
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setPageOrientation(QPageLayout::Landscape);
        PrintDc dc(&printer);
        PrintInfo info;
        info.rowCount = PRINT_CALENDAR_ROWS;
        // The page count comes from the calendar's row count; the PDF must contain exactly one
        // page.
        info.pageCount = PrintPageCountForRows(PRINT_CALENDAR_ROWS);
        info.fromPage = 1;
        info.toPage = info.pageCount;
        info.printing = 1;
        info.listWindow = source->listWindow;
        source->routine(dc, info);
    }
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_EQ(bytes.count("/Type /Page\n"), 1);
    EXPECT_TRUE(TakeBoxTexts().empty());

    // Without a selected item nothing is drawn.
    pane->tree->setCurrentItem(nullptr);
    // With no tree item selected, the print routine draws nothing, and the image keeps its gray
    // fill.
    QImage blank(1200, 800, QImage::Format_RGB32);
    blank.fill(Qt::gray);
    EXPECT_EQ(Preview(), blank);
}

} // namespace

namespace {

// The compaction and the import close the connection: a pending change goes in first,
// through the frame's calendar step.
TEST_F(CalendarTest, CompactionSavesAPendingChangeFirst)
{
    MakeView();
    view->grid->EndEdit(8, 8, QStringLiteral("6"));
    ASSERT_TRUE(view->SavePending());
    // Compaction writes the pending change first and leaves the connection closed, so the test
    // reopens it to check the store.
    EXPECT_TRUE(projectdb::CompactProjectDatabase());
    EXPECT_FALSE(view->SavePending());
    EXPECT_FALSE(g_connection.IsOpen());
    // Month 8 must hold the edit after compaction: seven "0|" pairs, "6|" for day 8, then 23 more
    // pairs.
    ASSERT_EQ(g_connection.Open(folder_.DatabasePath(), dbtest::KEY), db::OpenStatus::Ok);
    EXPECT_EQ(Stored(8), QStringLiteral("0|").repeated(7) + QStringLiteral("6|") + QStringLiteral("0|").repeated(23));
}

TEST_F(CalendarTest, ImportSavesAPendingChangeIntoTheDatabaseItSetsAside)
{
    importexport::ResetDatabaseAccess();
    QTemporaryDir backups;
    const QString folder = backups.filePath(QStringLiteral("calendar_bak"));
    {
        QFile settingsFile(theApp.basePath + QStringLiteral("softset.ini"));
        ASSERT_TRUE(settingsFile.open(QIODevice::WriteOnly));
        // A settings file with LANGUAGE=0 is written before the project is exported.
        settingsFile.write("[SOFTWARE]\r\nLANGUAGE=0\r\n");
    }
    // The export made before the edit is what the import later brings back.
    ASSERT_EQ(importexport::ExportProject(theApp.basePath, folder + QLatin1Char('/'), importexport::GetDatabaseAccess()).status,
              importexport::ExportOutcome::Ok);
    MakeView();
    view->grid->EndEdit(9, 1, QStringLiteral("2"));
    ASSERT_TRUE(view->SavePending());
    // The import saves the pending change first, into the database it sets aside.
    EXPECT_EQ(importexport::ImportProject(theApp.basePath, folder + QLatin1Char('/'), importexport::GetDatabaseAccess()).status,
              importexport::ImportOutcome::Ok);
    EXPECT_FALSE(view->SavePending());
    EXPECT_FALSE(g_connection.IsOpen());
    // The set-aside database, under the ".prev" name, holds the saved edit for September 1.
    ASSERT_EQ(g_connection.Open(folder_.DatabasePath() + QStringLiteral(".prev"), dbtest::KEY), db::OpenStatus::Ok);
    EXPECT_EQ(Stored(9), QStringLiteral("2|") + ZEROS.mid(2));
    g_connection.Close();
    ASSERT_EQ(g_connection.Open(folder_.DatabasePath(), dbtest::KEY), db::OpenStatus::Ok);
    // The imported database came from the export made before the edit, so September is all zeros
    // there.
    EXPECT_EQ(Stored(9), ZEROS);
    view.reset();
}

} // namespace

namespace {

TEST_F(CalendarTest, GridLinesOfTheFixedCellsResize)
{
    MakeView();
    CCalendarGrid* grid = view->grid;
    grid->resize(1200, 600);
    auto mouse = [&](QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons) {
        // The global position is mapped from the viewport point, so the grid gets a consistent
        // pair of positions.
        QMouseEvent e(type, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(grid->viewport(), &e);
    };
    // The line after column 3 in the fixed row, 20 pixels to the right.
    const int width = grid->columnWidth(3);
    // The press lands on the line after column 3, halfway down the fixed header row.
    const QPoint edge(grid->columnViewportPosition(3) + width, grid->rowHeight(0) / 2);
    mouse(QEvent::MouseButtonPress, edge, Qt::LeftButton);
    mouse(QEvent::MouseMove, edge + QPoint(20, 0), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, edge + QPoint(20, 0), Qt::NoButton);
    EXPECT_EQ(grid->columnWidth(3), width + 20);
    // The line below month 2 in the fixed column, 10 pixels down.
    const int height = grid->rowHeight(2);
    // The press lands on the line below month 2, halfway across the fixed month-name column.
    const QPoint below(grid->columnWidth(0) / 2, grid->rowViewportPosition(2) + height);
    mouse(QEvent::MouseButtonPress, below, Qt::LeftButton);
    mouse(QEvent::MouseMove, below + QPoint(0, 10), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, below + QPoint(0, 10), Qt::NoButton);
    EXPECT_EQ(grid->rowHeight(2), height + 10);
    // Inside a day cell nothing resizes.
    const int dayWidth = grid->columnWidth(5);
    // A press and release in the middle of a day cell must not change any width.
    const QPoint inside = grid->visualRect(grid->model()->index(4, 5)).center();
    mouse(QEvent::MouseButtonPress, inside, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, inside, Qt::NoButton);
    EXPECT_EQ(grid->columnWidth(5), dayWidth);
}

} // namespace
