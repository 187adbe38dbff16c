#pragma once
// The shared queries of the project database and the fixed name mappings that every part of
// the program uses to name a device, its resource table and its variables table. They run on
// the one shared connection (g_connection). The application object keeps members of the same
// names that forward here.
#include "common/db/DbValue.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace projectdb {

// 1 when the statement ran, else 0 (the provider's error was reported).
int ExecuteSql(const QString& sql, const db::Params& params = {});
// 1 when the query gives at least one row.
int RecordExists(const QString& sql, const db::Params& params = {});
// The resource count and the three sub-models and feature bytes of MachineTab for the
// device types 0xE0, 0x08 and 0xFF; 0 (values untouched) for other types or no row.
int ReadDeviceFeatures(const QString& ctrId, std::uint8_t deviceType, std::uint8_t values[7]);
int ReadDeviceFeatures(const QString& ctrId, std::uint8_t deviceType, int values[7]);
// One column of a resource's row of a project table (a name of the fixed list).
QString ReadResourceField(const QString& table, const QString& ctrId, std::uint8_t resource,
                          const QString& column);
// The name of a resource of a present device: its name column, else the catalogue's.
QString GetResourceName(std::uint8_t bus, std::uint8_t master, std::uint8_t slave, std::uint8_t resource);
// GetResourceName of each address, in order: one query per type table for up to
// RESOURCE_NAMES_PER_QUERY devices instead of one query per resource.
struct ResourceAddressKey {
    std::uint8_t bus = 0, master = 0, slave = 0, resource = 0;
};
inline constexpr std::size_t RESOURCE_NAMES_PER_QUERY = 400;
std::vector<QString> GetResourceNames(const std::vector<ResourceAddressKey>& keys);
// "B<bus>", "B<bus>M<master>" or "B<bus>M<master>A<slave>"; empty for a bus of 32 or more.
QString MakeCtrId(std::uint8_t bus, std::uint8_t master, std::uint8_t slave);
QString GetTypeTableName(std::uint8_t deviceType);
QString GetTypeTableNameFromModel(const QString& model);
QString GetResourceVarTableName(const QString& keyword);
int GetSlaveImageIndex(std::uint8_t deviceType);
QString DescribeColourFeatures(std::uint8_t flags, std::uint8_t out[4]);

// Opens the project database of the program folder (g_basePath) with the installation's
// password (start-up step 8); false after the connection-failure message.
bool OpenProjectDatabase();
// The schema upgrade of the open database (false after the wrong-database message).
bool UpgradeDatabase();
// Compacts the database of the program folder (g_basePath): the shell's pre-compaction step
// runs first (see db::SetBeforeCompactionHook), the connection is closed and stays closed.
// False after a message with the reason.
bool CompactProjectDatabase();

} // namespace projectdb
