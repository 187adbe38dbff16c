// The gateway list and the gateway settings: the checks, the numbers offered, the stored rows,
// the add against a stand-in link, Send Port, and Scan.
#include "app/DbTestSupport.h"
#include "common/controls/ViewTree.h"
#include "common/controls/XListctrl.h"
#include "devices/ClassView.h"
#include "devices/DeviceModelAccess.h"
#include "devices/gateway/GatewayLogic.h"
#include "devices/gateway/GatewaySetting.h"
#include "devices/gateway/GatewayView.h"
#include "link/Purposes.h"
#include "link/core/Commands.h"
#include "link/core/Frame.h"
#include "link/model/DeviceModel.h"
#include "support/FakeDeviceShell.h"
#include "support/FakeLink.h"
#include "support/FakeMainFrameShell.h"
#include "platform/Dispatcher.h"
#include "platform/WindowLookup.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <future>

namespace {

using testlink::SentRequest;

// The gateway dialogs against the fake link: it records every request and answers the set-up
// command with the reply SetReply gave. Every bus starts unconfigured and not heard from.
class GatewayTest : public dbtest::DbTest {
protected:
    // Runs the database fixture's set-up first, then points the settings file at the test folder.
    // It shortens the link time-out to 100 ms, which is the value the request check later expects
    // in timeoutMs. It clears the list-change counter that the delete test reads back as 1. It
    // gives the fake link a fixed PC MAC, which the add test expects after the bus number in the
    // set-up command's data.
    void SetUp() override
    {
        dbtest::DbTest::SetUp();
        g_softsetPath = folder_.File("softset.ini"); // DbTest puts the settings back
        g_comTimeout = 100;
        g_gatewayListChanged = 0;
        const std::uint8_t mac[6] = {0x0a, 0xbc, 0xde, 0xf0, 0x12, 0x34};
        std::copy(mac, mac + 6, link_.pcMac);
        // Every test starts with no bus configured, status 0 and countdown 0, so OnlineBuses lists
        // only buses the code under test marks.
        ForgetBuses();
    }
    // The order matters: the shell's tree accessor is dropped before the tree itself is destroyed,
    // so nothing reaches a freed CClassView. The tree structure is then reset, and the buses are
    // forgotten before the database fixture tears down.
    void TearDown() override
    {
        deviceShell_.deviceTree = nullptr;
        tree_.reset();
        devtree::ResetStructure();  // no item of the tree left in the model
        ForgetBuses();
        dbtest::DbTest::TearDown();
    }
    static void ForgetBuses()
    {
        // Covers every index from 0 to BUS_COUNT-1, clearing the configured flag, the status and
        // the liveness countdown of each.
        for (int bus = 0; bus < BUS_COUNT; ++bus) {
            devtree::SetBusConfigured(bus, false);
            g_deviceModel.buses[bus].status = 0;
            g_deviceModel.buses[bus].liveCountdown = 0;
        }
    }
    // The buses marked online (status 0) and just heard from, in order.
    static std::vector<int> OnlineBuses()
    {
        std::vector<int> online;
        for (int bus = 0; bus < BUS_COUNT; ++bus)
            if (g_deviceModel.buses[bus].status == 0 && g_deviceModel.buses[bus].liveCountdown == LIVENESS_FRESH)
                online.push_back(bus);
        return online;
    }
    // The main frame's device tree for this test, filled from the stored rows; its later
    // rebuilds counted.
    void UseDeviceTree()
    {
        tree_ = std::make_unique<CClassView>();
        tree_->FillDeviceTree();
        // Connected only after the first FillDeviceTree, so treeFills_ counts later rebuilds
        // alone; a Cancel with nothing changed leaves it at 0.
        QObject::connect(tree_->tree->model(), &QAbstractItemModel::modelReset, tree_.get(), [this] { ++treeFills_; });
        // The fake device shell hands this tree to the code under test; TearDown clears the
        // accessor before the tree goes.
        deviceShell_.deviceTree = [this] { return tree_.get(); };
    }
    // The gateway's answer to the set-up command; empty: the gateway is silent.
    void SetReply(std::vector<std::uint8_t> reply)
    {
        // An empty reply makes the fake link leave the set-up command unanswered, so the add runs
        // into its time-out instead of getting a reply.
        if (reply.empty())
            link_.Silence(CMD_GATEWAY_SETUP);
        else
            link_.Answer(CMD_GATEWAY_SETUP, std::move(reply));
    }
    std::vector<SentRequest> Sent() { return link_.Sent(); }
    // Gives the latest gateway call, or an empty string when none was made, so a comparison with
    // "reset 0" fails plainly instead of reading past an empty list.
    std::string LastGatewayCall()
    {
        const auto calls = link_.GatewayCalls();
        return calls.empty() ? std::string() : calls.back();
    }
    // Polls done every 5 ms through QTest::qWait, so queued events, timers and posted replies keep
    // running. After ms (3000 by default) it gives up without failing, and the caller's next
    // expectation reports the outcome.
    static void WaitUntil(const std::function<bool()>& done, int ms = 3000)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms)
            QTest::qWait(5);
    }
    void StoreBuses(std::initializer_list<int> buses)
    {
        for (int bus : buses)
            ASSERT_TRUE(StoreBusController(bus, 0xA0, 1, QStringLiteral("Link"),
                                           QStringLiteral("10.0.0.%1").arg(bus + 1), QString()));
    }

    testlink::FakeLink link_;
    testshell::FakeDeviceShell deviceShell_;
    std::unique_ptr<CClassView> tree_;
    // Count of model resets of the device tree after UseDeviceTree, one per rebuild.
    int treeFills_ = 0;
};

} // namespace

