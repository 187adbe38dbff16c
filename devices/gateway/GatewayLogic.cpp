/*
 * Holds the widget-free decisions of the gateway dialogs. The input checks return the first
 * refusal found. IPs convert between a 32-bit value (first octet in the high byte) and dotted
 * text. A bus controller is written as a MachineTab row plus a row in its type table, and the
 * set-up and clock commands get their byte payloads here. The store and delete functions chain
 * their statements with && inside one db::Transaction and try Commit only when every statement
 * reported success.
 */
#include "devices/gateway/GatewayLogic.h"

#include "common/AppSettings.h"
#include "common/db/QueryHelpers.h"
#include "common/db/Database.h"
#include "common/frame/MainFrameShell.h"
#include "link/DeviceLink.h"
#include "link/core/Address.h"
#include "link/core/Commands.h"
#include "platform/WindowLookup.h"

#include <QStringList>

std::vector<int> UnusedBusNumbers(const std::vector<int>& used)
{
    std::vector<int> free;
    // Values in used outside 0..BUS_COUNT-1, and duplicates, change nothing; for example, used {0,
    // 2} gives 1, 3, 4 and so on up to BUS_COUNT-1.
    for (int bus = 0; bus < BUS_COUNT; ++bus) {
        bool taken = false;
        for (int u : used)
            taken = taken || u == bus;
        if (!taken)
            free.push_back(bus);
    }
    return free;
}

std::optional<GatewayRefusal> CheckGatewayName(const QString& name)
{
    // The empty-name prompt comes first and has no icon; only a non-empty name is checked for '#'.
    if (name.isEmpty())
        return GatewayRefusal{GatewayTexts::InputName(), platform::MbIcon::None};
    if (name.contains(QLatin1Char('#')))
        return GatewayRefusal{GatewayTexts::IllegalName(), platform::MbIcon::Error};
    return std::nullopt;
}

std::optional<GatewayRefusal> CheckGatewayAdd(const GatewayAddInput& input,
                                              const std::function<bool(const QString&)>& ipHeld)
{
    // An empty combo: every bus number is taken.
    if (input.busText.isEmpty())
        return GatewayRefusal{GatewayTexts::AllBusesTaken(), platform::MbIcon::Error};
    // The comparison is on exact text, so a list entry "01" would not match a combo text "1".
    for (const QString& bus : input.listBuses)
        if (bus == input.busText)
            return GatewayRefusal{GatewayTexts::BusExists(), platform::MbIcon::Error};
    if (auto refusal = CheckGatewayName(input.name))
        return refusal;
    // 0 is also what ParseDottedIp gives for empty or all-non-numeric text, so such input is
    // refused here.
    if (input.ip == 0)
        return GatewayRefusal{GatewayTexts::IpError(), platform::MbIcon::Error};
    // With an empty ipHeld, the duplicate check is skipped.
    if (ipHeld && ipHeld(DottedIp(input.ip)))
        return GatewayRefusal{GatewayTexts::IpExists(), platform::MbIcon::Error};
    return std::nullopt;
}

QString DottedIp(std::uint32_t ip)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(ip >> 24)
        .arg((ip >> 16) & 0xFF)
        .arg((ip >> 8) & 0xFF)
        .arg(ip & 0xFF);
}

std::uint32_t ParseDottedIp(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    std::uint32_t ip = 0;
    for (int i = 0; i < 4; ++i) {
        std::uint32_t octet = 0;
        if (i < parts.size()) {
            bool ok = false;
            const uint v = parts[i].trimmed().toUInt(&ok);
            octet = ok ? (v & 0xFF) : 0;
        }
        ip = (ip << 8) | octet;
    }
    return ip;
}

static QString BusCtrId(int bus)
{
    return QStringLiteral("B%1").arg(bus);
}

bool GatewayIpHeld(const QString& dottedIp)
{
    // The dotted IP is matched against the CtrlMAC column, the column StoreBusController writes
    // the IP into.
    return projectdb::RecordExists(QStringLiteral("SELECT * FROM MachineTab WHERE CtrlMAC=?"), {db::Value(dottedIp)}) != 0;
}

