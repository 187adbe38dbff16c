#include "DevicesFixture.h"
#include "support/ThreadNames.h"

#include "link/core/Levels.h"
#include "link/model/DeviceModel.h"
#include "link/model/DeviceReports.h"
#include "support/FakeLinkShell.h"
#include "common/AppSettings.h"

#include <QAction>
#include <QMenu>
#include <QTest>

#include <map>
#include <thread>

namespace {

COLORREF StatusBack(CDriverListView* list, int row)
{
    const XListCellData* cell = list->listCtrl->CellData(row, 4);
    return cell ? cell->backColour : 0xFFFFFFFF;
}

TEST_F(DevicesTest, ListColumnsAndRowsPerLevel)
{
    StandardInstallation();
    view->FillDeviceTree();
    MakeList();
    ASSERT_EQ(list->listCtrl->GetColumnCount(), 8);
    EXPECT_EQ(list->listCtrl->GetColumnHeading(3), "Value");
    EXPECT_EQ(theApp.deviceListView, list.get());

    // Root: the bus controllers by BusId, with the model's controller counts and status (B0
    // has answered, B3 reports a fault).
    devtree::SetStatusForTest(0, 0, 0, 1, 0);
    devtree::SetStatusForTest(3, 0, 0, 1, 0x40);
    list->RefreshList(false);
    EXPECT_EQ(list->listCtrl->GetColumnHeading(3), "ControllerTotal");
    EXPECT_EQ(list->shownPath, "Devices");
    EXPECT_EQ(g_listTarget.level, DEVICE_LEVEL_BUS);
    ASSERT_EQ(list->listCtrl->GetItemCount(), 2);
    EXPECT_EQ(Cell(0, 0), "B0");
    EXPECT_EQ(Cell(0, 1), "Main");
    EXPECT_EQ(Cell(0, 2), "unknown");
    EXPECT_EQ(Cell(0, 3), "2");
    EXPECT_EQ(Cell(0, 4), "OK");
    EXPECT_EQ(StatusBack(list.get(), 0), g_okColour);
    EXPECT_EQ(Cell(0, 6), "10.0.0.5");
    EXPECT_EQ(Cell(1, 0), "B3");
    EXPECT_EQ(Cell(1, 4), "Failure");
    EXPECT_EQ(StatusBack(list.get(), 1), g_failColour);

    // A bus: its controllers by MasterId with their gear counts.
    Select("Main#B0");
    list->RefreshList(false);
    EXPECT_EQ(list->listCtrl->GetColumnHeading(3), "SlaveTotal");
    EXPECT_EQ(list->shownPath, "B0");
    ASSERT_EQ(list->listCtrl->GetItemCount(), 2);
    EXPECT_EQ(Cell(0, 0), "B0M1");
    EXPECT_EQ(Cell(0, 3), "2");
    EXPECT_EQ(Cell(1, 0), "B0M2");
    EXPECT_EQ(Cell(1, 3), "0");

    // A controller: its gear by SlaveId, model suffixes and status classes; the group column
    // follows from its worker.
    devtree::SetStatusForTest(0, 1, 3, 3, 2);
    devtree::SetStatusForTest(0, 1, 7, 3, 1);
    Select("Lobby#M1");
    list->RefreshList(false);
    EXPECT_EQ(list->listCtrl->GetColumnHeading(3), "Join Group");
    EXPECT_EQ(list->shownPath, "B0M1");
    ASSERT_EQ(list->listCtrl->GetItemCount(), 2);
    EXPECT_EQ(Cell(0, 0), "B0M1A3");
    EXPECT_EQ(Cell(0, 2), "unknown.DT8.Tc");
    EXPECT_EQ(Cell(0, 4), "Lamp Failure");
    EXPECT_EQ(StatusBack(list.get(), 0), g_lampFailColour);
    EXPECT_EQ(Cell(0, 5), "2");
    EXPECT_EQ(Cell(0, 7), "Room 1");
    EXPECT_EQ(Cell(1, 4), "Gear Failure");
    EXPECT_EQ(StatusBack(list.get(), 1), g_failColour);
    EXPECT_EQ(Cell(0, 3), "");
    EXPECT_TRUE(list->IsTimerActive(TIMER_GROUP_COLUMN));
    list->OnTimer(TIMER_GROUP_COLUMN);
    WaitWorkers();
    EXPECT_EQ(Cell(0, 3), "G0\\G3\\G15");
    EXPECT_EQ(Cell(1, 3), "");
}

TEST_F(DevicesTest, SameScopeKeepsTheRowsUntilAForcedRefresh)
{
    StandardInstallation();
    view->FillDeviceTree();
    MakeList();
    Select("Lamp#A3");
    list->RefreshList(false);
    EXPECT_EQ(list->shownPath, "B0M1");
    list->listCtrl->SetItemText(0, 1, "marker");
    Select("Keys#A7");
    list->RefreshList(false);
    Select("Lobby#M1");
    list->RefreshList(false);
    EXPECT_EQ(Cell(0, 1), "marker");
    list->RefreshList(true);
    EXPECT_EQ(Cell(0, 1), "Lamp");
}

TEST_F(DevicesTest, RowRefreshRewritesChangedCellsOfTheSameDeviceOnly)
{
    StandardInstallation();
    view->FillDeviceTree();
    MakeList();
    devtree::SetStatusForTest(0, 1, 7, 3, 1);
    Select("Lobby#M1");
    list->RefreshList(false);
    EXPECT_EQ(Cell(1, 4), "Gear Failure");  // the fill does not tell input devices apart
    list->OnTimer(TIMER_GROUP_COLUMN);
    WaitWorkers();

    ASSERT_TRUE(g_connection.Execute(QStringLiteral("UPDATE MachineTab SET CtrlName='Panel',CtrlVersion='9' WHERE "
                                                    "CtrId='B0M1A7'")));
    devtree::SetStatusForTest(0, 1, 3, 3, 0);
    list->listCtrl->SetItemText(0, 6, "kept");  // MAC is not refreshed

    for (int i = 0; i < 3; ++i)
        list->StartRowRefresh();
    EXPECT_EQ(list->rowRefreshArmed, 1);
    EXPECT_TRUE(list->IsTimerActive(TIMER_ROW_REFRESH));
    list->OnTimer(TIMER_ROW_REFRESH);
    EXPECT_EQ(list->rowRefreshArmed, 0);
    EXPECT_FALSE(list->IsTimerActive(TIMER_ROW_REFRESH));
    WaitWorkers();
    EXPECT_EQ(Cell(1, 1), "Panel");
    EXPECT_EQ(Cell(1, 5), "9");
    EXPECT_EQ(Cell(1, 4), "Failure");
    EXPECT_EQ(Cell(0, 4), "OK");
    EXPECT_EQ(StatusBack(list.get(), 0), g_okColour);
    EXPECT_EQ(Cell(0, 6), "kept");
    EXPECT_EQ(Cell(0, 3), "G0\\G3\\G15");
}

TEST_F(DevicesTest, NoRowRefreshWhileAnotherWorkerRuns)
{
    StandardInstallation();
    view->FillDeviceTree();
    MakeList();
    list->RefreshList(false);
    // The command worker and the group-column worker both hold the refresh back.
    for (platform::WindowWorker* slot : {&list->commandWorker, &list->groupColumnWorker}) {
        std::atomic<bool> release{false};
        slot->Start([&](platform::WindowWorker::Run&) {
            while (!release.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        EXPECT_TRUE(list->IsWorkerBusy());
        list->StartRowRefresh();
        list->OnTimer(TIMER_ROW_REFRESH);
        EXPECT_EQ(list->rowRefreshArmed, 1);
        EXPECT_FALSE(list->rowRefreshWorker.IsActive());
        release.store(true);
        slot->Stop(5000);
        EXPECT_FALSE(list->IsWorkerBusy());
        list->OnTimer(TIMER_ROW_REFRESH);
        EXPECT_EQ(list->rowRefreshArmed, 0);
        WaitWorkers();
        list->rowRefreshWorker.Stop(5000);
    }
}

// Gear presence reports as the link decodes them: a burst asks for one refresh, which
// rewrites a status cell only where its text changes.
TEST_F(DevicesTest, PresenceReportsRefreshTheGearRows)
{
    StandardInstallation();
    view->FillDeviceTree();
    testshell::FakeLinkShell linkShell;
    linkShell->logEvent = [](int, int, int, const QString&, int) {};
    devtree::SetStatusForTest(0, 1, 3, 3, STATUS_OFFLINE);
    devtree::SetStatusForTest(0, 1, 7, 3, STATUS_OFFLINE);
    MakeList();
    Select("Lobby#M1");
    list->RefreshList(false);
    list->OnTimer(TIMER_GROUP_COLUMN);
    WaitWorkers();
    ASSERT_EQ(Cell(0, 4), "Failure");
    ASSERT_EQ(Cell(1, 4), "Failure");
    const QString same = Cell(1, 4);
    const COLORREF marker = 0x123456;
    list->listCtrl->SetItemTextColour(1, 4, &same, 0, marker);

    auto report = [](int gear, std::uint8_t failure) {
        const std::uint8_t data[] = {std::uint8_t(gear), 1, 0x10, 0x20, failure};
        ReplyRecord r;
        r.source = MakeDeviceAddress(0, 1);
        r.length = sizeof data;
        r.data = data;
        OnSlavePresenceReport(r);
    };
    report(3, 2);  // the lamp is back with a lamp failure
    report(7, 1);  // the input device is back with status 1
    report(3, 2);
    EXPECT_EQ(list->rowRefreshArmed, 1);
    list->OnTimer(TIMER_ROW_REFRESH);
    EXPECT_FALSE(list->IsTimerActive(TIMER_ROW_REFRESH));
    WaitWorkers();
    EXPECT_EQ(Cell(0, 4), "Lamp Failure");
    EXPECT_EQ(StatusBack(list.get(), 0), g_lampFailColour);
    // "Failure" before and after: the cell was not written again.
    EXPECT_EQ(Cell(1, 4), "Failure");
    EXPECT_EQ(StatusBack(list.get(), 1), marker);
}

// Start-up reports refresh the rows of the program's device list only: not those of a list
// that another one replaced, nor of one that is gone.
TEST_F(DevicesTest, StartupReportsRefreshTheProgramsDeviceListOnly)
{
    StandardInstallation();
    view->FillDeviceTree();
    testshell::FakeLinkShell linkShell;
    linkShell->logEvent = [](int, int, int, const QString&, int) {};
    linkShell->storeVersion = [](const QString&, const QString&) {};
    auto startup = [] {
        const std::uint8_t data[] = {0, 4, 0x80};
        ReplyRecord r;
        r.source = MakeDeviceAddress(0, 1);
        r.length = sizeof data;
        r.data = data;
        OnStartupReport(r);
    };
    CDriverListView* first = MakeList();
    startup();
    EXPECT_EQ(first->rowRefreshArmed, 1);
    first->OnTimer(TIMER_ROW_REFRESH);
    WaitWorkers();
    ASSERT_EQ(first->rowRefreshArmed, 0);

    auto second = std::make_unique<CDriverListView>();
    second->SetClassView(view.get());
    second->OnInitialUpdate();
    startup();
    EXPECT_EQ(first->rowRefreshArmed, 0);
    EXPECT_EQ(second->rowRefreshArmed, 1);

    second.reset();
    list.reset();
    startup();  // nobody to tell
    EXPECT_EQ(theApp.deviceListView, nullptr);
}

// The view destroyed with its window while a worker waits for the user-interface thread: the
// worker's call is served and it ends, but nothing else runs inside the destruction (a queued
// call there could reach a window that is being torn down).
TEST_F(DevicesTest, DestroyingTheViewServesOnlyTheWorkersCalls)
{
    StandardInstallation();
    view->FillDeviceTree();
    MakeList();
    list->RefreshList(false);
    QObject other;
    bool otherRan = false;
    QMetaObject::invokeMethod(&other, [&otherRan] { otherRan = true; }, Qt::QueuedConnection);
    std::atomic<bool> served{false};
    auto ended = std::make_shared<std::atomic<bool>>(false);
    g_rowRefreshRun.store(1);
    list->rowRefreshWorker.Start([&served, ended](platform::WindowWorker::Run& run) {
        platform::Invoke([&] { served.store(true); });
        while (g_rowRefreshRun.load() && run.ShouldRun())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ended->store(true);
    });
    list.reset();
    EXPECT_TRUE(served.load());
    EXPECT_TRUE(ended->load()) << "the worker ended inside the destruction";
    EXPECT_EQ(g_rowRefreshRun.load(), 0);
    EXPECT_FALSE(otherRan);
    platform::ProcessUiEvents(5);
    EXPECT_TRUE(otherRan);
}

// A row refresh given up on by its closing view ends after the next view began its own: the
// newer run keeps its flag and refreshes every row.
TEST_F(DevicesTest, ARefreshGivenUpLeavesTheNewerRunsFlag)
{
    StandardInstallation();
    view->FillDeviceTree();
    Select("Lobby#M1");
    MakeList();
    list->RefreshList(false);
    ASSERT_EQ(list->listCtrl->GetItemCount(), 2);
    const int savedTimeout = g_comTimeout.load();
    g_comTimeout.store(0);  // the closing stop gives a worker up at once
    list->StartRowRefresh();
    list->OnTimer(TIMER_ROW_REFRESH);  // the worker waits for the row count on this thread
    list.reset();
    g_comTimeout.store(savedTimeout);

    ASSERT_TRUE(g_connection.Execute(QStringLiteral("UPDATE MachineTab SET CtrlName='Panel' WHERE CtrId='B0M1A7'")));
    MakeList();
    list->RefreshList(false);
    list->listCtrl->SetItemText(1, 1, QStringLiteral("Keys"));
    list->StartRowRefresh();
    list->OnTimer(TIMER_ROW_REFRESH);
    ASSERT_EQ(g_rowRefreshRun.load(), 1);
    // Both workers get their row count; the one given up on then ends on its own, while the
    // newer one waits for its first row.
    platform::ProcessInvokes();
    ASSERT_TRUE(testsupport::WaitForThreadsNamed("row refresh", 1));
    EXPECT_EQ(g_rowRefreshRun.load(), 1) << "the worker given up on cleared the newer run's flag";
    WaitWorkers();
    EXPECT_EQ(Cell(1, 1), "Panel");
    EXPECT_EQ(g_rowRefreshRun.load(), 0);
}

TEST_F(DevicesTest, ListDeleteSelectAllFindAndMenu)
{
    StandardInstallation();
    view->FillDeviceTree();
    MakeList();
    list->RefreshList(false);
    ASSERT_EQ(list->listCtrl->GetItemCount(), 2);
    EXPECT_EQ(list->FindRowById("B3"), 1);
    EXPECT_EQ(list->FindRowById("b3"), -1);

    list->OnListKeyDown(Qt::Key_A, Qt::NoModifier);
    EXPECT_TRUE(list->listCtrl->GetSelectedRows().isEmpty());
    list->OnListKeyDown(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(list->listCtrl->GetSelectedRows().size(), 2);

    // The entries' states with the root's bus rows: an administrator, then an operator.
    for (const int rights : {0, 255}) {
        SCOPED_TRACE(rights);
        theApp.userRights = static_cast<std::uint8_t>(rights);
        std::unique_ptr<QMenu> menu(list->BuildContextMenu());
        const auto actions = menu->findChildren<QAction*>(QRegularExpression("^command"));
        EXPECT_EQ(actions.size(), 11);
        const bool admin = rights == 0;
        const std::map<QString, bool> enabled = {
            {"command32960", true},  {"command32796", true},  {"command33148", false}, {"command32795", true},
            {"command32970", true},  {"command33143", false}, {"command33144", true},  {"command32961", true},
            {"command32969", admin}, {"command32956", admin}, {"command32957", admin}};
        for (QAction* a : actions)
            EXPECT_EQ(a->isEnabled(), enabled.at(a->objectName())) << a->objectName().toStdString();
        EXPECT_EQ(actions[2]->text(), "Query Group ");
    }
    theApp.userRights = 0;

    list->listCtrl->SetSelectionMark(0);
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Ok);
    list->OnDeleteRow();
    EXPECT_EQ(platform::TakeShownMessageBoxes().back().text, "Are you sure to delete?");
    ASSERT_EQ(list->listCtrl->GetItemCount(), 1);
    EXPECT_EQ(Cell(0, 0), "B3");
    EXPECT_EQ(Count("MachineTab", "B0"), 1);
    list->RefreshList(true);
    EXPECT_EQ(list->listCtrl->GetItemCount(), 2);
}

} // namespace
