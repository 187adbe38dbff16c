// The value reads of the two resource lists on a fake link: Check, the timed round robin
// driven tick by tick, their replies, time-outs and log lines, and the input list's own looks.
#include "ResourceFixture.h"

#include "link/LinkState.h"
#include "link/LinkWindowsOpen.h"
#include "link/Purposes.h"
#include "link/core/Commands.h"
#include "link/model/DeviceModelEvents.h"
#include "platform/MessageBox.h"
#include "platform/Language.h"
#include "project/InputViewList.h"
#include "project/PorjectView.h"
#include "project/ProjectWindowsOpen.h"
#include "project/ResourceReads.h"
#include "support/FakeLink.h"
#include "support/FakeLinkShell.h"

#include <QAction>
#include <QMenu>

#include <memory>
#include <mutex>
#include <vector>

namespace {

// One captured output line. raised is true when it came through logOutput and false for
// addOutputLine, so a test can tell whether a line raises the Output tab. back is the third
// argument the shell got. Comparing all three fields lets whole vectors of lines be checked with a
// single EXPECT_EQ.
struct LogLine {
    bool raised = false;
    int back = 0;
    QString text;
    bool operator==(const LogLine& o) const { return raised == o.raised && back == o.back && text == o.text; }
};

// gtest uses this printer to show a mismatching LogLine as the shell call it came from, for
// example LogOutput(1, OK.Status=OK; Values=200.), rather than as raw bytes.
std::ostream& operator<<(std::ostream& os, const LogLine& l)
{
    return os << (l.raised ? "LogOutput(" : "AddOutputLine(") << l.back << ", " << l.text.toStdString() << ")";
}

const std::vector<std::uint8_t> kTcAnswer = {'Y', 4, 0x00, 0x20, 0x00, 0xFA};  // 250 mirek: 4000 K

// Each test gets a fresh fake link and project view, and drives the output and input lists by
// hand. The shell hooks read this fixture's fields at call time, so a test can change enabled,
// logTimed or randomValue between two ticks.
class ValueReads : public ResourceListTest {
protected:
    void SetUp() override
    {
        ResourceListTest::SetUp();
        CResourceListForm::timedTickMs = 3600 * 1000;  // the tests drive timer 5 themselves
        // The pause after each pass becomes fixed: with randomValue 7, TimedPassPause gives 7 % 45
        // + 15 = 22 ticks.
        CResourceListForm::randomSource = [this] { return randomValue; };
        shell.timedReadsEnabled = [this] { return enabled; };
        shell.logTimedReads = [this] { return logTimed; };
        shell.debugTrace = [this](const QString& t) { traces.push_back(t); };
        // Both output hooks end in Log, which takes logMutex, so lines logged while a check worker
        // runs reach the same store as those from timed reads.
        linkShell->logOutput = [this](int, int, int back, const QString& text) { Log(true, back, text); };
        linkShell->addOutputLine = [this](int, int, int back, const QString& text) { Log(false, back, text); };
        // With both pauses at 0, the first Tick can send at once. The 60 s time-out means no
        // request expires by itself during a test; expiries come only from link->Expire().
        g_outputReadPause = 0;
        g_inputReadPause = 0;
        g_comTimeout = 60000;
        // With no upgrade dialog open, timed reads are allowed; the guard test sets this pointer
        // to show that they are blocked.
        LinkWindowsOpen().updateDialog = nullptr;
        // The link exists before OnInitialUpdate, and the test at the end expects both list
        // purposes to be registered with it after set-up.
        link = std::make_unique<testlink::FakeLink>();
        view = std::make_unique<CPorjectView>();
        view->OnInitialUpdate();
        // out and in are non-owning pointers into the view. They stay valid until view.reset() in
        // TearDown.
        out = view->outputList;
        in = view->inputList;
    }
    void TearDown() override
    {
        // Tear-down runs in the reverse order of set-up: the view, which holds the lists, goes
        // before the link. Then the globals get back the values other test suites expect: a 500 ms
        // tick, no random source, no pending request and a 1000 ms time-out.
        view.reset();
        link.reset();
        LinkWindowsOpen().updateDialog = nullptr;
        CResourceListForm::timedTickMs = 500;
        CResourceListForm::randomSource = nullptr;
        SetPending(0, 0);
        g_comTimeout = 1000;
        ResourceListTest::TearDown();
    }

