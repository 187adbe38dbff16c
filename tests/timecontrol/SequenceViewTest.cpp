// The sequence view: its list and flags, the start, stop, query and clear commands over a
// fake link, local removal, rights and the printout's pages and title.
#include "SequenceFixture.h"

#include "common/print/PrintRegistry.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>

namespace {

// Records the enabled state of every named leaf action, walking into submenus. Unnamed actions are
// skipped, so the operator test's count of 15 counts named leaves only. The menu is deleted here,
// so each call needs a fresh BuildContextMenu.
std::map<QString, bool> MenuStates(QMenu* menu)
{
    std::map<QString, bool> states;
    std::function<void(QMenu*)> walk = [&](QMenu* m) {
        for (QAction* a : m->actions()) {
            if (a->menu())
                walk(a->menu());
            else if (!a->objectName().isEmpty())
                states[a->objectName()] = a->isEnabled();
        }
    };
    walk(menu);
    delete menu;
    return states;
}

// Destination values the link records for these three controllers, compared with
// Sent()[i].destination.
constexpr std::uint32_t B0M1 = 0x0001, B0M2 = 0x0002, B0M3 = 0x0003;

} // namespace

TEST_F(SequenceTest, ReloadBuildsRowsAndFlagsFromTheTable)
{
    // Inserted out of order, the rows come back as B0M1, B0M2, B1M0, and SQ_NO numbers them from 0
    // in that order.
    AddController(QStringLiteral("B1M0"), 1, 0, {"S7", "S0", "S0", "S0"});
    AddController(QStringLiteral("B0M2"), 0, 2, {"S0", "S3", "S9", "S0"});
    AddController(QStringLiteral("B0M1"), 0, 1, {"S3", "S0", "S5", "S250"});  // S5: a removed table
    // The name column keeps the text before '#'. Hall#M1 gives Hall, while NoHash (no '#') and
    // B1M0 (no text) give an empty name.
    SetMasterItemText(0, 1, QStringLiteral("Hall#M1"));
    SetMasterItemText(0, 2, QStringLiteral("NoHash"));
    g_deviceModel.buses[4].masters[4].flags = FLAG_SEQUENCE_TABLES;  // no row: cleared
    MakeView();

    EXPECT_EQ(ListColumn(SQ_NO), (QStringList{"0", "1", "2"}));
    EXPECT_EQ(ListColumn(SQ_ID), (QStringList{"B0M1", "B0M2", "B1M0"}));
    EXPECT_EQ(ListColumn(SQ_BUS), (QStringList{"0", "0", "1"}));
    EXPECT_EQ(ListColumn(SQ_MASTER), (QStringList{"1", "2", "0"}));
    EXPECT_EQ(ListColumn(SQ_NAME), (QStringList{"Hall", "", ""}));
    // Columns 5, 7, 9 and 11 show the labels of slots 1 to 4, and 6, 10 and 12 the raw codes of
    // slots 1, 3 and 4. S0, the removed S5 and S250 give an empty label, while their codes stay.
    EXPECT_EQ(ListColumn(5), (QStringList{SequenceLabel(3), "", SequenceLabel(7)}));
    EXPECT_EQ(ListColumn(6), (QStringList{"S3", "S0", "S7"}));
    EXPECT_EQ(ListColumn(7), (QStringList{"", SequenceLabel(3), ""}));
    EXPECT_EQ(ListColumn(9), (QStringList{"", SequenceLabel(9), ""}));
    EXPECT_EQ(ListColumn(10), (QStringList{"S5", "S9", "S0"}));
    EXPECT_EQ(ListColumn(11), (QStringList{"", "", ""}));
    EXPECT_EQ(ListColumn(12), (QStringList{"S250", "S0", "S0"}));
    EXPECT_TRUE(SequenceLabel(3).endsWith(QLatin1String("#S3")));
    // hidden and visible columns, the Chinese-free headers
    EXPECT_EQ(view->list->columnWidth(SQ_NO), 0);
    EXPECT_EQ(view->list->columnWidth(SQ_BUS), 0);
    EXPECT_EQ(view->list->columnWidth(6), 0);
    EXPECT_GT(view->list->columnWidth(SQ_ID), 0);
    EXPECT_GT(view->list->columnWidth(11), 0);
    EXPECT_EQ(view->list->GetColumnHeading(SQ_NAME), QStringLiteral("Name"));
    EXPECT_FALSE(view->list->model()->headerData(SQ_NAME, Qt::Horizontal, Qt::DecorationRole).isNull());

    // Loading sets the flag on each controller with a row and clears it elsewhere, as on bus 4
    // master 4, which was set before the load.
    EXPECT_TRUE(Flag(0, 1) && Flag(0, 2) && Flag(1, 0));
    EXPECT_FALSE(Flag(4, 4));
    EXPECT_FALSE(Flag(0, 3));
    // the Chinese headers
    g_chineseUi = 1;
    // Built after g_chineseUi is set, this second view gets Chinese headings, while ID stays as it
    // is.
    CSquCtrlView chinese;
    chinese.OnInitialUpdate();
    EXPECT_EQ(chinese.list->GetColumnHeading(SQ_NAME), QStringLiteral("名称"));
    EXPECT_EQ(chinese.list->GetColumnHeading(11), QStringLiteral("时序4"));
    EXPECT_EQ(chinese.list->GetColumnHeading(SQ_ID), QStringLiteral("ID"));
}

