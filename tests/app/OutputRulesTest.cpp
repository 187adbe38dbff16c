// The log rules without a window: formats, flush decisions, day files, purge choice, copy.
#include "common/output/LogRules.h"

#include <gtest/gtest.h>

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
