// The colour-temperature dialog: its limits and starting value, the texts, the presets, the
// callers that never send, the panel's sends and what each way of closing hands back.
#include "app/DbTestSupport.h"
#include "dali/DT8Tc.h"
#include "support/FakeDaliShell.h"
#include "dali/GearVariablesRow.h"
#include "link/Purposes.h"
#include "link/core/Commands.h"
#include "link/core/Levels.h"
#include "link/model/DeviceModel.h"
#include "support/FakeLink.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <QPointer>

#include <array>
#include <vector>

namespace {

struct LimitCase {
    std::uint32_t mirek, coolest, warmest, expected;
};

// InitialTcMirek keeps a mirek that already lies inside the ordered limits; otherwise it takes
// half the width of the range, (warmest - coolest) / 2, and raises it to the lower limit when it
// falls below. So 0 and 501 are both outside 142..500, and both give 179.
TEST(TcDialogLogic, StartingMirekFollowsTheLimitsAndTheClamp)
{
    const LimitCase cases[] = {
        {0, 142, 500, 179},    // (500 - 142) / 2
        {0, 300, 500, 300},    // half the range lies below the limits: clamped
        {300, 300, 500, 300},  // on the limit stays
        {250, 142, 500, 250},
        {501, 142, 500, 179},
        {0, 500, 142, 179},    // limits stored the wrong way round
        {800, 700, 300, 300},  // (700 - 300) / 2 = 200 clamped up to the lower limit
    };
    for (const LimitCase& c : cases) {
        // OrderedTcLimits puts the smaller value first, so the reversed pair 500, 142 gives the
        // same 179 as 142, 500.
        const dali::TcLimits limits = dali::OrderedTcLimits(c.coolest, c.warmest);
        EXPECT_EQ(dali::InitialTcMirek(c.mirek, limits), c.expected) << c.mirek << " " << c.coolest << ".." << c.warmest;
    }
}

TEST(TcDialogLogic, PresetsAndTexts)
{
    // Presets turn kelvin into mirek as 1000000 / K, drop the fraction and then clamp to the
    // limits. 3500 K gives 285. 7000 K gives 142, which 153..370 raises to 153. 2000 K gives 500,
    // which 153..370 lowers to 370. TcText divides the other way, so 285 shows 3508 K, and 0
    // prints 0 K with no division.
    EXPECT_EQ(dali::PresetTcMirek(3500, {142, 500}), 285u);
    EXPECT_EQ(dali::TcText(285), QStringLiteral("285(3508K)"));
    EXPECT_EQ(dali::PresetTcMirek(7000, {142, 500}), 142u);
    EXPECT_EQ(dali::PresetTcMirek(7000, {153, 370}), 153u);
    EXPECT_EQ(dali::TcText(153), QStringLiteral("153(6535K)"));
    EXPECT_EQ(dali::PresetTcMirek(2000, {153, 370}), 370u);
    EXPECT_EQ(dali::TcText(0), QStringLiteral("0(0K)"));
    // TcLevelText takes a percentage, and 100 % is shown as arc level 254.
    EXPECT_EQ(dali::TcLevelText(100), QStringLiteral("254(100%)"));
    EXPECT_EQ(dali::TcLevelText(0), QStringLiteral("0(0%)"));
}

// The database, the device model and g_tcDialogParams are all global, so the fixture resets them
// before and after each test.
class TcDialogTest : public dbtest::DbTest {
protected:
    void SetUp() override
    {
        dbtest::DbTest::SetUp();
        // The fake shell reports that an output list exists. It records each resource-value update
        // as bus, master, slave, resource and value, so a test can check which rows the panel path
        // refreshed.
        daliShell_.outputListExists = [] { return true; };
        daliShell_.updateResourceValue = [this](int b, int m, int s, int r, int v) {
            updates_.push_back({b, m, s, r, v});
        };
        ResetDeviceModelState();
        g_tcDialogParams = TcDialogParams{};
    }
    void TearDown() override
    {
        ResetDeviceModelState();
        g_tcDialogParams = TcDialogParams{};
        dbtest::DbTest::TearDown();
    }
    // Fills the globals that the dialog reads when it is built, so it must run before the CDT8Tc
    // is constructed. The resource name, for example B0M1A7R0, starts the dialog's log lines.
    static void Fill(int caller, std::uint8_t bus, std::uint8_t master, std::uint8_t gear, std::uint8_t resource,
                     std::uint8_t arc, std::uint32_t mirek)
    {
        TcDialogParams& p = g_tcDialogParams;
        p.bus = bus;
        p.master = master;
        p.gear = gear;
        p.resource = resource;
        p.resourceName = QStringLiteral("B%1M%2A%3R%4").arg(bus).arg(master).arg(gear).arg(resource);
        p.callerId = caller;
        p.arcLevel = arc;
        p.mirek = mirek;
    }
    // Stores Coolest and Warmest for one gear row. A gear below 64 is keyed by its B..M..A.. id
    // and kind 3; any other gear is keyed by the controller's B..M.. id and kind 2. EnsureGearRow
    // must succeed before a variable can be set.
    static void Limits(std::uint8_t bus, std::uint8_t master, std::uint8_t gear, std::uint8_t resource, int coolest,
                       int warmest)
    {
        const QString id = gear < 64 ? QStringLiteral("B%1M%2A%3").arg(bus).arg(master).arg(gear)
                                     : QStringLiteral("B%1M%2").arg(bus).arg(master);
        const dali::GearRowKey key{bus, master, gear, resource, id, static_cast<std::uint8_t>(gear < 64 ? 3 : 2)};
        ASSERT_TRUE(dali::EnsureGearRow(key));
        ASSERT_TRUE(dali::SetGearVariable(key, QStringLiteral("Coolest"), coolest));
        ASSERT_TRUE(dali::SetGearVariable(key, QStringLiteral("Warmest"), warmest));
    }
    // Reads a line edit by object name: in these tests edit1402 holds the mirek text and edit1404
    // holds the level text.
    static QString Text(CDT8Tc& d, const char* name) { return d.findChild<QLineEdit*>(name)->text(); }

