// The controller scan against the simulated installation over the live link: answers spread
// over the scan window with other requests between them, known controllers at and away from
// their stored numbers, new ones numbered, types and versions read, and the serial write.
#include "app/DbTestSupport.h"
#include "common/controls/XListctrl.h"
#include "devices/DeviceWindowsOpen.h"
#include "devices/mastscan/MasterScanLogic.h"
#include "devices/mastscan/ScanMaster.h"
#include "link/DeviceLink.h"
#include "link/LiveLinkFixture.h"
#include "link/Purposes.h"
#include "link/ReplyEvents.h"
#include "link/core/Commands.h"
#include "link/model/DeviceModel.h"
#include "support/FakeDeviceShell.h"
#include "support/LiveSimFixture.h"
#include "link/timers/LinkTimers.h"
#include "tools/devsim/Simulator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTest>

#include <map>
#include <memory>

namespace {

const char* const kScenario = R"({
  "name": "controller scan",
  "paceMs": 5,
  "gateways": [
    {"address": "127.0.0.3", "bus": 1, "version": 12,
     "controllers": [
       {"address": 0, "deviceType": "0xA1", "version": 7, "serial": "0x0A0001"},
       {"address": 5, "deviceType": "0xA1", "version": 8, "serial": "0x0A0002", "scanAnswerMs": 300},
       {"address": 9, "deviceType": "0xA2", "version": 3, "serial": "0x0A0003", "scanAnswerMs": 600},
       {"address": 10, "deviceType": "0xA2", "version": 4, "serial": "0x0A0004", "scanAnswerMs": 900}
     ]}
  ]
})";

class MasterScanSimTest : public LinkFolderTest {
protected:
    virtual const char* ScenarioText() const { return kScenario; }

    void SetUp() override
    {
        LinkFolderTest::SetUp();
        db_.MakeDatabase();
        ASSERT_EQ(g_connection.Open(db_.DatabasePath(), dbtest::KEY), db::OpenStatus::Ok);
        for (const char* row : {"B1M0|0|A1|07|0A0001", "B1M3|3|A1|08|0A0002"}) {
            const QStringList f = QString::fromLatin1(row).split('|');
            ASSERT_TRUE(g_connection.Execute(
                QStringLiteral("INSERT INTO MachineTab (BusId,MasterId,SlaveId,CtrId,CtrlModel,CtrlVersion,CtrlTree,"
                               "CtrlName,CtrlMAC) VALUES (1,?,255,?,?,?,2,'Known',?)"),
                {f[1].toInt(), f[0], f[2], f[3], f[4]}));
        }
        std::string error;
        auto scenario = devsim::ParseScenario(ScenarioText(), &error);
        ASSERT_TRUE(scenario) << error;
        sim_ = std::make_unique<devsim::Simulator>(*scenario);
        ASSERT_TRUE(sim_->Start(0, &error)) << error;
        WriteLoopbackSettings(FreeLoopbackPort(), sim_->Port());
        SetGateway(1, sim_->Port(), "127.0.0.3");
        StartSenderThread();
        ASSERT_EQ(OpenPort(0), 1);
        SetDeviceLink(&LiveDeviceLink());
        g_comTimeout = 300;
        CScanMaster::tickMs = 20;  // a scan window of 94 ticks: about 1.9 s
        // Bus 1 the only bus the scan offers, whatever another test left in the model.
        ResetDeviceModelState();
        g_deviceModel.buses[1].flags.fetch_or(FLAG_PRESENT);
        platform::SetMessageBoxScripted(true);
    }
    void TearDown() override
    {
        dialog_.reset();
        DeviceWindowsOpen().scanMaster = nullptr;
        CScanMaster::tickMs = 100;
        SetDeviceLink(nullptr);
        LinkFolderTest::TearDown();
        sim_->Stop();
        g_connection.Close();
        ResetDeviceModelState();
    }

    QString Cell(int row, int column) const { return dialog_->list->GetItemText(row, column); }

    dbtest::ProgramFolder db_;
    std::unique_ptr<devsim::Simulator> sim_;
    std::unique_ptr<CScanMaster> dialog_;
};