TEST(GatewayChecks, AddChecksInTheirOrder)
{
    // ipHeld is what the IP lookup callback answers for that case; refusal is the expected message
    // text.
    struct Case {
        GatewayAddInput input;
        bool ipHeld;
        const char* refusal;  // nullptr: accepted
    } cases[] = {
        {{"3", {"0", "3"}, "Hall#2", 0}, false, "The BusNumber is already exist."},
        {{"2", {"0", "3"}, "", 0}, false, "Please input the name."},
        {{"2", {}, "Hall#2", 0x0A000001}, true, "Name contains illegal characters."},
        {{"2", {}, "Hall", 0}, true, "IP error."},
        {{"2", {}, "Hall", 0x0A000001}, true, "This IP already exists, adding failure!"},
        {{"2", {}, "Hall", 0x0A000001}, false, nullptr},
        {{"", {}, "Hall", 0x0A000001}, false, "All 32 bus numbers are in use, adding failure!"},
    };
    // Each case fails exactly one check while every earlier check would pass, which pins the
    // order. The bus-in-use check wins over a bad name and a zero IP. An empty name comes before
    // the IP checks. An illegal character wins over a held IP. A zero IP is refused before the
    // lookup is asked. An empty bus text gives the all-in-use refusal.
    for (const Case& c : cases) {
        QString asked;
        const auto refusal = CheckGatewayAdd(c.input, [&](const QString& ip) {
            asked = ip;
            return c.ipHeld;
        });
        if (!c.refusal) {
            EXPECT_FALSE(refusal.has_value());
            EXPECT_EQ(asked, "10.0.0.1");
        } else {
            ASSERT_TRUE(refusal.has_value()) << c.refusal;
            EXPECT_EQ(refusal->text, c.refusal);
        }
    }
    // The name check on its own gives the same text with the Error icon, and a space is allowed.
    ASSERT_TRUE(CheckGatewayName("Hall#2").has_value());
    EXPECT_EQ(CheckGatewayName("Hall#2")->text, "Name contains illegal characters.");
    EXPECT_EQ(CheckGatewayName("Hall#2")->icon, platform::MbIcon::Error);
    EXPECT_FALSE(CheckGatewayName("Hall 2").has_value());
}

