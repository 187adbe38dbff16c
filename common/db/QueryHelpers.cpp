/*
 * Runs the shared queries of the project database on g_connection, and maps device types,
 * addresses and keywords to the fixed names of tables and controller ids. GetResourceName and
 * GetResourceNames find a resource's name in two tiers. The first tier is the R<n>Name column of
 * the device's type table, reached through the device model's presence lookup and MakeCtrId. When
 * that column is empty or out of range, the second tier is field 2 of the device-type catalogue
 * INI. The other functions are fixed mappings or thin wrappers that return 1 or 0 for the
 * application's forwarding members.
 */
#include "common/db/QueryHelpers.h"

#include "common/AppSettings.h"
#include "common/CfgData.h"
#include "common/db/Database.h"
#include "common/db/ProjectDatabase.h"
#include "common/db/Schema.h"
#include "link/core/TextHelpers.h"

#include <QHash>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace projectdb {

int ExecuteSql(const QString& sql, const db::Params& params)
{
    // The Connection's bool becomes the 1 or 0 that the forwarding members return; reporting any
    // error is left to the connection.
    return g_connection.Execute(sql, params) ? 1 : 0;
}

int RecordExists(const QString& sql, const db::Params& params)
{
    db::Recordset rs;
    if (!rs.Open(sql, params))
        return 0;
    // Only the presence of a first row is checked and no column is read; a query that fails to
    // open counts as no row.
    return rs.IsEOF() ? 0 : 1;
}

int ReadDeviceFeatures(const QString& ctrId, std::uint8_t deviceType, std::uint8_t values[7])
{
    // Only these three types get their MachineTab row read; for any other type, as for a missing
    // row, values keeps what the caller put there.
    if (deviceType != 0xE0 && deviceType != 0x08 && deviceType != 0xFF)
        return 0;
    db::Recordset rs;
    if (!rs.Open(QStringLiteral("SELECT * FROM MachineTab WHERE CtrId=?"), {db::Value(ctrId)}) || rs.IsEOF())
        return 0;
    static const char* const columns[7] = {"CtrlResource",  "CtrlSubModel1", "CtrlFeatures1", "CtrlSubModel2",
                                           "CtrlFeatures2", "CtrlSubModel3", "CtrlFeatures3"};
    // Each column is cut to a byte, so a stored 300 comes back as 44.
    for (int i = 0; i < 7; ++i)
        values[i] = static_cast<std::uint8_t>(rs.GetInt(columns[i]));
    return 1;
}

int ReadDeviceFeatures(const QString& ctrId, std::uint8_t deviceType, int values[7])
{
    // The ints are narrowed into bytes and written back only on success, so on failure the
    // caller's ints stay exactly as given, even ones above 255.
    std::uint8_t bytes[7];
    for (int i = 0; i < 7; ++i)
        bytes[i] = static_cast<std::uint8_t>(values[i]);
    if (!ReadDeviceFeatures(ctrId, deviceType, bytes))
        return 0;
    for (int i = 0; i < 7; ++i)
        values[i] = bytes[i];
    return 1;
}

QString ReadResourceField(const QString& table, const QString& ctrId, std::uint8_t resource,
                                        const QString& column)
{
    std::optional<QString> name = db::ProjectTableName(table);
    // ProjectTableName gives the list's own spelling, and only that spelling goes into the
    // statement text, so an unknown name reaches no query. The error is reported only on an open
    // connection; a closed one gives an empty result without a report.
    if (!name && g_connection.IsOpen()) {
        // Table names come from the program's fixed lists; anything else is refused the
        // way the provider refuses an unknown table.
        g_connection.ReportError(QStringLiteral("no such table: %1").arg(table));
        return QString();
    }
    if (!name)
        return QString();
    db::Recordset rs;
    if (!rs.Open(QStringLiteral("SELECT * FROM %1 WHERE CtrId=? AND ResourceId=?").arg(*name),
                 {db::Value(ctrId), db::Value(resource)}) ||
        rs.IsEOF())
        return QString();
    return rs.GetString(column);
}

namespace {

// The catalogue's name of a resource of a device type (field 2 of its descriptor).
QString CatalogueName(std::uint8_t deviceType, std::uint8_t resource)
{
    char section[16];
    // For type 0xE0 and resource 3 this reads key R3 of section DEV-E0 from the file at
    // g_deviceTypePath; a missing key gives an empty text and so an empty name.
    std::snprintf(section, sizeof section, "DEV-%02X", deviceType);
    char key[16];
    std::snprintf(key, sizeof key, "R%d", resource);
    QString descriptor;
    settings::ReadIniString(section, key, "", descriptor, 256, g_deviceTypePath);
    return descriptor.isEmpty() ? QString() : DescriptorField(descriptor, 2);
}

} // namespace

