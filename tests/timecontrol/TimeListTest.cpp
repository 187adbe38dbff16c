// The entry list: loading orders and cells, the name refresh, the commands and their
// rules, writing back and deleting.
#include "TimeFixture.h"

#include <QTimer>

#include <atomic>
#include <mutex>

using namespace timetables;

// Each test starts with two sequence tables, S1 "Run" and S2 "Other", beside the shipped timing
// tables. Every end of a name refresh is counted in ended_ through the static NameRefreshEnded
// hook. The pane is built before the list.
class TimeListTest : public TimeTest {
protected:
    void SetUp() override
    {
        TimeTest::SetUp();
        AddTable(QStringLiteral("S1"), 1, QStringLiteral("Run"));
        AddTable(QStringLiteral("S2"), 2, QStringLiteral("Other"));
        CTimeListTab::NameRefreshEnded() = [this] { ++ended_; };
        MakePane();
        MakeList();
    }
    void TearDown() override
    {
        // The hook is cleared only after the list is gone, so a refresh ending during destruction
        // still counts into a live ended_.
        list.reset();  // its refresh ends first
        CTimeListTab::NameRefreshEnded() = nullptr;
        TimeTest::TearDown();
    }
    void Show(const QString& label)
    {
        Select(label);
        // The list reloads only when the selected table differs from the one shown, as
        // ReloadOnlyForAnotherTableAfterStoppingTheRefresh checks.
        list->ReloadIfTableChanged();
    }
    bool WaitRefreshes(int count)
    {
        return WaitUntil([&] { return ended_.load() >= count; });
    }
    void SelectRows(std::initializer_list<int> rows)
    {
        list->list->clearSelection();
        // Edit and insert act on this anchor; with no anchor they request nothing. The loop then
        // adds every listed row to the selection.
        if (rows.size() > 0)
            list->list->SetSelectionMark(*rows.begin());  // the anchor, selected alone
        for (int r : rows)
            list->list->selectionModel()->select(list->list->model()->index(r, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // States deletes the built menu after reading it.
    std::map<QString, bool> Menu() { return States(list->BuildContextMenu()); }

    std::atomic<int> ended_{0};
};

TEST_F(TimeListTest, EntriesInRunOrderWithTheirCells)
{
    // Timing rows are ordered by TimeClockId and then by ID. The NULL row with clock 0 comes
    // first, and the two 08:00 rows keep their insert order, first8 before second8.
    const long long late = AddEntry({QStringLiteral("T1"), QStringLiteral("18:00:00"), TimingClockId(18, 0)});
    const long long first8 = AddEntry({QStringLiteral("T1"), QStringLiteral("08:00:00"), TimingClockId(8, 0)});
    const long long second8 = AddEntry({QStringLiteral("T1"), QStringLiteral("08:00:00"), TimingClockId(8, 0), 8,
                                        QStringLiteral("B0M1A4R0"), 0, 1, 4, 0, 3, QStringLiteral("TC Control"),
                                        QStringLiteral("ON80%"), 80, QStringLiteral("TC250(4000K)"), 250, 0});
    AddEntry({QStringLiteral("S1"), QStringLiteral("5.0S"), 50});
    AddEntry({QStringLiteral("S1"), QStringLiteral("---"), TURN_OFF_CLOCK_ID});
    AddEntry({QStringLiteral("S1"), QStringLiteral("1.0S"), 10});
    // A row with NULL columns.
    Exec(QStringLiteral("INSERT INTO TimeMsgTab (TID, TimeClockId) VALUES ('T1', 0)"));

    Show(QStringLiteral("Timing #T1"));
    EXPECT_EQ(g_timeListTableId, QStringLiteral("T1"));
    EXPECT_EQ(Column(COL_TIME), (QStringList{"", "08:00:00", "08:00:00", "18:00:00"}));
    // The NULL row is skipped; the remaining numbers are the entries' IDs in display order.
    EXPECT_EQ(Column(COL_NO).mid(1), (QStringList{QString::number(first8), QString::number(second8), QString::number(late)}));
    EXPECT_EQ(list->list->GetItemText(0, COL_ID), QString());
    EXPECT_EQ(list->list->GetItemText(0, COL_ACTION), QString());
    // A NULL ColourValue shows "0", while a NULL ActionStr shows an empty cell.
    EXPECT_EQ(list->list->GetItemText(0, COL_COLOUR_VALUE), QStringLiteral("0"));
    const QStringList tcRow = [&] {
        QStringList cells;
        for (int c = 0; c < ENTRY_COLUMNS; ++c)
            cells << list->list->GetItemText(2, c);
        return cells;
    }();
    // The name cell is empty because names arrive only with a refresh. The other cells follow the
    // columns, with the clock key 8·65536 = 524288 and the row's own ID in the number column.
    EXPECT_EQ(tcRow, (QStringList{"", "B0M1A4R0", "08:00:00", "3", "TC Control", QString::number(TimingClockId(8, 0)),
                                  "0", "1", "4", "0", "8", "80", "ON80%", QString::number(second8), "TC250(4000K)",
                                  "250", "0"}));
    const XListCellData* colour = list->list->CellData(2, COL_COLOUR);
    ASSERT_NE(colour, nullptr);
    // A row with a TC colour paints its colour cell white with black text. The plain dimming row
    // above it keeps the list's default background.
    EXPECT_EQ(colour->backColour, 0xFFFFFFu);
    EXPECT_EQ(colour->textColour, 0x000000u);
    EXPECT_EQ(list->list->CellData(1, COL_COLOUR)->backColour, list->list->DefaultBackColour());

    Show(QStringLiteral("Run#S1"));
    // S1's rows come back in insertion order, not by clock: 5.0S, then the turn-off row "---",
    // then 1.0S.
    EXPECT_EQ(Column(COL_TIME), (QStringList{"5.0S", "---", "1.0S"}));
    EXPECT_EQ(list->list->GetColumnCount(), ENTRY_COLUMNS);
    EXPECT_EQ(list->list->GetColumnHeading(4), QStringLiteral("Action"));
}

TEST_F(TimeListTest, NamesOfPresentDevicesWithTheArgumentsOfTheirLevel)
{
    AddEntry({QStringLiteral("T1"), QStringLiteral("01:00:00"), 1, 0, QStringLiteral("B2R5"), 2, 7, 9, 5, 1});
    AddEntry({QStringLiteral("T1"), QStringLiteral("02:00:00"), 2, 0, QStringLiteral("B2M7R4"), 2, 7, 9, 4, 2});
    AddEntry({QStringLiteral("T1"), QStringLiteral("03:00:00"), 3, 0, QStringLiteral("B2M7A9R3"), 2, 7, 9, 3, 3});
    AddEntry({QStringLiteral("T1"), QStringLiteral("04:00:00"), 4, 0, QStringLiteral("B2M7A8R3"), 2, 7, 8, 3, 3});
    AddEntry({QStringLiteral("T1"), QStringLiteral("05:00:00"), 5, 0, QStringLiteral("B2M7A9R2"), 2, 7, 9, 2, 4});
    std::mutex mutex;
    std::vector<std::array<int, 4>> asked;
    CTimeListTab::ResourceNameLookup() = [&](std::uint8_t b, std::uint8_t m, std::uint8_t s, std::uint8_t r) {
        std::lock_guard<std::mutex> lock(mutex);
        asked.push_back({b, m, s, r});
        if (s == 8)
            return QString();  // absent device
        return QStringLiteral("N%1.%2.%3.%4").arg(b).arg(m).arg(s).arg(r);
    };
    Show(QStringLiteral("Timing #T1"));
    EXPECT_TRUE(Column(COL_NAME).join(QString()).isEmpty());  // names follow the load
    list->StartNameRefresh();
    ASSERT_TRUE(WaitRefreshes(1));
    // The lookup arguments depend on the tree id. "B2R5" (tree 1) sends master 32 and slave 64
    // instead of the stored 7 and 9. "B2M7R4" (tree 2) sends slave 64. Tree 3 sends the stored
    // values. The tree 4 entry is never asked for.
    EXPECT_EQ(asked, (std::vector<std::array<int, 4>>{{2, 32, 64, 5}, {2, 7, 64, 4}, {2, 7, 9, 3}, {2, 7, 8, 3}}));
    // The fourth device's lookup answered empty, so its name stays blank, as does the unasked tree
    // 4 row.
    EXPECT_EQ(Column(COL_NAME), (QStringList{"N2.32.64.5", "N2.7.64.4", "N2.7.9.3", "", ""}));
}

TEST_F(TimeListTest, ReloadOnlyForAnotherTableAfterStoppingTheRefresh)
{
    AddEntry({QStringLiteral("T1"), QStringLiteral("01:00:00"), 1});
    AddEntry({QStringLiteral("T1"), QStringLiteral("02:00:00"), 2});
    AddEntry({QStringLiteral("T2"), QStringLiteral("03:00:00"), 3});
    Show(QStringLiteral("Timing #T1"));
    list->list->SetItemText(0, COL_VALUE, QStringLiteral("marker"));
    Show(QStringLiteral("Timing #T1"));
    // Showing the same table again keeps the hand-written marker, so no reload happened.
    EXPECT_EQ(list->list->GetItemText(0, COL_VALUE), QStringLiteral("marker"));  // not reloaded

    // A refresh held in its first lookup until the stop of the next reload waits for it.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> lookups{0};
    CTimeListTab::ResourceNameLookup() = [&](std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t) {
        // Only the first lookup blocks, up to 20 s, so the refresh stays busy when the reload
        // begins.
        if (lookups++ == 0)
            released.wait_for(std::chrono::seconds(20));
        return QStringLiteral("old");
    };
    list->StartNameRefresh();
    ASSERT_TRUE(WaitUntil([&] { return lookups.load() == 1; }));
    QString tableWhileStopping;
    // This timer fires while the reload serves events during its stop wait. It records the table
    // id then in effect and releases the blocked lookup.
    QTimer::singleShot(0, [&] {
        tableWhileStopping = g_timeListTableId;
        release.set_value();
    });
    Show(QStringLiteral("Timing #T2"));
    EXPECT_EQ(tableWhileStopping, QStringLiteral("T1"));  // the stop came before the reload
    // The held refresh ended exactly once, and no refresh ran for T2, so its single row has no
    // name.
    EXPECT_EQ(ended_.load(), 1);
    EXPECT_EQ(lookups.load(), 1);  // the stopped refresh asked for no further name
    EXPECT_EQ(Column(COL_NAME), QStringList{""});
    EXPECT_EQ(Column(COL_TIME), QStringList{"03:00:00"});
}

TEST_F(TimeListTest, ARefreshGivenUpOnWritesNothingIntoTheNextRows)
{
    AddEntry({QStringLiteral("T1"), QStringLiteral("01:00:00"), 1});
    AddEntry({QStringLiteral("T2"), QStringLiteral("03:00:00"), 3});
    Show(QStringLiteral("Timing #T1"));
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> stale{0};
    CTimeListTab::ResourceNameLookup() = [&](std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t) {
        ++stale;
        released.wait_for(std::chrono::seconds(20));
        return QStringLiteral("stale");
    };
    list->StartNameRefresh();
    ASSERT_TRUE(WaitUntil([&] { return stale.load() == 1; }));
    // With a 20 ms stop wait, the reload stops waiting and goes on while the old refresh is still
    // blocked, so nothing has ended yet.
    CTimeListTab::reloadStopWaitMs = 20;  // the reload gives the refresh up
    CTimeListTab::ResourceNameLookup() = [](std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t) {
        return QStringLiteral("new");
    };
    Show(QStringLiteral("Timing #T2"));
    EXPECT_EQ(ended_.load(), 0);
    release.set_value();
    // The old refresh ends, and the new one (timer 21) runs on the new rows.
    ASSERT_TRUE(WaitRefreshes(2));
    // Pending invokes are run so names posted by the new refresh reach the list before the check.
    // The old refresh's "stale" name never lands in the T2 row.
    platform::ProcessInvokes();
    EXPECT_EQ(Column(COL_NAME), QStringList{"new"});
    EXPECT_EQ(stale.load(), 1);
}

TEST_F(TimeListTest, EmptyTableAndTheMenuRules)
{
    Show(QStringLiteral("Timing #T3"));
    EXPECT_EQ(list->list->GetItemCount(), 0);
    list->StartNameRefresh();
    // An empty table starts no refresh and counts no end.
    EXPECT_FALSE(list->NameRefreshRunning());
    EXPECT_EQ(ended_.load(), 0);
    using States = std::map<QString, bool>;
    const QString add = QStringLiteral("command32935"), del = QStringLiteral("command32936"),
                  edit = QStringLiteral("command33174"), insert = QStringLiteral("command33175");
    // With no rows only Add is enabled. One selected row enables Delete and Edit, two rows drop
    // Edit, and Insert is enabled only in the sequence table S1. Rights 1 disables all four.
    EXPECT_EQ(Menu(), (States{{add, true}, {del, false}, {edit, false}, {insert, false}}));

    AddEntry({QStringLiteral("T1"), QStringLiteral("01:00:00"), 1});
    AddEntry({QStringLiteral("T1"), QStringLiteral("02:00:00"), 2});
    AddEntry({QStringLiteral("S1"), QStringLiteral("1.0S"), 10});
    Show(QStringLiteral("Timing #T1"));
    SelectRows({1});
    EXPECT_EQ(Menu(), (States{{add, true}, {del, true}, {edit, true}, {insert, false}}));
    SelectRows({0, 1});
    EXPECT_EQ(Menu(), (States{{add, true}, {del, true}, {edit, false}, {insert, false}}));
    Show(QStringLiteral("Run#S1"));
    SelectRows({0});
    EXPECT_EQ(Menu(), (States{{add, true}, {del, true}, {edit, true}, {insert, true}}));
    Login().userRights = 1;
    EXPECT_EQ(Menu(), (States{{add, false}, {del, false}, {edit, false}, {insert, false}}));
}

TEST_F(TimeListTest, TheEditorsRequests)
{
    std::vector<std::pair<QString, int>> requests;
    // Each editor request is recorded as its text and purpose. Add carries -1, while Edit and
    // Insert carry the anchor row.
    CTimeListTab::EntryEditorRunner() = [&] { requests.emplace_back(g_timeEntryRequest.text, g_timeEntryRequest.purpose); };
    AddEntry({QStringLiteral("S1"), QStringLiteral("1.0S"), 10});
    AddEntry({QStringLiteral("S1"), QStringLiteral("2.0S"), 20});
    Show(QStringLiteral("Run#S1"));
    list->OnEditEntry();    // no anchor: nothing
    list->OnInsertEntry();
    list->OnAddEntry();
    SelectRows({1});
    list->OnEditEntry();
    list->OnInsertEntry();
    EXPECT_EQ(requests, (std::vector<std::pair<QString, int>>{{"Add", -1}, {"Edit", 1}, {"Insert", 1}}));

    Login().userRights = 1;
    list->OnAddEntry();
    list->OnDeleteEntries();
    // Without rights, Add and Delete each show the privilege box, request nothing and remove no
    // row.
    EXPECT_EQ(requests.size(), 3u);
    EXPECT_EQ(dbtest::TakeBoxTexts(),
              (std::vector<QString>{QStringLiteral("No operation privileges, please to administrator login."),
                                    QStringLiteral("No operation privileges, please to administrator login.")}));
    EXPECT_EQ(list->list->GetItemCount(), 2);
}

TEST_F(TimeListTest, InsertThenSaveGivesNumbersInListOrder)
{
    for (int i = 1; i <= 3; ++i)
        AddEntry({QStringLiteral("S1"), QStringLiteral("%1.0S").arg(i), i * 10});
    const long long other = AddEntry({QStringLiteral("S2"), QStringLiteral("9.0S"), 90});
    Show(QStringLiteral("Run#S1"));
    // What the editor does on an insert before the third row.
    const int r = list->list->InsertItem(2, QString());
    const QStringList cells = {"", "B0M1A3R0", "7.5S", "3", "Dimming", "75", "0", "1", "3", "0", "0", "20", "ON20%", "", "", "0", "0"};
    for (int c = 1; c < ENTRY_COLUMNS; ++c)
        list->list->SetItemText(r, c, cells[c]);
    // SaveEntries writes the shown table's rows back. After the reload, 7.5S sits in list position
    // between 2.0S and 3.0S.
    ASSERT_TRUE(list->SaveEntries());
    list->LoadEntries();
    EXPECT_EQ(Column(COL_TIME), (QStringList{"1.0S", "2.0S", "7.5S", "3.0S"}));
    const QStringList numbers = Column(COL_NO);
    for (int i = 1; i < numbers.size(); ++i)
        EXPECT_LT(numbers[i - 1].toLongLong(), numbers[i].toLongLong());
    EXPECT_GT(numbers[0].toLongLong(), other);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT ValueStr || '|' || ValueId || '|' || ColourMode FROM TimeMsgTab WHERE TimeClock='7.5S'")),
              QStringLiteral("ON20%|20|0"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM TimeMsgTab WHERE TID='S2'")), QStringLiteral("1"));
}

TEST_F(TimeListTest, DeleteSelectedRows)
{
    std::vector<long long> ids;
    for (int i = 1; i <= 5; ++i)
        ids.push_back(AddEntry({QStringLiteral("T1"), QStringLiteral("0%1:00:00").arg(i), i}));
    Show(QStringLiteral("Timing #T1"));
    SelectRows({0, 2, 4});
    // Answering No to the question keeps all five rows.
    platform::QueueMessageBoxAnswer(platform::MbAnswer::No);
    list->OnDeleteEntries();
    EXPECT_EQ(list->list->GetItemCount(), 5);

    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    list->OnDeleteEntries();
    // After Yes, rows 0, 2 and 4 are gone from both the list and the table, leaving ids[1] and
    // ids[3].
    EXPECT_EQ(Column(COL_NO), (QStringList{QString::number(ids[1]), QString::number(ids[3])}));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT group_concat(ID) FROM (SELECT ID FROM TimeMsgTab ORDER BY ID)")),
              QStringLiteral("%1,%2").arg(ids[1]).arg(ids[3]));
}

TEST_F(TimeListTest, RefusedChangesLeaveTheTableAndTheList)
{
    std::vector<long long> ids;
    for (int i = 1; i <= 4; ++i)
        ids.push_back(AddEntry({QStringLiteral("S1"), QStringLiteral("%1.0S").arg(i), i * 10}));
    Show(QStringLiteral("Run#S1"));
    const QStringList rows = Column(COL_NO);
    const QString before = DbSnapshot();

    // The second of three deletes refused.
    FailOn(QStringLiteral("DELETE"), QStringLiteral("TimeMsgTab"), QStringLiteral("OLD.ID = %1").arg(ids[1]));
    SelectRows({0, 1, 2});
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    list->OnDeleteEntries();
    EXPECT_EQ(Column(COL_NO), rows);
    // The snapshot equals the one taken before, so the two accepted deletes did not stay.
    EXPECT_EQ(DbSnapshot(), before);
    EXPECT_EQ(dbtest::TakeBoxTexts().size(), 2u);  // the question and the provider's error
    Exec(QStringLiteral("DROP TRIGGER injected_failure"));

    // Writing back: the first added row refused after the old rows were deleted.
    FailOn(QStringLiteral("INSERT"), QStringLiteral("TimeMsgTab"));
    // The save deletes the old rows before adding any. When the first insert is refused, the
    // snapshot still matches, so the deletes were undone too and one error box shows.
    EXPECT_FALSE(list->SaveEntries());
    EXPECT_EQ(DbSnapshot(), before);
    EXPECT_EQ(dbtest::TakeBoxTexts().size(), 1u);
}
