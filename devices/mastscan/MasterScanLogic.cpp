/*
 * Holds the shared state and the pure helpers of the controller scan. The mutex-guarded table
 * collects one entry per answering serial. The helpers convert between serials, MAC text and ID
 * text, and Decide chooses what to do with each answer. The file also stores and updates
 * controllers in MachineTab and their type tables, checks names and serial input, and builds
 * command data.
 */
#include "devices/mastscan/MasterScanLogic.h"

#include "common/AppSettings.h"
#include "common/db/Database.h"
#include "common/db/QueryHelpers.h"
#include "link/core/TextHelpers.h"

#include <QRegularExpression>

#include <cstdio>

mastscan::MasterScanTable g_masterScanTable;
std::atomic<int> g_masterScanCount{0};
std::atomic<int> g_scanTickCount{0};
std::atomic<int> g_scanEntryIndex{0};
std::atomic<int> g_scanPendingAddress{0};
// This one starts at -1, while the other counters and addresses start at 0.
std::atomic<int> g_clockPendingAddress{-1};

namespace mastscan {

void MasterScanTable::Clear()
{
    std::lock_guard<std::mutex> lock(lock_);
    for (MasterScanEntry& e : entries_)
        e = MasterScanEntry{};
}

// Scans in order and takes the first free entry. Only the occupied entries before that free entry
// are compared with the serial. The call returns false for a serial that is already there and when
// no entry is free.
bool MasterScanTable::TakeAnswer(std::uint32_t source, const std::uint8_t serial[3])
{
    std::lock_guard<std::mutex> lock(lock_);
    for (MasterScanEntry& e : entries_) {
        if (e.state != ENTRY_FREE) {
            if (e.serial[0] == serial[0] && e.serial[1] == serial[1] && e.serial[2] == serial[2])
                return false;
            continue;
        }
        // The low byte of the source is the master number and the next byte is the bus, so 0x0305
        // gives bus 3, master 5.
        e.masterNumber = static_cast<std::uint8_t>(source & 0xFF);
        e.busNumber = static_cast<std::uint8_t>((source >> 8) & 0xFF);
        e.serial = {serial[0], serial[1], serial[2]};
        // The type stays 0xFF and the version 0 until SetDeviceType and SetVersion fill them.
        e.deviceType = 0xFF;
        e.version = 0;
        e.state = ENTRY_ANSWERED;
        return true;
    }
    return false;
}

MasterScanEntry MasterScanTable::Entry(int index) const
{
    std::lock_guard<std::mutex> lock(lock_);
    // The entry is copied out under the lock, so the caller gets one consistent entry. An index
    // out of range gives an empty entry.
    return index >= 0 && index < SCAN_ENTRY_COUNT ? entries_[index] : MasterScanEntry{};
}

void MasterScanTable::SetEntry(int index, const MasterScanEntry& entry)
{
    std::lock_guard<std::mutex> lock(lock_);
    if (index >= 0 && index < SCAN_ENTRY_COUNT)
        entries_[index] = entry;
}

void MasterScanTable::SetDeviceType(int index, std::uint8_t type)
{
    std::lock_guard<std::mutex> lock(lock_);
    if (index >= 0 && index < SCAN_ENTRY_COUNT)
        entries_[index].deviceType = type;
}

void MasterScanTable::SetVersion(int index, std::uint8_t version)
{
    std::lock_guard<std::mutex> lock(lock_);
    if (index >= 0 && index < SCAN_ENTRY_COUNT)
        entries_[index].version = version;
}

namespace {

std::uint8_t HexPair(const QString& text, int at)
{
    const std::string pair = text.mid(at, 2).toStdString();
    std::uint8_t b = 0;
    // The two characters at `at` are read as one hex byte. Text that does not convert gives 0.
    return HexTextToBytes(pair, &b, 1) == 1 ? b : 0;
}

int Atoi(const QString& text)
{
    return int(db::DecimalValue(text));
}

} // namespace

std::array<std::uint8_t, 3> SerialFromMac(const QString& mac)
{
    // The MAC text is stored most significant byte first and the serial least significant first,
    // so "A1B2C3" becomes {C3, B2, A1}. MacText reverses this.
    return {HexPair(mac, 4), HexPair(mac, 2), HexPair(mac, 0)};
}

QString MacText(const std::array<std::uint8_t, 3>& serial)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", serial[2], serial[1], serial[0]);
    return QString::fromLatin1(text);
}

KnownController KnownFromRow(int masterId, const QString& model, const QString& version, const QString& mac, int bus)
{
    KnownController k;
    k.serial = SerialFromMac(mac);
    k.masterNumber = static_cast<std::uint8_t>(masterId);
    k.busNumber = static_cast<std::uint8_t>(bus);
    std::uint8_t type = 0;
    const std::string m = model.toStdString();
    // The model text is read as one hex byte. Text that does not convert gives type 0.
    k.deviceType = HexTextToBytes(m, &type, 1) == 1 ? type : 0;
    k.version = static_cast<std::uint8_t>(Atoi(version));
    return k;
}