TEST(GatewayChecks, UnusedBusNumbersAndCommandData)
{
    // Numbers 0 to 31 without 0, 1 and 3 leave 29 free, starting 2, 4 and ending 31; all 32 used
    // gives an empty list.
    const std::vector<int> free = UnusedBusNumbers({0, 1, 3});
    ASSERT_EQ(free.size(), 29u);
    EXPECT_EQ(free[0], 2);
    EXPECT_EQ(free[1], 4);
    EXPECT_EQ(free.back(), 31);
    EXPECT_TRUE(UnusedBusNumbers([] { std::vector<int> all; for (int i = 0; i < 32; ++i) all.push_back(i); return all; }()).empty());

    // Sunday is 0; the year goes as year % 100.
    const auto clock = ClockData(QDateTime(QDate(2026, 12, 13), QTime(8, 5, 9)));
    // 13 December 2026 at 08:05:09 becomes year 26, month 12, day 13, 8, 5, 9, followed by weekday
    // 0.
    EXPECT_EQ(std::vector<int>(clock.begin(), clock.end()), (std::vector<int>{26, 12, 13, 8, 5, 9, 0}));
    // Six days later the weekday byte is 6.
    EXPECT_EQ(ClockData(QDateTime(QDate(2026, 12, 19), QTime(0, 0)))[6], 6);  // Saturday
    // Each octet becomes one byte, most significant first: 192 is 0xC0, 168 is 0xA8, 0 and 5;
    // empty octets give 0.
    EXPECT_EQ(ParseDottedIp("192.168.0.5"), 0xC0A80005u);
    EXPECT_EQ(ParseDottedIp("..."), 0u);
    EXPECT_EQ(DottedIp(0xC0A80005u), "192.168.0.5");
}

TEST_F(GatewayTest, IpHeldByAnyRowIsRefused)
{
    // The IP sits in a controller row (CtrId B4M1), not a bus row, and the lookup still counts it
    // as held.
    ASSERT_TRUE(theApp.ExecuteSql(
        "INSERT INTO MachineTab (BusId,MasterId,SlaveId,CtrId,CtrlTree,CtrlMAC) VALUES (4,1,255,'B4M1',2,'10.0.0.9')"));
    EXPECT_TRUE(GatewayIpHeld("10.0.0.9"));
    EXPECT_FALSE(GatewayIpHeld("10.0.0.10"));
    // The quoted text matches no row, so the argument is compared as a value rather than being
    // spliced into the query text.
    EXPECT_FALSE(GatewayIpHeld("10.0.0.9' OR '1'='1"));
}

TEST_F(GatewayTest, TypeA2GoesToTabA1AndDeleteKeepsTheControllersRows)
{
    // A type 0xA2 bus controller gets MachineTab row B3 with model text "A2" and version "7", plus
    // a Tab_A1 row for bus 3.
    ASSERT_TRUE(StoreBusController(3, 0xA2, 7, "Hall", "10.0.0.3", "Roof"));
    EXPECT_EQ(Scalar("SELECT CtrlModel FROM MachineTab WHERE CtrId='B3'"), "A2");
    EXPECT_EQ(Scalar("SELECT CtrlVersion FROM MachineTab WHERE CtrId='B3'"), "7");
    EXPECT_EQ(Scalar("SELECT MasterId||'/'||SlaveId||'/'||CtrlTree FROM MachineTab WHERE CtrId='B3'"), "126/255/1");
    EXPECT_EQ(Scalar("SELECT BusId FROM Tab_A1 WHERE CtrId='B3'"), "3");
    // A controller of bus 3 with its resource name in the same table.
    ASSERT_TRUE(theApp.ExecuteSql(
        "INSERT INTO MachineTab (BusId,MasterId,SlaveId,CtrId,CtrlModel,CtrlTree) VALUES (3,1,255,'B3M1','A1',2)"));
    ASSERT_TRUE(theApp.ExecuteSql("INSERT INTO Tab_A1 (CtrId,BusId,R0Name) VALUES ('B3M1',3,'Stairs')"));

    // Deleting bus 3 removes B3's rows from both tables. The controller row B3M1 and its Tab_A1
    // resource name stay.
    ASSERT_TRUE(DeleteBusController(3, 0));
    EXPECT_EQ(Scalar("SELECT CtrId FROM MachineTab WHERE CtrId='B3'"), "<none>");
    EXPECT_EQ(Scalar("SELECT CtrId FROM Tab_A1 WHERE CtrId='B3'"), "<none>");
    EXPECT_EQ(Scalar("SELECT R0Name FROM Tab_A1 WHERE CtrId='B3M1'"), "Stairs");
    EXPECT_EQ(Scalar("SELECT CtrId FROM MachineTab WHERE CtrId='B3M1'"), "B3M1");

    // Storing bus 3 again adds exactly one B3 row to Tab_A1 and leaves the controller's name
    // untouched.
    ASSERT_TRUE(StoreBusController(3, 0xA2, 7, "Hall", "10.0.0.3", "Roof"));
    EXPECT_EQ(Scalar("SELECT R0Name FROM Tab_A1 WHERE CtrId='B3M1'"), "Stairs");
    EXPECT_EQ(Scalar("SELECT count(*) FROM Tab_A1 WHERE CtrId='B3'"), "1");
}

