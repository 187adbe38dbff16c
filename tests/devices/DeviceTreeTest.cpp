/*
 * Tests the device tree in two layers. The first is the pure helpers that parse tree paths and row
 * IDs, pick status texts and colours, and build model-suffix and group texts. The second is the
 * fixture-backed view, which fills the tree from the database, keeps the device model and the
 * gateway table in step, and guards the context menu, edit, delete, reload and rename. Fixture
 * tests call FillDeviceTree first and then Select an item by its text, since the commands act on
 * the selection. Deletes answer a queued message-box question and count the boxes shown.
 */
#include "DevicesFixture.h"

#include "common/frame/CommandIds.h"
#include "devices/DeviceTreeLogic.h"
#include "support/ErrorBoxClock.h"
#include "link/core/Levels.h"

#include <QAction>
#include <QMenu>

namespace {

// Texts run from the item up to the root. The target comes from the item itself either way;
// includeSelf decides only whether the item's own code joins the path. So a bus without it gives
// an empty path, and the root alone gives its own text or nothing.
TEST(DeviceTreeLogic, ParsePathPerLevel)
{
    struct Case {
        QStringList texts;
        bool includeSelf;
        QString path;
        DeviceTarget target;
    };
    const QString root = QStringLiteral("Devices");
    const Case cases[] = {
        {{}, true, QString(), RootTarget()},
        {{root}, true, root, RootTarget()},
        {{root}, false, QString(), RootTarget()},
        {{QStringLiteral("Main#B3"), root}, true, QStringLiteral("B3"), BusTarget(3)},
        {{QStringLiteral("Main#B3"), root}, false, QString(), BusTarget(3)},
        {{QStringLiteral("Hall#M12"), QStringLiteral("Main#B3"), root}, true, QStringLiteral("B3M12"),
         MasterTarget(3, 12)},
        {{QStringLiteral("Hall#M12"), QStringLiteral("Main#B3"), root}, false, QStringLiteral("B3"),
         MasterTarget(3, 12)},
        {{QStringLiteral("Lamp#A63"), QStringLiteral("Hall#M12"), QStringLiteral("Main#B3"), root}, true,
         QStringLiteral("B3M12A63"), SlaveTarget(3, 12, 63)},
        {{QStringLiteral("Lamp#A63"), QStringLiteral("Hall#M12"), QStringLiteral("Main#B3"), root}, false,
         QStringLiteral("B3M12"), SlaveTarget(3, 12, 63)},
    };
    for (const Case& c : cases) {
        const devtree::ParsedPath p = devtree::ParsePath(c.texts, c.includeSelf);
        EXPECT_EQ(p.path, c.path) << c.texts.join('/').toStdString() << " " << c.includeSelf;
        EXPECT_EQ(p.target, c.target) << c.texts.join('/').toStdString();
    }
}

// Any nonzero status fails the device cell. The gear cell names gear (1), lamp (2) or both (3) and
// is yellow only for the lamp alone. 0x40, with or without other bits, gives a plain red Failure.
// The refreshed cell falls back to the device texts with 0xE0 and matches the gear cell with 0x06.
TEST(DeviceTreeLogic, StatusTextsAndColours)
{
    struct Case {
        std::uint8_t status;
        QString device, gear, refreshedInput;
        COLORREF gearColour;
    };
    const Case cases[] = {
        {0, "OK", "OK", "OK", g_okColour},
        {1, "Failure", "Gear Failure", "Failure", g_failColour},
        {2, "Failure", "Lamp Failure", "Failure", g_lampFailColour},
        {3, "Failure", "Gear/Lamp Failure", "Failure", g_failColour},
        {0x40, "Failure", "Failure", "Failure", g_failColour},
        {0x41, "Failure", "Failure", "Failure", g_failColour},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(devtree::DeviceStatusCell(c.status).text, c.device);
        EXPECT_EQ(devtree::DeviceStatusCell(c.status).back, c.status ? g_failColour : g_okColour);
        EXPECT_EQ(devtree::GearStatusCell(c.status).text, c.gear);
        EXPECT_EQ(devtree::GearStatusCell(c.status).back, c.gearColour);
        EXPECT_EQ(devtree::RefreshedGearStatusCell(c.status, 0xE0).text, c.refreshedInput);
        EXPECT_EQ(devtree::RefreshedGearStatusCell(c.status, 0x06).text, c.gear);
    }
    // 0x00BBGGRR: red is the low byte.
    EXPECT_EQ(ColorFromRef(g_failColour), QColor(255, 0, 0));
    EXPECT_EQ(ColorFromRef(g_lampFailColour), QColor(255, 255, 0));
}

TEST(DeviceTreeLogic, ModelSuffixesAndGroupText)
{
    // The expected texts show a 254 byte ending the scan, so the 8 after it adds nothing. A 0 in
    // the second byte gives no suffix even though a 6 follows.
    const std::uint8_t dt8Tc[7] = {1, 8, 0x02, 0, 0, 0, 0};
    EXPECT_EQ(devtree::ModelSuffixes(dt8Tc), ".DT8.Tc");
    const std::uint8_t dt6dt8[7] = {1, 6, 0, 8, 0x21, 0, 0};
    EXPECT_EQ(devtree::ModelSuffixes(dt6dt8), ".DT6.DT8.xy.RGBWAF=1");
    const std::uint8_t stop[7] = {1, 6, 0, 254, 0, 8, 2};
    EXPECT_EQ(devtree::ModelSuffixes(stop), ".DT6");
    const std::uint8_t none[7] = {1, 0, 0, 6, 0, 0, 0};
    EXPECT_EQ(devtree::ModelSuffixes(none), "");

    // One group name per set bit, lowest first, joined by backslashes; no bits set gives an empty
    // text.
    EXPECT_EQ(devtree::GroupText((1u << 0) | (1u << 3) | (1u << 15)), "G0\\G3\\G15");
    EXPECT_EQ(devtree::GroupText(0), "");
}

TEST(DeviceTreeLogic, RowIds)
{
    std::uint8_t b = 0, m = 0, s = 0;
    // ParseRowId returns how many levels it read: 3 for bus, master and gear, down to 0 for the
    // root's text.
    EXPECT_EQ(devtree::ParseRowId("B3M12A63", &b, &m, &s), 3);
    EXPECT_EQ(b, 3);
    EXPECT_EQ(m, 12);
    EXPECT_EQ(s, 63);
    EXPECT_EQ(devtree::ParseRowId("B31M0", &b, &m, &s), 2);
    EXPECT_EQ(b, 31);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(devtree::ParseRowId("B7", &b, &m, &s), 1);
    EXPECT_EQ(b, 7);
    EXPECT_EQ(devtree::ParseRowId("Devices", &b, &m, &s), 0);
}

// An empty database still yields the root, bold, current and expanded. Every bus is reset in the
// gateway table, giving 32 resets, and no address is set.
TEST_F(DevicesTest, EmptyInstallationGivesTheBoldRootOnly)
{
    view->FillDeviceTree();
    ASSERT_EQ(view->tree->topLevelItemCount(), 1);
    QTreeWidgetItem* root = view->tree->topLevelItem(0);
    EXPECT_EQ(root, view->rootItem);
    EXPECT_EQ(root->text(0), "Devices");
    EXPECT_TRUE(root->font(0).bold());
    EXPECT_EQ(root->childCount(), 0);
    EXPECT_EQ(view->tree->currentItem(), root);
    EXPECT_TRUE(root->isExpanded());
    EXPECT_EQ(devtree::BusCount(), 0);
    EXPECT_EQ(resets.size(), 32u);
    EXPECT_TRUE(sets.empty());
    EXPECT_EQ(view->selection, RootTarget());
    EXPECT_EQ(view->selectedPath, "Devices");
}

// Items follow the database rows with their codes after '#', and buses start collapsed. Item data
// and image indices are read back per level, the image stored under Qt::UserRole + 1.
TEST_F(DevicesTest, FullRebuildListsItemsInOrderWithTextsImagesAndData)
{
    StandardInstallation();
    view->FillDeviceTree();
    QTreeWidgetItem* root = view->rootItem;
    ASSERT_EQ(root->childCount(), 2);
    QTreeWidgetItem* bus0 = root->child(0);
    EXPECT_EQ(bus0->text(0), "Main#B0");
    EXPECT_EQ(root->child(1)->text(0), "East#B3");
    EXPECT_FALSE(bus0->isExpanded());
    EXPECT_EQ(CClassView::ItemDataOf(bus0), 0x007FFF00u);
    EXPECT_EQ(CClassView::ItemDataOf(root->child(1)), 0x037FFF00u);
    ASSERT_EQ(bus0->childCount(), 2);
    QTreeWidgetItem* m1 = bus0->child(0);
    EXPECT_EQ(m1->text(0), "Lobby#M1");
    EXPECT_EQ(bus0->child(1)->text(0), "Hall#M2");
    EXPECT_EQ(CClassView::ItemDataOf(m1), 0x0001FF00u);
    ASSERT_EQ(m1->childCount(), 2);
    EXPECT_EQ(m1->child(0)->text(0), "Lamp#A3");
    EXPECT_EQ(m1->child(1)->text(0), "Keys#A7");
    EXPECT_EQ(CClassView::ItemDataOf(m1->child(1)), 0x00010700u);

    // Images: root 0, bus 1, controller 2, lamp 3, push-button panel (0xE0) 5.
    auto image = [](QTreeWidgetItem* i) { return i->data(0, Qt::UserRole + 1).toInt(); };
    EXPECT_EQ(image(root), 0);
    EXPECT_EQ(image(bus0), 1);
    EXPECT_EQ(image(m1), 2);
    EXPECT_EQ(image(m1->child(0)), 3);
    EXPECT_EQ(image(m1->child(1)), 5);

    // The model: counts, presence, types and DT8 features; orphans stay absent.
    EXPECT_EQ(devtree::BusCount(), 2);
    EXPECT_TRUE(devtree::IsBusConfigured(0));
    EXPECT_TRUE(devtree::IsBusConfigured(3));
    EXPECT_FALSE(devtree::IsBusConfigured(5));
    EXPECT_EQ(devtree::MasterCount(0), 2);
    EXPECT_EQ(devtree::SlaveCount(0, 1), 2);
    EXPECT_FALSE(devtree::IsMasterPresent(5, 1));
    EXPECT_FALSE(devtree::IsSlavePresent(0, 9, 4));
    EXPECT_EQ(devtree::MasterItem(5, 1), nullptr);
    EXPECT_EQ(devtree::SlaveDeviceType(0, 1, 7), 0xE0);
    EXPECT_EQ(devtree::SlaveDt8Features(0, 1, 3), 0x02);
    EXPECT_EQ(devtree::BusItem(0), bus0);

    // Gateway table: every bus reset, then the bus with an address set; bus 3 (NULL) is not.
    EXPECT_EQ(resets.size(), 32u);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].bus, 0);
    EXPECT_EQ(sets[0].port, 51168u);
    EXPECT_EQ(sets[0].ip, "10.0.0.5");
}

