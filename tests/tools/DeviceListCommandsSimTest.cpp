// The device list's commands through the live link against the simulated installation: what
// each command sends for each row level, what its answers write into the Output line, the list
// cells, the device model and the project, and how the worker goes on after odd answers,
// time-outs, a refill, a second command and a closed port.
#include "devices/DevicesFixture.h"
#include "link/LiveLinkFixture.h"
#include "support/LiveSimFixture.h"

#include "support/FakeDeviceShell.h"
#include "link/DeviceLink.h"
#include "link/Purposes.h"
#include "link/core/Commands.h"
#include "link/core/Levels.h"
#include "common/output/LogPalette.h"
#include "link/model/DeviceModel.h"
#include "tools/devsim/Installation.h"
#include "tools/devsim/Simulator.h"

#include <QElapsedTimer>

#include <memory>
#include <mutex>

namespace {

// The simulated installation every test of the fixture talks to: buses 0 and 1, with controllers 0
// and 1 on bus 0. Controller 0's figures are the ones the expected lines repeat: link store 100
// with 3 used, two sequences, and three gear. Gear 0's groups 0x0009 set bits 0 and 3, read back
// as "G0 G3", and its register 68 holding 3 reads as Version=03. Gear 1 carries failure class 2,
// and gear 2 has device type 224, an input device.
const char* const kScenario = R"({
  "name": "device list",
  "paceMs": 2,
  "gateways": [
    {"address": "127.0.0.2", "bus": 0, "deviceType": "0xA0", "version": 12,
     "linkStore": {"maximum": 200, "used": 4}, "timingState": 1,
     "controllers": [
       {"address": 0, "deviceType": "0xA1", "version": 7, "linkStore": {"maximum": 100, "used": 3},
        "sequences": [{"space": 16, "available": 9, "state": 1}, {"space": 8, "available": 8, "state": 0}],
        "gear": [
          {"shortAddress": 0, "deviceType": 6, "groups": "0x0009", "registers": {"68": 3}},
          {"shortAddress": 1, "deviceType": 6, "failure": 2},
          {"shortAddress": 2, "deviceType": 224}
        ]},
       {"address": 1, "deviceType": "0xA1", "version": 8}
     ]},
    {"address": "127.0.0.3", "bus": 1, "deviceType": "0xA0", "version": 13}
  ]
})";

// The reply time-out: long enough that an answer of the simulator is never late on a loaded
// machine (the tests of silent devices wait it out).
constexpr int T = 1500;

// The live link, with every request it is handed recorded (and the wait the worker chose).
class RecordingLink : public DeviceLink {
public:
    // One recorded request: the request as handed over, a copy of its command's data bytes, its
    // destination and command code, and the worker's wait for the row in flight at the moment of
    // sending.
    struct Sent {
        SendRequest request;
        std::vector<std::uint8_t> data;
        std::uint32_t destination = 0;
        std::uint8_t command = 0;
        int waitMs = 0;
    };
    // Asked at each Send for the wait of the row in flight. Left empty, the recorded wait is 0;
    // SetUp points it at the list's RowInFlight().waitMs.
    std::function<int()> waitOfRowInFlight;

    // Records first and forwards afterwards, so a request counts even when the live link cannot
    // deliver it; the closed-port test relies on that to see two requests.
    int Send(const SendRequest& r) override
    {
        {
            // Send appends to sent_ and Taken empties it, both under this one mutex.
            std::lock_guard<std::mutex> lock(mutex_);
            // Copies command->length bytes starting at command->data; the tests compare only the
            // low 16 bits of the destination.
            Sent s{r, std::vector<std::uint8_t>(r.command->data, r.command->data + r.command->length),
                   r.command->destination, r.command->command, waitOfRowInFlight ? waitOfRowInFlight() : 0};
            sent_.push_back(std::move(s));
        }
        // The result is the live link's own, so the worker sees the same success or failure it
        // would see without the recording.
        return LiveDeviceLink().Send(r);
    }
    LinkRegistration RegisterPurpose(int id, DeviceReplyHandler reply, DeviceTimeoutHandler timeout,
                                     PurposePath path) override
    {
        // Registrations pass straight through, so replies and time-outs reach the list through the
        // live link's handlers.
        return LiveDeviceLink().RegisterPurpose(id, std::move(reply), std::move(timeout), std::move(path));
    }
    // The remaining queries all answer as the live link does; only Send and the gateway writes
    // differ.
    void SetVersionHook(DeviceReplyHandler hook) override { LiveDeviceLink().SetVersionHook(std::move(hook)); }
    bool PortOpen() override { return LiveDeviceLink().PortOpen(); }
    bool PortConfigured() override { return LiveDeviceLink().PortConfigured(); }
    void PcMac(std::uint8_t mac[6]) override { LiveDeviceLink().PcMac(mac); }
    int GatewayPort() override { return LiveDeviceLink().GatewayPort(); }
    bool GatewayConfigured(int bus) override { return LiveDeviceLink().GatewayConfigured(bus); }
    // The tree's gateway writes go to the fixture's record: the test set the live table.
    int SetGateway(int bus, std::uint32_t port, const std::string& ip) override
    {
        // Gateway writes go to gatewayTable, which SetUp points at the fixture's Link() rather
        // than the live link.
        return gatewayTable->SetGateway(bus, port, ip);
    }
    int ResetGateway(int bus) override { return gatewayTable->ResetGateway(bus); }
    // Defaults to the live link until SetUp replaces it.
    DeviceLink* gatewayTable = &LiveDeviceLink();

    // Hands back everything sent since the last call and leaves the record empty, so each case of
    // a loop sees only its own requests.
    std::vector<Sent> Taken()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::exchange(sent_, {});
    }

private:
    std::mutex mutex_;
    std::vector<Sent> sent_;
};

