// The RGBW colour dialog: its conversions, the wheel and bars, the presets, the arc fields,
// the callers that never send, the panel's sends and stores, and what each way of closing
// hands back.
#include "dali/ColorPickerDlg.h"
#include "dali/RgbwafControlType.h"
#include "support/FakeDaliShell.h"
#include "link/Purposes.h"
#include "link/core/Commands.h"
#include "link/core/Levels.h"
#include "link/model/DeviceModel.h"
#include "support/FakeLink.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include <array>
#include <vector>

namespace {

TEST(ColourPickerLogic, LinearToArcOnTheCurve)
{
    // 1 already maps to 51 and 127 to 228; 255 is clamped to 254.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 51}, {127, 228}, {254, 254}, {255, 254}};
    for (const auto& [linear, arc] : cases)
        EXPECT_EQ(dali::LinearToArc(linear), arc) << linear;
}

TEST(ColourPickerLogic, HsvAndRgbBothWays)
{
    struct Case {
        int h, s, v, r, g, b;
    };
    // Fractions are dropped: hue 330 gives blue 127 where half of 255 is 127.5, and saturation 0
    // gives equal channels whatever the hue.
    const Case toRgb[] = {
        {0, 255, 255, 255, 0, 0},  {120, 255, 255, 0, 255, 0}, {240, 255, 255, 0, 0, 255},
        {200, 0, 180, 180, 180, 180}, {30, 255, 254, 254, 127, 0}, {330, 255, 255, 255, 0, 127},
    };
    for (const Case& c : toRgb) {
        const dali::Rgb rgb = dali::HsvToRgb(c.h, c.s, c.v);
        EXPECT_EQ((std::array<int, 3>{rgb.red, rgb.green, rgb.blue}), (std::array<int, 3>{c.r, c.g, c.b})) << c.h;
    }
    // Grey and black come back with hue 0 and saturation 0.
    const Case toHsv[] = {
        {30, 255, 254, 254, 127, 0}, {0, 0, 90, 90, 90, 90}, {0, 255, 255, 255, 0, 0},
        {120, 255, 200, 0, 200, 0},  {300, 255, 254, 254, 0, 254}, {0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : toHsv) {
        const dali::Hsv hsv = dali::RgbToHsv(c.r, c.g, c.b);
        EXPECT_EQ((std::array<int, 3>{hsv.hue, hsv.saturation, hsv.value}), (std::array<int, 3>{c.h, c.s, c.v}))
            << c.r << "," << c.g << "," << c.b;
    }
}

TEST(ColourPickerLogic, PointsOnTheWheelAndControlTypes)
{
    // A 3-4-5 triangle gives distance 5.
    const QPoint c(100, 100);
    EXPECT_EQ(dali::PointDistance(QPoint(103, 104), c), 5);
    EXPECT_EQ(dali::PointAngle(c, c), 0.0);
    // Screen y grows downward, so a point above the centre is at +π/2 radians; PointAngle answers
    // in radians while PolarPoint below takes degrees.
    EXPECT_NEAR(dali::PointAngle(QPoint(100, 50), c), 3.14159265358 / 2, 1e-9) << "up is 90 degrees";
    // A second argument of 255 lands 100 pixels from the centre, at 0° to the right and at 90°
    // straight up.
    EXPECT_EQ(dali::PolarPoint(0, 255, c), QPoint(200, 100));
    EXPECT_EQ(dali::PolarPoint(90, 255, c), QPoint(100, 0));
    EXPECT_EQ(dali::ControlTypeText(0x00), QStringLiteral("Channel ..."));
    EXPECT_EQ(dali::ControlTypeText(0x40), QStringLiteral("Colour ..."));
    EXPECT_EQ(dali::ControlTypeText(0x80), QStringLiteral("Normalised ..."));
    EXPECT_EQ(dali::ControlTypeText(0xC0), QStringLiteral("(Reserve) ..."));
}

// Shell updates are recorded as {bus, master, slave, resource, value}; the model and the dialog
// globals are reset before and after each test so none leaks into the next.
class ColourPickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        daliShell_.outputListExists = [] { return true; };
        daliShell_.updateResourceValue = [this](int b, int m, int s, int r, int v) {
            updates_.push_back({b, m, s, r, v});
        };
        ResetDeviceModelState();
        g_rgbwDialogParams = RgbwDialogParams{};
        g_colourTyping = false;
    }
    void TearDown() override
    {
        ResetDeviceModelState();
        g_rgbwDialogParams = RgbwDialogParams{};
        g_colourTyping = false;
    }
    // Fills the global block the dialog reads and returns the first three linear values packed as
    // red | green << 8 | blue << 16, the form the dialog constructor takes; {200, 100, 50} gives
    // 200 + 25600 + 3276800.
    static std::uint32_t Fill(int caller, std::uint8_t master, std::uint8_t address, std::uint8_t resource,
                              std::array<int, 4> linear = {254, 254, 254, 0}, std::uint8_t control = 0x40)
    {
        RgbwDialogParams& p = g_rgbwDialogParams;
        p.bus = 0;
        p.master = master;
        p.address = address;
        p.resource = resource;
        p.resourceName = QStringLiteral("B0M%1A%2R%3").arg(master).arg(address).arg(resource);
        p.callerId = caller;
        p.level = 254;
        p.red = static_cast<std::uint8_t>(linear[0]);
        p.green = static_cast<std::uint8_t>(linear[1]);
        p.blue = static_cast<std::uint8_t>(linear[2]);
        p.white = static_cast<std::uint8_t>(linear[3]);
        p.control = control;
        return static_cast<std::uint32_t>(linear[0] | linear[1] << 8 | linear[2] << 16);
    }
    // The expected data of a register write: the target first, the control byte at index 6 and the
    // four arcs at 10, 12, 14 and 16, with every other byte fixed as written.
    static std::vector<std::uint8_t> Block(std::uint8_t target, std::uint8_t control, std::array<int, 4> arcs)
    {
        return {target, 112, 0, 9, 18, 0, control, 0, 0x80, 0, std::uint8_t(arcs[0]), 0, std::uint8_t(arcs[1]), 0,
                std::uint8_t(arcs[2]), 0, std::uint8_t(arcs[3]), 0, 0xFF, 0, 0xFF, 0, 0xE2};
    }