std::vector<KnownController> LoadKnownControllers(int bus)
{
    std::vector<KnownController> known;
    db::Recordset rs;
    // CtrlTree=2 selects the controllers stored on the bus. At most SCAN_ENTRY_COUNT rows are
    // loaded, and numbers outside 0..SCAN_NUMBER_COUNT-1 are skipped.
    if (!rs.Open(QStringLiteral("SELECT MasterId,CtrlModel,CtrlVersion,CtrlMAC FROM MachineTab WHERE BusId=? AND "
                                "MasterId<? AND CtrlTree=?"),
                 {db::Value(bus), db::Value(SCAN_NUMBER_COUNT), db::Value(2)}))
        return known;
    for (; !rs.IsEOF() && known.size() < SCAN_ENTRY_COUNT; rs.MoveNext()) {
        const int master = int(rs.GetInt("MasterId"));
        if (master < 0 || master >= SCAN_NUMBER_COUNT)
            continue;
        known.push_back(KnownFromRow(master, rs.GetString("CtrlModel"), rs.GetString("CtrlVersion"),
                                     rs.GetString("CtrlMAC"), bus));
    }
    return known;
}

ScanDecision Decide(const MasterScanEntry& entry, const std::vector<KnownController>& known,
                    const std::array<bool, SCAN_NUMBER_COUNT>& taken)
{
    ScanDecision d;
    for (std::size_t i = 0; i < known.size(); ++i) {
        // A serial match decides the case. If the known controller's number is 4 and the entry
        // answered as number 7, the result is MoveBack with number 4. The same address gives
        // Exists.
        if (known[i].serial != entry.serial)
            continue;
        d.known = int(i);
        d.number = known[i].masterNumber;
        d.kind = entry.Address() == known[i].Address() ? ScanDecision::Exists : ScanDecision::MoveBack;
        return d;
    }
    // An unknown serial gets the lowest number not yet taken. When every number is taken, the
    // result is Overflow.
    for (int k = 0; k < SCAN_NUMBER_COUNT; ++k)
        if (!taken[k]) {
            d.kind = ScanDecision::Assign;
            d.number = k;
            return d;
        }
    d.kind = ScanDecision::Overflow;
    return d;
}

QString IdText(int bus, int number)
{
    return QStringLiteral("B%1M%2").arg(bus).arg(number);
}

QString VersionText(std::uint8_t version)
{
    return QString::asprintf("%02d", version);
}

QString TypeText(std::uint8_t type)
{
    // "%2X" pads with a space, not a zero: type 0x0A gives " A". CatalogueModel, by contrast, uses
    // a zero-padded section name, DEV-0A.
    return QString::asprintf("%2X", type);
}

QString CatalogueModel(std::uint8_t type)
{
    char section[16];
    std::snprintf(section, sizeof section, "DEV-%02X", type);
    QString model;
    settings::ReadIniString(section, "MODEL", "", model, 256, g_deviceTypePath);
    return model;
}

void ParseId(const QString& id, int& bus, int& number)
{
    const int b = id.indexOf(QLatin1Char('B'));
    const int m = id.indexOf(QLatin1Char('M'));
    // "B2M15" gives bus 2 and number 15. With no 'M' after the 'B', the bus is read from the rest
    // of the text. A missing letter gives 0 for its part.
    bus = b >= 0 ? Atoi(id.mid(b + 1, m > b ? m - b - 1 : -1)) : 0;
    number = m >= 0 ? Atoi(id.mid(m + 1)) : 0;
}

int BusOfComboText(const QString& text)
{
    return Atoi(text.mid(1));
}

bool StoreController(const ScannedRow& row, const QString& name, const QString& location)
{
    int bus = 0;
    int number = 0;
    ParseId(row.id, bus, number);
    const QString table = projectdb::GetTypeTableNameFromModel(row.typeText);  // a name of the fixed list
    // Both tables are changed inside one transaction. Any failed step returns false before Commit,
    // and Commit's result is returned.
    db::Transaction transaction;
    if (!transaction.IsActive())
        return false;
    if (!projectdb::ExecuteSql(QStringLiteral("DELETE FROM MachineTab WHERE CtrId=?"), {db::Value(row.id)}))
        return false;
    // The MachineTab row is replaced whole, with SlaveId 255 and CtrlTree=2, the values
    // LoadKnownControllers selects on.
    if (!projectdb::ExecuteSql(QStringLiteral("INSERT INTO MachineTab (BusId,MasterId,SlaveId,CtrId,CtrlModel,"
                                              "CtrlVersion,CtrlTree,CtrlName,CtrlMAC,CtrlLocation) VALUES "
                                              "(?,?,?,?,?,?,?,?,?,?)"),
                               {db::Value(bus), db::Value(number), db::Value(255), db::Value(row.id),
                                db::Value(row.typeText), db::Value(row.version), db::Value(2), db::Value(name),
                                db::Value(row.mac), db::Value(location)}))
        return false;
    if (!projectdb::ExecuteSql(QStringLiteral("DELETE FROM %1 WHERE CtrId=?").arg(table), {db::Value(row.id)}))
        return false;
    if (!projectdb::ExecuteSql(QStringLiteral("INSERT INTO %1 (CtrId,BusId,MasterId) VALUES (?,?,?)").arg(table),
                               {db::Value(row.id), db::Value(bus), db::Value(number)}))
        return false;
    return transaction.Commit();
}