// Each test gets a simulator running the scenario, a link opened to it on both buses, a device
// tree of two buses, two controllers and three gear rows, and a list view whose commands go
// through the recording link.
class DeviceListSimTest : public DevicesTest {
protected:
    // The order matters: the settings file path is set before the loopback settings are written to
    // it. The simulator must be running before its port goes into those settings and into the
    // gateway table. The port must open (OpenPort returns 1) before the recording link is
    // installed.
    void SetUp() override
    {
        DevicesTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
        g_softsetPath = dir_.path() + QStringLiteral("/softset.ini");
        ResetLink();
        // Every expected time-out and wait is a multiple of this T, e.g. 1500 ms to send and 3000
        // ms to wait for a one-T status read.
        g_comTimeout.store(T);
        std::string error;
        auto scenario = devsim::ParseScenario(kScenario, &error);
        ASSERT_TRUE(scenario) << error;
        // Start is given 0, and the port the simulator then reports through Port() serves as the
        // destination and as both gateways' port.
        sim_ = std::make_unique<devsim::Simulator>(*scenario);
        ASSERT_TRUE(sim_->Start(0, &error)) << error;
        WriteLoopbackSettings(FreeLoopbackPort(), sim_->Port());
        // Both gateways share the simulator's port and differ only in the scenario's gateway
        // addresses.
        SetGateway(0, sim_->Port(), "127.0.0.2");
        SetGateway(1, sim_->Port(), "127.0.0.3");
        StartSenderThread();
        ASSERT_EQ(OpenPort(0), 1);
        // Reads the list only when called; before MakeList it has none, so the recorded wait is 0.
        link_.waitOfRowInFlight = [this] { return list ? list->RowInFlight().waitMs : 0; };
        link_.gatewayTable = &Link();
        // From here on the device list's requests go through the recording link.
        SetDeviceLink(&link_);
        deviceShell_.logOutput = [](int n, int t, int b, const QString& s) {
            LinkShell()->LogOutput(n, t, b, s);
        };
        // The every-command test expects no trace at all, while the wrong-source test expects
        // exact trace texts.
        deviceShell_.debugTrace = [this](const QString& s) { traces.push_back(s); };
        // User rights 0 count as an administrator; the administrative test sets 255 for an
        // operator.
        deviceShell_.checkAdministrator = [] { return theApp.userRights == 0; };
        // Counts each prompt and answers with passwordAnswer, so a test can check both that it
        // asked and what followed.
        deviceShell_.askOwnPassword = [this] {
            ++passwordAsked;
            return passwordAnswer;
        };

        // Bus rows use controller 126, matching the low byte of the bus destinations 0x007E and
        // 0x017E. The last field is the stored version: B0 stores "12" and is answered 12, while
        // B1 stores "11" and is answered 13, which the version test needs.
        Add({0, 126, 255, 1, QStringLiteral("Main"), QStringLiteral("A0"), std::nullopt, QStringLiteral("12")});
        Add({1, 126, 255, 1, QStringLiteral("Second"), QStringLiteral("A0"), std::nullopt, QStringLiteral("11")});
        // Controllers store "5" and "8" while the simulator answers 7 and 8.
        Add({0, 0, 255, 2, QStringLiteral("Hall"), QStringLiteral("A1"), std::nullopt, QStringLiteral("5")});
        Add({0, 1, 255, 2, QStringLiteral("Lobby"), QStringLiteral("A1"), std::nullopt, QStringLiteral("8")});
        Add({0, 0, 0, 3, QStringLiteral("Lamp 0"), QStringLiteral("06"), std::nullopt, QStringLiteral("1")});
        Add({0, 0, 1, 3, QStringLiteral("Lamp 1"), QStringLiteral("06"), std::nullopt, QStringLiteral("1")});
        // "E0" is 0xE0, that is 224, the device type of the scenario's gear 2.
        Add({0, 0, 2, 3, QStringLiteral("Keys"), QStringLiteral("E0"), std::nullopt, QStringLiteral("1")});
        // Gear rows A0 and A1 also get rows in the ballast table, which the group test reads back.
        AddBallast(QStringLiteral("B0M0A0"), {1});
        AddBallast(QStringLiteral("B0M0A1"), {});
        // The tree is filled before the list is made, and the host is cleared so lines logged
        // during setup count in no test.
        view->FillDeviceTree();
        MakeList();
        host_.Clear();
    }

    void TearDown() override
    {
        // The list goes first, while the recording link is still installed; the live link is put
        // back before the port closes.
        list.reset();
        SetDeviceLink(&LiveDeviceLink());
        ClosePort();
        // The stop flag is raised before the link threads are stopped, and the simulator is
        // stopped only once the link is reset.
        g_linkStopping = 1;
        StopLinkThreads();
        Pump(20);
        ResetLink();
        sim_->Stop();
        DevicesTest::TearDown();
    }

    // Writes each value as a string into the SOFTWARE section of the settings file at
    // g_softsetPath, with loopback as the network address.
    void WriteLoopbackSettings(std::uint16_t srcPort, std::uint16_t desPort) const
    {
        const std::string path = QFile::encodeName(g_softsetPath).toStdString();
        const std::map<std::string, std::string> values = {{"SRCPORT", std::to_string(srcPort)},
                                                           {"DESPORT", std::to_string(desPort)},
                                                           {"NETIP", "127.0.0.1"},
                                                           {"NETGATEWAY", "2130706433"},
                                                           {"NETMASK", "4278190080"},
                                                           {"NETMAC", "00-00-00-00-00-00"}};
        for (const auto& [key, value] : values)
            platform::WritePrivateProfileString("SOFTWARE", key.c_str(), value.c_str(), path);
    }

    // The tree item of a device code ("" the root).
    QString Item(const QString& code) const
    {
        // Tree items read "name#suffix"; a code missing from the map is used as the item text
        // unchanged.
        static const std::map<QString, QString> items = {
            {"B0", "Main#B0"}, {"B1", "Second#B1"}, {"B0M0", "Hall#M0"}, {"B0M1", "Lobby#M1"}};
        // An empty code selects the root, whose children are the bus rows.
        if (code.isEmpty())
            return view->rootText;
        auto it = items.find(code);
        return it == items.end() ? code : it->second;
    }
    void SelectCode(const QString& code) { Select(Item(code)); }

    // The list of the tree item's children, every row selected.
    void Show(const QString& code)
    {
        // RefreshList(true) rebuilds the rows of the selected item; tests that need one row clear
        // this full selection afterwards.
        SelectCode(code);
        list->RefreshList(true);
        list->listCtrl->selectAll();
    }

    // Runs a handler and waits (bounded) until its worker ended.
    void RunCommand(void (CDriverListView::*handler)())
    {
        (list.get()->*handler)();
        // Waits at most 60 s for the worker to end; a failed ASSERT here leaves only this helper,
        // not the test. The extra pump lets output queued at the end reach the host.
        ASSERT_TRUE(PumpUntil([this] { return !list->commandWorker.IsActive(); }, 60000));
        Pump(10);
    }