    void Log(bool raised, int back, const QString& text)
    {
        std::lock_guard lock(logMutex);
        logs.push_back({raised, back, text});
    }
    // Swapping hands back every line collected so far and leaves the store empty, so each check
    // sees only the lines since the previous call.
    std::vector<LogLine> TakeLogs()
    {
        std::lock_guard lock(logMutex);
        std::vector<LogLine> l;
        l.swap(logs);
        return l;
    }
    // Writes g_pendingRequest under g_linkLock. Tests set it to the kind and command of the
    // request in flight just before calling link->Expire().
    static void SetPending(int kind, int command)
    {
        std::lock_guard lock(g_linkLock);
        g_pendingRequest.requestKind = kind;
        g_pendingRequest.command = command;
    }
    // Inserts an input resource row straight into InResourceTab. Level 2 makes a controller row:
    // bus 0 and master 1 give CtrId B0M1 and ResId B0M1R20 for resource 20. Other levels add the
    // slave, for example B0M1A0R0. ASSERT_TRUE inside this void helper ends only the helper.
    static void AssignInput(int node, int bus, int master, int slave, int resource, int level)
    {
        const QString ctrId = level == 2 ? QStringLiteral("B%1M%2").arg(bus).arg(master)
                                         : QStringLiteral("B%1M%2A%3").arg(bus).arg(master).arg(slave);
        ASSERT_TRUE(g_connection.Execute(
            QStringLiteral("INSERT INTO InResourceTab (BusId,MasterId,SlaveId,ResourceId,CtrId,ResId,NodeId,CtrlTree) "
                           "VALUES (?,?,?,?,?,?,?,?)"),
            {bus, master, slave, resource, ctrId, ctrId + QStringLiteral("R%1").arg(resource), node, level}));
    }
    // Loads the node's rows and waits until the list is idle, so the rows exist before the test
    // reads them.
    void Show(CResourceListForm* list, int node)
    {
        list->SetNode(node);
        ASSERT_TRUE(WaitUntil([&] { return Idle(*list); }));
    }
    // Four output rows in this order: B0M1A0R0 (lighting), B0M1A2R0 (lighting of colour
    // gear), B0M1A2R1 (colour), B0M1R3 (a group: no DALI read).
    void ShowOutputs()
    {
        // The arguments are node, bus, master, slave, resource and level, as in AssignInput. Slave
        // 255 at level 2 makes the controller group row.
        Assign(7, 0, 1, 0, 0, 3);
        Assign(7, 0, 1, 2, 0, 3);
        Assign(7, 0, 1, 2, 1, 3);
        Assign(7, 0, 1, 255, 3, 2);
        Show(out, 7);
        ASSERT_EQ(Column(*out->list, COL_RES_ID),
                  (QStringList{"B0M1A0R0", "B0M1A2R0", "B0M1A2R1", "B0M1R3"}));
    }
    // These calls are the only timed ticks, because timedTickMs is set to one hour in SetUp.
    static void Tick(CResourceListForm* list, int n = 1)
    {
        for (int i = 0; i < n; ++i)
            list->OnTimer(TIMER_RES_TIMED);
    }
    std::size_t SentCount() const { return link->Sent().size(); }
    testlink::SentRequest Last() const { return link->Sent().back(); }
    // Reads the stored level on bus 0. A slave index below SLAVE_COUNT selects that slave's
    // resource; SLAVE_NONE selects the controller's own resource, as the input rows use.
    static int Level(int master, int slave, int resource)
    {
        return slave < SLAVE_COUNT ? g_deviceModel.buses[0].masters[master].slaves[slave].resources[resource].level.load()
                                   : g_deviceModel.buses[0].masters[master].resources[resource].level.load();
    }
    // Hands the fake link an answer from source, which defaults to 0x0001, the destination the
    // lists send to. Tests assert the result of Deliver.
    bool Reply(int purpose, int command, const std::vector<std::uint8_t>& data, int kind, std::uint32_t source = 0x0001)
    {
        return link->Deliver(purpose, command, data, source, kind);
    }

