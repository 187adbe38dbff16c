// The output resource list on a small installation: its rows, the refresh path and its
// workers, Delete, groups and control panels.
#include "ResourceFixture.h"

#include "common/controls/SlaveSliderCon.h"
#include "link/core/Levels.h"
#include "link/model/DeviceModelEvents.h"

#include <QAction>
#include <QMenu>

#include <atomic>
#include <memory>
#include <vector>

namespace {

// Tests CFromViewList, the output resource list, against the fixture's project database and the
// global device model. Each test assigns resources to node 7 (sometimes 8), shows the node, then
// reads cells back or drives value updates, model events, Delete, group display and control
// panels. The hooks on CResourceListForm (resourceNameSource, refreshPassStarted) and a started
// checkWorker hold a background lookup or pass open, so a test can check what the list does in the
// meantime. Show waits until the list is Idle, so checks after it see a finished fill. TearDown
// destroys the list before deleting the panels the test's createPanel factory made.
class OutputList : public ResourceListTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up before the list is created, and it is torn down only after
        // the list and the panels are gone.
        ResourceListTest::SetUp();
        list = std::make_unique<CFromViewList>();
        list->resize(900, 300);
    }
    void TearDown() override
    {
        list.reset();
        // Only the panels pushed by a test's createPanel factory are here, and the fixture deletes
        // them.
        for (CSlaveSliderCon* p : panels)
            delete p;
        ResourceListTest::TearDown();
    }
    QString Cell(int row, int column) const { return list->list->GetItemText(row, column); }
    void Show(int node)
    {
        // An ASSERT failing inside this helper returns only from the helper, so the calling test
        // goes on after a timeout.
        list->SetNode(node);
        ASSERT_TRUE(WaitUntil([&] { return Idle(*list); }));
    }

    std::unique_ptr<CFromViewList> list;
    // These are raw pointers to the panels the factory made.
    std::vector<CSlaveSliderCon*> panels;
};

TEST_F(OutputList, RowsInOrderCheckedWithTheirCellsAndSetNodeZeroKeepsThem)
{
    Assign(7, 0, 126, 255, 0, 1);
    Assign(7, 0, 1, 255, 19, 2);
    Assign(7, 0, 1, 2, 1, 3);
    Assign(7, 0, 1, 0, 0, 3);
    Assign(8, 0, 1, 1, 0, 3);
    // This is the model level of the resource behind row 0, and it shows as "128" below.
    g_deviceModel.buses[0].masters[1].slaves[0].resources[0].level.store(128);
    Show(7);
    // The fifth assignment is to node 8, so only four rows appear. The slave rows come first, then
    // the master's R19, then the bus row, whatever the order of assignment.
    EXPECT_EQ(Column(*list->list, COL_RES_ID), QStringList({"B0M1A0R0", "B0M1A2R1", "B0M1R19", "B0R0"}));
    EXPECT_EQ(list->GetCheckedCount(), 4);
    EXPECT_EQ(Cell(0, COL_CTR_NAME), QStringLiteral("Light 0-0-0"));
    EXPECT_EQ(Cell(0, COL_CTR_ID), QStringLiteral("B0M1A0"));
    EXPECT_EQ(Cell(0, COL_RID_TEXT), QStringLiteral("R0"));
    EXPECT_EQ(Cell(0, COL_TYPE), QStringLiteral("AO_DALI_LIGHTING"));
    EXPECT_EQ(Cell(0, COL_VALUE_NUM), QStringLiteral("128"));
    EXPECT_EQ(list->list->ProgressDisplayText(0, COL_VALUE), QStringLiteral("128"));
    EXPECT_EQ(list->list->ProgressDisplayText(1, COL_VALUE), QStringLiteral("OFF"));  // Arc:0,Tc:0K at 0 %
    EXPECT_EQ(Cell(1, COL_VALUE_NUM), QStringLiteral("Arc:0,Tc:0K"));
    EXPECT_EQ(Cell(2, COL_VALUE), QStringLiteral("---"));  // the broadcast group
    EXPECT_EQ(Cell(3, COL_VALUE), QStringLiteral("---"));
    EXPECT_EQ(Cell(3, COL_MID), QStringLiteral("126"));

    // Node 0 changes nodeId but leaves the four rows of node 7 in place.
    list->SetNode(0);
    EXPECT_EQ(list->nodeId, 0);
    EXPECT_EQ(list->list->GetItemCount(), 4);
    // Switching to node 8 replaces the rows with its single assignment.
    Show(8);
    EXPECT_EQ(Column(*list->list, COL_RES_ID), QStringList({"B0M1A1R0"}));
}