    // Only the text of each logged line, in logging order; colours are read through
    // host_.Output().
    std::vector<QString> Lines() const
    {
        std::vector<QString> out;
        for (const LoggedLine& l : host_.Output())
            out.push_back(l.text);
        return out;
    }

    int Row(const QString& id) const { return list->FindRowById(id); }
    COLORREF Back(int row) const
    {
        // Column 4 holds the status cell ("OK", "Failure", "Lamp Failure"); a cell without data
        // returns 0xFFFFFFFF.
        const XListCellData* cell = list->listCtrl->CellData(row, 4);
        return cell ? cell->backColour : 0xFFFFFFFF;
    }

    // Waits (serving the worker's calls) until the simulator received a request of command.
    bool Requested(std::uint8_t command)
    {
        // Pumps for up to 10 s until any request the simulator has received carries the command;
        // callers clear the simulator's requests when they wait again in a loop.
        return PumpUntil([&] {
            for (const auto& r : sim_->Requests())
                if (r.frame.command == command)
                    return true;
            return false;
        }, 10000);
    }

    // Sets only the command and the mode; callers add a device, a length or a source afterwards.
    devsim::FaultSpec Fault(std::uint8_t command, devsim::FaultMode mode)
    {
        devsim::FaultSpec f;
        f.command = command;
        f.mode = mode;
        return f;
    }

    // Holds the settings file for the fixture's lifetime.
    QTemporaryDir dir_;
    RecordingHost host_;
    RecordingLink link_;
    std::unique_ptr<devsim::Simulator> sim_;
    testshell::FakeDeviceShell deviceShell_;
    std::vector<QString> traces;
    int passwordAsked = 0;
    bool passwordAnswer = true;
};

using Handler = void (CDriverListView::*)();

// Register 74 of a simulated gear: its whole status byte when given, else its failure class.
TEST(DevsimGearStatus, StatusByteOrFailureClass)
{
    // Gear 0 gives only a failure class and gear 1 also a whole status byte; register 74 should
    // read 2 for the first and 129 for the second, while the second's failure class stays 1.
    std::string error;
    auto scenario = devsim::ParseScenario(R"({"gateways": [{"address": "127.0.0.2", "bus": 0, "controllers": [
        {"address": 0, "gear": [{"shortAddress": 0, "failure": 2}, {"shortAddress": 1, "failure": 1, "status": 129}]}]}]})",
                                          &error);
    ASSERT_TRUE(scenario) << error;
    const auto& gear = scenario->gateways[0].controllers[0].gear;
    ASSERT_EQ(gear.size(), 2u);
    devsim::GearState first;
    // Assigning through a reference to the GearSpec base fills the state's spec part and keeps its
    // other members.
    static_cast<devsim::GearSpec&>(first) = gear[0];
    devsim::GearState second;
    static_cast<devsim::GearSpec&>(second) = gear[1];
    EXPECT_EQ(first.Register(74), 2);
    EXPECT_EQ(second.Register(74), 129);
    EXPECT_EQ(second.failure, 1);
}

// One command run on one selected row, with the expected request and Output line.
struct CommandCase {
    const char* name;
    const char* item;  // the tree item whose children are listed
    Handler handler;
    const char* row;   // the one row selected
    std::uint16_t destination;
    std::uint8_t command;
    std::vector<std::uint8_t> data;
    // The expected requestKind: equal to the command code for bus and controller rows (0x27 is
    // 39), and to the register read for gear rows (74, 68 or 72, also the second data byte).
    int kind;
    // Multiples of T for the request's time-out and the worker's wait, e.g. restore's 5 and 6 give
    // 7500 and 9000 ms at T = 1500.
    int sendT, waitT;
    const char* line;
};

