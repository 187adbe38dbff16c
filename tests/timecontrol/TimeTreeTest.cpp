// The time tree pane: the tree from the database, the menu's enable rules, rename, add,
// remove, and changes that the database refuses.
#include "TimeFixture.h"

#include "platform/Language.h"

using timetables::SEQUENCE_TABLES_MAX;

class TimeTreeTest : public TimeTest {
protected:
    // T2 is named Office, and the sequence tables are stored in the order S3, S1, S2 with S1
    // unnamed. Mask 7 marks sequence numbers 1..3 as in use, matching the three tables.
    void SetUp() override
    {
        TimeTest::SetUp();
        Exec(QStringLiteral("UPDATE TimeNameTab SET TimeName=? WHERE TID='T2'"), {QStringLiteral("Office")});
        // Stored out of TimeId order on purpose.
        AddTable(QStringLiteral("S3"), 3, QStringLiteral("Corridor"));
        AddTable(QStringLiteral("S1"), 1, std::nullopt);
        AddTable(QStringLiteral("S2"), 2, QStringLiteral("Sequence"));
        Exec(QStringLiteral("INSERT INTO SequenceNumTab (SeqNum, SeqNumBit) VALUES (0, 7)"));
    }
    // Selects the label, then maps each context-menu command name to whether it is enabled.
    std::map<QString, bool> MenuAt(const QString& text)
    {
        Select(text);
        return States(pane->BuildContextMenu());
    }
};

TEST_F(TimeTreeTest, TreeFromTheDatabase)
{
    MakePane();
    // The tree has exactly two roots, timing first, then sequence.
    ASSERT_EQ(pane->tree->topLevelItemCount(), 2);
    EXPECT_EQ(pane->timingRoot->text(0), QStringLiteral("TimingControl"));
    EXPECT_EQ(pane->sequenceRoot->text(0), QStringLiteral("SequenceControl"));
    // A label is the stored name, then "#" and the id. A table with no name gets the default
    // "Timing " or "Sequence " with its trailing space. S2's stored "Sequence" therefore shows
    // without the space.
    EXPECT_EQ(Children(pane->timingRoot),
              (QStringList{"Timing #T1", "Office#T2", "Timing #T3", "Timing #T4", "Timing #T5", "Timing #T6", "Timing #T7"}));
    // Children appear in TimeId order (1, 2, 3), not in the order the rows were inserted.
    EXPECT_EQ(Children(pane->sequenceRoot), (QStringList{"Sequence #S1", "Sequence#S2", "Corridor#S3"}));
    EXPECT_TRUE(pane->timingRoot->isExpanded());
    EXPECT_FALSE(pane->sequenceRoot->isExpanded());
    EXPECT_EQ(pane->tree->currentItem(), pane->timingRoot);
    EXPECT_EQ(pane->currentTableId, QStringLiteral("TimingControl"));
    // sequenceItems is indexed by sequence number: slot 3 holds the third child, and slot 4 stays
    // null because no S4 exists.
    EXPECT_EQ(pane->sequenceItems[3], pane->sequenceRoot->child(2));
    EXPECT_EQ(pane->sequenceItems[4], nullptr);
    EXPECT_EQ(pane->tree->GetControlId(), 6);

    Select(QStringLiteral("Corridor#S3"));
    EXPECT_EQ(pane->GetSelectedTableId(), QStringLiteral("S3"));
    pane->tree->setCurrentItem(nullptr);
    EXPECT_EQ(pane->GetSelectedTableId(), QStringLiteral("S3"));  // unchanged without a selection
}

TEST_F(TimeTreeTest, ChineseRoots)
{
    // The Chinese flag and translator are active only while the pane is built; the labels created
    // then keep their Chinese texts after the translator is switched off.
    g_chineseUi = 1;
    platform::SetChineseTranslator(true);
    MakePane();
    platform::SetChineseTranslator(false);
    // With the timing root current, currentTableId holds the root's own label.
    EXPECT_EQ(pane->currentTableId, QStringLiteral("定时控制"));
    EXPECT_EQ(pane->sequenceRoot->text(0), QStringLiteral("时序控制"));
    EXPECT_EQ(pane->timingRoot->child(0)->text(0), QStringLiteral("定时表#T1"));
}

