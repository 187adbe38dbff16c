// The time entry editor offscreen: opening, the project tree and the resource list, the
// action and interval rules, the colour call sites, the Edit load, OK and closing.
#include "TimeFixture.h"

#include "common/controls/TreeStrip175.h"
#include "link/core/Levels.h"
#include "link/model/DeviceModel.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "support/FakeLink.h"
#include "timecontrol/AddTime.h"
#include "timecontrol/TimeEntryCodec.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>

using namespace timetables;

namespace {

// Resource rows of node 1 in the editor's order: level 3 first, then level 2.
enum DemoRow { ROW_LAMP = 0, ROW_COLOUR_LAMP = 1, ROW_SEQUENCE_A = 2, ROW_SEQUENCE_B = 3 };

} // namespace

// Fixture that builds a small project before each test: table S1, a device-type file, device types
// on bus 0, three project nodes and five resource assignments, then the pane and the entry list.
// Tests open the editor through Open, or through the list's Add with a queued answer. The helpers
// below act as the user would: they set the widget state first and then call the editor's slot
// themselves.
class AddTimeTest : public TimeTest {
protected:
    void SetUp() override
    {
        TimeTest::SetUp();
        // Only S1 is added here. It is the table the interval tests show; its editor offers an
        // interval field and not a time picker.
        AddTable(QStringLiteral("S1"), 1, QStringLiteral("Run"));
        // A folder of this process's own: the suite runs many copies of this program side by side.
        ASSERT_TRUE(typeDir.isValid());
        // The file lives in this process's own temporary folder. Each section is keyed by a device
        // type in hex, and each R<n> line describes resource n. The second field is the type text
        // the editor's resource list shows in column 4: bus type A0 with resource 0 gives
        // AO_RELAY.
        g_deviceTypePath = typeDir.filePath(QStringLiteral("DeviceType.ini"));
        QFile f(g_deviceTypePath);
        // Truncate, so the file always holds exactly the four sections below.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[DEV-A0]\nR0=AO|AO_RELAY|RELAY|r|1||LINEAR|\n"
                "[DEV-A5]\nR2=AO|AO_CONTROL|SEQ2|s|1||LINEAR|\nR3=AO|AO_CONTROL|SEQ3|s|1||LINEAR|\n"
                "[DEV-06]\nR0=AO|AO_DALI_LIGHTING|LIGHT|l|254|Arc|LOGARITHMIC|\n"
                "[DEV-08]\nR0=AO|AO_DALI_COLOUR|COLOUR|c|254|Arc|LOGARITHMIC|\n");
        f.close();
        // Clears the model, then gives bus 0 type A0, slaves 0 and 2 of master 0 types 06 and 08,
        // and master 2 type A5. These match the file's sections, so every assigned resource finds
        // a descriptor.
        ClearDeviceModel();
        BusState& bus = g_deviceModel.buses[0];
        bus.deviceType = 0xA0;
        bus.masters[0].slaves[0].deviceType = 0x06;
        bus.masters[0].slaves[2].deviceType = 0x08;
        bus.masters[2].deviceType = 0xA5;
        // Room (1) and Hall (3) sit under "0", the top level; Corner (2) sits under Room. The
        // editor's tree therefore shows Room and Hall under its root, and Corner only once Room is
        // read.
        Node(QStringLiteral("1"), QStringLiteral("Room"), QStringLiteral("0"));
        Node(QStringLiteral("2"), QStringLiteral("Corner"), QStringLiteral("1"));
        Node(QStringLiteral("3"), QStringLiteral("Hall"), QStringLiteral("0"));
        // Arguments are node, bus, master, slave, resource and tree level. Room gets two level-3
        // slave resources and two level-2 master resources, with slave 255. Corner gets one
        // level-1 bus resource, with master 126 and slave 255.
        Assign(1, 0, 0, 0, 0, 3);
        Assign(1, 0, 0, 2, 0, 3);
        Assign(1, 0, 2, 255, 2, 2);
        Assign(1, 0, 2, 255, 3, 2);
        Assign(2, 0, 126, 255, 0, 1);
        // Makes resource names predictable: the four numbers the editor passes are joined as
        // N<bus>-<master>-<slave>-<resource>, so 0,0,2,0 gives N0-0-2-0.
        CTimeListTab::ResourceNameLookup() = [](std::uint8_t bus, std::uint8_t master, std::uint8_t slave,
                                                std::uint8_t resource) {
            return QStringLiteral("N%1-%2-%3-%4").arg(bus).arg(master).arg(slave).arg(resource);
        };
        // Any count above one lets the editor open. The test that sets 1, only the device root,
        // gets the no-device box instead.
        timeShell.deviceTreeItems = 6;
        MakePane();
        MakeList();
    }
    // Removes its folder, and the type file, when the fixture is destroyed after TearDown.
    QTemporaryDir typeDir;

    void TearDown() override
    {
        // Destroys the editor before the model is cleared and the base fixture is torn down.
        // Destroying the editor acts on the entry list: after an add it starts the list's reload
        // timer.
        editor.reset();
        ClearDeviceModel();
        TimeTest::TearDown();
    }

    static void Node(const QString& id, const QString& name, const QString& parent)
    {
        // Binds the three values as parameters. NodeType is always 'PV' and NodeMainId is the
        // parent's id.
        Exec(QStringLiteral("INSERT INTO ProjectNodeTab (NodeId, NodeName, NodeType, NodeMainId) VALUES (?, ?, 'PV', ?)"),
             {id, name, parent});
    }
    static void Assign(int node, int bus, int master, int slave, int resource, int level)
    {
        // The controller id depends on the level. Level 1 gives B<bus>, level 2 gives
        // B<bus>M<master>, and level 3 gives B<bus>M<master>A<slave>. ResId appends R<resource>,
        // so Assign(1, 0, 2, 255, 3, 2) stores CtrId B0M2 and ResId B0M2R3.
        const QString ctrId = level == 1 ? QStringLiteral("B%1").arg(bus)
                              : level == 2 ? QStringLiteral("B%1M%2").arg(bus).arg(master)
                                           : QStringLiteral("B%1M%2A%3").arg(bus).arg(master).arg(slave);
        Exec(QStringLiteral("INSERT INTO OutResourceTab (BusId, MasterId, SlaveId, ResourceId, CtrId, ResId, NodeId, "
                            "CtrlTree) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
             {bus, master, slave, resource, ctrId, ctrId + QStringLiteral("R%1").arg(resource), node, level});
    }

    // Searches the whole pane tree but skips top-level items, since only items with a parent are
    // tables. If several labels map to the id, the last match wins.
    void ShowTable(const QString& id)
    {
        QTreeWidgetItem* found = nullptr;
        for (QTreeWidgetItemIterator it(pane->tree); *it; ++it)
            if ((*it)->parent() && TableIdOfLabel((*it)->text(0)) == id)
                found = *it;
        // A failed assert here ends only this helper, and the test goes on without a shown table.
        ASSERT_NE(found, nullptr) << id.toStdString();
        pane->tree->setCurrentItem(found);
        // The list reloads only when the selected table differs from the one it already holds.
        list->ReloadIfTableChanged();
    }
    // Sets the selection mark and selects that one row. Insert and Edit take their anchor from
    // this: Edit loads the anchored row, and Insert places the new entry at it.
    void SetAnchor(int row)
    {
        list->list->clearSelection();
        list->list->SetSelectionMark(row);
        list->list->selectionModel()->select(list->list->model()->index(row, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Opens the editor (its set-up runs as it comes on screen) and runs its two opening timers.
    void Open(const QString& mode, int row = -1)
    {
        // Must be written before the editor is built and shown, because its set-up reads the
        // request as it comes on screen. The purpose field carries the anchor row, or -1 when none
        // is given.
        g_timeEntryRequest.text = mode;
        g_timeEntryRequest.purpose = row;
        // Assigning a new editor constructs it before the old one is destroyed. Tests therefore
        // reset the editor first when they open a second one.
        editor = std::make_unique<CAddTime>();
        editor->show();
        ASSERT_TRUE(editor->isVisible());
        // The two opening timers are called directly, so the test need not wait for them. The tree
        // and the loaded entry are checked right after Open.
        editor->OnTimer11();
        editor->OnTimer12();
    }
    QTreeWidgetItem* NodeItem(const QString& text) const
    {
        // Searches every level for an exact text. It returns the first match, or null when nothing
        // matches, so "NULL" finds Room's placeholder child.
        const auto items = editor->tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return items.isEmpty() ? nullptr : items.first();
    }
    void ClickNode(const QString& text)
    {
        QTreeWidgetItem* item = NodeItem(text);
        ASSERT_NE(item, nullptr) << text.toStdString();
        editor->tree->setCurrentItem(item);
        // Makes the item current and then calls the click slot, so the slot reads the same current
        // item a real click would leave.
        editor->OnTreeClick(item);
    }
    void ClickResource(int row)
    {
        // Mirrors SetAnchor on the editor's resource list before calling the slot. One test shows
        // that OK goes by this selection, not by the ID text the click fills in.
        editor->list->clearSelection();
        editor->list->SetSelectionMark(row);
        editor->list->selectionModel()->select(editor->list->model()->index(row, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        editor->OnResourceClick();
    }
    void ChooseAction(const QString& item)
    {
        // Exact, case-sensitive match on the whole item, such as "3|On Sequence". A missing item
        // ends only this helper.
        const int index = editor->actionCombo->findText(item);
        ASSERT_GE(index, 0) << item.toStdString();
        editor->actionCombo->setCurrentIndex(index);
    }
    void ChooseValue(const QString& item)
    {
        const int index = editor->valueCombo->findText(item);
        ASSERT_GE(index, 0) << item.toStdString();
        editor->valueCombo->setCurrentIndex(index);
    }
    // All action texts in combo order, so tests can compare the whole list at once.
    QStringList Actions() const
    {
        QStringList items;
        for (int i = 0; i < editor->actionCombo->count(); ++i)
            items << editor->actionCombo->itemText(i);
        return items;
    }
    // The column text is pasted into the SQL, so it may be an expression joining several columns.
    // The id is bound as a parameter.
    QString Stored(const QString& column, long long id) const
    {
        return Scalar(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM TimeMsgTab WHERE ID=?"), {id});
    }
    // A colour-temperature dialog that hands back mirek 250 at level 254.
    static bool HandTc250(TimeEntryTcCall& call)
    {
        call.mirek = 250;
        call.level = 254;
        return true;
    }
    bool ReloadTimerActive() const
    {
        // Looks the timer up by object name on the list; false when there is no such timer or it
        // is stopped.
        auto* timer = list->findChild<QTimer*>(QStringLiteral("timer22"));
        return timer && timer->isActive();
    }

    // Owned by the fixture. The queued-answer test points it at a dialog it did not create, and
    // releases it before that dialog closes.
    std::unique_ptr<CAddTime> editor;
};

TEST_F(AddTimeTest, OpeningBuildsTheTreeAndTheTextsOfTheTable)
{
    // The title ends with the id of the table shown in the pane, S1 here and T1 below.
    ShowTable(QStringLiteral("S1"));
    Open(QStringLiteral("Add"));
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Add time control information - S1"));
    EXPECT_EQ(editor->okButton->text(), QStringLiteral("Add"));
    EXPECT_EQ(editor->timeNote->text(), QStringLiteral("S\u3000(Accurate to 0.1 seconds)"));
    EXPECT_EQ(editor->timeLabel->text(), QStringLiteral("Interval:"));
    EXPECT_TRUE(editor->picker->isHidden());
    EXPECT_FALSE(editor->intervalEdit->isHidden());
    EXPECT_TRUE(editor->colourButton->isHidden());
    ASSERT_EQ(editor->tree->topLevelItemCount(), 1);
    QTreeWidgetItem* root = editor->tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("Project"));
    EXPECT_TRUE(root->isExpanded());
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("Room"));
    // Room's only child before any click is the "NULL" placeholder; its real children are read at
    // the first click.
    EXPECT_EQ(root->child(0)->child(0)->text(0), QStringLiteral("NULL"));
    // Destroys the first editor before a second is opened for T1, so only one editor exists at a
    // time.
    editor.reset();

    ShowTable(QStringLiteral("T1"));
    Open(QStringLiteral("Edit"));
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Edit time control information - T1"));
    EXPECT_EQ(editor->okButton->text(), QStringLiteral("Edit"));
    // A timing table shows an H:M note and hides the interval field and the turn-off box.
    EXPECT_EQ(editor->timeNote->text(), QStringLiteral("(H:M)"));
    EXPECT_TRUE(editor->intervalEdit->isHidden());
    EXPECT_TRUE(editor->turnOffCheck->isHidden());
}

TEST_F(AddTimeTest, OnlyTheDeviceRootGivesTheNoDeviceBoxAndTheDialogCloses)
{
    // One tree item means only the device root. Exec then returns Rejected with no user input,
    // after one box.
    timeShell.deviceTreeItems = 1;
    g_timeEntryRequest.text = QStringLiteral("Add");
    CAddTime dialog;
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(dbtest::TakeBoxTexts(), std::vector<QString>{QStringLiteral("No devices found,Please add the devices first.")});
}

TEST_F(AddTimeTest, ChildrenAreReadAtTheFirstClickOnlyAndTheClickDoesNotExpand)
{
    ShowTable(QStringLiteral("T1"));
    Open(QStringLiteral("Add"));
    ClickNode(QStringLiteral("Room"));
    QTreeWidgetItem* room = NodeItem(QStringLiteral("Room"));
    // The first click replaced the placeholder with Corner, so the count is still one. It did not
    // expand Room.
    ASSERT_EQ(room->childCount(), 1);
    EXPECT_EQ(room->child(0)->text(0), QStringLiteral("Corner"));
    EXPECT_FALSE(room->isExpanded());
    EXPECT_EQ(editor->list->GetItemCount(), 4);
    // A node added later is not read by a second click.
    Node(QStringLiteral("4"), QStringLiteral("Later"), QStringLiteral("1"));
    ClickNode(QStringLiteral("Room"));
    ASSERT_EQ(room->childCount(), 1);
    // Selecting the root or a placeholder leaves the resource list as it is.
    ClickNode(QStringLiteral("Project"));
    EXPECT_EQ(editor->list->GetItemCount(), 4);
    ClickNode(QStringLiteral("NULL"));
    EXPECT_EQ(editor->list->GetItemCount(), 4);
    ClickNode(QStringLiteral("Corner"));
    // Corner holds only the level-1 bus resource. Its type comes from the A0 section of the type
    // file.
    ASSERT_EQ(editor->list->GetItemCount(), 1);
    EXPECT_EQ(editor->list->GetItemText(0, 0), QStringLiteral("B0R0"));
    EXPECT_EQ(editor->list->GetItemText(0, 4), QStringLiteral("AO_RELAY"));
    EXPECT_TRUE(dbtest::TakeBoxTexts().empty());
}

TEST_F(AddTimeTest, ResourceRowsTheirDescriptorsAndNames)
{
    ShowTable(QStringLiteral("T1"));
    Open(QStringLiteral("Add"));
    ClickNode(QStringLiteral("Room"));
    // Names are filled in by a refresh that runs after the click. The test waits until it stops
    // and then serves pending UI events, so its results reach the rows.
    ASSERT_TRUE(WaitUntil([&] { return !editor->NameRefreshRunning(); }));
    platform::ProcessUiEvents(0);
    // Level-3 rows come before level-2 rows. The master rows were stored with slave 255, but their
    // names carry 64, so that is the slave value the editor passes to the lookup.
    const struct {
        const char *id, *type, *name;
    } rows[] = {{"B0M0A0R0", "AO_DALI_LIGHTING", "N0-0-0-0"},
                {"B0M0A2R0", "AO_DALI_COLOUR", "N0-0-2-0"},
                {"B0M2R2", "AO_CONTROL", "N0-2-64-2"},
                {"B0M2R3", "AO_CONTROL", "N0-2-64-3"}};
    ASSERT_EQ(editor->list->GetItemCount(), 4);
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(editor->list->GetItemText(r, 0), QString::fromLatin1(rows[r].id));
        EXPECT_EQ(editor->list->GetItemText(r, 4), QString::fromLatin1(rows[r].type));
        EXPECT_EQ(editor->list->GetItemText(r, 2), QString::fromLatin1(rows[r].name));
    }
    ClickNode(QStringLiteral("Corner"));
    // Corner's bus resource was stored with master 126 and slave 255, and its name is built from
    // 32 and 64.
    ASSERT_TRUE(WaitUntil([&] { return editor->list->GetItemText(0, 2) == QStringLiteral("N0-32-64-0"); }));
}

TEST_F(AddTimeTest, TheIntervalFieldKeepsItsLimitsAtOnceAndRefusesAText)
{
    ShowTable(QStringLiteral("S1"));
    Open(QStringLiteral("Add"));
    const struct {
        const char *typed, *shown;
    } cases[] = {{"0.05", "0.1"}, {"90000", "82800"}, {"0", "0"}, {"2.5", "2.5"}};
    for (const auto& c : cases) {
        editor->intervalEdit->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(editor->intervalEdit->text(), QString::fromLatin1(c.shown)) << c.typed;
    }
    EXPECT_TRUE(dbtest::TakeBoxTexts().empty());
    // A non-number gives one box and leaves the stored interval at the last good value, 2.5.
    editor->intervalEdit->setText(QStringLiteral("abc"));
    EXPECT_EQ(dbtest::TakeBoxTexts(), std::vector<QString>{QStringLiteral("Please enter a number.")});
    EXPECT_EQ(editor->interval, 2.5);
    // The turn-off box disables the field.
    editor->turnOffCheck->click();
    EXPECT_FALSE(editor->intervalEdit->isEnabled());
    EXPECT_TRUE(editor->turnOff);
}

TEST_F(AddTimeTest, TheActionListFollowsTheResourceType)
{
    ShowTable(QStringLiteral("S1"));
    Open(QStringLiteral("Add"));
    ClickNode(QStringLiteral("Room"));
    ClickResource(ROW_SEQUENCE_A);
    // A resource of the sequence type offers only the two sequence actions, and its ID fills the
    // ID field.
    EXPECT_EQ(Actions(), (QStringList{QStringLiteral("2|Off Sequence"), QStringLiteral("3|On Sequence")}));
    EXPECT_EQ(editor->idEdit->text(), QStringLiteral("B0M2R2"));
    ChooseAction(QStringLiteral("3|On Sequence"));
    ChooseValue(QStringLiteral("Sequence 3"));
    // Another resource of the same type keeps action and value.
    ClickResource(ROW_SEQUENCE_B);
    EXPECT_EQ(editor->actionCombo->currentText(), QStringLiteral("3|On Sequence"));
    EXPECT_EQ(editor->valueCombo->currentText(), QStringLiteral("Sequence 3"));
    EXPECT_EQ(editor->idEdit->text(), QStringLiteral("B0M2R3"));
    // Another type resets both.
    ClickResource(ROW_LAMP);
    EXPECT_EQ(Actions().size(), 4);
    EXPECT_EQ(editor->actionCombo->currentText(), QStringLiteral("0|Dimming"));
    EXPECT_EQ(editor->valueCombo->currentText(), QStringLiteral("OFF"));
    EXPECT_EQ(editor->valueCombo->count(), 101);
    // Only the RGBW action shows the colour button. Goto scene hides it again and switches the
    // value list to 16 items.
    ChooseAction(QStringLiteral("9|RGBW Control"));
    EXPECT_FALSE(editor->colourButton->isHidden());
    EXPECT_EQ(editor->colourType, 255);
    ChooseAction(QStringLiteral("1|Goto scene"));
    EXPECT_TRUE(editor->colourButton->isHidden());
    EXPECT_EQ(editor->valueCombo->count(), 16);
}

TEST_F(AddTimeTest, MissingResourceOrColourWritesNothing)
{
    ShowTable(QStringLiteral("T1"));
    Open(QStringLiteral("Add"));
    // With no resource chosen, OK gives the resource box and writes nothing.
    editor->okButton->click();
    EXPECT_EQ(dbtest::TakeBoxTexts(), std::vector<QString>{QStringLiteral("Please select equipment resources!")});
    ClickNode(QStringLiteral("Room"));
    ClickResource(ROW_COLOUR_LAMP);
    // The ID text stays filled, yet OK gives the same box, because it goes by the selected row.
    editor->list->clearSelection();  // the ID text is kept, but no resource row is selected
    editor->okButton->click();
    EXPECT_EQ(dbtest::TakeBoxTexts(), std::vector<QString>{QStringLiteral("Please select equipment resources!")});
    ClickResource(ROW_COLOUR_LAMP);
    // TC Control needs a colour chosen through the colour button; without one, OK refuses.
    ChooseAction(QStringLiteral("8|TC Control"));
    editor->okButton->click();
    EXPECT_EQ(dbtest::TakeBoxTexts(), std::vector<QString>{QStringLiteral("Please select the colour!")});
    // None of the refused OKs wrote a row, added a list row or set the written flag.
    EXPECT_EQ(Count(QStringLiteral("TimeMsgTab")), 0);
    EXPECT_EQ(list->list->GetItemCount(), 0);
    EXPECT_FALSE(editor->entriesWritten);
}

TEST_F(AddTimeTest, TwoAddsAndCancelShowBothEntriesInTimeOrderAfterTheDialogIsGone)
{
    // The TC dialog answers at once with mirek 250 and level 254.
    timeShell.tcDialog = HandTc250;
    ShowTable(QStringLiteral("T1"));
    Open(QStringLiteral("Add"));
    ClickNode(QStringLiteral("Room"));
    ClickResource(ROW_COLOUR_LAMP);
    // A timing table stores minutes only: the 45 seconds given below are stored as 07:30:00.
    editor->picker->setTime(QTime(9, 15, 0));
    ChooseAction(QStringLiteral("8|TC Control"));
    editor->colourButton->click();
    EXPECT_EQ(editor->valueCombo->currentText(), QStringLiteral("ON100%"));
    EXPECT_EQ(editor->colourCombo->currentText(), QStringLiteral("TC250(4000K)"));
    editor->okButton->click();
    ClickResource(ROW_LAMP);
    editor->picker->setTime(QTime(7, 30, 45));
    ChooseAction(QStringLiteral("0|Dimming"));
    ChooseValue(QStringLiteral("ON50%"));
    editor->okButton->click();
    EXPECT_TRUE(dbtest::TakeBoxTexts().empty());
    // The list shows them at once, in the order entered, without IDs.
    ASSERT_EQ(list->list->GetItemCount(), 2);
    // Rows appear in the order entered, before any reload. They have no number yet, because the
    // list has not read their IDs back.
    EXPECT_EQ(Column(COL_TIME), (QStringList{QStringLiteral("09:15:00"), QStringLiteral("07:30:00")}));
    EXPECT_EQ(Column(COL_NO), (QStringList{QString(), QString()}));
    // The clock id is hour << 16 | minute << 8. For 09:15 that is 9 × 65536 + 15 × 256 = 593664.
    EXPECT_EQ(Column(COL_CLOCK_ID), (QStringList{QString::number(9 << 16 | 15 << 8), QString::number(7 << 16 | 30 << 8)}));
    // One row read back as text: no colour string, colour value 0, bus, master, slave and resource
    // all 0, and tree level 3 give the tail 0|00003.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT TimeClock || '|' || TimeClockId || '|' || ActionId || '|' || ActionStr || '|' "
                                    "|| CtrlId || '|' || ValueStr || '|' || ValueId || '|' || ColourStr || '|' || "
                                    "ColourValue || '|' || BusId || MasterId || SlaveId || RescourId || TreeId FROM "
                                    "TimeMsgTab WHERE ValueId=50")),
              QStringLiteral("07:30:00|%1|0|Dimming|B0M0A0R0|ON50%|50||0|00003").arg(7 << 16 | 30 << 8));
    // Cancelling shows the reminder to send, but the reload waits until the editor is destroyed.
    editor->reject();
    EXPECT_EQ(dbtest::TakeBoxTexts(),
              std::vector<QString>{QStringLiteral(
                  "After adding , Please ' Send ' in the window of Time information  send to the device.")});
    EXPECT_FALSE(ReloadTimerActive());
    editor.reset();
    // Destroying an editor that wrote entries starts the list's reload. Once it ends, the list is
    // in time order, every row carries a number, and the TC row's colour cell uses the preset for
    // 4000 K.
    EXPECT_TRUE(ReloadTimerActive());
    ASSERT_TRUE(WaitUntil([&] { return !ReloadTimerActive(); }));
    ASSERT_EQ(list->list->GetItemCount(), 2);
    EXPECT_EQ(Column(COL_TIME), (QStringList{QStringLiteral("07:30:00"), QStringLiteral("09:15:00")}));
    EXPECT_FALSE(list->list->GetItemText(0, COL_NO).isEmpty());
    EXPECT_FALSE(list->list->GetItemText(1, COL_NO).isEmpty());
    const XListCellData* colour = list->list->CellData(1, COL_COLOUR);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->backColour, g_kelvinPresetColours[KelvinToIndex(4000)]);
}

