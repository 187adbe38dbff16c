// The controller firmware upgrade dialog and the raw command test dialog over the live link
// against simulated controllers: the frames on the wire, the images the controllers rebuilt,
// the Version cells, the device model's handling of the same 0x34 reports and the database.
#include "app/DbTestSupport.h"
#include "common/controls/XListctrl.h"
#include "common/output/LogPalette.h"
#include "link/LiveLinkFixture.h"
#include "link/core/Firmware.h"
#include "link/model/DeviceModel.h"
#include "link/model/DeviceReports.h"
#include "link/testdlg/TestDialog.h"
#include "link/upgrade/DeviceUpdataDlg.h"
#include "platform/AutoResetEvent.h"
#include "platform/FileDialog.h"
#include "support/FakeLinkShell.h"
#include "tools/devsim/Simulator.h"

#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <fstream>
#include <memory>
#include <thread>

namespace {

constexpr std::uint8_t TYPE_DA2 = 0xB1;
constexpr int VERSION_COLUMN = 5;
constexpr int T = 150;  // g_comTimeout of these tests

const char* const kScenario = R"({
  "name": "upgrade",
  "paceMs": 5,
  "gateways": [
    {"address": "127.0.0.2", "bus": 0, "version": 12, "password": "135790",
     "controllers": [{"address": 1, "deviceType": "0xB1", "version": 5, "upgradeVersion": 7},
                     {"address": 4, "deviceType": "0xB1", "version": 5, "upgradeVersion": 7},
                     {"address": 9, "deviceType": "0xB1", "version": 5, "upgradeVersion": 7}]}
  ]
})";
constexpr std::uint8_t MASTERS[] = {1, 4, 9};  // list rows 0, 1, 2

std::vector<std::uint8_t> TestImage(std::size_t n)
{
    std::vector<std::uint8_t> image(n);
    for (std::size_t i = 0; i < n; ++i)
        image[i] = static_cast<std::uint8_t>(i * 13 + 5);
    return image;
}

struct StoredVersion {
    QString id, version;
    bool cellGreenAlready = false;  // the dialog had seen the report first
};

// What the dialog showed when its worker had ended.
struct Outcome {
    bool dialogSet = false;  // CLightingApp::updateDialog while it ran
    bool hookSet = false;    // the link's 0x34 hook while it ran
    std::vector<QString> gearTexts, statusTexts;  // the Value and Status cells as listed
    std::vector<QString> versionTexts;
    std::vector<COLORREF> versionBacks;
    QString status;
    std::vector<QString> boxes;
};

class LiveUpgradeTest : public LinkFolderTest {
protected:
    void SetUp() override
    {
        LinkFolderTest::SetUp();
        g_comTimeout = T; // the fixture's settings reset puts it back

        // The project: bus 0 with the three controllers.
        folder_.MakeDatabase();
        theApp.basePath = folder_.Path();
        ASSERT_EQ(g_connection.Open(folder_.DatabasePath(), dbtest::KEY), db::OpenStatus::Ok);
        const QString insert = QStringLiteral(
            "INSERT INTO MachineTab (BusId, MasterId, SlaveId, CtrId, CtrlModel, CtrlVersion, CtrlTree, CtrlName) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        theApp.ExecuteSql(insert, {db::Value(0), db::Value(126), db::Value(255), db::Value(QStringLiteral("B0")),
                                   db::Value(QStringLiteral("E1")), db::Value(QStringLiteral("12")), db::Value(1),
                                   db::Value(QStringLiteral("Gate"))});
        ClearDeviceModel();
        g_deviceModel.buses[0].flags |= FLAG_PRESENT;
        SetBusItemText(0, QStringLiteral("Gate#B0"));
        for (std::uint8_t m : MASTERS) {
            theApp.ExecuteSql(insert, {db::Value(0), db::Value(m), db::Value(255),
                                       db::Value(QStringLiteral("B0M%1").arg(m)), db::Value(QStringLiteral("B1")),
                                       db::Value(QStringLiteral("05")), db::Value(2),
                                       db::Value(QStringLiteral("Hall%1").arg(m))});
            g_deviceModel.buses[0].masters[m].flags |= FLAG_PRESENT;
            g_deviceModel.buses[0].masters[m].version = 5;
            SetMasterItemText(0, m, QStringLiteral("Hall%1#M%2").arg(m).arg(m));
        }
        g_deviceModel.buses[0].masters[1].slaveCount = 3;
        g_deviceModel.buses[0].masters[1].status = 0;  // online; 9 stays offline
        g_deviceModel.buses[0].masters[4].status = 0;