TEST_F(GatewayTest, EditStoresQuotesAndChineseAsEntered)
{
    StoreBuses({5});
    CGatewayView view;
    ASSERT_EQ(view.list->GetItemCount(), 1);
    view.list->SetSelectionMark(0);
    view.list->selectRow(0);
    // editMode 1 together with a selected row opens the dialog as Edit. The bus combo then shows
    // the row's bus, 5, and is disabled, and the IP comes from StoreBuses.
    view.editMode = 1;
    CGatewaySetting dialog(&view);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Edit Manager");
    EXPECT_EQ(dialog.busCombo->currentText(), "5");
    EXPECT_FALSE(dialog.busCombo->isEnabled());
    EXPECT_EQ(dialog.ipEdit->text(), "10.0.0.6");
    const QString name = QString::fromUtf8("O'Brien \"大厅\"");
    dialog.nameEdit->setText(name);
    dialog.locationEdit->setText(QString::fromUtf8("二楼 'east'"));
    // Quotes, apostrophes and Chinese text are stored exactly as typed.
    dialog.OnOkButton();
    EXPECT_EQ(Scalar("SELECT CtrlName FROM MachineTab WHERE CtrId='B5'"), name);
    EXPECT_EQ(Scalar("SELECT CtrlLocation FROM MachineTab WHERE CtrId='B5'"), QString::fromUtf8("二楼 'east'"));

    dialog.nameEdit->setText("Hall#2");
    // A '#' in the name shows one Error box, and the stored name stays the previous one.
    dialog.OnOkButton();
    const auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Name contains illegal characters.");
    EXPECT_EQ(Scalar("SELECT CtrlName FROM MachineTab WHERE CtrId='B5'"), name);
}

TEST_F(GatewayTest, AddOfAnAnsweringGatewayStoresItSetsTheModelAndSendsTheClock)
{
    StoreBuses({0, 1, 3});
    // The reply is 'Y' followed by type 0xA2 and version 9, and these become the stored model "A2"
    // and version "9".
    SetReply({'Y', 0xA2, 9});
    CGatewayView view;
    ASSERT_EQ(view.list->GetItemCount(), 3);
    CGatewaySetting dialog(&view);
    dialog.show();
    // The view points at the dialog only while the add runs; the pointer is cleared before the
    // dialog goes out of scope.
    view.settingDlg = &dialog;
    EXPECT_EQ(dialog.windowTitle(), "Add Manager");
    // With buses 0, 1 and 3 stored, the combo preselects the lowest free number, 2, and leaves 3
    // out.
    EXPECT_EQ(dialog.busCombo->currentText(), "2");
    EXPECT_EQ(dialog.busCombo->findText("3"), -1);
    EXPECT_EQ(dialog.nameEdit->text(), "Link");
    dialog.ipEdit->setText("10.0.0.20");
    dialog.OnOkButton();
    WaitUntil([&] { return dialog.result() == QDialog::Accepted; });
    // Waiting for acceptance alone is not enough; the add's own work also has to finish before the
    // rows and sent requests are checked.
    WaitUntil([&] { return !dialog.Adding(); });
    view.settingDlg = nullptr;

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Scalar("SELECT CtrlMAC||'/'||CtrlModel||'/'||CtrlVersion||'/'||CtrlName FROM MachineTab WHERE CtrId='B2'"),
              "10.0.0.20/A2/9/Link");
    EXPECT_EQ(Scalar("SELECT BusId FROM Tab_A1 WHERE CtrId='B2'"), "2");
    EXPECT_EQ(OnlineBuses(), std::vector<int>{2});
    EXPECT_EQ(view.list->GetItemCount(), 4);  // refilled by timer 33
    const auto calls = link_.GatewayCalls();
    ASSERT_FALSE(calls.empty());
    // The first gateway call carries the chosen bus and the typed IP.
    EXPECT_EQ(calls.front(), "set 2 51168 10.0.0.20");
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].command, CMD_GATEWAY_SETUP);
    EXPECT_EQ(sent[0].destination, 0x3F7Eu);
    // Bus number 2, followed by the six MAC bytes SetUp gave the fake link.
    EXPECT_EQ(sent[0].data, (std::vector<std::uint8_t>{2, 0x0a, 0xbc, 0xde, 0xf0, 0x12, 0x34}));
    EXPECT_EQ(sent[0].log, "B2>Add Manager...");
    EXPECT_EQ(sent[1].command, CMD_SET_CLOCK);
    // The clock goes to bus 2's address (2<<8)|126, which is 0x027E.
    EXPECT_EQ(sent[1].destination, (2u << 8) | 126u);
    EXPECT_EQ(sent[1].data.size(), 7u);
    EXPECT_EQ(sent[1].log, ">B2 Set time ... ");
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());
}