TEST_F(OutputList, NamesNeverLandInTheWrongRowWhileRowsAreDeleted)
{
    for (int s : {0, 1, 2})
        Assign(7, 0, 1, s, 0, 3);
    std::atomic<int> calls{0};
    std::atomic<bool> release{false};
    // Only the first name lookup blocks, until release is set. The list's background lookup is
    // therefore held in flight for one row.
    CResourceListForm::resourceNameSource = [&](std::uint8_t, std::uint8_t, std::uint8_t slave, std::uint8_t res) {
        if (calls.fetch_add(1) == 0)
            while (!release.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return QStringLiteral("N%1-%2").arg(slave).arg(res);
    };
    list->SetNode(7);
    ASSERT_TRUE(WaitUntil([&] { return calls.load() == 1; }));
    // The row is deleted while its name is still pending, and the later rows move up by one.
    list->list->DeleteItem(0);  // the row whose name is being looked up
    release.store(true);
    ASSERT_TRUE(WaitUntil([&] { return Idle(*list); }));
    ASSERT_EQ(list->list->GetItemCount(), 2);
    // A filled name must match its own row's slave id. Rows whose lookup had not finished may stay
    // empty.
    for (int row = 0; row < 2; ++row) {
        const QString name = Cell(row, COL_NAME);
        if (!name.isEmpty())
            EXPECT_EQ(name, QStringLiteral("N%1-0").arg(Cell(row, COL_SID))) << row;
    }
    // The slave 0 row was deleted, so its late name must not land on the row that took its place.
    EXPECT_NE(Cell(0, COL_NAME), QStringLiteral("N0-0"));
}

TEST_F(OutputList, UpdatesDuringAPassGiveOneFurtherPass)
{
    for (int s : {0, 1, 2})
        Assign(7, 0, 1, s, 0, 3);
    Show(7);
    std::atomic<int> started{0};
    std::atomic<bool> release{false};
    // The first refresh pass is held at its start until release. All the updates below arrive
    // while that pass runs.
    CResourceListForm::refreshPassStarted = [&] {
        if (started.fetch_add(1) == 0)
            while (!release.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    const int before = list->refreshPasses.load();
    list->UpdateResourceValue(0, 1, 0, 0, 10);
    ASSERT_TRUE(WaitUntil([&] { return started.load() == 1; }));
    // The values cycle from 11 to 110, because i % 100 runs from 0 to 99.
    for (int i = 0; i < 200; ++i)
        list->UpdateResourceValue(0, 1, 0, 0, 11 + i % 100);
    // Updates from another window's worker too.
    std::thread worker([&] {
        for (int i = 0; i < 200; ++i)
            list->UpdateResourceValue(0, 1, 0, 0, 77);
    });
    worker.join();
    platform::ProcessUiEvents(30);
    // Four hundred updates during the held pass have not started any new pass.
    EXPECT_EQ(list->refreshPasses.load() - before, 1);
    release.store(true);
    ASSERT_TRUE(WaitUntil([&] { return Idle(*list); }));
    // After release, exactly one further pass runs. It picks up the last value, 77, as the next
    // line checks.
    EXPECT_EQ(list->refreshPasses.load() - before, 2);
    EXPECT_EQ(Cell(0, COL_VALUE_NUM), QStringLiteral("77"));
}

TEST_F(OutputList, NoPassWhileTheCheckWorkerRuns)
{
    Assign(7, 0, 1, 0, 0, 3);
    Show(7);
    std::atomic<bool> release{false};
    // The check worker is kept busy. While it runs, a value update must only mark the list as
    // read-busy.
    list->checkWorker.Start([&](platform::WindowWorker::Run&) {
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    const int before = list->refreshPasses.load();
    list->UpdateResourceValue(0, 1, 0, 0, 99);
    EXPECT_TRUE(list->IsReadBusy());
    platform::ProcessUiEvents(50);
    EXPECT_EQ(list->refreshPasses.load(), before);
    // The refresh timer stays armed, so the pass runs once the worker ends.
    EXPECT_TRUE(list->IsTimerActive(TIMER_RES_REFRESH));
    release.store(true);
    ASSERT_TRUE(WaitUntil([&] { return Idle(*list) && !list->checkWorker.IsActive(); }));
    // The single postponed pass is counted after the worker finishes.
    EXPECT_EQ(list->refreshPasses.load(), before + 1);
    EXPECT_EQ(Cell(0, COL_VALUE_NUM), QStringLiteral("99"));
}

TEST_F(OutputList, AReportReachesItsRowAlsoWithTheViewHidden)
{
    Assign(7, 0, 1, 0, 0, 3);
    Assign(7, 0, 1, 255, 3, 2);
    Show(7);
    // The list was never shown as a window, yet model events must still update its rows.
    ASSERT_FALSE(list->isVisible());
    ModelEvents().NotifyValueChanged(0, 1, 0, 0, 200);
    ASSERT_TRUE(WaitUntil([&] { return Cell(0, COL_VALUE_NUM) == QLatin1String("200"); }));
    // The progress bar carries the percentage that ArcLevelToPercent gives for level 200.
    EXPECT_EQ(list->list->CellData(0, COL_VALUE)->progressValue, ArcLevelToPercent(200));
    // The controller's own resource is stored too (its row shows "---").
    ModelEvents().NotifyValueChanged(0, 1, SLAVE_NONE, 3, 50);
    EXPECT_EQ(g_deviceModel.buses[0].masters[1].resources[3].level.load(), 50);
}

TEST_F(OutputList, DeleteLeavesTheFlagOfAnAbsentDeviceAndOperatorsAreRefused)
{
    Assign(7, 0, 1, 0, 0, 3);
    Assign(7, 0, 1, 1, 0, 3);
    // Every ballast row gets R0Use=1, so the check below can show which device's flag Delete
    // clears.
    Exec("UPDATE Tab_DALI_BALLAST SET R0Use=1");
    g_deviceModel.buses[0].masters[1].slaves[1].flags.store(0);  // no longer present
    Show(7);

    // A userRights value of 1 is treated as an operator. Delete only shows the refusal and removes
    // nothing.
    Login().userRights = 1;
    list->list->selectAll();
    list->OnDelete();
    EXPECT_EQ(dbtest::TakeBoxTexts(),
              std::vector<QString>{QStringLiteral("No operation privileges, please to administrator login.")});
    EXPECT_EQ(list->list->GetItemCount(), 2);
    std::unique_ptr<QMenu> menu(list->BuildContextMenu());
    // The Delete entry is found by its object name in the context menu.
    const QAction* del = menu->findChild<QAction*>(QStringLiteral("command32886"));
    ASSERT_NE(del, nullptr);
    EXPECT_FALSE(del->isEnabled());

    Login().userRights = 0;
    menu.reset(list->BuildContextMenu());
    EXPECT_TRUE(menu->findChild<QAction*>(QStringLiteral("command32886"))->isEnabled());
    platform::QueueMessageBoxAnswer(platform::MbAnswer::No);
    // Answering No keeps both rows.
    list->OnDelete();
    EXPECT_EQ(list->list->GetItemCount(), 2);
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    list->list->selectAll();
    list->OnDelete();
    EXPECT_EQ(list->list->GetItemCount(), 0);
    EXPECT_EQ(Count(QStringLiteral("OutResourceTab")), 0);
    // The present device A0 has its R0Use cleared. The absent device A1 keeps its flag.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT R0Use FROM Tab_DALI_BALLAST WHERE CtrId='B0M1A0'")), QStringLiteral("0"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT R0Use FROM Tab_DALI_BALLAST WHERE CtrId='B0M1A1'")), QStringLiteral("1"));
}

TEST_F(OutputList, ShowGroupOfTheSelection)
{
    Assign(7, 0, 1, 0, 0, 3);
    Assign(7, 0, 1, 255, 19, 2);
    Assign(7, 0, 1, 255, 3, 2);
    struct Shown {
        int bus, master, group, resource;
    };
    std::vector<Shown> shown;
    int paneShown = 0;
    QString title;
    // The shell hooks record the group shown, the pane display and the title, instead of opening
    // real windows.
    shell.groupPaneExists = [] { return true; };
    shell.showGroup = [&](std::uint8_t b, std::uint8_t m, std::uint8_t g, std::uint8_t r) {
        shown.push_back({b, m, g, r});
    };
    shell.showGroupPane = [&] { ++paneShown; };
    shell.setGroupTitle = [&](const QString& t) { title = t; };
    Show(7);
    // The rows run slave R0, master R3, then master R19. The slave row yields group 255.
    const int expected[] = {255, 0, 16};  // R3 before R19
    for (int row = 0; row < 3; ++row) {
        list->list->selectRow(row);
        list->ShowGroupOfSelection();
        ASSERT_EQ(shown.size(), std::size_t(row + 1));
        EXPECT_EQ(shown.back().group, expected[row]) << row;
    }
    // The title is the last selected row's resource id and name, joined by " - ".
    EXPECT_EQ(title, Cell(2, COL_RES_ID) + QStringLiteral(" - ") + Cell(2, COL_NAME));
    // ShowGroupOfSelection alone never opens the group pane.
    EXPECT_EQ(paneShown, 0);
    // The command opens the pane once and shows the selected row's group a fourth time.
    list->RunCommand(CMD_RES_SHOW_GROUP);
    EXPECT_EQ(paneShown, 1);
    EXPECT_EQ(shown.size(), 4u);
}

TEST_F(OutputList, ControlPanelsToggleAndTakeTheirSlots)
{
    Assign(7, 0, 1, 0, 0, 3);    // AO
    Assign(7, 0, 1, 1, 0, 3);    // AO
    Assign(7, 0, 1, 255, 0, 2);  // COM: no panel
    int made = 0;
    // The factory counts its calls, so the test can tell a new panel from a toggled one.
    shell.createPanel = [&](const ResourceRowTarget&) -> CSlaveSliderCon* {
        ++made;
        panels.push_back(new CSlaveSliderCon());
        return panels.back();
    };
    Show(7);
    ResourceState& r = g_deviceModel.buses[0].masters[1].slaves[0].resources[0];
    // The selection mark picks the row that OnControl acts on.
    list->list->SetSelectionMark(0);
    list->OnControl();
    ASSERT_NE(r.controlWindow, nullptr);
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(r.controlWindow->minimized);
    EXPECT_EQ(r.controlWindow->panelSlot, 0);
    // Opening a panel marks its slot as used.
    EXPECT_EQ(g_panelSlots[0].used, 1);
    // With a panel already open, OnControl toggles its minimized state and does not create
    // another.
    list->OnControl();
    EXPECT_TRUE(r.controlWindow->minimized);
    list->OnControl();
    EXPECT_FALSE(r.controlWindow->minimized);
    EXPECT_EQ(made, 1);
    // The panel closes: it frees its slot and its place in the model.
    g_panelSlots[r.controlWindow->panelSlot].used = 0;
    r.controlWindow = nullptr;
    list->OnControl();
    EXPECT_EQ(made, 2);
    EXPECT_FALSE(r.controlWindow->minimized);

    // With every slot used the next panel takes slot 0.
    for (PanelSlot& s : g_panelSlots)
        s.used = 1;
    // When no slot is free, the fallback is slot 0, shown for slave 1's panel.
    list->list->SetSelectionMark(1);
    list->OnControl();
    EXPECT_EQ(made, 3);
    EXPECT_EQ(g_deviceModel.buses[0].masters[1].slaves[1].resources[0].controlWindow->panelSlot, 0);

    // Row 2 is the COM resource, which gets no panel and no factory call.
    list->list->SetSelectionMark(2);
    list->OnControl();
    EXPECT_EQ(made, 3);
    EXPECT_EQ(g_deviceModel.buses[0].masters[1].resources[0].controlWindow, nullptr);

    // No factory: a failed creation stores nothing.
    shell.createPanel = nullptr;
    g_deviceModel.buses[0].masters[1].slaves[1].resources[0].controlWindow = nullptr;
    list->list->SetSelectionMark(1);
    list->OnControl();
    EXPECT_EQ(g_deviceModel.buses[0].masters[1].slaves[1].resources[0].controlWindow, nullptr);
}

TEST_F(OutputList, AddRefusesOperatorsAndBranchNodes)
{
    // The operator refusal comes before any check of the node.
    Login().userRights = 1;
    list->SetNode(7);
    list->RunCommand(CMD_RES_ADD);
    EXPECT_EQ(dbtest::TakeBoxTexts(),
              std::vector<QString>{QStringLiteral("No operation privileges, please to administrator login.")});
    Login().userRights = 0;
    // Node 0 is refused with its own message, even for an administrator.
    list->SetNode(0);
    list->RunCommand(CMD_RES_ADD);
    EXPECT_EQ(dbtest::TakeBoxTexts(), std::vector<QString>{QStringLiteral("The node cannot add data.")});
}

} // namespace