    using Update = std::array<int, 5>;
    std::vector<Update> updates_;
    testshell::FakeDaliShell daliShell_;
};

TEST_F(ColourPickerTest, OpensWithTheHandedColourAsArcLevels)
{
    CColorPickerDlg d(Fill(RGBW_CALLER_TIME_ENTRY, 1, 7, 0, {127, 0, 1, 254}));
    // Linear 127, 0, 1, 254 shows as arcs 228, 0, 51, 254, following LinearToArc.
    EXPECT_EQ(d.Arcs(), (std::array<int, 4>{228, 0, 51, 254}));
    EXPECT_EQ(d.ArcField(0)->value(), 228);
    EXPECT_EQ(d.ArcField(3)->value(), 254);
    EXPECT_TRUE(d.ArcValueList()->isVisibleTo(&d));
    // The time-entry caller shows a 101-entry list, one per percent from 0 to 100, set on 100.
    EXPECT_EQ(d.ArcValueList()->count(), 101);
    EXPECT_EQ(d.ArcValueList()->currentIndex(), 100);
    EXPECT_EQ(d.ControlTypeButton()->text(), QStringLiteral("Colour ..."));
    Fill(RGBW_CALLER_GEAR_VARIABLE, 1, 7, 0);
    // The gear-variable caller opens without that list.
    CColorPickerDlg other(0);
    EXPECT_FALSE(other.ArcValueList()->isVisibleTo(&other));
}

