// The plain decisions of the resource lists: value cells, where values are stored, panel
// places, groups, dialog paths and the direction and count rules.
#include "link/core/Levels.h"
#include "link/model/DeviceModel.h"
#include "project/ResourceListLogic.h"

#include <gtest/gtest.h>

namespace {

// The expected result of ComputeValueCell for one input. Kind and text are checked for every case;
// the other fields only for Bar, and colour only when colourSet is true.
struct CellCase {
    const char* name;
    ValueCellInput in;
    ValueCell::Kind kind;
    QString text;
    bool valueNum;
    bool colourSet;
    COLORREF colour;
    int percent;
};

// The defaults describe logarithmic gear (device level 3) with maximum "254", no colour features
// and all colour channels 0.
ValueCellInput In(const char* io, const char* type, int level, const char* proportion = "LOGARITHMIC",
                  int deviceLevel = 3, std::uint8_t features = 0, int mirek = 0, std::uint8_t r = 0, std::uint8_t g = 0,
                  std::uint8_t b = 0, std::uint8_t w = 0, const char* maximum = "254")
{
    ValueCellInput in;
    in.io = QString::fromLatin1(io);
    in.type = QString::fromLatin1(type);
    in.level = level;
    in.proportion = QString::fromLatin1(proportion);
    in.maximum = QString::fromLatin1(maximum);
    in.deviceLevel = deviceLevel;
    in.dt8Features = features;
    in.colourTemperature = mirek;
    in.red = r;
    in.green = g;
    in.blue = b;
    in.white = w;
    return in;
}

} // namespace

// Expected rules: only AO lighting and colour resources get a bar. Output kinds other than AO,
// group outputs and inputs show "---". Colour needs features and gear level 3, else the cell is
// empty. Linear percent is level/maximum, so 127 gives 50, capped at 100. The logarithmic curve
// reads the low byte, so 510 shows "510" at 100 percent. Tc 250 mirek is shown as 4000K with
// preset 4. RGB cells write no value number; when all colours are 0 they show white.
TEST(ResourceValueCell, EveryRuleWithItsEdgeCases)
{
    const COLORREF white = MakeColorRef(255, 255, 255);
    const CellCase cases[] = {
        {"DO output", In("DO", "AO_DALI_LIGHTING", 200), ValueCell::Plain, "---", false, false, 0, 0},
        {"group output", In("AO", "AO_DALI_GROUP", 200), ValueCell::Plain, "---", false, false, 0, 0},
        {"input kind", In("DI", "DI_KEY", 1), ValueCell::Plain, "---", false, false, 0, 0},
        {"lighting log", In("AO", "AO_DALI_LIGHTING", 254), ValueCell::Bar, "254", true, false, 0, 100},
        {"lighting log mid", In("AO", "AO_DALI_LIGHTING", 229), ValueCell::Bar, "229", true, false, 0,
         ArcLevelToPercent(229)},
        {"lighting linear", In("AO", "AO_DALI_LIGHTING", 127, "LINEAR"), ValueCell::Bar, "127", true, false, 0, 50},
        {"lighting linear above max", In("AO", "AO_DALI_LIGHTING", 300, "LINEAR"), ValueCell::Bar, "300", true, false,
         0, 100},
        {"lighting low byte on the curve", In("AO", "AO_DALI_LIGHTING", 256 + 254), ValueCell::Bar, "510", true, false,
         0, 100},
        {"tc 0 mirek", In("AO", "AO_DALI_COLOUR", 10, "LOGARITHMIC", 3, 0x02, 0), ValueCell::Bar, "Arc:10,Tc:0K", true,
         true, g_kelvinPresetColours[0], ArcLevelToPercent(10)},
        {"tc 250 mirek", In("AO", "AO_DALI_COLOUR", 254, "LOGARITHMIC", 3, 0x02, 250), ValueCell::Bar,
         "Arc:254,Tc:4000K", true, true, g_kelvinPresetColours[4], 100},
        {"rgb only, colour 0, white above 0", In("AO", "AO_DALI_COLOUR", 200, "LOGARITHMIC", 3, 0x60, 0, 0, 0, 0, 50),
         ValueCell::Bar, "Arc:200,R:0,G:0,B:0", false, true, white, 0},
        {"rgbw, colour 0, white above 0", In("AO", "AO_DALI_COLOUR", 200, "LOGARITHMIC", 3, 0x80, 0, 0, 0, 0, 50),
         ValueCell::Bar, "Arc:200,R:0,G:0,B:0,W:50", false, true, white, ArcLevelToPercent(200)},
        {"rgbw all four 0", In("AO", "AO_DALI_COLOUR", 200, "LOGARITHMIC", 3, 0x80), ValueCell::Bar,
         "Arc:200,R:0,G:0,B:0,W:0", false, true, white, 0},
        {"rgb red", In("AO", "AO_DALI_COLOUR", 254, "LOGARITHMIC", 3, 0x60, 0, 254, 0, 0), ValueCell::Bar,
         "Arc:254,R:254,G:0,B:0", false, true, MakeColorRef(254, 0, 0), 100},
        {"rgb on the linear curve", In("AO", "AO_DALI_COLOUR", 254, "LOGARITHMIC", 3, 0x60, 0, 200, 229, 1),
         ValueCell::Bar, "Arc:254,R:200,G:229,B:1", false, true,
         MakeColorRef(ArcLevelToLinear(200), ArcLevelToLinear(229), ArcLevelToLinear(1)), 100},
        {"colour without features", In("AO", "AO_DALI_COLOUR", 254), ValueCell::Empty, "", false, false, 0, 0},
        {"colour of a controller", In("AO", "AO_DALI_COLOUR", 254, "LOGARITHMIC", 2, 0x02), ValueCell::Empty, "", false,
         false, 0, 0},
    };
    for (const CellCase& c : cases) {
        const ValueCell cell = ComputeValueCell(c.in);
        EXPECT_EQ(cell.kind, c.kind) << c.name;
        EXPECT_EQ(cell.text.toStdString(), c.text.toStdString()) << c.name;
        // Plain and Empty cells have no value, colour or percent to check.
        if (c.kind != ValueCell::Bar)
            continue;
        EXPECT_EQ(cell.writesValueNum, c.valueNum) << c.name;
        EXPECT_EQ(cell.setsColour, c.colourSet) << c.name;
        if (c.colourSet)
            EXPECT_EQ(cell.colour, c.colour) << c.name;
        EXPECT_EQ(cell.percent, c.percent) << c.name;
    }
}

