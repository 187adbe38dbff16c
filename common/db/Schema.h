#pragma once
// The schema of the project database: every table, the version kept in SoftwazeTab, the
// upgrade steps from version 1 to 5, and the making of a new database file as an
// installation ships it.
//
// SQLite forms of the column kinds:
//  - text(n)   TEXT COLLATE NOCASE with a CHECK of at most n characters (plain text: 255);
//  - number    INTEGER;
//  - Yes/No    INTEGER DEFAULT 0 with a CHECK for 1 or 0 (NULL reads as "no");
//  - Byte      INTEGER with a CHECK for 0..255;
//  - identity  INTEGER PRIMARY KEY AUTOINCREMENT.
// A value outside these limits is refused by the provider, and nothing is stored.
#include "common/db/Database.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace db {

constexpr int SCHEMA_VERSION = 5;
// The SoftwazeTab row of this program.
inline const char* const PROGRAM_ROW = "Ovelta";
// The database file in the program folder.
inline const char* const DATABASE_FILE_NAME = "qrdb.mdb";

// Every table of a database at the current version.
const QStringList& ProjectTables();
// The table's name as the schema spells it, when name (compared without regard to case)
// is one of ProjectTables().
std::optional<QString> ProjectTableName(const QString& name);

// Resources per device of each resource table (R0 .. R<n-1>) at the current version.
int ResourceColumnCount(const QString& table);

enum class UpgradeResult {
    Done,           // at version `target` or higher now
    WrongDatabase,  // no row for the program, or a version that is no number above 0
    Failed,         // a statement failed: the database stays at its last whole version
};

// Brings the schema from its stored version up to target, one step at a time. Each step
// and its version update run in one transaction. versionOut receives the version the
// database holds afterwards (0 when it could not be read).
UpgradeResult UpgradeSchema(Connection& c, int target = SCHEMA_VERSION, int* versionOut = nullptr);

// The stored version: the decimal value of DatabaseVersion of the program's row; 0 when
// there is no such row, or the value is NULL or no number. rowFound tells the two apart.
int ReadSchemaVersion(Connection& c, bool* rowFound = nullptr);

// The user of a new database.
struct FirstUser {
    QString name;
    QString password;  // stored as a salted one-way hash
};

// Makes a new database file at path, keyed with key: the version-1 tables with the rows
// the program reads but never inserts (the program's SoftwazeTab row, the twelve
// TimeControlTab months, the timing tables T1..T7 in TimeNameTab and, when given, the
// first administrator), then upgraded to `version` by the upgrade steps. An existing file
// is refused. On failure nothing is left at path and error holds the reason.
bool CreateProjectDatabase(const QString& path, const QByteArray& key, int version,
                           const std::optional<FirstUser>& admin, QString* error = nullptr);

// The version-1 tables, on an empty database (part of CreateProjectDatabase).
bool CreateVersion1Tables(Connection& c);

// A salted one-way hash of a user password (libsodium's Argon2id string form).
std::optional<QString> HashUserPassword(const QString& password);

} // namespace db