TEST_F(ColourPickerTest, TheLinkEditorsPickerNeverSendsAndOnlyTheCloseBoxHandsBack)
{
    testlink::FakeLink link;
    // Master 1 gets type 0xA1; TargetsAndTheStoreRules shows type 0xB2 gets nothing sent.
    g_deviceModel.buses[0].masters[1].deviceType = 0xA1;
    // Each way of closing gets a fresh dialog and the same edits: a preset, a wheel drag, a typed
    // white arc and one step down the list.
    for (const char* way : {"enter", "esc", "close"}) {
        const std::uint32_t initial = Fill(RGBW_CALLER_LINK_EDITOR, 1, 7, 0, {200, 100, 50, 0});
        CColorPickerDlg d(initial);
        d.show();
        d.OnPreset(0);
        d.PressAt(d.WheelCentre() + QPoint(30, 0));
        d.MoveTo(d.WheelCentre() + QPoint(0, -40));
        d.Release();
        d.ArcField(3)->setValue(120);
        d.OnArcValueSpin(1);
        const std::array<int, 4> shown = {d.ArcField(0)->value(), d.ArcField(1)->value(), d.ArcField(2)->value(),
                                          d.ArcField(3)->value()};
        if (QByteArray(way) == "close") {
            d.close();
            EXPECT_TRUE(d.ValuesHandedBack());
            const RgbwDialogParams& p = g_rgbwDialogParams;
            EXPECT_EQ((std::array<int, 4>{p.red, p.green, p.blue, p.white}), shown);
            // The level handed back follows the list: one spin step moved it from 100 % to 99 %.
            EXPECT_EQ(p.level, g_percentToArc[99]);
        } else {
            // Enter and Escape both close the dialog without handing anything back.
            QKeyEvent key(QEvent::KeyPress, QByteArray(way) == "enter" ? Qt::Key_Return : Qt::Key_Escape,
                          Qt::NoModifier);
            QApplication::sendEvent(&d, &key);
            EXPECT_FALSE(d.isVisible()) << way;
            EXPECT_FALSE(d.ValuesHandedBack()) << way;
            EXPECT_EQ(g_rgbwDialogParams.red, 200) << "the block keeps what the opener put there";
        }
    }
    // Whichever way it closed, the link editor's picker sent nothing and updated nothing.
    EXPECT_TRUE(link.Sent().empty());
    EXPECT_TRUE(updates_.empty());
}

TEST_F(ColourPickerTest, APressOutsideTheWheelCircleAndTheBarsStartsNoDrag)
{
    testlink::FakeLink link;
    g_deviceModel.buses[0].masters[1].deviceType = 0xA1;
    CColorPickerDlg d(Fill(RGBW_CALLER_PANEL, 1, 7, 0));
    // Inside the wheel's area but more than 100 pixels from its centre, so outside the circle.
    const QPoint corner = d.WheelArea().topLeft() + QPoint(2, 2);
    ASSERT_TRUE(d.WheelArea().contains(corner));
    ASSERT_GT(dali::PointDistance(corner, d.WheelCentre()), 100);
    d.PressAt(corner);
    // Drag mode 0 means no drag: the move and release that follow send nothing.
    EXPECT_EQ(d.DragMode(), 0);
    d.MoveTo(d.WheelCentre());
    d.Release();
    EXPECT_TRUE(link.Sent().empty());
    d.PressAt(d.ValueBar().center());
    EXPECT_EQ(d.DragMode(), 2);
    d.Release();
    d.PressAt(d.WhiteBar().center());
    EXPECT_EQ(d.DragMode(), 3);
    d.Release();
    // The value bar (mode 2) and the white bar (mode 3) each send once, at their release.
    EXPECT_EQ(link.Sent().size(), 2u);
}

TEST_F(ColourPickerTest, OneSendPerDragAndPerPreset)
{
    testlink::FakeLink link;
    g_deviceModel.buses[0].masters[1].deviceType = 0xA1;
    CColorPickerDlg d(Fill(RGBW_CALLER_PANEL, 1, 7, 0));
    d.PressAt(d.WheelCentre() + QPoint(10, 0));
    for (int i = 0; i < 50; ++i)
        d.MoveTo(d.WheelCentre() + QPoint(10 + i, -i));
    EXPECT_TRUE(link.Sent().empty()) << "a drag sends at the release";
    d.Release();
    ASSERT_EQ(link.Sent().size(), 1u);
    // The last offset is (59, -49), about 39.7°, and the hue keeps only the whole degrees.
    EXPECT_EQ(d.HsvNow().hue, 39) << "atan2(49, 59) of the last point";
    const auto drag = link.Sent()[0];
    EXPECT_EQ(drag.command, CMD_WRITE_GEAR_REGISTERS);
    EXPECT_EQ(drag.purpose, PURPOSE_COLOUR_PICKER);
    const auto arcs = d.Arcs();
    EXPECT_EQ(drag.data, Block(7, 0x40, arcs));
    // The log names the resource, the four arcs and the control byte in decimal.
    EXPECT_EQ(drag.log, QStringLiteral("B0M1A7R0 Dimming colour to %1,%2,%3,%4,Control 64 ...  ")
                            .arg(arcs[0]).arg(arcs[1]).arg(arcs[2]).arg(arcs[3]).toStdString());

    link.ClearSent();
    // Presets 18 and 19 send all arcs off and white alone at 254; preset 0 sends red.
    d.PresetButton(18)->click();  // 60019
    d.PresetButton(19)->click();  // 60020
    d.PresetButton(0)->click();   // red
    const auto sent = link.Sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].data, Block(7, 0x40, {0, 0, 0, 0}));
    EXPECT_EQ(sent[1].data, Block(7, 0x40, {0, 0, 0, 254}));
    EXPECT_EQ(sent[2].data, Block(7, 0x40, {254, 0, 0, 0}));
    // The model's resource holds the last preset's linear values and level, and the shell got the
    // same level for bus 0, master 1, slave 7, resource 0.
    const ResourceState& r = g_deviceModel.buses[0].masters[1].slaves[7].resources[0];
    EXPECT_EQ((std::array<int, 5>{r.red.load(), r.green.load(), r.blue.load(), r.white.load(), r.level.load()}),
              (std::array<int, 5>{254, 0, 0, 0, 254}));
    EXPECT_EQ(updates_.back(), (Update{0, 1, 7, 0, 254}));
}

