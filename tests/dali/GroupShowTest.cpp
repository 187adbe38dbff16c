// The group member pane: the fill per group, the value cells, the refresh, Check with its
// requests and replies, the menu rules and "Control...".
#include "app/DbTestSupport.h"

#include "common/AppSettings.h"
#include "common/controls/XListctrl.h"
#include "dali/DaliGroupShow.h"
#include "support/FakeDaliShell.h"
#include "link/Purposes.h"
#include "link/core/Levels.h"
#include "link/model/DeviceModel.h"
#include "platform/Dispatcher.h"
#include "support/FakeLink.h"

#include <QAction>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

// Polls the predicate and pumps UI events in 5 ms slices until it is true or the deadline passes.
// A false result lets ASSERT_TRUE fail the test instead of hanging it.
bool WaitUntil(const std::function<bool()>& done, int ms = 10000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        platform::ProcessUiEvents(5);
    }
    return true;
}

// The pane reads presence, type and level from the in-memory device model; only group membership
// comes from the database's ballast rows. Master 1 gets present slaves 0, 1, 2 and 5. The worker
// delays are cut to 1 ms, the name lookup is replaced, and shell hooks record pushed values, log
// lines and opened panels.
class GroupShowTest : public dbtest::DbTest {
protected:
    void SetUp() override
    {
        dbtest::DbTest::SetUp();
        g_deviceTypePath = folder_.File("DeviceType.ini");
        QFile f(g_deviceTypePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Type 08 is a DALI lighting output, type 09 a colour output and type 05 a key input. Each
        // has only R0 filled.
        f.write("[DEV-08]\nRESCOURE=16\nR0=AO|AO_DALI_LIGHTING|LIGHT|x|254|Arc|LOGARITHMIC|\n"
                "[DEV-09]\nRESCOURE=16\nR0=AO|AO_DALI_COLOUR|COLOUR|x|254|Arc|LOGARITHMIC|\n"
                "[DEV-05]\nRESCOURE=16\nR0=DI|DI_KEY|KEY|x|1||LINEAR|\n");
        f.close();
        ClearDeviceModel();
        ClearItemTexts();
        MasterState& m = g_deviceModel.buses[0].masters[1];
        m.flags.store(FLAG_PRESENT);
        m.deviceType = 0xA1;
        // Gear 0 lighting, 1 lighting, 2 colour temperature; 5 a key. Stored out of order.
        for (int s : {5, 2, 0, 1}) {
            m.slaves[s].flags.store(FLAG_PRESENT);
            // Slave 2 gets the colour type and slave 5 the key type; slaves 0 and 1 are lighting.
            m.slaves[s].deviceType = s == 2 ? 0x09 : s == 5 ? 0x05 : 0x08;
            SetSlaveItemText(0, 1, s, QStringLiteral("Light %1#A%1").arg(s));
            // Gears 0 and 2 are in group 3, gear 1 is stored as 0, and gear 5 has SG3Use NULL.
            Ballast(s, s == 0 || s == 2 ? QStringLiteral("1") : s == 1 ? QStringLiteral("0") : QStringLiteral("NULL"));
        }
        // This is the same feature value the ValueCells test uses for its colour temperature
        // cases.
        m.slaves[2].dt8Features = 0x02;
        // Master 2 gear in group 3; fills for master 1 must leave it out.
        Ballast(7, QStringLiteral("1"), 2);  // another controller's gear in group 3
        g_comTimeout.store(40);
        // Short delays let the names and refresh workers finish within a test's wait.
        CDaliGroupShow::namesDelayMs = 1;
        CDaliGroupShow::refreshTickMs = 1;
        CDaliGroupShow::refreshPauseMs = 0;
        // Stands in for the per-row name lookup that the names worker calls, returning "Name
        // <slave>".
        CDaliGroupShow::resourceNameSource = [](std::uint8_t, std::uint8_t, std::uint8_t s, std::uint8_t) {
            return QStringLiteral("Name %1").arg(s);
        };
        // The pane is told the output list exists, and its value pushes, log lines and control
        // panel requests are recorded.
        daliShell_.outputListExists = [] { return true; };
        daliShell_.updateResourceValue = [this](int b, int m2, int s, int r, int v) {
            pushed.push_back({b, m2, s, r, v});
        };
        daliShell_.logOutput = [this](int, int, int back, const QString& text) { log << QStringLiteral("%1:%2").arg(back).arg(text); };
        daliShell_.openControlPanel = [this](int b, int m2, int s, int r, int level) {
            opened.push_back({b, m2, s, r, level});
        };
        // Create must run before ShowGroup or any list access.
        pane = std::make_unique<CDaliGroupShow>();
        pane->Create();
    }
    void TearDown() override
    {
        pane.reset();
        // The static lookup is reset so no later test calls a lambda whose captured locals, as in
        // NamesNeverLandInARowOfALaterFill, are gone.
        CDaliGroupShow::resourceNameSource = nullptr;
        ClearDeviceModel();
        ClearItemTexts();
        dbtest::DbTest::TearDown();
    }

    static void Ballast(int slave, const QString& sg3, int master = 1)
    {
        const QString id = QStringLiteral("B0M%1A%2").arg(master).arg(slave);
        ASSERT_TRUE(g_connection.Execute(
            QStringLiteral("INSERT INTO Tab_DALI_BALLAST (CtrId,BusId,MasterId,SlaveID,SG3Use) VALUES (?,0,?,?,%1)").arg(sg3),
            {id, master, slave}));
    }

    // Text of one column for every row, top to bottom.
    QStringList Column(int column) const
    {
        QStringList out;
        for (int row = 0; row < pane->list->GetItemCount(); ++row)
            out << pane->list->GetItemText(row, column);
        return out;
    }
    // The pane is idle when none of its three workers runs and neither timer 10 nor timer 14 is
    // active.
    bool Idle() const
    {
        return !pane->namesWorker.IsActive() && !pane->refreshWorker.IsActive() && !pane->checkWorker.IsActive() &&
               !pane->IsTimerActive(10) && !pane->IsTimerActive(14);
    }
    void Show(int group)
    {
        // Shows the given group of bus 0 master 1 with resource 3, then waits until names and
        // values are filled in.
        pane->ShowGroup(0, 1, static_cast<std::uint8_t>(group), 3);
        ASSERT_TRUE(WaitUntil([this] { return Idle(); }));
    }
    // Returns null for a cell with no extra cell data.
    const XListCellData* Cell(int row, int column) const { return pane->list->CellData(row, column); }

    testlink::FakeLink link;
    std::unique_ptr<CDaliGroupShow> pane;
    struct Push { int bus, master, slave, resource, value; };
    std::vector<Push> pushed;
    std::vector<Push> opened;
    QStringList log;
    testshell::FakeDaliShell daliShell_;
};

// Group 3 lists only gears 0 and 2, whose SG3Use is 1; master 2's gear 7 is left out. Groups 16
// and 200 both list all four present slaves of master 1 in slave order, key and NULL included.
// Group 255 lists nothing and stops timer 10. Current() still keeps bus, master and resource.
TEST_F(GroupShowTest, FillPerGroup)
{
    Show(3);
    EXPECT_EQ(Column(0), (QStringList{"B0M1A0R0", "B0M1A2R0"}));
    EXPECT_EQ(Column(1), (QStringList{"Name 0", "Name 2"}));
    EXPECT_EQ(Column(7), (QStringList{"Light 0", "Light 2"}));
    EXPECT_EQ(Column(5), (QStringList{"B0M1A0", "B0M1A2"}));
    EXPECT_EQ(Column(13), (QStringList{"3", "3"}));
    EXPECT_EQ(pane->list->GetCheckbox(0, 0), 1);
    // Gear 0 at level 0: a bar reading "OFF".
    ASSERT_NE(Cell(0, 2), nullptr);
    EXPECT_NE(Cell(0, 2)->progress, 0);
    // The cell carries a progress bar, and the pane's progress text shows level 0 as "OFF".
    EXPECT_EQ(FormatProgressText(Cell(0, 2)->progressFormat, Cell(0, 2)->progressValue), QStringLiteral("OFF"));
    for (int g : {16, 200}) {
        Show(g);
        EXPECT_EQ(Column(11), (QStringList{"0", "1", "2", "5"})) << g;
    }
    Show(255);
    EXPECT_EQ(pane->list->GetItemCount(), 0);
    EXPECT_FALSE(pane->IsTimerActive(10));
    const GroupRowAddress a = pane->Current();
    EXPECT_EQ(a.bus, 0);
    EXPECT_EQ(a.master, 1);
    EXPECT_EQ(a.resource, 3);
    pane->SetTitle(QStringLiteral("B0M1R5 - Hall"));
    // SetTitle prefixes the window title with "Show Group - ".
    EXPECT_EQ(pane->windowTitle(), QStringLiteral("Show Group - B0M1R5 - Hall"));
}

// Checks ComputeGroupValueCell on its own: which cell kind it picks, the text and percent it
// derives, and whether it writes the numeric value column.
TEST_F(GroupShowTest, ValueCells)
{
    struct Case {
        const char* name;
        GroupValueInput in;
        GroupValueCell::Kind kind;
        QString text;
        int percent;
        bool valueNum;
        std::uint32_t colour;  // 0: not set
    };
    // Builds an AO input with maximum 254, logarithmic scaling, and the given type, level and
    // feature byte.
    auto in = [](const char* type, int level, int features) {
        GroupValueInput i;
        i.io = QStringLiteral("AO");
        i.type = QString::fromLatin1(type);
        i.maximum = QStringLiteral("254");
        i.proportion = QStringLiteral("LOGARITHMIC");
        i.level = level;
        i.dt8Features = static_cast<std::uint8_t>(features);
        return i;
    };
    GroupValueInput tc = in("AO_DALI_COLOUR", 200, 0x02);
    tc.mirek = 250;
    GroupValueInput tc0 = in("AO_DALI_COLOUR", 200, 0x02);
    GroupValueInput rgb3 = in("AO_DALI_COLOUR", 200, 0x60);
    GroupValueInput rgb4 = in("AO_DALI_COLOUR", 200, 0x80);
    rgb4.red = 1, rgb4.green = 2, rgb4.blue = 3, rgb4.white = 4;
    GroupValueInput key = in("DI_KEY", 1, 0);
    key.io = QStringLiteral("DI");
    // Lighting shows the raw level, and 254 maps to 100 percent. Colour temperature shows
    // "Arc:<level>,Tc:<K>K", where 250 mirek gives 1,000,000 / 250 = 4000 K and 0 mirek shows 0K.
    // With all channels at zero, the 0x60 features give percent 0 and colour 0xFFFFFF; 0x80 lists
    // four channels. A colour gear without features gets an Empty cell. A DI key gets a Plain
    // "---".
    const Case cases[] = {
        {"lighting off", in("AO_DALI_LIGHTING", 0, 0), GroupValueCell::Bar, "0", 0, true, 0},
        {"lighting full", in("AO_DALI_LIGHTING", 254, 0), GroupValueCell::Bar, "254", 100, true, 0},
        {"tc 4000 K", tc, GroupValueCell::Bar, "Arc:200,Tc:4000K", ArcLevelToPercent(200), true,
         g_kelvinPresetColours[KelvinToIndex(4000)]},
        {"tc 0 mirek", tc0, GroupValueCell::Bar, "Arc:200,Tc:0K", ArcLevelToPercent(200), true,
         g_kelvinPresetColours[KelvinToIndex(0)]},
        {"rgb 3 dark", rgb3, GroupValueCell::Bar, "Arc:200,R:0,G:0,B:0", 0, false, 0xFFFFFF},
        {"rgbw 4", rgb4, GroupValueCell::Bar, "Arc:200,R:1,G:2,B:3,W:4", ArcLevelToPercent(200), false, 0},
        {"colour without features", in("AO_DALI_COLOUR", 5, 0), GroupValueCell::Empty, "", 0, false, 0},
        {"a key", key, GroupValueCell::Plain, "---", 0, false, 0},
    };
    for (const Case& c : cases) {
        const GroupValueCell cell = ComputeGroupValueCell(c.in);
        EXPECT_EQ(cell.kind, c.kind) << c.name;
        EXPECT_EQ(cell.text, c.text) << c.name;
        EXPECT_EQ(cell.percent, c.percent) << c.name;
        EXPECT_EQ(cell.writesValueNum, c.valueNum) << c.name;
        // A colour of 0 in the table means the colour is not checked for that case.
        if (c.colour) {
            EXPECT_EQ(cell.colour, c.colour) << c.name;
        }
    }
}

// Column 18 holds the raw level. A refresh rewrites the bar only when the model's level differs
// from the one last shown.
TEST_F(GroupShowTest, RefreshRewritesALightingCellOnlyWhenTheLevelChanged)
{
    Show(16);
    EXPECT_EQ(pane->list->GetItemText(0, 18), QStringLiteral("0"));
    // A text put in by hand stays while the level is the same.
    pane->list->SetProgressText(0, 2, 1, QStringLiteral("marker"));
    pane->StartRefreshTimer();
    // Each round is awaited until every worker is idle and the refresh timer is no longer armed.
    ASSERT_TRUE(WaitUntil([this] { return Idle() && pane->refreshTimerArmed == 0; }));
    EXPECT_EQ(Cell(0, 2)->progressFormat, QStringLiteral("marker"));
    // Raising gear 0 to 254 forces a rewrite: text "254", bar at 100 percent and column 18
    // updated.
    g_deviceModel.buses[0].masters[1].slaves[0].resources[0].level.store(254);
    pane->StartRefreshTimer();
    ASSERT_TRUE(WaitUntil([this] { return Idle() && pane->refreshTimerArmed == 0; }));
    EXPECT_EQ(Cell(0, 2)->progressFormat, QStringLiteral("254"));
    EXPECT_EQ(Cell(0, 2)->progressValue, 100);
    EXPECT_EQ(pane->list->GetItemText(0, 18), QStringLiteral("254"));
}

// The preset answers let the check finish unattended. Gears 0, 1 and 2 each get one level read
// (kind 56, data {slave,0}). Colour gear 2 also gets one colour read (kind 114). The key is
// skipped.
TEST_F(GroupShowTest, CheckReadsTheSelectedGearOnce)
{
    Show(16);
    link.Answer(0x38, {'Y', 0, 0, 120});
    link.Answer(0x03, {'Y', 114, 0, 2, 0, 0});
    pane->list->selectAll();  // rows 0, 1, 2 (colour) and 5 (a key: skipped)
    pane->StartCheck();
    ASSERT_TRUE(WaitUntil([this] { return !pane->checkWorker.IsActive(); }));
    const auto sent = link.Sent();
    ASSERT_EQ(sent.size(), 4u);
    const int kinds[] = {56, 56, 56, 114};
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].requestKind, kinds[i]);
        EXPECT_EQ(sent[i].purpose, PURPOSE_GROUP_PANE);
        EXPECT_EQ(sent[i].destination, 0x0001u);
        EXPECT_EQ(sent[i].timeoutMs, 40);
    }
    EXPECT_EQ(sent[0].data, (std::vector<std::uint8_t>{0, 0}));
    EXPECT_EQ(sent[3].data, (std::vector<std::uint8_t>{2, 114, 0, 2}));
    EXPECT_EQ(sent[0].log, "B0M1A0R0>Read recource volue... ");
    EXPECT_EQ(sent[3].log, "B0M1A2R0>Read recource colour... ");
}

