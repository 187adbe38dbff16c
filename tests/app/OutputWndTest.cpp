// The output pane with the main frame's log API: line formats and colours, results appended
// to the last line, the flush rules and day files, Clear, the purge of old log files, and
// logging from several threads at once.
#include "MainFrameFixture.h"

#include "app/output/OutputWnd.h"
#include "common/output/XListBox.h"
#include "platform/Dispatcher.h"

#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utime.h>

namespace {

// The stamp carried by every line made under FrameEnv's default clock, whose date also names the
// day files, 2014-03-05.
const QString kStamp = QStringLiteral("2014-03-05 09:07:41");

} // namespace

TEST(OutputWnd, LineFormatsColoursAndAppendedResults)
{
    FrameEnv env;
    CMainFrame* f = env.MakeFrame();
    ASSERT_TRUE(f);
    CXListBox* out = f->outputWnd->outputList;

    // A first argument of 0 appends to the last line; with no line yet, nothing is added.
    f->LogOutput(0, LOG_BLACK, LOG_WHITE, "ignored"); // an empty list ignores an append
    EXPECT_EQ(out->GetCount(), 0);

    const struct {
        const char* result;
        LogColour back;
    } results[] = {{"OK.", LOG_WHITE}, {"Failure.", LOG_YELLOW}, {"Timeout.", LOG_RED}};
    for (const auto& r : results) {
        f->AddOutputLine(1, LOG_BLACK, LOG_WHITE, "B0M1 Read value");
        // The appended result sets the line's back colour: white, yellow and red here, while the
        // text stays black.
        f->LogOutput(0, LOG_BLACK, r.back, r.result);
        const int last = out->GetCount() - 1;
        EXPECT_EQ(out->GetLineText(last), kStamp + " > B0M1 Read value" + r.result);
        EXPECT_EQ(out->GetLineTextColour(last), LOG_BLACK);
        EXPECT_EQ(out->GetLineBackColour(last), r.back);
    }
    EXPECT_EQ(out->GetCount(), 3);

    // A capture line has the stamp and one blank, with no " > ".
    f->LogCapture("A5 01 02");
    EXPECT_EQ(f->outputWnd->captureList->GetLineText(0), kStamp + " A5 01 02");

    // Colour indexes out of range: text kept as black.
    f->LogEvent(1, 20, 3, "x", 0);
    EXPECT_EQ(f->outputWnd->eventList->GetLineTextColour(0), LOG_BLACK);
}

TEST(OutputWnd, ShowLogTabFollowsTheCalls)
{
    FrameEnv env;
    CMainFrame* f = env.MakeFrame();
    QTabWidget* tabs = f->outputWnd->tabs;
    // The hidden Capture tab still counts, so there are 3 tabs.
    EXPECT_FALSE(tabs->isTabVisible(2)); // CAPTUREDISPLAY missing: Capture tab hidden
    EXPECT_EQ(tabs->count(), 3);

    // A last argument of 1 brings the Logs tab, index 1, to the front.
    f->LogEvent(1, 0, 1, "event", 1);
    EXPECT_EQ(tabs->currentIndex(), 1);
    f->AddOutputLine(1, 0, 1, "request");
    EXPECT_EQ(tabs->currentIndex(), 1); // no tab switch
    // LogOutput with a first argument of 1 switches to Output, index 0; AddOutputLine just above
    // did not switch.
    f->LogOutput(1, 0, 1, "request");
    EXPECT_EQ(tabs->currentIndex(), 0);
    f->LogEvent(1, 0, 1, "quiet", 0);
    EXPECT_EQ(tabs->currentIndex(), 0);
    f->LogCapture("frame");
    EXPECT_EQ(tabs->currentIndex(), 0);
    // 0x101 has low byte 0x01, so tab 1 is selected.
    f->OnShowLogTab(0x101, 1); // the low byte names the tab
    EXPECT_EQ(tabs->currentIndex(), 1);
}

