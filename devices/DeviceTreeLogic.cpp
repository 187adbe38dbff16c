/*
 * Window-free helpers shared by the device tree and the device list. They cover item texts of the
 * form name#code, where a code starting with B, M or A marks a bus, a controller or a gear. From
 * the ancestors of a selected item they read paths and targets. They also build the packed item
 * data, the list's status texts and colours, model suffixes, group texts and column headings, and
 * they parse the list's row ids.
 */
#include "devices/DeviceTreeLogic.h"

#include "common/db/QueryHelpers.h"
#include "link/core/Levels.h"
#include "link/core/TextHelpers.h"

#include <vector>

namespace devtree {

QString ItemCode(const QString& itemText)
{
    // Only the first "#" counts, so "a#b#B1" gives the code "b#B1".
    const int hash = itemText.indexOf(QLatin1Char('#'));
    return hash < 0 ? itemText : itemText.mid(hash + 1);
}

QString ItemText(const QString& name, const QString& code)
{
    return name + QLatin1Char('#') + code;
}

std::uint8_t ModelByte(const QString& model)
{
    // Starts at 0 so the result is 0 unless the helper writes the byte.
    std::uint8_t type = 0;
    HexTextToBytes(model.toStdString(), &type, 1);
    return type;
}

std::uint32_t ItemData(std::uint8_t bus, std::uint8_t master, std::uint8_t slave)
{
    // For example, bus 1, master 2 and slave 5 give 0x01020500. The low byte is always zero.
    return (std::uint32_t(bus) << 24) | (std::uint32_t(master) << 16) | (std::uint32_t(slave) << 8);
}

ParsedPath ParsePath(const QStringList& itemTexts, bool includeSelf)
{
    ParsedPath result;
    std::vector<int> numbers;
    // Walks from the selected item upwards. Each code is prepended, so the path reads root-side
    // first. For example, ["x#A5", "y#M2", "z#B1", root] gives the numbers 5, 2, 1 and the path
    // "B1M2A5" ("B1M2" without self). It stops after B1, because only A and M codes continue the
    // walk.
    for (int i = 0; i < itemTexts.size(); ++i) {
        const QString& text = itemTexts[i];
        const int hash = text.indexOf(QLatin1Char('#'));
        QString code;
        if (hash >= 0) {
            code = text.mid(hash + 1);
            // The number is the decimal value of the code after its first letter, so "M2" gives 2.
            // Texts without a "#" add no number.
            numbers.push_back(int(db::DecimalValue(code.mid(1))));
        } else {
            code = text;
        }
        if (includeSelf || i > 0)
            result.path.prepend(code);
        if (!(code.startsWith(QLatin1Char('A')) || code.startsWith(QLatin1Char('M'))))
            break;
    }
    auto byte = [](int v) { return static_cast<std::uint8_t>(v); };
    // The numbers are held selected item first, so the bus is the last one. [2, 1] gives
    // MasterTarget(1, 2).
    switch (numbers.size()) {
    case 0:
        result.target = RootTarget();
        break;
    case 1:
        result.target = BusTarget(byte(numbers[0]));
        break;
    case 2:
        result.target = MasterTarget(byte(numbers[1]), byte(numbers[0]));
        break;
    default:
        result.target = SlaveTarget(byte(numbers[2]), byte(numbers[1]), byte(numbers[0]));
        break;
    }
    return result;
}

ItemKind KindOfCode(const QString& code)
{
    if (code.startsWith(QLatin1Char('B')))
        return ItemKind::Bus;
    if (code.startsWith(QLatin1Char('M')))
        return ItemKind::Master;
    if (code.startsWith(QLatin1Char('A')))
        return ItemKind::Slave;
    return ItemKind::Root;
}

StatusCell DeviceStatusCell(std::uint8_t status)
{
    if (status == 0)
        return {Texts::Ok(), g_okColour};
    return {Texts::Failure(), g_failColour};
}

StatusCell GearStatusCell(std::uint8_t status)
{
    switch (status) {
    case 0:
        return {Texts::Ok(), g_okColour};
    case 1:
        return {Texts::GearFailure(), g_failColour};
    case 2:
        return {Texts::LampFailure(), g_lampFailColour};
    case 3:
        return {Texts::GearLampFailure(), g_failColour};
    default:
        return {Texts::Failure(), g_failColour};
    }
}

StatusCell RefreshedGearStatusCell(std::uint8_t status, std::uint8_t deviceType)
{
    // For example, status 2 on a type 70 device gives "Failure" rather than "Lamp Failure".
    if (status != 0 && deviceType >= 64)
        return {Texts::Failure(), g_failColour};
    return GearStatusCell(status);
}

QString ModelSuffixes(const std::uint8_t values[7])
{
    QString text;
    // values[1], [3] and [5] are the sub-models, and each is followed by its features. values[0]
    // is not read here. {r, 6, x, 8, f, 0, y} gives ".DT6.DT8" plus the colour features of f, and
    // stops at the 0.
    for (int i = 0; i < 3; ++i) {
        const std::uint8_t subModel = values[1 + 2 * i];
        if (subModel == 0 || subModel == 254)
            break;
        text += QStringLiteral(".DT%1").arg(subModel);
        if (subModel == 8) {
            std::uint8_t out[4];
            text += projectdb::DescribeColourFeatures(values[2 + 2 * i], out);
        }
    }
    return text;
}

QString GroupText(std::uint16_t flags)
{
    QString text;
    // flags 0x8009 has bits 0, 3 and 15 set, so it gives "G0\G3\G15". No set bit gives an empty
    // text.
    for (int g = 0; g < 16; ++g) {
        if (!(flags & (1u << g)))
            continue;
        if (!text.isEmpty())
            text += QLatin1Char('\\');
        text += QStringLiteral("G%1").arg(g);
    }
    return text;
}

QString ValueColumnHeading(int level)
{
    switch (level) {
    case 1:
        // The CDriverListView context lets these headings share the list view's translations.
        return QCoreApplication::translate("CDriverListView", "ControllerTotal");
    case 2:
        return QCoreApplication::translate("CDriverListView", "SlaveTotal");
    case 3:
        return QCoreApplication::translate("CDriverListView", "Join Group");
    default:
        return QCoreApplication::translate("CDriverListView", "Value");
    }
}

int ParseRowId(const QString& ctrId, std::uint8_t* bus, std::uint8_t* master, std::uint8_t* slave)
{
    // Each number is read by db::DecimalValue from the text after its letter. "B1M2A5" gives level
    // 3. "B1M2" gives level 2 with slave SLAVE_NONE. "B1" gives level 1 with master
    // DEVICE_BUS_CONTROLLER.
    const int b = ctrId.indexOf(QLatin1Char('B'));
    const int m = ctrId.indexOf(QLatin1Char('M'));
    const int a = ctrId.indexOf(QLatin1Char('A'));
    auto number = [&](int at) { return static_cast<std::uint8_t>(db::DecimalValue(ctrId.mid(at + 1))); };
    if (a > 0 && m > 0 && b >= 0) {
        *bus = number(b);
        *master = number(m);
        *slave = number(a);
        return 3;
    }
    if (m > 0 && b >= 0) {
        *bus = number(b);
        *master = number(m);
        *slave = SLAVE_NONE;
        return 2;
    }
    if (b >= 0) {
        *bus = number(b);
        *master = DEVICE_BUS_CONTROLLER;
        *slave = SLAVE_NONE;
        return 1;
    }
    // When no B is found, the outputs are left as the caller set them.
    return 0;
}

} // namespace devtree
