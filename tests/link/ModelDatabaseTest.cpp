// The model against the project database: a reported version reaches MachineTab, and the
// resource names of event lines come from the database's lookup of the model.
#include "ModelTestSupport.h"

namespace {

// Each test opens a fresh project database in a temporary folder. The model's presence lookup is
// installed on the database side.
class ModelDatabaseTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        folder_.MakeDatabase();
        theApp.basePath = folder_.Path();
        ASSERT_EQ(g_connection.Open(folder_.DatabasePath(), dbtest::KEY), db::OpenStatus::Ok);
        // The program's store and names.
        shell_->storeVersion = nullptr;
        shell_->resourceName = nullptr;
        theApp.ResetDeviceModel();  // installs the model's presence lookup
    }
    void TearDown() override
    {
        // The connection is closed before basePath is cleared. Any remaining boxes are drained so
        // they do not leak into the next test.
        g_connection.Close();
        theApp.basePath.clear();
        platform::TakeShownMessageBoxes();
        ModelTest::TearDown();
    }

    static QString Version(const char* ctrId)
    {
        db::Recordset rs;
        if (!rs.Open(QStringLiteral("SELECT CtrlVersion FROM MachineTab WHERE CtrId=?"), {ctrId}) || rs.IsEOF())
            return QStringLiteral("<none>");
        return rs.GetString(0);
    }

    dbtest::ProgramFolder folder_;
};

TEST_F(ModelDatabaseTest, StartupReportWithNewVersionUpdatesCtrlVersion)
{
    ASSERT_EQ(theApp.ExecuteSql(QStringLiteral("INSERT INTO MachineTab (CtrId, CtrlVersion) VALUES (?, ?)"),
                                {"B1M3", "05"}),
              1);
    ASSERT_EQ(theApp.ExecuteSql(QStringLiteral("INSERT INTO MachineTab (CtrId, CtrlVersion) VALUES (?, ?)"),
                                {"B1", "05"}),
              1);
    AddBus(1, QStringLiteral("Gate"));
    AddMaster(1, 3, QStringLiteral("Hall"));
    g_deviceModel.buses[1].masters[3].version = 5;

    // A report with the version already held (5) comes first. Only the later report with 7 changes
    // anything.
    auto same = MakeReport(1, 3, CMD_STARTUP_REPORT, {0, 5, 0x80});
    OnStartupReport(same.reply);
    auto report = MakeReport(1, 3, CMD_STARTUP_REPORT, {0, 7, 0x80});
    OnStartupReport(report.reply);

    // The master's row takes the new version as two digits. The bus row B1 keeps "05".
    EXPECT_EQ(Version("B1M3"),
              QStringLiteral("07"));
    EXPECT_EQ(Version("B1"),
              QStringLiteral("05"));
    EXPECT_EQ(g_deviceModel.buses[1].masters[3].version, 7);
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());
}

TEST_F(ModelDatabaseTest, PresenceLookupFollowsTheModel)
{
    AddMaster(2, 4, QStringLiteral("Hall"));
    g_deviceModel.buses[2].masters[4].deviceType = 0xA1;
    AddSlave(2, 4, 9, QStringLiteral("Lamp"));
    g_deviceModel.buses[2].masters[4].slaves[9].deviceType = 0x11;
    // Presence is read from g_deviceModel. The master is found with 64 and 2, its slave with 9 and
    // 3.
    const db::DevicePresence master = db::LookUpDevicePresence(2, 4, 64, 2);
    EXPECT_TRUE(master.present);
    EXPECT_EQ(master.deviceType, 0xA1);
    const db::DevicePresence gear = db::LookUpDevicePresence(2, 4, 9, 3);
    EXPECT_TRUE(gear.present);
    EXPECT_EQ(gear.deviceType, 0x11);
    // The bus controller, bus 40, and the master looked up with 3 are all reported absent.
    EXPECT_FALSE(db::LookUpDevicePresence(2, DEVICE_BUS_CONTROLLER, 64, 1).present);
    EXPECT_FALSE(db::LookUpDevicePresence(40, 4, 9, 3).present);
    EXPECT_FALSE(db::LookUpDevicePresence(2, 4, 64, 3).present);
}

} // namespace
