// The four unsolicited reports: start-up (0x34), gear presence (0x35), resource event
// (0x3A) and resource values (0x37).
#include "ModelTestSupport.h"

namespace {

// Bus 1 with controller 3 and its gear 10 in the project. Controller 3 is set online before each
// test, while the gear starts offline on the recheck countdown.
class ModelReportsTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        AddBus(1, QStringLiteral("Gate"));
        AddMaster(1, 3, QStringLiteral("Hall"));
        AddSlave(1, 3, 10, QStringLiteral("Lamp"));
        g_deviceModel.buses[1].masters[3].status = 0;
    }

    // Returns a reference to gear 10, so tests can read and set its state directly.
    SlaveState& Gear() { return g_deviceModel.buses[1].masters[3].slaves[10]; }
};

// ---- 0x34 ----

TEST_F(ModelReportsTest, StartupReportWithNewVersionUpdatesDatabaseAndModelOnce)
{
    // Data bytes: the second is the version and the third the kind. Sent twice, the same version
    // reaches the database once.
    auto r = MakeReport(1, 3, CMD_STARTUP_REPORT, {0, 7, 0x80});
    OnStartupReport(r.reply);
    OnStartupReport(r.reply);
    ASSERT_EQ(versions_.size(), 1u);
    EXPECT_EQ(versions_[0].first, QStringLiteral("B1M3"));
    // A controller's version is written with two digits, 7 as "07"; the bus version below is
    // written as 123.
    EXPECT_EQ(versions_[0].second, QStringLiteral("07"));
    EXPECT_EQ(g_deviceModel.buses[1].masters[3].version, 7);

    auto bus = MakeReport(1, DEVICE_BUS_CONTROLLER, CMD_STARTUP_REPORT, {0, 123, 0});
    OnStartupReport(bus.reply);
    ASSERT_EQ(versions_.size(), 2u);
    EXPECT_EQ(versions_[1], (std::pair<QString, QString>{QStringLiteral("B1"), QStringLiteral("123")}));
    EXPECT_EQ(g_deviceModel.buses[1].version, 123);
    // Three row refreshes for three accepted reports: the repeat refreshes its row even though the
    // version is unchanged.
    EXPECT_EQ(rowRefreshes_, 3);
}

TEST_F(ModelReportsTest, StartupReportLinesByKind)
{
    const struct {
        int device;
        std::uint8_t kind;
        const char* line;  // null: no line
    } cases[] = {
        {3, 0x80, "B1M3 Hall Reset."},
        {DEVICE_BUS_CONTROLLER, 0x80, "B1 Gate Reset."},
        {DEVICE_BUS_CONTROLLER, 0xC0, "B1 Gate Upgrade success.."},
        {3, 0xC0, "B1M3 Hall Upgrade success."},
        {3, 0x00, nullptr},
        {3, 0x81, nullptr},
    };
    for (const auto& c : cases) {
        // Only kinds 0x80 and 0xC0 give a line. 0x81 gives none, so the whole kind byte must
        // match, not just its top bit.
        auto r = MakeReport(1, c.device, CMD_STARTUP_REPORT, {0, 0, c.kind});
        OnStartupReport(r.reply);
        const auto log = TakeLog();
        if (!c.line) {
            EXPECT_TRUE(log.empty()) << int(c.kind);
            continue;
        }
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].line, QString::fromUtf8(c.line));
        // Start-up lines are white and shown.
        EXPECT_EQ(log[0].back, LOG_WHITE);
        EXPECT_EQ(log[0].show, 1);
    }
}

