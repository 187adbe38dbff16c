#include "app/importexport/ProjectCopy.h"

#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace importexport {
namespace {

DatabaseAccess& Access()
{
    static DatabaseAccess access;
    return access;
}

QByteArray Local(const QString& path)
{
    return QFile::encodeName(path);
}

bool SyncFile(const QString& path)
{
    int fd = ::open(Local(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

void SyncFolder(const QString& folder)
{
    int fd = ::open(Local(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool Rename(const QString& from, const QString& to)
{
    return ::rename(Local(from).constData(), Local(to).constData()) == 0;
}

void RemoveWithJournals(const QString& path)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// An encrypted database opened with key; the key is checked by the first read.
class Database {
public:
    // asUri: path is opened as "file:" URI with mode=rw (the file must exist) while flags
    // may allow the files the connection attaches to be created.
    Database(const QString& path, const QByteArray& key, int flags, bool asUri = false)
    {
        if (key.isEmpty() || !QFileInfo(path).isFile())
            return;
        QByteArray name = Local(path);
        if (asUri) {
            name = "file:" + QByteArray(name).toPercentEncoding("/") + "?mode=rw";
            flags |= SQLITE_OPEN_URI;
        }
        const bool opened = sqlite3_open_v2(name.constData(), &db_, flags, nullptr) == SQLITE_OK &&
                            sqlite3_key(db_, key.constData(), static_cast<int>(key.size())) == SQLITE_OK &&
                            sqlite3_busy_timeout(db_, 10000) == SQLITE_OK &&
                            sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!opened) {
            Fail();
            return;
        }
        ok_ = true;
    }
    ~Database()
    {
        if (db_)
            sqlite3_close_v2(db_);
    }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    bool Ok() const { return ok_; }
    sqlite3* Handle() const { return db_; }
    QString Error() const { return error_; }

    bool Exec(const char* sql)
    {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
            return true;
        error_ = QString::fromUtf8(sqlite3_errmsg(db_));
        return false;
    }

private:
    void Fail()
    {
        if (db_) {
            error_ = QString::fromUtf8(sqlite3_errmsg(db_));
            sqlite3_close_v2(db_);
            db_ = nullptr;
        }
    }
    sqlite3* db_ = nullptr;
    bool ok_ = false;
    QString error_;
};

// One statement with bound parameters; returns the first column of the first row as an
// integer in *first when asked.
bool Run(sqlite3* db, const char* sql, const std::function<void(sqlite3_stmt*)>& bind, long long* first = nullptr)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        return false;
    if (bind)
        bind(st);
    int rc = sqlite3_step(st);
    if (first)
        *first = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
    bool ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
    sqlite3_finalize(st);
    return ok;
}

// Where a file of the program folder goes aside while its replacement comes in: a hard
// link (or a copy) beside it, so that the file itself is never missing.
bool KeepAside(const QString& path, const QString& aside)
{
    RemoveWithJournals(aside);
    if (!QFileInfo::exists(path))
        return true;
    if (::link(Local(path).constData(), Local(aside).constData()) == 0)
        return true;
    return QFile::copy(path, aside);
}

} // namespace

void SetDatabaseAccess(DatabaseAccess access)
{
    Access() = std::move(access);
}

const DatabaseAccess& GetDatabaseAccess()
{
    return Access();
}

bool CopyDatabase(const QString& source, const QString& target, const QByteArray& key, QString* error)
{
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    const QString temp = target + QStringLiteral(".tmp");
    RemoveWithJournals(temp);
    {
        // The source must exist; the attached copy is made by the export.
        if (!QFileInfo(source).isFile())
            return fail(QStringLiteral("unable to open database file"));
        Database from(QFileInfo(source).absoluteFilePath(), key,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, true);
        if (!from.Ok())
            return fail(from.Error());
        const QByteArray tempPath = Local(QFileInfo(temp).absoluteFilePath());
        bool ok = Run(from.Handle(), "ATTACH DATABASE ?1 AS backup KEY ?2", [&](sqlite3_stmt* st) {
            sqlite3_bind_text(st, 1, tempPath.constData(), static_cast<int>(tempPath.size()), SQLITE_TRANSIENT);
            sqlite3_bind_blob(st, 2, key.constData(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        });
        if (!ok) {
            QString why = QString::fromUtf8(sqlite3_errmsg(from.Handle()));
            RemoveWithJournals(temp);
            return fail(why);
        }
        // One read transaction: the copy is the database as of one moment.
        long long userVersion = 0;
        ok = from.Exec("BEGIN") && Run(from.Handle(), "PRAGMA main.user_version", nullptr, &userVersion) &&
             from.Exec("SELECT sqlcipher_export('backup')");
        if (ok) {
            const QByteArray pragma = "PRAGMA backup.user_version = " + QByteArray::number(userVersion);
            ok = from.Exec(pragma.constData()) && from.Exec("COMMIT");
        }
        QString why = from.Error();
        if (!ok)
            from.Exec("ROLLBACK");
        from.Exec("DETACH DATABASE backup");
        if (!ok) {
            RemoveWithJournals(temp);
            return fail(why);
        }
    }
    {
        // The copy must open with the key and be whole.
        Database check(temp, key, SQLITE_OPEN_READONLY);
        bool whole = false;
        sqlite3_stmt* st = nullptr;
        if (check.Ok() && sqlite3_prepare_v2(check.Handle(), "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK) {
            const unsigned char* text = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_text(st, 0) : nullptr;
            whole = text && std::strcmp(reinterpret_cast<const char*>(text), "ok") == 0;
        }
        sqlite3_finalize(st);
        if (!whole) {
            RemoveWithJournals(temp);
            return fail(QStringLiteral("The copy is not whole."));
        }
    }
    if (!SyncFile(temp) || !Rename(temp, target)) {
        RemoveWithJournals(temp);
        return fail(QStringLiteral("The copy could not replace %1.").arg(target));
    }
    SyncFolder(QFileInfo(target).absolutePath());
    return true;
}

bool IsProjectDatabase(const QString& path, const QByteArray& key)
{
    Database db(path, key, SQLITE_OPEN_READONLY);
    if (!db.Ok())
        return false;
    long long rows = 0;
    bool ok = Run(db.Handle(), "SELECT count(*) FROM SoftwazeTab WHERE SoftwazeUse = ?1", [](sqlite3_stmt* st) {
        sqlite3_bind_text(st, 1, "Ovelta", -1, SQLITE_STATIC);
    }, &rows);
    return ok && rows > 0;
}

bool CopyFileReplacing(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QString temp = target + QStringLiteral(".tmp");
    QFile::remove(temp);
    {
        QFile out(temp);
        if (!out.open(QIODevice::WriteOnly))
            return false;
        char buffer[65536];
        for (;;) {
            const qint64 n = in.read(buffer, sizeof buffer);
            if (n < 0 || (n > 0 && out.write(buffer, n) != n)) {
                out.close();
                QFile::remove(temp);
                return false;
            }
            if (n == 0)
                break;
        }
        if (!out.flush()) {
            out.close();
            QFile::remove(temp);
            return false;
        }
        ::fsync(out.handle());
        // The copy keeps the source's permissions.
        out.setPermissions(in.permissions());
    }
    if (!Rename(temp, target)) {
        QFile::remove(temp);
        return false;
    }
    SyncFolder(QFileInfo(target).absolutePath());
    return true;
}

ExportOutcome ExportProject(const QString& programFolder, const QString& folder, const DatabaseAccess& access)
{
    // 1. The folder itself, one level below the chosen one.
    QDir dir(folder);
    if (!dir.exists())
        QDir().mkdir(folder);

    // 2. The database, then the settings.
    const QString database = programFolder + QLatin1String(DATABASE_FILE);
    if (!QFileInfo::exists(database))
        return {ExportOutcome::SourceMissing, QLatin1String(DATABASE_FILE)};
    std::optional<QByteArray> key = access.password ? access.password() : std::nullopt;
    if (!key || !CopyDatabase(database, folder + QLatin1String(DATABASE_FILE) + QLatin1String(BACKUP_SUFFIX), *key))
        return {ExportOutcome::CopyFailed, QLatin1String(DATABASE_FILE)};

    const QString settings = programFolder + QLatin1String(SETTINGS_FILE);
    if (!QFileInfo::exists(settings))
        return {ExportOutcome::SourceMissing, QLatin1String(SETTINGS_FILE)};
    if (!CopyFileReplacing(settings, folder + QLatin1String(SETTINGS_FILE) + QLatin1String(BACKUP_SUFFIX)))
        return {ExportOutcome::CopyFailed, QLatin1String(SETTINGS_FILE)};
    return {};
}

ImportOutcome ImportProject(const QString& programFolder, const QString& folder, const DatabaseAccess& access)
{
    const QString sourceDatabase = folder + QLatin1String(DATABASE_FILE) + QLatin1String(BACKUP_SUFFIX);
    const QString sourceSettings = folder + QLatin1String(SETTINGS_FILE) + QLatin1String(BACKUP_SUFFIX);

    // 1. Both copies must be there.
    if (!QFileInfo(sourceDatabase).isFile() || !QFileInfo(sourceSettings).isFile())
        return {ImportOutcome::SourceMissing, {}};

    // The database copy must be one of this installation.
    std::optional<QByteArray> key = access.password ? access.password() : std::nullopt;
    if (!key || !IsProjectDatabase(sourceDatabase, *key))
        return {ImportOutcome::Failed, sourceDatabase};

    const QString database = programFolder + QLatin1String(DATABASE_FILE);
    const QString settings = programFolder + QLatin1String(SETTINGS_FILE);
    const QString newDatabase = database + QStringLiteral(".import");
    const QString newSettings = settings + QStringLiteral(".import");
    const QString oldDatabase = database + QStringLiteral(".prev");
    const QString oldSettings = settings + QStringLiteral(".prev");

    // 2. The connection closes, since the database file is replaced.
    if (access.close)
        access.close();
    auto failed = [&](const QString& source) {
        RemoveWithJournals(newDatabase);
        QFile::remove(newSettings);
        if (access.reopen)
            access.reopen();
        return ImportOutcome{ImportOutcome::Failed, source};
    };

    // 3. Both copies complete in the program folder before anything is replaced.
    RemoveWithJournals(newDatabase);
    if (!CopyFileReplacing(sourceDatabase, newDatabase) || !IsProjectDatabase(newDatabase, *key))
        return failed(sourceDatabase);
    if (!CopyFileReplacing(sourceSettings, newSettings))
        return failed(sourceSettings);

    // The current files stay beside the new ones; each replacement is one rename.
    if (!KeepAside(database, oldDatabase))
        return failed(sourceDatabase);
    if (!KeepAside(settings, oldSettings))
        return failed(sourceSettings);
    // Journal files of the old database belong to it, not to the new one.
    auto moveJournals = [&](const QString& from, const QString& to) {
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            if (QFileInfo::exists(from + QLatin1String(suffix)))
                Rename(from + QLatin1String(suffix), to + QLatin1String(suffix));
    };
    moveJournals(database, oldDatabase);
    if (!SyncFile(newDatabase) || !Rename(newDatabase, database)) {
        moveJournals(oldDatabase, database);
        return failed(sourceDatabase);
    }
    if (!SyncFile(newSettings) || !Rename(newSettings, settings)) {
        // Back to the database as it was.
        if (QFileInfo::exists(oldDatabase) && KeepAside(oldDatabase, newDatabase) && Rename(newDatabase, database))
            moveJournals(oldDatabase, database);
        return failed(sourceSettings);
    }
    SyncFolder(QFileInfo(database).absolutePath());
    return {};
}

} // namespace importexport