        // The device model on the reply path, with its Logs lines recorded and its version
        // store noting whether the dialog had already turned the row green.
        shell_->logEvent = [this](int, int, int, const QString& line, int) {
            std::lock_guard<std::mutex> lock(mutex_);
            modelLog_.push_back(line);
        };
        shell_->storeVersion = [this, &program = shell_->Replaced()](const QString& id, const QString& version) {
            stored_.push_back({id, version, CellGreen(id)});
            program.StoreVersion(id, version);
        };
        ConnectDeviceModelToLink();

        // The dialogs' own Logs lines, kept apart from the model's.
        shell_->dialogLogEvent = [this](const QString& line) {
            std::lock_guard<std::mutex> lock(mutex_);
            dialogLog_.push_back(line);
        };

        std::string error;
        auto scenario = devsim::ParseScenario(ScenarioText(), &error);
        ASSERT_TRUE(scenario) << error;
        sim_ = std::make_unique<devsim::Simulator>(*scenario);
        ASSERT_TRUE(sim_->Start(0, &error)) << error;
        sim_->Upgrades().SetReportDelay(50);
        WriteLoopbackSettings(FreeLoopbackPort(), sim_->Port());
        SetGateway(0, sim_->Port(), "127.0.0.2");
        StartSenderThread();
        ASSERT_EQ(OpenPort(0), 1);
        host_.Clear();
        platform::TakeShownMessageBoxes();
    }

    void TearDown() override
    {
        LinkFolderTest::TearDown();
        if (sim_)
            sim_->Stop();
        ClearDeviceModel();
        ClearItemTexts();
        g_connection.Close();
    }

    // The installation the simulator plays.
    virtual const char* ScenarioText() const { return kScenario; }

    static bool CellGreen(const QString& id)
    {
        CDeviceUpdataDlg* dialog = theApp.updateDialog;
        if (!dialog)
            return false;
        for (int row = 0; row < dialog->List()->GetItemCount(); ++row)
            if (dialog->List()->GetItemText(row, 0) == id)
                return dialog->List()->CellData(row, VERSION_COLUMN)->backColour == UPGRADE_CELL_UPGRADED;
        return false;
    }

    std::string WriteImageFile(std::size_t n)
    {
        const std::string path = (folder_.Path() + QStringLiteral("fw.upda")).toStdString();
        const auto file = BuildUpgradeFile(TYPE_DA2, TestImage(n));
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        return path;
    }

    // Runs command 32954's dialog: bus 0 chosen, the rows ticked, the file chosen, OK; the
    // dialog is closed once its worker has ended. `during` runs on a thread of its own while
    // the upgrade runs.
    Outcome RunUpgrade(const std::vector<int>& rows, const std::string& path, std::function<void()> during = {})
    {
        Outcome o;
        QObject context;
        bool started = false;
        QTimer::singleShot(0, &context, [&] {
            CDeviceUpdataDlg* dialog = theApp.updateDialog;
            o.dialogSet = dialog != nullptr;
            o.hookSet = StartupReportFirstLookSet();
            if (!dialog)
                return;
            QTreeWidget* tree = dialog->BusTree();
            tree->setCurrentItem(tree->topLevelItem(0)->child(0));
            for (int row = 0; row < dialog->List()->GetItemCount(); ++row) {
                o.gearTexts.push_back(dialog->List()->GetItemText(row, 3));
                o.statusTexts.push_back(dialog->List()->GetItemText(row, 4));
            }
            for (int row : rows)
                dialog->List()->SetCheckbox(row, 0, 1);
            dialog->PathEdit()->setText(QString::fromStdString(path));
            dialog->SetTimeScale([](int ms) { return ms == UPGRADE_FINAL_WAIT_MS ? 1500 : ms; });
            dialog->OnOK();
            started = true;
        });
        std::thread helper;
        if (during)
            helper = std::thread(during);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        QTimer poll(&context);
        QObject::connect(&poll, &QTimer::timeout, &context, [&] {
            CDeviceUpdataDlg* dialog = theApp.updateDialog;
            if (!dialog)
                return;
            if ((!started || dialog->UpgradeRunning()) && std::chrono::steady_clock::now() < deadline)
                return;
            for (int row = 0; row < dialog->List()->GetItemCount(); ++row) {
                o.versionTexts.push_back(dialog->List()->GetItemText(row, VERSION_COLUMN));
                o.versionBacks.push_back(dialog->List()->CellData(row, VERSION_COLUMN)->backColour);
            }
            o.status = dialog->StatusLabel()->text();
            static_cast<QDialog*>(dialog)->reject();
        });
        poll.start(10);
        RunControllerUpdateDialog(nullptr);
        poll.stop();
        if (helper.joinable())
            helper.join();
        for (const auto& box : platform::TakeShownMessageBoxes())
            o.boxes.push_back(box.text);
        return o;
    }

    // The frames of one command the gateway received, by destination.
    std::map<std::uint16_t, int> Frames(std::uint8_t command) const
    {
        std::map<std::uint16_t, int> count;
        for (const auto& r : sim_->Requests())
            if (r.frame.command == command)
                ++count[r.frame.destination];
        return count;
    }

    std::optional<devsim::UpgradeSim::Upload> Upload(std::uint8_t master) const
    {
        return sim_->Upgrades().UploadOf(0, MakeDeviceAddress(0, master));
    }

    std::vector<QString> ModelLog()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return modelLog_;
    }

    static QString VersionInDatabase(const QString& id)
    {
        db::Recordset rs;
        if (!rs.Open(QStringLiteral("SELECT CtrlVersion FROM MachineTab WHERE CtrId=?"), {db::Value(id)}) || rs.IsEOF())
            return QString();
        return rs.GetString(QStringLiteral("CtrlVersion"));
    }

    static QString ResponseText(int n)
    {
        return QStringLiteral("response %1,if successful , please view the log and device version number .").arg(n);
    }

    dbtest::ProgramFolder folder_;
    std::unique_ptr<devsim::Simulator> sim_;
    std::mutex mutex_;
    std::vector<QString> modelLog_;
    std::vector<QString> dialogLog_;
    std::vector<StoredVersion> stored_;
    testshell::FakeLinkShell shell_;
};

