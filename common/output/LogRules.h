#pragma once
// The rules of the three logs, apart from any window: line formats, when a list is flushed
// and how much of it, the day files' names and bytes, which old log files the purge deletes,
// and the text that Copy puts on the clipboard.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

namespace output {

// The logs by their tab number.
enum class LogKind { Output = 0, Event = 1, Capture = 2 };

inline constexpr int FLUSH_LINE_LIMIT = 250; // more lines than this: flush
inline constexpr int KEEP_NEWEST = 10;       // lines a flush leaves on screen
inline constexpr int DEFAULT_PURGE_DAYS = 180;

// "%Y-%m-%d %H:%M:%S > " for Output and Logs lines.
QString EventLinePrefix(const QDateTime& time);
// "%Y-%m-%d %H:%M:%S " for Capture lines.
QString CaptureLinePrefix(const QDateTime& time);

// How a list stores a text: each CR directly followed by LF becomes a blank (the LF stays).
QString PrepareLineText(const QString& text);

// Whether a list of lineCount lines is flushed when its last flush was on day lastFlushDay
// (day of the month, 0 = never) and today is day today.
bool ShouldFlush(int lineCount, int lastFlushDay, int today);

// How many of the oldest lines a flush writes (and removes): with keepNewest all but the
// newest 10, or all but the newest one when the list holds 10 or fewer; otherwise all.
int LinesToWrite(int lineCount, bool keepNewest);

// "log%Y-%m-%d.log", "out%Y-%m-%d.log", "cap%Y-%m-%d.log".
QString DayFileName(LogKind kind, const QDate& date);

// What a flush appends to a day file: each line followed by a line break, every line feed
// written as CR LF (UTF-8).
QByteArray DayFileBytes(const QStringList& lines);

// LOGDAYCLR as a number of days: 0, a negative number or no number at all mean 180.
int PurgeDays(const QString& setting);

struct LogFileEntry {
    QString name;
    bool isDir = false;
    QDateTime birthTime; // invalid when the file system keeps none
    QDateTime lastWriteTime;
};

// The names of the "*.log" files (any case of the extension, folders and "." ".." skipped)
// whose creation or last-write time is older than now minus days × 86400 seconds.
QStringList SelectLogsToPurge(const QVector<LogFileEntry>& entries, const QDateTime& now, int days);

// Copy of the selected lines: empty lines skipped, CR and LF trimmed at both ends, a line
// feed added to a text that holds none, tabs turned into blanks.
QString BuildCopyText(const QStringList& lines);

} // namespace output
