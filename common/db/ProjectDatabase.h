#pragma once
// The project database of an installation: where its password lives, the compaction of
// the file, and the call sites into parts of the program built on their own (the device
// model, the main frame's restart).
#include "common/db/Database.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace db {

// ---- Secrets of the installation --------------------------------------------------------
// "secrets.ini" in the program folder, readable only by its owner, outside "softset.ini"
// (which export copies and Brivane reads). Section SECRETS:
//   DBPASSWORD   the database password (the key of "qrdb.mdb")
// The program holds no copy of any default; a fresh program folder gets its file from the
// database tool.
inline const char* const SECRETS_FILE_NAME = "secrets.ini";
inline const char* const SECRETS_SECTION = "SECRETS";
inline const char* const DATABASE_PASSWORD_KEY = "DBPASSWORD";

QString SecretsFilePath(const QString& programFolder);
// A value of the secrets file; nullopt when the file or the key is missing or the value
// is empty.
std::optional<std::string> ReadSecret(const QString& programFolder, const char* key);
// Writes (or, with a null value, removes) one value. The file is replaced atomically and
// is readable only by its owner.
bool WriteSecret(const QString& programFolder, const char* key, const std::optional<std::string>& value);
// The database password of the installation.
std::optional<QByteArray> ReadDatabasePassword(const QString& programFolder);

// ---- Compaction -----------------------------------------------------------------------
// Compacts the database file at databasePath: a copy of it goes to backupFolder (an older
// copy there is replaced; the copy stays), the copy is exported into a new file keyed with
// the same password, the new file is checked, and only then does it replace the database
// by a rename. On failure the database is as it was and error holds the reason.
bool CompactDatabaseFile(const QString& databasePath, const QString& backupFolder, const QByteArray& key,
                         QString* error);

// ---- Call sites of other parts of the program ------------------------------------------
// What GetResourceName needs of the device model (the device chosen by level: 1 the bus
// controller of bus, 2 the controller master, 3 the gear slave of master): whether it is
// present and its device type. Until the device model sets it, no device is present.
struct DevicePresence {
    bool present = false;
    std::uint8_t deviceType = 0;
};
using DevicePresenceLookup =
    std::function<DevicePresence(std::uint8_t bus, std::uint8_t master, std::uint8_t slave, int level)>;
void SetDevicePresenceLookup(DevicePresenceLookup lookup);
DevicePresence LookUpDevicePresence(std::uint8_t bus, std::uint8_t master, std::uint8_t slave, int level);

// The main frame's restart (close without the exit question, start a new instance): the
// hook when one is set (tests), else what the application set with SetFrameRestart
// (CMainFrame::RestartProgram of the main frame, when there is one).
void SetRestartProgramHook(std::function<void()> restart);
void SetFrameRestart(std::function<void()> restart);
void RestartProgram();

// What runs before a compaction closes the connection; the application sets the main
// frame's pending calendar save. Until set, nothing.
void SetBeforeCompactionHook(std::function<void()> hook);

} // namespace db