bool Contains(const std::vector<QString>& lines, const QString& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(LiveUpgradeTest, OneControllerTakesTheImageAndItsReportTurnsTheRowGreen)
{
    const Outcome o = RunUpgrade({0}, WriteImageFile(96));
    EXPECT_TRUE(o.dialogSet);
    EXPECT_TRUE(o.hookSet);
    EXPECT_EQ(theApp.updateDialog, nullptr);
    EXPECT_FALSE(StartupReportFirstLookSet());

    // On the wire: one detection, one data frame per 32 bytes, one check, one reboot, all to
    // the controller itself.
    const std::map<std::uint16_t, int> one{{MakeDeviceAddress(0, 1), 1}};
    EXPECT_EQ(Frames(CMD_UPGRADE_START), one);
    EXPECT_EQ(Frames(CMD_UPGRADE_DATA), (std::map<std::uint16_t, int>{{MakeDeviceAddress(0, 1), 3}}));
    EXPECT_EQ(Frames(CMD_UPGRADE_CHECK), one);
    EXPECT_EQ(Frames(CMD_UPGRADE_REBOOT), one);
    const auto upload = Upload(1);
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->image, TestImage(96));
    EXPECT_TRUE(upload->checked);
    EXPECT_TRUE(upload->installed);
    EXPECT_FALSE(Upload(4));

    // The dialog: the rows with the device model's gear counts and states; the upgraded row
    // green with the new version, the others untouched.
    EXPECT_EQ(o.gearTexts, (std::vector<QString>{QStringLiteral("Slave total 3"), QStringLiteral("Slave total 0"),
                                                 QStringLiteral("Slave total 0")}));
    EXPECT_EQ(o.statusTexts, (std::vector<QString>{QStringLiteral("OK"), QStringLiteral("OK"), QStringLiteral("Failure")}));
    ASSERT_EQ(o.versionTexts.size(), 3u);
    EXPECT_EQ(o.versionTexts[0], QStringLiteral("07"));
    EXPECT_EQ(o.versionBacks[0], UPGRADE_CELL_UPGRADED);
    EXPECT_EQ(o.versionTexts[1], QStringLiteral("05"));
    EXPECT_NE(o.versionBacks[1], UPGRADE_CELL_UPGRADED);
    EXPECT_EQ(o.status, QStringLiteral("The upgrade is complete ,") + ResponseText(1));
    EXPECT_TRUE(Contains(o.boxes, QStringLiteral("The upgrade is complete ,") + ResponseText(1)));
    EXPECT_EQ(dialogLog_, std::vector<QString>{QStringLiteral("B0M1 Online Upgrade.")});

    // The same report reached the device model after the dialog: the Logs line and the
    // stored version.
    EXPECT_TRUE(Contains(ModelLog(), QStringLiteral("B0M1 Hall1 Upgrade success.")));
    ASSERT_EQ(stored_.size(), 1u);
    EXPECT_EQ(stored_[0].id, QStringLiteral("B0M1"));
    EXPECT_EQ(stored_[0].version, QStringLiteral("07"));
    EXPECT_TRUE(stored_[0].cellGreenAlready);
    EXPECT_EQ(VersionInDatabase(QStringLiteral("B0M1")), QStringLiteral("07"));
    EXPECT_EQ(VersionInDatabase(QStringLiteral("B0M4")), QStringLiteral("05"));
    EXPECT_EQ(g_deviceModel.buses[0].masters[1].version, 7);
}