TEST_F(AddTimeTest, CancelWithoutAnEntrySavesAndReloadsNothing)
{
    // The third field is the clock id in tenths of a second: 10 stands for 1.0S.
    AddEntry({QStringLiteral("S1"), QStringLiteral("1.0S"), 10});
    ShowTable(QStringLiteral("S1"));
    SetAnchor(0);
    const QString before = DbSnapshot();
    // Opens on the anchored row, then cancels without adding anything.
    Open(QStringLiteral("Insert"));
    editor->reject();
    editor.reset();
    EXPECT_FALSE(ReloadTimerActive());
    // No reload starts and the database is unchanged.
    EXPECT_EQ(DbSnapshot(), before);
}

TEST_F(AddTimeTest, AnInsertBeforeTheThirdRowTakesTheThirdPlace)
{
    for (int i = 1; i <= 4; ++i)
        AddEntry({QStringLiteral("S1"), SequenceClockText(i), i * 10});
    ShowTable(QStringLiteral("S1"));
    SetAnchor(2);
    Open(QStringLiteral("Insert"));
    ClickNode(QStringLiteral("Room"));
    ClickResource(ROW_LAMP);
    // 2.5 is typed, so the new entry's clock id is 25.
    editor->intervalEdit->setText(QStringLiteral("2.5"));
    editor->okButton->click();
    ASSERT_EQ(list->list->GetItemCount(), 5);
    // The new row takes the anchor's place, third, and the anchored row moves down.
    EXPECT_EQ(Column(COL_TIME), (QStringList{"1.0S", "2.0S", "2.5S", "3.0S", "4.0S"}));
    editor->reject();
    editor.reset();
    ASSERT_TRUE(WaitUntil([&] { return !ReloadTimerActive(); }));
    db::Recordset rs;
    QStringList stored;
    // Reading by ID order shows that the stored rows follow the list's order, so the insert's
    // place is kept in the database as well as on screen.
    ASSERT_TRUE(rs.Open(QStringLiteral("SELECT TimeClock FROM TimeMsgTab WHERE TID='S1' ORDER BY ID")));
    for (; !rs.IsEOF(); rs.MoveNext())
        stored << rs.GetString(0);
    EXPECT_EQ(stored, (QStringList{"1.0S", "2.0S", "2.5S", "3.0S", "4.0S"}));
    EXPECT_EQ(Column(COL_TIME), stored);
}