TEST_F(DeviceListSimTest, EveryCommandAtEveryLevelItAccepts)
{
    // Gear rows use command 0x03 addressed to their controller (destination 0x0000), while bus
    // rows address 0x007E or 0x017E.
    const CommandCase cases[] = {
        {"status bus", "", &CDriverListView::OnCheckStatus, "B0", 0x007E, 0x27, {}, 39, 1, 2, "B0>Read status... OK.Status = Idle"},
        {"status controller", "B0", &CDriverListView::OnCheckStatus, "B0M1", 0x0001, 0x27, {}, 39, 1, 2,
         "B0M1>Read status... OK.Status = Idle"},
        {"status gear", "B0M0", &CDriverListView::OnCheckStatus, "B0M0A0", 0x0000, 0x03, {0, 74, 0, 1}, 74, 1, 2,
         "B0M0A0>Read status... OK.Ballast OK?=YES./Lamp failure?=NO./Lamp On?=NO./Limit errors?=NO./Fade "
         "ready?=YES./Reset?=NO./Power failure?=NO."},
        {"version bus", "", &CDriverListView::OnReadVersion, "B1", 0x017E, 0x26, {}, 38, 1, 2, "B1>Read vertion ... OK.Version=13"},
        {"version controller", "B0", &CDriverListView::OnReadVersion, "B0M1", 0x0001, 0x26, {}, 38, 1, 2,
         "B0M1>Read vertion ... OK.Version=08"},
        {"version gear", "B0M0", &CDriverListView::OnReadVersion, "B0M0A0", 0x0000, 0x03, {0, 68, 0, 1}, 68, 1, 2,
         "B0M0A0>Read vertion ... OK.Version=03"},
        {"group gear", "B0M0", &CDriverListView::OnQueryGroup, "B0M0A0", 0x0000, 0x03, {0, 72, 0, 1}, 72, 1, 2,
         "B0M0A0>Read group... OK.Join group : G0 G3 "},
        {"time bus", "", &CDriverListView::OnReadTime, "B0", 0x007E, 0x29, {}, 41, 1, 2, "B0>Read time ... OK.Time="},
        {"time controller", "B0", &CDriverListView::OnReadTime, "B0M0", 0x0000, 0x29, {}, 41, 1, 2, "B0M0>Read time ... OK.Time="},
        {"link store bus", "", &CDriverListView::OnCheckManagementControl, "B0", 0x007E, 0x52, {}, 82, 1, 2,
         "B0>Query LinkMessage ... OK.Largest store management information:200,Used:4"},
        {"link store controller", "B0", &CDriverListView::OnCheckManagementControl, "B0M0", 0x0000, 0x52, {}, 82, 1, 2,
         "B0M0>Query LinkMessage ... OK.Largest store management information:100,Used:3"},
        {"sequences controller", "B0", &CDriverListView::OnCheckSequenceControl, "B0M0", 0x0000, 0x13, {0}, 19, 3, 4,
         "B0M0>Check Sequence ... OK.Sequence 1 Space 16,Available 9,State = ON; Sequence 2 Space 8,Available "
         "8,Status = OFF; "},
        {"timing bus", "", &CDriverListView::OnCheckTimingControl, "B0", 0x007E, 0x15, {2}, 21, 3, 4,
         "B0>Check Time Control ... OK.Status=ON"},
        {"clock bus", "", &CDriverListView::OnCorrectionTime, "B0", 0x007E, 0x28, {26, 12, 13, 8, 9, 10, 0}, 40, 1, 2,
         "B0>Set time ... OK."},
        {"clock controller", "B0", &CDriverListView::OnCorrectionTime, "B0M1", 0x0001, 0x28, {26, 12, 13, 8, 9, 10, 0}, 40,
         1, 2, "B0M1>Set time ... OK."},
        {"clear bus", "", &CDriverListView::OnClearManagementData, "B0", 0x007E, 0x51, {1, 0, 0, 0}, 81, 3, 4,
         "B0>Clear LinkMessage ... OK."},
        {"clear controller", "B0", &CDriverListView::OnClearManagementData, "B0M0", 0x0000, 0x51, {1, 0, 0, 0}, 81, 3, 4,
         "B0M0>Clear LinkMessage ... OK."},
        {"reset bus", "", &CDriverListView::OnResetDevice, "B1", 0x017E, 0x23, {}, 35, 1, 2, "B1>Reset ... OK."},
        {"reset controller", "B0", &CDriverListView::OnResetDevice, "B0M0", 0x0000, 0x23, {}, 35, 1, 2, "B0M0>Reset ... OK."},
        {"restore bus", "", &CDriverListView::OnRestoreDefaults, "B0", 0x007E, 0x24, {0}, 36, 5, 6,
         "B0>Restore the default values settings... OK."},
        {"restore controller", "B0", &CDriverListView::OnRestoreDefaults, "B0M1", 0x0001, 0x24, {0}, 36, 5, 6,
         "B0M1>Restore the default values settings... OK."},
    };
    // Sunday 13 December 2026, 08:09:10.
    CDriverListView::localTime = [] { return QDateTime(QDate(2026, 12, 13), QTime(8, 9, 10)); };
    // Each case lists its item's children and selects just its row, so exactly one request and one
    // line are expected.
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        SelectCode(QString::fromLatin1(c.item));
        list->RefreshList(true);
        const int row = Row(QString::fromLatin1(c.row));
        ASSERT_GE(row, 0);
        list->listCtrl->clearSelection();
        list->listCtrl->selectRow(row);
        // These three handlers ask for confirmation first, so a Yes is queued in advance.
        if (c.handler == &CDriverListView::OnResetDevice || c.handler == &CDriverListView::OnRestoreDefaults ||
            c.handler == &CDriverListView::OnClearManagementData)
            platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
        host_.Clear();
        RunCommand(c.handler);
        // Drops the confirmation boxes shown, so no case sees another's.
        platform::TakeShownMessageBoxes();
        // The clock cases send the fixed local time as {26, 12, 13, 8, 9, 10, 0}: year 2026 as 26,
        // month, day, 08:09:10, and 0 for Sunday.
        const auto sent = link_.Taken();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].destination & 0xFFFF, c.destination);
        EXPECT_EQ(sent[0].command, c.command);
        EXPECT_EQ(sent[0].data, c.data);
        EXPECT_EQ(sent[0].request.requestKind, c.kind);
        EXPECT_EQ(sent[0].request.purposeId, PURPOSE_DEVICE_LIST);
        EXPECT_EQ(sent[0].request.timeoutMs, c.sendT * T);
        EXPECT_EQ(sent[0].waitMs, c.waitT * T);
        const auto lines = Lines();
        ASSERT_EQ(lines.size(), 1u);
        // Compared by prefix, since the time answers go on after "Time=" with the device's clock.
        EXPECT_TRUE(lines[0].startsWith(QString::fromLatin1(c.line))) << lines[0].toStdString();
    }
    // localTime is static and outlives the test, so the real clock is put back for the tests after
    // this one.
    CDriverListView::localTime = [] { return QDateTime::currentDateTime(); };
    // No trace means every answer came from the expected source.
    EXPECT_TRUE(traces.empty());
}

TEST_F(DeviceListSimTest, RowsStopAtTheFirstLevelTheWorkerRefusesAndNoSelectionSendsNothing)
{
    // With nothing selected the status command sends no request.
    Show(QStringLiteral("B0"));
    list->listCtrl->clearSelection();
    RunCommand(&CDriverListView::OnCheckStatus);
    EXPECT_TRUE(link_.Taken().empty());

    // A, B, C where B is a gear row: only A goes out.
    const int a = list->listCtrl->InsertItem(list->listCtrl->GetItemCount(), QStringLiteral("B0M0"));
    (void)a;
    // The rows are made by hand: a controller, a gear row, then another controller, all selected.
    list->listCtrl->DeleteAllItems();
    for (const char* id : {"B0M0", "B0M0A1", "B0M1"})
        list->listCtrl->InsertItem(list->listCtrl->GetItemCount(), QString::fromLatin1(id));
    list->listCtrl->selectAll();
    RunCommand(&CDriverListView::OnReadVersion);
    const auto sent = link_.Taken();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].destination & 0xFFFF, 0x0000);
    // The worker parsed the gear row at index 1 as a slave-level target and sent nothing more, so
    // B0M1 never goes out.
    EXPECT_EQ(g_listTarget.level, DEVICE_LEVEL_SLAVE);  // the refused row was parsed
    EXPECT_EQ(g_listTargetRow, 1);
}