TEST_F(ModelReportsTest, StartupReportFromOutsideTheProjectOrTooShortIsIgnored)
{
    const struct {
        int bus, device;
        std::vector<std::uint8_t> data;
    } cases[] = {
        {1, 3, {0, 9}},                      // shorter than 3 data bytes
        {1, 3, {}},
        {1, 4, {0, 9, 0x80}},                // controller not in the project
        {2, DEVICE_BUS_CONTROLLER, {0, 9, 0x80}},  // bus not configured
        {1, 40, {0, 9, 0x80}},               // neither a controller nor the bus controller
        {32, 3, {0, 9, 0x80}},
    };
    // Each case is dropped before any effect: no version, line or row refresh, and controller 3
    // keeps version 0.
    for (const auto& c : cases) {
        auto r = MakeReport(c.bus, c.device, CMD_STARTUP_REPORT, c.data);
        OnStartupReport(r.reply);
    }
    EXPECT_TRUE(versions_.empty());
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_EQ(rowRefreshes_, 0);
    EXPECT_EQ(g_deviceModel.buses[1].masters[3].version, 0);
}

// ---- 0x35 ----

TEST_F(ModelReportsTest, PresenceReportSetsAndKeepsTheFailureClass)
{
    // Data: first gear, entry count, then three bytes per entry. Gear 10's status becomes 0x02
    // from the entry's last byte; the middle byte 0x10 does not appear in it. The online line uses
    // the name only.
    auto back = MakeReport(1, 3, CMD_GEAR_PRESENCE_REPORT, {10, 1, 0x00, 0x10, 0x02});
    OnSlavePresenceReport(back.reply);
    EXPECT_EQ(TakeLogTexts(), std::vector<QString>{QStringLiteral("B1M3A10 Lamp online.")});
    EXPECT_EQ(Gear().status, 0x02);
    EXPECT_EQ(Gear().liveCountdown, LIVENESS_FRESH);

    // A zero last byte leaves the stored class as it was, and the gear is already online, so there
    // is no line.
    auto fine = MakeReport(1, 3, CMD_GEAR_PRESENCE_REPORT, {10, 1, 0x00, 0x10, 0x00});
    OnSlavePresenceReport(fine.reply);
    EXPECT_EQ(Gear().status, 0x02);  // kept
    EXPECT_TRUE(TakeLog().empty());   // already online

    // Offline and back with another class: the classes add up.
    auto gone = MakeReport(1, 3, CMD_GEAR_PRESENCE_REPORT, {10, 1, 0xFF, 0xFF, 0xFF});
    OnSlavePresenceReport(gone.reply);
    // Back online with class 0x01, which is ORed with the kept 0x02 to give 0x03; going offline
    // did not clear the class.
    auto lamp = MakeReport(1, 3, CMD_GEAR_PRESENCE_REPORT, {10, 1, 0x00, 0x00, 0x01});
    OnSlavePresenceReport(lamp.reply);
    EXPECT_EQ(Gear().status, 0x03);
    EXPECT_EQ(TakeLogTexts(), (std::vector<QString>{QStringLiteral("B1M3A10 Lamp offline."),
                                                    QStringLiteral("B1M3A10 Lamp online.")}));
}

TEST_F(ModelReportsTest, PresenceReportOfflineEntries)
{
    // The gear is online with a countdown in progress, so the offline change is visible.
    Gear().status = 0;
    Gear().liveCountdown = 5;
    // Any one 0xFF byte marks the gear absent.
    auto r = MakeReport(1, 3, CMD_GEAR_PRESENCE_REPORT, {10, 1, 0x00, 0xFF, 0x00});
    OnSlavePresenceReport(r.reply);
    const auto log = TakeLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].line, QStringLiteral("B1M3A10 Lamp offline."));  // name only
    EXPECT_EQ(log[0].back, LOG_RED);
    EXPECT_EQ(log[0].show, 1);
    // An absent entry also zeroes the countdown.
    EXPECT_EQ(Gear().liveCountdown, 0);
    EXPECT_TRUE(Gear().IsOffline());

    // Already offline: nothing changes, nothing is logged.
    OnSlavePresenceReport(r.reply);
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_EQ(rowRefreshes_, 2);
}

