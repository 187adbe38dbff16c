/*
 * Read and write queries for the timing windows, each run on g_connection with bound parameters.
 * Readers open a Recordset, walk it with IsEOF and MoveNext, and copy each record into a plain
 * struct. On a failed Open most of them return an empty vector or string, while the two controller
 * readers rely on ReadControllers checking IsOpen. Writers return Execute's result.
 * UpdateTimeEntry alone chains several statements inside a Transaction.
 */
#include "timecontrol/TimeQueries.h"

#include "common/db/Database.h"

namespace timedb {

namespace {

// Reads from the current record to the end, so the caller must pass an opened recordset that is
// still at its start.
std::vector<ProjectNode> ReadNodes(db::Recordset& rs)
{
    std::vector<ProjectNode> nodes;
    for (; !rs.IsEOF(); rs.MoveNext())
        nodes.push_back({rs.GetString("NodeName"), static_cast<int>(rs.GetInt("NodeId"))});
    return nodes;
}

// IsOpen is checked here because the two callers ignore the result of Open; a failed open then
// yields no rows.
std::vector<ControllerRow> ReadControllers(db::Recordset& rs)
{
    std::vector<ControllerRow> rows;
    for (; rs.IsOpen() && !rs.IsEOF(); rs.MoveNext()) {
        ControllerRow row;
        row.bus = static_cast<int>(rs.GetInt(QStringLiteral("BusId")));
        row.master = static_cast<int>(rs.GetInt(QStringLiteral("MasterId")));
        row.ctrId = rs.GetString(QStringLiteral("CtrId"));
        row.name = rs.GetString(QStringLiteral("CtrlName"));
        row.model = rs.GetString(QStringLiteral("CtrlModel"));
        row.version = rs.GetString(QStringLiteral("CtrlVersion"));
        row.mac = rs.GetString(QStringLiteral("CtrlMAC"));
        row.location = rs.GetString(QStringLiteral("CtrlLocation"));
        rows.push_back(row);
    }
    return rows;
}

} // namespace

std::vector<ProjectNode> TopProjectNodes()
{
    db::Recordset rs;
    if (!rs.Open(QStringLiteral("SELECT * FROM ProjectNodeTab WHERE NodeType='PV'AND NodeMainId='0'")))
        return {};
    return ReadNodes(rs);
}

std::vector<ProjectNode> ChildProjectNodes(int nodeId)
{
    db::Recordset rs;
    // The node id is bound as text.
    if (!rs.Open(QStringLiteral("SELECT * FROM ProjectNodeTab WHERE NodeMainId=?"), {QString::number(nodeId)}))
        return {};
    return ReadNodes(rs);
}

std::vector<NodeResource> ResourcesOfNode(int nodeId)
{
    std::vector<NodeResource> rows;
    db::Recordset rs;
    // CtrlTree DESC puts devices of the highest tree value first; the other keys order the devices
    // within each level.
    if (!rs.Open(QStringLiteral("SELECT * FROM OutResourceTab WHERE NodeId=? ORDER BY CtrlTree DESC, SlaveId, "
                                "MasterId, BusId, ResourceId"),
                 {nodeId}))
        return rows;
    for (; !rs.IsEOF(); rs.MoveNext())
        rows.push_back({static_cast<int>(rs.GetInt("BusId")), static_cast<int>(rs.GetInt("MasterId")),
                        static_cast<int>(rs.GetInt("SlaveId")), static_cast<int>(rs.GetInt("ResourceId")),
                        static_cast<int>(rs.GetInt("CtrlTree"))});
    return rows;
}

bool UpdateTimeEntry(long long id, const TimeEntryFields& e)
{
    // The && chain stops at the first failing Execute, and Commit is then skipped, so the header's
    // rule "all of it or nothing" depends on the Transaction not committing unless Commit is
    // called.
    db::Transaction tx;
    return g_connection.Execute(QStringLiteral("UPDATE TimeMsgTab SET TID=?, TimeClock=?, TimeClockId=?, CtrlId=?, "
                                               "ActionId=? WHERE ID=?"),
                                {e.tableId, e.timeText, e.clockId, e.ctrlId, e.action, id}) &&
           g_connection.Execute(QStringLiteral("UPDATE TimeMsgTab SET ActionStr=? WHERE ID=?"), {e.actionName, id}) &&
           g_connection.Execute(QStringLiteral("UPDATE TimeMsgTab SET BusId=?, MasterId=?, SlaveId=?, RescourId=?, "
                                               "TreeId=?, ValueStr=?, ValueId=? WHERE ID=?"),
                                {e.bus, e.master, e.slave, e.resource, e.treeId, e.valueText, e.valueId, id}) &&
           g_connection.Execute(QStringLiteral("UPDATE TimeMsgTab SET ColourStr=?, ColourValue=?, ColourMode=? "
                                               "WHERE ID=?"),
                                {e.colourText, e.colourValue, e.colourMode, id}) &&
           tx.Commit();
}

bool InsertTimeEntry(const TimeEntryFields& e)
{
    // A single statement without a transaction; the 16 columns and 16 values follow the same
    // order.
    return g_connection.Execute(
        QStringLiteral("INSERT INTO TimeMsgTab (TID, TimeClock, TimeClockId, ActionId, ActionStr, CtrlId, BusId, "
                       "MasterId, SlaveId, RescourId, TreeId, ValueStr, ValueId, ColourStr, ColourValue, "
                       "ColourMode) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {e.tableId, e.timeText, e.clockId, e.action, e.actionName, e.ctrlId, e.bus, e.master, e.slave, e.resource,
         e.treeId, e.valueText, e.valueId, e.colourText, e.colourValue, e.colourMode});
}

QString MonthDateText(int monthId)
{
    db::Recordset rs;
    // !IsEOF makes sure a row exists before it is read; otherwise the text is empty.
    if (rs.Open(QStringLiteral("SELECT MonthDate FROM TimeControlTab WHERE MonthId=?"), {monthId}) && !rs.IsEOF())
        return rs.GetString("MonthDate");
    return QString();
}

bool StoreMonthDateText(int monthId, const QString& text)
{
    return g_connection.Execute(QStringLiteral("UPDATE TimeControlTab SET MonthDate=? WHERE MonthId=?"),
                                {text, monthId});
}

QString ControllerName(const QString& ctrId)
{
    QString name;
    db::Recordset rs;
    if (rs.Open(QStringLiteral("SELECT CtrlName FROM MachineTab WHERE CtrId=?"), {ctrId}))
        for (; !rs.IsEOF(); rs.MoveNext())
            name = rs.GetString("CtrlName");
    return name;
}

std::vector<SequenceRow> SequenceRows()
{
    std::vector<SequenceRow> rows;
    db::Recordset rs;
    if (!rs.Open(QStringLiteral("SELECT * FROM SequenceCtrlTab ORDER BY BusId ,MasterId")))
        return rows;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        SequenceRow row;
        row.ctrId = rs.GetString("CtrId");
        row.bus = rs.GetString("BusId");
        row.master = rs.GetString("MasterId");
        for (int k = 0; k < SEQUENCE_SLOTS; ++k)
            row.sets[k] = rs.GetString(QStringLiteral("S%1Set").arg(k + 1));
        rows.push_back(row);
    }
    return rows;
}

bool DeleteControllerSequences(const QString& ctrId)
{
    return g_connection.Execute(QStringLiteral("DELETE FROM SequenceCtrlTab WHERE CtrId=?"), {ctrId});
}

bool InsertControllerSequences(const SequenceRow& row, int master, int bus)
{
    return g_connection.Execute(QStringLiteral("INSERT INTO SequenceCtrlTab (CtrId, MasterId, BusId, S1Set, S2Set, "
                                               "S3Set, S4Set) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                                {row.ctrId, master, bus, row.sets[0], row.sets[1], row.sets[2], row.sets[3]});
}

std::vector<ControllerRow> MasterControllersOfBus(int bus)
{
    db::Recordset rs;
    // Filters on the CtrlTree value 2 and the given bus; BusControllers filters on value 1.
    rs.Open(QStringLiteral("SELECT * FROM MachineTab WHERE CtrlTree=? AND BusId=? ORDER BY MasterId"),
            {db::Value(2), db::Value(bus)});
    return ReadControllers(rs);
}

std::vector<ControllerRow> BusControllers()
{
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM MachineTab WHERE CtrlTree=? ORDER BY BusId"), {db::Value(1)});
    return ReadControllers(rs);
}

} // namespace timedb