bool UpdateControllerName(const QString& id, const QString& name, const QString& location)
{
    // The result is true only when exactly one row was updated.
    return projectdb::ExecuteSql(QStringLiteral("UPDATE MachineTab SET CtrlName=?, CtrlLocation=? WHERE CtrId=?"),
                                 {db::Value(name), db::Value(location), db::Value(id)}) == 1;
}

bool UpdateControllerMac(const QString& id, const QString& mac)
{
    return projectdb::ExecuteSql(QStringLiteral("update MachineTab set CtrlMAC=? where CtrId=?"),
                                 {db::Value(mac), db::Value(id)}) == 1;
}

NameCheck CheckName(const QString& name)
{
    if (name.isEmpty())
        return NameCheck::Empty;
    // '#' is the only character rejected.
    if (name.contains(QLatin1Char('#')))
        return NameCheck::IllegalCharacter;
    return NameCheck::Ok;
}

QStringList ChangeIdChoices(int bus, int mode, const std::function<bool(int number)>& present,
                            const QStringList& otherRowIds)
{
    QStringList ids;
    for (int n = 0; n < SCAN_NUMBER_COUNT; ++n) {
        const QString id = IdText(bus, n);
        // A null presence function counts every number as absent.
        const bool isPresent = present && present(n);
        if (mode == 1 ? isPresent : (!isPresent && !otherRowIds.contains(id)))
            ids << id;
    }
    return ids;
}

std::vector<std::uint8_t> AssignmentData(const std::array<std::uint8_t, 3>& serial, int number, int bus)
{
    // The data is five bytes: the serial least significant byte first, then the number, then the
    // bus.
    return {serial[0], serial[1], serial[2], static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(bus)};
}

SerialCheck CheckSerialText(const QString& text, std::uint32_t current)
{
    SerialCheck c;
    bool ok = false;
    const QString trimmed = text.trimmed();
    const qulonglong value = trimmed.toULongLong(&ok, 10);
    // Digits past what the conversion holds are a number above the range all the same.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!ok && digits.match(trimmed).hasMatch()) {
        c.tooLarge = true;
        c.number = 0;
        return c;
    }
    // Text that does not convert, or that has a sign, keeps the current number and sets
    // notANumber. For example, "+5" is rejected even though it converts.
    if (!ok || trimmed.startsWith(QLatin1Char('+')) || trimmed.startsWith(QLatin1Char('-'))) {
        c.number = current;
        c.notANumber = true;
        return c;
    }
    // A value above SERIAL_MAX is refused with number 0, the same as a digit string too long to
    // convert.
    if (value > SERIAL_MAX) {
        c.tooLarge = true;
        c.number = 0;
        return c;
    }
    c.number = static_cast<std::uint32_t>(value);
    return c;
}

QString SerialHex(std::uint32_t number)
{
    // Gives the low 24 bits, most significant byte first: 0x012345 gives "012345".
    return QString::asprintf("%02X%02X%02X", (number >> 16) & 0xFF, (number >> 8) & 0xFF, number & 0xFF);
}

std::vector<std::uint8_t> SerialBytes(std::uint32_t number)
{
    return {static_cast<std::uint8_t>(number & 0xFF), static_cast<std::uint8_t>((number >> 8) & 0xFF),
            static_cast<std::uint8_t>((number >> 16) & 0xFF)};
}

std::uint32_t NextSerial(std::uint32_t number)
{
    // The serial wraps from SERIAL_MAX back to 0.
    return number >= SERIAL_MAX ? 0 : number + 1;
}

std::vector<std::uint8_t> ClockData(int year, int month, int day, int hour, int minute, int second, int weekday)
{
    // Only the last two digits of the year are sent, and the weekday comes last.
    return {static_cast<std::uint8_t>(year % 100), static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day),
            static_cast<std::uint8_t>(hour),       static_cast<std::uint8_t>(minute), static_cast<std::uint8_t>(second),
            static_cast<std::uint8_t>(weekday)};
}

} // namespace mastscan