TEST_F(ModelReportsTest, PresenceReportEntriesBeyondDataOrModelAreSkipped)
{
    AddSlave(1, 3, 62, QStringLiteral("A"));
    AddSlave(1, 3, 63, QStringLiteral("B"));
    // first 62, five entries claimed, only two and a half held: 62, 63 taken, then the cut.
    auto r = MakeReport(1, 3, CMD_GEAR_PRESENCE_REPORT, {62, 5, 0, 0, 0, 0, 0, 0, 0, 0});
    OnSlavePresenceReport(r.reply);
    EXPECT_EQ(TakeLogTexts(), (std::vector<QString>{QStringLiteral("B1M3A62 A online."),
                                                    QStringLiteral("B1M3A63 B online.")}));
    // One row refresh for each entry taken.
    EXPECT_EQ(rowRefreshes_, 2);

    // Addresses at 64 and above are skipped; the count runs on.
    auto high = MakeReport(1, 3, CMD_GEAR_PRESENCE_REPORT, {63, 3, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0});
    OnSlavePresenceReport(high.reply);
    EXPECT_EQ(TakeLogTexts(), std::vector<QString>{QStringLiteral("B1M3A63 B offline.")});
}

TEST_F(ModelReportsTest, PresenceReportIgnoredWhenShortFromBusControllerOrForAbsentGear)
{
    const struct {
        int bus, device;
        std::vector<std::uint8_t> data;
    } cases[] = {
        {1, 3, {10}},
        {1, DEVICE_BUS_CONTROLLER, {10, 1, 0, 0, 0}},
        {32, 3, {10, 1, 0, 0, 0}},
        {1, 3, {11, 1, 0, 0, 0}},  // gear 11 is not in the project
    };
    // Each report is dropped: too short, from the bus controller, from a bus past the model, or
    // naming a gear not in the project.
    for (const auto& c : cases) {
        auto r = MakeReport(c.bus, c.device, CMD_GEAR_PRESENCE_REPORT, c.data);
        OnSlavePresenceReport(r.reply);
    }
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_TRUE(Gear().IsOffline());
    // Gear 11 is untouched and keeps the recheck countdown.
    EXPECT_EQ(g_deviceModel.buses[1].masters[3].slaves[11].liveCountdown, LIVENESS_RECHECK);
}

// ---- 0x3A ----

class ModelEventReportTest : public ModelReportsTest {
protected:
    // Gives each device a type and writes the two catalogues. Each DEV section maps a resource
    // number to a name and a kind, and the Motion section maps event 3 to Occupied, used by the
    // gear's resource 1.
    void SetUp() override
    {
        ModelReportsTest::SetUp();
        g_deviceModel.buses[1].deviceType = 0xB2;
        g_deviceModel.buses[1].masters[3].deviceType = 0xA1;
        Gear().deviceType = 0x11;
        Write("DeviceType.ini",
              "[DEV-B2]\nR4=Bus input|Button|x\n[DEV-A1]\nR2=Own|Relay|\n[DEV-11]\nR1=Sensor|Motion|y\n");
        Write("ResourceEvent-En.ini", "[Motion]\nEVENT3=3|Occupied\n");
    }
};

TEST_F(ModelEventReportTest, LoggedOnlyWithInputLoggingButAlwaysPassedToBothLists)
{
    // Gear 10, resource 1, event 3, with the value read high byte first from the last two bytes:
    // 0x01 * 256 + 0x02 = 258.
    auto r = MakeReport(1, 3, CMD_RESOURCE_EVENT_REPORT, {10, 1, 3, 0x01, 0x02});
    OnResourceEventReport(r.reply);
    EXPECT_TRUE(TakeLog().empty());
    // Each event reaches both lists, flagged true and false, whether or not it is logged.
    const std::vector<ResourceUpdate> expected{{true, 1, 3, 10, 1, 258}, {false, 1, 3, 10, 1, 258}};
    EXPECT_EQ(updates_, expected);

    logInputEvents_ = true;
    updates_.clear();
    OnResourceEventReport(r.reply);
    const auto log = TakeLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].line, QStringLiteral("B1M3A10R1 Res1.3.10.1  Occupied  Value=258"));
    EXPECT_EQ(log[0].back, LOG_WHITE);
    // Event lines are logged with show 0, unlike the start-up and liveness lines.
    EXPECT_EQ(log[0].show, 0);
    EXPECT_EQ(updates_, expected);
}