TEST_F(LiveUpgradeTest, ThreeControllersTakeTheDataFramesSentToTheWholeBus)
{
    const Outcome o = RunUpgrade({0, 1, 2}, WriteImageFile(96));

    std::map<std::uint16_t, int> detections;
    for (std::uint8_t m : MASTERS)
        detections[MakeDeviceAddress(0, m)] = 1;
    EXPECT_EQ(Frames(CMD_UPGRADE_START), detections);
    const std::uint16_t all = MakeDeviceAddress(0, DEVICE_ALL_MASTERS);
    EXPECT_EQ(Frames(CMD_UPGRADE_DATA), (std::map<std::uint16_t, int>{{all, 3}}));
    EXPECT_EQ(Frames(CMD_UPGRADE_CHECK), (std::map<std::uint16_t, int>{{all, 1}}));
    EXPECT_EQ(Frames(CMD_UPGRADE_REBOOT), (std::map<std::uint16_t, int>{{all, 1}}));
    for (std::uint8_t m : MASTERS) {
        SCOPED_TRACE(m);
        const auto upload = Upload(m);
        ASSERT_TRUE(upload);
        EXPECT_EQ(upload->image, TestImage(96));
        EXPECT_TRUE(upload->installed);
    }
    EXPECT_EQ(o.versionTexts, std::vector<QString>(3, QStringLiteral("07")));
    EXPECT_EQ(o.versionBacks, std::vector<COLORREF>(3, UPGRADE_CELL_UPGRADED));
    EXPECT_EQ(o.status, QStringLiteral("The upgrade is complete ,") + ResponseText(3));
    EXPECT_TRUE(Contains(o.boxes, QStringLiteral("Are you sure to upgrade multiple devices at the same time again？")));
}

TEST_F(LiveUpgradeTest, ResetReportAndSilenceAfterTheRebootEndInTheWaitTimeout)
{
    // Controller 4 comes back with a plain reset only, controller 9 never reports.
    sim_->Upgrades().SetNeverReports(MakeDeviceAddress(0, 4));
    sim_->Upgrades().SetNeverReports(MakeDeviceAddress(0, 9));
    const Outcome o = RunUpgrade({0, 1, 2}, WriteImageFile(64), [this] {
        if (sim_->WaitForRequests(CMD_UPGRADE_REBOOT, 1, 20000))
            sim_->SendReport(0, MakeDeviceAddress(0, 4), CMD_STARTUP_REPORT,
                             devsim::Installation::StartupReportData(5, 0x80));
    });

    EXPECT_EQ(o.versionBacks[0], UPGRADE_CELL_UPGRADED);
    EXPECT_NE(o.versionBacks[1], UPGRADE_CELL_UPGRADED);
    EXPECT_NE(o.versionBacks[2], UPGRADE_CELL_UPGRADED);
    EXPECT_EQ(o.status, QString::fromUtf8("Wait timeout\xEF\xBC\x8C") + ResponseText(1));
    EXPECT_TRUE(Contains(o.boxes, QStringLiteral("Wait timeout ,") + ResponseText(1)));
    // The reset did reach the device model.
    EXPECT_TRUE(Contains(ModelLog(), QStringLiteral("B0M4 Hall4 Reset.")));
}

TEST_F(LiveUpgradeTest, ControllerSilentAtDetectionIsTriedThreeTimes)
{
    devsim::FaultSpec silent;
    silent.command = CMD_UPGRADE_START;
    silent.device = MakeDeviceAddress(0, 4);
    silent.mode = devsim::FaultMode::Silent;
    sim_->AddFault(silent);
    const Outcome o = RunUpgrade({0, 1}, WriteImageFile(96));

    EXPECT_EQ(Frames(CMD_UPGRADE_START),
              (std::map<std::uint16_t, int>{{MakeDeviceAddress(0, 1), 1}, {MakeDeviceAddress(0, 4), 3}}));
    EXPECT_TRUE(Frames(CMD_UPGRADE_DATA).empty());
    EXPECT_EQ(o.versionBacks[0], UPGRADE_CELL_DETECTED);
    EXPECT_EQ(o.versionBacks[1], UPGRADE_CELL_SILENT);
    EXPECT_EQ(o.status, QStringLiteral("Detecting Device...B0M4The device does not respond ,timeout!"));
    EXPECT_TRUE(Contains(o.boxes, QStringLiteral("Wait timeout ,") + ResponseText(0)));
}

// ---- the dialog as the user drives it: the file chosen through the file dialog, the
// buttons, what it shows while the upgrade runs and when it ends, and closing it meanwhile.

