// Firmware uploads through the update dialog into a simulated gateway on loopback.
#include "CompanionFixture.h"

#include "companion/ScanDlg.h"
#include "companion/UploadDlg.h"
#include "link/core/Crc16.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

using namespace brivane;
using namespace companiontest;

namespace {

// Appends the CRC-16 of the bytes, high byte first and then low, so a scripted reply carries a
// checksum; a 3-byte body comes back as 5 bytes, and the "wrong CRC" and "three bytes" cases below
// leave it off.
std::vector<std::uint8_t> WithCrc(std::vector<std::uint8_t> f)
{
    const std::uint16_t crc = Crc16(f.data(), f.size());
    f.push_back(static_cast<std::uint8_t>(crc >> 8));
    f.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    return f;
}

// Each test starts with one gateway, "Hall" of type 0xB1, found by a real scan through the scan
// dialog, and an update dialog opened for its row.
class UploadDlgTest : public CompanionTest {
protected:
    void SetUp() override
    {
        CompanionTest::SetUp();
        // Stop if the base fixture failed fatally, rather than building dialogs on top of it.
        if (HasFatalFailure())
            return;
        UseTestUploadTiming();
        gateway_ = MakeGateway("Hall", 0xB1);
        // The index names this gateway in every later sim_ query; a negative index means it was
        // not added.
        index_ = sim_->AddGateway(gateway_);
        ASSERT_GE(index_, 0);
        main_ = std::make_unique<CScanDlg>();
        main_->show();
        main_->findChild<QPushButton*>("scanButton")->click();
        // Exactly one row must appear, so Row(0) below is this gateway.
        ASSERT_TRUE(WaitFor([&] { return main_->RowCount() == 1; }));
        dlg_ = std::make_unique<CUploadDlg>(main_.get(), main_->Row(0), main_.get());
        // The global points at the dialog while it lives; TearDown clears it before the dialog is
        // destroyed.
        g_uploadDialog = dlg_.get();
        dlg_->show();
        // A 64-byte image, which HappyPath expects to go out as two data blocks.
        image_ = devsim::SetupPortSim::MakeImage(64, 11);
        // Reads and drops any boxes recorded so far, so the first Upload() returns only the boxes
        // of its own run.
        ShownTexts();
    }
    void TearDown() override
    {
        // The global is cleared first, then the upload dialog goes before the scan dialog it was
        // built from.
        g_uploadDialog = nullptr;
        dlg_.reset();
        main_.reset();
        CompanionTest::TearDown();
    }

    // Writes a firmware file of the given type into the temporary directory; the path comes back
    // even if the write failed, with the failure recorded by EXPECT.
    QString FirmwareFile(const char* name, std::uint8_t type, const std::vector<std::uint8_t>& image)
    {
        const QString path = dir_.filePath(name);
        // encodeName gives the local 8-bit form of the path for the std::string API.
        EXPECT_TRUE(devsim::SetupPortSim::WriteFirmwareFile(QFile::encodeName(path).toStdString(), type, image));
        return path;
    }
    void Choose(const QString& path)
    {
        // The next open-file dialog answers with this path, so the browse click picks the file
        // without a user.
        platform::QueueFileDialogAnswer(platform::FileDialogKind::OpenFile, path);
        dlg_->findChild<QPushButton*>("browseButton")->click();
    }
    // Starts the upload and waits for its end; the boxes shown meanwhile.
    std::vector<QString> Upload(int ms = 20000)
    {
        dlg_->findChild<QPushButton*>("okButton")->click();
        // Waits up to ms for the worker to stop; Serve(20) then allows a little more time so a box
        // shown just after the end is still counted.
        EXPECT_TRUE(WaitFor([&] { return !dlg_->Uploading(); }, ms)) << "upload did not end";
        Serve(20);
        return ShownTexts();
    }
    int UploadFrames() const
    {
        // All four kinds of frame this gateway received; zero means the upload never reached it.
        const auto u = sim_->Upload(index_);
        return u.startFrames + u.dataFrames + u.checkFrames + u.resetFrames;
    }

    devsim::SetupGateway gateway_;
    int index_ = -1;
    std::unique_ptr<CScanDlg> main_;
    std::unique_ptr<CUploadDlg> dlg_;
    std::vector<std::uint8_t> image_;
};

// The two box texts are compared exactly as written here.
const QString POWER = QStringLiteral("Device update process, do not disconnect the power!");
const QString FAILS = QStringLiteral("Upgrade  fails!");

} // namespace

// IP and type come from the scanned row; the bar runs to 120, not 100, and starts at 0.
TEST_F(UploadDlgTest, TakesTheGatewayOfTheRow)
{
    EXPECT_EQ(dlg_->DeviceIp(), QString::fromStdString(Dotted(gateway_.ip)));
    EXPECT_EQ(dlg_->DeviceType(), 0xB1);
    EXPECT_EQ(dlg_->Progress(), 0);
    EXPECT_EQ(dlg_->findChild<QProgressBar*>("progress")->maximum(), 120);
}