TEST_F(ColourPickerTest, TypingAnArcFieldSendsItAsTyped)
{
    testlink::FakeLink link;
    g_deviceModel.buses[0].masters[1].deviceType = 0xA1;
    CColorPickerDlg d(Fill(RGBW_CALLER_PANEL, 1, 7, 0, {0, 0, 0, 0}));
    // Setting an arc field sends at once; the linear value is derived from it with
    // ArcLevelToLinear, and the field keeps the typed number.
    d.ArcField(0)->setValue(200);
    ASSERT_EQ(link.Sent().size(), 1u);
    EXPECT_EQ(link.Sent()[0].data, Block(7, 0x40, {200, 0, 0, 0}));
    EXPECT_EQ(d.Linear().red, ArcLevelToLinear(200));
    EXPECT_EQ(d.ArcField(0)->value(), 200) << "the typed number stays in its field";
    EXPECT_FALSE(g_colourTyping);
}

TEST_F(ColourPickerTest, TargetsAndTheStoreRules)
{
    struct Case {
        std::uint8_t type, master, address, resource, control;
        int target;         // -1: nothing sent
        bool stored;
        int listValue;
    };
    // Address 255 sends to a target picked by the resource (5 gives 66, 2 gives 80) and stores in
    // the master's resources; type 0xB2 and address 70 send nothing; control 0x80 reports 33, the
    // low byte of the seeded 0x121, where the other controls report 254; master 127 sends but
    // stores nothing.
    const Case cases[] = {
        {0xA1, 1, 255, 5, 0x40, 66, true, 254},
        {0xA1, 1, 255, 2, 0x40, 80, true, 254},
        {0xB2, 1, 255, 5, 0x40, -1, false, 0},
        {0xA1, 1, 70, 5, 0x40, -1, false, 0},
        {0xA1, 1, 7, 0, 0x80, 7, true, 33},    // control type 2 keeps the level
        {0xA1, 127, 7, 0, 0x40, 7, false, 254}, // every controller: nothing stored
    };
    for (const Case& c : cases) {
        ResetDeviceModelState();
        updates_.clear();
        testlink::FakeLink link;
        // A master index out of range writes master 0 instead, keeping the index in bounds, and
        // puts the type on the bus.
        g_deviceModel.buses[0].masters[c.master < MASTER_COUNT ? c.master : 0].deviceType = c.type;
        if (c.master >= MASTER_COUNT)
            g_deviceModel.buses[0].deviceType = c.type;
        // Seeds a level only where a slave exists.
        if (c.address < 64 && c.master < MASTER_COUNT)
            g_deviceModel.buses[0].masters[c.master].slaves[c.address].resources[c.resource].level.store(0x121);
        CColorPickerDlg d(Fill(RGBW_CALLER_PANEL, c.master, c.address, c.resource, {0, 0, 0, 0}, c.control));
        // Blue is 254 in the third arc only.
        d.OnPreset(7);  // blue
        const auto sent = link.Sent();
        if (c.target < 0) {
            EXPECT_TRUE(sent.empty()) << int(c.type) << " " << int(c.address);
            EXPECT_TRUE(updates_.empty());
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].data, Block(static_cast<std::uint8_t>(c.target), c.control, {0, 0, 254, 0}));
        if (c.stored) {
            const ResourceState& r = c.address < 64
                                         ? g_deviceModel.buses[0].masters[c.master].slaves[c.address].resources[c.resource]
                                         : g_deviceModel.buses[0].masters[c.master].resources[c.resource];
            EXPECT_EQ(r.blue.load(), 254);
        }
        ASSERT_EQ(updates_.size(), 1u);
        EXPECT_EQ(updates_[0][4], c.listValue) << int(c.control);
    }
}