TEST_F(SequenceTest, TwoRowsOfOneControllerShareAFlagAndOutOfRangeSetsNone)
{
    // Two rows name B0M1 and a third names bus 40; all three rows load.
    AddController(QStringLiteral("B0M1"), 0, 1, {"S3", "S0", "S0", "S0"});
    AddController(QStringLiteral("B0M1"), 0, 1, {"S7", "S0", "S0", "S0"});
    AddController(QStringLiteral("B40M1"), 40, 1, {"S7", "S0", "S0", "S0"});
    MakeView();
    ASSERT_EQ(view->list->GetItemCount(), 3);
    EXPECT_TRUE(Flag(0, 1));
    SelectRows({0});
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    platform::QueueMessageBoxAnswer(platform::MbAnswer::No);
    // Deleting one of B0M1's two rows clears the shared flag although the other row remains. No to
    // the second question sends nothing.
    view->OnDeleteSequence();
    EXPECT_EQ(view->list->GetItemCount(), 2);
    EXPECT_FALSE(Flag(0, 1));
    EXPECT_TRUE(link->Sent().empty());
}

TEST_F(SequenceTest, RunCommandsSendTheirFramesAndLines)
{
    AddController(QStringLiteral("B0M1"), 0, 1, {"S3", "S0", "S0", "S0"});
    MakeView();
    // Each run of 0x16 gets a Y reply, so every worker ends on the answer and appends OK.
    link->Answer(0x16, {'Y'});
    struct Case {
        int slot, mode;
        std::vector<std::uint8_t> data;
        const char* line;
    };
    // Mode 0 logs OFF, mode 1 ON with (Loop), and mode 2 ON without the trailing dots. The third
    // byte is 2 for OFF and 3 for ON; slot 4 in mode 2 carries 14 where the others carry the slot
    // number.
    const Case cases[] = {
        {2, 0, {255, 0, 2, 0, 2, 0}, "B0M1>OFF sequence2..."},
        {4, 2, {255, 0, 3, 0, 14, 0}, "B0M1>ON sequence4"},
        {3, 1, {255, 0, 3, 0, 3, 0}, "B0M1>ON sequence3(Loop)..."},
    };
    for (const Case& c : cases) {
        link->ClearSent();
        SelectRows({0});
        view->OnRun(c.slot, c.mode);
        ASSERT_TRUE(WorkerEnds());
        const auto sent = link->Sent();
        ASSERT_EQ(sent.size(), 1u) << c.line;
        // Apart from payload and log, every frame has the same command, request kind, bus,
        // destination, source, purpose and the current timeout.
        EXPECT_EQ(sent[0].command, 0x16);
        EXPECT_EQ(sent[0].requestKind, 0x16);
        EXPECT_EQ(sent[0].bus, 0);
        EXPECT_EQ(sent[0].destination, B0M1);
        EXPECT_EQ(sent[0].source, 0x3F70u);
        EXPECT_EQ(sent[0].purpose, PURPOSE_SEQUENCE_VIEW);
        EXPECT_EQ(sent[0].timeoutMs, g_comTimeout.load());
        EXPECT_EQ(sent[0].data, c.data) << c.line;
        EXPECT_EQ(sent[0].log, c.line);
    }
    const auto lines = AppendedLines();
    // One OK line per run, appended with newLine 0 and back 1; the failures in the query test use
    // back 12.
    ASSERT_EQ(lines.size(), 3u);
    for (const auto& a : lines) {
        EXPECT_EQ(a.line, QStringLiteral("OK."));
        EXPECT_EQ(a.newLine, 0);
        EXPECT_EQ(a.back, 1);
    }
}