TEST_F(AddTimeTest, AnEditWhoseThirdUpdateFailsLeavesTheEntryAndTheRow)
{
    AddEntry({QStringLiteral("S1"), QStringLiteral("1.0S"), 10});
    ShowTable(QStringLiteral("S1"));
    SetAnchor(0);
    Open(QStringLiteral("Edit"));
    // Updates touching RescourId in TimeMsgTab now fail. The edit's write stops partway.
    FailOn(QStringLiteral("UPDATE OF RescourId"), QStringLiteral("TimeMsgTab"));
    ClickNode(QStringLiteral("Room"));
    ClickResource(ROW_LAMP);
    editor->intervalEdit->setText(QStringLiteral("7"));
    ChooseValue(QStringLiteral("ON20%"));
    QStringList rowBefore;
    for (int c = 0; c < ENTRY_COLUMNS; ++c)
        rowBefore << list->list->GetItemText(0, c);
    const QString before = DbSnapshot();
    editor->okButton->click();
    const std::vector<QString> boxes = dbtest::TakeBoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    // The failure reaches the user as a single box carrying its text.
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("injected failure")));
    // The edit's earlier steps were undone too. The database and the list row match the state
    // before OK, and the written flag stays false.
    EXPECT_EQ(DbSnapshot(), before);
    QStringList rowAfter;
    for (int c = 0; c < ENTRY_COLUMNS; ++c)
        rowAfter << list->list->GetItemText(0, c);
    EXPECT_EQ(rowAfter, rowBefore);
    EXPECT_FALSE(editor->entriesWritten);
}

