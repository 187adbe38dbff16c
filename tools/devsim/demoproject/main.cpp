// ovelta-demo-project: enters the devices of a simulator scenario into the project database of
// a program folder, so that Ovelta started there knows the installation the simulator plays.
//
//   ovelta-demo-project --scenario FILE.json PROGRAM_FOLDER
//
// The folder must hold its database ("qrdb.mdb") and its secrets ("secrets.ini"), as the
// database tool makes them. Every gateway becomes a bus controller (its IP address in
// CtrlMAC), every controller and DALI gear a device of its bus (gear with their groups);
// rows of the same devices are replaced, all others are left alone. When the scenario has
// controller 0 of bus 0 with gear 1, the project node "Demo links" gets KEY2 of that controller
// as input, the gear's lamp as output and two links between them (link numbers 1 and 2),
// replaced on a rerun.
#include "app/LightingApp.h"
#include "common/db/Database.h"
#include "common/db/ProjectDatabase.h"
#include "common/db/Schema.h"
#include "tools/devsim/Scenario.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>

#include <cstdio>
#include <string>

namespace {

// Exit code 2 for a malformed command line, apart from code 1 for load and store failures.
int Usage()
{
    std::fprintf(stderr, "usage: ovelta-demo-project --scenario FILE.json PROGRAM_FOLDER\n");
    return 2;
}

// Two uppercase hex digits of the low byte; for example, 0x1A5 gives "A5". Three calls build a
// six-digit string from a 24-bit serial.
QString Hex2(unsigned v)
{
    return QStringLiteral("%1").arg(v & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

// One MachineTab row plus what the device's type table needs. tree is 1 for a bus controller, 2
// for a controller and 3 for gear, and Store chooses the type-table key columns from it.
struct Row {
    int bus, master, slave;
    QString id, model, version;
    int tree;
    QString name, mac, location;
    // Bytes 0 to 6 fill CtrlResource and the sub-model and feature columns; missing bytes are
    // passed as empty values.
    std::vector<std::uint8_t> gearInfo;
    std::uint16_t groups = 0;  // DALI gear: bit g = member of group g
};

// Replaces one device: its MachineTab row and its type-table row are both deleted by CtrId first,
// so a rerun leaves one row of each. The first failed statement returns false and leaves the
// transaction to the caller.
bool Store(db::Connection& c, const Row& r)
{
    // r.model is the two-digit hex string from Hex2, so it parses back to the device type byte
    // that selects the table.
    const QString table = theApp.GetTypeTableName(static_cast<std::uint8_t>(r.model.toUInt(nullptr, 16)));
    if (!c.Execute(QStringLiteral("DELETE FROM MachineTab WHERE CtrId=?"), {r.id}) ||
        !c.Execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE CtrId=?"), {r.id}))
        return false;
    // An index past the end of gearInfo gives an empty db::Value.
    auto info = [&r](std::size_t i) {
        return i < r.gearInfo.size() ? db::Value(static_cast<int>(r.gearInfo[i])) : db::Value();
    };
    const db::Params p{r.bus, r.master, r.slave, r.id, r.model, r.version, r.tree, r.name, r.mac, r.location,
                       info(0), info(1), info(2), info(3), info(4), info(5), info(6)};
    if (!c.Execute(QStringLiteral("INSERT INTO MachineTab (BusId, MasterId, SlaveId, CtrId, CtrlModel, CtrlVersion, "
                                  "CtrlTree, CtrlName, CtrlMAC, CtrlLocation, CtrlResource, CtrlSubModel1, "
                                  "CtrlFeatures1, CtrlSubModel2, CtrlFeatures2, CtrlSubModel3, CtrlFeatures3) "
                                  "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                   p))
        return false;
    // Bus controllers are keyed by bus, controllers by bus and master, and gear by bus, master and
    // slave.
    if (r.tree == 1)
        return c.Execute(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (CtrId, BusId) VALUES (?, ?)"),
                         {r.id, r.bus});
    if (r.tree == 2)
        return c.Execute(QStringLiteral("INSERT INTO ") + table +
                             QStringLiteral(" (CtrId, BusId, MasterId) VALUES (?, ?, ?)"),
                         {r.id, r.bus, r.master});
    if (!c.Execute(QStringLiteral("INSERT INTO ") + table +
                       QStringLiteral(" (CtrId, BusId, MasterId, SlaveID) VALUES (?, ?, ?, ?)"),
                   {r.id, r.bus, r.master, r.slave}))
        return false;
    // The groups the gear belongs to, as the device list shows them.
    if (table != QLatin1String("Tab_DALI_BALLAST"))
        return true;
    // Bit g set means group g; for example, groups 0x0005 sets SG0Use and SG2Use. Only rows in the
    // DALI ballast table get these updates.
    for (int g = 0; g < 16; ++g)
        if ((r.groups >> g) & 1u)
            if (!c.Execute(QStringLiteral("UPDATE Tab_DALI_BALLAST SET SG%1Use=1 WHERE CtrId=?").arg(g), {r.id}))
                return false;
    return true;
}

// "Light", or for the DALI input devices "Key", "PIR" and "Sensor", with "%1-%2-%3".
QString GearName(std::uint8_t deviceType)
{
    // Any type not listed here is named Light.
    switch (deviceType) {
    case 0xE0:
    case 0xE4: return QStringLiteral("Key %1-%2-%3");
    case 0xE7: return QStringLiteral("PIR %1-%2-%3");
    case 0xE8: return QStringLiteral("Sensor %1-%2-%3");
    default: return QStringLiteral("Light %1-%2-%3");
    }
}

// Rows come in scenario order: each gateway's bus controller, then each controller that is in the
// project, then that controller's gear with a short address. Gateways are numbered from 1 only for
// their names.
std::vector<Row> RowsOf(const devsim::Scenario& s)
{
    std::vector<Row> rows;
    int g = 0;
    for (const devsim::GatewaySpec& gw : s.gateways) {
        ++g;
        const int bus = gw.bus;
        // Bus controllers use master 126, slave 255 and id B<bus>, with the gateway's network
        // address in the mac column and a zero-padded two-digit version.
        rows.push_back({bus, 126, 255, QStringLiteral("B%1").arg(bus), Hex2(gw.device.deviceType),
                        QStringLiteral("%1").arg(gw.device.version, 2, 10, QLatin1Char('0')), 1,
                        QStringLiteral("Gateway %1").arg(g), QString::fromStdString(gw.address),
                        QStringLiteral("Demo"), {}});
        for (const devsim::ControllerSpec& c : gw.controllers) {
            if (!c.inProject)
                continue;  // found as a new controller by a controller scan
            // A controller may sit on a bus other than its gateway's. projectAddress, when set,
            // replaces the address only in the controller's own row; the gear rows below keep the
            // real address.
            const int cbus = c.bus.value_or(gw.bus);
            const int number = c.projectAddress.value_or(c.address);
            const std::uint32_t sn = c.device.serial;
            // For example, serial 0x12AB34 gives mac "12AB34", and version 3 gives "03".
            rows.push_back({cbus, number, 255, QStringLiteral("B%1M%2").arg(cbus).arg(number),
                            Hex2(c.device.deviceType), QStringLiteral("%1").arg(c.device.version, 2, 10, QLatin1Char('0')),
                            2, QStringLiteral("Controller %1-%2").arg(cbus).arg(number),
                            Hex2(sn >> 16) + Hex2(sn >> 8) + Hex2(sn), QStringLiteral("Demo"), {}});
            for (const devsim::GearSpec& gear : c.gear) {
                // Only short addresses 0 to 63 are stored; higher values are left for the gear
                // scan.
                if (gear.shortAddress > 63)
                    continue;  // no short address yet: found by a gear scan
                const std::uint32_t ra = gear.randomAddress;
                // Gear always gets version "01", and its random address fills mac in the same way
                // as a serial.
                rows.push_back({cbus, c.address, gear.shortAddress,
                                QStringLiteral("B%1M%2A%3").arg(cbus).arg(c.address).arg(gear.shortAddress),
                                Hex2(gear.deviceType), QStringLiteral("01"), 3,
                                GearName(gear.deviceType).arg(cbus).arg(c.address).arg(gear.shortAddress),
                                Hex2(ra >> 16) + Hex2(ra >> 8) + Hex2(ra), QStringLiteral("Demo"), gear.gearInfo,
                                gear.groups});
            }
        }
    }
    return rows;
}

// A few entries of timing table T1 on devices of bus 0: a level, a colour temperature and an
// RGBW colour on the DT8 lamp, a scene of a controller and the bus controller's level.
bool StoreTimingEntries(db::Connection& c)
{
    struct Entry {
        int hour, minute;
        const char* ctrlId;
        int bus, master, slave, resource, tree, action;
        const char* actionStr;
        const char* valueStr;
        int valueId;
        const char* colourStr;
        long long colourValue;
        int colourMode;
    };
    // Each ctrlId spells out the bus, master, optional gear address and resource, and must agree
    // with the numeric fields. The RGBW value packs green into the second byte and red into the
    // low byte: 170 << 8 | 254 = 43774.
    const Entry entries[] = {
        {7, 30, "B0M0A0R0", 0, 0, 0, 0, 3, 0, "Dimming", "ON80%", 80, "", 0, 0},
        {8, 0, "B0M0A2R0", 0, 0, 2, 0, 3, 8, "TC Control", "ON60%", 60, "TC250(4000K)", 250, 0},
        {12, 0, "B0M0A2R0", 0, 0, 2, 0, 3, 9, "RGBW Control", "ON50%", 50, "R:254;G:170;B:0;W:0;Control:15",
         170LL << 8 | 254, 15},
        {18, 0, "B0M1R3", 0, 1, 255, 3, 2, 1, "Goto scene", "Scene 2", 2, "", 0, 0},
        {23, 0, "B0R0", 0, 126, 255, 0, 1, 0, "Dimming", "OFF", 0, "", 0, 0},
    };
    // Every T1 entry is removed first, not only these five, so T1 ends up holding exactly this
    // list after each run.
    if (!c.Execute(QStringLiteral("DELETE FROM TimeMsgTab WHERE TID=?"), {"T1"}))
        return false;
    for (const Entry& e : entries) {
        // Zero-padded hh:mm:00; for example, 7 and 30 give 07:30:00, and TimeClockId becomes 7 <<
        // 16 | 30 << 8 = 466432.
        const QString clock = QStringLiteral("%1:%2:00").arg(e.hour, 2, 10, QLatin1Char('0')).arg(e.minute, 2, 10, QLatin1Char('0'));
        if (!c.Execute(QStringLiteral("INSERT INTO TimeMsgTab (TID, TimeClock, TimeClockId, ActionId, ActionStr, CtrlId, "
                                      "BusId, MasterId, SlaveId, RescourId, TreeId, ValueStr, ValueId, ColourStr, "
                                      "ColourValue, ColourMode) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       {"T1", clock, e.hour << 16 | e.minute << 8, e.action, e.actionStr, e.ctrlId, e.bus, e.master,
                        e.slave, e.resource, e.tree, e.valueStr, e.valueId, e.colourStr, e.colourValue, e.colourMode}))
            return false;
    }
    return true;
}

// Sequence table S1 ("Sequence", number 1 in use) with three entries on B0M2: its DT8 lamp
// on at once and to a colour temperature after 2.5 s, and its sequence output off after 4 s
// (the table and its entries are replaced on every run).
bool StoreSequenceTable(db::Connection& c)
{
    // The name row of S1 is replaced, so there is one row for it after each run.
    if (!c.Execute(QStringLiteral("DELETE FROM TimeNameTab WHERE TID=?"), {"S1"}) ||
        !c.Execute(QStringLiteral("INSERT INTO TimeNameTab (TID, TimeId, TimeName, TimeType) VALUES (?, ?, ?, ?)"),
                   {"S1", 1, "Sequence", "S"}))
        return false;
    // Sequence number 1 is bit 0 of word 0 in SequenceNumTab; other bits already set in that word
    // are kept.
    long long mask = 0;
    bool present = false;
    {
        // The recordset is scoped so that it is destroyed before the writes below.
        db::Recordset rs(c);
        if (!rs.Open(QStringLiteral("SELECT SeqNumBit FROM SequenceNumTab WHERE SeqNum=?"), {0}))
            return false;
        present = !rs.IsEOF();
        if (present)
            mask = rs.GetInt("SeqNumBit");
    }
    // An existing word gets bit 0 ORed in, so 0b0100 becomes 0b0101; without a word, one with
    // value 1 is inserted.
    const bool marked = present ? c.Execute(QStringLiteral("UPDATE SequenceNumTab SET SeqNumBit=? WHERE SeqNum=?"),
                                            {mask | 1, 0})
                                : c.Execute(QStringLiteral("INSERT INTO SequenceNumTab (SeqNum, SeqNumBit) VALUES (?, ?)"),
                                            {0, 1});
    if (!marked)
        return false;
    struct Entry {
        const char* clock;
        int clockId;
        const char* ctrlId;
        int slave, resource, tree, action;
        const char* actionStr;
        const char* valueStr;
        int valueId;
        const char* colourStr;
        int colourValue;
    };
    // clockId is the delay in tenths of a second: 2.5 s gives 25.
    const Entry entries[] = {
        {"1.0S", 10, "B0M2A0R0", 0, 0, 3, 0, "Dimming", "ON100%", 100, "", 0},
        {"2.5S", 25, "B0M2A0R0", 0, 0, 3, 8, "TC Control", "ON80%", 80, "TC250(4000K)", 250},
        {"4.0S", 40, "B0M2R2", 255, 2, 2, 0, "Dimming", "OFF", 0, "", 0},
    };
    if (!c.Execute(QStringLiteral("DELETE FROM TimeMsgTab WHERE TID=?"), {"S1"}))
        return false;
    // Bus 0, master 2 and colour mode 0 are fixed in the statement, so each entry carries only the
    // other fields.
    for (const Entry& e : entries)
        if (!c.Execute(QStringLiteral("INSERT INTO TimeMsgTab (TID, TimeClock, TimeClockId, ActionId, ActionStr, CtrlId, "
                                      "BusId, MasterId, SlaveId, RescourId, TreeId, ValueStr, ValueId, ColourStr, "
                                      "ColourValue, ColourMode) VALUES (?, ?, ?, ?, ?, ?, 0, 2, ?, ?, ?, ?, ?, ?, ?, 0)"),
                       {"S1", e.clock, e.clockId, e.action, e.actionStr, e.ctrlId, e.slave, e.resource, e.tree,
                        e.valueStr, e.valueId, e.colourStr, e.colourValue}))
            return false;
    return true;
}

// One link from the key input to the lamp: event and action ids with their names, and the value
// text.
struct DemoLink {
    int lid, eventId;
    const char* event;
    int actionId;
    const char* action;
    const char* value;
};

// The node "Demo links" with its input, its output and two links (an existing node of that name
// is reused; its resources and links 1 and 2 are replaced).
bool StoreDemoLinks(db::Connection& c, const devsim::Scenario& s)
{
    // Searches for a controller with address 0 on bus 0 that has gear with short address 1; a
    // later match overwrites an earlier one.
    const devsim::ControllerSpec* controller = nullptr;
    const devsim::GearSpec* gear = nullptr;
    for (const devsim::GatewaySpec& gw : s.gateways)
        for (const devsim::ControllerSpec& ctrl : gw.controllers)
            if (ctrl.bus.value_or(gw.bus) == 0 && ctrl.address == 0)
                for (const devsim::GearSpec& g : ctrl.gear)
                    if (g.shortAddress == 1) {
                        controller = &ctrl;
                        gear = &g;
                    }
    // Returning true lets the transaction commit without the demo node.
    if (!controller || !gear)
        return true;  // nothing to link in this scenario
    const QString name = QStringLiteral("Demo links");
    int node = 0;
    {
        // A node with this name is reused; otherwise the new id is one above the largest numeric
        // NodeId, so a largest id of 7 gives 8.
        db::Recordset rs(c);
        if (!rs.Open(QStringLiteral("SELECT NodeId FROM ProjectNodeTab WHERE NodeName=?"), {name}))
            return false;
        if (!rs.IsEOF()) {
            node = static_cast<int>(rs.GetInt("NodeId"));
        } else {
            db::Recordset max(c);
            if (!max.Open(QStringLiteral("SELECT max(CAST(NodeId AS INTEGER)) AS top FROM ProjectNodeTab")))
                return false;
            node = static_cast<int>(max.GetInt("top")) + 1;
            if (!c.Execute(QStringLiteral("INSERT INTO ProjectNodeTab (NodeId, NodeName, NodeType, NodeIdDepend, "
                                          "NodeMainId) VALUES (?, ?, 'PV', ?, '0')"),
                           {QString::number(node), name, QString::number(node)}))
                return false;
        }
    }
    // The type tables follow the scenario's device types, but the ids B0M0 and B0M0A1 are fixed.
    // The controller's row carries B0M0 only when its project address is unset or 0.
    const QString ctrlTable = theApp.GetTypeTableName(controller->device.deviceType);
    const QString gearTable = theApp.GetTypeTableName(gear->deviceType);
    const QString input = QStringLiteral("B0M0R21");
    const QString output = QStringLiteral("B0M0A1R0");
    // Marks resource 21 of the controller and resource 0 of the gear as used, then replaces both
    // resource rows so they point at the node.
    if (!c.Execute(QStringLiteral("UPDATE ") + ctrlTable + QStringLiteral(" SET R21Use=1 WHERE CtrId='B0M0'")) ||
        !c.Execute(QStringLiteral("UPDATE ") + gearTable + QStringLiteral(" SET R0Use=1 WHERE CtrId='B0M0A1'")) ||
        !c.Execute(QStringLiteral("DELETE FROM InResourceTab WHERE ResId=?"), {input}) ||
        !c.Execute(QStringLiteral("DELETE FROM OutResourceTab WHERE ResId=?"), {output}) ||
        !c.Execute(QStringLiteral("INSERT INTO InResourceTab (BusId, MasterId, SlaveId, ResourceId, CtrId, ResId, "
                                  "NodeId, CtrlTree) VALUES (0, 0, 255, 21, 'B0M0', ?, ?, 2)"),
                   {input, node}) ||
        !c.Execute(QStringLiteral("INSERT INTO OutResourceTab (BusId, MasterId, SlaveId, ResourceId, CtrId, ResId, "
                                  "NodeId, CtrlTree) VALUES (0, 0, 1, 0, 'B0M0A1', ?, ?, 3)"),
                   {output, node}))
        return false;
    // A short press sets level 254, and a long press switches off. Link numbers 1 and 2 are fixed,
    // so existing links with those numbers are replaced whatever node they belonged to.
    const DemoLink links[] = {{1, 2, "Short press", 2, "Set level", "254"}, {2, 3, "Long press", 3, "Off", "0"}};
    for (const DemoLink& l : links) {
        if (!c.Execute(QStringLiteral("DELETE FROM LinkTab WHERE LId=?"), {l.lid}) ||
            !c.Execute(QStringLiteral("INSERT INTO LinkTab (LId, NodeId, SrcId, SrcBusId, SrcMasterId, SrcSlaveId, "
                                      "SrcResourceId, SrcIO, SrcType, SrcName, SrcEvenId, SrcEven, SrcCondId, SrcCond, "
                                      "SrcDownVol, SrcUpVol, SrcVolue, DesId, DesBusId, DesMasterId, DesSlaveId, "
                                      "DesResourceId, DesIO, DesType, DesName, DesDelay1, DesActId1, DesAct1, DesVolue1, "
                                      "DesColor1, DesDelay2, DesActId2, DesAct2, DesVolue2, DesColor2) VALUES "
                                      "(?, ?, ?, 0, 0, 255, 21, 'DI', 'DI_KEY', 'KEY2', ?, ?, 0, '  ', 0, 0, 0, ?, 0, 0, "
                                      "1, 0, 'AO', 'AO_DALI_LIGHTING', 'LAMP', 0, ?, ?, ?, '0', 0, 0, 'NULL', '0', '0')"),
                       {l.lid, node, input, l.eventId, QString::fromLatin1(l.event), output, l.actionId,
                        QString::fromLatin1(l.action), QString::fromLatin1(l.value)}))
            return false;
    }
    // numbers 1 and 2: bits 0 and 1 of word 0
    db::Recordset words(c);
    // Bits 0 and 1 (value 3) mark link numbers 1 and 2 as taken; without a word 0, one is inserted
    // with just those bits.
    if (!words.Open(QStringLiteral("SELECT LinkNumBit FROM LinkNumTab WHERE Num=0")))
        return false;
    if (words.IsEOF())
        return c.Execute(QStringLiteral("INSERT INTO LinkNumTab (Num, LinkNumBit) VALUES (0, 3)"));
    // Only the low 16 bits of the stored word are kept before OR-ing; for example, 0x10004 becomes
    // 0x0007.
    return c.Execute(QStringLiteral("UPDATE LinkNumTab SET LinkNumBit=? WHERE Num=0"),
                     {static_cast<int>((words.GetInt("LinkNumBit") & 0xFFFF) | 3)});
}

// The node "Time entries" with three outputs for the time entry editor: the lamp of Light
// 0-1-0, the colour-temperature lamp of Light 0-2-0 and the sequence output R2 of the PQ-DA2
// controller B0M2 (an existing node of that name is reused; its outputs are replaced).
bool StoreTimeEntryNode(db::Connection& c, const devsim::Scenario& s)
{
    // All three devices must be on bus 0: the lamp is gear 0 of controller 1, the colour lamp is
    // gear 0 of type 8 on controller 2, and controller 2 must have type 0xB1. Otherwise nothing is
    // written.
    bool lamp = false, colour = false, sequences = false;
    for (const devsim::GatewaySpec& gw : s.gateways)
        for (const devsim::ControllerSpec& ctrl : gw.controllers) {
            if (ctrl.bus.value_or(gw.bus) != 0)
                continue;
            if (ctrl.address == 2 && ctrl.device.deviceType == 0xB1)
                sequences = true;
            for (const devsim::GearSpec& g : ctrl.gear) {
                lamp = lamp || (ctrl.address == 1 && g.shortAddress == 0);
                colour = colour || (ctrl.address == 2 && g.shortAddress == 0 && g.deviceType == 8);
            }
        }
    if (!lamp || !colour || !sequences)
        return true;  // not this scenario's devices
    const QString name = QStringLiteral("Time entries");
    int node = 0;
    {
        db::Recordset rs(c);
        if (!rs.Open(QStringLiteral("SELECT NodeId FROM ProjectNodeTab WHERE NodeName=?"), {name}))
            return false;
        if (!rs.IsEOF()) {
            node = static_cast<int>(rs.GetInt("NodeId"));
        } else {
            db::Recordset max(c);
            if (!max.Open(QStringLiteral("SELECT max(CAST(NodeId AS INTEGER)) AS top FROM ProjectNodeTab")))
                return false;
            node = static_cast<int>(max.GetInt("top")) + 1;
            if (!c.Execute(QStringLiteral("INSERT INTO ProjectNodeTab (NodeId, NodeName, NodeType, NodeIdDepend, "
                                          "NodeMainId) VALUES (?, ?, 'PV', ?, '0')"),
                           {QString::number(node), name, QString::number(node)}))
                return false;
        }
    }
    // Gear outputs use tree 3 with their short address as slave; the controller's sequence output
    // uses slave 255 and tree 2, matching the rows Store writes.
    const struct {
        int master, slave, resource, tree;
        const char *ctrId, *table;
    } outputs[] = {{1, 0, 0, 3, "B0M1A0", "Tab_DALI_BALLAST"},
                   {2, 0, 0, 3, "B0M2A0", "Tab_DALI_BALLAST"},
                   {2, 255, 2, 2, "B0M2", "Tab_B1"}};
    for (const auto& o : outputs) {
        const QString ctrId = QString::fromLatin1(o.ctrId);
        // For example, B0M2 with resource 2 gives B0M2R2.
        const QString resId = ctrId + QStringLiteral("R%1").arg(o.resource);
        if (!c.Execute(QStringLiteral("UPDATE ") + QString::fromLatin1(o.table) +
                           QStringLiteral(" SET R%1Use=1 WHERE CtrId=?").arg(o.resource),
                       {ctrId}) ||
            !c.Execute(QStringLiteral("DELETE FROM OutResourceTab WHERE ResId=?"), {resId}) ||
            !c.Execute(QStringLiteral("INSERT INTO OutResourceTab (BusId, MasterId, SlaveId, ResourceId, CtrId, ResId, "
                                      "NodeId, CtrlTree) VALUES (0, ?, ?, ?, ?, ?, ?, ?)"),
                       {o.master, o.slave, o.resource, ctrId, resId, node, o.tree}))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::string scenarioPath;
    QString folder;
    // Options may come in any order. A second folder, an unknown option or --scenario without a
    // value ends with the usage text.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--scenario" && i + 1 < argc)
            scenarioPath = argv[++i];
        else if (!a.empty() && a[0] != '-' && folder.isEmpty())
            folder = QString::fromLocal8Bit(argv[i]);
        else
            return Usage();
    }
    if (scenarioPath.empty() || folder.isEmpty())
        return Usage();
    std::string error;
    auto scenario = devsim::LoadScenarioFile(scenarioPath, &error);
    if (!scenario) {
        std::fprintf(stderr, "ovelta-demo-project: %s\n", error.c_str());
        return 1;
    }
    // Without a password read from the folder's secrets file, the database is not opened.
    std::optional<QByteArray> key = db::ReadDatabasePassword(folder);
    if (!key) {
        std::fprintf(stderr, "ovelta-demo-project: %s holds no database password\n",
                     qPrintable(db::SecretsFilePath(folder)));
        return 1;
    }
    // Every store step below works on this shared connection.
    db::Connection& c = g_connection;
    QString openError;
    if (c.Open(QDir(folder).filePath(QLatin1String(db::DATABASE_FILE_NAME)), *key, &openError) != db::OpenStatus::Ok) {
        std::fprintf(stderr, "ovelta-demo-project: cannot open the database: %s\n", qPrintable(openError));
        return 1;
    }
    const std::vector<Row> rows = RowsOf(*scenario);
    bool ok = true;
    {
        // All writes share one transaction. After the first failure the remaining steps are
        // skipped, and Commit is called only when every step succeeded; a failed commit also
        // counts as failure.
        db::Transaction tx;
        for (const Row& r : rows)
            ok = ok && Store(c, r);
        ok = ok && StoreTimingEntries(c);
        ok = ok && StoreSequenceTable(c);
        ok = ok && StoreDemoLinks(c, *scenario);
        ok = ok && StoreTimeEntryNode(c, *scenario);
        if (ok)
            ok = tx.Commit();
    }
    // Closed in both outcomes, after the transaction's scope has ended.
    c.Close();
    if (!ok) {
        std::fprintf(stderr, "ovelta-demo-project: the devices could not be stored\n");
        return 1;
    }
    // The count covers every row written, including bus controllers and gear, not only
    // controllers.
    std::printf("ovelta-demo-project: %zu devices of \"%s\" in %s\n", rows.size(), scenario->name.c_str(),
                qPrintable(folder));
    return 0;
}