    using Update = std::array<int, 5>;  // bus, master, slave, resource, value
    std::vector<Update> updates_;
    testshell::FakeDaliShell daliShell_;
};

TEST_F(TcDialogTest, OpensWithTheStoredLimitsAndClampsPresets)
{
    Limits(0, 1, 4, 0, 153, 370);
    Fill(TC_CALLER_TIME_ENTRY, 0, 1, 4, 0, 255, 250);
    CDT8Tc d;
    EXPECT_EQ(d.Limits().coolest, 153u);
    EXPECT_EQ(d.Limits().warmest, 370u);
    EXPECT_EQ(d.TcSlider()->minimum(), 153);
    EXPECT_EQ(d.TcSlider()->maximum(), 370);
    // The colour-temperature slider runs the other way round: its value is coolest + warmest -
    // mirek, here 153 + 370 - 250 = 273.
    EXPECT_EQ(d.TcSlider()->value(), 153 + 370 - 250);
    EXPECT_EQ(Text(d, "edit1404"), QStringLiteral("254(100%)")) << "255 counts as 254";
    // The level slider is reversed too: 100 % sits at position 0, so a move to 40 later means 60
    // %.
    EXPECT_EQ(d.LevelSlider()->value(), 0);
    // Preset button 10 lands on the coolest stored limit, 153.
    d.PresetButton(10)->click();
    EXPECT_EQ(Text(d, "edit1402"), QStringLiteral("153(6535K)"));
    EXPECT_EQ(d.PresetButton(3)->text(), QStringLiteral("3500K"));
    // The eleven push buttons are the presets 0..10; the dialog has no other push button.
    EXPECT_EQ(d.findChildren<QPushButton*>().size(), 11);
}

TEST_F(TcDialogTest, DefaultLimitsAndTheMendedStart)
{
    // Gear 5 has no stored row, so the default limits 142..500 apply and a mirek of 0 starts at
    // 179.
    Fill(TC_CALLER_TIME_ENTRY, 0, 1, 5, 0, 254, 0);
    {
        CDT8Tc d;
        EXPECT_EQ(d.Mirek(), 179u);
        d.PresetButton(3)->click();
        EXPECT_EQ(Text(d, "edit1402"), QStringLiteral("285(3508K)"));
    }
    // With limits 300..500 the half width is (500 - 300) / 2 = 100, which lies below the lower
    // limit. The start therefore becomes 300, shown as 1000000 / 300 = 3333 K.
    Limits(0, 1, 6, 0, 300, 500);
    Fill(TC_CALLER_TIME_ENTRY, 0, 1, 6, 0, 254, 0);
    CDT8Tc d;
    EXPECT_EQ(d.Mirek(), 300u);
    EXPECT_EQ(Text(d, "edit1402"), QStringLiteral("300(3333K)"));
}

TEST_F(TcDialogTest, ModalCallersNeverSendAndOnlyTheCloseBoxHandsBack)
{
    // The same checks run for each modal caller: neither Esc nor the close box sends anything or
    // updates a resource, and the globals change only when the close box ends the dialog.
    for (int caller : {TC_CALLER_TIME_ENTRY, TC_CALLER_LINK_EDITOR, TC_CALLER_GEAR_VARIABLE}) {
        testlink::FakeLink link;
        g_deviceModel.buses[0].masters[1].deviceType = 0xA1;
        Fill(caller, 0, 1, 7, 0, 254, 250);
        {
            CDT8Tc d;
            d.show();
            d.PresetButton(0)->click();
            d.OnTcMoving(200);
            d.OnTcMoved();
            d.OnLevelMoving(50);
            d.OnLevelMoved();
            // Every move above is dropped: after Esc, g_tcDialogParams keeps mirek 250 and level
            // 254.
            d.reject();  // Esc
            EXPECT_FALSE(d.ValuesHandedBack());
            EXPECT_EQ(d.result(), QDialog::Rejected);
        }
        EXPECT_EQ(g_tcDialogParams.mirek, 250u) << caller;
        EXPECT_EQ(g_tcDialogParams.arcLevel, 254);
        {
            CDT8Tc d;
            d.show();
            d.PresetButton(4)->click();  // 4000 K = 250 mirek
            d.OnLevelMoving(50);
            // The close box writes back the dialog's current values. Preset 4 gives mirek 250, and
            // level position 50 means 50 %, stored as g_percentToArc[50].
            d.close();  // the close box
            EXPECT_TRUE(d.ValuesHandedBack());
        }
        EXPECT_EQ(g_tcDialogParams.mirek, 250u);
        EXPECT_EQ(g_tcDialogParams.arcLevel, g_percentToArc[50]);
        EXPECT_TRUE(link.Sent().empty()) << caller;
        EXPECT_TRUE(updates_.empty());
    }
}

TEST_F(TcDialogTest, ThePanelsDialogSendsEachChangeAndStoresIt)
{
    testlink::FakeLink link;
    g_deviceModel.buses[0].masters[1].deviceType = 0xA1;
    g_deviceModel.buses[0].masters[1].slaves[7].resources[0].level.store(0x1C8);
    // With the panel as caller, the dialog acts on each change at once instead of waiting for it
    // to close.
    Fill(TC_CALLER_PANEL, 0, 1, 7, 0, 200, 300);
    auto* d = new CDT8Tc;
    std::vector<int> levels;
    bool ended = false;
    d->onBrightnessMoved = [&](std::uint8_t arc, std::uint8_t) { levels.push_back(arc); };
    d->onEnded = [&] { ended = true; };
    d->show();
    // One preset click sends exactly one register write. Its bytes equal Dt8TcBlock(7, 250) from
    // the conventions tests, and it awaits a reply. The click also stores 250 in the model and
    // refreshes the resource row once.
    d->PresetButton(4)->click();
    const auto sent = link.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, CMD_WRITE_GEAR_REGISTERS);
    EXPECT_EQ(sent[0].purpose, PURPOSE_DT8_TC);
    EXPECT_EQ(sent[0].data, (std::vector<std::uint8_t>{7, 114, 0, 8, 16, 0, 0x20, 0, 250, 0, 255, 0, 255, 0, 255, 0,
                                                      255, 0, 255, 0, 0xE2}));
    EXPECT_EQ(sent[0].log, "B0M1A7R0 Dimming colour temperature Tc to 4000K ...  ");
    EXPECT_GT(sent[0].timeoutMs, 0);
    EXPECT_EQ(g_deviceModel.buses[0].masters[1].slaves[7].resources[0].colourTemperature.load(), 250);
    EXPECT_EQ(updates_, (std::vector<Update>{{0, 1, 7, 0, 0xC8}}));
    d->OnTcMoving(180);
    EXPECT_EQ(link.Sent().size(), 1u) << "moving only shows";
    d->OnTcMoved();
    EXPECT_EQ(link.Sent().size(), 2u);
    // Position 40 on the reversed level slider is 60 %. The brightness leaves only through
    // onBrightnessMoved, as g_percentToArc[60], and never through the link.
    d->OnLevelMoving(40);  // 60 %
    d->OnLevelMoved();
    EXPECT_EQ(levels, std::vector<int>{int(g_percentToArc[60])});
    EXPECT_EQ(link.Sent().size(), 2u) << "the brightness goes through the panel";
    // Closing runs onEnded. The posted deferred deletes are then flushed before the fixture tears
    // down.
    d->close();
    EXPECT_TRUE(ended);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(TcDialogTest, TargetsOfAControllersResource)
{
    // One controller resource: its device type, master and resource number, the expected first
    // data byte, and the expected timeout.
    struct Case {
        std::uint8_t type, master, resource;
        std::vector<std::uint8_t> targets;  // empty: nothing sent
        int timeout;                         // -1: positive
    };
    const Case cases[] = {
        {0xB2, 1, 5, {}, 0},
        {0xA1, 1, 5, {66}, -1},
        {0xB1, 1, 20, {80}, -1},
        {0xA1, 40, 5, {66}, 0},  // a bus controller's resource: no reply awaited
    };
    // Gear 255 means the controller's own resource, so the target comes from TargetByMasterType.
    // For 0xB2 there is no target, so nothing is sent or stored. For 0xA1, resource 5 gives 64 + 5
    // - 3 = 66. For 0xB1, resource 20 lies outside 3..18 and gives 80.
    for (const Case& c : cases) {
        ResetDeviceModelState();
        updates_.clear();
        testlink::FakeLink link;
        // A master number at or above MASTER_COUNT stands for the bus controller, whose device
        // type is kept on the bus.
        if (c.master < MASTER_COUNT)
            g_deviceModel.buses[0].masters[c.master].deviceType = c.type;
        else
            g_deviceModel.buses[0].deviceType = c.type;
        Fill(TC_CALLER_PANEL, 0, c.master, 255, c.resource, 254, 250);
        CDT8Tc d;
        // The preset click and the slider release send two writes, and the model stores 333, the
        // mirek that preset 2 gives.
        d.PresetButton(2)->click();
        d.OnTcMoved();
        const auto sent = link.Sent();
        if (c.targets.empty()) {
            EXPECT_TRUE(sent.empty()) << int(c.type);
            EXPECT_TRUE(updates_.empty());
            EXPECT_EQ(g_deviceModel.buses[0].masters[c.master].resources[c.resource].colourTemperature.load(), 0);
            continue;
        }
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0].data[0], c.targets[0]);
        // For the bus controller's resource no reply is awaited and " Send OK." is already in the
        // log. The model is not stored, and the list is refreshed once per send.
        if (c.timeout == 0) {
            EXPECT_EQ(sent[0].timeoutMs, 0);
            EXPECT_NE(sent[0].log.find(" Send OK."), std::string::npos);
            EXPECT_EQ(updates_, (std::vector<Update>{{0, 40, 255, 5, 254}, {0, 40, 255, 5, 254}}))
                << "a bus controller's resource is not stored; the list is refreshed with 254";
        } else {
            EXPECT_GT(sent[0].timeoutMs, 0);
            EXPECT_EQ(g_deviceModel.buses[0].masters[c.master].resources[c.resource].colourTemperature.load(), 333);
        }
    }
}

// DestroyWithoutHandBack deletes the dialog through a posted delete, so the QPointer is null once
// those deletes are flushed. It neither runs onEnded nor writes the mirek back, so 300 stays.
TEST_F(TcDialogTest, ThePanelDestroyingItHandsNothingBack)
{
    testlink::FakeLink link;
    Fill(TC_CALLER_PANEL, 0, 1, 7, 0, 254, 300);
    auto* d = new CDT8Tc;
    bool ended = false;
    d->onEnded = [&] { ended = true; };
    d->show();
    QPointer<CDT8Tc> guard(d);
    d->DestroyWithoutHandBack();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_FALSE(ended);
    EXPECT_EQ(g_tcDialogParams.mirek, 300u);
}

}  // namespace