// A point the worker reaches through its time seam: the test learns it is there and may keep
// it there. The seam's copies live as long as the worker's body (and the dialog's own copy
// as long as the dialog), so `Gone` tells that the worker has ended.
struct WorkerPoint {
    explicit WorkerPoint(int atMs, int waitMs, bool holds) : atMs(atMs), waitMs(waitMs), holds(holds) {}
    const int atMs;    // the scaled delay that marks the point
    const int waitMs;  // what that delay becomes
    const bool holds;  // keep the worker inside the seam until Release
    std::atomic<bool> reached{false};
    platform::AutoResetEvent release;

    static std::function<int(int)> Seam(const std::shared_ptr<WorkerPoint>& point)
    {
        return [point](int ms) {
            if (ms != point->atMs)
                return ms;
            point->reached = true;
            if (point->holds)
                point->release.Wait(30000);
            return point->waitMs;
        };
    }
};

class UpgradeDialogTest : public LiveUpgradeTest {
protected:
    // Opens the dialog of command 32954 on bus 0, runs drive inside it, then closes it (with
    // Cancel, as the user does) when drive has not.
    void RunDialog(const std::function<void(CDeviceUpdataDlg&)>& drive)
    {
        QObject context;
        QTimer::singleShot(0, &context, [&] {
            CDeviceUpdataDlg* dialog = theApp.updateDialog;
            ASSERT_NE(dialog, nullptr);
            QTreeWidget* tree = dialog->BusTree();
            tree->setCurrentItem(tree->topLevelItem(0)->child(0));
            drive(*dialog);
            if (theApp.updateDialog && dialog->isVisible())
                dialog->CancelButton()->click();
        });
        RunControllerUpdateDialog(nullptr);
        EXPECT_EQ(theApp.updateDialog, nullptr);
    }

    static void ChooseFile(CDeviceUpdataDlg& dialog, const QString& answer)
    {
        platform::QueueFileDialogAnswer(platform::FileDialogKind::OpenFile, answer);
        dialog.BrowseButton()->click();
    }

    static std::vector<QString> Boxes()
    {
        std::vector<QString> texts;
        for (const auto& box : platform::TakeShownMessageBoxes())
            texts.push_back(box.text);
        return texts;
    }
};

const QString POWER_BOX = QStringLiteral("Upgrade process, do not disconnect the power!");

TEST_F(UpgradeDialogTest, ChosenFileStartsTheUpgradeWhichShowsItsProgressAndTheResultBox)
{
    const QString path = QString::fromStdString(WriteImageFile(96));
    // The worker is kept in its pause after the reboot command.
    auto rebootPause = std::make_shared<WorkerPoint>(UPGRADE_REBOOT_PAUSE_MS, UPGRADE_REBOOT_PAUSE_MS, true);
    RunDialog([&](CDeviceUpdataDlg& dialog) {
        dialog.SetTimeScale(WorkerPoint::Seam(rebootPause));
        dialog.List()->SetCheckbox(0, 0, 1);

        // Cancel in the file dialog leaves the path as it was; a chosen file is taken.
        ChooseFile(dialog, QString());
        EXPECT_EQ(dialog.PathEdit()->text(), QString());
        ChooseFile(dialog, path);
        EXPECT_EQ(dialog.PathEdit()->text(), path);
        const auto asked = platform::TakeShownFileDialogs();
        ASSERT_EQ(asked.size(), 2u);
        for (const auto& shown : asked) {
            EXPECT_EQ(shown.kind, platform::FileDialogKind::OpenFile);
            EXPECT_EQ(shown.filter, QStringLiteral("(*.upda) (*.upda)"));
        }

        // OK: the power warning, then the controls stay locked while the worker runs.
        dialog.OkButton()->click();
        EXPECT_EQ(Boxes(), std::vector<QString>{POWER_BOX});
        EXPECT_TRUE(dialog.UpgradeRunning());
        EXPECT_FALSE(dialog.OkButton()->isEnabled());
        EXPECT_FALSE(dialog.BusTree()->isEnabled());
        EXPECT_FALSE(dialog.ModelCombo()->isEnabled());

        // After the reboot command the whole image is on the controller and the dialog says so.
        ASSERT_TRUE(PumpUntil([&] { return rebootPause->reached.load(); }, 20000))
            << dialog.StatusLabel()->text().toStdString();
        EXPECT_EQ(dialog.StatusLabel()->text(), QStringLiteral("Reboot..."));
        EXPECT_EQ(Frames(CMD_UPGRADE_DATA), (std::map<std::uint16_t, int>{{MakeDeviceAddress(0, 1), 3}}));
        EXPECT_EQ(Frames(CMD_UPGRADE_CHECK), (std::map<std::uint16_t, int>{{MakeDeviceAddress(0, 1), 1}}));
        const COLORREF back = dialog.List()->CellData(0, VERSION_COLUMN)->backColour;
        EXPECT_TRUE(back == UPGRADE_CELL_DETECTED || back == UPGRADE_CELL_UPGRADED) << "detected (or reported back)";
        EXPECT_TRUE(dialog.UpgradeRunning());
        EXPECT_FALSE(dialog.OkButton()->isEnabled());
        rebootPause->release.Set();

        // The report ends it: the result box, the full bar, the controls free again.
        ASSERT_TRUE(PumpUntil([&] { return !dialog.UpgradeRunning(); }, 20000));
        const QString done = QStringLiteral("The upgrade is complete ,") + ResponseText(1);
        EXPECT_EQ(Boxes(), std::vector<QString>{done});
        EXPECT_EQ(dialog.StatusLabel()->text(), done);
        EXPECT_EQ(dialog.Progress()->value(), 100);
        EXPECT_EQ(dialog.List()->CellData(0, VERSION_COLUMN)->backColour, UPGRADE_CELL_UPGRADED);
        EXPECT_TRUE(dialog.OkButton()->isEnabled());
        EXPECT_TRUE(dialog.BusTree()->isEnabled());
        EXPECT_TRUE(dialog.ModelCombo()->isEnabled());
    });
    rebootPause->release.Set();  // never leave the worker held, whatever failed above
}