std::vector<QString> GetResourceNames(const std::vector<ResourceAddressKey>& keys)
{
    std::vector<QString> names(keys.size());
    // Per key: the device's type (for the catalogue), and where its own name may stand.
    struct Wanted {
        std::size_t index;
        std::uint8_t deviceType, resource;
    };
    // std::map keeps tables and CtrIds sorted, so the batching loop below walks each table's
    // devices in one pass.
    std::map<QString, std::map<QString, std::vector<Wanted>>> byTable;  // table -> CtrId (upper case) -> keys
    std::vector<Wanted> catalogueOnly;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const ResourceAddressKey& k = keys[i];
        // Same levels as GetResourceName: a master of 32 or more picks the bus controller, a slave
        // of 64 or more the controller master, else the gear slave. Absent devices and a bus of 32
        // or more keep an empty name.
        const int level = k.master >= 32 ? 1 : k.slave >= 64 ? 2 : 3;
        const db::DevicePresence device = db::LookUpDevicePresence(k.bus, k.master, k.slave, level);
        if (!device.present)
            continue;
        const QString ctrId = MakeCtrId(k.bus, k.master, k.slave);
        if (ctrId.isEmpty())
            continue;
        const QString table = GetTypeTableName(device.deviceType);
        const Wanted w{i, device.deviceType, k.resource};
        // A resource beyond the table's name columns skips the query and goes straight to the
        // catalogue, e.g. resource 20 of a Tab_DALI_KEY device. So does any resource of a table
        // ResourceColumnCount does not know, since that count is 0.
        if (k.resource < db::ResourceColumnCount(table))
            byTable[table][ctrId.toUpper()].push_back(w);
        else
            catalogueOnly.push_back(w);
    }
    for (const auto& [table, devices] : byTable) {
        // The name columns any of the table's keys asks for; CtrId is the table's key and
        // compares without regard to case.
        std::vector<int> resources;
        for (const auto& [ctrId, wanted] : devices)
            for (const Wanted& w : wanted)
                resources.push_back(w.resource);
        // Requested resources {5, 0, 5} become {0, 5}, the column list CtrId,R0Name,R5Name, and
        // columnOf maps 0 to 1 and 5 to 2, because result column 0 is CtrId.
        std::sort(resources.begin(), resources.end());
        resources.erase(std::unique(resources.begin(), resources.end()), resources.end());
        QString columns = QStringLiteral("CtrId");
        QHash<int, int> columnOf;
        for (int r : resources) {
            columnOf.insert(r, static_cast<int>(columnOf.size()) + 1);
            columns += QStringLiteral(",R%1Name").arg(r);
        }
        auto it = devices.begin();
        while (it != devices.end()) {
            db::Params ids;
            QString marks;
            // The iterator carries over between batches: 900 devices of one table make queries of
            // 400, 400 and 100 ids.
            for (; it != devices.end() && ids.size() < RESOURCE_NAMES_PER_QUERY; ++it) {
                ids.emplace_back(it->first);
                marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(",?");
            }
            db::Recordset rs;
            if (!rs.Open(QStringLiteral("SELECT %1 FROM %2 WHERE CtrId IN (%3)").arg(columns, table, marks), ids))
                continue;
            for (; !rs.IsEOF(); rs.MoveNext()) {
                // CtrIds come back in the case stored in the table; upper-casing them finds the
                // key the map was built with.
                const auto found = devices.find(rs.GetString(0).toUpper());
                if (found == devices.end())
                    continue;
                for (const Wanted& w : found->second)
                    names[w.index] = rs.GetString(columnOf.value(w.resource));
            }
        }
        // Every queried key is queued for the catalogue as well; the loop below skips those that
        // already got a non-empty name.
        for (const auto& [ctrId, wanted] : devices)
            catalogueOnly.insert(catalogueOnly.end(), wanted.begin(), wanted.end());
    }
    // Without a name of its own, the catalogue's; each type's resource read once.
    QHash<int, QString> catalogue;
    for (const Wanted& w : catalogueOnly) {
        QString& name = names[w.index];
        if (!name.isEmpty())
            continue;
        // Type and resource share one cache key: type 0xE0 with resource 3 gives 0xE003, so each
        // pair reads the INI file once per call.
        const int key = (w.deviceType << 8) | w.resource;
        auto c = catalogue.find(key);
        if (c == catalogue.end())
            c = catalogue.insert(key, CatalogueName(w.deviceType, w.resource));
        name = *c;
    }
    return names;
}

QString GetResourceName(std::uint8_t bus, std::uint8_t master, std::uint8_t slave,
                                      std::uint8_t resource)
{
    int level = master >= 32 ? 1 : slave >= 64 ? 2 : 3;
    db::DevicePresence device = db::LookUpDevicePresence(bus, master, slave, level);
    if (!device.present)
        return QString();
    const QString ctrId = MakeCtrId(bus, master, slave);
    if (ctrId.isEmpty())
        return QString();

    QString name;
    db::Recordset rs;
    const QString table = GetTypeTableName(device.deviceType);
    const QString column = QStringLiteral("R%1Name").arg(resource);
    // A resource beyond the table's name columns has no name of its own (the query would
    // only fail on the missing column).
    if (resource < db::ResourceColumnCount(table) &&
        rs.Open(QStringLiteral("SELECT %1 FROM %2 WHERE CtrId=?").arg(column, table),
                {db::Value(ctrId)}) &&
        !rs.IsEOF())
        name = rs.GetString(0);

    // An empty name column, a missing row or a failed query all fall back to the catalogue, which
    // may itself give an empty name.
    if (name.isEmpty())
        name = CatalogueName(device.deviceType, resource);
    return name;
}

