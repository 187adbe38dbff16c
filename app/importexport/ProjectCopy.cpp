/*
 * Copies the project database and settings file between the program folder and a backup folder, so
 * that a failed step leaves the target under its name with its previous content. Export copies the
 * encrypted database through an attached database and sqlcipher_export inside one read
 * transaction. It then checks that the copy opens and passes quick_check, and renames it into
 * place. The settings file is copied byte for byte into a temporary file and renamed. Import
 * verifies both backups, closes the program's connection, stages the new files beside the old
 * ones, keeps the old ones aside, and swaps each in with one rename. On failure it reopens the
 * connection. DatabaseAccess bundles the password, close and reopen callbacks in one replaceable
 * static.
 */
#include "app/importexport/ProjectCopy.h"

#include "common/db/Database.h"
#include "common/db/ProjectDatabase.h"
#include "common/db/Schema.h"
#include "app/LightingApp.h"
#include "common/frame/MainFrameShell.h"
#include "platform/ProfileFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace importexport {
namespace {

// The default callbacks read the password from the program folder, save the calendar before
// closing the shared connection, and reopen through the application.
DatabaseAccess DefaultAccess()
{
    DatabaseAccess access;
    access.password = [] { return db::ReadDatabasePassword(theApp.basePath); };
    access.close = [] {
        // A calendar save still pending goes in before the connection closes.
        MainFrameShell().SaveCalendar();
        g_connection.Close();
    };
    access.reopen = [] { return theApp.OpenProjectDatabase(); };
    return access;
}

DatabaseAccess& Access()
{
    // Built on first use. SetDatabaseAccess and ResetDatabaseAccess assign into this same object,
    // so a reference obtained from GetDatabaseAccess sees the change.
    static DatabaseAccess access = DefaultAccess();
    return access;
}

// The database password, wiped when it goes out of scope.
struct Password {
    // With no password callback the key is nullopt, which both ExportProject and ImportProject
    // treat as failure.
    explicit Password(const DatabaseAccess& access) : key(access.password ? access.password() : std::nullopt) {}
    ~Password()
    {
        // Runs on every return path of ExportProject and ImportProject, since each holds a
        // Password on the stack.
        if (key)
            sodium_memzero(key->data(), static_cast<size_t>(key->size()));
    }
    std::optional<QByteArray> key;
};

QByteArray Local(const QString& path)
{
    // Converts paths to the file-system encoding Qt uses for file names before they reach the C
    // calls.
    return QFile::encodeName(path);
}

bool SyncFile(const QString& path)
{
    return platform::SyncFile(Local(path).toStdString());
}

void SyncFolder(const QString& folder)
{
    platform::SyncFolder(Local(folder).toStdString());
}

bool Rename(const QString& from, const QString& to)
{
    // POSIX rename replaces an existing target in one step, so readers see either the old file or
    // the new one.
    return ::rename(Local(from).constData(), Local(to).constData()) == 0;
}

void RemoveWithJournals(const QString& path)
{
    // The empty suffix removes the file itself; the others remove the SQLite rollback journal, WAL
    // and shared-memory files of the same name.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// Where a file of the program folder goes aside while its replacement comes in: a hard
// link (or a copy) beside it, so that the file itself is never missing.
bool KeepAside(const QString& path, const QString& aside)
{
    RemoveWithJournals(aside);
    // A missing original needs nothing kept and counts as success.
    if (!QFileInfo::exists(path))
        return true;
    // A hard link keeps the data under a second name without copying. If linking fails, for
    // example across file systems, a full copy is made.
    if (::link(Local(path).constData(), Local(aside).constData()) == 0)
        return true;
    return QFile::copy(path, aside);
}

} // namespace

void SetDatabaseAccess(DatabaseAccess access)
{
    Access() = std::move(access);
}

void ResetDatabaseAccess()
{
    Access() = DefaultAccess();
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
    // The copy is staged beside the target so the final rename stays within one folder. Leftovers
    // from an earlier run are removed first.
    const QString temp = QFileInfo(target + QStringLiteral(".tmp")).absoluteFilePath();
    RemoveWithJournals(temp);
    if (!QFileInfo(source).isFile())
        return fail(QStringLiteral("unable to open database file"));
    {
        // The new file first, keyed: an attached database opens with the flags of the main
        // one, which never create a file.
        db::Connection target;
        target.SetShowErrors(false);
        QString createError;
        if (target.Create(temp, key, &createError) != db::OpenStatus::Ok)
            return fail(createError);
        target.Close();
    }
    {
        db::Connection from;
        from.SetShowErrors(false);
        QString openError;
        if (from.Open(source, key, &openError) != db::OpenStatus::Ok) {
            RemoveWithJournals(temp);
            return fail(openError);
        }
        // Binding the key as a blob makes the attached copy use the same key as the source.
        if (!from.Execute(QStringLiteral("ATTACH DATABASE ? AS backup KEY ?"), {db::Value(temp), db::Value::Blob(key)})) {
            QString why = db::Connection::LastError();
            RemoveWithJournals(temp);
            return fail(why);
        }
        // One read transaction (deferred: a writer of the program may hold its lock
        // meanwhile), so that the copy is the database as of one moment.
        bool ok = from.Execute(QStringLiteral("BEGIN"));
        // The copy's user_version is read inside the same transaction and written explicitly after
        // the export.
        long long userVersion = 0;
        if (ok) {
            db::Recordset version(from);
            ok = version.Open(QStringLiteral("PRAGMA main.user_version")) && !version.IsEOF();
            if (ok)
                userVersion = version.GetInt(0);
        }
        ok = ok && from.Execute(QStringLiteral("SELECT sqlcipher_export('backup')")) &&
             from.Execute(QStringLiteral("PRAGMA backup.user_version = %1").arg(userVersion)) &&
             from.Execute(QStringLiteral("COMMIT"));
        // The error is captured before ROLLBACK and DETACH can replace it.
        QString why = db::Connection::LastError();
        if (!ok)
            from.Execute(QStringLiteral("ROLLBACK"));
        // Detach runs on success and failure alike, so the connection closes with nothing
        // attached.
        from.Execute(QStringLiteral("DETACH DATABASE backup"));
        from.Close();
        if (!ok) {
            RemoveWithJournals(temp);
            return fail(why);
        }
    }
    {
        // The copy must open with the key and be whole.
        db::Connection check;
        check.SetShowErrors(false);
        bool whole = false;
        // A copy that fails to open with the key, or whose quick_check first row is anything but
        // "ok", is removed and reported.
        if (check.Open(temp, key) == db::OpenStatus::Ok) {
            db::Recordset rs(check);
            whole = rs.Open(QStringLiteral("PRAGMA quick_check")) && !rs.IsEOF() && rs.GetString(0) == QLatin1String("ok");
        }
        check.Close();
        if (!whole) {
            RemoveWithJournals(temp);
            return fail(QStringLiteral("The copy is not whole."));
        }
    }
    // The temporary file is flushed to disk before the rename and the folder after it, so both the
    // data and the new name reach storage.
    if (!SyncFile(temp) || !Rename(temp, target)) {
        RemoveWithJournals(temp);
        return fail(QStringLiteral("The copy could not replace %1.").arg(target));
    }
    SyncFolder(QFileInfo(target).absolutePath());
    return true;
}

bool IsProjectDatabase(const QString& path, const QByteArray& key)
{
    if (!QFileInfo(path).isFile())
        return false;
    db::Connection c;
    c.SetShowErrors(false);
    if (c.Open(path, key) != db::OpenStatus::Ok)
        return false;
    db::Recordset rs(c);
    // A file counts as a project database only if it opens with the key and SoftwazeTab has at
    // least one row with SoftwazeUse equal to PROGRAM_ROW. A wrong key or a missing table gives
    // false.
    const bool ours = rs.Open(QStringLiteral("SELECT count(*) FROM SoftwazeTab WHERE SoftwazeUse = ?"),
                              {db::Value(db::PROGRAM_ROW)}) &&
                      !rs.IsEOF() && rs.GetInt(0) > 0;
    rs.Close();
    c.Close();
    return ours;
}

bool CopyFileReplacing(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QString temp = target + QStringLiteral(".tmp");
    // Any temporary file left from an earlier attempt is removed first.
    QFile::remove(temp);
    {
        QFile out(temp);
        if (!out.open(QIODevice::WriteOnly))
            return false;
        char buffer[65536];
        for (;;) {
            const qint64 n = in.read(buffer, sizeof buffer);
            // read returns 0 at the end and a negative value on error. A read error or a short
            // write removes the partial temporary file.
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
    // Only a complete, flushed copy reaches the target name; if the rename fails, the target keeps
    // its old content.
    if (!Rename(temp, target)) {
        QFile::remove(temp);
        return false;
    }
    SyncFolder(QFileInfo(target).absolutePath());
    return true;
}

ExportOutcome ExportProject(const QString& programFolder, const QString& folder, const DatabaseAccess& access)
{
    // The folder itself, one level below the chosen one.
    QDir dir(folder);
    // mkdir makes one level only, which here is the timestamped folder under the chosen one.
    if (!dir.exists())
        QDir().mkdir(folder);

    // The database, then the settings.
    const QString database = programFolder + QLatin1String(DATABASE_FILE);
    // The database goes first; a failure there returns before the settings file is looked at, and
    // the outcome names the file.
    if (!QFileInfo::exists(database))
        return {ExportOutcome::SourceMissing, QLatin1String(DATABASE_FILE)};
    Password password(access);
    const std::optional<QByteArray>& key = password.key;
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

    // Both copies must be there.
    if (!QFileInfo(sourceDatabase).isFile() || !QFileInfo(sourceSettings).isFile())
        return {ImportOutcome::SourceMissing, {}};

    // The database copy must be one of this installation.
    Password password(access);
    const std::optional<QByteArray>& key = password.key;
    // Checked with this installation's key, so a backup that does not open with it is refused
    // before the program's connection is closed.
    if (!key || !IsProjectDatabase(sourceDatabase, *key))
        return {ImportOutcome::Failed, sourceDatabase};

    const QString database = programFolder + QLatin1String(DATABASE_FILE);
    const QString settings = programFolder + QLatin1String(SETTINGS_FILE);
    const QString newDatabase = database + QStringLiteral(".import");
    const QString newSettings = settings + QStringLiteral(".import");
    const QString oldDatabase = database + QStringLiteral(".prev");
    const QString oldSettings = settings + QStringLiteral(".prev");

    // The connection closes, since the database file is replaced.
    if (access.close)
        access.close();
    // Every failure after the close removes the staged files and reopens the connection on
    // whatever database is then at the program path.
    auto failed = [&](const QString& source) {
        RemoveWithJournals(newDatabase);
        QFile::remove(newSettings);
        if (access.reopen)
            access.reopen();
        return ImportOutcome{ImportOutcome::Failed, source};
    };

    // Both copies complete in the program folder before anything is replaced.
    RemoveWithJournals(newDatabase);
    // The staged database is checked again after copying, so a damaged copy is caught before
    // anything is replaced.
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
    // The old journals move with the old database before the swap, so the new file does not open
    // beside a journal left from the old one.
    moveJournals(database, oldDatabase);
    // If the database rename fails, the journals return to the old database, which was never
    // replaced.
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
    // One folder sync covers both renames. The .prev files are left in place after a successful
    // import.
    SyncFolder(QFileInfo(database).absolutePath());
    return {};
}

} // namespace importexport