// Three answers are tried: silence, a reply starting with 'N', and a 'Y' reply one byte short.
// Each one shows "Device is not responding,Failure", resets bus 0 (the lowest free number, since
// no bus is stored), stores nothing and enables OK again.
TEST_F(GatewayTest, SilentGatewayOrAReplyWithoutYStoresNothing)
{
    for (const std::vector<std::uint8_t>& answer : {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{'N', 0xA0, 1},
                                                    std::vector<std::uint8_t>{'Y', 0xA0}}) {
        SetReply(answer);
        CGatewayView view;
        CGatewaySetting dialog(&view);
        dialog.show();
        view.settingDlg = &dialog;
        dialog.ipEdit->setText("10.0.0.30");
        dialog.OnOkButton();
        WaitUntil([&] { return !dialog.Adding(); });
        view.settingDlg = nullptr;
        const auto boxes = platform::TakeShownMessageBoxes();
        // The answer size labels which case failed.
        ASSERT_EQ(boxes.size(), 1u) << answer.size();
        EXPECT_EQ(boxes[0].text, "Device is not responding,Failure");
        EXPECT_EQ(LastGatewayCall(), "reset 0");
        EXPECT_EQ(Count("MachineTab"), 0);
        EXPECT_TRUE(dialog.okButton->isEnabled());
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
}

TEST_F(GatewayTest, DeleteAndTreeRebuildsAfterAChange)
{
    StoreBuses({3});
    UseDeviceTree();
    {
        CGatewayView view;
        // Cancel before any change triggers no rebuild.
        view.OnCancel();
        EXPECT_EQ(treeFills_, 0);  // nothing changed yet
    }
    CGatewayView view;
    view.list->SetSelectionMark(0);
    view.list->selectRow(0);
    // This answer goes to the confirmation box OnDelete shows, so the delete goes ahead.
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Ok);
    view.OnDelete();
    EXPECT_EQ(view.list->GetItemCount(), 0);
    EXPECT_EQ(Count("MachineTab"), 0);
    EXPECT_EQ(LastGatewayCall(), "reset 3");
    // The delete marks the list as changed, and the later OK and Cancel rebuild the tree because
    // of that mark.
    EXPECT_EQ(g_gatewayListChanged.load(), 1);
    view.OnOk();
    EXPECT_EQ(treeFills_, 1);
    // Once changed, every later Cancel rebuilds as well.
    CGatewayView later;
    later.OnCancel();
    EXPECT_EQ(treeFills_, 2);
    // Discards the boxes shown during this test.
    platform::TakeShownMessageBoxes();
}

