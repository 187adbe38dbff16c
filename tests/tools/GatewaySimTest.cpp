// The gateway dialogs and the port dialog on the real main frame and the live link against the
// simulated installation: adding a bus controller that answers or does not, the port fields
// while the port opens and closes, and the link reopening on the ports the dialog saved.
#include "app/DbTestSupport.h"
#include "app/MainFrameFixture.h"
#include "common/controls/MyComboBox.h"
#include "common/controls/ViewTree.h"
#include "common/controls/XListctrl.h"
#include "app/output/OutputWnd.h"
#include "common/output/XListBox.h"
#include "devices/ClassView.h"
#include "devices/gateway/GatewayView.h"
#include "devices/gateway/GatewaySetting.h"
#include "devices/port/SetUdpPort.h"
#include "link/LiveLinkFixture.h"
#include "link/model/DeviceModel.h"
#include "link/timers/LinkTimers.h"
#include "tools/devsim/Simulator.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <map>
#include <memory>

namespace {

constexpr int T = 1000;  // the reply time-out of these tests: long enough for a loaded machine

// One gateway that still believes it is bus 5; the add makes it bus 0.
const char* const kOneGateway =
    R"({"gateways": [{"address": "127.0.0.2", "bus": 5, "deviceType": "0xA2", "version": 9}]})";

std::unique_ptr<devsim::Simulator> StartSimulator(std::uint16_t port = 0, const char* json = kOneGateway)
{
    auto scenario = devsim::ParseScenario(json);
    EXPECT_TRUE(scenario);
    auto sim = std::make_unique<devsim::Simulator>(*scenario);
    std::string error;
    EXPECT_TRUE(sim->Start(port, &error)) << error;
    return sim;
}

// A program folder on loopback with its project database, the main frame with its device
// tree and logs, the link open towards one simulated gateway, and the frame's own port timers
// stopped so that only the test (and the port dialog) drive them.
class GatewaySimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::TakeShownMessageBoxes();
        platform::SetMessageBoxObserver([this](const platform::MessageBoxRecord&) {
            qint64 none = -1;
            boxAfterMs_.compare_exchange_strong(none, okPressed_.isValid() ? okPressed_.elapsed() : 0);
        });
        g_comTimeout = T;
        g_gatewayListChanged = 0;
        folder_.MakeDatabase();
        ASSERT_EQ(g_connection.Open(folder_.DatabasePath(), dbtest::KEY), db::OpenStatus::Ok);
        ResetLink();
        ResetLinkTimersForTests();
        ClearDeviceModel();
        sim_ = StartSimulator();
        srcPort_ = FreeLoopbackPort();
        WriteLoopbackSettings(srcPort_, sim_->Port());
        frame_ = env_.MakeFrame();
        ASSERT_NE(frame_, nullptr);
        frame_->KillTimer(TIMER_SOFT_TICK);
        frame_->KillTimer(TIMER_OPEN_PORT);
        // The port dialog's Open Port re-arms timer 3, which reopens the port on the wall
        // clock as in the program.
        env_.frameShell.timersOnWallClock = [] { return true; };
        frame_->classView->FillDeviceTree();
        StartSenderThread();
        ASSERT_EQ(OpenPort(0), 1);
    }

    void TearDown() override
    {
        ClosePort();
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
        platform::SetMessageBoxObserver(nullptr);
        platform::TakeShownMessageBoxes();
    }

    void WriteLoopbackSettings(std::uint16_t src, std::uint16_t des)
    {
        env_.SetSetting("SRCPORT", std::to_string(src).c_str());
        env_.SetSetting("DESPORT", std::to_string(des).c_str());
        env_.SetSetting("NETIP", "127.0.0.1");
        env_.SetSetting("NETGATEWAY", "2130706433");
        env_.SetSetting("NETMASK", "4278190080");
        env_.SetSetting("NETMAC", "00-00-00-00-00-00");
    }

    QString Scalar(const QString& sql)
    {
        db::Recordset rs;
        if (!rs.Open(sql) || rs.IsEOF())
            return QStringLiteral("<none>");
        return rs.GetString(0);
    }

    QStringList OutputLines() const
    {
        QStringList lines;
        CXListBox* list = frame_->outputWnd->outputList;
        for (int i = 0; i < list->GetCount(); ++i)
            lines << list->GetLineText(i);
        return lines;
    }

    bool OutputEndsWith(const QString& tail) const
    {
        for (const QString& line : OutputLines())
            if (line.endsWith(tail))
                return true;
        return false;
    }

    QTreeWidgetItem* TreeItem(const QString& text) const
    {
        const auto items = frame_->classView->tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return items.isEmpty() ? nullptr : items.first();
    }

    // The list's Add as a user runs it: the settings dialog gets the address and OK. It closes
    // by itself after a success; after a failure box, once its worker has ended, the test
    // cancels it. True when it closed with OK.
    bool AddThroughTheList(CGatewayView& view, const QString& ip)
    {
        bool accepted = false;
        boxAfterMs_ = -1;
        QTimer::singleShot(0, &view, [&] {
            CGatewaySetting* dialog = view.settingDlg;
            ASSERT_NE(dialog, nullptr);
            QObject::connect(dialog, &QDialog::accepted, [&accepted] { accepted = true; });
            dialog->ipEdit->setText(ip);
            okPressed_.start();
            dialog->OnOkButton();
            auto* watch = new QTimer(dialog);
            QObject::connect(watch, &QTimer::timeout, dialog, [this, dialog] {
                if ((boxAfterMs_ >= 0 && !dialog->Adding()) || okPressed_.elapsed() > 15000)
                    dialog->reject();
            });
            watch->start(10);
        });
        view.OnAdd();
        return accepted;
    }

    settings::ScopedSettingsReset savedSettings_;
    FrameEnv env_;
    dbtest::ProgramFolder folder_;
    CMainFrame* frame_ = nullptr;
    std::unique_ptr<devsim::Simulator> sim_;
    std::uint16_t srcPort_ = 0;
    QElapsedTimer okPressed_;
    std::atomic<qint64> boxAfterMs_{-1};  // when the first box came, counted from OK
};

} // namespace