bool StoreBusController(int bus, std::uint8_t deviceType, std::uint8_t version, const QString& name,
                        const QString& ip, const QString& location)
{
    const QString ctrId = BusCtrId(bus);
    const QString table = projectdb::GetTypeTableName(deviceType);
    db::Transaction transaction;
    // Any stored row for this CtrId is deleted first, so re-adding a bus replaces its row.
    bool ok = projectdb::ExecuteSql(QStringLiteral("DELETE FROM MachineTab WHERE CtrId=?"), {db::Value(ctrId)}) != 0;
    char model[4];
    // The device type becomes two upper-case hex digits (0x1A gives "1A"); four chars hold the two
    // digits and the terminator.
    std::snprintf(model, sizeof model, "%02X", deviceType);
    // MasterId 126, SlaveId 255 and CtrlTree 1 are fixed for every bus controller, and the IP text
    // goes into CtrlMAC.
    ok = ok && projectdb::ExecuteSql(QStringLiteral("INSERT INTO MachineTab (BusId,MasterId,SlaveId,CtrId,CtrlModel,"
                                                "CtrlVersion,CtrlTree,CtrlName,CtrlMAC,CtrlLocation) "
                                                "VALUES (?,126,255,?,?,?,1,?,?,?)"),
                                 {db::Value(bus), db::Value(ctrId), db::Value(QString::fromLatin1(model)),
                                  db::Value(QString::number(version)), db::Value(name), db::Value(ip),
                                  db::Value(location)}) != 0;
    ok = ok && projectdb::ExecuteSql(QStringLiteral("DELETE FROM %1 WHERE CtrId=?").arg(table), {db::Value(ctrId)}) != 0;
    ok = ok && projectdb::ExecuteSql(QStringLiteral("INSERT INTO %1 (CtrId,BusId) VALUES (?,?)").arg(table),
                                 {db::Value(ctrId), db::Value(bus)}) != 0;
    return ok && transaction.Commit();
}

bool UpdateBusController(int bus, const QString& name, const QString& location)
{
    return projectdb::ExecuteSql(QStringLiteral("UPDATE MachineTab SET CtrlName=?,CtrlLocation=? WHERE CtrId=?"),
                             {db::Value(name), db::Value(location), db::Value(BusCtrId(bus))}) != 0;
}

bool DeleteBusController(int bus, std::uint8_t fallbackType)
{
    const QString ctrId = BusCtrId(bus);
    // The stored CtrlModel, when found, overrides fallbackType, so the type-table row is deleted
    // from the table it was written into.
    QString table = projectdb::GetTypeTableName(fallbackType);
    {
        db::Recordset rs;
        if (rs.Open(QStringLiteral("SELECT CtrlModel FROM MachineTab WHERE CtrId=?"), {db::Value(ctrId)}) &&
            !rs.IsEOF())
            table = projectdb::GetTypeTableNameFromModel(rs.GetString(0));
    }
    db::Transaction transaction;
    bool ok = projectdb::ExecuteSql(QStringLiteral("DELETE FROM MachineTab WHERE CtrId=?"), {db::Value(ctrId)}) != 0;
    ok = ok && projectdb::ExecuteSql(QStringLiteral("DELETE FROM %1 WHERE CtrId=?").arg(table), {db::Value(ctrId)}) != 0;
    return ok && transaction.Commit();
}

std::array<std::uint8_t, 7> GatewaySetupData(int bus, const std::uint8_t mac[6])
{
    return {static_cast<std::uint8_t>(bus), mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]};
}

std::array<std::uint8_t, 7> ClockData(const QDateTime& local)
{
    const QDate d = local.date();
    const QTime t = local.time();
    // Qt numbers weekdays Monday 1 to Sunday 7, so % 7 turns Sunday into 0 and leaves Monday to
    // Saturday as 1 to 6.
    return {static_cast<std::uint8_t>(d.year() % 100), static_cast<std::uint8_t>(d.month()),
            static_cast<std::uint8_t>(d.day()),        static_cast<std::uint8_t>(t.hour()),
            static_cast<std::uint8_t>(t.minute()),     static_cast<std::uint8_t>(t.second()),
            static_cast<std::uint8_t>(d.dayOfWeek() % 7)};
}

bool ScanCompanion(const QString& programFolder)
{
    const QString caption = QString::fromLatin1(BRIVANE_CAPTION);
    // True only when the window is found and also restored; if the restore fails, a new process is
    // started.
    if (platform::FindWindowByCaption(caption) && platform::RestoreAndBringToFront(caption))
        return true;
    const QString program = programFolder + QString::fromLatin1(BRIVANE_PROGRAM);
    // The process is started and false is returned without waiting for the program to come up.
    MainFrameShell().StartProcess(program, programFolder);
    return false;
}

int SendGatewayCommand(int bus, std::uint32_t destination, std::uint8_t command,
                       std::span<const std::uint8_t> data, int purposeId, std::string logText)
{
    // Builds the request with the link time-out read at this call, narrowing the bus to 8 bits,
    // and returns what Link().Send returns.
    return Link().Send(MakeRequest(static_cast<std::uint8_t>(bus), destination, command, data, purposeId,
                                   g_comTimeout.load(), std::move(logText)));
}

int SendGatewaySetup(int bus, int purposeId, std::string logText)
{
    std::uint8_t mac[6] = {};
    Link().PcMac(mac);
    // The payload is the bus number followed by the PC's six MAC bytes.
    const std::array<std::uint8_t, 7> data = GatewaySetupData(bus, mac);
    return SendGatewayCommand(bus, ADDRESS_GATEWAY_SETUP, CMD_GATEWAY_SETUP, data, purposeId, std::move(logText));
}