TEST_F(SequenceTest, SelectedRowsGoInListOrderOneAtATime)
{
    AddController(QStringLiteral("B0M1"), 0, 1, {"S3", "S0", "S0", "S0"});
    AddController(QStringLiteral("B0M2"), 0, 2, {"S3", "S0", "S0", "S0"});
    AddController(QStringLiteral("B0M3"), 0, 3, {"S3", "S0", "S0", "S0"});
    MakeView();
    // Though selected as rows 2 then 0, the frames go to B0M1 then B0M3 in list order.
    SelectRows({2, 0});
    view->OnRun(1, 1);
    ASSERT_TRUE(SentCount(1));
    EXPECT_EQ(link->Sent().size(), 1u);  // the next row waits for the answer or the time-out
    EXPECT_EQ(link->Expire(), 1);        // a silent device: the worker moves on at its time-out
    ASSERT_TRUE(SentCount(2));
    // The second controller is silent too; its expiry lets the worker end.
    EXPECT_EQ(link->Expire(), 1);
    ASSERT_TRUE(WorkerEnds());
    const auto sent = link->Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].destination, B0M1);
    EXPECT_EQ(sent[1].destination, B0M3);
    EXPECT_TRUE(AppendedLines().empty());  // the link itself writes "Timeout."
}

TEST_F(SequenceTest, QueryRepliesGiveTheirSlotTexts)
{
    AddController(QStringLiteral("B0M1"), 0, 1, {"S3", "S0", "S0", "S0"});
    MakeView();
    struct Case {
        std::vector<std::uint8_t> reply;
        const char* text;
        int back;
    };
    const Case cases[] = {
        {{'Y', 10, 4, 1, 20, 20, 0, 5, 1, 0, 7, 2, 1},
         "OK.Sequence 1Space 10,Available 4,State = ON; Sequence 2Space 20,Available 20,State = OFF; "
         "Sequence 3Space 5,Available 1,State = OFF; Sequence 4Space 7,Available 2,State = ON; ",
         1},
        {{'Y', 1, 2, 0, 3, 4, 9}, "OK.Sequence 1Space 1,Available 2,State = OFF; Sequence 2Space 3,Available 4,State = ON; ", 1},
        {{'Y', 1, 2}, "Failure.", 12},
        {{'N', 1, 2, 3}, "Failure.", 12},
    };
    for (const Case& c : cases) {
        link->Answer(0x13, c.reply);
        link->ClearSent();
        SelectRows({0});
        view->OnQuery();
        ASSERT_TRUE(WorkerEnds());
        ASSERT_EQ(link->Sent().size(), 1u);
        // The query payload is the single byte 0.
        EXPECT_EQ(link->Sent()[0].data, (std::vector<std::uint8_t>{0}));
        EXPECT_EQ(link->Sent()[0].log, "B0M1>Query sequence table status...");
        ASSERT_FALSE(AppendedLines().empty());
        EXPECT_EQ(AppendedLines().back().line, QString::fromLatin1(c.text));
        EXPECT_EQ(AppendedLines().back().back, c.back);
    }
}

