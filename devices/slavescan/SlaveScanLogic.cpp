/*
 * Provides the logic behind the gear scan and its dialogs, apart from the widgets. It builds the
 * request payloads for starting and stopping the search, reading result blocks, querying a gear,
 * sending commands and changing an address. It checks and parses the controller's answers into the
 * SlaveScanTable, and builds the text of each list row. NextTestStep drives the flashing of the
 * test install through a shared toggle. RegisterScannedGear writes a gear to the project database
 * in one transaction and then posts its insertion into the tree.
 */
#include "devices/slavescan/SlaveScanLogic.h"

#include "common/AppSettings.h"
#include "common/db/Database.h"
#include "common/db/QueryHelpers.h"
#include "common/db/Schema.h"
#include "devices/ClassView.h"
#include "link/core/Address.h"
#include "link/core/Records.h"
#include "link/core/TextHelpers.h"
#include "platform/Dispatcher.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>

namespace slavescan {

namespace {

constexpr std::uint8_t TARGET_ALL = DALI_BROADCAST;  // 80: all gear of the line
constexpr std::uint8_t REG_SEARCH = 0x5C;
constexpr std::uint8_t REG_GROUPS = 0x48;
// A block reply carries at most BLOCK_SIZE records of RECORD_SIZE bytes each after its status and
// count bytes.
constexpr int BLOCK_SIZE = 16;
constexpr int RECORD_SIZE = 4;

QString Hex2(std::uint8_t v)
{
    return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

// Only the entries are reset; recordCount and blockStart keep their values.
void SlaveScanTable::Clear()
{
    for (SlaveScanEntry& e : entries)
        e = SlaveScanEntry{};
}

std::vector<std::uint8_t> ScanStartData(int mode, int locationAddress)
{
    // Every mode other than anew and location sends 0xA5. A location address is clamped into the
    // table range, so -5 is sent as 0.
    std::uint8_t m = 0xA5;
    if (mode == MODE_ANEW)
        m = 0xAA;
    else if (mode == MODE_LOCATION)
        m = static_cast<std::uint8_t>(std::clamp(locationAddress, 0, SCAN_TABLE_SIZE - 1));
    return {TARGET_ALL, REG_SEARCH, 0x00, m};
}

std::vector<std::uint8_t> ScanStopData() { return {TARGET_ALL, REG_SEARCH, 0x00, 0xFF}; }

std::vector<std::uint8_t> BlockReadData(std::uint8_t blockStart) { return {0x00, blockStart, BLOCK_SIZE}; }

std::vector<std::uint8_t> GearQueryData(std::uint8_t shortAddress) { return {shortAddress, REG_GROUPS, 0x00, 4}; }

std::vector<std::uint8_t> GearInfoData(std::uint8_t shortAddress) { return {shortAddress}; }

std::vector<std::uint8_t> DaliCommandData(std::uint8_t target, std::uint8_t command)
{
    return {target, 0x00, 0x00, command};
}

std::vector<std::uint8_t> ChangeAddressData(std::uint8_t oldAddress, std::uint8_t randomH, std::uint8_t randomM,
                                            std::uint8_t randomL, std::uint8_t newAddress)
{
    return {oldAddress, randomH, randomM, randomL, newAddress};
}

bool IsScanStartAnswer(const std::uint8_t* data, int length)
{
    // A start answer must be exactly five bytes long, with the OK status, REG_SEARCH at byte 2 and
    // byte 4 not equal to 0xFF.
    return data && length == 5 && data[0] == REPLY_OK && data[2] == REG_SEARCH && data[4] != 0xFF;
}

bool SearchEnded(const std::uint8_t* data, int length)
{
    // The search counts as ended when the status is OK and bits 0 and 2 of byte 1 are both clear.
    return data && length >= 2 && data[0] == REPLY_OK && (data[1] & 5) == 0;
}

BlockOutcome StoreBlock(SlaveScanTable& table, const std::uint8_t* data, int length)
{
    if (!data || length < 2 || data[0] != REPLY_OK)
        return BlockOutcome::Ignored;
    // The window advances before the records are copied, so it moves on by 16 even when the reply
    // carries fewer records or ends in DataError.
    table.blockStart = static_cast<std::uint8_t>(table.blockStart + BLOCK_SIZE);
    // The records the reply carries, never more than its count byte claims.
    const int records = std::min<int>(data[1], (length - 2) / RECORD_SIZE);
    // For example, a 14-byte reply whose count byte says 5 holds only (14 - 2) / 4 = 3 whole
    // records, so 3 are stored.
    for (int i = 0; i < records; ++i) {
        // When the table is full, the remaining records are dropped. Entries already copied from
        // this reply stay counted.
        if (table.recordCount >= SCAN_TABLE_SIZE)
            return BlockOutcome::DataError;
        const std::uint8_t* r = data + 2 + RECORD_SIZE * i;
        SlaveScanEntry& e = table.entries[table.recordCount];
        e.shortAddress = r[0];
        e.deviceType = r[1];
        e.version = r[2];
        e.spare = r[3];
        ++table.recordCount;
    }
    // Starting from 0, five NextBlock outcomes move blockStart through 16 to 80. The read stops
    // with AllRead once blockStart reaches SCAN_TABLE_SIZE.
    return table.blockStart >= SCAN_TABLE_SIZE ? BlockOutcome::AllRead : BlockOutcome::NextBlock;
}

bool ReadGearQuery(const std::uint8_t* data, int length, SlaveScanEntry& entry)
{
    // The answer needs at least ten bytes. The groups are at bytes 2 and 3 (high, low), and the
    // random address is at bytes 9, 7 and 6 (high, middle, low). Bytes 1, 4, 5 and 8 are not read.
    if (!data || length < 10 || data[0] != REPLY_OK)
        return false;
    entry.groupsHigh = data[2];
    entry.groupsLow = data[3];
    entry.randomL = data[6];
    entry.randomM = data[7];
    entry.randomH = data[9];
    return true;
}

bool ReadGearInfo(const std::uint8_t* data, int length, std::uint8_t info[GEAR_INFO_SIZE])
{
    // The information bytes follow the status byte, so the reply must hold GEAR_INFO_SIZE + 1
    // bytes.
    if (!data || length < 1 + GEAR_INFO_SIZE || data[0] != REPLY_OK)
        return false;
    std::copy_n(data + 1, GEAR_INFO_SIZE, info);
    return true;
}

QString CatalogueModel(const QString& deviceTypeText)
{
    QString model;
    // A type text of "1A" reads MODEL from section "DEV-1A" of the file at g_deviceTypePath. A
    // missing entry gives an empty string, which MakeRowTexts shows as "Unknown".
    const QByteArray section = "DEV-" + deviceTypeText.toLatin1();
    settings::ReadIniString(section.constData(), "MODEL", "", model, 256, g_deviceTypePath);
    return model;
}

RowTexts MakeRowTexts(const QString& controllerText, const SlaveScanEntry& e, const QString& modelName, bool exists)
{
    RowTexts r;
    // Controller "B0M1" and short address 12 give "B0M1A12". The MAC is six hex digits ordered
    // high, middle, low, which ParseRandomText reads back. The group column is four hex digits,
    // high byte first.
    r.texts[COL_ID] = controllerText + QStringLiteral("A%1").arg(e.shortAddress);
    r.texts[COL_MODEL] = modelName.isEmpty() ? QStringLiteral("Unknown") : modelName;
    r.texts[COL_MAC] = Hex2(e.randomH) + Hex2(e.randomM) + Hex2(e.randomL);
    r.texts[COL_VERSION] = QStringLiteral("%1").arg(e.version, 2, 10, QLatin1Char('0'));
    r.texts[COL_STATUS] = exists ? QStringLiteral("Exist") : QString();
    r.texts[COL_TD] = Hex2(e.deviceType);
    r.texts[COL_GROUP] = Hex2(e.groupsHigh) + Hex2(e.groupsLow);
    r.texts[COL_ADDRESS] = QString::number(e.shortAddress);
    return r;
}

bool ParseControllerText(const QString& text, int* bus, int* master)
{
    // The pattern is anchored only at the start, so a gear ID such as "B1M2A5" also parses as its
    // controller. The numbers are written out even when the range check fails.
    static const QRegularExpression re(QStringLiteral("^B(\\d+)M(\\d+)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return false;
    *bus = m.captured(1).toInt();
    *master = m.captured(2).toInt();
    return *bus < BUS_COUNT && *master < MASTER_COUNT;
}

bool ParseGearId(const QString& id, int* bus, int* master, int* address)
{
    static const QRegularExpression re(QStringLiteral("^B(\\d+)M(\\d+)A(\\d+)"));
    const QRegularExpressionMatch m = re.match(id);
    if (!m.hasMatch())
        return false;
    *bus = m.captured(1).toInt();
    *master = m.captured(2).toInt();
    *address = m.captured(3).toInt();
    return *bus < BUS_COUNT && *master < MASTER_COUNT && *address < SLAVE_COUNT;
}

bool ParseRandomText(const QString& text, std::uint8_t* high, std::uint8_t* middle, std::uint8_t* low)
{
    std::uint8_t bytes[3] = {};
    // Only the first six characters are read. On failure the outputs are left untouched.
    if (text.size() < 6 || HexTextToBytes(text.left(6).toStdString(), bytes, 3) != 3)
        return false;
    *high = bytes[0];
    *middle = bytes[1];
    *low = bytes[2];
    return true;
}

QString NameProblem(const QString& name)
{
    // An empty result means the name is accepted.
    if (name.isEmpty())
        return QCoreApplication::translate("CAddSlave", "Please enter a name");
    if (name.contains(QLatin1Char('#')))
        return QCoreApplication::translate("CAddSlave", "Name contains illegal characters.");
    return QString();
}

// The toggle alternates the calls. With toggle 0, the step switches all gear to OFF (or to MIN
// LEVEL when only min-max is checked) and sets the toggle to 1. With toggle 1, the step recalls
// MAX LEVEL on the selected gear and sets it back to 0. With no row selected, the step is the
// default and the toggle is left unchanged.
TestStep NextTestStep(std::uint8_t& toggle, bool offMaxChecked, bool minMaxChecked, bool rowSelected,
                      std::uint8_t selectedAddress)
{
    TestStep step;
    if (!rowSelected)
        return step;
    if (toggle == 1) {
        toggle = 0;
        step.send = true;
        step.target = selectedAddress;
        step.command = 5;  // RECALL MAX LEVEL
        return step;
    }
    toggle = 1;
    step.send = true;
    step.target = TARGET_ALL;
    // Off-max wins when both boxes are checked. With neither checked, the step asks the caller to
    // stop.
    if (offMaxChecked) {
        step.command = 0;  // OFF
    } else if (minMaxChecked) {
        step.command = 6;  // RECALL MIN LEVEL
    } else {
        step.command = 0;
        step.stop = true;
    }
    return step;
}

bool StoreScannedGear(const GearRegistration& g)
{
    // Every write below happens inside this transaction. Any failure rolls it back and returns
    // false, and otherwise the commit's result is returned.
    db::Transaction transaction;
    if (!transaction.IsActive())
        return false;
    auto fail = [&transaction] {
        transaction.Rollback();
        return false;
    };
    // The row is deleted first, so registering an existing CtrId again replaces it.
    if (!projectdb::ExecuteSql(QStringLiteral("DELETE FROM MachineTab WHERE CtrId=?"), {g.ctrId}))
        return fail();
    // The ten fixed values match the first ten columns, and the gear information bytes fill the
    // rest. The statement has 17 placeholders, so it binds only when gearInfo holds seven bytes.
    db::Params row = {g.bus, g.master, g.address, g.ctrId, g.deviceTypeText, g.versionText, 3, g.name,
                      g.randomText, g.location};
    for (std::uint8_t v : g.gearInfo)
        row.push_back(static_cast<int>(v));
    if (!projectdb::ExecuteSql(
            QStringLiteral("INSERT INTO MachineTab (BusId,MasterId,SlaveId,CtrId,CtrlModel,CtrlVersion,CtrlTree,"
                           "CtrlName,CtrlMAC,CtrlLocation,CtrlResource,CtrlSubModel1,CtrlFeatures1,CtrlSubModel2,"
                           "CtrlFeatures2,CtrlSubModel3,CtrlFeatures3) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            row))
        return fail();
    // A device type with no known type table fails the whole registration.
    const std::optional<QString> table = db::ProjectTableName(projectdb::GetTypeTableNameFromModel(g.deviceTypeText));
    if (!table)
        return fail();
    if (!projectdb::ExecuteSql(QStringLiteral("DELETE FROM %1 WHERE CtrId=?").arg(*table), {g.ctrId}) ||
        !projectdb::ExecuteSql(
            QStringLiteral("INSERT INTO %1 (CtrId,BusId,MasterId,SlaveID) VALUES (?,?,?,?)").arg(*table),
            {g.ctrId, g.bus, g.master, g.address}))
        return fail();
    // Ballasts also get one flag per group from the four hex digits of groupText. "0005" gives
    // mask 5, so SG0Use and SG2Use are 1 and the others 0. Text that does not parse clears all
    // sixteen flags.
    if (*table == QLatin1String("Tab_DALI_BALLAST")) {
        std::uint8_t bytes[2] = {};
        const std::uint16_t mask = HexTextToBytes(g.groupText.toStdString(), bytes, 2) == 2
                                       ? static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1])
                                       : 0;
        QStringList sets;
        db::Params flags;
        for (int bit = 0; bit < 16; ++bit) {
            sets << QStringLiteral("SG%1Use=?").arg(bit);
            flags.push_back((mask >> bit) & 1 ? 1 : 0);
        }
        // The CtrId goes last because the WHERE placeholder follows the sixteen SET placeholders.
        flags.push_back(g.ctrId);
        if (!projectdb::ExecuteSql(
                QStringLiteral("UPDATE Tab_DALI_BALLAST SET %1 WHERE CtrId=?").arg(sets.join(QLatin1Char(','))), flags))
            return fail();
    }
    return transaction.Commit();
}

void EnterScannedGear(int bus, int master, int address, const QString& name, const QString& deviceTypeText)
{
    std::uint8_t type = 0;
    // The type is the first hex byte of the text and stays 0 when the text does not parse. Without
    // a current tree, nothing is inserted.
    HexTextToBytes(deviceTypeText.toStdString(), &type, 1);
    if (CClassView* tree = CClassView::Current())
        tree->InsertSlave(bus, master, address, name, type);
}

bool RegisterScannedGear(const GearRegistration& gear)
{
    if (!StoreScannedGear(gear))
        return false;
    // The database write is done on the calling thread. Only the tree insertion is posted, with
    // its values copied into the lambda, so gear need not outlive this call.
    platform::Post([bus = gear.bus, master = gear.master, address = gear.address, name = gear.name,
                    type = gear.deviceTypeText] { EnterScannedGear(bus, master, address, name, type); });
    return true;
}

} // namespace slavescan
