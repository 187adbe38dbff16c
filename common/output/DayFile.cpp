/*
 * Appends with POSIX calls so that a failed write can be undone: the file's length is read first,
 * and any error cuts the file back to it. DayFileState tracks one log's failing spell: Failed
 * marks it and records the time, MayTry spaces out retries, TrimWhileFailing counts dropped lines,
 * and Succeeded clears both.
 */
#include "common/output/DayFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace output {

namespace {

QString Reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

bool AppendWhole(const QString& path, const QByteArray& bytes, QString* reason)
{
    auto fail = [&](int error) {
        if (reason)
            *reason = Reason(error);
        return false;
    };
    const QByteArray local = QFile::encodeName(path);
    // O_APPEND puts each write at the end of the file; mode 0644 applies only when the file is
    // created.
    const int fd = ::open(local.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return fail(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        return fail(e);
    }
    const off_t before = st.st_size;
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    int error = 0;
    while (left > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            break;
        }
        // A write that returns zero bytes would otherwise loop forever, so it is treated as a full
        // disk.
        if (n == 0) {
            error = ENOSPC;
            break;
        }
        data += n;
        left -= n;
    }
    if (error == 0 && ::close(fd) == 0)
        return true;
    if (error == 0) {
        // close reported a delayed write error: the end of the file is not sure.
        error = errno;
        // fd is already closed at this point, so the file is opened again only to cut it back.
        const int again = ::open(local.constData(), O_WRONLY | O_CLOEXEC);
        if (again >= 0) {
            (void)::ftruncate(again, before);
            ::close(again);
        }
        return fail(error);
    }
    // Half a flush is no flush: back to the length before it.
    (void)::ftruncate(fd, before);
    ::close(fd);
    return fail(error);
}

bool DayFileState::MayTry(const QDateTime& now) const
{
    if (!failing_)
        return true;
    // A failure at 10:00:00 blocks a retry at 10:00:59 (59 seconds) and allows one at 10:01:00; a
    // clock set earlier than the failure allows a retry at once.
    return now < lastFailure_ || lastFailure_.secsTo(now) >= RETRY_SECONDS;
}

bool DayFileState::Failed(const QDateTime& now)
{
    const bool first = !failing_;
    failing_ = true;
    lastFailure_ = now;
    return first;
}

void DayFileState::Succeeded()
{
    failing_ = false;
    givenUp_ = 0;
}

int DayFileState::TrimWhileFailing(int lineCount)
{
    if (!failing_ || lineCount <= MAX_LINES_WHILE_FAILING)
        return 0;
    // Example: 10005 lines while failing gives drop = 5, which is added to givenUp_.
    const int drop = lineCount - MAX_LINES_WHILE_FAILING;
    givenUp_ += drop;
    return drop;
}

} // namespace output