TEST_F(SequenceTest, RepliesFromOtherDevicesAreIgnored)
{
    AddController(QStringLiteral("B0M1"), 0, 1, {"S3", "S0", "S0", "S0"});
    MakeView();
    g_comTimeout = 100;  // the worker goes on after its own wait of 2 T
    SelectRows({0});
    view->OnRun(1, 0);
    ASSERT_TRUE(SentCount(1));
    // The fake link accepts Y answers from B0M2 and from destination (40 << 8) | 1, but the view
    // ignores them: no line is appended and the worker ends only after its own wait.
    EXPECT_TRUE(link->Deliver(PURPOSE_SEQUENCE_VIEW, 0x16, {'Y'}, B0M2));
    EXPECT_TRUE(link->Deliver(PURPOSE_SEQUENCE_VIEW, 0x16, {'Y'}, (40u << 8) | 1));
    ASSERT_TRUE(WorkerEnds());
    EXPECT_TRUE(AppendedLines().empty());
    EXPECT_EQ(link->Sent().size(), 1u);
}

TEST_F(SequenceTest, AnEmptyListSendsNothing)
{
    MakeView();
    // With no rows both commands end without sending, and command32986 is disabled in the menu.
    view->OnRun(1, 1);
    ASSERT_TRUE(WorkerEnds());
    view->OnQuery();
    ASSERT_TRUE(WorkerEnds());
    EXPECT_TRUE(link->Sent().empty());
    EXPECT_FALSE(MenuStates(view->BuildContextMenu())[QStringLiteral("command32986")]);
}

TEST_F(SequenceTest, ACommandWhileAWorkerRunsStopsItFirst)
{
    AddController(QStringLiteral("B0M1"), 0, 1, {"S3", "S0", "S0", "S0"});
    AddController(QStringLiteral("B0M2"), 0, 2, {"S3", "S0", "S0", "S0"});
    MakeView();
    SelectRows({0, 1});
    // The first worker sends to B0M1 and waits unanswered; the second OnRun replaces it and covers
    // both selected rows with slot 2 in loop mode.
    view->OnRun(1, 0);
    ASSERT_TRUE(SentCount(1));
    // Replies are armed only now, so only the second worker is answered.
    link->Answer(0x16, {'Y'});
    view->OnRun(2, 1);  // the first worker ends without visiting B0M2
    ASSERT_TRUE(WorkerEnds());
    const auto sent = link->Sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].log, "B0M1>OFF sequence1...");
    EXPECT_EQ(sent[1].log, "B0M1>ON sequence2(Loop)...");
    EXPECT_EQ(sent[2].log, "B0M2>ON sequence2(Loop)...");
}

TEST_F(SequenceTest, DeleteWithoutClearingRemovesAtOnce)
{
    AddController(QStringLiteral("B0M1"), 0, 1, {"S3", "S0", "S0", "S0"});
    AddController(QStringLiteral("B0M2"), 0, 2, {"S7", "S0", "S0", "S0"});
    AddController(QStringLiteral("B0M3"), 0, 3, {"S9", "S0", "S0", "S0"});
    MakeView();
    // Yes to the confirmation and No to clearing the controller: both selected rows leave the list
    // and the table at once, their flags clear, B0M2 keeps its flag, and no frame is sent.
    SelectRows({0, 2});
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    platform::QueueMessageBoxAnswer(platform::MbAnswer::No);
    view->OnDeleteSequence();
    const auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Are you sure to delete?"));
    EXPECT_EQ(boxes[1].text, QStringLiteral("Also delete the sequence information in the controller?"));
    for (const auto& b : boxes) {
        EXPECT_EQ(b.icon, platform::MbIcon::Warning);
        EXPECT_EQ(b.buttons, platform::MbButtons::YesNo);
        EXPECT_EQ(b.caption, platform::DefaultCaption());
    }
    EXPECT_EQ(ListColumn(SQ_ID), (QStringList{"B0M2"}));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT group_concat(CtrId) FROM SequenceCtrlTab")), QStringLiteral("B0M2"));
    EXPECT_FALSE(Flag(0, 1));
    EXPECT_TRUE(Flag(0, 2));
    EXPECT_FALSE(Flag(0, 3));
    EXPECT_TRUE(link->Sent().empty());
    // "No" at the first question: nothing
    SelectRows({0});
    platform::QueueMessageBoxAnswer(platform::MbAnswer::No);
    view->OnDeleteSequence();
    EXPECT_EQ(view->list->GetItemCount(), 1);
}