TEST_F(GroupShowTest, RepliesAndTimeouts)
{
    Show(16);
    GroupRowAddress a;
    a.bus = 0, a.master = 1, a.slave = 2, a.resource = 0, a.level = 3;
    // SetCurrent points the pane at gear 2, so the replies below update that row.
    pane->SetCurrent(a);
    // Another controller: nothing.
    EXPECT_TRUE(link.Deliver(PURPOSE_GROUP_PANE, 0x38, {'Y', 0, 0, 9}, 0x0002, 56));
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(pushed.empty());
    // Status byte 255 logs "Resource Status = Failure". The value comes from the next two bytes, 1
    // * 256 + 2 = 258, and is also pushed to the shell.
    EXPECT_TRUE(link.Deliver(PURPOSE_GROUP_PANE, 0x38, {'Y', 255, 1, 2}, 0x0001, 56));
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log.back(), QStringLiteral("15:OK.Resource Status = Failure; Resource values = 258."));
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_EQ(pushed.back().value, 258);
    g_deviceModel.buses[0].masters[1].slaves[2].resources[0].level.store(77);
    // A colour reply logs the colour temperature and pushes the model's current level, 77, instead
    // of a value from the reply.
    EXPECT_TRUE(link.Deliver(PURPOSE_GROUP_PANE, 0x03, {'Y', 114, 0, 2, 0, 0}, 0x0001, 114));
    EXPECT_EQ(log.back(), QStringLiteral("1:OK.Resource colour=TC:0K"));
    EXPECT_EQ(pushed.back().value, 77);
    // Too short for the colour temperature: a failure.
    EXPECT_TRUE(link.Deliver(PURPOSE_GROUP_PANE, 0x03, {'Y', 114, 0, 2, 1}, 0x0001, 114));
    EXPECT_EQ(log.back(), QStringLiteral("12:Failure."));
    // The failed colour reply pushes 0.
    EXPECT_EQ(pushed.back().value, 0);
}