// The flush rules by case: what reaches today's day file and what stays on screen.
TEST(OutputWnd, FlushRules)
{
    struct Case {
        const char* name;
        output::LogKind kind;
        bool captureShown;
        int lines;         // new lines first
        bool append;       // then one appended result
        int fileLines;     // lines in today's day file
        int listLines;     // lines left in the list
    };
    // 251 capture lines write 251 - 10 = 241 and keep 10; at 250 nothing flushes; an Output append
    // at 300 writes 290; a first Logs append over 4 lines writes 3; a hidden capture list never
    // writes and stops at 250 lines.
    const Case cases[] = {
        {"capture 251st line", output::LogKind::Capture, true, 251, false, 241, 10},
        {"capture 250 lines", output::LogKind::Capture, true, 250, false, 0, 250},
        {"output append at 300", output::LogKind::Output, true, 300, true, 290, 10},
        {"output new lines only", output::LogKind::Output, true, 300, false, -1, 300},
        {"logs first append keeps newest", output::LogKind::Event, true, 4, true, 3, 1},
        {"hidden capture never written", output::LogKind::Capture, false, 300, false, -1, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first FrameEnv argument is the capture display setting, "1" shows the Capture tab.
        FrameEnv env(c.captureShown ? "1" : "0");
        CMainFrame* f = env.MakeFrame();
        for (int i = 0; i < c.lines; ++i) {
            const QString text = QStringLiteral("line %1").arg(i);
            if (c.kind == output::LogKind::Capture)
                f->LogCapture(text);
            else if (c.kind == output::LogKind::Output)
                f->AddOutputLine(1, 0, 1, text);
            else
                f->LogEvent(1, 0, 1, text, 0);
        }
        if (c.append) {
            if (c.kind == output::LogKind::Output)
                f->AddOutputLine(0, 0, 1, "OK.");
            else
                f->LogEvent(0, 0, 1, "OK.", 0);
        }
        const QString file = output::DayFileName(c.kind, QDate(2014, 3, 5));
        // -1 means no day file may exist at all, as when only new lines were added or the capture
        // is hidden.
        if (c.fileLines < 0) {
            EXPECT_FALSE(QFile::exists(env.FilePath(file)));
        } else {
            const auto lines = env.FileLines(file);
            ASSERT_EQ(lines.size(), c.fileLines);
            if (!lines.isEmpty()) {
                EXPECT_EQ(lines.first(), (kStamp + (c.kind == output::LogKind::Capture ? " " : " > ") + "line 0").toUtf8());
            }
        }
        CXListBox* list = f->outputWnd->List(c.kind);
        EXPECT_EQ(list->GetCount(), c.listLines);
        if (c.append) {
            // The appended result stays on the newest line, which is kept in the list.
            EXPECT_TRUE(list->GetLineText(list->GetCount() - 1).endsWith("OK."));
        }
    }
}

TEST(OutputWnd, NewDayFlushesIntoTheNewDaysFile)
{
    FrameEnv env;
    CMainFrame* f = env.MakeFrame();
    for (int i = 0; i < 4; ++i)
        f->AddOutputLine(1, 0, 1, QStringLiteral("a%1").arg(i));
    // The first flush after start writes 3 of 4 lines to the 5th's file and keeps only a3 with its
    // result.
    f->AddOutputLine(0, 0, 1, " OK."); // first flush after start: 3 lines to the 5th
    EXPECT_EQ(env.FileLines("out2014-03-05.log").size(), 3);
    f->AddOutputLine(1, 0, 1, "b");
    f->AddOutputLine(0, 0, 1, " OK."); // same day, short list: stays
    // Same day and only 2 lines: the append does not flush.
    EXPECT_EQ(f->outputWnd->outputList->GetCount(), 2);

    env.SetNow(QDateTime(QDate(2014, 3, 6), QTime(0, 0, 5)));
    f->AddOutputLine(1, 0, 1, "c");
    EXPECT_EQ(f->outputWnd->outputList->GetCount(), 3); // a new line alone never flushes
    // The new day flushes a3 and b to the 6th's file; they keep the stamp they got on the 5th.
    f->AddOutputLine(0, 0, 1, " OK.");
    const auto lines = env.FileLines("out2014-03-06.log");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QByteArray("2014-03-05 09:07:41 > a3 OK."));
    EXPECT_EQ(f->outputWnd->outputList->GetCount(), 1);
    // The 5th's file is left as it was.
    EXPECT_EQ(env.FileLines("out2014-03-05.log").size(), 3);
}