TEST_F(TimeTreeTest, MenuStates)
{
    MakePane();
    const QString edit = QStringLiteral("command32938"), add = QStringLiteral("command32972"),
                  remove = QStringLiteral("command32974"), send = QStringLiteral("command32962");
    using States = std::map<QString, bool>;
    // Rules shown here: the sequence root allows only add; the timing root allows only send; a
    // timing table allows edit and send; a sequence table allows edit, remove and send; no
    // selection allows nothing.
    EXPECT_EQ(MenuAt(QStringLiteral("SequenceControl")), (States{{edit, false}, {add, true}, {remove, false}, {send, false}}));
    EXPECT_EQ(MenuAt(QStringLiteral("TimingControl")), (States{{edit, false}, {add, false}, {remove, false}, {send, true}}));
    EXPECT_EQ(MenuAt(QStringLiteral("Office#T2")), (States{{edit, true}, {add, false}, {remove, false}, {send, true}}));
    EXPECT_EQ(MenuAt(QStringLiteral("Corridor#S3")), (States{{edit, true}, {add, false}, {remove, true}, {send, true}}));
    pane->tree->setCurrentItem(nullptr);
    EXPECT_EQ(TimeTest::States(pane->BuildContextMenu()), (States{{edit, false}, {add, false}, {remove, false}, {send, false}}));

    // With userRights 1, the operator case, every command is disabled whatever is selected.
    Login().userRights = 1;
    for (const char* label : {"SequenceControl", "TimingControl", "Office#T2", "Corridor#S3"}) {
        SCOPED_TRACE(label);
        EXPECT_EQ(MenuAt(QString::fromUtf8(label)),
                  (States{{edit, false}, {add, false}, {remove, false}, {send, false}}));
    }
}