// Expected ranges: gear holds slaves 0..63 with resources 0..15. A controller, addressed by slave
// 64 or 255, holds resources 0..32. Master 32 with slave 64, or the bus-controller pair, addresses
// the bus with resources 0..15. Master 32 with a gear slave, bus 32 and bus -1 store nothing.
TEST(ResourceModelValue, RangesOfTheThreeKindsOfDevice)
{
    ClearDeviceModel();
    struct Case {
        int bus, master, slave, resource;
        bool stored;
        std::atomic<std::int32_t>* where;
    };
    BusState& b = g_deviceModel.buses[2];
    const Case cases[] = {
        {2, 3, 4, 15, true, &b.masters[3].slaves[4].resources[15].level},
        {2, 3, 63, 0, true, &b.masters[3].slaves[63].resources[0].level},
        {2, 3, 4, 16, false, nullptr},
        {2, 31, 64, 32, true, &b.masters[31].resources[32].level},
        {2, 3, 255, 0, true, &b.masters[3].resources[0].level},
        {2, 3, 64, 33, false, nullptr},
        {2, 32, 64, 15, true, &b.resources[15].level},
        {2, DEVICE_BUS_CONTROLLER, SLAVE_NONE, 0, true, &b.resources[0].level},
        {2, DEVICE_BUS_CONTROLLER, SLAVE_NONE, 16, false, nullptr},
        {2, 32, 4, 0, false, nullptr},  // gear behind no controller
        {32, 3, 4, 0, false, nullptr},
        {-1, 3, 4, 0, false, nullptr},
    };
    int value = 100;
    for (const Case& c : cases) {
        // Each case writes a new value, so a match cannot come from an earlier case.
        ++value;
        EXPECT_EQ(UpdateModelValue(c.bus, c.master, c.slave, c.resource, value), c.stored)
            << c.bus << "/" << c.master << "/" << c.slave << "/" << c.resource;
        if (c.where)
            EXPECT_EQ(c.where->load(), value);
    }
    ClearDeviceModel();
}

// The first call computes every slot: columns are 150 apart and rows 100 apart, filled from the
// bottom right. Each later round of four starts 5 px further left. The call returns the lowest
// unused slot, or 0 when all are used.
TEST(ResourcePanelSlots, PositionsFillColumnsUpwardsAndRestartFurtherLeft)
{
    ResetPanelSlots();
    // Window 400 x 300, title bar 20, guide 150 x 100: two panels a column, two columns.
    EXPECT_EQ(AllocatePanelSlot(400, 300, 20, 150, 100), 0);
    struct Pos {
        int slot, x, y;
    };
    const Pos expected[] = {
        {0, 230, 180}, {1, 230, 80}, {2, 80, 180},  {3, 80, 80},  // two columns
        {4, 225, 180}, {5, 225, 80}, {6, 75, 180},  {7, 75, 80},  // 5 px further left
        {8, 220, 180},
    };
    for (const Pos& p : expected) {
        EXPECT_EQ(g_panelSlots[p.slot].x, p.x) << p.slot;
        EXPECT_EQ(g_panelSlots[p.slot].y, p.y) << p.slot;
    }
    // The positions stay for the run: a bigger window later changes nothing.
    g_panelSlots[0].used = 1;
    // Slot 0 is used, so 1 is returned, and the coordinates from the first call remain.
    EXPECT_EQ(AllocatePanelSlot(2000, 1500, 20, 150, 100), 1);
    EXPECT_EQ(g_panelSlots[0].x, 230);
    EXPECT_EQ(g_panelSlots[1].y, 80);
    // The lowest free slot; all used: slot 0.
    g_panelSlots[2].used = 1;
    g_panelSlots[1].used = 0;
    EXPECT_EQ(AllocatePanelSlot(400, 300, 20, 150, 100), 1);
    for (PanelSlot& s : g_panelSlots)
        s.used = 1;
    EXPECT_EQ(AllocatePanelSlot(400, 300, 20, 150, 100), 0);
    ResetPanelSlots();
}