TEST_F(GatewayTest, SendPortVisitsOnlyConfiguredBuses)
{
    StoreBuses({1, 4});
    // RefreshBuses sets the configured bits of the listed buses; the entries come from the
    // tree, which gives one only to a bus with an address.
    ASSERT_TRUE(theApp.ExecuteSql("UPDATE MachineTab SET CtrlMAC=NULL WHERE CtrId='B1'"));
    UseDeviceTree();
    SetReply({'Y', 0xA0, 1});
    CGatewayView view;
    view.OnSendPort();
    // Waits for the send to finish; the button comes back enabled afterwards.
    WaitUntil([&] { return !view.SendingPort(); });
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bus, 4);
    EXPECT_EQ(sent[0].purpose, 318);
    EXPECT_EQ(sent[0].log, "B4 >Set manager...");
    EXPECT_TRUE(view.sendPortButton->isEnabled());
}

TEST_F(GatewayTest, RequestBytesReplyTimeoutAndAReplyAfterTheWindowClosed)
{
    // A request's bytes: from the PC, the command as its request kind, the link time-out; its
    // frame is the frame of the same record built field by field.
    const std::array<std::uint8_t, 3> data = {1, 2, 3};
    // The destination (3<<8)|126 is 0x037E, which is what the recorded request shows.
    SendGatewayCommand(3, (3u << 8) | 126u, CMD_SET_CLOCK, data, PURPOSE_GATEWAY_SETTING, "clock");
    auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bus, 3);
    EXPECT_EQ(sent[0].destination, 0x037Eu);
    EXPECT_EQ(sent[0].source, std::uint32_t(ADDRESS_PC));
    EXPECT_EQ(sent[0].command, CMD_SET_CLOCK);
    EXPECT_EQ(sent[0].requestKind, CMD_SET_CLOCK);
    EXPECT_EQ(sent[0].timeoutMs, 100);
    EXPECT_EQ(sent[0].data, (std::vector<std::uint8_t>{1, 2, 3}));
    CommandRecord byHand;
    byHand.bus = 3;
    byHand.destination = 0x037E;
    byHand.source = ADDRESS_PC;
    byHand.command = CMD_SET_CLOCK;
    byHand.length = 3;
    byHand.data = data.data();
    // MakeRequest with the same fields builds a record whose frame matches the hand-filled one
    // byte for byte.
    const SendRequest made = MakeRequest(3, 0x037E, CMD_SET_CLOCK, data, PURPOSE_GATEWAY_SETTING, 100);
    EXPECT_EQ(BuildFrame(*made.command), BuildFrame(byHand));
    link_.ClearSent();

    // A reply reaches the window that asked; a silent device leaves its time-out handler to
    // the time-out, and only then.
    int replies = 0;
    int timeouts = 0;
    {
        // The registration lives only inside this block; leaving the block unregisters it, as the
        // check after the block shows.
        const LinkRegistration window = Link().RegisterPurpose(
            PURPOSE_SCAN_MASTER, [&replies](ReplyRecord*) { ++replies; }, [&timeouts] { ++timeouts; });
        link_.Answer(CMD_STATUS_POLL, {REPLY_OK});
        Link().Send(MakeRequest(4, (4u << 8) | 126u, CMD_STATUS_POLL, {}, PURPOSE_SCAN_MASTER, 100));
        WaitUntil([&] { return replies == 1; });
        EXPECT_EQ(replies, 1);
        link_.Silence(CMD_STATUS_POLL);
        Link().Send(MakeRequest(4, (4u << 8) | 126u, CMD_STATUS_POLL, {}, PURPOSE_SCAN_MASTER, 100));
        EXPECT_EQ(timeouts, 0);
        // Expire reports one outstanding request and only then runs the time-out handler; the
        // reply count stays 1.
        EXPECT_EQ(link_.Expire(), 1);
        EXPECT_EQ(timeouts, 1);
        EXPECT_EQ(replies, 1);

        // A reply already on its way when the window closes.
        link_.Answer(CMD_STATUS_POLL, {REPLY_OK});
        // Sent while still registered; its reply is posted and only handled after the block has
        // closed the registration.
        Link().Send(MakeRequest(4, (4u << 8) | 126u, CMD_STATUS_POLL, {}, PURPOSE_SCAN_MASTER, 100));
    }
    bool flushed = false;
    // When this posted call runs, the reply queued before it has been handled, so the count of 1
    // shows the closed window never saw it.
    platform::Post([&flushed] { flushed = true; });  // runs after the reply
    WaitUntil([&] { return flushed; });
    ASSERT_TRUE(flushed);
    EXPECT_EQ(replies, 1);
    EXPECT_FALSE(link_.Registered(PURPOSE_SCAN_MASTER));

    // The same for the gateway list itself: registered while open, unreachable once closed.
    {
        CGatewayView view;
        EXPECT_TRUE(link_.Registered(PURPOSE_GATEWAY_VIEW));
        EXPECT_TRUE(link_.Registered(PURPOSE_GATEWAY_SETTING));
    }
    // With the view destroyed, nothing takes a delivery for its purpose and Deliver reports false.
    EXPECT_FALSE(link_.Deliver(PURPOSE_GATEWAY_VIEW, CMD_GATEWAY_SETUP, {'Y', 0xA0, 1}));
    EXPECT_FALSE(link_.Registered(PURPOSE_GATEWAY_SETTING));
}