TEST_F(SequenceTest, AFailedSecondDeleteOfALocalRemovalChangesNothing)
{
    AddController(QStringLiteral("B0M1"), 0, 1, {"S3", "S0", "S0", "S0"});
    AddController(QStringLiteral("B0M2"), 0, 2, {"S7", "S0", "S0", "S0"});
    MakeView();
    // Only B0M2's delete is made to fail, yet table, list and both flags stay unchanged: the
    // removal of the selected rows is all or nothing.
    FailOn(QStringLiteral("DELETE"), QStringLiteral("SequenceCtrlTab"), QStringLiteral("old.CtrId='B0M2'"));
    const QString before = TableSnapshot(QStringLiteral("SequenceCtrlTab"));
    SelectRows({0, 1});
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    platform::QueueMessageBoxAnswer(platform::MbAnswer::No);
    view->OnDeleteSequence();
    EXPECT_EQ(TableSnapshot(QStringLiteral("SequenceCtrlTab")), before);
    EXPECT_EQ(ListColumn(SQ_ID), (QStringList{"B0M1", "B0M2"}));
    EXPECT_TRUE(Flag(0, 1) && Flag(0, 2));
}

TEST_F(SequenceTest, ClearingInTheControllerRemovesOnItsAnswer)
{
    AddController(QStringLiteral("B0M1"), 0, 1, {"S3", "S0", "S0", "S0"});
    AddController(QStringLiteral("B0M2"), 0, 2, {"S7", "S0", "S0", "S0"});
    Present(0, 1, 0xB1, QStringLiteral("Hall#M1"));
    SetBusItemText(0, QStringLiteral("Bus 0#B0"));
    MakeView();
    struct Case {
        std::optional<std::vector<std::uint8_t>> answer;  // none: silent
        bool removed;
        const char* text;
    };
    // The cases run in turn on the same row: an N answer and a silent controller both keep B0M1,
    // and only a Y answer removes it, printing its second byte as the maximum.
    const Case cases[] = {
        {std::vector<std::uint8_t>{'N', 20}, false, "Failure."},
        {std::nullopt, false, nullptr},
        {std::vector<std::uint8_t>{'Y', 20}, true, "OK. The maximum=20."},
    };
    for (const Case& c : cases) {
        if (c.answer)
            link->Answer(0x11, *c.answer);
        else
            link->Silence(0x11);
        link->ClearSent();
        SelectRows({0});
        platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
        // The second Yes asks for clearing in the controller, which sends 0x11 with payload 0 and
        // removes the row only on a Y answer.
        platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
        view->OnDeleteSequence();
        if (!c.answer) {
            // The silent case needs Expire because the raised timeout never runs out during the
            // test.
            ASSERT_TRUE(SentCount(1));
            EXPECT_EQ(link->Expire(), 1);
        }
        ASSERT_TRUE(WorkerEnds());
        ASSERT_EQ(link->Sent().size(), 1u);
        EXPECT_EQ(link->Sent()[0].command, 0x11);
        EXPECT_EQ(link->Sent()[0].data, (std::vector<std::uint8_t>{0}));
        EXPECT_EQ(link->Sent()[0].log, "B0M1>Clear all sequence ...");
        EXPECT_EQ(ListColumn(SQ_ID).contains(QStringLiteral("B0M1")), !c.removed);
        EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM SequenceCtrlTab WHERE CtrId='B0M1'")),
                  c.removed ? QStringLiteral("0") : QStringLiteral("1"));
        EXPECT_EQ(Flag(0, 1), !c.removed);
        EXPECT_TRUE(view->list->GetSelectedRows().isEmpty());  // deselected whatever the answer
        if (c.text)
            EXPECT_EQ(AppendedLines().back().line, QString::fromLatin1(c.text));
    }
    EXPECT_EQ(ListColumn(SQ_ID), (QStringList{"B0M2"}));
    // the cleared controller is offered again by the slot dialog
    CSquCtrlSet dialog(view.get());
    ASSERT_TRUE(dialog.Prepare());
    ASSERT_EQ(dialog.rootItem->childCount(), 1);
    ASSERT_EQ(dialog.rootItem->child(0)->childCount(), 1);
    EXPECT_EQ(dialog.rootItem->child(0)->child(0)->text(0), QStringLiteral("Hall#M1"));
}

