#pragma once
// The decisions of the device tree and the device list that need no window: item codes and
// paths, item data, the list's status texts and colours, model suffixes, group texts and
// column headings.
#include "common/controls/ColorRef.h"
#include "link/core/Address.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace devtree {

// The code of an item text: the text after its first "#"; the whole text without one.
QString ItemCode(const QString& itemText);
// The item text of a device: name, "#", code.
QString ItemText(const QString& name, const QString& code);

// The device type byte of a CtrlModel text (its first hex byte; 0 when it has none).
std::uint8_t ModelByte(const QString& model);

// Item data of the tree items: bus << 24 | master << 16 | slave << 8.
std::uint32_t ItemData(std::uint8_t bus, std::uint8_t master, std::uint8_t slave);

struct ParsedPath {
    QString path;
    DeviceTarget target;
};
// itemTexts: the texts of the selected item and its ancestors, selected item first, up to
// (and including) the root. includeSelf false leaves the selected item's own code out of
// the path. An empty list is "no selection": the root target and an empty path.
ParsedPath ParsePath(const QStringList& itemTexts, bool includeSelf);

// The kind of item a code names.
enum class ItemKind { Root, Bus, Master, Slave };
ItemKind KindOfCode(const QString& code);

// Status cell of the device list.
struct StatusCell {
    QString text;
    COLORREF back;
};
// Bus and controller rows: 0 "OK", else "Failure".
StatusCell DeviceStatusCell(std::uint8_t status);
// Gear rows of a fill: 0 "OK", 1 "Gear Failure", 2 "Lamp Failure", 3 "Gear/Lamp Failure",
// other "Failure".
StatusCell GearStatusCell(std::uint8_t status);
// Gear rows of a row refresh: input devices (device type 64 or more) show "Failure" for any
// non-zero status; other gear as GearStatusCell.
StatusCell RefreshedGearStatusCell(std::uint8_t status, std::uint8_t deviceType);

// The sub-model suffixes of a gear's model text from the seven feature values
// (resource count, then sub-model and features three times): ".DT%d" per sub-model up to
// the first 0 or 254, with the colour features after a sub-model 8.
QString ModelSuffixes(const std::uint8_t values[7]);

// "G0\G3\G15" of the groups whose flag is set (bit g of flags for group g).
QString GroupText(std::uint16_t flags);

// Heading of the list's column 3 by the level of the rows (1 bus controllers, 2 controllers,
// 3 gear; else "Value").
QString ValueColumnHeading(int level);

// The level of a CtrId text as the device list parses its rows: "A" at an index above 0
// gives 3, else "M" at an index above 0 gives 2, else a "B" anywhere 1, else 0. bus,
// master and slave receive the numbers.
int ParseRowId(const QString& ctrId, std::uint8_t* bus, std::uint8_t* master, std::uint8_t* slave);

class Texts {
    Q_DECLARE_TR_FUNCTIONS(CDriverListView)
public:
    static QString Ok() { return tr("OK"); }
    static QString Failure() { return tr("Failure"); }
    static QString GearFailure() { return tr("Gear Failure"); }
    static QString LampFailure() { return tr("Lamp Failure"); }
    static QString GearLampFailure() { return tr("Gear/Lamp Failure"); }
};

} // namespace devtree