// Each level's selection sets the target and the full path. ParseSelectedPath(false) drops the
// item's own code, leaving B0M1 for the gear and nothing for a bus, and GetSelectedNodeCode gives
// the code after '#'.
TEST_F(DevicesTest, SelectionOfEachLevel)
{
    StandardInstallation();
    view->FillDeviceTree();
    Select("Lamp#A3");
    EXPECT_EQ(view->selection, SlaveTarget(0, 1, 3));
    EXPECT_EQ(view->selectedPath, "B0M1A3");
    EXPECT_EQ(view->ParseSelectedPath(false), "B0M1");
    EXPECT_EQ(view->GetSelectedNodeCode(), "A3");
    Select("Lobby#M1");
    EXPECT_EQ(view->selection, MasterTarget(0, 1));
    EXPECT_EQ(view->selectedPath, "B0M1");
    Select("East#B3");
    EXPECT_EQ(view->selection, BusTarget(3));
    EXPECT_EQ(view->ParseSelectedPath(false), "");
    Select("Devices");
    EXPECT_EQ(view->selectedPath, "Devices");
    EXPECT_EQ(view->selection, RootTarget());
}

// After the first fill, bus 0 is added, bus 2 renamed and bus 3 deleted in the database.
// RefreshBusItems renames bus 2 in place, appends the new bus after it rather than by number, and
// drops bus 3 with its controller. A full rebuild then puts Zero#B0 first.
TEST_F(DevicesTest, BusRefreshAppendsANewBusAndDropsARemovedOne)
{
    Add({2, 0, 0, 1, QStringLiteral("Two"), QStringLiteral("A0"), QStringLiteral("10.0.0.2")});
    Add({3, 0, 0, 1, QStringLiteral("Three"), QStringLiteral("A0")});
    Add({3, 1, 0, 2, QStringLiteral("Ctl"), QStringLiteral("B1")});
    view->FillDeviceTree();
    Add({0, 0, 0, 1, QStringLiteral("Zero"), QStringLiteral("A0")});
    ASSERT_TRUE(g_connection.Execute(QStringLiteral("UPDATE MachineTab SET CtrlName='Renamed' WHERE CtrId='B2'")));
    ASSERT_TRUE(g_connection.Execute(QStringLiteral("DELETE FROM MachineTab WHERE CtrId='B3'")));
    // The gateway records are cleared so the counts below come from the refresh alone: every bus
    // is reset again, and bus 2, the only one with an address, is set once.
    resets.clear();
    sets.clear();
    view->RefreshBusItems();
    QTreeWidgetItem* root = view->rootItem;
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->text(0), "Renamed#B2");
    EXPECT_EQ(root->child(1)->text(0), "Zero#B0");
    EXPECT_EQ(devtree::BusCount(), 2);
    EXPECT_EQ(resets.size(), 32u);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_FALSE(devtree::IsBusConfigured(3));
    EXPECT_EQ(devtree::BusItem(3), nullptr);
    EXPECT_EQ(devtree::MasterItem(3, 1), nullptr);  // removed with its bus

    view->FillDeviceTree();
    EXPECT_EQ(view->rootItem->child(0)->text(0), "Zero#B0");
}

