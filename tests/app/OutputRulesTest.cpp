// The log rules without a window: formats, flush decisions, day files, purge choice, copy.
#include "common/output/DayFile.h"
#include "common/output/LogRules.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace output;

TEST(OutputRules, LinePrefixes)
{
    const QDateTime t(QDate(2014, 3, 5), QTime(9, 7, 41));
    EXPECT_EQ(EventLinePrefix(t), QStringLiteral("2014-03-05 09:07:41 > "));
    EXPECT_EQ(CaptureLinePrefix(t), QStringLiteral("2014-03-05 09:07:41 "));
}

TEST(OutputRules, CarriageReturnBeforeLineFeedBecomesBlank)
{
    EXPECT_EQ(PrepareLineText(QStringLiteral("finish.\r\n")), QStringLiteral("finish. \n"));
    EXPECT_EQ(PrepareLineText(QStringLiteral("a\rb\n")), QStringLiteral("a\rb\n"));
    EXPECT_EQ(PrepareLineText(QStringLiteral("\r\r\nx\r")), QStringLiteral("\r \nx\r"));
}

TEST(OutputRules, FlushDecisionAndAmount)
{
    struct Case {
        int lines, lastDay, today;
        bool flush;
        int keepWrites; // LinesToWrite with keepNewest
    };
    const Case cases[] = {
        {0, 0, 5, false, 0},    // empty list: never
        {1, 0, 5, true, 0},     // first call after start: flushes, keeps the only line
        {4, 5, 5, false, 3},    // same day, short list
        {4, 5, 6, true, 3},     // new day: a list of 4 keeps its newest line
        {10, 6, 7, true, 9},    // 10 or fewer: all but the newest one
        {11, 7, 8, true, 1},    // more than 10: all but the newest 10
        {250, 5, 5, false, 240},
        {251, 5, 5, true, 241}, // the 251st line
        {300, 5, 5, true, 290},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        EXPECT_EQ(ShouldFlush(c.lines, c.lastDay, c.today), c.flush);
        EXPECT_EQ(LinesToWrite(c.lines, true), c.keepWrites);
        EXPECT_EQ(LinesToWrite(c.lines, false), c.lines);
    }
}

TEST(OutputRules, DayFilesNamesAndLineBreaks)
{
    const QDate d(2014, 3, 5);
    EXPECT_EQ(DayFileName(LogKind::Event, d), QStringLiteral("log2014-03-05.log"));
    EXPECT_EQ(DayFileName(LogKind::Output, d), QStringLiteral("out2014-03-05.log"));
    EXPECT_EQ(DayFileName(LogKind::Capture, d), QStringLiteral("cap2014-03-05.log"));
    // Every line feed goes out as CR LF: a stored "finish. \n" is followed by an empty line.
    EXPECT_EQ(DayFileBytes({QStringLiteral("a"), QStringLiteral("x finish. \n"), QString::fromUtf8("端口")}),
              QByteArray("a\r\nx finish. \r\n\r\n") + QString::fromUtf8("端口").toUtf8() + "\r\n");
}

TEST(OutputRules, PurgeDaysFromSetting)
{
    const std::pair<const char*, int> cases[] = {
        {"", 180}, {"0", 180}, {"abc", 180}, {"-5", 180}, {"5", 5}, {"12abc", 12}, {" 30", 30}, {"365", 365},
    };
    for (const auto& [text, days] : cases)
        EXPECT_EQ(PurgeDays(QString::fromLatin1(text)), days) << text;
}

TEST(OutputRules, PurgeSelectsOldLogFilesOnly)
{
    const QDateTime now(QDate(2014, 9, 1), QTime(12, 0));
    const QDateTime old = now.addDays(-181);
    const QDateTime recent = now.addDays(-3);
    const QVector<LogFileEntry> entries = {
        {"log2014-02-01.log", false, recent, old},  // old by last write
        {"BORN.LOG", false, old, recent},           // old by creation, any case of the extension
        {"out2014-08-30.log", false, recent, recent},
        {"notes.txt", false, old, old},
        {"archive.log", true, old, old},            // a folder
        {"nobirth.log", false, QDateTime(), old},   // no creation time: last write decides
        {"edge.log", false, QDateTime(), now.addDays(-180)}, // exactly at the limit: kept
    };
    EXPECT_EQ(SelectLogsToPurge(entries, now, 180),
              QStringList({"log2014-02-01.log", "BORN.LOG", "nobirth.log"}));
    EXPECT_EQ(SelectLogsToPurge(entries, now, 2).size(), 5);
}

TEST(OutputRules, CopyTextOfSelectedLines)
{
    EXPECT_EQ(BuildCopyText({"a\tb", "", "\r\nline two\r\n", "x\ny"}), QStringLiteral("a b\nline two\nx\ny"));
    EXPECT_TRUE(BuildCopyText({"", ""}).isEmpty());
}

// A failing day file: when it is tried again, and how much a list keeps meanwhile.
TEST(OutputRules, FailingDayFileIsTriedOnceAMinuteAndTrimsTheList)
{
    const QDateTime t0(QDate(2014, 3, 5), QTime(9, 7, 41));
    DayFileState state;
    EXPECT_TRUE(state.MayTry(t0));
    EXPECT_EQ(state.TrimWhileFailing(MAX_LINES_WHILE_FAILING + 5), 0); // a working file trims nothing

    EXPECT_TRUE(state.Failed(t0));  // the first failure is the one to tell
    const struct {
        int afterSeconds;
        bool mayTry;
    } tries[] = {{0, false}, {59, false}, {60, true}, {3600, true}, {-1, true} /* the clock went back */};
    for (const auto& c : tries)
        EXPECT_EQ(state.MayTry(t0.addSecs(c.afterSeconds)), c.mayTry) << c.afterSeconds;
    EXPECT_FALSE(state.Failed(t0.addSecs(60))); // told already
    EXPECT_FALSE(state.MayTry(t0.addSecs(119)));

    EXPECT_EQ(state.TrimWhileFailing(MAX_LINES_WHILE_FAILING), 0);
    EXPECT_EQ(state.TrimWhileFailing(MAX_LINES_WHILE_FAILING + 7), 7);
    EXPECT_EQ(state.TrimWhileFailing(MAX_LINES_WHILE_FAILING + 1), 1);
    EXPECT_EQ(state.GivenUp(), 8);

    state.Succeeded();
    EXPECT_EQ(state.GivenUp(), 0);
    EXPECT_TRUE(state.MayTry(t0.addSecs(61)));
    EXPECT_TRUE(state.Failed(t0.addSecs(62))); // a new failure is told again
}

TEST(OutputRules, AppendWholeAddsToTheEndOrTellsWhy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log2014-03-05.log"));
    ASSERT_TRUE(AppendWhole(path, "a\r\n"));
    ASSERT_TRUE(AppendWhole(path, "b\r\n"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("a\r\nb\r\n"));
    QString reason;
    EXPECT_FALSE(AppendWhole(dir.filePath(QStringLiteral("no/such/folder.log")), "x", &reason));
    EXPECT_EQ(reason, QString::fromLocal8Bit(std::strerror(ENOENT)));
}
