// The data model of the time tables: sequence numbers, keys and texts, the colour cell.
#include "TimeFixture.h"

#include "link/core/Levels.h"

using namespace timetables;

namespace {

// One SequenceNumTab row: the group goes in SeqNum and the mask in SeqNumBit. Bit b of group g
// stands for sequence number g * 16 + b + 1.
struct GroupRow {
    int group;
    int mask;
};

} // namespace

class SequenceNumberTest : public TimeTest {
protected:
    // Rows are inserted as given, so a test can build any table state, including rows that
    // allocation must skip.
    void SetRows(const std::vector<GroupRow>& rows)
    {
        for (const GroupRow& r : rows)
            Exec(QStringLiteral("INSERT INTO SequenceNumTab (SeqNum, SeqNumBit) VALUES (?, ?)"), {r.group, r.mask});
    }
    // The snapshot lists rows as "SeqNum|SeqNumBit", one per line, as the expected texts below
    // show.
    QString Rows() { return TableSnapshot(QStringLiteral("SequenceNumTab")); }
};

TEST_F(SequenceNumberTest, AllocationOverTheStoredGroups)
{
    struct Case {
        const char* what;
        std::vector<GroupRow> rows;
        int expected;
    };
    std::vector<GroupRow> full;
    for (int g = 0; g < 12; ++g)
        full.push_back({g, 0xFFFF});
    // With 12 full groups of 16 numbers, numbers 1..192 are taken; mask 0x00FF on group 12 adds
    // 193..200.
    full.push_back({12, 0x00FF});  // 193..200; 201..208 are never given
    const std::vector<Case> cases = {
        {"empty table", {}, 1},
        {"1..5 with 3 freed", {{0, 0x1B}}, 3},
        {"all 200 in use", full, -1},
        {"a group row of mask 0 counts as missing", {{0, 0}}, 1},
        {"SeqNum 13 is ignored", {{13, 0xFFFF}, {0, 0x1}}, 2},
        {"group 0 full, group 1 missing", {{0, 0xFFFF}}, 17},
    };
    // Each case starts from an empty table, so rows from the case before cannot affect the result.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Exec(QStringLiteral("DELETE FROM SequenceNumTab"));
        SetRows(c.rows);
        // The result is the lowest free number. For example, mask 0x1B is binary 11011: bit 2 is
        // clear, so number 3 comes back. A missing group 1 after a full group 0 gives 1 * 16 + 0 +
        // 1 = 17. With nothing free the result is -1.
        EXPECT_EQ(CTimeControlView::AllocateSequenceNumber(), c.expected);
    }
}