TEST_F(DeviceListSimTest, VersionsAreStoredOnlyWhenTheyDiffer)
{
    // Reads the stored version of one device row.
    auto stored = [this](const char* id) {
        return Scalar(QStringLiteral("SELECT CtrlVersion FROM MachineTab WHERE CtrId=?"), {QString::fromLatin1(id)});
    };
    // The root lists the buses, so both bus versions are read.
    Show(QString());
    // B0 shows 12 as it answers; B1 shows 11 and answers 13.
    ASSERT_TRUE(g_connection.Execute(QStringLiteral("CREATE TRIGGER count_writes AFTER UPDATE OF CtrlVersion ON "
                                                    "MachineTab BEGIN UPDATE MachineTab SET CtrlLocation='written' "
                                                    "WHERE CtrId=new.CtrId; END")));
    // The trigger marks any row whose version gets written, so a write that changes nothing still
    // shows.
    RunCommand(&CDriverListView::OnReadVersion);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "B0>Read vertion ... OK.Version=12");
    EXPECT_EQ(lines[1], "B1>Read vertion ... OK.Version=13");
    // B0 answered the 12 it already stores, so the trigger never fired for it; B1's 11 was
    // replaced by 13 both in the table and in column 5.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT CtrlLocation FROM MachineTab WHERE CtrId='B0'")), "");
    EXPECT_EQ(stored("B1"), "13");
    EXPECT_EQ(Cell(Row("B1"), 5), "13");

    Show(QStringLiteral("B0"));
    RunCommand(&CDriverListView::OnReadVersion);
    // Controllers answer 7 and 8 and are stored in two digits; "5" becomes "07".
    EXPECT_EQ(stored("B0M0"), "07");
    EXPECT_EQ(stored("B0M1"), "08");
    EXPECT_EQ(Cell(Row("B0M0"), 5), "07");

    Show(QStringLiteral("B0M0"));
    RunCommand(&CDriverListView::OnReadVersion);
    // Gear 0's register 68 holds 3, stored as "03"; gear 1 is stored as "01".
    EXPECT_EQ(stored("B0M0A0"), "03");
    EXPECT_EQ(stored("B0M0A1"), "01");
    EXPECT_EQ(Cell(Row("B0M0A0"), 5), "03");
}

TEST_F(DeviceListSimTest, ClockTextsAndSequenceLengths)
{
    // The answers come as reports while the request waits: a long time-out, never reached.
    g_comTimeout.store(5000);
    Show(QString());
    list->listCtrl->clearSelection();
    list->listCtrl->selectRow(Row("B0"));
    // The answer carries a two-digit year, so the expected text is prefixed with the current
    // century.
    const QString century = QString::number(QDate::currentDate().year()).left(2);
    struct ClockCase {
        std::vector<std::uint8_t> data;
        QString text;
    };
    // The last byte is the weekday: 0 and 7 both give Sunday, 6 Saturday and 1 Monday.
    const ClockCase clocks[] = {
        {{'Y', 5, 1, 2, 3, 4, 5, 0}, century + "05/01/02 03:04:05 Sunday"},
        {{'Y', 26, 12, 31, 23, 59, 58, 7}, century + "26/12/31 23:59:58 Sunday"},
        {{'Y', 26, 12, 31, 23, 59, 58, 6}, century + "26/12/31 23:59:58 Saturday"},
        {{'Y', 26, 12, 31, 23, 59, 58, 1}, century + "26/12/31 23:59:58 Monday"},
    };
    for (const ClockCase& c : clocks) {
        SCOPED_TRACE(c.text.toStdString());
        // The bus stays silent; its answer comes as a report while the request waits.
        sim_->ClearFaults();
        // A silent clock read keeps the request waiting, so the report sent next is taken as its
        // answer.
        sim_->AddFault(Fault(CMD_READ_CLOCK, devsim::FaultMode::Silent));
        host_.Clear();
        list->OnReadTime();
        ASSERT_TRUE(Requested(CMD_READ_CLOCK));
        // Cleared, so the next case waits for a fresh clock request.
        sim_->ClearRequests();
        // The report comes from bus 0's address 0x007E, as the bus row expects.
        ASSERT_TRUE(sim_->SendReport(0, 0x007E, CMD_READ_CLOCK, c.data));
        ASSERT_TRUE(PumpUntil([this] { return !list->commandWorker.IsActive(); }, 20000));
        const auto lines = Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], "B0>Read time ... OK.Time=" + c.text);
    }
    sim_->ClearFaults();

    Show(QStringLiteral("B0"));
    list->listCtrl->clearSelection();
    list->listCtrl->selectRow(Row("B0M0"));
    struct SequenceCase {
        int length;
        const char* line;
        int back;
    };
    // Cut to length 4, the answer yields only the first sequence and still counts as OK; cut to 3
    // it is a failure with a yellow line.
    const SequenceCase sequences[] = {
        {4, "B0M0>Check Sequence ... OK.Sequence 1 Space 16,Available 9,State = ON; ", LOG_WHITE},
        {3, "B0M0>Check Sequence ... Failure.", LOG_YELLOW},
    };
    for (const SequenceCase& c : sequences) {
        SCOPED_TRACE(c.length);
        sim_->ClearFaults();
        devsim::FaultSpec f = Fault(CMD_QUERY_TABLE, devsim::FaultMode::WrongLength);
        f.length = c.length;
        sim_->AddFault(f);
        host_.Clear();
        RunCommand(&CDriverListView::OnCheckSequenceControl);
        const auto out = host_.Output();
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].text, c.line);
        EXPECT_EQ(out[0].backColour, c.back);
    }
}