TEST_F(SequenceTest, AReloadWhileTheClearWaitsRemovesOnlyTheClearedController)
{
    AddController(QStringLiteral("B0M1"), 0, 1, {"S3", "S0", "S0", "S0"});
    AddController(QStringLiteral("B0M2"), 0, 2, {"S7", "S0", "S0", "S0"});
    AddController(QStringLiteral("B0M3"), 0, 3, {"S9", "S0", "S0", "S0"});
    MakeView();
    SelectRows({1});
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    view->OnDeleteSequence();
    ASSERT_TRUE(SentCount(1));
    // The clear goes to B0M2, the controller on row 1 when the command ran.
    EXPECT_EQ(link->Sent()[0].destination, B0M2);
    // B0M1 goes meanwhile: row 1 now names B0M3
    Exec(QStringLiteral("DELETE FROM SequenceCtrlTab WHERE CtrId='B0M1'"));
    // After the reload row 1 holds B0M3, yet B0M2's answer removes B0M2: removal follows the
    // answering controller, not the row index.
    view->Reload();
    ASSERT_EQ(ListColumn(SQ_ID), (QStringList{"B0M2", "B0M3"}));
    EXPECT_TRUE(link->Deliver(PURPOSE_SEQUENCE_VIEW, 0x11, {'Y', 8}, B0M2));
    ASSERT_TRUE(WorkerEnds());
    EXPECT_EQ(ListColumn(SQ_ID), (QStringList{"B0M3"}));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT group_concat(CtrId) FROM SequenceCtrlTab")), QStringLiteral("B0M3"));
    EXPECT_FALSE(Flag(0, 2));
    EXPECT_TRUE(Flag(0, 3));
    EXPECT_EQ(AppendedLines().back().line, QStringLiteral("OK. The maximum=8."));
}

TEST_F(SequenceTest, AnOperatorMayRunButNotAddOrDelete)
{
    AddController(QStringLiteral("B0M1"), 0, 1, {"S3", "S0", "S0", "S0"});
    MakeView();
    // The operator rights of the test's name; 0 restores them near the end.
    Login().userRights = 1;
    auto states = MenuStates(view->BuildContextMenu());
    EXPECT_FALSE(states[QStringLiteral("command32985")]);
    EXPECT_FALSE(states[QStringLiteral("command32986")]);
    // Of the 15 named actions, these eight stay enabled and the two above are disabled.
    for (int id : {33140, 33028, 33031, 33032, 33037, 33039, 33033, 33036})
        EXPECT_TRUE(states[QStringLiteral("command%1").arg(id)]) << id;
    EXPECT_EQ(states.size(), 15u);

    bool dialogRan = false;
    CSquCtrlView::SlotDialogRunner() = [&dialogRan](CSquCtrlView*) { dialogRan = true; };
    const QString refusal = QStringLiteral("No operation privileges, please to administrator login.");
    // Add, a double-click on the row and Delete each show the refusal with caption Warning; the
    // runner never runs and the row stays.
    view->OnAddSequence();
    view->show();
    const QPoint onTheRow = view->list->visualRect(view->list->model()->index(0, 1)).center();
    QTest::mouseDClick(view->list->viewport(), Qt::LeftButton, {}, onTheRow);
    SelectRows({0});
    view->OnDeleteSequence();
    const auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    for (const auto& b : boxes) {
        EXPECT_EQ(b.text, refusal);
        EXPECT_EQ(b.caption, QStringLiteral("Warning"));
    }
    EXPECT_FALSE(dialogRan);
    EXPECT_EQ(view->list->GetItemCount(), 1);

    // Run and query are still allowed: one frame each goes out.
    link->Answer(0x16, {'Y'});
    link->Answer(0x13, {'Y', 1, 1, 1});
    view->OnRun(1, 1);
    ASSERT_TRUE(WorkerEnds());
    view->OnQuery();
    ASSERT_TRUE(WorkerEnds());
    EXPECT_EQ(link->Sent().size(), 2u);

    Login().userRights = 0;
    // Back at rights 0, the same double-click reaches SlotDialogRunner.
    QTest::mouseDClick(view->list->viewport(), Qt::LeftButton, {}, onTheRow);
    EXPECT_TRUE(dialogRan);
}

