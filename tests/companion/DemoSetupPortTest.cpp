// Brivane beside the simulated demo installation: the set-up port played for every gateway of
// the demo scenario, as the simulator library and the ovelta-devsim program play it.
#include "CompanionFixture.h"

#include "companion/NetParamDlg.h"
#include "companion/ScanDlg.h"
#include "companion/UploadDlg.h"
#include "link/core/Commands.h"
#include "link/core/Frame.h"
#include "platform/UdpSocket.h"
#include "tools/devsim/Simulator.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

using namespace brivane;
using namespace companiontest;

namespace {

const std::string kDemo = std::string(OVELTA_SOURCE_DIR) + "/tools/devsim/scenarios/demo.json";

class DemoSetupPortTest : public CompanionTest {
protected:
    void SetUp() override
    {
        CompanionTest::SetUp();
        if (HasFatalFailure())
            return;
        WriteCatalogue("DEV-A0", "MODEL", "PQ-GW1");
        UseTestUploadTiming();
    }
    void TearDown() override
    {
        main_.reset();
        CompanionTest::TearDown();
    }

    // The main window, scanned until it lists `rows` gateways; the rows by name.
    std::map<QString, CScanDlg::RowTexts> Scan(int rows)
    {
        if (!main_) {
            main_ = std::make_unique<CScanDlg>();
            main_->show();
        }
        main_->findChild<QPushButton*>("scanButton")->click();
        EXPECT_TRUE(WaitFor([&] { return main_->RowCount() >= rows; })) << "the scan found " << main_->RowCount();
        Serve(100);
        std::map<QString, CScanDlg::RowTexts> byName;
        for (int r = 0; r < main_->RowCount(); ++r)
            byName[main_->Row(r)[0]] = main_->Row(r);
        return byName;
    }
    void Select(const QString& name)
    {
        for (int r = 0; r < main_->RowCount(); ++r)
            if (main_->Row(r)[0] == name)
                main_->findChild<QTableWidget*>("deviceList")->setCurrentCell(r, 0);
    }
    // The settings dialog of the row, opened by the Setting button, its name changed and sent.
    void Rename(const QString& from, const QString& to)
    {
        Select(from);
        bool opened = false;
        QTimer::singleShot(0, [&] {
            if (!g_settingDialog)
                return;
            opened = true;
            g_settingDialog->findChild<QLineEdit*>("name")->setText(to);
            g_settingDialog->findChild<QPushButton*>("okButton")->click();
        });
        main_->findChild<QPushButton*>("settingButton")->click();
        EXPECT_TRUE(opened);
    }
    // The update dialog of the row, opened by the Update button, uploading a file; the boxes shown.
    std::vector<QString> UploadTo(const QString& name, const QString& file)
    {
        Select(name);
        ShownTexts();
        bool ended = false;
        QTimer::singleShot(0, [&] {
            if (!g_uploadDialog)
                return;
            platform::QueueFileDialogAnswer(platform::FileDialogKind::OpenFile, file);
            g_uploadDialog->findChild<QPushButton*>("browseButton")->click();
            g_uploadDialog->findChild<QPushButton*>("okButton")->click();
            ended = WaitFor([] { return !g_uploadDialog->Uploading(); }, 30000);
            Serve(20);
            g_uploadDialog->reject();
        });
        main_->findChild<QPushButton*>("updateButton")->click();
        EXPECT_TRUE(ended);
        return ShownTexts();
    }

    std::unique_ptr<CScanDlg> main_;
};

devsim::Scenario Demo()
{
    std::string error;
    auto scenario = devsim::LoadScenarioFile(kDemo, &error);
    EXPECT_TRUE(scenario) << error;
    return scenario ? *scenario : devsim::Scenario{};
}

// The read of the bus controller's version over the link port.
int LinkVersion(const std::string& gateway, std::uint16_t port, std::uint16_t busController)
{
    platform::UdpSocket pc;
    if (pc.Open(0x7F000001u, 0, {}) != platform::UdpOpenStatus::Ok)
        return -1;
    const auto request = devsim::Simulator::Datagram(busController, ADDRESS_PC, CMD_READ_VERSION, {}, {});
    if (!pc.SendTo(platform::ParseIpv4(gateway).value_or(0), port, request.data(), request.size()))
        return -1;
    std::uint8_t buffer[256];
    const auto got = pc.Receive(buffer, sizeof buffer, 5000);
    std::size_t kept = 0;
    ReceivedFrame frame;
    ReplyRecord reply;
    if (got.status != platform::UdpReceiveStatus::Ok || !KeptDatagramLength(got.length, kept) ||
        !DecodeKeptDatagram(buffer, kept, frame) || ParseFrame(frame.bytes, frame.length, reply) != FrameStatus::Ok ||
        reply.length < 2)
        return -1;
    return reply.data[1];
}

} // namespace