TEST_F(DeviceListSimTest, GearStatusCellsLinesAndModel)
{
    Show(QStringLiteral("B0M0"));
    // The model's state of gear "slave" under bus 0, controller 0.
    auto gear = [](int slave) -> SlaveState& { return g_deviceModel.buses[0].masters[0].slaves[slave]; };
    // Selects one row, runs the status command and returns the last line logged, or an empty line
    // when none was.
    auto runOn = [this](const char* id) {
        list->listCtrl->clearSelection();
        list->listCtrl->selectRow(Row(QString::fromLatin1(id)));
        host_.Clear();
        RunCommand(&CDriverListView::OnCheckStatus);
        const auto out = host_.Output();
        return out.empty() ? LoggedLine{} : out.back();
    };
    // The lamp failure of gear 1: yellow cell, fuchsia line.
    gear(1).status.store(STATUS_OFFLINE);
    // Gear 1 carries failure class 2 in the scenario, so its answer reports a lamp failure.
    LoggedLine line = runOn("B0M0A1");
    EXPECT_TRUE(line.text.contains("/Lamp failure?=YES.")) << line.text.toStdString();
    EXPECT_EQ(line.backColour, LOG_FUCHSIA);
    EXPECT_EQ(Cell(Row("B0M0A1"), 4), "Lamp Failure");
    EXPECT_EQ(Back(Row("B0M0A1")), g_lampFailColour);
    // The answer replaces the offline status stored beforehand with the status byte 0x02.
    EXPECT_EQ(gear(1).status.load(), 0x02);

    // A later 0x00 keeps the failure in the model and the cell.
    sim_->WithInstallation([](devsim::Installation& i) { i.Gateways()[0].controllers[0].gear[1].failure = 0; });
    // Gear 1 now answers 0x00: the line reads NO and turns white, but the cell keeps "Lamp
    // Failure".
    line = runOn("B0M0A1");
    EXPECT_TRUE(line.text.contains("/Lamp failure?=NO.")) << line.text.toStdString();
    EXPECT_EQ(line.backColour, LOG_WHITE);
    EXPECT_EQ(Cell(Row("B0M0A1"), 4), "Lamp Failure");

    // Power failure: in the line only.
    sim_->WithInstallation([](devsim::Installation& i) { i.Gateways()[0].controllers[0].gear[0].status = 0x80; });
    // Gear 0 starts online in the model; a status byte of 0x80 shows only in the line.
    gear(0).status.store(0);
    line = runOn("B0M0A0");
    EXPECT_TRUE(line.text.contains("/Power failure?=YES.")) << line.text.toStdString();
    EXPECT_EQ(line.backColour, LOG_WHITE);
    EXPECT_EQ(Cell(Row("B0M0A0"), 4), "OK");
    EXPECT_EQ(Back(Row("B0M0A0")), g_okColour);

    // An input device: "Status = OK.", its cell changes only at model status 0.
    ASSERT_GE(gear(2).deviceType, 64);
    // Gear 2 has device type 224, at least 64, so its line is just "Status = OK.". Its cell is
    // left alone while the model status is nonzero and is set to "OK" once it is 0, even over
    // other text.
    gear(2).status.store(0x01);
    list->listCtrl->SetItemTextColour(Row("B0M0A2"), 4, nullptr, 0, g_failColour);
    const QString before = Cell(Row("B0M0A2"), 4);
    line = runOn("B0M0A2");
    EXPECT_EQ(line.text, "B0M0A2>Read status... OK.Status = OK.");
    EXPECT_EQ(Cell(Row("B0M0A2"), 4), before);
    gear(2).status.store(0);
    list->listCtrl->SetItemText(Row("B0M0A2"), 4, QStringLiteral("x"));
    line = runOn("B0M0A2");
    EXPECT_EQ(Cell(Row("B0M0A2"), 4), "OK");

    // A short register answer is a refusal (the gear goes offline).
    devsim::FaultSpec shortAnswer = Fault(CMD_READ_GEAR_REGISTERS, devsim::FaultMode::WrongLength);
    // A register answer of length 3 makes the status read fail and marks gear 0 offline.
    shortAnswer.length = 3;
    sim_->AddFault(shortAnswer);
    line = runOn("B0M0A0");
    EXPECT_EQ(line.text, "B0M0A0>Read status... Failure.");
    EXPECT_EQ(line.backColour, LOG_YELLOW);
    EXPECT_EQ(Cell(Row("B0M0A0"), 4), "Failure");
    EXPECT_TRUE(gear(0).IsOffline());
    list->listCtrl->clearSelection();
    list->listCtrl->selectRow(Row("B0M0A0"));
    host_.Clear();
    // With that fault still in place, the version read of the same gear also ends in Failure.
    RunCommand(&CDriverListView::OnReadVersion);
    EXPECT_EQ(Lines().back(), "B0M0A0>Read vertion ... Failure.");
}

TEST_F(DeviceListSimTest, StatusTimeoutAndAnswerOfControllersAndBuses)
{
    Show(QStringLiteral("B0"));
    MasterState& m1 = g_deviceModel.buses[0].masters[1];
    MasterState& m0 = g_deviceModel.buses[0].masters[0];
    // Controller 0 starts offline with countdown 0, so its answer shows as a change back to
    // online.
    m0.status.store(STATUS_OFFLINE);
    m0.liveCountdown.store(0);
    devsim::FaultSpec silent = Fault(CMD_READ_STATUS, devsim::FaultMode::Silent);
    // Only controller 1 stays silent, so the two rows end differently.
    silent.device = 0x0001;
    sim_->AddFault(silent);
    RunCommand(&CDriverListView::OnCheckStatus);
    const auto out = host_.Output();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].text, "B0M0>Read status... OK.Status = Idle");
    EXPECT_EQ(out[1].text, "B0M1>Read status... Timeout.");
    EXPECT_FALSE(m0.IsOffline());
    // An answer both clears the offline status and restarts the countdown at LIVENESS_FRESH.
    EXPECT_EQ(m0.liveCountdown.load(), LIVENESS_FRESH);
    EXPECT_EQ(Cell(Row("B0M0"), 4), "OK");
    EXPECT_TRUE(m1.IsOffline());
    // A time-out marks the controller offline and paints its cell with the failure colour.
    EXPECT_EQ(Cell(Row("B0M1"), 4), "Failure");
    EXPECT_EQ(Back(Row("B0M1")), g_failColour);

    Show(QString());
    // An answered status brings bus 1 back online just as it does a controller.
    g_deviceModel.buses[1].status.store(STATUS_OFFLINE);
    RunCommand(&CDriverListView::OnCheckStatus);
    EXPECT_FALSE(g_deviceModel.buses[1].IsOffline());
    EXPECT_EQ(g_deviceModel.buses[1].liveCountdown.load(), LIVENESS_FRESH);
    EXPECT_EQ(Cell(Row("B1"), 4), "OK");
}