namespace {

int RequestsOf(const devsim::Simulator& sim, std::uint8_t command)
{
    int n = 0;
    for (const devsim::ReceivedRequest& r : sim.Requests())
        n += r.frame.command == command ? 1 : 0;
    return n;
}

TEST_F(GatewaySimTest, AddedGatewayIsStoredGetsItsClockAndShowsInTheTreeUntilDeleted)
{
    // A controller of bus 0 stored earlier, with its resource name in the bus controller's
    // type table.
    ASSERT_TRUE(theApp.ExecuteSql("INSERT INTO MachineTab (BusId,MasterId,SlaveId,CtrId,CtrlModel,CtrlTree,CtrlName) "
                                  "VALUES (0,1,255,'B0M1','A1',2,'Stairs')"));
    ASSERT_TRUE(theApp.ExecuteSql("INSERT INTO Tab_A1 (CtrId,BusId,R0Name) VALUES ('B0M1',0,'Steps')"));
    CGatewayView view(frame_);
    ASSERT_TRUE(AddThroughTheList(view, "127.0.0.2"));

    // The gateway took bus 0 and the PC's MAC, and its clock was set.
    const std::vector<devsim::ReceivedRequest> requests = sim_->Requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[0].frame.command, CMD_GATEWAY_SETUP);
    EXPECT_EQ(requests[0].frame.destination, ADDRESS_GATEWAY_SETUP);
    EXPECT_EQ(requests[0].frame.data, (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(requests[1].frame.command, CMD_SET_CLOCK);
    EXPECT_EQ(requests[1].frame.destination, 0x007E);
    sim_->WithInstallation([](devsim::Installation& i) {
        EXPECT_EQ(i.Gateways()[0].bus, 0);
        EXPECT_EQ(i.Gateways()[0].clock.size(), 7u);
    });
    EXPECT_TRUE(PumpUntil([this] { return OutputEndsWith(QStringLiteral(">B0 Set time ... OK.")); }, 15000));
    EXPECT_TRUE(OutputEndsWith(QStringLiteral("B0>Add Manager...OK.")));

    // Stored: the bus controller's row and its row in the table of type 0xA2.
    EXPECT_EQ(Scalar("SELECT CtrlMAC||'/'||CtrlModel||'/'||CtrlVersion||'/'||CtrlName||'/'||MasterId||'/'||"
                     "SlaveId||'/'||CtrlTree FROM MachineTab WHERE CtrId='B0'"),
              "127.0.0.2/A2/9/Link/126/255/1");
    EXPECT_EQ(Scalar("SELECT BusId FROM Tab_A1 WHERE CtrId='B0'"), "0");
    EXPECT_EQ(g_deviceModel.buses[0].status.load(), 0);
    EXPECT_EQ(g_deviceModel.buses[0].liveCountdown.load(), LIVENESS_FRESH);
    ASSERT_EQ(view.list->GetItemCount(), 1);
    EXPECT_EQ(view.list->GetItemText(0, 2), "127.0.0.2");
    EXPECT_EQ(TreeItem("Link#B0"), nullptr);  // not before the list closes

    view.OnOk();
    QTreeWidgetItem* bus = TreeItem("Link#B0");
    ASSERT_NE(bus, nullptr);
    EXPECT_NE(TreeItem("Stairs#M1"), nullptr);
    EXPECT_TRUE(g_deviceModel.buses[0].IsConfigured());
    EXPECT_EQ(g_deviceModel.buses[0].deviceType, 0xA2);
    const GatewayEntry entry = GatewayEntryOf(0);
    EXPECT_EQ(entry.configured, 1u);
    EXPECT_STREQ(entry.ip, "127.0.0.2");
    EXPECT_EQ(entry.port, sim_->Port());
    EXPECT_TRUE(dbtest::TakeBoxTexts().empty());

    // Delete and OK: the bus leaves the tree with its controller, whose rows stay stored.
    CGatewayView again(frame_);
    ASSERT_EQ(again.list->GetItemCount(), 1);
    again.list->SetSelectionMark(0);
    again.list->selectRow(0);
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Ok);
    again.OnDelete();
    again.OnOk();
    EXPECT_EQ(TreeItem("Link#B0"), nullptr);
    EXPECT_EQ(TreeItem("Stairs#M1"), nullptr);
    EXPECT_EQ(g_deviceModel.buses[0].treeItem, nullptr);
    EXPECT_EQ(g_deviceModel.buses[0].masters[1].treeItem, nullptr);
    EXPECT_TRUE(BusItemText(0).isEmpty());
    EXPECT_TRUE(MasterItemText(0, 1).isEmpty());
    EXPECT_EQ(GatewayEntryOf(0).configured, 0u);
    EXPECT_EQ(Scalar("SELECT count(*) FROM MachineTab WHERE CtrId='B0'"), "0");
    EXPECT_EQ(Scalar("SELECT count(*) FROM Tab_A1 WHERE CtrId='B0'"), "0");
    EXPECT_EQ(Scalar("SELECT R0Name FROM Tab_A1 WHERE CtrId='B0M1'"), "Steps");
    EXPECT_EQ(dbtest::TakeBoxTexts(), std::vector<QString>{"Are you sure to delete?"});
}

TEST_F(GatewaySimTest, SilentOrRefusingGatewayFailsAfterTwoTAndNothingIsStored)
{
    for (devsim::FaultMode mode : {devsim::FaultMode::Silent, devsim::FaultMode::Refuse}) {
        SCOPED_TRACE(static_cast<int>(mode));
        sim_->ClearFaults();
        sim_->ClearRequests();
        devsim::FaultSpec fault;
        fault.command = CMD_GATEWAY_SETUP;
        fault.mode = mode;
        sim_->AddFault(fault);
        CGatewayView view(frame_);
        EXPECT_FALSE(AddThroughTheList(view, "127.0.0.2"));

        EXPECT_EQ(dbtest::TakeBoxTexts(), std::vector<QString>{"Device is not responding,Failure"});
        EXPECT_GE(boxAfterMs_.load(), 2 * T);
        EXPECT_EQ(RequestsOf(*sim_, CMD_GATEWAY_SETUP), 1);  // the gateway was asked
        EXPECT_EQ(RequestsOf(*sim_, CMD_SET_CLOCK), 0);
        // The entry is back in the broadcast state.
        const GatewayEntry entry = GatewayEntryOf(0);
        EXPECT_EQ(entry.configured, 0u);
        EXPECT_EQ(std::string(entry.ip), BroadcastAddressText());
        EXPECT_EQ(entry.port, static_cast<std::uint32_t>(g_desPort.load()));
        EXPECT_EQ(Scalar("SELECT count(*) FROM MachineTab"), "0");
        EXPECT_EQ(Scalar("SELECT count(*) FROM Tab_A1"), "0");
        EXPECT_EQ(view.list->GetItemCount(), 0);
        EXPECT_FALSE(OutputEndsWith(QStringLiteral("Add Manager...OK.")));
        EXPECT_TRUE(g_deviceModel.buses[0].IsOffline());
    }
}

TEST_F(GatewaySimTest, PortDialogClosesTheLinkAndReopensItOnNewPorts)
{
    CSetUdpPort dialog(frame_);
    dialog.show();
    EXPECT_TRUE(dialog.adapterCombo->currentText().contains(QStringLiteral("loopback")));
    auto fieldsEnabled = [&dialog](bool enabled) {
        return dialog.adapterCombo->isEnabled() == enabled && dialog.srcPortEdit->isEnabled() == enabled &&
               dialog.desPortEdit->isEnabled() == enabled && dialog.openButton->isEnabled() == enabled &&
               dialog.closeButton->isEnabled() == !enabled;
    };
    EXPECT_TRUE(fieldsEnabled(false));

    // Close Port: the link closes, nothing reopens it, the fields can be edited again.
    frame_->SetTimer(TIMER_RETRY_PORT, RETRY_PORT_MS);
    dialog.OnClosePort();
    EXPECT_FALSE(LinkSocket().IsOpen());
    EXPECT_FALSE(frame_->IsTimerActive(TIMER_OPEN_PORT));
    EXPECT_FALSE(frame_->IsTimerActive(TIMER_RETRY_PORT));
    EXPECT_TRUE(PumpUntil([&] { return fieldsEnabled(true); }, 15000));

    // New ports, Open Port: timer 3 reopens the link on them and the fields follow.
    std::unique_ptr<devsim::Simulator> moved = StartSimulator();
    const std::uint16_t newSrc = FreeLoopbackPort();
    dialog.srcPortEdit->setText(QString::number(newSrc));
    dialog.desPortEdit->setText(QString::number(moved->Port()));
    ASSERT_TRUE(dialog.OnOpenPort());
    EXPECT_TRUE(frame_->IsTimerActive(TIMER_OPEN_PORT));
    ASSERT_TRUE(PumpUntil([] { return LinkSocket().IsOpen(); }, 15000));
    EXPECT_EQ(g_srcPort.load(), newSrc);
    EXPECT_EQ(g_desPort.load(), moved->Port());
    EXPECT_TRUE(PumpUntil([&] { return fieldsEnabled(false); }, 15000));
    EXPECT_EQ(frame_->GetPaneText(2), QStringLiteral("127.0.0.1:%1").arg(newSrc));
    dbtest::TakeBoxTexts();

    // The gateway on the new port answers the add, from the new local port.
    CGatewayView view(frame_);
    ASSERT_TRUE(AddThroughTheList(view, "127.0.0.2"));
    const auto requests = moved->Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].frame.command, CMD_GATEWAY_SETUP);
    EXPECT_EQ(requests[0].fromPort, newSrc);
    EXPECT_EQ(RequestsOf(*sim_, CMD_GATEWAY_SETUP), 0);
    EXPECT_EQ(Scalar("SELECT CtrlMAC FROM MachineTab WHERE CtrId='B0'"), "127.0.0.2");
    moved->Stop();
}

