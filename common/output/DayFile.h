#pragma once
// Writing to a day file, and what a log does while its day file cannot be written.
//
// A flush appends whole lines or nothing: the bytes go in one write, and a write that
// stops short (a full disk) is cut back to the file's earlier length, so no line that
// was in the file before is followed by half a line. A log whose day file fails keeps
// its lines on screen, tries again at most once a minute (on the log clock), keeps only
// its newest lines meanwhile, and writes the number of lines it gave up as one line when
// the file can be written again.
#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace output {

inline constexpr int RETRY_SECONDS = 60;           // between two tries of a failing day file
inline constexpr int MAX_LINES_WHILE_FAILING = 10000;

// Appends bytes to the file at path (created when missing) in one go. False when it could
// not, with the system's reason in reason; the file then has its earlier length again.
bool AppendWhole(const QString& path, const QByteArray& bytes, QString* reason = nullptr);

// The state of one log's day file.
class DayFileState {
public:
    // Whether a flush may try the file now: always while it works; once a minute after a
    // failure (or at once when the clock went back).
    bool MayTry(const QDateTime& now) const;
    // A flush that failed at now. True for the first failure after a working file (the one
    // to report).
    bool Failed(const QDateTime& now);
    // A flush that wrote the file: the given-up lines have gone in with it.
    void Succeeded();
    bool IsFailing() const { return failing_; }

    // The number of lines to drop from a list of lineCount lines while the file fails
    // (none while it works); they are counted as given up.
    int TrimWhileFailing(int lineCount);
    int GivenUp() const { return givenUp_; }

private:
    bool failing_ = false;
    QDateTime lastFailure_;
    int givenUp_ = 0;
};

} // namespace output