TEST_F(DeviceListSimTest, QueryGroupStoresTheFlagsAndTheColumnFollows)
{
    Show(QStringLiteral("B0M0"));
    RunCommand(&CDriverListView::OnQueryGroup);
    // Reads group flag SG<g>Use of a gear row from the ballast table.
    auto flag = [this](const char* id, int g) {
        return Scalar(QStringLiteral("SELECT SG%1Use FROM Tab_DALI_BALLAST WHERE CtrId=?").arg(g),
                      {QString::fromLatin1(id)});
    };
    for (int g = 0; g < 16; ++g) {
        // Groups 0x0009 set only bits 0 and 3, so SG0Use and SG3Use are "1" and the other fourteen
        // "0".
        EXPECT_EQ(flag("B0M0A0", g), (g == 0 || g == 3) ? "1" : "0") << g;
        EXPECT_EQ(flag("B0M0A1", g), "0") << g;
    }
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "B0M0A0>Read group... OK.Join group : G0 G3 ");
    EXPECT_EQ(lines[1], "B0M0A1>Read group... OK.Join group : ");
    EXPECT_EQ(lines[2], "B0M0A2>Read group... OK.");  // an input device has no group flags
    // The groups column is updated some time after the line is logged, so it is polled for up to
    // 20 s; "G0\G3" joins the groups with a backslash.
    ASSERT_TRUE(PumpUntil([this] { return Cell(Row("B0M0A0"), 3) == "G0\\G3"; }, 20000)) << Cell(Row("B0M0A0"), 3).toStdString();
}

TEST_F(DeviceListSimTest, AnswersFromAnotherSourceAreHandedBackAndTheTimeoutEndsTheRow)
{
    Show(QStringLiteral("B0"));
    list->listCtrl->clearSelection();
    list->listCtrl->selectRow(Row("B0M0"));
    devsim::FaultSpec wrong = Fault(CMD_READ_VERSION, devsim::FaultMode::WrongSource);
    // Controller 0's version answer arrives from source 5, which the list refuses.
    wrong.source = 0x0005;
    sim_->AddFault(wrong);
    RunCommand(&CDriverListView::OnReadVersion);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    // The request waits on for its own controller's answer, and its time-out ends the row.
    EXPECT_EQ(lines[0], "B0M0>Read vertion ... Timeout.");
    // The refused answer leaves only a trace naming both addresses; the row ends through the
    // request's time-out.
    EXPECT_EQ(traces, (std::vector<QString>{"rbuf.SrcID 5!=desID 0"}));

    // A bus of 32 or more and a wrong source, as the handler sees them: no event, no line.
    traces.clear();
    host_.Clear();
    list->listCtrl->selectRow(Row("B0M0"));
    sim_->ClearFaults();
    sim_->AddFault(Fault(CMD_READ_VERSION, devsim::FaultMode::Silent));
    list->OnReadVersion();
    ASSERT_TRUE(Requested(CMD_READ_VERSION));
    // The replies below are judged against the row in flight, so the test waits until one is
    // active.
    ASSERT_TRUE(PumpUntil([this] { return list->RowInFlight().active; }, 10000));
    const std::uint8_t data[] = {'Y', 9};
    // A bus number of 32 is refused first with its own trace.
    ReplyRecord far{32, 0x3F70, 0x0000, CMD_READ_VERSION, 2, data, 38};
    list->OnDeviceReply(&far);
    // A reply from controller 1 while controller 0's row waits is refused as the wrong source.
    ReplyRecord other{0, 0x3F70, 0x0001, CMD_READ_VERSION, 2, data, 38};
    list->OnDeviceReply(&other);
    EXPECT_EQ(traces, (std::vector<QString>{"BusNun>=BUS_MAX", "rbuf.SrcID 1!=desID 0"}));
    ASSERT_TRUE(PumpUntil([this] { return !list->commandWorker.IsActive(); }, 20000));
    // Neither injected reply counted, so the row did not end in OK.
    EXPECT_FALSE(Lines()[0].contains("OK."));
}

