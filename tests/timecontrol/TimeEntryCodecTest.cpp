// The entry editor's encoding and decoding as plain code: time keys and texts, the
// interval's shortest text, action lists, value items and ValueIds, RGBW colour values.
#include "timecontrol/TimeEntryCodec.h"
#include "timecontrol/TimeTables.h"

#include "link/core/Levels.h"

#include <gtest/gtest.h>

using namespace timeentry;
using namespace timetables;

// SequenceClockId counts rounded tenths of a second: 1.27 s gives key 12 and text "1.3S", and
// 82800 s gives 828000. Each case's text keeps one decimal digit and ends in S.
TEST(TimeEntryCodec, SequenceKeysAndTexts)
{
    const struct {
        double seconds;
        int key;
        const char* text;
    } cases[] = {
        {0.0, 0, "0.0S"}, {1.27, 12, "1.3S"}, {82800.0, 828000, "82800.0S"}, {2.5, 25, "2.5S"}, {0.1, 1, "0.1S"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SequenceClockId(c.seconds), c.key) << c.seconds;
        EXPECT_EQ(SequenceClockText(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
    }
}

TEST(TimeEntryCodec, StoredKeysLoadAsTheirShortestIntervalAndWriteBackUnchanged)
{
    const struct {
        long long key;
        const char* shown;
    } cases[] = {{1, "0.1"}, {23, "2.3"}, {12345, "1234.5"}, {300000, "30000"}, {828000, "82800"}, {0, "0"}};
    for (const auto& c : cases) {
        // IntervalOfKey turns tenths back into seconds, and IntervalText prints the shortest form.
        // Key 23 gives "2.3", key 300000 gives "30000" with no fraction, and key 0 gives "0".
        const double interval = IntervalOfKey(c.key);
        const QString text = IntervalText(interval);
        EXPECT_EQ(text, QString::fromLatin1(c.shown)) << c.key;
        // Keying the shown text again must give the stored key, so a row loaded and saved unedited
        // keeps its key.
        EXPECT_EQ(SequenceClockId(text.toDouble()), c.key) << c.key;
    }
    // Every key of the range survives the round through its text.
    for (long long key = 0; key <= INTERVAL_KEY_MAX; key += 7)
        ASSERT_EQ(SequenceClockId(IntervalText(IntervalOfKey(key)).toDouble()), key) << key;
}

// TimingClockId packs the hour from bit 16 up and the minute into bits 8 to 15, with seconds zero.
// So 7:30 is 7·65536 + 30·256 = 466432, and its text ends in ":00". ClockOfKey still reads the low
// byte as seconds, 45 here.
TEST(TimeEntryCodec, TimingKeysKeepHourAndMinuteOnly)
{
    EXPECT_EQ(TimingClockText(7, 30), QStringLiteral("07:30:00"));
    EXPECT_EQ(TimingClockId(7, 30), 7 << 16 | 30 << 8);
    const ClockParts t = ClockOfKey(7 << 16 | 30 << 8 | 45);
    EXPECT_EQ(t.hour, 7);
    EXPECT_EQ(t.minute, 30);
    EXPECT_EQ(t.second, 45);
}

TEST(TimeEntryCodec, IntervalLimits)
{
    const struct {
        double typed, kept;
    } cases[] = {{0.0, 0.0}, {0.05, 0.1}, {-3.0, 0.1}, {0.1, 0.1}, {2.5, 2.5}, {82800.0, 82800.0}, {90000.0, 82800.0}};
    for (const auto& c : cases)
        EXPECT_EQ(ClampInterval(c.typed), c.kept) << c.typed;
}

TEST(TimeEntryCodec, ActionOffers)
{
    // Items are "code|name" strings. A control resource offers sequence codes 2 and 3, and a DALI
    // lighting resource offers codes 0, 1, 8 and 9. The Chinese flag changes names, not codes.
    EXPECT_EQ(ActionItems(OfferOfResourceType(QStringLiteral("AO_CONTROL")), false),
              (QStringList{QStringLiteral("2|Off Sequence"), QStringLiteral("3|On Sequence")}));
    EXPECT_EQ(ActionItems(OfferOfResourceType(QStringLiteral("AO_DALI_LIGHTING")), false),
              (QStringList{QStringLiteral("0|Dimming"), QStringLiteral("1|Goto scene"), QStringLiteral("8|TC Control"),
                           QStringLiteral("9|RGBW Control")}));
    EXPECT_EQ(ActionItems(ActionOffer::Lighting, true).first(), QStringLiteral("0|调节亮度"));

    const struct {
        const char* actionStr;
        bool chinese;
        ActionOffer offer;
        int actionId;
        int item;
    } cases[] = {
        {"On Sequence", false, ActionOffer::Sequence, 3, 1},
        {"Off Sequence", false, ActionOffer::Sequence, 2, 0},
        {"Lock", false, ActionOffer::Lock, 5, 0},
        {"Unlock", false, ActionOffer::Lock, 6, 1},
        {"TC Control", false, ActionOffer::Lighting, 8, 2},
        {"RGBW Control", false, ActionOffer::Lighting, 9, 3},
        {"Goto scene", false, ActionOffer::Lighting, 1, 1},
        // Written under the other language: the lighting list, by position.
        {"开启时序", false, ActionOffer::Lighting, 3, 3},
        {"On Sequence", true, ActionOffer::Lighting, 1, 1},
        {"开启时序", true, ActionOffer::Sequence, 3, 1},
        {"锁定", true, ActionOffer::Lock, 5, 0},
    };
    for (const auto& c : cases) {
        // OfferOfActionStr picks the offer from a stored action name read under the given
        // language. ActionItemOf then places the action code in that offer's list; On Sequence is
        // code 3 at item 1.
        const ActionOffer offer = OfferOfActionStr(QString::fromUtf8(c.actionStr), c.chinese);
        EXPECT_EQ(offer, c.offer) << c.actionStr;
        EXPECT_EQ(ActionItemOf(offer, c.actionId), c.item) << c.actionStr;
    }
    // A code the offer lacks gives -1. ActionCodeOfItem reads the number before the bar, and gives
    // -1 when there is no bar.
    EXPECT_EQ(ActionItemOf(ActionOffer::Lighting, 7), -1);
    EXPECT_EQ(ActionCodeOfItem(QStringLiteral("8|TC Control")), 8);
    EXPECT_EQ(ActionNameOfItem(QStringLiteral("8|TC Control")), QStringLiteral("TC Control"));
    EXPECT_EQ(ActionCodeOfItem(QStringLiteral("TC Control")), -1);
}

TEST(TimeEntryCodec, ValueItemsAndValueIdsBothWays)
{
    const struct {
        int action;
        int valueId;
        const char* item;
    } cases[] = {
        {ACTION_ON_SEQUENCE, 13, "Sequence 3"},      {ACTION_ON_SEQUENCE, 2, "(Loop)Sequence 2"},
        {ACTION_ON_SEQUENCE, 14, "Sequence 4"},      {ACTION_ON_SEQUENCE, 1, "(Loop)Sequence 1"},
        {ACTION_OFF_SEQUENCE, 4, "Sequence 4"},      {ACTION_OFF_SEQUENCE, 1, "Sequence 1"},
        {ACTION_DIMMING, 0, "OFF"},                  {ACTION_DIMMING, 50, "ON50%"},
        {ACTION_TC, 100, "ON100%"},                  {ACTION_GOTO_SCENE, 15, "Scene 15"},
        {ACTION_LOCK, 0, "0"},
    };
    for (const auto& c : cases) {
        const QStringList items = ValueItems(c.action, false);
        // ValueItemOf finds the index of a stored ValueId, and ValueIdOf turns index plus text
        // back into the id. For On Sequence, ids 1 and 2 show "(Loop)", while 13 shows plain
        // "Sequence 3".
        const int index = ValueItemOf(c.action, c.valueId);
        ASSERT_GE(index, 0) << c.action << " " << c.valueId;
        EXPECT_EQ(items.value(index), QString::fromUtf8(c.item)) << c.action << " " << c.valueId;
        EXPECT_EQ(ValueIdOf(c.action, index, items.value(index), false), c.valueId) << c.item;
    }
    // The loop word of the Chinese list.
    const QStringList zh = ValueItems(ACTION_ON_SEQUENCE, true);
    // In the Chinese list, index 1 still gives id 2 and index 6 gives id 13.
    EXPECT_EQ(ValueIdOf(ACTION_ON_SEQUENCE, 1, zh.value(1), true), 2);
    EXPECT_EQ(ValueIdOf(ACTION_ON_SEQUENCE, 6, zh.value(6), true), 13);
    // Ids outside the list, 5 for On Sequence and 0 for Off Sequence, give -1.
    EXPECT_EQ(ValueItemOf(ACTION_ON_SEQUENCE, 5), -1);
    EXPECT_EQ(ValueItemOf(ACTION_OFF_SEQUENCE, 0), -1);
    EXPECT_EQ(ValueItems(ACTION_DIMMING, false).size(), 101);
    // A colour dialog's level 254 is the list's last item, 100 %.
    EXPECT_EQ(ArcLevelToPercent(254), 100);
}

TEST(TimeEntryCodec, RgbwValueIsSignedAndGivesItsChannelsBack)
{
    // Red takes the low byte and white the top byte. White 200 sets the sign bit, so the int is
    // negative, while white 127 keeps it positive. ChannelsOf splits the bytes back.
    const int v = SignedRgbwValue(10, 20, 30, 200);
    EXPECT_LT(v, 0);
    EXPECT_EQ(v, static_cast<int>(10u | 20u << 8 | 30u << 16 | 200u << 24));
    const Channels c = ChannelsOf(v);
    EXPECT_EQ(c.red, 10);
    EXPECT_EQ(c.green, 20);
    EXPECT_EQ(c.blue, 30);
    EXPECT_EQ(c.white, 200);
    EXPECT_GT(SignedRgbwValue(254, 254, 254, 127), 0);
}