TEST_F(AddTimeTest, AFailedAddLeavesNoRow)
{
    ShowTable(QStringLiteral("T1"));
    Open(QStringLiteral("Add"));
    // Every insert into TimeMsgTab now fails.
    FailOn(QStringLiteral("INSERT"), QStringLiteral("TimeMsgTab"));
    ClickNode(QStringLiteral("Room"));
    ClickResource(ROW_LAMP);
    editor->okButton->click();
    const std::vector<QString> boxes = dbtest::TakeBoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("injected failure")));
    // The failed add leaves no list row, and destroying the editor starts no reload.
    EXPECT_EQ(list->list->GetItemCount(), 0);
    EXPECT_FALSE(editor->entriesWritten);
    editor.reset();
    EXPECT_FALSE(ReloadTimerActive());
}

TEST_F(AddTimeTest, EditLoadsEachEntryAndAnImmediateOkWritesItBack)
{
    const struct {
        EntrySpec spec;
        const char* action;
        const char* value;
        const char* interval;
        bool turnOff;
    } cases[] = {
        {{"S1", "---", TURN_OFF_CLOCK_ID, ACTION_ON_SEQUENCE, "B0M2R2", 0, 2, 255, 2, 2, "On Sequence", "Sequence 3", 13},
         "3|On Sequence", "Sequence 3", "0", true},
        {{"S1", "30000.0S", 300000, ACTION_ON_SEQUENCE, "B0M2R2", 0, 2, 255, 2, 2, "On Sequence", "(Loop)Sequence 2", 2},
         "3|On Sequence", "(Loop)Sequence 2", "30000", false},
        {{"S1", "2.3S", 23, ACTION_OFF_SEQUENCE, "B0M2R2", 0, 2, 255, 2, 2, "Off Sequence", "Sequence 4", 4},
         "2|Off Sequence", "Sequence 4", "2.3", false},
        {{"S1", "0.1S", 1, ACTION_LOCK, "B0M0A0R0", 0, 0, 0, 0, 3, "Lock", "0", 0}, "5|Lock", "0", "0.1", false},
        {{"S1", "1234.5S", 12345, ACTION_GOTO_SCENE, "B0M0A0R0", 0, 0, 0, 0, 3, "Goto scene", "Scene 7", 7},
         "1|Goto scene", "Scene 7", "1234.5", false},
        // Written under the Chinese interface: the lighting list, selected by position.
        {{"S1", "2.0S", 20, ACTION_DIMMING, "B0M0A0R0", 0, 0, 0, 0, 3, "调节亮度", "开启30%", 30}, "0|Dimming", "ON30%",
         "2", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spec.valueStr.toStdString());
        // Each case starts from an empty table, so its entry is always row 0.
        Exec(QStringLiteral("DELETE FROM TimeMsgTab"));
        const long long id = AddEntry(c.spec);
        // Clearing the remembered table id makes ShowTable reload S1 even though it was already
        // shown, so the list reads the fresh entry.
        g_timeListTableId.clear();
        ShowTable(QStringLiteral("S1"));
        SetAnchor(0);
        Open(QStringLiteral("Edit"));
        EXPECT_EQ(editor->idEdit->text(), c.spec.ctrlId);
        EXPECT_EQ(editor->actionCombo->currentText(), QString::fromUtf8(c.action));
        EXPECT_EQ(editor->valueCombo->currentText(), QString::fromUtf8(c.value));
        EXPECT_EQ(editor->intervalEdit->text(), QString::fromLatin1(c.interval));
        EXPECT_EQ(editor->turnOffCheck->isChecked(), c.turnOff);
        EXPECT_EQ(editor->intervalEdit->isEnabled(), !c.turnOff);
        // OK with nothing changed must write every field back as loaded.
        editor->okButton->click();
        EXPECT_TRUE(dbtest::TakeBoxTexts().empty());
        EXPECT_EQ(Stored(QStringLiteral("ValueId"), id), QString::number(c.spec.valueId));
        EXPECT_EQ(Stored(QStringLiteral("TimeClockId"), id), QString::number(c.spec.clockId));
        // Joined as text: the first case gives B0M2R2 followed by 0, 2, 255, 2 and 2, that is
        // B0M2R2025522.
        EXPECT_EQ(Stored(QStringLiteral("CtrlId || BusId || MasterId || SlaveId || RescourId || TreeId"), id),
                  c.spec.ctrlId + QStringLiteral("%1%2%3%4%5")
                                      .arg(c.spec.bus)
                                      .arg(c.spec.master)
                                      .arg(c.spec.slave)
                                      .arg(c.spec.resource)
                                      .arg(c.spec.tree));
        EXPECT_EQ(list->list->GetItemText(0, COL_VALUE_ID), QString::number(c.spec.valueId));
        editor.reset();
    }
}