TEST(OutputWnd, ClearWritesTheActiveListAndEmptiesIt)
{
    FrameEnv env;
    CMainFrame* f = env.MakeFrame();
    for (int i = 0; i < 3; ++i)
        f->LogEvent(1, 0, 1, QStringLiteral("event %1").arg(i), 1);
    f->AddOutputLine(1, 0, 1, "request");

    // No keeps the lines and writes nothing.
    platform::QueueMessageBoxAnswer(platform::MbAnswer::No);
    f->outputWnd->eventList->OnClear();
    EXPECT_EQ(f->outputWnd->eventList->GetCount(), 3);
    EXPECT_FALSE(QFile::exists(env.FilePath("log2014-03-05.log")));

    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    f->outputWnd->eventList->OnClear();
    const auto boxes = platform::TakeShownMessageBoxes();
    // Both Clear attempts asked, so two boxes were shown; the second is checked.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, QStringLiteral("Are you sure to clear?"));
    EXPECT_EQ(boxes[1].caption, QString());
    EXPECT_EQ(boxes[1].buttons, platform::MbButtons::YesNo);
    // Yes writes the whole list, all 3 lines, before emptying it.
    EXPECT_EQ(env.FileLines("log2014-03-05.log").size(), 3);
    EXPECT_EQ(f->outputWnd->eventList->GetCount(), 0);
    // Logs is active because LogEvent with 1 switched to it and AddOutputLine never switches.
    EXPECT_EQ(f->outputWnd->outputList->GetCount(), 1); // only the active tab's list
}

TEST(OutputWnd, CopyPutsSelectedLinesOnTheClipboard)
{
    FrameEnv env;
    CMainFrame* f = env.MakeFrame();
    f->LogEvent(1, 0, 1, "one\tword", 0);
    f->LogEvent(1, 0, 1, "two", 0);
    CXListBox* list = f->outputWnd->eventList;
    list->OnSelectAll();
    // The tab turns into a blank, and every copied line, the last included, ends in "\n".
    EXPECT_EQ(list->SelectedCopyText(), kStamp + " > one word\n" + kStamp + " > two\n");
}