TEST_F(SequenceTest, PrintPagesAndTitle)
{
    // A page holds 34 rows: page 1 of 35 rows lists rows 0 to 33, and page 2 only row 34.
    EXPECT_EQ(sequence::PrintRowsOfPage(2, 35), (QVector<int>{34}));
    EXPECT_EQ(sequence::PrintRowsOfPage(1, 35).size(), 34);
    EXPECT_EQ(sequence::PrintRowsOfPage(1, 35).front(), 0);
    MakeView();
    pane->tree->setCurrentItem(pane->sequenceRoot);
    // The title is the sequence root's text while that root is current in the pane's tree, and
    // empty with no current item.
    EXPECT_EQ(sequence::PrintTitle(), pane->SequenceRootText());
    pane->tree->setCurrentItem(nullptr);
    EXPECT_EQ(sequence::PrintTitle(), QString());
    // The print registry finds this view's list as the source for PRINT_VIEW_SEQUENCE.
    const std::optional<PrintSource> source = FindPrintSource(PRINT_VIEW_SEQUENCE);
    ASSERT_TRUE(source.has_value());
    EXPECT_EQ(source->listWindow, view->list);
}

TEST_F(SequenceTest, TargetsOfRowIds)
{
    struct Case {
        const char* id;
        DeviceTarget target;
    };
    // B<bus>, then optional M<master> and A<slave>, pick the bus, master or slave level. Hall and
    // an empty ID both target all buses with master 127 at the all-devices level.
    const Case cases[] = {
        {"B0M1", {0, 1, SLAVE_NONE, DEVICE_LEVEL_MASTER}},
        {"B3M12A5", {3, 12, 5, DEVICE_LEVEL_SLAVE}},
        {"B7", {7, DEVICE_BUS_CONTROLLER, SLAVE_NONE, DEVICE_LEVEL_BUS}},
        {"Hall", {TARGET_ALL_BUSES, 127, SLAVE_NONE, DEVICE_LEVEL_ALL}},
        {"", {TARGET_ALL_BUSES, 127, SLAVE_NONE, DEVICE_LEVEL_ALL}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sequence::TargetOfId(QString::fromLatin1(c.id)), c.target) << c.id;
    // The digits after S give the number; S alone, an empty string and a non-digit tail give 0.
    EXPECT_EQ(sequence::SlotNumber(QStringLiteral("S12")), 12);
    EXPECT_EQ(sequence::SlotNumber(QStringLiteral("S")), 0);
    EXPECT_EQ(sequence::SlotNumber(QString()), 0);
    EXPECT_EQ(sequence::SlotNumber(QStringLiteral("Sx")), 0);
}

TEST_F(SequenceTest, ThirtyFiveRowsPrintTwoPages)
{
    // 32 controllers on bus 0 and 3 on bus 1 make 35 rows, one more than a page.
    for (int m = 0; m < 32; ++m)
        AddController(QStringLiteral("B0M%1").arg(m), 0, m, {"S3", "S0", "S0", "S0"});
    for (int m = 0; m < 3; ++m)
        AddController(QStringLiteral("B1M%1").arg(m), 1, m, {"S7", "S0", "S0", "S0"});
    MakeView();
    ASSERT_EQ(view->list->GetItemCount(), 35);
    pane->tree->setCurrentItem(pane->sequenceRoot);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sequences.pdf"));
    {
        // The block ends before the file is read, so the printer and the PrintDc are gone first.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setPageOrientation(QPageLayout::Landscape);
        PrintDc dc(&printer);
        PrintInfo info;
        info.rowCount = 35;
        // The page rule above gives 2 pages for 35 rows, and both are requested.
        info.pageCount = PrintPageCountForRows(35);
        info.fromPage = 1;
        info.toPage = info.pageCount;
        info.printing = 1;
        info.listWindow = view->list;
        PrintSequences(dc, info);
    }
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // Two page objects in the PDF, and no box was shown while printing.
    EXPECT_EQ(pdf.readAll().count("/Type /Page\n"), 2);
    EXPECT_TRUE(dbtest::TakeBoxTexts().empty());
}

TEST_F(SequenceTest, TheMenuByMouseSelectsTheAnchorRowElseRowZero)
{
    AddController(QStringLiteral("B0M1"), 0, 1, {"S3", "S0", "S0", "S0"});
    AddController(QStringLiteral("B0M2"), 0, 2, {"S7", "S0", "S0", "S0"});
    MakeView();
    QStringList shown;
    // A zero-delay timer, queued before each OnContextMenu, records the active popup's name and
    // closes it, so the call can return.
    auto closeMenu = [&shown] {
        QTimer::singleShot(0, [&shown] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                shown << menu->objectName();
                menu->close();
            }
        });
    };
    view->list->clearSelection();
    closeMenu();
    // By mouse with nothing selected, row 0 becomes selected.
    view->OnContextMenu(QPoint(10, 10), true);
    EXPECT_EQ(view->list->GetSelectedRows(), (QVector<int>{0}));
    view->list->clearSelection();
    // With a selection mark on row 1 but no selection, the mouse menu selects the marked row.
    view->list->SetSelectionMark(1);
    closeMenu();
    view->OnContextMenu(QPoint(10, 10), true);
    EXPECT_EQ(view->list->GetSelectedRows(), (QVector<int>{1}));
    view->list->clearSelection();
    closeMenu();
    view->OnContextMenu(QPoint(10, 10), false);  // the keyboard: the selection stays
    EXPECT_TRUE(view->list->GetSelectedRows().isEmpty());
    // All three calls show the same menu.
    EXPECT_EQ(shown, (QStringList{"menu492", "menu492", "menu492"}));
}