TEST_F(SequenceNumberTest, RecordingUsedAndFree)
{
    struct Case {
        const char* what;
        std::vector<GroupRow> before;
        int number;
        int used;
        QString after;  // SeqNum|SeqNumBit rows
    };
    // Number 18 is in group (18 - 1) / 16 = 1 at bit 1, so mask 2. Using 3 sets bit 2 and turns
    // mask 1 into 5. Freeing 3 clears that bit in 0x1F, leaving 27.
    const std::vector<Case> cases = {
        {"use in a group without a row adds it", {}, 18, 1, "1|2"},
        {"free in a group without a row adds a row of 0", {}, 18, 0, "1|0"},
        {"use sets the bit", {{0, 0x1}}, 3, 1, "0|5"},
        {"freeing 3 of 1..5", {{0, 0x1F}}, 3, 0, "0|27"},
        {"the last of group 2 freed removes only its row", {{0, 0x3}, {2, 0x8000}, {3, 0x1}}, 48, 0, "0|3\n3|1"},
        {"number 0 does nothing", {{0, 0x1}}, 0, 1, "0|1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Exec(QStringLiteral("DELETE FROM SequenceNumTab"));
        SetRows(c.before);
        // The second argument is nonzero to mark the number used and zero to free it.
        CTimeControlView::SetSequenceNumberInUse(c.number, c.used);
        EXPECT_EQ(Rows(), c.after);
    }
    // Recording sequence numbers never shows a message box.
    EXPECT_TRUE(dbtest::TakeBoxTexts().empty());
}

TEST(TimeKeysTest, KeysAndTexts)
{
    struct Interval {
        double seconds;
        int key;
        const char* text;
    };
    // The key keeps whole tenths of a second and drops the rest (0.19 s gives 1, 1.27 s gives 12).
    // The text rounds to one decimal (0.2S, 1.3S), so key and text can differ by a tenth.
    const std::vector<Interval> intervals = {
        {0, 0, "0.0S"},        {0.19, 1, "0.2S"},          {1.27, 12, "1.3S"},
        {2.3, 23, "2.3S"},     {82800, 828000, "82800.0S"},
    };
    for (const Interval& i : intervals) {
        SCOPED_TRACE(i.seconds);
        EXPECT_EQ(SequenceClockId(i.seconds), i.key);
        EXPECT_EQ(SequenceClockText(i.seconds), QString::fromLatin1(i.text));
    }
    struct Clock {
        int hour, minute;
        int key;
        const char* text;
    };
    // A clock key puts the hour in bits 16..23 and the minute in bits 8..15, leaving the low byte
    // 0. For 07:30 that is 7 * 65536 + 30 * 256 = 466432.
    for (const Clock& c : std::vector<Clock>{{7, 30, 7 << 16 | 30 << 8, "07:30:00"},
                                             {23, 59, 23 << 16 | 59 << 8, "23:59:00"}}) {
        EXPECT_EQ(TimingClockId(c.hour, c.minute), c.key);
        EXPECT_EQ(TimingClockText(c.hour, c.minute), QString::fromLatin1(c.text));
    }
    // The turn-off key is 0xFFFFFF, with all three bytes set. No clock key has an hour byte above
    // 23, so it cannot equal one.
    EXPECT_EQ(TURN_OFF_CLOCK_ID, 16777215);
    EXPECT_EQ(QString::fromLatin1(TURN_OFF_CLOCK_TEXT), QStringLiteral("---"));
}

TEST(TimeKeysTest, IdsLabelsActionsAndValues)
{
    // The id is everything after the first '#', so a second '#' stays in the id; a label with no
    // '#' comes back whole.
    EXPECT_EQ(TableIdOfLabel(QStringLiteral("Corridor#S4")), QStringLiteral("S4"));
    EXPECT_EQ(TableIdOfLabel(QStringLiteral("a#b#T1")), QStringLiteral("b#T1"));
    EXPECT_EQ(TableIdOfLabel(QStringLiteral("TimingControl")), QStringLiteral("TimingControl"));
    EXPECT_EQ(TableNumberOf(QStringLiteral("S17")), 17);
    // The shown default names end in a space. The stored name for a new sequence has no space, so
    // a table made as "Sequence #S5" is shown as "Sequence#S5" once it is rebuilt from the
    // database.
    EXPECT_EQ(ShownTableName(std::nullopt, false, false), QStringLiteral("Timing "));
    EXPECT_EQ(ShownTableName(std::nullopt, true, false), QStringLiteral("Sequence "));
    EXPECT_EQ(ShownTableName(std::nullopt, true, true), QStringLiteral("时序表"));
    EXPECT_EQ(NewSequenceItemLabel(5, false), QStringLiteral("Sequence #S5"));
    EXPECT_EQ(NewSequenceStoredName(false), QStringLiteral("Sequence"));

    // Action list entries take the form "index|name"; action 4 has no name.
    EXPECT_EQ(ActionListText(0, false), QStringLiteral("0|Dimming"));
    EXPECT_EQ(ActionListText(3, false), QStringLiteral("3|On Sequence"));
    EXPECT_EQ(ActionListText(0, true), QStringLiteral("0|调节亮度"));
    EXPECT_TRUE(ActionName(4, false).isEmpty());
    EXPECT_EQ(LevelValueText(0, false), QStringLiteral("OFF"));
    EXPECT_EQ(LevelValueText(50, false), QStringLiteral("ON50%"));
    EXPECT_EQ(LevelValueText(50, true), QStringLiteral("开启50%"));
    EXPECT_EQ(SceneValueText(3, false), QStringLiteral("Scene 3"));
    // A value above 10 gives the same sequence without the loop mark: 12 shows as "Sequence 2",
    // while 2 shows as "(Loop)Sequence 2".
    EXPECT_EQ(SequenceOnValueText(2, false), QStringLiteral("(Loop)Sequence 2"));
    EXPECT_EQ(SequenceOnValueText(12, false), QStringLiteral("Sequence 2"));
    // The kelvin in the text is 1000000 / value: 250 gives 4000 and 500 gives 2000.
    EXPECT_EQ(TcColourText(250), QStringLiteral("TC250(4000K)"));
    EXPECT_EQ(RgbwColourText(1, 2, 3, 4, 15), QStringLiteral("R:1;G:2;B:3;W:4;Control:15"));
    // R goes in the low byte and W in the high byte, so 1, 2, 3, 4 pack to 0x04030201.
    EXPECT_EQ(RgbwColourValue(1, 2, 3, 4), 0x04030201u);
}

TEST(TimeKeysTest, ColourCells)
{
    // Action 8 on the 4000 K preset.
    const ColourCell tc = ColourCellOf(ACTION_TC, QStringLiteral("TC250(4000K)"), 250);
    EXPECT_EQ(tc.text, QStringLiteral("TC250(4000K)"));
    EXPECT_FALSE(tc.defaultColours);
    // The background comes from the preset table at the index for the preset's kelvin; for 4000 K
    // that entry is white.
    EXPECT_EQ(tc.backColour, g_kelvinPresetColours[KelvinToIndex(4000)]);
    EXPECT_EQ(tc.backColour, 0xFFFFFFu);
    EXPECT_EQ(tc.textColour, 0x000000u);
    const ColourCell warm = ColourCellOf(ACTION_TC, QStringLiteral("TC500(2000K)"), 500);
    EXPECT_EQ(warm.backColour, 0x00A0DAu);
    // The text colour is the inverse of the background, so it stays readable on any preset.
    EXPECT_EQ(warm.textColour, InvertColorRef(0x00A0DAu));

    // Action 9 on the RGB of the arc levels on the DALI curve (W is not shown).
    const std::uint32_t value = RgbwColourValue(254, 200, 100, 77);
    const ColourCell rgbw = ColourCellOf(ACTION_RGBW, QStringLiteral("R:254;G:200;B:100;W:77;Control:15"), value);
    EXPECT_FALSE(rgbw.defaultColours);
    // Each of R, G and B goes through the arc-level curve before the colour is built; the W value
    // 77 does not affect the cell.
    EXPECT_EQ(rgbw.backColour, MakeColorRef(ArcLevelToLinear(254), ArcLevelToLinear(200), ArcLevelToLinear(100)));
    EXPECT_EQ(rgbw.textColour, InvertColorRef(rgbw.backColour));

    struct Plain {
        int action;
        QString text;
        long long value;
        QString shown;
    };
    // Three inputs fall back to default colours. A non-colour action shows no text even when given
    // "x". Action 3 has empty text. A colour-temperature value of 0 keeps its text but gets no
    // preset colour.
    for (const Plain& p : std::vector<Plain>{{0, QStringLiteral("x"), 5, QString()},
                                             {3, QString(), 0, QString()},
                                             {ACTION_TC, QStringLiteral("TC0(0K)"), 0, QStringLiteral("TC0(0K)")}}) {
        SCOPED_TRACE(p.action);
        const ColourCell cell = ColourCellOf(p.action, p.text, p.value);
        EXPECT_TRUE(cell.defaultColours);
        EXPECT_EQ(cell.text, p.shown);
    }
}
