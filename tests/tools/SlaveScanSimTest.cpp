// The gear scan on the real main frame and the live link against the simulated installation
// (the demo scenario's controller B0M1): a search that lists the line's gear, the test install
// seen in the gear levels, a short address change, one Add and Add all, and a controller whose
// start answer is odd.
#include "app/DbTestSupport.h"
#include "app/MainFrameFixture.h"
#include "common/controls/ViewTree.h"
#include "common/controls/XListctrl.h"
#include "devices/ClassView.h"
#include "devices/DeviceWindowsOpen.h"
#include "devices/DriverListView.h"
#include "devices/slavescan/AddSlave.h"
#include "devices/DeviceModelAccess.h"
#include "devices/slavescan/ScanSlave.h"
#include "devices/slavescan/SlaveChangeID.h"
#include "link/LiveLinkFixture.h"
#include "link/Purposes.h"
#include "link/core/Commands.h"
#include "link/model/DeviceModel.h"
#include "link/timers/LinkTimers.h"
#include "tools/devsim/Simulator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QProgressBar>

#include <memory>
#include <mutex>

namespace {

constexpr int T = 3000;  // the reply time-out: long enough for a busy machine (no request here goes unanswered)

std::string DemoScenario()
{
    // Reads the demo scenario from the source tree. A failed open is recorded by EXPECT_TRUE and
    // leaves an empty text for Start to parse.
    QFile f(QStringLiteral(OVELTA_SOURCE_DIR "/tools/devsim/scenarios/demo.json"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll().toStdString();
}

class SlaveScanSimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::TakeShownMessageBoxes();
        g_comTimeout = T;
        // Short poll, delay, watchdog and test step times keep the scan and the test install
        // within the PumpUntil limits used below.
        CScanSlave::pollMs = 30;
        CScanSlave::blockDelayMs = 5;
        CScanSlave::endDelayMs = 1;
        CScanSlave::watchdogMs = 3000;
        CScanSlave::testStepUnitMs = 20;
        CSlaveChangeID::closeDelayMs = 1;
        folder_.MakeDatabase();
        ASSERT_EQ(g_connection.Open(folder_.DatabasePath(), dbtest::KEY), db::OpenStatus::Ok);
        // The gateway, the controller B0M1 with tree name Lobby, and one known slave B0M1A0 with
        // MAC 3C4D5E. The found gear with that MAC is later expected as Exist, and the other gear
        // is not.
        for (const db::Params& row : std::vector<db::Params>{{0, 0, 0, "B0", "A0", 1, "Gateway", "127.0.0.2"},
                                                            {0, 1, 0, "B0M1", "A1", 2, "Lobby", ""},
                                                            {0, 1, 0, "B0M1A0", "06", 3, "Old", "3C4D5E"}})
            ASSERT_TRUE(g_connection.Execute(QStringLiteral("INSERT INTO MachineTab (BusId,MasterId,SlaveId,CtrId,"
                                                            "CtrlModel,CtrlTree,CtrlName,CtrlMAC) VALUES (?,?,?,?,?,?,?,?)"),
                                             row));
        // A device type file of the test's own. Its 06 and 08 sections give the model names the
        // scan list shows, such as DALI-COLOUR for row 2.
        g_deviceTypePath = env_.FilePath("DeviceType.ini");
        QFile f(g_deviceTypePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[DEV-06]\nMODEL=DALI-LED\n[DEV-08]\nMODEL=DALI-COLOUR\n");
        f.close();
        settings::ScopedSettingsReset::ClearCatalogues();
        // The link, its timers and the device model are reset, so no state left by an earlier test
        // reaches this one.
        ResetLink();
        ResetLinkTimersForTests();
        ClearDeviceModel();
    }

    void Start(const std::string& json)
    {
        auto scenario = devsim::ParseScenario(json);
        ASSERT_TRUE(scenario);
        // A port of this test's own: another simulator on the demo's port (a test run beside
        // this one) would otherwise answer some of this test's requests.
        scenario->port = 0;
        sim_ = std::make_unique<devsim::Simulator>(*scenario);
        std::string error;
        ASSERT_TRUE(sim_->Start(0, &error)) << error;
        // The level log is called from the simulator's side, so each line is appended under
        // levelsMutex_ and read back only through Levels().
        sim_->WithInstallation([this](devsim::Installation& i) {
            i.levelLog = [this](const std::string& line) {
                std::lock_guard<std::mutex> lock(levelsMutex_);
                levels_.push_back(line);
            };
        });
        // These settings point the host's link at the simulator: a free loopback port of its own
        // as the source and the simulator's port as the destination.
        for (const auto& [key, value] : std::map<const char*, std::string>{{"SRCPORT", std::to_string(FreeLoopbackPort())},
                                                                          {"DESPORT", std::to_string(sim_->Port())},
                                                                          {"NETIP", "127.0.0.1"},
                                                                          {"NETGATEWAY", "2130706433"},
                                                                          {"NETMASK", "4278190080"},
                                                                          {"NETMAC", "00-00-00-00-00-00"}})
            env_.SetSetting(key, value.c_str());
        frame_ = env_.MakeFrame();
        ASSERT_NE(frame_, nullptr);
        // Both timers are stopped so the test alone drives the link, and the port is opened only
        // by OpenPort below.
        frame_->KillTimer(TIMER_SOFT_TICK);
        frame_->KillTimer(TIMER_OPEN_PORT);
        frame_->classView->FillDeviceTree();
        // The controller's tree item is selected before any scan dialog is built; the first test
        // expects the dialog to offer B0M1.
        const auto items = frame_->classView->tree->findItems(QStringLiteral("Lobby#M1"), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(items.isEmpty());
        frame_->classView->tree->setCurrentItem(items.first());
        frame_->classView->UpdateSelection();
        StartSenderThread();
        // The sender thread is started before the port is opened; 1 is the result the test takes
        // as opened.
        ASSERT_EQ(OpenPort(0), 1);
    }

    void TearDown() override
    {
        // The scan dialog lives on the test's stack, so its registration is cleared first, before
        // anything can reach it.
        DeviceWindowsOpen().scanSlave = nullptr;
        ClosePort();
        // The stop flag is set before the link threads are stopped. Pump(20) then handles the
        // events they left before the frame is destroyed.
        g_linkStopping = 1;
        StopLinkThreads();
        Pump(20);
        env_.frame.reset();
        g_mainFrame = nullptr;
        ResetLink();
        ResetLinkTimersForTests();
        if (sim_)
            sim_->Stop();
        g_connection.Close();
        ClearDeviceModel();  // the installation's buses and controllers are this test's alone
        // Sets back the time-out the link fixtures use, in place of this test's T.
        g_comTimeout = 1500;
        platform::TakeShownMessageBoxes();
    }

    std::vector<std::string> Levels()
    {
        std::lock_guard<std::mutex> lock(levelsMutex_);
        // A copy is returned, so the caller can search it while the simulator keeps logging.
        return levels_;
    }
    int ShortAddressOf(std::uint32_t random)
    {
        // Stays -1 when no gear of the controller has that random address.
        int address = -1;
        sim_->WithInstallation([&](devsim::Installation& i) {
            for (const auto& g : i.FindController(0, 0, 1)->gear)
                if (g.randomAddress == random)
                    address = g.shortAddress;
        });
        return address;
    }
    QString Scalar(const QString& sql, const db::Params& params)
    {
        db::Recordset rs;
        if (!rs.Open(sql, params) || rs.IsEOF())
            return QStringLiteral("<none>");
        return rs.GetString(0);
    }

    settings::ScopedSettingsReset savedSettings_;
    FrameEnv env_;
    dbtest::ProgramFolder folder_;
    CMainFrame* frame_ = nullptr;
    std::unique_ptr<devsim::Simulator> sim_;
    std::mutex levelsMutex_;
    std::vector<std::string> levels_;
};

TEST_F(SlaveScanSimTest, SearchTestInstallAddressChangeAndAddAll)
{
    Start(DemoScenario());
    CScanSlave scan(frame_);
    scan.show();
    DeviceWindowsOpen().scanSlave = &scan;
    ASSERT_EQ(scan.controllerBox->currentText(), "B0M1");
    scan.OnScan();
    // The scan has ended when the progress bar reads Completed, and no message box may have been
    // shown on the way.
    ASSERT_TRUE(PumpUntil([&] { return scan.progress->format() == "Completed"; }, 20000));
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());
    // Three gear are found. Row 0 carries the MAC of the known B0M1A0 and so reads Exist; rows 1
    // and 2 are new.
    ASSERT_EQ(scan.list->GetItemCount(), 3);
    const QStringList ids = {"B0M1A0", "B0M1A1", "B0M1A2"};
    const QStringList macs = {"3C4D5E", "5E6F70", "6F7081"};
    const QStringList groups = {"0004", "0005", "0104"};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(scan.list->GetItemText(row, 0), ids[row]);
        EXPECT_EQ(scan.list->GetItemText(row, 2), macs[row]);
        EXPECT_EQ(scan.list->GetItemText(row, 6), groups[row]);
        EXPECT_EQ(scan.list->GetItemText(row, 4), row == 0 ? "Exist" : "");
    }
    EXPECT_EQ(scan.list->GetItemText(2, 1), "DALI-COLOUR");
    EXPECT_EQ(scan.foundEdit->text(), "3");

    // The test install: B0M1A1 at maximum, the others off, in turn.
    scan.list->selectRow(1);
    // With the toggle reset to 0, the first click starts the test install on the selected row 1.
    CScanSlave::testToggle = 0;
    scan.offMaxCheck->click();
    // Waits until B0M1A1 has been logged both at 254 and at 0, which is at least one full turn of
    // the test.
    ASSERT_TRUE(PumpUntil([&] {
        const auto l = Levels();
        return std::find(l.begin(), l.end(), "B0M1A1 level 254") != l.end() &&
               std::find(l.begin(), l.end(), "B0M1A1 level 0") != l.end();
    }, 10000));
    // The second click stops the test. Its timer must end, and the last level logged must leave
    // B0M1A1 at 0.
    scan.offMaxCheck->click();
    ASSERT_TRUE(PumpUntil([&] { return !scan.TimerActive(CScanSlave::TIMER_TEST); }, 10000));
    // Its result is not asserted; the checks below report the final level.
    PumpUntil([&] {
        const auto l = Levels();
        return !l.empty() && l.back() == "B0M1A1 level 0";
    }, 5000);
    const auto levels = Levels();
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels.back(), "B0M1A1 level 0");
    // Over the whole run only B0M1A1 reached 254; every other line is some gear going to 0.
    for (const std::string& line : levels)
        EXPECT_TRUE(line == "B0M1A1 level 254" || line.ends_with(" level 0")) << line;