TEST_F(AddTimeTest, ATimingEntryLoadsItsTimeAndAStoredMirekOfZeroAsksForAColour)
{
    AddEntry({QStringLiteral("T1"), QStringLiteral("07:30:00"), TimingClockId(7, 30), ACTION_TC,
              QStringLiteral("B0M0A2R0"), 0, 0, 2, 0, 3, QStringLiteral("TC Control"), QStringLiteral("ON80%"), 80,
              QStringLiteral("TC0(0K)"), 0, 0});
    ShowTable(QStringLiteral("T1"));
    SetAnchor(0);
    Open(QStringLiteral("Edit"));
    // The stored 07:30:00 fills the time picker.
    EXPECT_EQ(editor->picker->time(), QTime(7, 30, 0));
    EXPECT_EQ(editor->actionCombo->currentText(), QStringLiteral("8|TC Control"));
    EXPECT_EQ(editor->colourType, 255);
    // The stored 80 percent is turned into a level through the percent-to-arc table.
    EXPECT_EQ(editor->level, g_percentToArc[80]);
    // The stored mirek of 0 counts as no colour, so OK refuses until a colour is chosen.
    editor->okButton->click();
    EXPECT_EQ(dbtest::TakeBoxTexts(), std::vector<QString>{QStringLiteral("Please select the colour!")});
}