TEST_F(MasterScanSimTest, AnswersSpreadOverTheWindowWithOtherRequestsBetweenThem)
{
    int versionReplies = 0;
    PurposeRegistration reads = RegisterPurpose(PURPOSE_DEVICE_LIST, [&](ReplyRecord* r) {
        if (r->command == CMD_READ_VERSION)
            ++versionReplies;
    });
    dialog_ = std::make_unique<CScanMaster>();
    DeviceWindowsOpen().scanMaster = dialog_.get();
    ASSERT_EQ(dialog_->busCombo->currentText(), "B1");
    dialog_->OnScan();
    ASSERT_TRUE(dialog_->Scanning());
    // A broadcast after the first answer, a request awaiting its reply after the second.
    ASSERT_TRUE(PumpUntil([] { return g_masterScanCount.load() >= 1; }, 10000));
    BroadcastResourceReportRequest();
    ASSERT_TRUE(PumpUntil([] { return g_masterScanCount.load() >= 2; }, 10000));
    Link().Send(MakeRequest(1, 0x0100, CMD_READ_VERSION, {}, PURPOSE_DEVICE_LIST, 300));
    ASSERT_TRUE(PumpUntil([this] { return !dialog_->Scanning(); }, 30000));

    EXPECT_EQ(g_masterScanCount.load(), 4);
    EXPECT_EQ(versionReplies, 1);
    for (const LoggedLine& line : host_.Output())
        EXPECT_FALSE(line.text.contains("Timeout.")) << line.text.toStdString();
    ASSERT_EQ(dialog_->list->GetItemCount(), 4);
    struct Expected {
        const char* id;
        const char* mac;
        const char* version;
        const char* status;
        const char* type;
    } rows[] = {{"B1M0", "0A0001", "07", "Exist", "A1"},
                {"B1M3", "0A0002", "08", "Exist", "A1"},  // moved back to its stored number
                {"B1M1", "0A0003", "03", "", "A2"},
                {"B1M2", "0A0004", "04", "", "A2"}};
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(Cell(row, CScanMaster::COL_ID), rows[row].id);
        EXPECT_EQ(Cell(row, CScanMaster::COL_MAC), rows[row].mac);
        EXPECT_EQ(Cell(row, CScanMaster::COL_VERSION), rows[row].version);
        EXPECT_EQ(Cell(row, CScanMaster::COL_STATUS), rows[row].status);
        EXPECT_EQ(Cell(row, CScanMaster::COL_TD), rows[row].type);
    }
}

TEST_F(MasterScanSimTest, AddAllRegistersTheNewControllersWithTheirClocksSet)
{
    dialog_ = std::make_unique<CScanMaster>();
    DeviceWindowsOpen().scanMaster = dialog_.get();
    dialog_->OnScan();
    ASSERT_TRUE(PumpUntil([this] { return !dialog_->Scanning(); }, 30000));
    ASSERT_EQ(dialog_->list->GetItemCount(), 4);
    dialog_->addAllCheck->click();
    ASSERT_TRUE(PumpUntil([this] { return !dialog_->AddingAll(); }, 30000));
    EXPECT_EQ(Cell(2, CScanMaster::COL_STATUS), "Exist");
    EXPECT_EQ(Cell(3, CScanMaster::COL_STATUS), "Exist");
    db::Recordset rs;
    ASSERT_TRUE(rs.Open(QStringLiteral("SELECT CtrId FROM MachineTab WHERE CtrlTree=2 ORDER BY CtrId")));
    QStringList ids;
    for (; !rs.IsEOF(); rs.MoveNext())
        ids << rs.GetString(0);
    EXPECT_EQ(ids, QStringList({"B1M0", "B1M1", "B1M2", "B1M3"}));
    EXPECT_TRUE(g_deviceModel.buses[1].masters[2].IsPresent());
    QStringList clockLines;
    for (const LoggedLine& line : host_.Output())
        if (line.text.contains("Set time"))
            clockLines << line.text;
    ASSERT_EQ(clockLines.size(), 2) << clockLines.join('\n').toStdString();
    EXPECT_TRUE(clockLines[0].contains(">B1M1 Set time ... "));
    EXPECT_TRUE(clockLines[1].contains(">B1M2 Set time ... "));
    EXPECT_FALSE(clockLines[1].contains("Timeout."));
}

