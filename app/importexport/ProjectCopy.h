#pragma once
// Export and import of the project: the database "qrdb.mdb" and the settings "softset.ini"
// of the program folder, copied as "qrdb.mdb.bak" and "softset.ini.bak" into a folder and
// back. Plain functions; the dialog CImport shows their outcome.
//
//  - The database is copied consistently while the program keeps it open: it is exported
//    through a second connection (ATTACH ... KEY and sqlcipher_export) into a new file keyed
//    with the same password, never copied byte by byte.
//  - An import takes a database copy only when it opens with the database password and
//    holds the program's row of SoftwazeTab; the program's files are replaced only when both
//    copies are complete, each by an atomic rename. The replaced files stay beside them as
//    "qrdb.mdb.prev" and "softset.ini.prev".
#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace importexport {

inline const char* const DATABASE_FILE = "qrdb.mdb";
inline const char* const SETTINGS_FILE = "softset.ini";
inline const char* const BACKUP_SUFFIX = ".bak";

// What export and import need of the project database.
struct DatabaseAccess {
    // The database password of the installation; nullopt when none is set.
    std::function<std::optional<QByteArray>()> password;
    // Closes the program's connection (after the saves still pending in open views).
    std::function<void()> close;
    // Opens it again as at start-up; false when it could not be opened.
    std::function<bool()> reopen;
};
// The access the commands use: by default the installation's password (db::
// ReadDatabasePassword), the calendar's pending save and g_connection.Close(), and
// CLightingApp::OpenProjectDatabase. Tests set their own.
void SetDatabaseAccess(DatabaseAccess access);
void ResetDatabaseAccess();
const DatabaseAccess& GetDatabaseAccess();

// A consistent copy of the database at source into target (a file there is replaced), keyed
// with key. The source may be open elsewhere.
bool CopyDatabase(const QString& source, const QString& target, const QByteArray& key, QString* error = nullptr);

// True when path is a database that opens with key and holds the row "Ovelta" of SoftwazeTab.
bool IsProjectDatabase(const QString& path, const QByteArray& key);

// A byte copy of source into target, replacing a file there only once the copy is complete.
bool CopyFileReplacing(const QString& source, const QString& target);

// Export of programFolder's two files into folder (a path ending with '/').
struct ExportOutcome {
    enum Status { Ok, SourceMissing, CopyFailed } status = Ok;
    QString fileName; // the file that failed ("qrdb.mdb" or "softset.ini")
};
ExportOutcome ExportProject(const QString& programFolder, const QString& folder, const DatabaseAccess& access);

// Import of folder's two copies into programFolder.
struct ImportOutcome {
    enum Status { Ok, SourceMissing, Failed } status = Ok;
    QString failedSource; // full path of the copy that failed
};
ImportOutcome ImportProject(const QString& programFolder, const QString& folder, const DatabaseAccess& access);

} // namespace importexport