    // B0M1A2 takes address 5.
    scan.list->selectRow(2);
    {
        CSlaveChangeID change(&scan);
        scan.changeIdDlg = &change;
        // Index 5 of the address list is expected to become row 2's id B0M1A5 and short address 5
        // in the simulator.
        change.addressList->setCurrentIndex(5);
        change.OnChange();
        ASSERT_TRUE(PumpUntil([&] { return scan.list->GetItemText(2, 0) == "B0M1A5"; }, 5000));
        // The pointer is cleared inside the block, before change is destroyed.
        scan.changeIdDlg = nullptr;
    }
    const auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Successfully changed ! ");
    // Row 2's MAC 6F7081 is the random address looked up in the simulator, which should now be at
    // short address 5.
    EXPECT_EQ(ShortAddressOf(0x6F7081), 5);

    // B0M1A1 with a name of its own, then the rest with Add all.
    scan.list->selectRow(1);
    // The add request names the row's id and the scan purpose before the dialog is built.
    g_addSlaveRequest = {scan.list->GetItemText(1, 0), PURPOSE_SCAN_SLAVE};
    {
        CAddSlave add(&scan);
        scan.addSlaveDlg = &add;
        add.nameEdit->setText(QStringLiteral("Desk"));
        add.okButton->click();
        // Accepted means the single add has finished, after which row 1 is expected to read Exist.
        ASSERT_TRUE(PumpUntil([&] { return add.result() == QDialog::Accepted; }, 10000));
        scan.addSlaveDlg = nullptr;
    }
    EXPECT_EQ(scan.list->GetItemText(1, 4), "Exist");
    scan.OnAddAll();
    // Add all is over when both its own flag and the worker are idle. Pump(20) lets the tree
    // refresh before it is searched.
    ASSERT_TRUE(PumpUntil([&] { return !scan.AddingAll() && !scan.WorkerActive(); }, 15000));
    Pump(20);
    EXPECT_EQ(frame_->classView->tree->findItems(QStringLiteral("Desk#A1"), Qt::MatchExactly | Qt::MatchRecursive).size(), 1);
    // The groups the device list shows for them.
    EXPECT_EQ(CDriverListView::GetGroupText(QStringLiteral("B0M1A1"), 3), "G0\\G2");
    EXPECT_EQ(CDriverListView::GetGroupText(QStringLiteral("B0M1A5"), 3), "G2\\G8");
    EXPECT_EQ(Scalar(QStringLiteral("SELECT CtrlName||'/'||CtrlSubModel1||'/'||CtrlFeatures1 FROM MachineTab WHERE CtrId=?"),
                     {QStringLiteral("B0M1A5")}),
              "DALI-COLOUR/8/2");
    // The four use columns are read as G0, G1, G2 and G8 in that order, so 1010 matches groups 0
    // and 2 of 0005.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT SG0Use||SG1Use||SG2Use||SG8Use FROM Tab_DALI_BALLAST WHERE CtrId=?"),
                     {QStringLiteral("B0M1A1")}),
              "1010");
    const auto a5 = frame_->classView->tree->findItems(QStringLiteral("DALI-COLOUR#A5"), Qt::MatchExactly | Qt::MatchRecursive);
    EXPECT_EQ(a5.size(), 1);
    // The model marks slave 1 of bus 0, controller 1, as present, and holds feature value 2 for
    // the colour gear at address 5.
    EXPECT_TRUE(devtree::IsSlavePresent(0, 1, 1));
    EXPECT_EQ(devtree::SlaveDt8Features(0, 1, 5), 2);
}

TEST_F(SlaveScanSimTest, AnOddStartAnswerEndsInCommandNotResponse)
{
    // A short watchdog ends the scan soon after the start answer goes wrong.
    CScanSlave::watchdogMs = 400;
    Start(DemoScenario());
    devsim::FaultSpec fault;
    // DALI command answers come back 4 bytes long, so the scan's start answer has the wrong
    // length.
    fault.command = CMD_DALI_COMMAND;
    fault.mode = devsim::FaultMode::WrongLength;
    fault.length = 4;
    sim_->AddFault(fault);
    CScanSlave scan(frame_);
    scan.show();
    DeviceWindowsOpen().scanSlave = &scan;
    scan.OnScan();
    ASSERT_TRUE(PumpUntil([&] { return scan.progress->format() == "Completed"; }, 20000));
    const auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Command not response.");
    // The polling never started (nothing but the start answer's own path stops it).
    EXPECT_FALSE(scan.TimerActive(CScanSlave::TIMER_POLL));
}

} // namespace