// A double-click anywhere on the list, on a row or below the rows, runs Add: the slot dialog
// for an administrator, the privilege message for an operator.
TEST_F(SequenceTest, ADoubleClickOnTheListRunsAdd)
{
    AddController(QStringLiteral("B0M1"), 0, 1, {"S3", "S0", "S0", "S0"});
    Present(0, 1, 0xB1, QStringLiteral("Lobby"));
    MakeView();
    view->resize(600, 300);
    view->show();
    ASSERT_EQ(view->list->GetItemCount(), 1);
    CSquCtrlView::SlotDialogRunner() = [](CSquCtrlView* v) {  // the program's runner
        CSquCtrlSet dialog(v);
        if (dialog.Prepare())
            dialog.exec();
    };
    QWidget* viewport = view->list->viewport();
    const QRect row = view->list->visualRect(view->list->model()->index(0, 1));
    const QPoint onTheRow = row.center();
    // 60 pixels below the only row falls on the empty part of the viewport.
    const QPoint belowTheRows(row.center().x(), row.bottom() + 60);
    struct Case {
        const char* what;
        int rights;
        QPoint at;
        bool dialog;
    };
    const Case cases[] = {
        {"administrator, on a row", 0, onTheRow, true},
        {"administrator, below the rows", 0, belowTheRows, true},
        {"operator, on a row", 1, onTheRow, false},
        {"operator, below the rows", 1, belowTheRows, false},
    };
    const QString refusal = QStringLiteral("No operation privileges, please to administrator login.");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Login().userRights = static_cast<std::uint8_t>(c.rights);
        // Boxes from earlier cases are dropped, so each case sees only its own.
        platform::TakeShownMessageBoxes();
        int dialogs = 0;
        // If Add opens the dialog, this timer fires inside its modal loop, counts it and rejects
        // it. Otherwise it fires during qWait and counts nothing.
        QTimer::singleShot(0, [&dialogs] {
            if (auto* slot = qobject_cast<CSquCtrlSet*>(QApplication::activeModalWidget())) {
                ++dialogs;
                slot->reject();
            }
        });
        // A single click precedes the double-click, as with a real user's clicks.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, c.at);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, c.at);
        QTest::qWait(1);
        EXPECT_EQ(dialogs, c.dialog ? 1 : 0);
        const auto boxes = platform::TakeShownMessageBoxes();
        if (c.dialog) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, refusal);
            EXPECT_EQ(boxes[0].caption, QStringLiteral("Warning"));
        }
    }
    // Rights go back to 0 after the last operator case.
    Login().userRights = 0;
}
