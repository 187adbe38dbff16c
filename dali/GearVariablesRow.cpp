/*
 * Stores each DALI resource's variables in one row of the gear variables table, keyed by CtrId and
 * ResourceId. Column names pass only through a fixed list, matched without regard to case and
 * always put into the SQL in the list's own spelling, so no other name reaches a statement.
 * SetGearVariable and ClearGearVariable first make sure the row exists, then update one column
 * inside a single transaction. GearVariable returns nullopt for a missing row or a NULL value.
 * PackRgbw and UnpackRgbw move four colour bytes into one int32 and back.
 */
#include "dali/GearVariablesRow.h"

#include "common/db/Database.h"

#include <QStringList>

namespace dali {

namespace {

const QStringList& VariableColumns()
{
    // The list is built once: three columns for each of 16 scenes plus 22 named ones, 70 names in
    // all.
    static const QStringList columns = [] {
        QStringList c;
        // For example, n = 3 adds Scene3, Scene3Type and Scene3Colour.
        for (int n = 0; n < 16; ++n)
            c << QStringLiteral("Scene%1").arg(n) << QStringLiteral("Scene%1Type").arg(n)
              << QStringLiteral("Scene%1Colour").arg(n);
        for (const char* name : {"PownOnLevel", "FailureLevel", "MaxLevel", "MinLevel", "FadeTime", "FadeRate",
                                 "PowerOnType", "FailureType", "PowerOnColour", "FailureColour", "RGBWAFControl",
                                 "Coolest", "PhysicalCoolest", "Warmest", "PhysicalWarmest", "GearFeaturesStatus",
                                 "ColourStatus", "ColourTypeFeatures", "AssignedColourChn0", "AssignedColourChn1",
                                 "AssignedColourChn2", "AssignedColourChn3"})
            c << QString::fromLatin1(name);
        return c;
    }();
    return columns;
}

// The fixed spelling of a known column, or empty.
QString KnownColumn(const QString& column)
{
    // The match ignores case but returns the list's spelling, so "scene3type" gives "Scene3Type".
    for (const QString& c : VariableColumns())
        if (c.compare(column, Qt::CaseInsensitive) == 0)
            return c;
    return {};
}

QString Table() { return QString::fromLatin1(GEAR_VARIABLES_TABLE); }

} // namespace

bool IsGearVariableColumn(const QString& column)
{
    return !KnownColumn(column).isEmpty();
}

bool EnsureGearRow(const GearRowKey& key)
{
    db::Recordset rs;
    // The row is found by CtrId and ResourceId alone; bus, controller and slave are used only when
    // the row is inserted.
    if (!rs.Open(QStringLiteral("SELECT CtrId FROM %1 WHERE CtrId=? AND ResourceId=?").arg(Table()),
                 {key.ctrId, static_cast<int>(key.resource)}))
        return false;
    // An existing row counts as success, and nothing about it is changed.
    if (!rs.IsEOF())
        return true;
    // A new row gets only its key columns, and every variable column is left as the table's
    // defaults make it.
    return g_connection.Execute(
        QStringLiteral("INSERT INTO %1 (BusId, MasterId, SlaveId, ResourceId, CtrId, CtrlTree) VALUES (?,?,?,?,?,?)")
            .arg(Table()),
        {static_cast<int>(key.bus), static_cast<int>(key.master), static_cast<int>(key.slave),
         static_cast<int>(key.resource), key.ctrId, static_cast<int>(key.ctrlTree)});
}

bool SetGearVariable(const GearRowKey& key, const QString& column, long long value)
{
    const QString name = KnownColumn(column);
    if (name.isEmpty())
        return false;
    // The row's creation and the update commit together; an early return skips Commit.
    db::Transaction transaction;
    if (!EnsureGearRow(key) ||
        !g_connection.Execute(QStringLiteral("UPDATE %1 SET %2=? WHERE CtrId=? AND ResourceId=?").arg(Table(), name),
                              {value, key.ctrId, static_cast<int>(key.resource)}))
        return false;
    return transaction.Commit();
}

bool ClearGearVariable(const GearRowKey& key, const QString& column)
{
    const QString name = KnownColumn(column);
    if (name.isEmpty())
        return false;
    db::Transaction transaction;
    if (!EnsureGearRow(key) ||
        !g_connection.Execute(QStringLiteral("UPDATE %1 SET %2=NULL WHERE CtrId=? AND ResourceId=?").arg(Table(), name),
                              {key.ctrId, static_cast<int>(key.resource)}))
        return false;
    return transaction.Commit();
}

std::optional<long long> GearVariable(const QString& ctrId, int resource, const QString& column)
{
    const QString name = KnownColumn(column);
    if (name.isEmpty())
        return std::nullopt;
    db::Recordset rs;
    if (!rs.Open(QStringLiteral("SELECT %2 FROM %1 WHERE CtrId=? AND ResourceId=?").arg(Table(), name),
                 {ctrId, resource}) ||
        rs.IsEOF() || rs.IsNull(name))
        return std::nullopt;
    return rs.GetInt(name);
}

std::int32_t PackRgbw(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t white)
{
    // Red is the lowest byte and white the highest: (1, 2, 3, 4) gives 0x04030201. White is
    // widened to unsigned before the shift of 24.
    const std::uint32_t v = red | (green << 8) | (blue << 16) | (static_cast<std::uint32_t>(white) << 24);
    // A white value of 0x80 or above makes the result negative.
    return static_cast<std::int32_t>(v);
}

void UnpackRgbw(std::int32_t packed, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue, std::uint8_t& white)
{
    // Converting back to unsigned makes the shifts give the four bytes whatever the sign of the
    // packed value.
    const auto v = static_cast<std::uint32_t>(packed);
    red = v & 0xFF;
    green = (v >> 8) & 0xFF;
    blue = (v >> 16) & 0xFF;
    white = (v >> 24) & 0xFF;
}

} // namespace dali