// What an installer does with the demo: scan, rename a gateway, upload its firmware; each step
// shows in the next scan, and the new firmware is what the gateway's bus controller reports on
// the link.
TEST_F(DemoSetupPortTest, FindsTheDemosGatewaysRenamesOneAndUploadsToIt)
{
    devsim::Scenario scenario = Demo();
    ASSERT_EQ(scenario.gateways.size(), 2u);
    scenario.port = 0;  // a free link port of this run
    devsim::Simulator simulator(scenario);
    std::string error;
    ASSERT_TRUE(simulator.Start(0, &error)) << error;
    devsim::SetupPortSim setup(0);
    ASSERT_TRUE(devsim::PlaySetupPort(setup, simulator, scenario, &error)) << error;
    Config().setupPort = setup.Port();
    const QString linkPort = QString::number(simulator.Port());

    auto rows = Scan(2);
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows.count("Ground floor"), 1u);
    ASSERT_EQ(rows.count("First floor"), 1u);
    const CScanDlg::RowTexts ground = {"Ground floor", "020000000001", "127.0.0.2", linkPort, "127.0.0.1", linkPort,
                                       "127.0.0.1", "255.255.255.0", "A0", "12", "PQ-GW1"};
    EXPECT_EQ(rows["Ground floor"], ground);
    EXPECT_EQ(rows["First floor"][1], "020000000002");
    EXPECT_EQ(rows["First floor"][2], "127.0.0.3");

    Rename("Ground floor", "Reception");
    ASSERT_TRUE(WaitFor([&] { return setup.NetParamPackets(0) == 1; }));
    EXPECT_EQ(setup.NetParamPackets(1), 0);
    rows = Scan(2);
    ASSERT_EQ(rows.count("Reception"), 1u);
    EXPECT_EQ(rows["Reception"][2], "127.0.0.2") << "its address kept";
    EXPECT_EQ(rows.count("First floor"), 1u);

    const QString file = dir_.filePath("gateway.upda");
    ASSERT_TRUE(devsim::SetupPortSim::WriteFirmwareFile(QFile::encodeName(file).toStdString(), 0xA0,
                                                        devsim::SetupPortSim::MakeImage(96, 4)));
    const auto boxes = UploadTo("Reception", file);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Upgrade complete!");
    EXPECT_TRUE(setup.Upload(0).checkPassed);
    EXPECT_EQ(setup.Upload(1).startFrames, 0);
    rows = Scan(2);
    EXPECT_EQ(rows["Reception"][9], "13");
    EXPECT_EQ(rows["First floor"][9], "12");
    EXPECT_EQ(LinkVersion("127.0.0.2", simulator.Port(), 0x007E), 13);
    EXPECT_EQ(LinkVersion("127.0.0.3", simulator.Port(), 0x017E), 12);
    setup.Stop();
}

// The program: ovelta-devsim on the demo scenario answers Brivane's scan for both gateways on
// the set-up port it was given, takes a new name and an upload of the firmware file it wrote,
// and ends on a termination signal.
TEST_F(DemoSetupPortTest, TheProgramPlaysTheSetUpPortOfEveryDemoGateway)
{
    // A link port free on the first gateway's address.
    platform::UdpSocket probe;
    ASSERT_EQ(probe.Open(0x7F000002u, 0, {}), platform::UdpOpenStatus::Ok);
    const std::uint16_t linkPort = probe.LocalPort();
    probe.Close();

    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const std::string exe = std::string(OVELTA_BINARY_DIR) + "/tools/devsim/ovelta-devsim";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        const std::string p = std::to_string(linkPort);
        execl(exe.c_str(), exe.c_str(), "--scenario", kDemo.c_str(), "--port", p.c_str(), "--setup-port", "0",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(out[1]);
    // Its start-up lines, up to the set-up port's.
    FILE* lines = ::fdopen(out[0], "r");
    ASSERT_NE(lines, nullptr);
    unsigned setupPort = 0;
    char line[256];
    while (setupPort == 0 && std::fgets(line, sizeof line, lines))
        std::sscanf(line, " set-up port %u", &setupPort);

    std::map<QString, CScanDlg::RowTexts> rows, renamed, upgraded;
    std::vector<QString> boxes;
    const QString file = dir_.filePath("demo.upda");
    const int written = QProcess::execute(QString::fromStdString(exe), {"--write-firmware", file, "A0"});
    if (setupPort != 0) {
        Config().setupPort = static_cast<std::uint16_t>(setupPort);
        rows = Scan(2);
        Rename("Ground floor", "Reception");
        renamed = Scan(2);  // the probe follows the settings packet to the same broadcast socket
        boxes = UploadTo("Reception", file);
        upgraded = Scan(2);
    }
    main_.reset();
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    std::fclose(lines);
    ASSERT_NE(setupPort, 0u) << "no set-up port announced";
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows["Ground floor"][2], "127.0.0.2");
    EXPECT_EQ(rows["Ground floor"][3], QString::number(linkPort));
    EXPECT_EQ(rows["First floor"][2], "127.0.0.3");
    EXPECT_EQ(rows["First floor"][10], "PQ-GW1");
    EXPECT_EQ(renamed.count("Reception"), 1u);
    EXPECT_EQ(written, 0);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Upgrade complete!");
    EXPECT_EQ(upgraded["Reception"][9], "13");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