// With user rights 1 the menu greys edit, delete and properties but keeps resource and scan.
// Calling the handlers directly still refuses, with a warning box each, deletes nothing and sets
// no add-slave request.
TEST_F(DevicesTest, OperatorsSeeEditAndDeleteGreyedAndAreRefused)
{
    StandardInstallation();
    view->FillDeviceTree();
    Select("Lamp#A3");
    theApp.userRights = 1;
    std::unique_ptr<QMenu> menu(view->BuildContextMenu());
    auto action = [&](int id) { return menu->findChild<QAction*>(QStringLiteral("command%1").arg(id)); };
    ASSERT_NE(action(ID_EDIT_DEVICE), nullptr);
    EXPECT_FALSE(action(ID_EDIT_DEVICE)->isEnabled());
    EXPECT_FALSE(action(ID_DELETE_DEVICE)->isEnabled());
    EXPECT_FALSE(action(ID_DEVICE_PROPERTIES)->isEnabled());
    EXPECT_TRUE(action(ID_DEVICE_RESOURCE)->isEnabled());
    EXPECT_TRUE(action(ID_SCAN_SLAVE)->isEnabled());

    // Boxes left from earlier steps are drained, so only the two refusals are counted.
    platform::TakeShownMessageBoxes();
    view->OnDeleteDevice();
    view->OnEditDevice();
    const auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& b : boxes) {
        EXPECT_EQ(b.text, "No operation privileges, please to administrator login.");
        EXPECT_EQ(b.caption, "Warning");
    }
    EXPECT_EQ(Count("MachineTab", "B0M1A3"), 1);
    EXPECT_TRUE(g_addSlaveRequest.text.isEmpty());
}