TEST_F(UploadDlgTest, HappyPath)
{
    // The file's type 0xB1 matches the gateway's, so the upload goes ahead.
    Choose(FirmwareFile("fw.upda", 0xB1, image_));
    EXPECT_EQ(dlg_->PercentText(), "0%");
    // A good run shows exactly two boxes: the power warning and then the result.
    EXPECT_EQ(Upload(), (std::vector<QString>{POWER, "Upgrade complete!"}));
    const auto u = sim_->Upload(index_);
    EXPECT_EQ(u.startFrames, 1);
    EXPECT_EQ(u.startType, 0xB1);
    EXPECT_EQ(u.length, 64u);
    // The 64 bytes go out as two blocks at offsets 0 and 32, one send each.
    EXPECT_EQ(u.offsets, (std::vector<std::uint32_t>{0, 32}));
    EXPECT_EQ(u.image, image_) << "the gateway de-scrambled what was sent";
    EXPECT_TRUE(u.checkPassed);
    EXPECT_EQ(u.resetFrames, 1);
    // The simulated gateway raises its version by one once the upload completes.
    EXPECT_EQ(sim_->Gateway(index_).version, gateway_.version + 1);
    EXPECT_EQ(dlg_->Status(), "Upgrade is complete!");
    EXPECT_EQ(dlg_->Progress(), 120);
    EXPECT_EQ(g_uploadState.load(), UPLOAD_COMPLETE);
    EXPECT_TRUE(dlg_->findChild<QPushButton*>("okButton")->isEnabled());
    EXPECT_EQ(dlg_->findChild<QLineEdit*>("status")->text(), "Upgrade is complete!");

    // A second upload from the same dialog.
    EXPECT_EQ(Upload(), (std::vector<QString>{POWER, "Upgrade complete!"}));
    // The sim's counts add up across runs, so a second start frame means the dialog can run again
    // after success.
    EXPECT_EQ(sim_->Upload(index_).startFrames, 2);
}

TEST_F(UploadDlgTest, ThreeMissedAcknowledgementsThenSuccess)
{
    Timing().ackWaitMs = 400;
    // The first three data frames get no reply; offsets {0, 0, 0, 0, 32} show block 0 sent four
    // times before being taken, and then block 32 once.
    sim_->SetFault(index_, devsim::SetupCommand::UploadData, devsim::SetupFault::Silent, 3);
    Choose(FirmwareFile("fw.upda", 0xB1, image_));
    EXPECT_EQ(Upload(), (std::vector<QString>{POWER, "Upgrade complete!"}));
    EXPECT_EQ(sim_->Upload(index_).offsets, (std::vector<std::uint32_t>{0, 0, 0, 0, 32}));
}

TEST_F(UploadDlgTest, FourMissedAcknowledgementsFail)
{
    Timing().ackWaitMs = 100;
    // Without a count, every start frame stays silent: four sends, then the timeout status, and no
    // data at all.
    sim_->SetFault(index_, devsim::SetupCommand::UploadStart, devsim::SetupFault::Silent);
    Choose(FirmwareFile("fw.upda", 0xB1, image_));
    EXPECT_EQ(Upload(), (std::vector<QString>{POWER, FAILS}));
    EXPECT_EQ(dlg_->Status(), "Device is not responding, timeout!");
    EXPECT_EQ(sim_->Upload(index_).startFrames, 4);
    EXPECT_EQ(sim_->Upload(index_).dataFrames, 0);
    // A failed run also leaves the bar at its maximum of 120.
    EXPECT_EQ(dlg_->Progress(), 120);
    EXPECT_EQ(g_uploadState.load(), UPLOAD_FAILED);
}

TEST_F(UploadDlgTest, RefusedCheckFails)
{
    Timing().ackWaitMs = 100;
    // A refused check is retried like a missed one: four check frames and then failure, with no
    // reset frame.
    sim_->SetFault(index_, devsim::SetupCommand::UploadCheck, devsim::SetupFault::Refuse);
    Choose(FirmwareFile("fw.upda", 0xB1, image_));
    EXPECT_EQ(Upload(), (std::vector<QString>{POWER, FAILS}));
    EXPECT_EQ(sim_->Upload(index_).checkFrames, 4);
    EXPECT_EQ(sim_->Upload(index_).resetFrames, 0);
}

TEST_F(UploadDlgTest, FileFaultsShowTheirMessageBeforeAnyFrame)
{
    auto crcFile = devsim::SetupPortSim::MakeFirmwareFile(0xB1, image_);
    // Flipping one bit of byte 3 of a correct file makes its CRC fail.
    crcFile[3] ^= 0x01;
    const QString crcPath = dir_.filePath("crc.upda");
    {
        QFile f(crcPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(crcFile.data()), static_cast<qint64>(crcFile.size()));
    }
    struct Case {
        QString path;
        const char* message;
    } cases[] = {
        {crcPath, "File error!"},
        {FirmwareFile("b2.upda", 0xB2, image_), "Error ! File is not the device."},
        {FirmwareFile("FW.UPDA", 0xB1, image_), "File error!"},
        {FirmwareFile("odd.upda", 0xB1, std::vector<std::uint8_t>(996)), "File read error!"},
    };
    for (const auto& c : cases) {
        Choose(c.path);
        // Each file fault shows the power box, then the fault's own message, then the failure box.
        EXPECT_EQ(Upload(), (std::vector<QString>{POWER, c.message, FAILS})) << c.path.toStdString();
    }
    Serve(50);
    // After every case, not a single frame reached the gateway.
    EXPECT_EQ(UploadFrames(), 0);
}