TEST(OutputWnd, FirstLogsFlushOfTheDayPurgesOldLogFiles)
{
    const struct {
        const char* setting;
        QStringList remaining;
    } cases[] = {
        {nullptr, {"notes.txt", "recent.log"}},
        {"0", {"notes.txt", "recent.log"}},
        {"5", {"notes.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "missing");
        FrameEnv env(nullptr, c.setting);
        // Real time is used so the file times set below and the purge's clock agree.
        const QDateTime now = QDateTime::currentDateTime();
        env.SetNow(now);
        auto make = [&](const char* name, int ageDays) {
            QFile f(env.FilePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.close();
            const time_t t = now.addDays(-ageDays).toSecsSinceEpoch();
            utimbuf times{t, t};
            // utime sets only the access and last-write times, so the purge judges these files by
            // last write.
            ASSERT_EQ(utime(QFile::encodeName(env.FilePath(name)).constData(), &times), 0);
        };
        make("old.log", 200);
        // A 181-day-old file with an upper-case extension is past the 180-day limit.
        make("OLD.LOG", 181);
        make("recent.log", 10);
        make("notes.txt", 400);
        CMainFrame* f = env.MakeFrame();
        f->LogEvent(1, 0, 1, "x", 0);
        // With no setting or "0" the limit is 180 days and recent.log stays; with "5" it goes too;
        // notes.txt is never removed.
        f->LogEvent(0, 0, 1, " OK.", 0); // first Logs flush: the purge runs
        QStringList names = QDir(env.dir.path()).entryList({"*.log", "*.LOG", "*.txt"}, QDir::Files);
        // Today's event file, made by this flush, is not one of the files checked.
        names.removeAll(output::DayFileName(output::LogKind::Event, now.date()));
        names.sort();
        EXPECT_EQ(names, c.remaining);
    }
}

TEST(OutputWnd, ResultLandsOnItsLineWhileOtherThreadsLog)
{
    FrameEnv env("1");
    CMainFrame* f = env.MakeFrame();
    constexpr int kRequests = 300;
    std::atomic<int> running{3};
    std::thread sender([&] {
        for (int i = 0; i < kRequests; ++i) {
            f->AddOutputLine(1, 0, 1, QStringLiteral("request %1").arg(i));
            // Odd requests get " Failure." with back colour 12, even ones " OK." with colour 1.
            f->AddOutputLine(0, 0, i % 2 ? 12 : 1, i % 2 ? " Failure." : " OK.");
        }
        --running;
    });
    std::thread events([&] {
        for (int i = 0; i < kRequests; ++i)
            f->LogEvent(1, 0, 1, QStringLiteral("event %1").arg(i), 1);
        --running;
    });
    std::thread capture([&] {
        for (int i = 0; i < kRequests; ++i)
            f->LogCapture(QStringLiteral("frame %1").arg(i));
        --running;
    });
    // The main thread keeps processing UI events until every worker thread has counted itself out.
    while (running > 0)
        platform::ProcessUiEvents(5);
    sender.join();
    events.join();
    capture.join();
    // Writes every line still in the list, so the file holds all 300 requests.
    f->outputWnd->FlushOutputLog(0);

    const auto lines = env.FileLines("out2014-03-05.log");
    ASSERT_EQ(lines.size(), kRequests);
    for (int i = 0; i < kRequests; ++i)
        EXPECT_EQ(lines[i], (kStamp + QStringLiteral(" > request %1%2").arg(i).arg(i % 2 ? " Failure." : " OK.")).toUtf8());
    // The frame's own timers may add a Logs line of their own meanwhile; none of ours is lost.
    EXPECT_GE(f->outputWnd->eventList->GetCount(), kRequests);
}

TEST(OutputWnd, SeveralThreadsOnOneLogLoseNoLine)
{
    FrameEnv env;
    CMainFrame* f = env.MakeFrame();
    constexpr int kThreads = 4;
    constexpr int kLines = 150;
    std::atomic<int> running{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kLines; ++i) {
                f->LogEvent(1, 0, 1, QStringLiteral("T%1-%2;").arg(t).arg(i), 0);
                f->LogEvent(0, 0, 1, QStringLiteral("r%1-%2;").arg(t).arg(i), 0);
            }
            --running;
        });
    }
    while (running > 0)
        platform::ProcessUiEvents(5);
    for (auto& th : threads)
        th.join();
    f->outputWnd->FlushEventLog(0);

    // Each of our lines is one whole line of the day file: its stamp, one request and the
    // results appended to it (a result goes to the line that was last, whoever wrote it).
    // A line of the program's own (a timer's, a worker's of an earlier test) may come between
    // ours; it is not one of the lines counted.
    const QByteArray all = env.ReadFile("log2014-03-05.log");
    EXPECT_TRUE(all.endsWith("\r\n"));
    // A whole line has the stamp, one request and zero or more results.
    const QRegularExpression whole(QStringLiteral("^%1 > T\\d+-\\d+;(r\\d+-\\d+;)*$").arg(kStamp));
    const QRegularExpression request(QStringLiteral("T\\d+-\\d+;"));
    int ours = 0;
    for (const QByteArray& line : env.FileLines("log2014-03-05.log")) {
        // Lines without a request of ours are skipped.
        if (!request.match(QString::fromUtf8(line)).hasMatch())
            continue;
        ++ours;
        EXPECT_TRUE(whole.match(QString::fromUtf8(line)).hasMatch()) << line.toStdString();
    }
    // 4 * 150 = 600: each request started its own line.
    EXPECT_EQ(ours, kThreads * kLines);
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kLines; ++i) {
            // Every request and every result is in the file exactly once, so no line was lost or
            // written twice.
            EXPECT_EQ(all.count(QStringLiteral("T%1-%2;").arg(t).arg(i).toUtf8()), 1);
            EXPECT_EQ(all.count(QStringLiteral("r%1-%2;").arg(t).arg(i).toUtf8()), 1);
        }
    }
}