// Enable rules per level with the fixture's rights: only the root has properties, every item but
// the root can be edited, and only controllers and gear can be deleted.
TEST_F(DevicesTest, MenuRulesForAdministrators)
{
    StandardInstallation();
    view->FillDeviceTree();
    struct Case {
        const char* item;
        bool edit, del, properties;
    };
    const Case cases[] = {
        {"Devices", false, false, true},
        {"Main#B0", true, false, false},
        {"Lobby#M1", true, true, false},
        {"Lamp#A3", true, true, false},
    };
    for (const Case& c : cases) {
        Select(c.item);
        std::unique_ptr<QMenu> menu(view->BuildContextMenu());
        auto enabled = [&](int id) {
            return menu->findChild<QAction*>(QStringLiteral("command%1").arg(id))->isEnabled();
        };
        EXPECT_EQ(enabled(ID_EDIT_DEVICE), c.edit) << c.item;
        EXPECT_EQ(enabled(ID_DELETE_DEVICE), c.del) << c.item;
        EXPECT_EQ(enabled(ID_DEVICE_PROPERTIES), c.properties) << c.item;
    }
}

// Editing the root emits nothing. A bus emits busEditRequested. A gear emits gearEditRequested and
// fills the add-slave request with its row ID and purpose 2. A controller fills the add-master
// request the same way.
TEST_F(DevicesTest, EditSetsTheRequestsAndNeverActsOnTheRoot)
{
    StandardInstallation();
    view->FillDeviceTree();
    int gatewayShown = 0, slaveShown = 0;
    // The counting object is the connections' context, so both connections end when it goes out of
    // scope with the test.
    QObject counting;
    QObject::connect(view.get(), &CClassView::busEditRequested, &counting, [&] { ++gatewayShown; });
    QObject::connect(view.get(), &CClassView::gearEditRequested, &counting, [&] { ++slaveShown; });
    Select("Devices");
    view->OnEditDevice();
    EXPECT_EQ(gatewayShown + slaveShown, 0);
    Select("Main#B0");
    view->OnEditDevice();
    EXPECT_EQ(gatewayShown, 1);
    Select("Keys#A7");
    view->OnEditDevice();
    EXPECT_EQ(slaveShown, 1);
    EXPECT_EQ(g_addSlaveRequest.text, "B0M1A7");
    EXPECT_EQ(g_addSlaveRequest.purpose, 2);
    Select("Lobby#M1");
    view->OnEditDevice();
    EXPECT_EQ(g_addMasterRequest.text, "B0M1");
    EXPECT_EQ(g_addMasterRequest.purpose, 2);
    // The requests are globals, so they are cleared for the tests that follow.
    g_addSlaveRequest = {};
    g_addMasterRequest = {};
}

