/*
 * Holds the log rules as free functions that keep no state of their own: each gets its result from
 * its arguments, apart from PurgeDays, which reads a setting value. The list widget stores text
 * through PrepareLineText. A flush first asks ShouldFlush, then LinesToWrite, then appends
 * DayFileBytes of those lines to the file named by DayFileName. The purge turns LOGDAYCLR into
 * days with PurgeDays and hands them to SelectLogsToPurge, and Copy joins the selected lines
 * through BuildCopyText.
 */
#include "common/output/LogRules.h"

#include "common/Settings.h"

namespace output {

QString EventLinePrefix(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" > ");
}

QString CaptureLinePrefix(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char(' ');
}

// The loop stops one character early because each CR is tested together with the character after
// it. "a\r\nb" becomes "a \nb", while a lone CR or a CR at the very end is kept.
QString PrepareLineText(const QString& text)
{
    QString out = text;
    for (qsizetype i = 0; i + 1 < out.size(); ++i) {
        if (out[i] == QLatin1Char('\r') && out[i + 1] == QLatin1Char('\n'))
            out[i] = QLatin1Char(' ');
    }
    return out;
}

// An empty list is never flushed. Day 0 differs from every real day of the month, so the first
// check of a non-empty list flushes it; 251 lines also flush on the same day, while 250 do not.
bool ShouldFlush(int lineCount, int lastFlushDay, int today)
{
    return lineCount >= 1 && (lineCount > FLUSH_LINE_LIMIT || lastFlushDay != today);
}

// With keepNewest, 300 lines give 290 and exactly 10 give 9. A single line gives 0, so nothing is
// written.
int LinesToWrite(int lineCount, bool keepNewest)
{
    if (lineCount <= 0)
        return 0;
    if (!keepNewest)
        return lineCount;
    return lineCount > KEEP_NEWEST ? lineCount - KEEP_NEWEST : lineCount - 1;
}

QString DayFileName(LogKind kind, const QDate& date)
{
    // Any kind other than Event and Output is named "cap".
    const char* prefix = kind == LogKind::Event ? "log" : kind == LogKind::Output ? "out" : "cap";
    return QLatin1String(prefix) + date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".log");
}

QByteArray DayFileBytes(const QStringList& lines)
{
    QByteArray out;
    for (const QString& line : lines) {
        // The line feed is added before the replace, so it too becomes CR LF. An inner LF such as
        // the one PrepareLineText leaves turns " \n" into " \r\n".
        QByteArray u = (line + QLatin1Char('\n')).toUtf8();
        u.replace("\n", "\r\n");
        out += u;
    }
    return out;
}

int PurgeDays(const QString& setting)
{
    // The conversion of the text itself is left to settings::DecimalValue; only a result of 0 or
    // less is replaced here.
    const int days = settings::DecimalValue(setting.toStdString());
    return days <= 0 ? DEFAULT_PURGE_DAYS : days;
}

QStringList SelectLogsToPurge(const QVector<LogFileEntry>& entries, const QDateTime& now, int days)
{
    // The cast to qint64 keeps the product from overflowing int when the number of days is large.
    // For example, 180 days reach back 15,552,000 seconds.
    const QDateTime limit = now.addSecs(-static_cast<qint64>(days) * 86400);
    QStringList out;
    for (const LogFileEntry& e : entries) {
        if (e.isDir || e.name == QLatin1String(".") || e.name == QLatin1String(".."))
            continue;
        if (!e.name.endsWith(QLatin1String(".log"), Qt::CaseInsensitive))
            continue;
        // An invalid time never makes a file old, so a file with no creation time can still
        // qualify through its last-write time alone.
        const bool oldBirth = e.birthTime.isValid() && e.birthTime < limit;
        const bool oldWrite = e.lastWriteTime.isValid() && e.lastWriteTime < limit;
        if (oldBirth || oldWrite)
            out << e.name;
    }
    return out;
}

QString BuildCopyText(const QStringList& lines)
{
    QString out;
    // The text is taken by value, so trimming and replacing change only this copy.
    for (QString text : lines) {
        if (text.isEmpty())
            continue;
        qsizetype begin = 0;
        qsizetype end = text.size();
        auto isBreak = [](QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); };
        while (begin < end && isBreak(text[begin]))
            ++begin;
        while (end > begin && isBreak(text[end - 1]))
            --end;
        // A line made only of CR and LF trims to empty here and then gets a single line feed, so
        // it copies as a blank line.
        text = text.mid(begin, end - begin);
        // A text that still holds an inner line feed gets none added, so the next selected text
        // follows right after it.
        if (!text.contains(QLatin1Char('\n')))
            text += QLatin1Char('\n');
        text.replace(QLatin1Char('\t'), QLatin1Char(' '));
        out += text;
    }
    return out;
}

} // namespace output
