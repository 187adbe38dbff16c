/*
 * Maps between the entry editor's list items and the ids stored in an entry. Action items read as
 * "code|name", split by ActionCodeOfItem and ActionNameOfItem; ActionItemOf and ValueItemOf find
 * the item for a stored id, ValueIdOf the id for a chosen item. The remaining helpers split or
 * clamp stored numbers for display.
 */
#include "timecontrol/TimeEntryCodec.h"

#include "timecontrol/TimeTables.h"

#include <QLocale>

namespace timeentry {

std::vector<int> ActionsOf(ActionOffer offer)
{
    switch (offer) {
    case ActionOffer::Sequence: return {timetables::ACTION_OFF_SEQUENCE, timetables::ACTION_ON_SEQUENCE};
    case ActionOffer::Lock: return {timetables::ACTION_LOCK, timetables::ACTION_UNLOCK};
    case ActionOffer::Lighting: break;
    }
    return {timetables::ACTION_DIMMING, timetables::ACTION_GOTO_SCENE, timetables::ACTION_TC, timetables::ACTION_RGBW};
}

QStringList ActionItems(ActionOffer offer, bool chinese)
{
    QStringList items;
    for (int code : ActionsOf(offer))
        items << timetables::ActionListText(code, chinese);
    return items;
}

ActionOffer OfferOfResourceType(const QString& typeKeyword)
{
    return typeKeyword == QLatin1String("AO_CONTROL") ? ActionOffer::Sequence : ActionOffer::Lighting;
}

ActionOffer OfferOfActionStr(const QString& actionStr, bool chinese)
{
    const QStringList sequence = ActionItems(ActionOffer::Sequence, chinese);
    if (sequence.contains(QStringLiteral("2|") + actionStr) || sequence.contains(QStringLiteral("3|") + actionStr))
        return ActionOffer::Sequence;
    const QStringList lock = ActionItems(ActionOffer::Lock, chinese);
    if (lock.contains(QStringLiteral("5|") + actionStr) || lock.contains(QStringLiteral("6|") + actionStr))
        return ActionOffer::Lock;
    return ActionOffer::Lighting;
}

int ActionItemOf(ActionOffer offer, int actionId)
{
    int item = -1;
    switch (offer) {
    // Sequence codes 2, 3 and lock codes 5, 6 become items 0, 1; lighting keeps 0 and 1 and maps
    // the TC and RGBW codes to 2 and 3, so a code such as 4 is out of range and gives -1.
    case ActionOffer::Sequence: item = actionId - 2; break;
    case ActionOffer::Lock: item = actionId - 5; break;
    case ActionOffer::Lighting:
        item = actionId == timetables::ACTION_TC ? 2 : actionId == timetables::ACTION_RGBW ? 3 : actionId;
        break;
    }
    const int count = static_cast<int>(ActionsOf(offer).size());
    return item >= 0 && item < count ? item : -1;
}

int ActionCodeOfItem(const QString& item)
{
    const qsizetype bar = item.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return -1;
    bool ok = false;
    // A non-number before the bar, as in "x|Off", gives -1.
    const int code = item.left(bar).toInt(&ok);
    return ok ? code : -1;
}

QString ActionNameOfItem(const QString& item)
{
    const qsizetype bar = item.indexOf(QLatin1Char('|'));
    return bar < 0 ? QString() : item.mid(bar + 1);
}

QStringList ValueItems(int action, bool chinese)
{
    QStringList items;
    // Level actions get 101 items (0 to 100), scenes 16, off-sequence 4, on-sequence 8 (four on
    // texts, then four off texts), lock and unlock one.
    switch (action) {
    case timetables::ACTION_DIMMING:
    case timetables::ACTION_TC:
    case timetables::ACTION_RGBW:
        for (int p = 0; p <= 100; ++p)
            items << timetables::LevelValueText(p, chinese);
        break;
    case timetables::ACTION_GOTO_SCENE:
        for (int s = 0; s < 16; ++s)
            items << timetables::SceneValueText(s, chinese);
        break;
    case timetables::ACTION_OFF_SEQUENCE:
        for (int n = 1; n <= 4; ++n)
            items << timetables::SequenceOffValueText(n, chinese);
        break;
    case timetables::ACTION_ON_SEQUENCE:
        for (int n = 1; n <= 4; ++n)
            items << timetables::SequenceOnValueText(n, chinese);
        for (int n = 1; n <= 4; ++n)
            items << timetables::SequenceOffValueText(n, chinese);
        break;
    case timetables::ACTION_LOCK:
    case timetables::ACTION_UNLOCK:
        items << timetables::LockValueText();
        break;
    default:
        break;
    }
    return items;
}

namespace {

int LastDigit(const QString& text)
{
    if (text.isEmpty() || !text.back().isDigit())
        return 0;
    return text.back().digitValue();
}

} // namespace

int ValueIdOf(int action, int index, const QString& text, bool chinese)
{
    switch (action) {
    case timetables::ACTION_OFF_SEQUENCE:
        return LastDigit(text);
    case timetables::ACTION_ON_SEQUENCE: {
        const QString loop = chinese ? QStringLiteral("循环") : QStringLiteral("Loop");
        // The loop word must appear after position 0; then the id is the last digit, otherwise 10
        // plus it, so a last digit 2 gives 2 or 12.
        if (text.indexOf(loop) > 0)
            return LastDigit(text);
        return 10 + LastDigit(text);
    }
    case timetables::ACTION_LOCK:
    case timetables::ACTION_UNLOCK:
        return 0;
    default:
        return index;
    }
}

int ValueItemOf(int action, int valueId)
{
    int item = valueId;
    // The inverse of ValueIdOf: on-sequence ids 1..4 give items 0..3, ids 11..14 give items 4..7
    // (12 gives 5); off-sequence 3 gives item 2.
    if (action == timetables::ACTION_OFF_SEQUENCE)
        item = valueId - 1;
    else if (action == timetables::ACTION_ON_SEQUENCE)
        item = valueId >= 1 && valueId <= 4 ? valueId - 1 : valueId >= 11 && valueId <= 14 ? valueId - 7 : -1;
    // The English list serves only for its length.
    const int count = static_cast<int>(ValueItems(action, false).size());
    return item >= 0 && item < count ? item : -1;
}

double ClampInterval(double seconds)
{
    // Zero stays zero; any other value, negative included, is clamped between 0.1 and the sequence
    // maximum, so 0.05 gives 0.1.
    if (seconds == 0.0)
        return 0.0;
    if (seconds < INTERVAL_MIN)
        return INTERVAL_MIN;
    if (seconds > timetables::SEQUENCE_INTERVAL_MAX)
        return timetables::SEQUENCE_INTERVAL_MAX;
    return seconds;
}

double IntervalOfKey(long long key) { return static_cast<double>(key) / 10.0; }

QString IntervalText(double seconds)
{
    return QString::number(seconds, 'g', QLocale::FloatingPointShortest);
}

ClockParts ClockOfKey(long long key)
{
    // Hour in bits 16-23, minute in 8-15, second in 0-7: 0x0C1E05 gives 12, 30, 5.
    return {static_cast<int>((key >> 16) & 0xFF), static_cast<int>((key >> 8) & 0xFF), static_cast<int>(key & 0xFF)};
}

int SignedRgbwValue(int r, int g, int b, int w)
{
    return static_cast<int>(timetables::RgbwColourValue(r, g, b, w));
}

Channels ChannelsOf(long long colourValue)
{
    // Only the low 32 bits count, so a negative stored value gives the same channels as its
    // unsigned form.
    const auto v = static_cast<std::uint32_t>(colourValue);
    return {static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF),
            static_cast<int>((v >> 24) & 0xFF)};
}

} // namespace timeentry