QString MakeCtrId(std::uint8_t bus, std::uint8_t master, std::uint8_t slave)
{
    // Bus 2, master 5, slave 10 gives B2M5A10; slave 70 gives B2M5; master 40 gives B2 whatever
    // the slave.
    if (bus >= 32)
        return QString();
    if (master >= 32)
        return QStringLiteral("B%1").arg(bus);
    if (slave >= 64)
        return QStringLiteral("B%1M%2").arg(bus).arg(master);
    return QStringLiteral("B%1M%2A%3").arg(bus).arg(master).arg(slave);
}

QString GetTypeTableName(std::uint8_t deviceType)
{
    // 0xA0, 0xA1, 0xB0 and 0xB1 have tables named after the type, and 0xA2 to 0xA4 share Tab_A1.
    // Every unlisted type, 0 included, maps to Tab_DALI_BALLAST.
    switch (deviceType) {
    case 0xA0:
    case 0xA1:
    case 0xB0:
    case 0xB1: {
        char name[8];
        // Tab_ plus two hex digits is six characters, inside the buffer of eight.
        std::snprintf(name, sizeof name, "Tab_%02X", deviceType);
        return QString::fromLatin1(name);
    }
    case 0xA2:
    case 0xA3:
    case 0xA4:
        return QStringLiteral("Tab_A1");
    case 0xE0:
    case 0xE4:
        return QStringLiteral("Tab_DALI_KEY");
    case 0xE8:
        return QStringLiteral("Tab_DALI_SENSOR");
    default:
        return QStringLiteral("Tab_DALI_BALLAST");
    }
}

QString GetTypeTableNameFromModel(const QString& model)
{
    const std::string text = model.toStdString();
    std::uint8_t type = 0;
    // Only one byte of the model text is taken; when HexTextToBytes yields none, the ballast table
    // is used, as for an unknown type.
    if (HexTextToBytes(text, &type, 1) == 0)
        return QStringLiteral("Tab_DALI_BALLAST");
    return GetTypeTableName(type);
}

QString GetResourceVarTableName(const QString& keyword)
{
    // Keywords match exactly and with case; any other keyword falls to the ballast variables
    // table. Each name returned here is one of the six VARIABLE_TABLES that Schema.cpp creates.
    if (keyword == QLatin1String("AI_DALI_SENSOR") || keyword == QLatin1String("DI_DALI_SENSOR"))
        return QStringLiteral("ResVer_DALI_SENSOR");
    if (keyword == QLatin1String("AI_0-10V") || keyword == QLatin1String("DI_KEY") ||
        keyword == QLatin1String("AI_4-20MA") || keyword == QLatin1String("DI_VOLTAGE"))
        return QStringLiteral("ResVer_AI_DI_INPUT");
    if (keyword == QLatin1String("DI_DALI_KEY"))
        return QStringLiteral("ResVer_DI_DALI_KEY");
    if (keyword == QLatin1String("DO_RELAY"))
        return QStringLiteral("ResVer_DO_RELAY");
    if (keyword == QLatin1String("COM_MASTER_RS485") || keyword == QLatin1String("COM_SLAVE_RS485"))
        return QStringLiteral("ResVer_COM__RS485");
    return QStringLiteral("ResVer_DALI_BALLAST");
}

int GetSlaveImageIndex(std::uint8_t deviceType)
{
    // Types 0xE7 and 0xE8 share an index; every type not listed gets 3.
    switch (deviceType) {
    case 0xE4:
        return 6;
    case 0xE7:
    case 0xE8:
        return 4;
    case 0xE0:
        return 5;
    default:
        return 3;
    }
}

QString DescribeColourFeatures(std::uint8_t flags, std::uint8_t out[4])
{
    QString text;
    // Bits 0 and 1 are single flags, and out gets 1 or 0 for each.
    out[0] = (flags & 0x01) ? 1 : 0;
    if (out[0])
        text += QStringLiteral(".xy");
    out[1] = (flags & 0x02) ? 1 : 0;
    if (out[1])
        text += QStringLiteral(".Tc");
    // Bits 2 to 4 hold a count of 0 to 7. For example, flags 0x2D (bits 0, 2, 3, 5) give out {1,
    // 0, 3, 1} and the text .xy.PN=3.RGBWAF=1.
    out[2] = static_cast<std::uint8_t>((flags >> 2) & 7);
    if (out[2])
        text += QStringLiteral(".PN=%1").arg(out[2]);
    // A value of 32 or more means one of bits 5 to 7 is set, so the RGBWAF part appears exactly
    // when its count is not zero.
    out[3] = flags >= 32 ? static_cast<std::uint8_t>((flags >> 5) & 7) : 0;
    if (flags >= 32)
        text += QStringLiteral(".RGBWAF=%1").arg(out[3]);
    return text;
}

} // namespace projectdb