// Hall#M2 gets a type row and a single gear, which shows the delete order. The controller is
// refused while it has a child, the gear goes with its ballast row, and then the empty controller
// goes with its Tab_B1 row.
TEST_F(DevicesTest, DeleteRefusesAnItemWithChildrenThenRemovesRowsAndTypeRows)
{
    StandardInstallation();
    ASSERT_TRUE(g_connection.Execute(QStringLiteral("INSERT INTO Tab_B1 (CtrId) VALUES ('B0M2')")));
    Add({0, 2, 5, 3, QStringLiteral("Only"), QStringLiteral("06")});
    AddBallast(QStringLiteral("B0M2A5"), {});
    view->FillDeviceTree();

    Select("Hall#M2");
    // The Yes answer goes to the confirm question; the second box is the refusal that follows it.
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    view->OnDeleteDevice();
    auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "Please,Delete child node first.");
    EXPECT_EQ(Count("MachineTab", "B0M2"), 1);
    ASSERT_NE(Find("Hall#M2"), nullptr);

    Select("Only#A5");
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    view->OnDeleteDevice();
    EXPECT_EQ(Count("MachineTab", "B0M2A5"), 0);
    EXPECT_EQ(Count("Tab_DALI_BALLAST", "B0M2A5"), 0);
    EXPECT_EQ(Find("Only#A5"), nullptr);
    EXPECT_FALSE(devtree::IsSlavePresent(0, 2, 5));
    EXPECT_EQ(devtree::SlaveCount(0, 2), 0);
    // The parent stays expanded after its last gear is removed.
    EXPECT_TRUE(Find("Hall#M2")->isExpanded());

    Select("Hall#M2");
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    view->OnDeleteDevice();
    EXPECT_EQ(Count("MachineTab", "B0M2"), 0);
    EXPECT_EQ(Count("Tab_B1", "B0M2"), 0);
    EXPECT_EQ(Find("Hall#M2"), nullptr);
    EXPECT_EQ(devtree::MasterCount(0), 1);
    EXPECT_FALSE(devtree::IsMasterPresent(0, 2));

    // No answer but Yes deletes; a bus is never deleted here.
    Select("Lamp#A3");
    platform::QueueMessageBoxAnswer(platform::MbAnswer::No);
    view->OnDeleteDevice();
    EXPECT_EQ(Count("MachineTab", "B0M1A3"), 1);
    Select("East#B3");
    platform::TakeShownMessageBoxes();
    view->OnDeleteDevice();
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());
    EXPECT_EQ(Count("MachineTab", "B3"), 1);
}