TEST_F(UpgradeDialogTest, NoTickedRowOrAFileOfAnotherKindSendsNothing)
{
    RunDialog([&](CDeviceUpdataDlg& dialog) {
        // No row ticked: refused before anything is sent.
        ChooseFile(dialog, QString::fromStdString(WriteImageFile(96)));
        dialog.OkButton()->click();
        EXPECT_EQ(Boxes(), std::vector<QString>{QStringLiteral("Please select the device you want to upgrade .")});
        EXPECT_FALSE(dialog.UpgradeRunning());
        // A file of the wrong kind: the worker's file error, the controls free again.
        ChooseFile(dialog, folder_.Path() + QStringLiteral("fw.bin"));
        dialog.List()->SetCheckbox(0, 0, 1);
        dialog.OkButton()->click();
        ASSERT_TRUE(PumpUntil([&] { return !dialog.UpgradeRunning(); }, 20000));
        EXPECT_EQ(Boxes(), (std::vector<QString>{POWER_BOX, QStringLiteral("file eeror!")}));
        EXPECT_TRUE(dialog.OkButton()->isEnabled());
    });
    EXPECT_TRUE(Frames(CMD_UPGRADE_START).empty());
}

// Cancel while the upgrade runs: a worker waiting for a controller's answer is woken and ends
// inside the close; one held elsewhere is given up on after the bounded wait and ends later
// on its own. Neither reaches the dialog once it is gone (the sanitizer build would catch an
// access) nor shows a result box.
TEST_F(UpgradeDialogTest, ClosingDuringTheUpgradeEndsOrAbandonsTheWorkerCleanly)
{
    struct Case {
        const char* name;
        bool holdsElsewhere;
        bool endsWithinTheClose;
    };
    const Case cases[] = {
        {"waiting for the detection answer", false, true},
        {"held away from the event", true, false},
    };
    // Controller 1 never answers the detection; its wait is stretched far beyond the close.
    devsim::FaultSpec silent;
    silent.command = CMD_UPGRADE_START;
    silent.device = MakeDeviceAddress(0, 1);
    silent.mode = devsim::FaultMode::Silent;
    sim_->AddFault(silent);
    const QString path = QString::fromStdString(WriteImageFile(96));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto detection = std::make_shared<WorkerPoint>(5 * T, 30000, c.holdsElsewhere);
        std::weak_ptr<WorkerPoint> seamAlive = detection;
        RunDialog([&](CDeviceUpdataDlg& dialog) {
            dialog.SetTimeScale(WorkerPoint::Seam(detection));
            dialog.List()->SetCheckbox(0, 0, 1);
            ChooseFile(dialog, path);
            dialog.OkButton()->click();
            ASSERT_TRUE(PumpUntil([&] { return detection->reached.load(); }, 20000));
            EXPECT_EQ(dialog.StatusLabel()->text(), QStringLiteral("Detecting Device..."));
            dialog.CancelButton()->click();
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_FALSE(dialog.UpgradeRunning());
        });
        // The dialog is gone; only the worker may still hold its seam.
        auto point = detection;
        detection.reset();
        EXPECT_EQ(point.use_count() == 1, c.endsWithinTheClose) << "the worker was still running after the close";
        point->release.Set();
        point.reset();
        ASSERT_TRUE(PumpUntil([&] { return seamAlive.expired(); }, 20000)) << "the given-up worker never ended";
        EXPECT_EQ(Boxes(), std::vector<QString>{POWER_BOX});
        EXPECT_TRUE(dialogLog_.empty());
        EXPECT_TRUE(Frames(CMD_UPGRADE_DATA).empty());
        EXPECT_LE(Frames(CMD_UPGRADE_START)[MakeDeviceAddress(0, 1)], 1) << "the stopped worker tried again";
        sim_->ClearRequests();
    }
}

