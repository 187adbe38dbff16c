/*
 * Holds the plain logic behind the resource lists and the assignment dialog. It reads and writes
 * resource levels in the shared g_deviceModel, places output control panels in a cascade of slots
 * computed once, maps rows to DALI groups and turns a selected tree path into an AssignTarget.
 * ListFreeResources combines the device's type-table row, the count from ReadDeviceFeatures and
 * the device-type catalogue file to offer free resources. StoreAssignment and RemoveAssignment
 * then change the direction table and the type table's R<n>Use flag inside one db::Transaction.
 */
#include "project/ResourceListLogic.h"

#include "common/AppSettings.h"
#include "common/CfgData.h"
#include "common/db/Database.h"
#include "common/db/QueryHelpers.h"
#include "common/db/Schema.h"
#include "link/core/Address.h"
#include "link/core/Levels.h"
#include "link/model/DeviceModel.h"

// AllocatePanelSlot never sets used, so a slot stays free until its caller marks it.
PanelSlot g_panelSlots[PANEL_SLOT_COUNT];
bool g_panelSlotsPending = true;

namespace {

// Picks the array by deviceLevel and checks each index against that array's bound: a bus-level
// request ignores master and slave, and a master-level one ignores slave. Any other level, or any
// index out of range, gives nullptr.
ResourceState* ModelResource(int bus, int master, int slave, int resource, int deviceLevel)
{
    if (bus < 0 || bus >= BUS_COUNT)
        return nullptr;
    BusState& b = g_deviceModel.buses[bus];
    if (deviceLevel == DEVICE_LEVEL_BUS)
        return resource >= 0 && resource < BUS_RESOURCES ? &b.resources[resource] : nullptr;
    if (master < 0 || master >= MASTER_COUNT)
        return nullptr;
    MasterState& m = b.masters[master];
    if (deviceLevel == DEVICE_LEVEL_MASTER)
        return resource >= 0 && resource < MASTER_RESOURCES ? &m.resources[resource] : nullptr;
    if (deviceLevel != DEVICE_LEVEL_SLAVE || slave < 0 || slave >= SLAVE_COUNT || resource < 0 ||
        resource >= SLAVE_RESOURCES)
        return nullptr;
    return &m.slaves[slave].resources[resource];
}

} // namespace

ValueCell ComputeValueCell(const ValueCellInput& in)
{
    return ComputeValueCell(in, WhiteChannelText::FeatureBit7);
}

bool UpdateModelValue(int bus, int master, int slave, int resource, int value)
{
    // Unlike ModelResource, this infers the level from the indices. A slave below SLAVE_COUNT is
    // gear, a larger slave with a master below MASTER_COUNT is the controller itself, and both
    // beyond their counts mean the bus controller. A gear index with an out-of-range master stores
    // nothing and does not fall through to the bus.
    if (bus < 0 || bus >= BUS_COUNT || master < 0 || slave < 0 || resource < 0)
        return false;
    ResourceState* r = nullptr;
    if (slave < SLAVE_COUNT) {
        if (master < MASTER_COUNT && resource < SLAVE_RESOURCES)
            r = &g_deviceModel.buses[bus].masters[master].slaves[slave].resources[resource];
    } else if (master < MASTER_COUNT) {
        if (resource < MASTER_RESOURCES)
            r = &g_deviceModel.buses[bus].masters[master].resources[resource];
    } else if (resource < BUS_RESOURCES) {
        r = &g_deviceModel.buses[bus].resources[resource];
    }
    if (!r)
        return false;
    // level is written with store() and read with load() in ReadModelValue, so the two pair up
    // across threads.
    r->level.store(value);
    return true;
}

bool ReadModelValue(int bus, int master, int slave, int resource, int deviceLevel, ValueCellInput* in)
{
    const ResourceState* r = ModelResource(bus, master, slave, resource, deviceLevel);
    if (!r)
        return false;
    in->deviceLevel = deviceLevel;
    in->level = r->level.load();
    // Only gear carries colour channels and DT8 features; bus and master rows get zeros, so a
    // reused ValueCellInput keeps no stale colour.
    if (deviceLevel == DEVICE_LEVEL_SLAVE) {
        in->colourTemperature = r->colourTemperature.load();
        in->red = r->red.load();
        in->green = r->green.load();
        in->blue = r->blue.load();
        in->white = r->white.load();
        in->dt8Features = g_deviceModel.buses[bus].masters[master].slaves[slave].dt8Features;
    } else {
        in->colourTemperature = 0;
        in->red = in->green = in->blue = in->white = 0;
        in->dt8Features = 0;
    }
    return true;
}

