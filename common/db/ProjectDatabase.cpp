/*
 * Keeps the database password in a private ini-style secrets file, rebuilds the encrypted database
 * file through a backup copy, and opens or compacts the program's one connection, g_connection.
 * ReadSecret and WriteSecret work line by line on that file, and ReadDatabasePassword turns the
 * stored text into the key that Open and CompactDatabaseFile take. Compaction exports the copy
 * into a fresh file with the same key and checks it. Only after that check does the fresh file
 * replace the database by rename. Hooks set by the application sit in one lazily made store under
 * a mutex and are called without the lock.
 */
#include "common/db/ProjectDatabase.h"

#include "common/AppSettings.h"
#include "common/db/QueryHelpers.h"
#include "common/db/Schema.h"
#include "platform/MessageBox.h"
#include "platform/ProfileFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace db {

namespace {

// QFile::encodeName gives the file name in the local 8-bit encoding that the POSIX calls below
// expect.
std::string Local(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// Strips spaces, tabs and '\r', so lines with CRLF ends compare like the others; a line of only
// blanks gives an empty text.
std::string Trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Case-insensitive comparison for section names and keys, done through QString so that letters
// beyond ASCII fold too.
bool SameName(const std::string& a, const std::string& b)
{
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// Writes data to path through a temporary file that only the owner can read, then renames.
bool WritePrivateFile(const std::string& path, const std::string& data)
{
    // The mode 0600 lets only the owner read or write the file.
    return platform::WriteFileAtomically(path, data, 0600);
}


// The call sites' storage, made at first use (the application fills some of it while the
// program's statics are being made).
struct CallSites {
    // Guards the four functions below; each reader copies its function out under the lock and
    // calls it after the lock is released.
    std::mutex mutex;
    DevicePresenceLookup presenceLookup;
    std::function<void()> restartHook;
    std::function<void()> frameRestart;
    std::function<void()> beforeCompaction;
};

// A function-local static is made on the first call, so setters called while other statics are
// being made find the store ready.
CallSites& Sites()
{
    static CallSites sites;
    return sites;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Secrets

QString SecretsFilePath(const QString& programFolder)
{
    // A '/' is added only to a non-empty folder that lacks one; an empty folder gives the bare
    // file name, relative to the working directory.
    QString folder = programFolder;
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder + QLatin1String(SECRETS_FILE_NAME);
}

std::optional<std::string> ReadSecret(const QString& programFolder, const char* key)
{
    const std::string path = Local(SecretsFilePath(programFolder));
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    // A file that others can read is closed to them at once.
    if ((st.st_mode & 077) != 0 && st.st_uid == ::geteuid())
        ::chmod(path.c_str(), st.st_mode & 0700);
    // The empty default makes a missing key and an empty value alike return nullopt.
    std::string value = platform::ReadProfileString(SECRETS_SECTION, key, "", path);
    if (value.empty())
        return std::nullopt;
    return value;
}

// Rewrites the whole file with the key set to value, or removed when value is nullopt; every other
// line is kept as it was.
bool WriteSecret(const QString& programFolder, const char* key, const std::optional<std::string>& value)
{
    const std::string path = Local(SecretsFilePath(programFolder));
    std::string content;
    {
        QFile f(QString::fromStdString(path));
        if (f.exists()) {
            if (!f.open(QIODevice::ReadOnly))
                return false;
            content = f.readAll().toStdString();
        }
    }
    // Splits on '\n' only; a final newline adds no empty last line, and any '\r' stays in the line
    // for Trim to skip.
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < content.size()) {
        size_t nl = content.find('\n', start);
        if (nl == std::string::npos) {
            lines.push_back(content.substr(start));
            break;
        }
        lines.push_back(content.substr(start, nl - start));
        start = nl + 1;
    }
    // Only the first matching key in the secrets section is replaced or dropped (keyDone); later
    // duplicates are copied unchanged. insertAt marks where the secrets section ended, for a key
    // it lacked.
    bool inSection = false, sectionFound = false, keyDone = false;
    size_t insertAt = lines.size();
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        const std::string t = Trim(line);
        if (!t.empty() && t[0] == '[') {
            // Leaving the secrets section without having met the key: the new entry belongs at
            // this point, before the next header.
            if (inSection && !keyDone)
                insertAt = out.size();
            size_t close = t.find(']');
            // The name lies between '[' and ']'; a header without ']' takes the rest of the line.
            std::string name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            inSection = SameName(name, SECRETS_SECTION);
            sectionFound = sectionFound || inSection;
            out.push_back(line);
            continue;
        }
        if (inSection && !keyDone) {
            size_t eq = t.find('=');
            // The key before '=' is trimmed and compared without regard to case; when value is
            // nullopt the line is simply left out.
            if (eq != std::string::npos && SameName(Trim(t.substr(0, eq)), key)) {
                keyDone = true;
                if (value)
                    out.push_back(std::string(key) + "=" + *value);
                continue;
            }
        }
        out.push_back(line);
    }
    if (!keyDone && value) {
        const std::string entry = std::string(key) + "=" + *value;
        if (sectionFound) {
            // The secrets section runs to the end of the file, so the entry goes last.
            if (inSection)
                insertAt = out.size();
            // Before the blank lines that end the section.
            while (insertAt > 0 && Trim(out[insertAt - 1]).empty())
                --insertAt;
            // Example: "[S]", "a=1", "", "[T]" gives insertAt 3 at "[T]"; the blank line moves it
            // back to 2, so the entry follows "a=1".
            out.insert(out.begin() + static_cast<std::ptrdiff_t>(insertAt), entry);
        } else {
            // No secrets section at all: one is appended at the end, holding only this entry.
            out.push_back(std::string("[") + SECRETS_SECTION + "]");
            out.push_back(entry);
        }
    }
    std::string data;
    for (const std::string& l : out)
        data += l + "\n";
    bool ok = WritePrivateFile(path, data);
    // Both buffers held the secret, so they are wiped once the write is done, whatever its result.
    sodium_memzero(data.data(), data.size());
    sodium_memzero(content.data(), content.size());
    return ok;
}

std::optional<QByteArray> ReadDatabasePassword(const QString& programFolder)
{
    std::optional<std::string> v = ReadSecret(programFolder, DATABASE_PASSWORD_KEY);
    if (!v)
        return std::nullopt;
    // The key is copied into a QByteArray and the string holding it is wiped.
    QByteArray key(v->data(), static_cast<qsizetype>(v->size()));
    sodium_memzero(v->data(), v->size());
    return key;
}

// ---------------------------------------------------------------------------------------
// Compaction

bool CompactDatabaseFile(const QString& databasePath, const QString& backupFolder, const QByteArray& key,
                         QString* error)
{
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    QFileInfo source(databasePath);
    // A missing source or an empty key fails before anything is copied or created.
    if (!source.exists() || !source.isFile())
        return fail(QStringLiteral("unable to open database file"));
    if (key.isEmpty())
        return fail(QStringLiteral("No database password is set."));

    // The copy in the backup folder, which stays.
    QDir folder(backupFolder);
    if (!folder.exists() && !QDir().mkpath(backupFolder))
        return fail(QStringLiteral("The folder %1 could not be made.").arg(QDir::toNativeSeparators(backupFolder)));
    const QString copyPath = folder.filePath(source.fileName());
    // QFile::copy refuses an existing target, so the older copy has to be removed first.
    if (QFile::exists(copyPath) && !QFile::remove(copyPath))
        return fail(QStringLiteral("The older copy %1 could not be removed.").arg(QDir::toNativeSeparators(copyPath)));
    if (!QFile::copy(databasePath, copyPath))
        return fail(QStringLiteral("The database could not be copied to %1.").arg(QDir::toNativeSeparators(copyPath)));

    // The copy exported into a new file with the same key.
    const QString newPath = folder.filePath(source.completeBaseName() + QStringLiteral(".compact"));
    // Leftovers of an earlier run and their journal go first, because Create refuses an existing
    // file.
    QFile::remove(newPath);
    QFile::remove(newPath + QStringLiteral("-journal"));
    {
        // The new file first: an attached database opens with the flags of the main one,
        // which never create a file.
        Connection target;
        // With boxes off, each failure reaches the caller only through error.
        target.SetShowErrors(false);
        QString openError;
        if (target.Create(newPath, key, &openError) != OpenStatus::Ok)
            return fail(openError);
        target.Close();
    }
    {
        Connection from;
        from.SetShowErrors(false);
        QString openError;
        if (from.Open(copyPath, key, &openError) != OpenStatus::Ok) {
            QFile::remove(newPath);
            return fail(openError);
        }
        // The path and the key are bound parameters; the key is passed as a blob.
        bool ok = from.Execute(QStringLiteral("ATTACH DATABASE ? AS compacted KEY ?"), {Value(newPath), Value::Blob(key)});
        if (ok) {
            // The export writes the main database's schema and rows into the attached file.
            // LastError is read before DETACH because DETACH, a later call on this thread,
            // replaces it.
            ok = from.Execute(QStringLiteral("SELECT sqlcipher_export('compacted')"));
            QString why = Connection::LastError();
            from.Execute(QStringLiteral("DETACH DATABASE compacted"));
            if (!ok) {
                from.Close();
                QFile::remove(newPath);
                return fail(why);
            }
        }
        // When ATTACH failed, this is its description; after a successful export it is not used.
        QString why = Connection::LastError();
        from.Close();
        if (!ok) {
            QFile::remove(newPath);
            return fail(why);
        }
    }

    // The new file must open with the key and be whole.
    {
        Connection check;
        check.SetShowErrors(false);
        QString openError;
        if (check.Open(newPath, key, &openError) != OpenStatus::Ok) {
            QFile::remove(newPath);
            return fail(openError);
        }
        Recordset rs(check);
        // A whole file answers integrity_check with the single row "ok". Otherwise its first row
        // describes the damage and serves as the reason when no provider error was kept.
        bool whole = rs.Open(QStringLiteral("PRAGMA integrity_check")) && !rs.IsEOF() &&
                     rs.GetString(0) == QLatin1String("ok");
        QString why = whole ? QString() : (Connection::LastError().isEmpty() ? rs.GetString(0) : Connection::LastError());
        check.Close();
        if (!whole) {
            QFile::remove(newPath);
            return fail(why);
        }
    }

    // Only now the new file replaces the database.
    {
        struct stat st {};
        // The new file takes the database's permission bits, so the replacement keeps its mode;
        // when stat fails the mode is left as it is.
        if (::stat(Local(databasePath).c_str(), &st) == 0)
            ::chmod(Local(newPath).c_str(), st.st_mode & 07777);
    }
    // A failed sync or rename removes the new file and leaves the database and its backup copy as
    // they were.
    if (!platform::SyncFile(Local(newPath)) || ::rename(Local(newPath).c_str(), Local(databasePath).c_str()) != 0) {
        QFile::remove(newPath);
        return fail(QStringLiteral("The compacted database could not replace %1.").arg(QDir::toNativeSeparators(databasePath)));
    }
    // The folder holding the database is synced after the rename; its result does not change the
    // outcome.
    platform::SyncFolder(Local(source.absolutePath()));
    return true;
}

// ---------------------------------------------------------------------------------------
// Call sites

void SetDevicePresenceLookup(DevicePresenceLookup lookup)
{
    std::lock_guard<std::mutex> lock(Sites().mutex);
    Sites().presenceLookup = std::move(lookup);
}

DevicePresence LookUpDevicePresence(std::uint8_t bus, std::uint8_t master, std::uint8_t slave, int level)
{
    DevicePresenceLookup lookup;
    {
        std::lock_guard<std::mutex> lock(Sites().mutex);
        lookup = Sites().presenceLookup;
    }
    // The lookup is copied under the lock and called outside it, so a lookup may call a setter
    // without deadlock; with none set, a default DevicePresence is returned.
    return lookup ? lookup(bus, master, slave, level) : DevicePresence{};
}

void SetRestartProgramHook(std::function<void()> restart)
{
    std::lock_guard<std::mutex> lock(Sites().mutex);
    Sites().restartHook = std::move(restart);
}

void SetFrameRestart(std::function<void()> restart)
{
    std::lock_guard<std::mutex> lock(Sites().mutex);
    Sites().frameRestart = std::move(restart);
}

void RestartProgram()
{
    std::function<void()> restart;
    {
        std::lock_guard<std::mutex> lock(Sites().mutex);
        // The restart hook comes first and the frame restart is the fallback; with neither set
        // nothing happens.
        restart = Sites().restartHook ? Sites().restartHook : Sites().frameRestart;
    }
    if (restart)
        restart();
}

void SetBeforeCompactionHook(std::function<void()> hook)
{
    std::lock_guard<std::mutex> lock(Sites().mutex);
    Sites().beforeCompaction = std::move(hook);
}

} // namespace db

// ---------------------------------------------------------------------------------------
// The program's database

namespace projectdb {

// Without a stored password the status stays Failed and Open is never tried; the key is wiped
// right after Open uses it.
bool OpenProjectDatabase()
{
    std::optional<QByteArray> key = db::ReadDatabasePassword(g_basePath);
    db::OpenStatus status = db::OpenStatus::Failed;
    if (key) {
        status = g_connection.Open(g_basePath + QLatin1String(db::DATABASE_FILE_NAME), *key);
        sodium_memzero(key->data(), static_cast<size_t>(key->size()));
    }
    // A file that opened only for reading, or a folder where no journal can be made,
    // would let every later write fail: such a database counts as not opened.
    const QByteArray folder = QFile::encodeName(g_basePath.isEmpty() ? QStringLiteral(".") : g_basePath);
    if (status == db::OpenStatus::Ok && (g_connection.IsReadOnly() || ::access(folder.constData(), W_OK) != 0)) {
        g_connection.Close();
        status = db::OpenStatus::Failed;
    }
    if (status != db::OpenStatus::Ok) {
        // The provider's own description is not shown here.
        platform::ShowMessageBox(QCoreApplication::translate("CLightingApp", "Database connection fails, verify that the current path of the database !"));
        return false;
    }
    return true;
}

// Runs the before-compaction hook, closes g_connection and rebuilds the file. The connection stays
// closed on return, whether compaction succeeded or not, and any failure is shown in a message
// box.
bool CompactProjectDatabase()
{
    // A calendar save still pending goes in before the connection closes.
    std::function<void()> beforeClose;
    {
        std::lock_guard<std::mutex> lock(db::Sites().mutex);
        beforeClose = db::Sites().beforeCompaction;
    }
    if (beforeClose)
        beforeClose();
    // Close waits until no other thread holds the connection, so the file is not in use when it is
    // copied and replaced.
    g_connection.Close();
    QString error;
    bool ok = false;
    std::optional<QByteArray> key = db::ReadDatabasePassword(g_basePath);
    if (!key) {
        error = QStringLiteral("No database password is set.");
    } else {
        // The backup folder "backtemp/" under the base path keeps the copy after the database has
        // been replaced.
        ok = db::CompactDatabaseFile(g_basePath + QLatin1String(db::DATABASE_FILE_NAME),
                                     g_basePath + QStringLiteral("backtemp/"), *key, &error);
        sodium_memzero(key->data(), static_cast<size_t>(key->size()));
    }
    if (!ok)
        platform::ShowMessageBox(error, QString());
    return ok;
}

} // namespace projectdb