// A delete whose first or second statement fails: both rolled back, the provider error
// shown, the tree and the model as they were; without the fault the same delete goes
// through.
TEST_F(DevicesTest, DeleteThatFailsInEitherStatementChangesNothing)
{
    dbtest::ErrorBoxesFarApart spaced; // each failing delete below shows its own box
    StandardInstallation();
    // Two gear under M2 and two spare controllers give each of the four cases its own item, since
    // every pass deletes its item at the end.
    for (int gear : {5, 6}) {
        Add({0, 2, gear, 3, QStringLiteral("Only%1").arg(gear), QStringLiteral("06")});
        AddBallast(QStringLiteral("B0M2A%1").arg(gear), {});
    }
    for (int master : {4, 5}) {
        Add({0, master, 0, 2, QStringLiteral("Spare%1").arg(master), QStringLiteral("B1")});
        ASSERT_TRUE(g_connection.Execute(QStringLiteral("INSERT INTO Tab_B1 (CtrId) VALUES (?)"),
                                         {QStringLiteral("B0M%1").arg(master)}));
    }
    view->FillDeviceTree();

    // The first two cases make the type-table delete fail and the last two the MachineTab delete,
    // each once for a gear and once for a controller.
    const struct {
        const char* item;
        const char* ctrId;
        const char* typeTable;
        const char* failingTable;
        int master, gear;  // gear -1: the controller itself
    } cases[] = {
        {"Only5#A5", "B0M2A5", "Tab_DALI_BALLAST", "Tab_DALI_BALLAST", 2, 5},
        {"Spare4#M4", "B0M4", "Tab_B1", "Tab_B1", 4, -1},
        {"Only6#A6", "B0M2A6", "Tab_DALI_BALLAST", "MachineTab", 2, 6},
        {"Spare5#M5", "B0M5", "Tab_B1", "MachineTab", 5, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " failing in " + c.failingTable);
        auto present = [&] {
            return c.gear < 0 ? devtree::IsMasterPresent(0, c.master) : devtree::IsSlavePresent(0, c.master, c.gear);
        };
        // A trigger that aborts every delete on the chosen table makes that statement fail,
        // carrying the text checked in the error box.
        ASSERT_TRUE(g_connection.Execute(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON %1 "
                                                        "BEGIN SELECT RAISE(ABORT, 'refused here'); END")
                                             .arg(QString::fromLatin1(c.failingTable))));
        // Counts taken before the failing delete must be unchanged after it.
        const int gearCount = devtree::SlaveCount(0, 2);
        const int masterCount = devtree::MasterCount(0);

        Select(c.item);
        platform::TakeShownMessageBoxes();
        platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
        view->OnDeleteDevice();
        const auto boxes = platform::TakeShownMessageBoxes();
        // Two boxes appear: the confirm question, then the error with the trigger's message. No
        // transaction may stay open after it.
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_TRUE(boxes[1].text.contains(QStringLiteral("refused here"))) << boxes[1].text.toStdString();
        EXPECT_FALSE(g_connection.InTransaction());
        EXPECT_EQ(Count("MachineTab", c.ctrId), 1);
        EXPECT_EQ(Count(c.typeTable, c.ctrId), 1);
        EXPECT_NE(Find(c.item), nullptr);
        EXPECT_TRUE(present());
        EXPECT_EQ(devtree::SlaveCount(0, 2), gearCount);
        EXPECT_EQ(devtree::MasterCount(0), masterCount);

        // Dropping the trigger lets the same delete succeed and lets the next case create its own
        // trigger under the same name.
        ASSERT_TRUE(g_connection.Execute(QStringLiteral("DROP TRIGGER refuse")));
        Select(c.item);
        platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
        view->OnDeleteDevice();
        EXPECT_EQ(platform::TakeShownMessageBoxes().size(), 1u);  // the question only
        EXPECT_EQ(Count("MachineTab", c.ctrId), 0);
        EXPECT_EQ(Count(c.typeTable, c.ctrId), 0);
        EXPECT_EQ(Find(c.item), nullptr);
        EXPECT_FALSE(present());
    }
}

// A gear added to the database after the fill appears once controller 1 is reloaded, placed last
// with image 4 for its type, and the controller is left expanded.
TEST_F(DevicesTest, ReloadMasterSlavesReadsTheGearAgain)
{
    StandardInstallation();
    view->FillDeviceTree();
    Select("Lobby#M1");
    Add({0, 1, 9, 3, QStringLiteral("New"), QStringLiteral("E8")});
    view->ReloadMasterSlaves(1, false);
    QTreeWidgetItem* m1 = Find("Lobby#M1");
    ASSERT_EQ(m1->childCount(), 3);
    EXPECT_EQ(m1->child(2)->text(0), "New#A9");
    EXPECT_EQ(m1->child(2)->data(0, Qt::UserRole + 1).toInt(), 4);
    EXPECT_TRUE(m1->isExpanded());
    EXPECT_EQ(devtree::SlaveCount(0, 1), 3);
}

// Renaming to Foyer keeps the #M1 code in the item's text.
TEST_F(DevicesTest, RenameKeepsTheCode)
{
    StandardInstallation();
    view->FillDeviceTree();
    Select("Lobby#M1");
    view->RenameSelectedItem("Foyer");
    EXPECT_NE(Find("Foyer#M1"), nullptr);
}

} // namespace