int AllocatePanelSlot(int w, int h, int c, int r, int b)
{
    // Positions are computed once per ResetPanelSlots cycle from the first caller's sizes, and
    // later calls with other sizes reuse them. Example w=800, h=600, c=20, r=100, b=50: the first
    // slot is (680,530), and y steps up by 50 to 30, giving 11 slots per column. The 12th slot
    // wraps to (580,530). After seven columns x would reach -20, so d becomes 5 and the next
    // column restarts at x=675.
    if (g_panelSlotsPending) {
        g_panelSlotsPending = false;
        int y = h - c;
        int x = w - r - c;
        int d = 0;
        for (PanelSlot& slot : g_panelSlots) {
            y -= b;
            if (y < 0) {
                y = h - c - b;
                x -= r;
                if (x < 0) {
                    d += 5;
                    x = w - r - c - d;
                }
            }
            slot.x = x;
            slot.y = y;
        }
    }
    // Only the index is returned. With every slot used the answer is 0, the same as when slot 0 is
    // free.
    for (int i = 0; i < PANEL_SLOT_COUNT; ++i)
        if (g_panelSlots[i].used == 0)
            return i;
    return 0;
}

void ResetPanelSlots()
{
    for (PanelSlot& slot : g_panelSlots)
        slot = PanelSlot{};
    g_panelSlotsPending = true;
}

std::uint8_t GroupOfRow(int deviceLevel, std::uint8_t masterDeviceType, int resource)
{
    // Example: resource 5 of a type 0xA1 controller shows group 2, and resource 19 gives 16. Bus
    // rows, gear rows and other types give 255.
    if (deviceLevel == DEVICE_LEVEL_MASTER && (masterDeviceType == 0xA1 || masterDeviceType == 0xB1) &&
        resource >= 3 && resource <= 19)
        return static_cast<std::uint8_t>(resource - 3);
    return 255;
}

AssignTarget ParseSelectedPath(const QStringList& itemTexts, const QString& rootText)
{
    std::vector<int> parts;  // innermost first
    QString path;
    // Walks from the selected item outward, reading the code after '#' in each text. The walk ends
    // at a text without a code, or after the first letter other than A, G, M or C, which is kept
    // as the outermost part. A 'C' part becomes 80 whatever its digits, a 'G' part becomes 64 plus
    // its number, and a missing or non-numeric number reads as 0.
    for (const QString& text : itemTexts) {
        const int hash = text.indexOf(QLatin1Char('#'));
        if (hash < 0)
            break;
        const QString code = text.mid(hash + 1);
        if (code.isEmpty())
            break;
        const QChar letter = code.at(0).toUpper();
        const int n = code.mid(1).toInt();
        if (letter == QLatin1Char('C'))
            parts.push_back(80);
        else if (letter == QLatin1Char('G'))
            parts.push_back(64 + n);
        else
            parts.push_back(n);
        // Prepending builds the path outermost first, e.g. {"Lamp #A3", "Ctrl #M2", "Bus #B1"}
        // gives parts 3,2,1 and path "B1M2A3".
        path.prepend(code);
        if (letter != QLatin1Char('A') && letter != QLatin1Char('G') && letter != QLatin1Char('M') &&
            letter != QLatin1Char('C'))
            break;
    }
    AssignTarget t;
    // part(0) is the outermost code, so the example above gives bus 1, master 2 and slave 3.
    const auto part = [&](std::size_t fromOuter) {
        return static_cast<std::uint8_t>(parts[parts.size() - 1 - fromOuter]);
    };
    switch (parts.size()) {
    case 3:
        t = {part(0), part(1), part(2), DEVICE_LEVEL_SLAVE, path};
        break;
    case 2:
        t = {part(0), part(1), SLAVE_NONE, DEVICE_LEVEL_MASTER, path};
        break;
    case 1:
        t = {part(0), DEVICE_BUS_CONTROLLER, SLAVE_NONE, DEVICE_LEVEL_BUS, path};
        break;
    // No parts, or more than three, selects everything under the root and keeps the root's text as
    // ctrId.
    default:
        t = {TARGET_ALL_BUSES, DEVICE_ALL_MASTERS, SLAVE_NONE, DEVICE_LEVEL_ALL, rootText};
        break;
    }
    return t;
}

bool DirectionAccepts(int purpose, const QString& io)
{
    if (purpose == PURPOSE_ADD_OUTPUTS)
        return io == QLatin1String("AO") || io == QLatin1String("DO") || io == QLatin1String("COM");
    return io == QLatin1String("AI") || io == QLatin1String("DI");
}

int OfferedResourceCount(int machineCount, int catalogueCount)
{
    // Example: machine 8 and catalogue 12 give 8; machine 8 and catalogue 4 give 4; machine 0
    // falls back to the catalogue.
    if (machineCount == 0 || catalogueCount < machineCount)
        return catalogueCount;
    return machineCount;
}

QString AssignmentTable(int purpose)
{
    return purpose == PURPOSE_ADD_OUTPUTS ? QStringLiteral("OutResourceTab") : QStringLiteral("InResourceTab");
}

