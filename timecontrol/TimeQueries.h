#pragma once
// The queries of the timing windows: what the timing, sequence and calendar windows read
// from and write to the project database. They run on the one shared connection
// (g_connection); every value is a bound parameter; a provider error is shown by the
// database layer and reported here as false or as no rows.
#include "common/db/DbValue.h"

#include <QString>

#include <vector>

inline constexpr int SEQUENCE_SLOTS = 4;

// A row of SequenceCtrlTab, as the sequence list shows it.
struct SequenceRow {
    QString ctrId;
    QString bus, master;  // as texts
    QString sets[SEQUENCE_SLOTS];  // S1Set..S4Set
};

namespace timedb {

// ---- project tree and resources
struct ProjectNode {
    QString name;
    int nodeId = 0;
};
// The project's top nodes (the PV nodes without a parent).
std::vector<ProjectNode> TopProjectNodes();
// The nodes under nodeId.
std::vector<ProjectNode> ChildProjectNodes(int nodeId);

struct NodeResource {
    int bus = 0, master = 0, slave = 0, resource = 0, ctrlTree = 0;
};
// The output resources of a node, devices of the deepest level first.
std::vector<NodeResource> ResourcesOfNode(int nodeId);

// ---- time entries (TimeMsgTab)
struct TimeEntryFields {
    db::Value tableId, timeText, clockId, action, actionName, ctrlId;
    db::Value bus, master, slave, resource, treeId, valueText, valueId;
    db::Value colourText, colourValue, colourMode;
};
// Changes the entry of row id; all of it or, on a provider error, nothing.
bool UpdateTimeEntry(long long id, const TimeEntryFields& entry);
bool InsertTimeEntry(const TimeEntryFields& entry);

// ---- calendar (TimeControlTab)
// The stored text of a month (1..12); empty without a row or for NULL.
QString MonthDateText(int monthId);
bool StoreMonthDateText(int monthId, const QString& text);

// ---- sequences (SequenceCtrlTab) and controllers (MachineTab)
// The stored name of a controller; empty without a row.
QString ControllerName(const QString& ctrId);
std::vector<SequenceRow> SequenceRows();  // by bus, then master
bool DeleteControllerSequences(const QString& ctrId);
bool InsertControllerSequences(const SequenceRow& row, int master, int bus);

struct ControllerRow {
    int bus = 0, master = 0;
    QString ctrId, name, model, version, mac, location;
};
// The main controllers of a bus, by master number.
std::vector<ControllerRow> MasterControllersOfBus(int bus);
// The bus controllers, by bus number.
std::vector<ControllerRow> BusControllers();

} // namespace timedb