namespace {

template <typename F>
auto FromOtherThread(F f)
{
    // Runs f on another thread while this thread pumps Qt events in 5 ms slices for up to 20 s.
    // This lets f wait on something that only this thread's event loop serves. Past the deadline,
    // result.get() still blocks until f returns.
    auto result = std::async(std::launch::async, f);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready &&
           std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return result.get();
}

class ScanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // The window lookups of this test use its own temporary folder; TearDown sets the lookup
        // back to an empty path.
        platform::SetWindowLookupDirectory(dir_.path());
    }
    void TearDown() override
    {
        platform::SetWindowLookupDirectory(QString());
    }
    QTemporaryDir dir_;
    testshell::FakeMainFrameShell frameShell_;
};

} // namespace

TEST_F(ScanTest, RunningCompanionIsRestoredAndNothingStarted)
{
    QWidget window;
    window.showMinimized();
    // A listening endpoint named "Brivane" on a minimized window counts as an already running
    // companion.
    platform::WindowEndpoint endpoint(&window, "Brivane");
    ASSERT_TRUE(endpoint.Listen());
    int starts = 0;
    frameShell_.startProcess = [&starts](const QString&, const QString&) {
        ++starts;
        return true;
    };
    // ScanCompanion runs off this thread so that the endpoint, served here, can answer. It reports
    // true, starts no process and restores the window.
    EXPECT_TRUE(FromOtherThread([] { return ScanCompanion("/nonexistent/"); }));
    EXPECT_EQ(starts, 0);
    EXPECT_FALSE(window.isMinimized());
}

TEST_F(ScanTest, WithoutItTheProgramFolderCopyStartsThere)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString base = folder.path() + QLatin1Char('/');
    QFile stub(base + "Brivane");
    ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
    // The script writes its working directory and its argument count to started.txt, which shows
    // where and how it was started.
    stub.write("#!/bin/sh\npwd > started.txt\necho \"$#\" >> started.txt\n");
    stub.close();
    // Owner execute permission lets the script be started at all.
    stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // With no endpoint listening, ScanCompanion returns false and starts the copy in the given
    // folder.
    EXPECT_FALSE(ScanCompanion(base));
    auto readLines = [&base] {
        QFile f(base + "started.txt");
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()).split('\n', Qt::SkipEmptyParts)
                                           : QStringList();
    };
    QElapsedTimer t;
    t.start();
    // The process runs on its own, so the file is polled for up to 5 s until both lines are there.
    while (t.elapsed() < 5000 && readLines().size() < 2)
        QTest::qWait(20);
    const QStringList lines = readLines();
    ASSERT_EQ(lines.size(), 2);
    // Canonical paths are compared, so a temporary folder reached through a symlink still matches.
    EXPECT_EQ(QDir(lines[0]).canonicalPath(), QDir(folder.path()).canonicalPath());
    EXPECT_EQ(lines[1], "0");  // no arguments
}