// ---- controllers that fail the upgrade, as the scenario has them

// The same installation, but controller 4 refuses the check of its image and controller 9
// misses every reboot command.
const char* const kFaultScenario = R"({
  "name": "upgrade with faults",
  "paceMs": 5,
  "gateways": [
    {"address": "127.0.0.2", "bus": 0, "version": 12, "password": "135790",
     "controllers": [{"address": 1, "deviceType": "0xB1", "version": 5, "upgradeVersion": 7},
                     {"address": 4, "deviceType": "0xB1", "version": 5, "upgradeVersion": 7},
                     {"address": 9, "deviceType": "0xB1", "version": 5, "upgradeVersion": 7}]}
  ],
  "faults": [
    {"command": "0x32", "device": 4, "mode": "refuse"},
    {"command": "0x33", "device": 9, "mode": "silent"}
  ]
})";

class LiveUpgradeFaultTest : public LiveUpgradeTest {
protected:
    const char* ScenarioText() const override { return kFaultScenario; }

    std::uint8_t SimulatedVersion(std::uint8_t master)
    {
        std::uint8_t version = 0;
        sim_->WithInstallation([&](devsim::Installation& i) { version = i.FindController(0, 0, master)->spec.device.version; });
        return version;
    }
};

TEST_F(LiveUpgradeFaultTest, RefusingAndSilentControllersAmongThreeKeepTheirFirmwareAndTheWaitTimesOut)
{
    const Outcome o = RunUpgrade({0, 1, 2}, WriteImageFile(96));

    // All three were detected and took the data sent to the whole bus.
    for (std::uint8_t m : MASTERS) {
        SCOPED_TRACE(m);
        const auto upload = Upload(m);
        ASSERT_TRUE(upload);
        EXPECT_EQ(upload->detects, 1);
        EXPECT_EQ(upload->image, TestImage(96));
    }
    const std::uint16_t all = MakeDeviceAddress(0, DEVICE_ALL_MASTERS);
    EXPECT_EQ(Frames(CMD_UPGRADE_CHECK), (std::map<std::uint16_t, int>{{all, 1}}));
    EXPECT_EQ(Frames(CMD_UPGRADE_REBOOT), (std::map<std::uint16_t, int>{{all, 1}}));
    // Controller 1 runs the new firmware; 4 refused its check and came back with the old one;
    // 9 never rebooted.
    EXPECT_TRUE(Upload(1)->installed);
    EXPECT_TRUE(Upload(4)->refused);
    EXPECT_FALSE(Upload(4)->installed);
    EXPECT_TRUE(Upload(9)->checked);
    EXPECT_EQ(Upload(9)->reboots, 0);
    EXPECT_EQ(SimulatedVersion(1), 7);
    EXPECT_EQ(SimulatedVersion(4), 5);
    EXPECT_EQ(SimulatedVersion(9), 5);

    // The dialog: only row 0 green; the wait ended with one response.
    EXPECT_EQ(o.versionTexts, (std::vector<QString>{QStringLiteral("07"), QStringLiteral("05"), QStringLiteral("05")}));
    EXPECT_EQ(o.versionBacks[0], UPGRADE_CELL_UPGRADED);
    EXPECT_EQ(o.versionBacks[1], UPGRADE_CELL_DETECTED);
    EXPECT_EQ(o.versionBacks[2], UPGRADE_CELL_DETECTED);
    EXPECT_EQ(o.status, QString::fromUtf8("Wait timeout\xEF\xBC\x8C") + ResponseText(1));
    EXPECT_TRUE(Contains(o.boxes, QStringLiteral("Wait timeout ,") + ResponseText(1)));

    // The device model saw the success of 1 and the reset of 4, no report of 9.
    const std::vector<QString> log = ModelLog();
    EXPECT_TRUE(Contains(log, QStringLiteral("B0M1 Hall1 Upgrade success.")));
    EXPECT_TRUE(Contains(log, QStringLiteral("B0M4 Hall4 Reset.")));
    EXPECT_FALSE(Contains(log, QStringLiteral("B0M9 Hall9 Reset.")));
    EXPECT_FALSE(Contains(log, QStringLiteral("B0M9 Hall9 Upgrade success.")));
    EXPECT_EQ(VersionInDatabase(QStringLiteral("B0M1")), QStringLiteral("07"));
    EXPECT_EQ(VersionInDatabase(QStringLiteral("B0M4")), QStringLiteral("05"));
    EXPECT_EQ(VersionInDatabase(QStringLiteral("B0M9")), QStringLiteral("05"));
}