TEST_F(AddTimeTest, AnRgbwColourWithBrightWhiteIsStoredNegativeAndEditsBackToItsChannels)
{
    // The RGBW dialog accepts red 10, green 20, blue 30, white 200, control 64 and level 254.
    timeShell.rgbwDialog = [](TimeEntryRgbwCall& call) {
        call.red = 10;
        call.green = 20;
        call.blue = 30;
        call.white = 200;
        call.control = 64;
        call.level = 254;
        return true;
    };
    ShowTable(QStringLiteral("T1"));
    Open(QStringLiteral("Add"));
    ClickNode(QStringLiteral("Room"));
    ClickResource(ROW_COLOUR_LAMP);
    ChooseAction(QStringLiteral("9|RGBW Control"));
    editor->colourButton->click();
    EXPECT_EQ(editor->valueCombo->currentText(), QStringLiteral("ON100%"));
    EXPECT_EQ(editor->colourCombo->currentText(), QStringLiteral("R:10;G:20;B:30;W:200;Control:64"));
    editor->okButton->click();
    // With a white this bright, the packed value is negative, and it is stored as such.
    const int expected = timeentry::SignedRgbwValue(10, 20, 30, 200);
    ASSERT_LT(expected, 0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT ColourValue FROM TimeMsgTab")), QString::number(expected));
    // The control value is stored as the colour mode.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT ColourMode FROM TimeMsgTab")), QStringLiteral("64"));
    EXPECT_EQ(list->list->GetItemText(0, COL_COLOUR_VALUE), QString::number(expected));
    const XListCellData* cell = list->list->CellData(0, COL_COLOUR);
    ASSERT_NE(cell, nullptr);
    // The swatch is built from red, green and blue only, each turned from arc to linear; white is
    // not part of it.
    EXPECT_EQ(cell->backColour, MakeColorRef(ArcLevelToLinear(10), ArcLevelToLinear(20), ArcLevelToLinear(30)));
    editor->reject();
    editor.reset();
    ASSERT_TRUE(WaitUntil([&] { return !ReloadTimerActive(); }));
    // The reload keeps the negative value as stored.
    EXPECT_EQ(list->list->GetItemText(0, COL_COLOUR_VALUE), QString::number(expected));

    // The dialog now refuses. It is never opened below, so the colour written back can only come
    // from the stored entry.
    timeShell.rgbwDialog = [](TimeEntryRgbwCall&) { return false; };
    SetAnchor(0);
    Open(QStringLiteral("Edit"));
    // Loading a stored RGBW colour sets type 128 here, where a freshly chosen RGBW action shows
    // 255.
    EXPECT_EQ(editor->colourType, 128);
    EXPECT_EQ((std::vector<int>{editor->red, editor->green, editor->blue, editor->white, editor->control}),
              (std::vector<int>{10, 20, 30, 200, 64}));
    editor->okButton->click();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT ColourValue FROM TimeMsgTab")), QString::number(expected));
    // OK writes back the stored value and a colour string built from the loaded channels.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT ColourStr FROM TimeMsgTab")), QStringLiteral("R:10;G:20;B:30;W:200;Control:64"));
}

TEST_F(AddTimeTest, ColourDialogsAreAskedAsCaller431SendNothingAndEscKeepsTheColour)
{
    // Records what would go to the installation; the test ends by checking that nothing was sent.
    testlink::FakeLink link;
    std::vector<TimeEntryTcCall> tcCalls;
    std::vector<TimeEntryRgbwCall> rgbwCalls;
    bool handBack = true;
    // Records each call. The first answer accepts mirek 250 at level 100; after handBack is
    // cleared, the answer refuses with 370.
    timeShell.tcDialog = [&](TimeEntryTcCall& call) {
        tcCalls.push_back(call);
        call.mirek = handBack ? 250 : 370;
        call.level = 100;
        return handBack;
    };
    timeShell.rgbwDialog = [&](TimeEntryRgbwCall& call) {
        rgbwCalls.push_back(call);
        call.red = call.green = call.blue = call.white = 1;
        return false;  // left with Esc
    };
    ShowTable(QStringLiteral("T1"));
    Open(QStringLiteral("Add"));
    ClickNode(QStringLiteral("Room"));
    ClickResource(ROW_COLOUR_LAMP);
    ChooseAction(QStringLiteral("8|TC Control"));
    // The first ask starts at mirek 500; the second starts at the 250 the first one handed back.
    editor->colourButton->click();
    handBack = false;
    editor->colourButton->click();
    ASSERT_EQ(tcCalls.size(), 2u);
    EXPECT_EQ(tcCalls[0].callerId, 431);
    EXPECT_TRUE(tcCalls[0].resourceType.isEmpty());
    EXPECT_EQ(tcCalls[0].resourceName, QStringLiteral("B0M0A2R0"));
    EXPECT_EQ((std::vector<int>{tcCalls[0].bus, tcCalls[0].master, tcCalls[0].gear}), (std::vector<int>{0, 0, 2}));
    EXPECT_EQ(tcCalls[0].mirek, 500u);
    EXPECT_EQ(tcCalls[1].mirek, 250u);
    // The refused second call's 370 is not taken, so Esc keeps the earlier colour.
    EXPECT_EQ(editor->mirek, 250u);
    EXPECT_EQ(editor->colourCombo->currentText(), QStringLiteral("TC250(4000K)"));
    // The value shown comes from the level of 100 the first call handed back.
    EXPECT_EQ(editor->valueCombo->currentText(), QStringLiteral("ON%1%").arg(ArcLevelToPercent(100)));

    ChooseAction(QStringLiteral("9|RGBW Control"));
    // White and level are set to 255 before asking. The call still receives level 254 and every
    // channel at the linear value of 254.
    editor->white = 255;
    editor->level = 255;
    editor->colourButton->click();
    ASSERT_EQ(rgbwCalls.size(), 1u);
    EXPECT_EQ(rgbwCalls[0].callerId, 431);
    EXPECT_EQ(rgbwCalls[0].level, 254);
    EXPECT_EQ(rgbwCalls[0].red, ArcLevelToLinear(254));
    EXPECT_EQ(rgbwCalls[0].white, ArcLevelToLinear(254));
    const std::uint32_t lin = ArcLevelToLinear(254);
    // The linear value of 254 fills each of the three low bytes.
    EXPECT_EQ(rgbwCalls[0].initialColour, lin | lin << 8 | lin << 16);
    // The refused call's writes of 1 are not taken: type stays 255, red reads 254, white stays
    // 255, and no colour text is listed.
    EXPECT_EQ(editor->colourType, 255);
    EXPECT_EQ(editor->red, 254);
    EXPECT_EQ(editor->white, 255);
    EXPECT_EQ(editor->colourCombo->count(), 0);
    editor->okButton->click();
    EXPECT_EQ(dbtest::TakeBoxTexts(), std::vector<QString>{QStringLiteral("Please select the colour!")});
    editor->reject();
    editor.reset();
    // Neither colour dialog nor the refused OK sent anything on the link.
    EXPECT_TRUE(link.Sent().empty());
}

namespace {

// Pixels of a picture that are not transparent.
int DrawnPixels(const QIcon& icon)
{
    // Renders the icon at 16×16 and counts every pixel with a non-zero alpha.
    const QImage image = icon.pixmap(16, 16).toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return n;
}

} // namespace

// Opened by the entry list's Add: the project tree shows the project and node pictures of the
// strip the program's setting chooses, the resource list shows its texts whole, and the
// closing reminder carries the program's icon.
TEST_F(AddTimeTest, TheListsOpenerShowsTreePicturesWholeTextsAndTheReminderWithTheProgramsIcon)
{
    UseTheProgramsEntryEditor();
    ShowTable(QStringLiteral("T1"));
    // Both settings of the program's icon strip, one after the other.
    for (bool hiColour : {true, false}) {
        SCOPED_TRACE(hiColour);
        timeShell.hiColourIcons = hiColour;
        bool seen = false;
        // The answer runs inside the editor's own run, while it is on screen.
        platform::QueueDialogAnswer<CAddTime>([&](CAddTime& d) {
            seen = true;
            d.OnTimer11();
            d.OnTimer12();
            ASSERT_EQ(d.tree->topLevelItemCount(), 1);
            QTreeWidgetItem* root = d.tree->topLevelItem(0);
            const QVector<QIcon>& strip = TreeStrip175(hiColour);
            // The same cache key shows that the icon is the strip's own entry. More than 40 drawn
            // pixels shows that it is not blank.
            EXPECT_EQ(root->icon(0).cacheKey(), strip[TREE_STRIP_PROJECT].cacheKey());
            EXPECT_GT(DrawnPixels(root->icon(0)), 40);
            ASSERT_GT(root->childCount(), 0);
            EXPECT_EQ(root->child(0)->icon(0).cacheKey(), strip[TREE_STRIP_NODE].cacheKey());
            EXPECT_GT(DrawnPixels(root->child(0)->icon(0)), 40);

            d.tree->setCurrentItem(root->child(0));  // "Room"
            const QFontMetrics fm(d.list->font());
            // Columns 0, 3, 4 and 5 must each be as wide as their widest text.
            for (int row = 0; row < d.list->GetItemCount(); ++row)
                for (int column : {0, 3, 4, 5}) {
                    const QString text = d.list->GetItemText(row, column);
                    EXPECT_LE(fm.horizontalAdvance(text), d.list->columnWidth(column)) << text.toStdString();
                }
            EXPECT_EQ(d.list->columnWidth(1), 0);  // the hidden columns stay hidden
            d.reject();
        });
        // Opens the editor as the list's Add command does; the queued answer then rejects it.
        list->OnAddEntry();
        EXPECT_TRUE(seen);
        const std::vector<platform::MessageBoxRecord> boxes = platform::TakeShownMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        // The closing reminder carries the program's icon and not a standard one.
        EXPECT_EQ(boxes[0].icon, platform::MbIcon::Application);
    }
}

namespace {

// The room a control gives its text against the text's width in the control's font.
void ExpectWhole(const QWidget* w)
{
    // Measures each kind in its own way. A wrapped label must fit its height for its width; an
    // unwrapped label its text width; a combo's current text must fit its edit field; a button its
    // size hint. Other widgets are not checked.
    const QFontMetrics fm(w->font());
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        const QRect room = label->contentsRect();
        if (label->wordWrap())
            EXPECT_LE(label->heightForWidth(room.width()), room.height()) << label->text().toStdString();
        else
            EXPECT_LE(fm.horizontalAdvance(label->text()), room.width()) << label->text().toStdString();
    } else if (const auto* box = qobject_cast<const QComboBox*>(w)) {
        QStyleOptionComboBox opt;
        opt.initFrom(box);
        opt.editable = box->isEditable();
        // The room inside the combo's frame and arrow, as the widget's style lays them out.
        const QRect room = box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box);
        EXPECT_LE(fm.horizontalAdvance(box->currentText()), room.width()) << box->currentText().toStdString();
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        EXPECT_LE(button->sizeHint().width(), button->width()) << button->text().toStdString();
    }
}

} // namespace

