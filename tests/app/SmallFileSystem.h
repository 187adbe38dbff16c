#pragma once
// A small file system of a test's own: a size-limited tmpfs mounted in a temporary folder,
// which the test can fill up, free again or make read-only. Mounting needs the right to
// mount (root); where that is missing the test skips (see Mounted).
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

class SmallFileSystem {
public:
    explicit SmallFileSystem(const char* size = "64k") : options_(std::string("size=") + size + ",mode=0755")
    {
        if (!dir_.isValid()) {
            why_ = "no temporary folder";
            return;
        }
        if (::mount("tmpfs", Local(dir_.path()).c_str(), "tmpfs", 0, options_.c_str()) != 0) {
            why_ = std::string("cannot mount a tmpfs here (") + std::strerror(errno) + ")";
            return;
        }
        mounted_ = true;
    }
    ~SmallFileSystem()
    {
        if (mounted_)
            ::umount2(Local(dir_.path()).c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool Mounted() const { return mounted_; }
    // Why it is not mounted, for GTEST_SKIP.
    const std::string& Why() const { return why_; }

    QString Path() const { return dir_.path() + QLatin1Char('/'); }
    QString File(const QString& name) const { return Path() + name; }

    // Takes every free byte with a filler file.
    void Fill()
    {
        const int fd = ::open(Local(File(".filler")).c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd < 0)
            return;
        const QByteArray chunk(4096, 'f');
        while (::write(fd, chunk.constData(), static_cast<size_t>(chunk.size())) > 0) {
        }
        // Page by page first, then what is left in smaller pieces.
        while (::write(fd, chunk.constData(), 1) > 0) {
        }
        ::close(fd);
    }
    void Free() { QFile::remove(File(".filler")); }

    bool MakeReadOnly()
    {
        return ::mount("tmpfs", Local(dir_.path()).c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, options_.c_str()) == 0;
    }

private:
    static std::string Local(const QString& path) { return QFile::encodeName(path).toStdString(); }

    QTemporaryDir dir_;
    std::string options_;
    bool mounted_ = false;
    std::string why_;
};