TEST_F(GatewaySimTest, AfterThePortDialogTheNextGatewayIsReachedOnTheInstallationsSecondPort)
{
    // The same installation on the folder's DESPORT and on a second port; its second gateway
    // hears no broadcasts, so only requests to its own address reach it.
    const std::uint16_t firstPort = sim_->Port();
    sim_->Stop();
    sim_ = StartSimulator(firstPort, R"({"secondPort": 0, "gateways": [
        {"address": "127.0.0.2", "bus": 5, "deviceType": "0xA2", "version": 9},
        {"address": "127.0.0.3", "bus": 6, "deviceType": "0xA2", "version": 4, "hearsBroadcast": false}]})");
    ASSERT_EQ(sim_->Port(), firstPort);
    const std::uint16_t secondPort = sim_->SecondPort();
    ASSERT_NE(secondPort, 0);

    // Bus 0 on the first port.
    CGatewayView first(frame_);
    ASSERT_TRUE(AddThroughTheList(first, "127.0.0.2"));
    first.OnOk();
    ASSERT_NE(TreeItem("Link#B0"), nullptr);

    // The port dialog: a new local port, DESPORT the installation's second port.
    CSetUdpPort dialog(frame_);
    dialog.show();
    dialog.OnClosePort();
    EXPECT_FALSE(LinkSocket().IsOpen());
    ASSERT_TRUE(PumpUntil([&] { return dialog.desPortEdit->isEnabled(); }, 15000));
    const std::uint16_t newSrc = FreeLoopbackPort();
    dialog.srcPortEdit->setText(QString::number(newSrc));
    dialog.desPortEdit->setText(QString::number(secondPort));
    ASSERT_TRUE(dialog.OnOpenPort());
    ASSERT_TRUE(PumpUntil([] { return LinkSocket().IsOpen(); }, 15000));
    EXPECT_EQ(g_desPort.load(), secondPort);
    dbtest::TakeBoxTexts();
    sim_->ClearRequests();

    // Bus 1, the first free one, on the second gateway: its set-up command came to the second
    // port from the new local port, and the answer found its way back.
    CGatewayView second(frame_);
    ASSERT_TRUE(AddThroughTheList(second, "127.0.0.3"));
    const auto requests = sim_->Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].frame.command, CMD_GATEWAY_SETUP);
    EXPECT_EQ(requests[0].gateway, 1);
    EXPECT_EQ(requests[0].toPort, secondPort);
    EXPECT_EQ(requests[0].fromPort, newSrc);
    EXPECT_FALSE(requests[0].viaBroadcast);
    sim_->WithInstallation([](devsim::Installation& i) {
        EXPECT_EQ(i.Gateways()[0].bus, 0);
        EXPECT_EQ(i.Gateways()[1].bus, 1);
    });
    EXPECT_EQ(Scalar("SELECT CtrlMAC||'/'||CtrlVersion FROM MachineTab WHERE CtrId='B1'"), "127.0.0.3/4");
    EXPECT_EQ(g_deviceModel.buses[1].status.load(), 0);
    ASSERT_EQ(second.list->GetItemCount(), 2);
    second.OnOk();
    EXPECT_NE(TreeItem("Link#B1"), nullptr);
    EXPECT_NE(TreeItem("Link#B0"), nullptr);

    // The list's OK entered every bus on the new DESPORT: Send Port reaches both gateways on
    // the installation's second port.
    EXPECT_STREQ(GatewayEntryOf(0).ip, "127.0.0.2");
    EXPECT_EQ(GatewayEntryOf(0).port, secondPort);
    EXPECT_STREQ(GatewayEntryOf(1).ip, "127.0.0.3");
    EXPECT_EQ(GatewayEntryOf(1).port, secondPort);
    EXPECT_TRUE(dbtest::TakeBoxTexts().empty());
    sim_->ClearRequests();
    CGatewayView third(frame_);
    third.OnSendPort();
    ASSERT_TRUE(PumpUntil([this] { return RequestsOf(*sim_, CMD_GATEWAY_SETUP) >= 2; }, 15000));
    std::map<int, std::uint16_t> portOf;
    for (const devsim::ReceivedRequest& r : sim_->Requests())
        if (r.frame.command == CMD_GATEWAY_SETUP)
            portOf[r.gateway] = r.toPort;
    EXPECT_EQ(portOf, (std::map<int, std::uint16_t>{{0, secondPort}, {1, secondPort}}));
    EXPECT_TRUE(PumpUntil([&] { return !third.SendingPort(); }, 15000));
    dbtest::TakeBoxTexts();
}

} // namespace