// The texts of a sequence entry with a colour, in the editor as the list opens it: the unit
// note, the check box, the colour's text and the colour button are whole.
TEST_F(AddTimeTest, TheTextsOfASequenceEntryWithAColourAreWhole)
{
    UseTheProgramsEntryEditor();
    timeShell.tcDialog = HandTc250;
    ShowTable(QStringLiteral("S1"));
    bool seen = false;
    platform::QueueDialogAnswer<CAddTime>([&](CAddTime& d) {
        seen = true;
        d.OnTimer11();
        d.OnTimer12();
        // Lets the fixture's click helpers drive this dialog, which the list opened and the
        // fixture did not create.
        editor.reset(&d);
        ClickNode(QStringLiteral("Room"));
        ClickResource(ROW_COLOUR_LAMP);
        ChooseAction(QStringLiteral("8|TC Control"));
        d.colourButton->click();
        EXPECT_EQ(d.colourCombo->currentText(), QStringLiteral("TC250(4000K)"));
        // The six controls on the rows this entry fills.
        for (const QWidget* w : std::initializer_list<const QWidget*>{d.timeNote, d.turnOffCheck, d.colourCombo,
                                                                      d.colourButton, d.valueCombo, d.actionCombo})
            ExpectWhole(w);
        // Nothing overlaps its neighbour on the row.
        EXPECT_LE(d.timeNote->geometry().right(), d.turnOffCheck->geometry().left());
        EXPECT_LE(d.colourCombo->geometry().right(), d.colourButton->geometry().left());
        EXPECT_LE(d.colourButton->geometry().right(), d.width());
        (void)editor.release();
        d.reject();
    });
    list->OnAddEntry();
    EXPECT_TRUE(seen);
    // The closing reminder is taken here and not checked.
    platform::TakeShownMessageBoxes();
}