TEST_F(UploadDlgTest, AcknowledgementsOfAnotherGatewayDoNotCount)
{
    Timing().ackWaitMs = 100;
    // Replies to the start frame come from another source; because the dialog still sends it four
    // times, those replies released none of the waits.
    sim_->SetFault(index_, devsim::SetupCommand::UploadStart, devsim::SetupFault::WrongSource);
    Choose(FirmwareFile("fw.upda", 0xB1, image_));
    EXPECT_EQ(Upload(), (std::vector<QString>{POWER, FAILS}));
    EXPECT_EQ(sim_->Upload(index_).startFrames, 4);
}

TEST_F(UploadDlgTest, WhichAcknowledgementsReleaseAWait)
{
    struct Case {
        const char* what;
        devsim::SetupCommand command;
        std::vector<std::uint8_t> reply;
        bool completes;
    } cases[] = {
        // The command of an acknowledgement is not compared with the frame in flight.
        {"'2' during the data wait", devsim::SetupCommand::UploadData, WithCrc({'2', 1, 'Y'}), true},
        {"'1' with n = 1", devsim::SetupCommand::UploadData, WithCrc({'1', 1, 'Y'}), false},
        {"'0' with n = 4", devsim::SetupCommand::UploadStart, WithCrc({'0', 4, 'Y', 0, 0, 0}), false},
        {"wrong CRC", devsim::SetupCommand::UploadStart, {'0', 1, 'Y', 0, 0}, false},
        {"three bytes", devsim::SetupCommand::UploadStart, {'0', 1, 'Y'}, false},
    };
    // One file serves every case; each case changes only the reply to its own command.
    Choose(FirmwareFile("fw.upda", 0xB1, image_));
    for (const auto& c : cases) {
        // An acknowledgement that releases the wait never lets it run out, however loaded the
        // machine; a wait nothing releases runs out soon.
        Timing().ackWaitMs = c.completes ? 3000 : 200;
        // This reply replaces the sim's normal answer to that command.
        sim_->SetCustomReply(index_, c.command, c.reply);
        const auto boxes = Upload();
        EXPECT_EQ(boxes.back(), c.completes ? QStringLiteral("Upgrade complete!") : FAILS) << c.what;
        sim_->SetFault(index_, c.command, devsim::SetupFault::None);
    }
}

TEST_F(UploadDlgTest, ClosingDuringTheUploadStopsItAtOnce)
{
    // A 5-second wait on a silent data frame keeps the worker waiting; the close must not sit out
    // that time, hence the 4000 ms bound below.
    Timing().ackWaitMs = 5000;
    sim_->SetFault(index_, devsim::SetupCommand::UploadData, devsim::SetupFault::Silent);
    Choose(FirmwareFile("fw.upda", 0xB1, image_));
    dlg_->findChild<QPushButton*>("okButton")->click();
    // Wait until the first data frame has gone, so the close lands during its acknowledgement
    // wait.
    ASSERT_TRUE(WaitFor([&] { return sim_->Upload(index_).dataFrames == 1; }));
    const auto started = std::chrono::steady_clock::now();
    // Uploading() is already false when reject() returns.
    dlg_->reject();
    EXPECT_FALSE(dlg_->Uploading());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(4000))
        << "the close waited for the acknowledgement time";
    Serve(200);
    EXPECT_EQ(sim_->Upload(index_).dataFrames, 1) << "no frame after the close";
    // A closed dialog shows only the power box that came before the close, and no failure box.
    EXPECT_EQ(ShownTexts(), std::vector<QString>{POWER}) << "no result box for a closed dialog";
}

TEST_F(UploadDlgTest, UpdateButtonOpensTheDialogForTheSelectedRow)
{
    // Cleared first so the check below sees only a dialog opened by the button.
    g_uploadDialog = nullptr;
    main_->findChild<QTableWidget*>("deviceList")->setCurrentCell(0, 0);
    QString ip;
    // The update button's click returns only after the dialog it opens has ended, so this
    // zero-delay timer runs while that dialog is up; it reads the IP and rejects the dialog,
    // letting the click return.
    QTimer::singleShot(0, [&] {
        if (g_uploadDialog) {
            ip = g_uploadDialog->DeviceIp();
            g_uploadDialog->reject();
        }
    });
    main_->findChild<QPushButton*>("updateButton")->click();
    EXPECT_EQ(ip, QString::fromStdString(Dotted(gateway_.ip)));
    // The opened dialog cleared the global again when it closed.
    EXPECT_EQ(g_uploadDialog, nullptr);
    g_uploadDialog = dlg_.get();
}