TEST_F(LiveUpgradeFaultTest, ControllerUpgradedAloneRefusesOrMissesItsPhaseThreeTimes)
{
    struct Case {
        int row;
        std::uint8_t master;
        std::uint8_t failingCommand;   // sent three times, the run ends there
        int reboots;                   // reboot frames on the wire
        QString status;
    };
    const Case cases[] = {
        {1, 4, CMD_UPGRADE_CHECK, 0, QStringLiteral("Checking...The device does not respond , overtime!")},
        {2, 9, CMD_UPGRADE_REBOOT, 3, QStringLiteral("Reboot...The device does not respond , timeout !")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.master);
        sim_->ClearRequests();
        sim_->Upgrades().Clear();
        const Outcome o = RunUpgrade({c.row}, WriteImageFile(64));

        const std::uint16_t self = MakeDeviceAddress(0, c.master);
        EXPECT_EQ(Frames(CMD_UPGRADE_START), (std::map<std::uint16_t, int>{{self, 1}}));
        EXPECT_EQ(Frames(CMD_UPGRADE_DATA), (std::map<std::uint16_t, int>{{self, 2}}));
        EXPECT_EQ(Frames(c.failingCommand), (std::map<std::uint16_t, int>{{self, 3}}));
        EXPECT_EQ(Frames(CMD_UPGRADE_REBOOT).size(), c.reboots ? 1u : 0u);
        const auto upload = Upload(c.master);
        ASSERT_TRUE(upload);
        EXPECT_EQ(upload->image, TestImage(64));
        EXPECT_FALSE(upload->installed);
        EXPECT_EQ(upload->reboots, 0);
        EXPECT_EQ(SimulatedVersion(c.master), 5);
        ASSERT_GT(o.versionBacks.size(), static_cast<std::size_t>(c.row));
        EXPECT_EQ(o.versionBacks[static_cast<std::size_t>(c.row)], UPGRADE_CELL_DETECTED);
        EXPECT_EQ(o.status, c.status);
        EXPECT_TRUE(Contains(o.boxes, QStringLiteral("Wait timeout ,") + ResponseText(0)));
    }
    EXPECT_EQ(VersionInDatabase(QStringLiteral("B0M4")), QStringLiteral("05"));
    EXPECT_EQ(VersionInDatabase(QStringLiteral("B0M9")), QStringLiteral("05"));
}

// ---- the raw command test dialog

TEST_F(LiveUpgradeTest, TestDialogSendsTheRawCommandAndAppendsTheAnswer)
{
    struct Case {
        const char* bus;
        const char* controller;
        const char* function;
        const char* data;
        QString line;
        int back;
    };
    const Case cases[] = {
        // A version read of the bus controller.
        {"0", "126", "38", "", QStringLiteral("Test cmd send.OK.State=0x59,Answer= 0x0C "), LINK_WHITE},
        // The password read: never shown.
        {"0", "126", "102", "A5", QStringLiteral("Test cmd send.OK.State=0x59,Answer= **"), LINK_WHITE},
        // A controller refuses it.
        {"0", "1", "102", "A5", QStringLiteral("Test cmd send.Failure."), LOG_YELLOW},
        // Nobody there.
        {"0", "20", "38", "", QStringLiteral("Test cmd send.Timeout."), LINK_RED},
        // All buses, all controllers: the bus controller's answer, whatever its source.
        {"63", "127", "38", "", QStringLiteral("Test cmd send.OK.State=0x59,Answer= 0x0C "), LINK_WHITE},
    };
    CTestDialog dialog;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        host_.Clear();
        dialog.BusEdit()->setText(QString::fromLatin1(c.bus));
        dialog.ControllerEdit()->setText(QString::fromLatin1(c.controller));
        dialog.FunctionEdit()->setText(QString::fromLatin1(c.function));
        dialog.DataEdit()->setText(QString::fromLatin1(c.data));
        dialog.OnSend();
        ASSERT_TRUE(PumpUntil([&] { return !host_.Output().empty() && host_.Output()[0].text == c.line; }, 3000))
            << (host_.Output().empty() ? std::string("no line") : host_.Output()[0].text.toStdString());
        EXPECT_EQ(host_.Output().size(), 1u);
        EXPECT_EQ(host_.Output()[0].backColour, c.back);
        Pump(2 * T);  // nothing more comes
        EXPECT_EQ(host_.Output()[0].text, c.line);
    }
}

} // namespace