TEST_F(TimeTreeTest, OperatorIsRefusedByEveryHandler)
{
    MakePane();
    int editorRuns = 0, downloads = 0;
    timeShell.nameEdit = [&](int, const QString&, const QString&) {
        ++editorRuns;
        return std::optional<QString>(QStringLiteral("X"));
    };
    timeShell.download = [&](CTimeDownload*&) { ++downloads; };
    Login().userRights = 1;
    const QString before = DbSnapshot();
    struct Case {
        const char* label;
        std::function<void()> run;
    };
    const std::vector<Case> cases = {
        {"Corridor#S3", [&] { pane->OnEditTable(); }},
        {"SequenceControl", [&] { pane->OnAddSequence(); }},
        {"Corridor#S3", [&] { pane->OnDeleteSequence(); }},
        {"Office#T2", [&] { pane->OnSendToDevice(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Select(QString::fromUtf8(c.label));
        // Yes is queued so that a handler reaching its confirmation would go on; the refusal text
        // and the unchanged database show each handler stops before asking.
        platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
        c.run();
        EXPECT_EQ(dbtest::TakeBoxTexts(),
                  std::vector<QString>{QStringLiteral("No operation privileges, please to administrator login.")});
    }
    EXPECT_EQ(editorRuns, 0);
    EXPECT_EQ(downloads, 0);
    // The whole database is compared, so no handler writes anything before refusing.
    EXPECT_EQ(DbSnapshot(), before);
}

TEST_F(TimeTreeTest, RemoveNeverActsOnATimingLabel)
{
    MakePane();
    Select(QStringLiteral("Timing #T3"));
    const QString before = DbSnapshot();
    // Even with Yes queued, remove leaves the database unchanged when a timing table is selected,
    // and the sequence tables stay in the tree.
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    pane->OnDeleteSequence();
    EXPECT_EQ(DbSnapshot(), before);
    EXPECT_NE(Find(QStringLiteral("Corridor#S3")), nullptr);
}

TEST_F(TimeTreeTest, AddTakesTheLowestFreeNumber)
{
    MakePane();
    Select(QStringLiteral("Sequence#S2"));
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    // Removing S2 frees number 2, so mask 7 becomes 5 and 2 is the lowest free number.
    pane->OnDeleteSequence();
    EXPECT_EQ(Children(pane->sequenceRoot), (QStringList{"Sequence #S1", "Corridor#S3"}));
    EXPECT_EQ(pane->sequenceItems[2], nullptr);

    Select(QStringLiteral("SequenceControl"));
    pane->OnAddSequence();
    // The new item is appended after Corridor#S3 rather than sorted, and it fills the slot that
    // removal cleared.
    EXPECT_EQ(Children(pane->sequenceRoot), (QStringList{"Sequence #S1", "Corridor#S3", "Sequence #S2"}));
    EXPECT_EQ(pane->sequenceItems[2], pane->sequenceRoot->child(2));
    EXPECT_TRUE(pane->sequenceRoot->isExpanded());
    EXPECT_EQ(pane->tree->currentItem(), pane->sequenceRoot);  // the new item is not selected
    // The new row stores the name without a space, number 2 as TimeId, and type S.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT TimeName || '|' || TimeId || '|' || TimeType FROM TimeNameTab WHERE TID='S2'")),
              QStringLiteral("Sequence|2|S"));
    // Adding number 2 sets its bit again, so the mask is back to 7.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT SeqNumBit FROM SequenceNumTab WHERE SeqNum=0")), QStringLiteral("7"));

    // The next start rebuilds the tree in TimeId order from the stored name.
    MakePane();
    // A rebuild sorts by TimeId and shows the stored name, so the label changes from "Sequence
    // #S2" to "Sequence#S2".
    EXPECT_EQ(Children(pane->sequenceRoot), (QStringList{"Sequence #S1", "Sequence#S2", "Corridor#S3"}));
}

TEST_F(TimeTreeTest, AddWithAllNumbersInUse)
{
    Exec(QStringLiteral("DELETE FROM SequenceNumTab"));
    for (int g = 0; g < 12; ++g)
        Exec(QStringLiteral("INSERT INTO SequenceNumTab (SeqNum, SeqNumBit) VALUES (?, 65535)"), {g});
    // Groups 0..11 at 65535 and group 12 at 255 use every number from 1 to 200, so allocation
    // finds none.
    Exec(QStringLiteral("INSERT INTO SequenceNumTab (SeqNum, SeqNumBit) VALUES (12, 255)"));
    MakePane();
    const QString db = DbSnapshot(), tree = TreeSnapshot();
    Select(QStringLiteral("SequenceControl"));
    pane->OnAddSequence();
    EXPECT_EQ(dbtest::TakeBoxTexts(), std::vector<QString>{QStringLiteral("Failed ! Maximum only allow 200 tables.")});
    // A refused add leaves both the database and the tree exactly as they were.
    EXPECT_EQ(DbSnapshot(), db);
    EXPECT_EQ(TreeSnapshot(), tree);
}

TEST_F(TimeTreeTest, RemoveDeletesEntriesAndFreesTheNumberButKeepsSlots)
{
    AddEntry({QStringLiteral("S3"), QStringLiteral("1.0S"), 10});
    AddEntry({QStringLiteral("S3"), QStringLiteral("2.0S"), 20});
    const long long kept = AddEntry({QStringLiteral("S1"), QStringLiteral("1.0S"), 10});
    // A control row whose S1Set points at S3 checks that removing the table does not touch slots
    // that refer to it.
    Exec(QStringLiteral("INSERT INTO SequenceCtrlTab (CtrId, MasterId, BusId, S1Set) VALUES ('B0M1', 1, 0, 'S3')"));
    MakePane();
    Select(QStringLiteral("Corridor#S3"));
    // Answering No leaves the table; its confirmation box is still collected and counted below.
    platform::QueueMessageBoxAnswer(platform::MbAnswer::No);
    pane->OnDeleteSequence();
    EXPECT_NE(Find(QStringLiteral("Corridor#S3")), nullptr);  // No: nothing happens

    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    pane->OnDeleteSequence();
    // One confirmation per call: the first was answered No, the second Yes.
    EXPECT_EQ(dbtest::TakeBoxTexts(), (std::vector<QString>{QStringLiteral("Are you sure to delete!"),
                                                            QStringLiteral("Are you sure to delete!")}));
    EXPECT_EQ(Find(QStringLiteral("Corridor#S3")), nullptr);
    EXPECT_EQ(pane->sequenceItems[3], nullptr);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM TimeNameTab WHERE TID='S3'")), QStringLiteral("0"));
    // Only S3's entries are deleted; the S1 entry remains as the single id left.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT group_concat(ID) FROM TimeMsgTab")), QString::number(kept));
    // Number 3 is bit 2 of group 0, so freeing it turns mask 7 into 3.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT SeqNumBit FROM SequenceNumTab WHERE SeqNum=0")), QStringLiteral("3"));
    // The slot still names S3 after the table is gone.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT S1Set FROM SequenceCtrlTab")), QStringLiteral("S3"));
}

TEST_F(TimeTreeTest, RenameStoresWhatWasTypedOrLeavesTheLabel)
{
    MakePane();
    std::vector<std::tuple<int, QString, QString>> calls;
    std::optional<QString> answer;
    // The hook records every editor call; returning nullopt plays a cancel.
    timeShell.nameEdit = [&](int purpose, const QString& text, const QString& label) {
        calls.emplace_back(purpose, text, label);
        return answer;
    };
    Select(QStringLiteral("Office#T2"));
    answer = QStringLiteral("Büro \"Nord\" 'x' 东区");
    pane->OnEditTable();
    ASSERT_EQ(calls.size(), 1u);
    // The editor is called with purpose 185, the text "Edit" and the current label.
    EXPECT_EQ(calls[0], std::make_tuple(185, QStringLiteral("Edit"), QStringLiteral("Office#T2")));
    // The label is the typed name plus "#" and the id, with quotes and non-Latin letters kept as
    // typed both in the label and in the stored row.
    EXPECT_EQ(pane->tree->currentItem()->text(0), *answer + QStringLiteral("#T2"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT TimeName FROM TimeNameTab WHERE TID='T2'")), *answer);

    // Cancel: nothing.
    answer.reset();
    // A cancel changes neither the label nor the stored name.
    pane->OnEditTable();
    EXPECT_EQ(pane->tree->currentItem()->text(0), QStringLiteral("Büro \"Nord\" 'x' 东区#T2"));

    // A name the database refuses leaves the label.
    FailOn(QStringLiteral("UPDATE"), QStringLiteral("TimeNameTab"));
    answer = QStringLiteral("Refused");
    Select(QStringLiteral("Corridor#S3"));
    pane->OnEditTable();
    EXPECT_EQ(pane->tree->currentItem()->text(0), QStringLiteral("Corridor#S3"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT TimeName FROM TimeNameTab WHERE TID='S3'")), QStringLiteral("Corridor"));
    // The refused rename shows one message box, and both label and stored name keep their old
    // values.
    EXPECT_EQ(dbtest::TakeBoxTexts().size(), 1u);
}

TEST_F(TimeTreeTest, FailedSecondStatementLeavesEverythingAsItWas)
{
    AddEntry({QStringLiteral("S3"), QStringLiteral("1.0S"), 10});
    struct Case {
        const char* what;
        QString when, table;
        const char* label;
        std::function<void(CTimeControlView&)> run;
    };
    // Each case makes one statement of a multi-statement change fail: the name row for add, the
    // entries for remove.
    const std::vector<Case> cases = {
        {"add: the new row", QStringLiteral("INSERT"), QStringLiteral("TimeNameTab"), "SequenceControl",
         [](CTimeControlView& p) { p.OnAddSequence(); }},
        {"remove: the entries", QStringLiteral("DELETE"), QStringLiteral("TimeMsgTab"), "Corridor#S3",
         [](CTimeControlView& p) {
             platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
             p.OnDeleteSequence();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case rebuilds the pane, so the tree from the previous case is not reused.
        MakePane();
        FailOn(c.when, c.table);
        const QString db = DbSnapshot();
        Select(QString::fromUtf8(c.label));
        // The tree snapshot is taken after selecting, so only changes made by the handler count.
        const QString tree = TreeSnapshot();
        c.run(*pane);
        // Equal snapshots mean nothing the change wrote before the failing statement remains, and
        // the tree was left alone.
        EXPECT_EQ(DbSnapshot(), db);
        EXPECT_EQ(TreeSnapshot(), tree);
        std::vector<QString> boxes = dbtest::TakeBoxTexts();
        // Remove's confirmation box is dropped from the list, so only the one error report is
        // counted.
        boxes.erase(std::remove(boxes.begin(), boxes.end(), QStringLiteral("Are you sure to delete!")), boxes.end());
        EXPECT_EQ(boxes.size(), 1u);
        // FailOn's trigger is dropped, so the next case starts with a database that accepts every
        // statement.
        Exec(QStringLiteral("DROP TRIGGER injected_failure"));
    }
}

TEST_F(TimeTreeTest, SendToDeviceHoldsTheDialogPointerWhileItRuns)
{
    MakePane();
    std::vector<CTimeDownload**> seen;
    // The hook gets a reference to the pane's dialog slot, checks that it is null on entry, and
    // fills it the way the dialog's runner would.
    timeShell.download = [&](CTimeDownload*& slot) {
        seen.push_back(&slot);
        EXPECT_EQ(slot, nullptr);
        slot = reinterpret_cast<CTimeDownload*>(0x1);  // what the dialog's runner does
    };
    Select(QStringLiteral("Office#T2"));
    pane->OnSendToDevice();
    ASSERT_EQ(seen.size(), 1u);
    // The slot handed over is the pane's own downloadDialog member, not a local copy.
    EXPECT_EQ(seen[0], &pane->downloadDialog);
    // After the dialog returns, the pane sets the slot back to null, so no stale pointer remains.
    EXPECT_EQ(pane->downloadDialog, nullptr);
}
