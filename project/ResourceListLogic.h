#pragma once
// The decisions of the resource lists and of the resource assignment dialog, as plain
// functions: what a value cell shows, where a reported value is stored, where an output
// control panel goes, which DALI group a row shows, which resources a device offers, and
// the database changes of Add and Delete.
#include "common/controls/ValueCell.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// ---------------------------------------------------------------- value cells

// The project view's lists write W when dt8Features bit 7 is set.
ValueCell ComputeValueCell(const ValueCellInput& in);

// ---------------------------------------------------------------- the device model

// Stores a reported or read value: gear (slave 0..63, resource < 16), the controller's own
// resource (slave 64 or more, master < 32, resource 0..32) or the bus controller's (slave 64
// or more, master 32 or more, resource < 16); bus < 32 in every case. Anything else is
// ignored. False when nothing was stored. Any thread.
bool UpdateModelValue(int bus, int master, int slave, int resource, int value);

// The value cell's input for a row's resource, read from the model (false for a level other
// than 1, 2 or 3 or an address outside the model).
bool ReadModelValue(int bus, int master, int slave, int resource, int deviceLevel, ValueCellInput* in);

// ---------------------------------------------------------------- output control panels

inline constexpr int PANEL_SLOT_COUNT = 100;
struct PanelSlot {
    int used = 0;
    int x = 0;
    int y = 0;
};
// The cascade positions, kept for the whole run; only the used flags change.
extern PanelSlot g_panelSlots[PANEL_SLOT_COUNT];
// Set until the positions are computed.
extern bool g_panelSlotsPending;

// The lowest free slot (0 when all are used). The first call computes the positions from
// the main window's size (w, h), the title-bar height c and the guide's right and bottom
// edges (r, b): a column upwards from the lower right corner, then the next column to the
// left; when the columns run out, again from the right, 5 px further left each time.
int AllocatePanelSlot(int w, int h, int c, int r, int b);
// Forgets the positions and frees every slot (tests).
void ResetPanelSlots();

// ---------------------------------------------------------------- groups

// The DALI group a row shows in the group member pane: resources 3..19 of a controller of
// type 0xA1 or 0xB1 give resource - 3 (16: all its gear); anything else 255 (none).
std::uint8_t GroupOfRow(int deviceLevel, std::uint8_t masterDeviceType, int resource);

// ---------------------------------------------------------------- assignment

inline constexpr int PURPOSE_ADD_OUTPUTS = 338;

// The device a path of the assignment dialog's tree names.
struct AssignTarget {
    std::uint8_t bus = 63;
    std::uint8_t master = 127;
    std::uint8_t slave = 255;
    int level = 0;
    QString ctrId;  // "B1M2A3"; the root's text for the root
};

// itemTexts: the texts of the selected item and its parents, the selected item first and
// the root last.
AssignTarget ParseSelectedPath(const QStringList& itemTexts, const QString& rootText);

// True when the descriptor kind io can be assigned in the direction of purpose (338
// outputs: "AO", "DO", "COM"; any other purpose inputs: "AI", "DI"); compared exactly.
bool DirectionAccepts(int purpose, const QString& io);

// How many resource numbers are considered for a device: the MachineTab resource count
// (devices of type 0xE0, 0x08 and 0xFF), unless that is 0 or the catalogue's RESCOURE is
// smaller: then RESCOURE.
int OfferedResourceCount(int machineCount, int catalogueCount);

struct OfferedResource {
    int number = 0;
    QString resId;  // column 0
    QString rid;    // "R<n>"
    QString name;   // R<n>Name, or the descriptor's Resource field when NULL
    QString io, type, resource, icon;
};
// The free resources of a device that the dialog offers for purpose.
std::vector<OfferedResource> ListFreeResources(const AssignTarget& target, std::uint8_t deviceType, int purpose);

// The output or input table of a purpose.
QString AssignmentTable(int purpose);

// Add: in one transaction, the direction table's rows of resId go, the new row comes, and
// R<resourceNumber>Use of the device's type table becomes 1. False (nothing changed) when a
// statement failed or the resource number has no column.
bool StoreAssignment(int purpose, const AssignTarget& target, int resourceNumber, const QString& resId,
                     int nodeId, std::uint8_t deviceType);

// Delete of one row: in one transaction, the table's rows of resId go and, when the device
// is present, R<n>Use of its type table becomes 0.
bool RemoveAssignment(const QString& table, const QString& resId, bool devicePresent, std::uint8_t deviceType,
                      int resourceNumber, const QString& ctrId);