// Only level 2 (controller) rows of types 0xA1 and 0xB1 with resources 3..19 get a group, equal to
// resource minus 3: 3 gives 0, 18 gives 15 and 19 gives 16. Every other row gives 255.
TEST(ResourceGroups, ControllerGroupResourcesAndEverythingElse)
{
    struct Case {
        int level;
        std::uint8_t type;
        int resource;
        int group;
    } cases[] = {
        {2, 0xA1, 3, 0},   {2, 0xA1, 18, 15}, {2, 0xA1, 19, 16}, {2, 0xB1, 19, 16}, {2, 0xA1, 2, 255},
        {2, 0xA1, 20, 255}, {2, 0xA0, 5, 255}, {3, 0xA1, 5, 255}, {1, 0xA1, 5, 255},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GroupOfRow(c.level, c.type, c.resource), c.group) << c.level << " " << int(c.type) << " " << c.resource;
}

// The texts run from the selected item up to the root, and the code after '#' sets each field. A
// controller gives slave 255, a bus gives master 126 and slave 255, and the root gives 63/127/255
// at level 0. G4 gives slave 68 and C gives 80, both at level 3.
TEST(ResourceAssignPath, CodesOfTheTreeItemsGiveTheTarget)
{
    struct Case {
        QStringList texts;
        int bus, master, slave, level;
        const char* ctrId;
    } cases[] = {
        {{"Lamp#A3", "Hall#M2", "Gate#B1", "Devices"}, 1, 2, 3, 3, "B1M2A3"},
        {{"Hall#M2", "Gate#B1", "Devices"}, 1, 2, 255, 2, "B1M2"},
        {{"Gate#B1", "Devices"}, 1, 126, 255, 1, "B1"},
        {{"Devices"}, 63, 127, 255, 0, "Devices"},
        {{"Group#G4", "Hall#M2", "Gate#B1", "Devices"}, 1, 2, 68, 3, "B1M2G4"},
        {{"Bc#C", "Hall#M2", "Gate#B1", "Devices"}, 1, 2, 80, 3, "B1M2C"},
    };
    for (const Case& c : cases) {
        const AssignTarget t = ParseSelectedPath(c.texts, QStringLiteral("Devices"));
        EXPECT_EQ(int(t.bus), c.bus) << c.ctrId;
        EXPECT_EQ(int(t.master), c.master) << c.ctrId;
        EXPECT_EQ(int(t.slave), c.slave) << c.ctrId;
        EXPECT_EQ(t.level, c.level) << c.ctrId;
        EXPECT_EQ(t.ctrId.toStdString(), c.ctrId);
    }
}

// Purpose 338 accepts exactly AO, DO and COM. Any other purpose accepts AI and DI. Letter case,
// blanks and longer codes are refused. The offered count is the stored count when it is above 0
// and below RESCOURE, otherwise RESCOURE: 4 of 16 gives 4, while 0, 20 and 16 give 16.
TEST(ResourceAssignRules, DirectionIsExactAndTheCountRule)
{
    for (const char* io : {"AO", "DO", "COM"}) {
        EXPECT_TRUE(DirectionAccepts(338, QString::fromLatin1(io))) << io;
        EXPECT_FALSE(DirectionAccepts(373, QString::fromLatin1(io))) << io;
    }
    for (const char* io : {"AI", "DI"}) {
        EXPECT_TRUE(DirectionAccepts(373, QString::fromLatin1(io))) << io;
        EXPECT_TRUE(DirectionAccepts(999, QString::fromLatin1(io))) << io;  // any other purpose: inputs
        EXPECT_FALSE(DirectionAccepts(338, QString::fromLatin1(io))) << io;
    }
    for (const char* io : {"ao", "AO ", "", "COMX"})
        EXPECT_FALSE(DirectionAccepts(338, QString::fromLatin1(io))) << io;
    EXPECT_EQ(OfferedResourceCount(4, 16), 4);
    EXPECT_EQ(OfferedResourceCount(0, 16), 16);
    EXPECT_EQ(OfferedResourceCount(20, 16), 16);
    EXPECT_EQ(OfferedResourceCount(16, 16), 16);
}