TEST_F(ColourPickerTest, TheArcValueListStopsAtItsEnds)
{
    Fill(RGBW_CALLER_TIME_ENTRY, 1, 7, 0);
    CColorPickerDlg d(0);
    // The time-entry dialog starts at 100 %. A spin of -1 stays on the last entry, +1 lowers the
    // level by one percent, and at 0 % it stays at 0.
    EXPECT_EQ(d.LevelPercent(), 100);
    d.OnArcValueSpin(-1);
    EXPECT_EQ(d.ArcValueList()->currentIndex(), 100) << "past 100 % stays on the last entry";
    d.OnArcValueSpin(1);
    EXPECT_EQ(d.LevelPercent(), 99);
    d.ArcValueList()->setCurrentIndex(0);
    d.OnArcValueSpin(1);
    EXPECT_EQ(d.LevelPercent(), 0);

    // The up-down's arrows: up the next entry, down the previous one; shown with the list.
    auto* up = d.findChild<QToolButton*>(QStringLiteral("spin1052up"));
    auto* down = d.findChild<QToolButton*>(QStringLiteral("spin1052down"));
    ASSERT_NE(up, nullptr);
    ASSERT_NE(down, nullptr);
    EXPECT_TRUE(up->isVisibleTo(&d));
    // The arrows work opposite to OnArcValueSpin's sign: from 0 %, two up clicks give 2 % and one
    // down click gives 1 %.
    up->click();
    up->click();
    EXPECT_EQ(d.LevelPercent(), 2);
    down->click();
    EXPECT_EQ(d.LevelPercent(), 1);
    Fill(RGBW_CALLER_GEAR_VARIABLE, 1, 7, 0);
    CColorPickerDlg other(0);
    EXPECT_FALSE(other.findChild<QToolButton*>(QStringLiteral("spin1052up"))->isVisibleTo(&other));
}

TEST_F(ColourPickerTest, TheControlTypeDialogChangesTheByteAndSends)
{
    testlink::FakeLink link;
    g_deviceModel.buses[0].masters[1].deviceType = 0xA1;
    CColorPickerDlg d(Fill(RGBW_CALLER_PANEL, 1, 7, 0, {0, 0, 0, 0}));
    // The queued answer clears all six channel boxes, picks type 0 and confirms, which sets
    // control 0x00, changes the button text and sends once.
    platform::QueueDialogAnswer<CRGBWAF_ControlType>([](CRGBWAF_ControlType& dialog) {
        for (int channel = 0; channel < 6; ++channel)
            dialog.ChannelBox(channel)->setChecked(false);
        dialog.TypeList()->setCurrentIndex(0);
        dialog.OkButton()->click();
    });
    d.ControlTypeButton()->click();
    EXPECT_EQ(d.ControlTypeButton()->text(), QStringLiteral("Channel ..."));
    ASSERT_EQ(link.Sent().size(), 1u);
    // Picking type 2 and then cancelling leaves control 0x00 and sends nothing more.
    platform::QueueDialogAnswer<CRGBWAF_ControlType>([](CRGBWAF_ControlType& dialog) {
        dialog.TypeList()->setCurrentIndex(2);
        dialog.reject();
    });
    d.ControlTypeButton()->click();
    EXPECT_EQ(d.Control(), 0x00) << "a cancelled choice changes nothing";
    EXPECT_EQ(link.Sent().size(), 1u);
}

TEST_F(ColourPickerTest, ThePanelDestroyingItHandsNothingBack)
{
    Fill(RGBW_CALLER_PANEL, 1, 7, 0, {10, 20, 30, 40});
    // Heap-allocated because DestroyWithoutHandBack ends in a deferred delete; the posted events
    // are flushed so the guard can show the dialog is gone.
    auto* d = new CColorPickerDlg(10 | 20 << 8 | 30 << 16);
    bool ended = false;
    d->onEnded = [&] { ended = true; };
    d->show();
    QPointer<CColorPickerDlg> guard(d);
    d->DestroyWithoutHandBack();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    // onEnded is not called, and the white the opener put in the block stays at 40.
    EXPECT_FALSE(ended);
    EXPECT_EQ(g_rgbwDialogParams.white, 40);
}

}  // namespace