TEST_F(ModelEventReportTest, LineFormsOfBusControllerControllerAndGearResources)
{
    logInputEvents_ = true;
    const struct {
        int device;
        std::vector<std::uint8_t> data;
        const char* line;
    } cases[] = {
        {DEVICE_BUS_CONTROLLER, {0, 4, 1, 0, 5}, "B1R4 Res1.126.64.4  Button  Value=5"},
        {3, {64, 2, 1, 0xFF, 0xFF}, "B1M3R2 Res1.3.64.2  Relay  Value=65535"},
        {3, {200, 2, 1, 0, 0}, "B1M3R2 Res1.3.64.2  Relay  Value=0"},
        {3, {10, 1, 3, 0, 1}, "B1M3A10R1 Res1.3.10.1  Occupied  Value=1"},
        {3, {10, 1, 9, 0, 1}, "B1M3A10R1 Res1.3.10.1    Value=1"},  // event not in the catalogue
    };
    // Bus controller and controller resources print the resource kind (Button, Relay), where gear
    // resources print the event name. A first byte of 64 or more means the controller's own
    // resource, shown as slot 64 with no A part. 0xFFFF prints as 65535. An event missing from the
    // catalogue leaves an empty name.
    for (const auto& c : cases) {
        auto r = MakeReport(1, c.device, CMD_RESOURCE_EVENT_REPORT, c.data);
        OnResourceEventReport(r.reply);
        EXPECT_EQ(TakeLogTexts(), std::vector<QString>{QString::fromUtf8(c.line)});
    }
}

TEST_F(ModelEventReportTest, ShortOrOutsideTheProjectIgnored)
{
    logInputEvents_ = true;
    const struct {
        int bus, device;
        std::vector<std::uint8_t> data;
    } cases[] = {
        {1, 3, {10, 1, 3, 0}},                     // shorter than 5
        {1, 4, {10, 1, 3, 0, 1}},                  // controller not present
        {2, DEVICE_BUS_CONTROLLER, {0, 1, 3, 0, 1}},  // bus not configured
        {40, 3, {10, 1, 3, 0, 1}},
    };
    // Each case is dropped before it reaches either list or the log.
    for (const auto& c : cases) {
        auto r = MakeReport(c.bus, c.device, CMD_RESOURCE_EVENT_REPORT, c.data);
        OnResourceEventReport(r.reply);
    }
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_TRUE(updates_.empty());
}

// ---- 0x37 ----

TEST_F(ModelReportsTest, ValuesReportPassesEveryWholeGroupWithoutPresenceCheck)
{
    // 12 bytes: two groups, the last two bytes ignored; controller 9 is not in the project.
    auto r = MakeReport(1, 9, CMD_RESOURCE_VALUES_REPORT,
                        {5, 2, 0xEE, 0x00, 0x10, 64, 7, 0xEE, 0x12, 0x34, 0x99, 0x99});
    // Groups of five bytes: slot, resource, a byte not used in the value, then the value high byte
    // first, so 0x00 0x10 gives 16 and 0x12 0x34 gives 0x1234.
    OnResourceValuesReport(r.reply);
    const std::vector<ResourceUpdate> expected{{true, 1, 9, 5, 2, 16},
                                               {false, 1, 9, 5, 2, 16},
                                               {true, 1, 9, 64, 7, 0x1234},
                                               {false, 1, 9, 64, 7, 0x1234}};
    EXPECT_EQ(updates_, expected);
    // Value reports are not logged and need no presence check, since controller 9 is not in the
    // project.
    EXPECT_TRUE(TakeLog().empty());

    updates_.clear();
    // A bus past the model, or fewer than five bytes, gives nothing.
    auto far = MakeReport(32, 9, CMD_RESOURCE_VALUES_REPORT, {5, 2, 0, 0, 1});
    OnResourceValuesReport(far.reply);
    auto tiny = MakeReport(1, 9, CMD_RESOURCE_VALUES_REPORT, {5, 2, 0, 0});
    OnResourceValuesReport(tiny.reply);
    EXPECT_TRUE(updates_.empty());
}

} // namespace