std::vector<OfferedResource> ListFreeResources(const AssignTarget& target, std::uint8_t deviceType, int purpose)
{
    std::vector<OfferedResource> out;
    // Only the bus, master and slave levels name a single device; the root target offers nothing.
    if (target.level < DEVICE_LEVEL_BUS || target.level > DEVICE_LEVEL_SLAVE)
        return out;
    // The catalogue section is DEV- plus the type in two upper-case hex digits, e.g. type 0x0A
    // reads section DEV-0A.
    const QByteArray section = QStringLiteral("DEV-%1").arg(deviceType, 2, 16, QLatin1Char('0')).toUpper().toUtf8();
    const QString table = projectdb::GetTypeTableName(deviceType);
    db::Recordset rs;
    // Only the first row for the CtrId is read; with no row, nothing is offered.
    if (!rs.Open(QStringLiteral("SELECT * FROM %1 WHERE  CtrId=?").arg(table), {target.ctrId}) || rs.IsEOF())
        return out;
    int values[7] = {0, 0, 0, 0, 0, 0, 0};
    // values[0] is the count when the read succeeds. A failed read counts as 0, so the catalogue
    // decides.
    const int machineCount = projectdb::ReadDeviceFeatures(target.ctrId, deviceType, values) ? values[0] : 0;
    QString text;
    settings::ReadIniString(section.constData(), "RESCOURE", "0", text, 256, g_deviceTypePath);
    // A resource number without columns in the type table cannot be assigned.
    const int count = std::min(OfferedResourceCount(machineCount, text.toInt()), db::ResourceColumnCount(table));
    for (int n = 0; n < count; ++n) {
        const QString rid = QStringLiteral("R%1").arg(n);
        // A resource whose R<n>Use is set is already taken. A resource missing from the catalogue,
        // or of the other direction, is skipped as well.
        if (rs.GetInt(rid + QStringLiteral("Use")) != 0)
            continue;
        QString descriptor;
        settings::ReadIniString(section.constData(), rid.toUtf8().constData(), "", descriptor, 256, g_deviceTypePath);
        if (descriptor.isEmpty())
            continue;
        const QString io = DescriptorField(descriptor, 0);
        if (!DirectionAccepts(purpose, io))
            continue;
        OfferedResource r;
        r.number = n;
        r.resId = target.ctrId + rid;
        r.rid = rid;
        r.io = io;
        r.type = DescriptorField(descriptor, 1);
        r.resource = DescriptorField(descriptor, 2);
        r.icon = DescriptorField(descriptor, 3);
        const std::optional<QString> name = rs.GetText(rid + QStringLiteral("Name"));
        // A NULL R<n>Name column falls back to the descriptor's Resource field.
        r.name = name ? *name : r.resource;
        out.push_back(r);
    }
    return out;
}

bool StoreAssignment(int purpose, const AssignTarget& target, int resourceNumber, const QString& resId,
                     int nodeId, std::uint8_t deviceType)
{
    const QString typeTable = projectdb::GetTypeTableName(deviceType);
    // The column name R<n>Use is built into the SQL text, so resourceNumber is checked against the
    // table's columns first. Out of range, the function returns false before any transaction
    // opens.
    if (resourceNumber < 0 || resourceNumber >= db::ResourceColumnCount(typeTable))
        return false;
    const QString table = AssignmentTable(purpose);
    // Each failure below returns before Commit, so only a full run of the three statements is
    // committed.
    db::Transaction tx;
    if (!tx.IsActive())
        return false;
    // Deleting the resId's rows first means a repeated Add replaces the resource's assignment
    // instead of adding a second row.
    if (!g_connection.Execute(QStringLiteral("DELETE FROM %1 WHERE ResId=?").arg(table), {resId}))
        return false;
    if (!g_connection.Execute(
            QStringLiteral("INSERT INTO %1 (BusId,MasterId,SlaveId,ResourceId,CtrId,ResId,NodeId,CtrlTree) "
                           "VALUES (?,?,?,?,?,?,?,?)").arg(table),
            {int(target.bus), int(target.master), int(target.slave), resourceNumber, target.ctrId, resId, nodeId,
             target.level}))
        return false;
    if (!g_connection.Execute(QStringLiteral("update %1 set R%2Use=TRUE where CtrId=?").arg(typeTable).arg(resourceNumber),
                              {target.ctrId}))
        return false;
    return tx.Commit();
}

bool RemoveAssignment(const QString& table, const QString& resId, bool devicePresent, std::uint8_t deviceType,
                      int resourceNumber, const QString& ctrId)
{
    // Any name that does not equal InResourceTab (ignoring case) maps to OutResourceTab, so the
    // SQL text only ever names one of the two tables.
    const QString fixedTable =
        table.compare(QLatin1String("InResourceTab"), Qt::CaseInsensitive) == 0 ? QStringLiteral("InResourceTab")
                                                                                  : QStringLiteral("OutResourceTab");
    db::Transaction tx;
    if (!tx.IsActive())
        return false;
    if (!g_connection.Execute(QStringLiteral("DELETE FROM %1 WHERE ResId=?").arg(fixedTable), {resId}))
        return false;
    if (devicePresent) {
        const QString typeTable = projectdb::GetTypeTableName(deviceType);
        // A resource number without a column skips the flag update but still commits the delete.
        // With devicePresent false, the type table is left alone.
        if (resourceNumber >= 0 && resourceNumber < db::ResourceColumnCount(typeTable) &&
            !g_connection.Execute(
                QStringLiteral("update %1 set R%2Use=FALSE where CtrId=?").arg(typeTable).arg(resourceNumber), {ctrId}))
            return false;
    }
    return tx.Commit();
}