    // enabled and logTimed are read by the shell hooks at each tick, so flipping them takes effect
    // on the next Tick.
    int enabled = 1;
    int logTimed = 1;
    int randomValue = 7;  // rests 22 ticks after a pass
    std::vector<QString> traces;
    std::mutex logMutex;
    std::vector<LogLine> logs;
    testshell::FakeLinkShell linkShell;
    std::unique_ptr<testlink::FakeLink> link;
    std::unique_ptr<CPorjectView> view;
    CFromViewList* out = nullptr;
    CInputViewList* in = nullptr;
};

// Covers the pure helpers: the request bytes, colour-answer parsing and the pause length after a
// pass.
TEST_F(ValueReads, RequestDataAndColourAnswers)
{
    // The two arguments come back unchanged as the two request bytes, for example the input
    // controller row {255, 20}.
    EXPECT_EQ(ValueReadData(255, 20), (std::vector<std::uint8_t>{255, 20}));
    // Only the last byte depends on the gear features: 0x02 gives 2 and 0x80 gives 5.
    EXPECT_EQ(ColourReadData(2, 0x02), (std::vector<std::uint8_t>{2, 114, 0, 2}));
    EXPECT_EQ(ColourReadData(2, 0x80), (std::vector<std::uint8_t>{2, 114, 0, 5}));
    struct Case {
        std::uint8_t features;
        std::vector<std::uint8_t> data;
        bool ok;
        QString text;
    };
    // Each feature set needs an answer of a certain length, and one byte short fails with empty
    // text. In the 0x60 case the channels are 16-bit pairs, high byte first: 0,1 gives R 1, 0,2
    // gives G 2, and 1,3 gives B 1*256+3 = 259. Features 0x00 accept a bare 'Y' with empty text.
    const Case cases[] = {
        {0x02, kTcAnswer, true, "TC:4000K"},
        {0x02, {'Y', 4, 0, 0x20, 0, 0}, true, "TC:0K"},
        {0x02, {'Y', 4, 0, 0x20, 0}, false, ""},
        {0x60, {'Y', 10, 0, 0, 0, 1, 0, 2, 1, 3}, true, "R:1G:2B:259"},
        {0x60, {'Y', 10, 0, 0, 0, 1, 0, 2, 1}, false, ""},
        {0x80, {'Y', 10, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4}, true, "R:1G:2B:3W:4"},
        {0x80, {'Y', 10, 0, 0, 0, 1, 0, 2, 0, 3, 0}, false, ""},
        {0x00, {'Y'}, true, ""},
    };
    for (const Case& c : cases) {
        const ColourAnswer a = ParseColourAnswer(c.features, c.data.data(), static_cast<int>(c.data.size()));
        EXPECT_EQ(a.ok, c.ok) << int(c.features) << " " << c.data.size();
        EXPECT_EQ(a.text, c.text) << int(c.features) << " " << c.data.size();
    }
    // TimedPassPause(r) is r % 45 + 15: 0 gives 15, 44 gives 59, and 45 wraps back to 15.
    EXPECT_EQ(TimedPassPause(0), 15);
    EXPECT_EQ(TimedPassPause(44), 59);
    EXPECT_EQ(TimedPassPause(45), 15);
}

// The input list has an ID column without checkboxes: GetCheckbox returns below 0 both before and
// after Select All. Select All still selects both rows.
TEST_F(ValueReads, InputListLooksAndCommands)
{
    AssignInput(7, 0, 1, 255, 20, 2);
    AssignInput(7, 0, 1, 255, 21, 2);
    Show(in, 7);
    EXPECT_EQ(in->list->GetColumnHeading(COL_RES_ID), QStringLiteral("ID"));
    EXPECT_EQ(in->list->GetHeaderCheckImage(COL_RES_ID), HEADER_CHECK_NONE);
    EXPECT_LT(in->list->GetCheckbox(0, COL_RES_ID), 0);
    in->OnSelectAll();
    EXPECT_EQ(in->list->GetSelectedRows().size(), 2);
    EXPECT_LT(in->list->GetCheckbox(0, COL_RES_ID), 0);
    std::unique_ptr<QMenu> menu(in->BuildContextMenu());
    EXPECT_FALSE(menu->findChild<QAction*>(QStringLiteral("command33152"))->isEnabled());
    EXPECT_FALSE(menu->findChild<QAction*>(QStringLiteral("command33178"))->isEnabled());
    EXPECT_TRUE(menu->findChild<QAction*>(QStringLiteral("command33124"))->isEnabled());

    // Value 0 reads "OFF"; above the maximum (1) the bar is full.
    EXPECT_EQ(in->list->ProgressDisplayText(0, COL_VALUE), QStringLiteral("OFF"));
    // Row 1 is resource 21. The value 5 is above the maximum of 1, so the bar is clamped to 100.
    in->UpdateResourceValue(0, 1, SLAVE_NONE, 21, 5);
    ASSERT_TRUE(WaitUntil([&] { return in->list->GetItemText(1, COL_VALUE_NUM) == QLatin1String("5"); }));
    EXPECT_EQ(in->list->CellData(1, COL_VALUE)->progressValue, 100);

    // A report reaches its row within one refresh pass, with the view hidden.
    ASSERT_FALSE(in->isVisible());
    // A single NotifyValueChanged must cost exactly one refresh pass, even while the view is
    // hidden.
    const int passes = in->refreshPasses.load();
    ModelEvents().NotifyValueChanged(0, 1, SLAVE_NONE, 20, 1);
    ASSERT_TRUE(WaitUntil([&] { return in->list->GetItemText(0, COL_VALUE_NUM) == QLatin1String("1"); }));
    EXPECT_EQ(in->refreshPasses.load(), passes + 1);

    // An operator is refused by Delete itself.
    Login().userRights = 1;
    in->list->selectAll();
    in->OnDelete();
    EXPECT_EQ(dbtest::TakeBoxTexts(),
              std::vector<QString>{QStringLiteral("No operation privileges, please to administrator login.")});
    EXPECT_EQ(in->list->GetItemCount(), 2);
    Login().userRights = 0;
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    in->OnDelete();
    EXPECT_EQ(dbtest::TakeBoxTexts(), std::vector<QString>{QStringLiteral("Are you sure to delete?")});
    EXPECT_EQ(in->list->GetItemCount(), 0);
}

TEST_F(ValueReads, TheRoundRobinWaitsTwelveTicksAfterAnotherRequestAndReadsOneRowPerTick)
{
    ShowOutputs();
    g_outputReadPause = READ_PAUSE_TICKS;  // what the send operation sets for another request
    // Eleven ticks are not enough under the pause; the twelfth sends the first row's read.
    Tick(out, 11);
    EXPECT_EQ(SentCount(), 0u);
    Tick(out);
    ASSERT_EQ(SentCount(), 1u);
    testlink::SentRequest s = Last();
    EXPECT_EQ(s.command, CMD_READ_RESOURCE_VALUE);
    EXPECT_EQ(s.requestKind, READ_KIND_TIMED_VALUE);
    EXPECT_EQ(s.purpose, PURPOSE_OUTPUT_RESOURCES);
    EXPECT_EQ(s.destination, 0x0001u);
    // {0, 0} is slave 0 and resource 0, the first row, B0M1A0R0.
    EXPECT_EQ(s.data, (std::vector<std::uint8_t>{0, 0}));
    EXPECT_EQ(s.log, "B0M1A0R0>Time to read output recource volue... ");
    // In flight: the pause of 12 holds the round robin.
    Tick(out, 11);
    EXPECT_EQ(SentCount(), 1u);
    // The second answer byte selects the status. 0 logs Status=OK with back 1; 255 logs
    // Status=Failure with back 15. Either way the last byte is stored as the level, and timedRow
    // moves on only when the answer arrives.
    ASSERT_TRUE(Reply(PURPOSE_OUTPUT_RESOURCES, CMD_READ_RESOURCE_VALUE, {'Y', 0, 0, 200}, READ_KIND_TIMED_VALUE));
    EXPECT_EQ(Level(1, 0, 0), 200);
    EXPECT_EQ(TakeLogs(), (std::vector<LogLine>{{true, 1, "OK.Status=OK; Values=200."}}));
    EXPECT_EQ(out->timedRow, 1);
    // The next row at the next tick: colour-temperature gear, but a lighting row: no colour read.
    Tick(out);
    ASSERT_EQ(SentCount(), 2u);
    EXPECT_EQ(Last().data, (std::vector<std::uint8_t>{2, 0}));
    ASSERT_TRUE(Reply(PURPOSE_OUTPUT_RESOURCES, CMD_READ_RESOURCE_VALUE, {'Y', 255, 0, 50}, READ_KIND_TIMED_VALUE));
    EXPECT_EQ(SentCount(), 2u);
    EXPECT_EQ(TakeLogs(), (std::vector<LogLine>{{true, 15, "OK.Status=Failure; Values=50."}}));
    EXPECT_EQ(Level(1, 2, 0), 50);
    // The colour row: its colour read follows the value at once, before the round robin moves on.
    Tick(out);
    // The colour read is sent from inside Reply, and timedRow stays at 2 until the colour answer
    // comes in.
    ASSERT_EQ(SentCount(), 3u);
    ASSERT_TRUE(Reply(PURPOSE_OUTPUT_RESOURCES, CMD_READ_RESOURCE_VALUE, {'Y', 0, 0, 128}, READ_KIND_TIMED_VALUE));
    ASSERT_EQ(SentCount(), 4u);
    s = Last();
    EXPECT_EQ(s.command, CMD_READ_GEAR_REGISTERS);
    EXPECT_EQ(s.requestKind, READ_KIND_TIMED_COLOUR);
    EXPECT_EQ(s.data, (std::vector<std::uint8_t>{2, 114, 0, 2}));
    EXPECT_EQ(s.log, "B0M1A2R1>Time to read output recource colour... ");
    EXPECT_EQ(out->timedRow, 2);
    ASSERT_TRUE(Reply(PURPOSE_OUTPUT_RESOURCES, CMD_READ_GEAR_REGISTERS, kTcAnswer, READ_KIND_TIMED_COLOUR));
    EXPECT_EQ(g_deviceModel.buses[0].masters[1].slaves[2].resources[1].colourTemperature.load(), 250);
    EXPECT_EQ(TakeLogs(), (std::vector<LogLine>{{true, 1, "OK.Status=OK; Values=128."},
                                                {true, 1, "OK.Resource colour=TC:4000K"}}));
    EXPECT_EQ(out->timedRow, 3);
    // The group row is passed over; at the wrap the round robin rests 7 % 45 + 15 = 22 ticks.
    Tick(out);
    EXPECT_EQ(SentCount(), 4u);
    EXPECT_EQ(out->timedRow, 0);
    EXPECT_EQ(out->timedPause, 22);
    Tick(out, 21);
    EXPECT_EQ(SentCount(), 4u);
    Tick(out);
    EXPECT_EQ(SentCount(), 5u);
    EXPECT_EQ(Last().data, (std::vector<std::uint8_t>{0, 0}));
}

TEST_F(ValueReads, RgbwGearAndTimedReadsWithoutLoggingShowOnlyTheColourLines)
{
    // Features 0x80 mean four channels, so the colour request ends in 5 and the answer needs 12
    // bytes.
    g_deviceModel.buses[0].masters[1].slaves[2].dt8Features = 0x80;  // four channels
    Assign(7, 0, 1, 2, 1, 3);
    Show(out, 7);
    // With logging off, the value request carries no log text and its answer logs nothing. The
    // colour request and its answer line still appear.
    logTimed = 0;
    Tick(out);
    ASSERT_EQ(SentCount(), 1u);
    EXPECT_EQ(Last().log, "");
    ASSERT_TRUE(Reply(PURPOSE_OUTPUT_RESOURCES, CMD_READ_RESOURCE_VALUE, {'Y', 0, 0, 254}, READ_KIND_TIMED_VALUE));
    ASSERT_EQ(SentCount(), 2u);
    EXPECT_EQ(Last().data, (std::vector<std::uint8_t>{2, 114, 0, 5}));
    EXPECT_EQ(Last().log, "B0M1A2R1>Time to read output recource colour... ");
    ASSERT_TRUE(Reply(PURPOSE_OUTPUT_RESOURCES, CMD_READ_GEAR_REGISTERS,
                      {'Y', 10, 0, 0x80, 0, 10, 0, 20, 0, 30, 0, 40}, READ_KIND_TIMED_COLOUR));
    EXPECT_EQ(TakeLogs(), (std::vector<LogLine>{{true, 1, "OK.Resource colour=R:10G:20B:30W:40"}}));
    const ResourceState& r = g_deviceModel.buses[0].masters[1].slaves[2].resources[1];
    EXPECT_EQ(r.white.load(), 40);
    EXPECT_EQ(r.level.load(), 254);
    // A short colour answer is a failure: nothing stored, the row is read again.
    Tick(out, 22);
    ASSERT_EQ(SentCount(), 3u);
    ASSERT_TRUE(Reply(PURPOSE_OUTPUT_RESOURCES, CMD_READ_RESOURCE_VALUE, {'Y', 0, 0, 254}, READ_KIND_TIMED_VALUE));
    // Eleven bytes where 0x80 needs twelve: white and red keep 40 and 10, one failure is counted,
    // timedRow stays 0 so the row is read again, and no line is logged.
    ASSERT_TRUE(Reply(PURPOSE_OUTPUT_RESOURCES, CMD_READ_GEAR_REGISTERS, {'Y', 10, 0, 0x80, 0, 99, 0, 99, 0, 99, 0},
                      READ_KIND_TIMED_COLOUR));
    EXPECT_EQ(r.white.load(), 40);
    EXPECT_EQ(r.red.load(), 10);
    EXPECT_EQ(out->timedFailures, 1);
    EXPECT_EQ(out->timedRow, 0);
    EXPECT_TRUE(TakeLogs().empty());
}

TEST_F(ValueReads, ARowThatTimesOutTwiceShowsOffAndTheNextRowFollows)
{
    ShowOutputs();
    // The row first shows 254, so the later OFF proves that a second time-out writes 0.
    g_deviceModel.buses[0].masters[1].slaves[0].resources[0].level.store(254);
    out->RefreshRow(0);
    Tick(out);
    ASSERT_EQ(SentCount(), 1u);
    // Set only once; the second Expire finds the same request still pending.
    SetPending(READ_KIND_TIMED_VALUE, CMD_READ_RESOURCE_VALUE);
    // After the first time-out, one failure is counted, Timeout. is logged without raising the tab
    // with back 10, and the next tick sends the same row again.
    ASSERT_EQ(link->Expire(), 1);
    EXPECT_EQ(out->timedFailures, 1);
    EXPECT_EQ(TakeLogs(), (std::vector<LogLine>{{false, 10, "Timeout."}}));
    Tick(out);
    ASSERT_EQ(SentCount(), 2u);
    EXPECT_EQ(Last().data, (std::vector<std::uint8_t>{0, 0}));  // the same row again
    // After the second time-out for the row, the level is stored as 0, the row shows OFF, and the
    // next tick moves on to {2, 0}.
    ASSERT_EQ(link->Expire(), 1);
    EXPECT_EQ(Level(1, 0, 0), 0);
    EXPECT_EQ(out->list->ProgressDisplayText(0, COL_VALUE), QStringLiteral("OFF"));
    Tick(out);
    ASSERT_EQ(SentCount(), 3u);
    EXPECT_EQ(Last().data, (std::vector<std::uint8_t>{2, 0}));
    // A failure answer counts the same way, its line without raising the Output tab.
    TakeLogs();
    // On the new row, the failure count is 1 again, and the non-raised line carries back 12.
    ASSERT_TRUE(Reply(PURPOSE_OUTPUT_RESOURCES, CMD_READ_RESOURCE_VALUE, {'N'}, READ_KIND_TIMED_VALUE));
    EXPECT_EQ(out->timedFailures, 1);
    EXPECT_EQ(TakeLogs(), (std::vector<LogLine>{{false, 12, "Failure."}}));
}

TEST_F(ValueReads, NoDaliRowsRestAndGuardsSendNothing)
{
    Assign(7, 0, 1, 255, 3, 2);
    Show(out, 7);
    // The only row is a group, so no tick sends anything; each tick sets the pause from
    // TimedPassPause. For 1000 that is 1000 % 45 + 15 = 10 + 15 = 25.
    for (int random : {0, 44, 1000}) {
        randomValue = random;
        out->timedPause = 0;
        Tick(out);
        EXPECT_EQ(SentCount(), 0u);
        EXPECT_EQ(out->timedPause, TimedPassPause(random)) << random;
    }
    // The setting off, or the upgrade dialog open: nothing is sent by either list.
    out->SetNode(0);
    Assign(8, 0, 1, 0, 0, 3);
    Show(out, 8);
    AssignInput(8, 0, 1, 255, 20, 2);
    Show(in, 8);
    out->timedPause = 0;
    enabled = 0;
    Tick(out, 3);
    Tick(in, 3);
    EXPECT_EQ(SentCount(), 0u);
    enabled = 1;
    int dummy = 0;
    // With updateDialog set, ticks of both lists send nothing. Once it is cleared, one tick of
    // each sends one request.
    LinkWindowsOpen().updateDialog = reinterpret_cast<CDeviceUpdataDlg*>(&dummy);
    Tick(out, 3);
    Tick(in, 3);
    EXPECT_EQ(SentCount(), 0u);
    LinkWindowsOpen().updateDialog = nullptr;
    Tick(out);
    Tick(in);
    EXPECT_EQ(SentCount(), 2u);
}

TEST_F(ValueReads, AnotherRequestPausesBothRoundRobinsWhichOtherwiseRunIndependently)
{
    Assign(7, 0, 1, 0, 0, 3);
    Show(out, 7);
    AssignInput(7, 0, 1, 255, 20, 2);
    AssignInput(7, 0, 1, 255, 21, 2);
    Show(in, 7);
    // Both pauses start at 12: 11 paired ticks send nothing, and the twelfth tick of each list
    // sends one request.
    g_outputReadPause = READ_PAUSE_TICKS;
    g_inputReadPause = READ_PAUSE_TICKS;
    for (int i = 0; i < 11; ++i) {
        Tick(out);
        Tick(in);
    }
    EXPECT_EQ(SentCount(), 0u);
    Tick(out);
    Tick(in);
    ASSERT_EQ(SentCount(), 2u);
    // The output list's request in flight does not hold the input list up.
    const testlink::SentRequest input = Last();
    EXPECT_EQ(input.purpose, PURPOSE_INPUT_RESOURCES);
    EXPECT_EQ(input.requestKind, READ_KIND_TIMED_VALUE);
    EXPECT_EQ(input.destination, 0x0001u);
    EXPECT_EQ(input.data, (std::vector<std::uint8_t>{255, 20}));
    EXPECT_EQ(input.log, "B0M1R20>Time to read input recource volue... ");
    ASSERT_TRUE(Reply(PURPOSE_INPUT_RESOURCES, CMD_READ_RESOURCE_VALUE, {'Y', 0, 0, 1}, READ_KIND_TIMED_VALUE));
    EXPECT_EQ(Level(1, SLAVE_NONE, 20), 1);
    // Input answers log the Resource Status form rather than the output list's Status form.
    EXPECT_EQ(TakeLogs(), (std::vector<LogLine>{{true, 1, "OK.Resource Status=OK; Resource values=1."}}));
    Tick(in);
    ASSERT_EQ(SentCount(), 3u);
    EXPECT_EQ(Last().data, (std::vector<std::uint8_t>{255, 21}));
    // The output request is still unanswered, so its pause stays at 12 while the input list goes
    // on to resource 21.
    EXPECT_EQ(out->timedPause, 12);  // its request still in flight
}

TEST_F(ValueReads, TheInputListsTimedReadLinesFollowTheLanguage)
{
    AssignInput(7, 0, 1, 255, 20, 2);
    Show(in, 7);
    // The language global and the translator are restored after the loop, so later tests keep the
    // previous language.
    const int saved = g_chineseUi;
    struct Case {
        int chinese;
        const char* request;
        const char* result;
    };
    const Case cases[] = {
        {0, "B0M1R20>Time to read input recource volue... ", "OK.Resource Status=OK; Resource values=1."},
        {1, "B0M1R20>定时读取输入资源值... ", "成功. 资源状态=OK; 资源值=1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chinese);
        g_chineseUi = c.chinese;
        ASSERT_TRUE(platform::SetChineseTranslator(c.chinese != 0));
        // Each case starts from an empty sent list and zero pauses, so its first tick sends
        // exactly one request.
        link->ClearSent();
        in->timedPause = 0;
        g_inputReadPause = 0;
        Tick(in);
        ASSERT_EQ(SentCount(), 1u);
        EXPECT_EQ(Last().log, std::string(c.request));
        ASSERT_TRUE(Reply(PURPOSE_INPUT_RESOURCES, CMD_READ_RESOURCE_VALUE, {'Y', 0, 0, 1}, READ_KIND_TIMED_VALUE));
        EXPECT_EQ(TakeLogs(), (std::vector<LogLine>{{true, 1, QString::fromUtf8(c.result)}}));
    }
    g_chineseUi = saved;
    platform::SetChineseTranslator(saved != 0);
}

TEST_F(ValueReads, CheckReadsTheDaliGearRowsOfTheOutputListAndEveryInputRow)
{
    // Canned answers: the link answers each matching request at once, so the check workers run to
    // their end without waiting.
    link->Answer(CMD_READ_RESOURCE_VALUE, {'Y', 0, 0, 100});
    link->Answer(CMD_READ_GEAR_REGISTERS, kTcAnswer);
    ShowOutputs();
    out->list->selectAll();
    out->OnCheck();
    ASSERT_TRUE(WaitUntil([&] { return !out->checkWorker.IsActive(); }));
    std::vector<std::pair<int, std::vector<std::uint8_t>>> sent;
    for (const testlink::SentRequest& s : link->Sent())
        sent.push_back({s.requestKind, s.data});
    // Only the three DALI gear rows are read, not the group row. The colour row's colour read
    // comes straight after its value read, and all reads are of the manual kinds.
    EXPECT_EQ(sent, (std::vector<std::pair<int, std::vector<std::uint8_t>>>{
                        {READ_KIND_MANUAL_VALUE, {0, 0}},
                        {READ_KIND_MANUAL_VALUE, {2, 0}},
                        {READ_KIND_MANUAL_VALUE, {2, 1}},
                        {READ_KIND_MANUAL_COLOUR, {2, 114, 0, 2}}}));
    EXPECT_EQ(link->Sent().front().log, "B0M1A0R0>Read recource volue... ");
    EXPECT_EQ(link->Sent().back().log, "B0M1A2R1>Read recource colour... ");
    // Manual answers log the Resource Status form and raise the tab, unlike the timed output form.
    EXPECT_EQ(TakeLogs(), (std::vector<LogLine>{{true, 1, "OK.Resource Status=OK; Resource values=100."},
                                                {true, 1, "OK.Resource Status=OK; Resource values=100."},
                                                {true, 1, "OK.Resource Status=OK; Resource values=100."},
                                                {true, 1, "OK.Resource colour=TC:4000K"}}));
    EXPECT_EQ(Level(1, 0, 0), 100);

    link->ClearSent();
    AssignInput(7, 0, 1, 255, 20, 2);
    // A level-3 input row; the input list reads every selected row, whatever its level.
    AssignInput(7, 0, 1, 0, 0, 3);
    Show(in, 7);
    in->list->selectAll();
    in->OnCheck();
    ASSERT_TRUE(WaitUntil([&] { return !in->checkWorker.IsActive(); }));
    ASSERT_EQ(link->Sent().size(), 2u);
    // The second request belongs to the controller row, resource 20.
    EXPECT_EQ(link->Sent()[1].data, (std::vector<std::uint8_t>{255, 20}));
    EXPECT_EQ(link->Sent()[1].destination, 0x0001u);
    EXPECT_EQ(link->Sent()[1].purpose, PURPOSE_INPUT_RESOURCES);
    EXPECT_EQ(link->Sent()[1].log, "B0M1R20>Read recource volue... ");
}

TEST_F(ValueReads, AFailedManualReadStoresZeroAndReleasesTheWorkerAtOnce)
{
    // With a time-out of 60 s the worker would wait two minutes if the answer did not release it.
    Assign(7, 0, 1, 0, 0, 3);
    Show(out, 7);
    g_deviceModel.buses[0].masters[1].slaves[0].resources[0].level.store(77);
    // An N answer sets the stored 77 to 0 and logs Failure. with back 12, raising the tab, unlike
    // the timed failure line.
    link->Answer(CMD_READ_RESOURCE_VALUE, {'N'});
    out->list->selectAll();
    out->OnCheck();
    ASSERT_TRUE(WaitUntil([&] { return !out->checkWorker.IsActive(); }));
    EXPECT_EQ(Level(1, 0, 0), 0);
    EXPECT_EQ(TakeLogs(), (std::vector<LogLine>{{true, 12, "Failure."}}));
    // A time-out of the manual value read does the same.
    link->Silence(CMD_READ_RESOURCE_VALUE);
    g_deviceModel.buses[0].masters[1].slaves[0].resources[0].level.store(77);
    out->OnCheck();
    ASSERT_TRUE(WaitUntil([&] { return link->Sent().size() == 2; }));
    SetPending(READ_KIND_MANUAL_VALUE, CMD_READ_RESOURCE_VALUE);
    ASSERT_EQ(link->Expire(), 1);
    ASSERT_TRUE(WaitUntil([&] { return !out->checkWorker.IsActive(); }));
    EXPECT_EQ(Level(1, 0, 0), 0);
    EXPECT_EQ(TakeLogs(), (std::vector<LogLine>{{true, 10, "Timeout."}}));
}

TEST_F(ValueReads, CheckTwiceStopsTheFirstWorkerAndItsLateReplyReachesNothing)
{
    // A short time-out, so requests that get no answer end quickly.
    g_comTimeout = 200;
    Assign(7, 0, 1, 0, 0, 3);
    Assign(7, 0, 1, 1, 0, 3);
    Show(out, 7);
    out->list->selectAll();
    out->OnCheck();
    ASSERT_TRUE(WaitUntil([&] { return link->Sent().size() == 1; }));
    out->OnCheck();  // waits for the first worker's end
    // The first run sent its one request and stopped; the second has not taken its row yet.
    EXPECT_EQ(link->Sent().size(), 1u);
    // No manual request is marked in flight, so the late answer below changes nothing: the level
    // stays 0.
    EXPECT_FALSE(out->ManualFlight().active);
    Reply(PURPOSE_OUTPUT_RESOURCES, CMD_READ_RESOURCE_VALUE, {'Y', 0, 0, 9}, READ_KIND_MANUAL_VALUE);
    EXPECT_EQ(Level(1, 0, 0), 0);
    ASSERT_TRUE(WaitUntil([&] { return link->Sent().size() == 2; }));
    ASSERT_TRUE(WaitUntil([&] { return !out->checkWorker.IsActive(); }));
    // The second run reads both rows, for three requests in all.
    EXPECT_EQ(link->Sent().size(), 3u);
}

TEST_F(ValueReads, StrangeRepliesAndChangesBetweenRequestAndReplyNeverMisattributeAValue)
{
    ShowOutputs();
    // Another controller, and a bus index of 32: nothing stored, the diagnostics only.
    Tick(out);
    ASSERT_EQ(SentCount(), 1u);
    // An answer from 0x0002 and one naming bus 32 are each turned away with a trace line. Nothing
    // is stored, the row does not move on, and nothing is logged.
    ASSERT_TRUE(Reply(PURPOSE_OUTPUT_RESOURCES, CMD_READ_RESOURCE_VALUE, {'Y', 0, 0, 5}, READ_KIND_TIMED_VALUE, 0x0002));
    const std::uint8_t bytes[] = {'Y', 0, 0, 6};
    ReplyRecord r;
    r.bus = 32;
    r.source = 0x2001;
    r.command = CMD_READ_RESOURCE_VALUE;
    r.length = 4;
    r.data = bytes;
    r.requestKind = READ_KIND_TIMED_VALUE;
    ASSERT_TRUE(link->Deliver(PURPOSE_OUTPUT_RESOURCES, &r));
    EXPECT_EQ(traces, (std::vector<QString>{"rbuf.SrcID 2!=desID 1", "BusNun>=BUS_MAX"}));
    EXPECT_EQ(Level(1, 0, 0), 0);
    EXPECT_EQ(out->timedRow, 0);
    EXPECT_TRUE(TakeLogs().empty());

    // A node change between request and reply: the value goes to the resource asked.
    Assign(8, 0, 1, 1, 0, 3);
    Show(out, 8);
    // The value goes to the resource that was asked for (slave 0), not to node 8's row 0 (slave
    // 1), and that row still shows 0.
    ASSERT_TRUE(Reply(PURPOSE_OUTPUT_RESOURCES, CMD_READ_RESOURCE_VALUE, {'Y', 0, 0, 44}, READ_KIND_TIMED_VALUE));
    EXPECT_EQ(Level(1, 0, 0), 44);
    EXPECT_EQ(Level(1, 1, 0), 0);
    EXPECT_EQ(out->list->GetItemText(0, COL_VALUE_NUM), QStringLiteral("0"));

    // A Delete between request and reply.
    Show(out, 7);
    out->timedRow = 0;
    out->timedPause = 0;
    Tick(out);
    ASSERT_EQ(Last().data, (std::vector<std::uint8_t>{0, 0}));
    out->list->selectRow(0);
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    out->OnDelete();
    dbtest::TakeBoxTexts();
    ASSERT_EQ(out->list->GetItemText(0, COL_RES_ID), QStringLiteral("B0M1A2R0"));
    // After the Delete, row 0 is B0M1A2R0, yet 45 is stored for B0M1A0R0, the resource that was
    // asked for.
    ASSERT_TRUE(Reply(PURPOSE_OUTPUT_RESOURCES, CMD_READ_RESOURCE_VALUE, {'Y', 0, 0, 45}, READ_KIND_TIMED_VALUE));
    EXPECT_EQ(Level(1, 0, 0), 45);
    EXPECT_EQ(Level(1, 2, 0), 0);
    TakeLogs();

    // A click in the list while a manual read waits: the answer is for the row Check read.
    out->list->selectRow(0);  // B0M1A2R0
    out->OnCheck();
    ASSERT_TRUE(WaitUntil([&] { return link->Sent().back().requestKind == READ_KIND_MANUAL_VALUE; }));
    // The selection, group view and ReadRowAddress all change the list's row state while the read
    // waits. The answer of 66 still lands on B0M1A2R0 only.
    out->list->selectRow(1);  // B0M1A2R1
    out->ShowGroupOfSelection();
    out->ReadRowAddress(2);  // the group row: rowTarget now names the controller
    ASSERT_TRUE(Reply(PURPOSE_OUTPUT_RESOURCES, CMD_READ_RESOURCE_VALUE, {'Y', 0, 0, 66}, READ_KIND_MANUAL_VALUE));
    ASSERT_TRUE(WaitUntil([&] { return !out->checkWorker.IsActive(); }));
    EXPECT_EQ(Level(1, 2, 0), 66);
    EXPECT_EQ(Level(1, SLAVE_NONE, 3), 0);
    EXPECT_EQ(Level(1, 2, 1), 0);
}

TEST_F(ValueReads, TheListsRepliesReachThemOnlyThroughTheProjectView)
{
    EXPECT_TRUE(link->Registered(PURPOSE_OUTPUT_RESOURCES));
    EXPECT_TRUE(link->Registered(PURPOSE_INPUT_RESOURCES));
    // A list made outside the view. With projectView cleared, the output purpose is expected to be
    // unregistered; the pointer is restored for TearDown.
    CFromViewList loose;
    ProjectWindowsOpen().projectView = nullptr;
    EXPECT_FALSE(link->Registered(PURPOSE_OUTPUT_RESOURCES));
    ProjectWindowsOpen().projectView = view.get();
}

} // namespace