// The first controller answers after its time-out, while the second's request waits and before
// the second's own answer: each line keeps its own result.
TEST_F(DeviceListSimTest, ALateAnswerEndsNoOtherRowsRequest)
{
    // A 1000 ms time-out lies between the two answers' delays: B0M0's 1500 ms comes after it,
    // B0M1's 600 ms before.
    g_comTimeout.store(1000);
    Show(QStringLiteral("B0"));
    list->listCtrl->clearSelection();
    list->listCtrl->selectRow(Row("B0M0"));
    // Adds B0M1 to the selection without dropping B0M0.
    list->listCtrl->selectionModel()->select(list->listCtrl->model()->index(Row("B0M1"), 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    sim_->AddFault(LateAnswers(CMD_READ_STATUS, 0x0000, 1500));
    sim_->AddFault(LateAnswers(CMD_READ_STATUS, 0x0001, 600));
    RunCommand(&CDriverListView::OnCheckStatus);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "B0M0>Read status... Timeout.");
    // B0M0's late answer arrives while B0M1's request waits, yet B0M1 still gets its own OK.
    EXPECT_EQ(lines[1], "B0M1>Read status... OK.Status = Idle");
    EXPECT_EQ(Cell(Row("B0M1"), 4), "OK");
}

// A reply the list does not take still ends its row: another controller's frame goes back to
// the link and the time-out ends the request; a short answer is a failure.
TEST_F(DeviceListSimTest, RepliesFromAnotherSourceOrOfAWrongLengthEachEndTheirLine)
{
    struct Case {
        const char* name;
        devsim::FaultMode mode;
        const char* line;
    };
    // A frame from another source only runs the request into its time-out, while an answer of the
    // wrong length fails it at once.
    const Case cases[] = {
        {"another source", devsim::FaultMode::WrongSource, "B0M0>Read status... Timeout."},
        {"one byte short", devsim::FaultMode::WrongLength, "B0M0>Read status... Failure."},
    };
    Show(QStringLiteral("B0"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim_->ClearFaults();
        sim_->AddFault(OddAnswers(CMD_READ_STATUS, c.mode, 0x0001, 1));
        list->listCtrl->clearSelection();
        list->listCtrl->selectRow(Row("B0M0"));
        host_.Clear();
        RunCommand(&CDriverListView::OnCheckStatus);
        EXPECT_EQ(Lines(), (std::vector<QString>{QString::fromLatin1(c.line)}));
    }
}

TEST_F(DeviceListSimTest, ARefillDuringACommandWritesNoOtherDevicesCells)
{
    // Time enough for the refill before the time-out.
    g_comTimeout.store(2000);
    Show(QStringLiteral("B0"));
    list->listCtrl->clearSelection();
    list->listCtrl->selectRow(Row("B0M1"));
    sim_->AddFault(Fault(CMD_READ_STATUS, devsim::FaultMode::Silent));
    // Controller 1's status request stays unanswered, so the command is still running when the
    // list changes.
    list->OnCheckStatus();
    ASSERT_TRUE(Requested(CMD_READ_STATUS));
    // The user picks a controller meanwhile: the list shows gear, its level is 3.
    Show(QStringLiteral("B0M0"));
    // The list now shows B0M0's gear rows, at the slave level.
    ASSERT_EQ(g_listTarget.level, DEVICE_LEVEL_SLAVE);
    // The status cells before the time-out, for comparing afterwards.
    const QString cells[] = {Cell(0, 4), Cell(1, 4), Cell(2, 4)};
    // The controller and its gear online, whatever an earlier reset of the model left.
    g_deviceModel.buses[0].masters[1].status.store(0);
    // The controller and its gear are set online, so any later offline mark comes from the
    // time-out.
    for (int s = 0; s < 3; ++s)
        g_deviceModel.buses[0].masters[1].slaves[s].status.store(0);
    ASSERT_TRUE(PumpUntil([this] { return !list->commandWorker.IsActive(); }, 20000));
    // The time-out marks the controller in flight, nothing else, and writes no gear row.
    EXPECT_TRUE(g_deviceModel.buses[0].masters[1].IsOffline());
    for (int s = 0; s < 3; ++s)
        EXPECT_FALSE(g_deviceModel.buses[0].masters[1].slaves[s].IsOffline());
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(Cell(row, 4), cells[row]);
}

TEST_F(DeviceListSimTest, ASecondCommandStopsTheFirst)
{
    Show(QString());
    // Both bus status reads go unanswered, so the first command is still waiting when the second
    // starts.
    sim_->AddFault(Fault(CMD_READ_STATUS, devsim::FaultMode::Silent));
    list->OnCheckStatus();
    ASSERT_TRUE(Requested(CMD_READ_STATUS));
    RunCommand(&CDriverListView::OnReadVersion);
    const auto sent = link_.Taken();
    // Only the first bus's status request went out before the version command took over and read
    // both buses.
    ASSERT_EQ(sent.size(), 3u);  // one status request, then both version requests
    EXPECT_EQ(sent[0].command, CMD_READ_STATUS);
    EXPECT_EQ(sent[1].command, CMD_READ_VERSION);
    EXPECT_EQ(sent[2].command, CMD_READ_VERSION);
}

TEST_F(DeviceListSimTest, AdministrativeCommandsAskAndOnlyAnAdministratorSends)
{
    Show(QString());
    struct Case {
        const char* name;
        int rights;
        std::vector<platform::MbAnswer> answers;
        bool password;
        int boxes, asked;
    };
    // Declining sends nothing and asks no password; confirming with a wrong password asks once; an
    // operator (rights 255) sees no box at all.
    const Case cases[] = {
        {"no", 0, {platform::MbAnswer::No}, true, 1, 0},
        {"wrong password", 0, {platform::MbAnswer::Yes}, false, 1, 1},
        {"operator", 255, {}, true, 0, 0},
    };
    const std::pair<Handler, const char*> handlers[] = {
        {&CDriverListView::OnResetDevice, "Are you sure to reset device?"},
        {&CDriverListView::OnClearManagementData, "Are you sure to clear management control date?"},
        {&CDriverListView::OnRestoreDefaults, "To restore the default values setting for all parameters has been set "
                                              "will be lost, are you sure to restore default value setting?"}};
    for (const auto& [handler, question] : handlers)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + question);
            // theApp outlives the test, so the rights are set back to 0 after the loop.
            theApp.userRights = static_cast<std::uint8_t>(c.rights);
            passwordAnswer = c.password;
            passwordAsked = 0;
            for (auto a : c.answers)
                platform::QueueMessageBoxAnswer(a);
            RunCommand(handler);
            const auto boxes = platform::TakeShownMessageBoxes();
            // Each handler shows its own question, checked text for text.
            ASSERT_EQ(int(boxes.size()), c.boxes);
            if (c.boxes)
                EXPECT_EQ(boxes[0].text, question);
            EXPECT_EQ(passwordAsked, c.asked);
            // No case of the loop sends a request.
            EXPECT_TRUE(link_.Taken().empty());
        }
    theApp.userRights = 0;

    // Restore with T = 1500 ms: 7500 ms to send, 9000 ms to wait.
    g_comTimeout.store(1500);
    // Now an administrator who confirms and passes the password sends to B0 alone.
    passwordAnswer = true;
    list->listCtrl->clearSelection();
    list->listCtrl->selectRow(Row("B0"));
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    RunCommand(&CDriverListView::OnRestoreDefaults);
    const auto sent = link_.Taken();
    ASSERT_EQ(sent.size(), 1u);
    // Restore uses 5 T to send and 6 T to wait: 5 × 1500 = 7500 and 6 × 1500 = 9000.
    EXPECT_EQ(sent[0].request.timeoutMs, 7500);
    EXPECT_EQ(sent[0].waitMs, 9000);
    EXPECT_EQ(Lines().back(), "B0>Restore the default values settings... OK.");
}

TEST_F(DeviceListSimTest, WithThePortClosedEachRowWaitsItsFullWait)
{
    Show(QString());
    ClosePort();
    host_.Clear();
    // B0 starts online, so any change to it would show.
    g_deviceModel.buses[0].status.store(0);
    const QString before = Cell(Row("B0"), 4);
    QElapsedTimer clock;
    clock.start();
    RunCommand(&CDriverListView::OnCheckStatus);
    // The two bus rows each wait their full 2 T, 4 T in all, less 10 ms of slack on the clock.
    EXPECT_GE(clock.elapsed(), 2 * 2 * T - 10);
    // Both requests still reach the recording link before the live link gets them.
    EXPECT_EQ(link_.Taken().size(), 2u);
    for (const QString& line : Lines())
        EXPECT_FALSE(line.contains("Timeout.")) << line.toStdString();
    // No answer and no time-out: nothing marked.
    EXPECT_FALSE(g_deviceModel.buses[0].IsOffline());
    // Without an answer or a time-out the cell keeps its text and the bus stays online.
    EXPECT_EQ(Cell(Row("B0"), 4), before);
}

} // namespace