// The first new controller acknowledges its clock only after its time-out, while the second's
// clock set waits and before the second's own acknowledgement: each line keeps its own result.
TEST_F(MasterScanSimTest, AddAllWithALateControllerGivesEveryClockLineItsResult)
{
    dialog_ = std::make_unique<CScanMaster>();
    DeviceWindowsOpen().scanMaster = dialog_.get();
    dialog_->OnScan();
    ASSERT_TRUE(PumpUntil([this] { return !dialog_->Scanning(); }, 30000));
    ASSERT_EQ(dialog_->list->GetItemCount(), 4);
    // The dialog's results go to the Output lines as the program's wiring sends them.
    testshell::FakeDeviceShell shell;
    shell.logOutput = [](int newLine, int text, int back, const QString& line) {
        LinkShell()->LogOutput(newLine, text, back, line);
    };
    g_comTimeout = 1000;
    sim_->AddFault(LateAnswers(CMD_SET_CLOCK, 0x0101, 1500));
    sim_->AddFault(LateAnswers(CMD_SET_CLOCK, 0x0102, 600));
    host_.Clear();
    dialog_->addAllCheck->click();
    ASSERT_TRUE(PumpUntil([this] { return !dialog_->AddingAll(); }, 30000));
    // The second's acknowledgement is in before its wait ends.
    ASSERT_TRUE(PumpUntil([this] {
        for (const LoggedLine& line : host_.Output())
            if (line.text.contains(">B1M2 Set time") && line.text.endsWith("OK."))
                return true;
        return false;
    }, 10000));
    QStringList clockLines;
    for (const LoggedLine& line : host_.Output())
        if (line.text.contains("Set time"))
            clockLines << line.text;
    ASSERT_EQ(clockLines.size(), 2) << clockLines.join('\n').toStdString();
    EXPECT_TRUE(clockLines[0].contains(">B1M1 Set time ... ")) << clockLines[0].toStdString();
    EXPECT_TRUE(clockLines[0].endsWith("Timeout.")) << clockLines[0].toStdString();
    EXPECT_TRUE(clockLines[1].endsWith(">B1M2 Set time ... OK.")) << clockLines[1].toStdString();
}

// A controller that never acknowledges its number: the first four assignments of the bus are
// lost (a fault with a count reaches single answers), so it gets four and no row, and the next
// new controller takes the number it did not.
const char* const kSilentScenario = R"({
  "name": "controller scan, one silent",
  "paceMs": 5,
  "gateways": [
    {"address": "127.0.0.3", "bus": 1, "version": 12,
     "controllers": [
       {"address": 0, "deviceType": "0xA1", "version": 7, "serial": "0x0A0001"},
       {"address": 9, "deviceType": "0xA2", "version": 3, "serial": "0x0B0003", "scanAnswerMs": 100},
       {"address": 10, "deviceType": "0xA2", "version": 4, "serial": "0x0B0004", "scanAnswerMs": 200}
     ]}
  ],
  "faults": [{"command": "0x22", "mode": "silent", "count": 4}]
})";

class MasterScanSilentSimTest : public MasterScanSimTest {
protected:
    const char* ScenarioText() const override { return kSilentScenario; }
};

TEST_F(MasterScanSilentSimTest, FourAssignmentsWithoutAnswerGiveNoRow)
{
    // Room for the answering controller's acknowledgement on a loaded machine: a late one is
    // taken for a lost one and its number is sent again.
    g_comTimeout = 1000;
    dialog_ = std::make_unique<CScanMaster>();
    DeviceWindowsOpen().scanMaster = dialog_.get();
    ASSERT_EQ(dialog_->busCombo->currentText(), "B1");
    dialog_->OnScan();
    ASSERT_TRUE(PumpUntil([this] { return !dialog_->Scanning(); }, 30000));
    ASSERT_EQ(dialog_->list->GetItemCount(), 2);
    EXPECT_EQ(Cell(0, CScanMaster::COL_ID), "B1M0");
    EXPECT_EQ(Cell(0, CScanMaster::COL_STATUS), "Exist");
    EXPECT_EQ(Cell(1, CScanMaster::COL_ID), "B1M1");
    EXPECT_EQ(Cell(1, CScanMaster::COL_MAC), "0B0004");
    std::map<std::uint32_t, int> assignments;
    for (const devsim::ReceivedRequest& r : sim_->Requests())
        if (r.frame.command == CMD_SET_ADDRESS_BY_SERIAL && r.frame.data.size() == 5)
            ++assignments[r.frame.data[0] | r.frame.data[1] << 8 | r.frame.data[2] << 16];
    EXPECT_EQ(assignments, (std::map<std::uint32_t, int>{{0x0B0003, 4}, {0x0B0004, 1}}));
}

} // namespace
