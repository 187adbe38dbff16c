// ovelta-dbcreate: makes what a fresh program folder lacks of the project database.
//
//   ovelta-dbcreate [--version N] [--output FILE] PROGRAM_FOLDER
//
// - "secrets.ini" (when missing): the installation's secrets from the defaults, readable
//   only by its owner.
// - "qrdb.mdb" (when missing; FILE with --output): a project database of schema version N
//   (1..5, default 5) keyed with the database password of "secrets.ini", holding the rows
//   the program reads but never inserts and the first administrator (ADMINNAME and
//   ADMINPASSWORD of "secrets.ini"; the password is stored as a salted hash and then
//   removed from "secrets.ini").
// Files that exist are left as they are.
#include "DefaultSecrets.h"

#include "common/db/ProjectDatabase.h"
#include "common/db/Schema.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <sodium.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: ovelta-dbcreate [--version N] [--output FILE] PROGRAM_FOLDER\n");
    return 2;
}

// The value of key in the default secrets.
std::string DefaultSecret(const char* key)
{
    const std::string text(DEFAULT_SECRETS);
    const std::string wanted = std::string(key) + "=";
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        if (line.compare(0, wanted.size(), wanted) == 0)
            return line.substr(wanted.size());
        if (end == std::string::npos)
            break;
        pos = end + 1;
    }
    return {};
}

bool WriteDefaultSecrets(const QString& path)
{
    const QByteArray local = QFile::encodeName(path);
    int fd = ::open(local.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const size_t size = std::strlen(DEFAULT_SECRETS);
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, DEFAULT_SECRETS + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            ::unlink(local.constData());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    int version = db::SCHEMA_VERSION;
    QString output;
    QString folder;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--version" && i + 1 < argc) {
            version = std::atoi(argv[++i]);
        } else if (a == "--output" && i + 1 < argc) {
            output = QString::fromLocal8Bit(argv[++i]);
        } else if (a == "-h" || a == "--help") {
            Usage();
            return 0;
        } else if (!a.empty() && a[0] == '-') {
            return Usage();
        } else if (folder.isEmpty()) {
            folder = QString::fromLocal8Bit(argv[i]);
        } else {
            return Usage();
        }
    }
    if (folder.isEmpty())
        return Usage();
    if (version < 1 || version > db::SCHEMA_VERSION) {
        std::fprintf(stderr, "ovelta-dbcreate: schema versions are 1 to %d\n", db::SCHEMA_VERSION);
        return 2;
    }
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "ovelta-dbcreate: cannot make the folder %s\n", qPrintable(folder));
        return 1;
    }

    const QString secrets = db::SecretsFilePath(folder);
    if (!QFileInfo::exists(secrets)) {
        if (!WriteDefaultSecrets(secrets)) {
            std::fprintf(stderr, "ovelta-dbcreate: cannot write %s\n", qPrintable(secrets));
            return 1;
        }
        std::printf("ovelta-dbcreate: wrote %s\n", qPrintable(secrets));
    }

    const QString database = output.isEmpty() ? QDir(folder).filePath(QLatin1String(db::DATABASE_FILE_NAME)) : output;
    if (QFileInfo::exists(database)) {
        std::printf("ovelta-dbcreate: %s exists, left as it is\n", qPrintable(database));
        return 0;
    }
    std::optional<QByteArray> key = db::ReadDatabasePassword(folder);
    if (!key) {
        std::fprintf(stderr, "ovelta-dbcreate: %s holds no DBPASSWORD\n", qPrintable(secrets));
        return 1;
    }
    std::optional<std::string> name = db::ReadSecret(folder, "ADMINNAME");
    std::optional<std::string> password = db::ReadSecret(folder, "ADMINPASSWORD");
    db::FirstUser admin;
    admin.name = QString::fromStdString(name ? *name : DefaultSecret("ADMINNAME"));
    admin.password = QString::fromStdString(password ? *password : DefaultSecret("ADMINPASSWORD"));
    if (password)
        sodium_memzero(password->data(), password->size());

    QString error;
    bool ok = db::CreateProjectDatabase(database, *key, version, admin, &error);
    sodium_memzero(key->data(), static_cast<size_t>(key->size()));
    if (!ok) {
        std::fprintf(stderr, "ovelta-dbcreate: %s: %s\n", qPrintable(database), qPrintable(error));
        return 1;
    }
    // The clear password has served; only its hash stays, in the database.
    if (password && !db::WriteSecret(folder, "ADMINPASSWORD", std::nullopt))
        std::fprintf(stderr, "ovelta-dbcreate: could not remove ADMINPASSWORD from %s\n", qPrintable(secrets));
    std::printf("ovelta-dbcreate: made %s (schema version %d, first administrator %s)\n", qPrintable(database),
                version, qPrintable(admin.name));
    return 0;
}