// The slave column is edited to 64, which is outside 0 to 63, so checking that row sends nothing.
// Row 1 then gets no answer. When its request expires, the check pushes 0 for slave 1 and stops.
TEST_F(GroupShowTest, SlaveAbove63IsSkippedAndATimeoutPassesZeroOn)
{
    Show(16);
    pane->list->SetItemText(0, 11, QStringLiteral("64"));
    pane->list->selectRow(0);
    pane->StartCheck();
    ASSERT_TRUE(WaitUntil([this] { return !pane->checkWorker.IsActive(); }));
    EXPECT_TRUE(link.Sent().empty());
    pane->list->clearSelection();
    pane->list->selectRow(1);
    pane->StartCheck();  // silent: the time-out is ours to fire
    ASSERT_TRUE(WaitUntil([this] { return link.Sent().size() == 1; }));
    EXPECT_EQ(link.Expire(), 1);
    ASSERT_TRUE(WaitUntil([this] { return !pane->checkWorker.IsActive(); }));
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_EQ(pushed.back().slave, 1);
    EXPECT_EQ(pushed.back().value, 0);
}

// With nothing selected, the three command ids are disabled and 33152 is enabled. Ctrl+A on the
// list selects all four rows. For the key row, 33152 is disabled and running it opens nothing. For
// gear 2 it opens the control panel for slave 2.
TEST_F(GroupShowTest, MenuSelectAllAndControl)
{
    Show(16);
    for (int id : {32885, 32886, 33178})
        EXPECT_FALSE(pane->IsCommandEnabled(id)) << id;
    EXPECT_TRUE(pane->IsCommandEnabled(33152));  // no anchor row
    QKeyEvent ctrlA(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QApplication::sendEvent(pane->list, &ctrlA);
    EXPECT_EQ(pane->list->GetSelectedRows().size(), 4);
    pane->list->clearSelection();
    pane->list->setCurrentIndex(pane->list->model()->index(3, 0));  // the key: an input
    pane->list->selectRow(3);
    EXPECT_FALSE(pane->IsCommandEnabled(33152));
    pane->RunCommand(33152);
    EXPECT_TRUE(opened.empty());
    pane->list->setCurrentIndex(pane->list->model()->index(2, 0));
    pane->list->selectRow(2);
    EXPECT_TRUE(pane->IsCommandEnabled(33152));
    pane->RunCommand(33152);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].slave, 2);
    EXPECT_EQ(opened[0].value, 3);  // the level
}

TEST_F(GroupShowTest, NamesNeverLandInARowOfALaterFill)
{
    // The first fill's names worker waits inside its lookup until the second fill is done.
    std::atomic<bool> release{false};
    std::atomic<int> calls{0};
    // Counts lookups; only the first one blocks until released.
    CDaliGroupShow::resourceNameSource = [&](std::uint8_t, std::uint8_t, std::uint8_t s, std::uint8_t) {
        if (calls.fetch_add(1) == 0)
            while (!release.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return QStringLiteral("Old %1").arg(s);
    };
    pane->ShowGroup(0, 1, 16, 3);
    // The first fill's names worker is inside its first lookup. It is released, and the second
    // ShowGroup comes right after.
    ASSERT_TRUE(WaitUntil([&] { return calls.load() == 1; }));
    release.store(true);
    pane->ShowGroup(0, 1, 3, 3);  // stops the names worker first, then fills anew
    ASSERT_TRUE(WaitUntil([this] { return Idle(); }));
    // Row 0 of the new fill is gear 0 as before; row 1 is gear 2, never named "Old 1".
    EXPECT_NE(pane->list->GetItemText(1, 1), QStringLiteral("Old 1"));
}

} // namespace
