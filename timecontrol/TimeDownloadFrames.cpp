/*
 * Turns the cell texts of entry rows into 14-byte records, packs them into the write frames for
 * one device, and builds calendar month frames, set-clock bytes and the read-clock text. CellInt
 * feeds EntryValuesOf, whose values EntryRecord encodes; BuildWriteFrame is called again for one
 * device from the previous frame's nextStart, with the entries sent so far, until it returns a
 * count of 0. No state is kept between calls.
 */
#include "timecontrol/TimeDownloadFrames.h"

#include "link/timers/LinkTimers.h"
#include "timecontrol/TimeTables.h"

#include <QDateTime>

namespace timedownload {

std::int32_t CellInt(const QString& text)
{
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    std::uint32_t value = 0;  // unsigned arithmetic wraps: the low 32 bits survive
    // Parsing stops at the first non-digit, so "-12ab" gives -12 and "abc" gives 0.
    for (; i < t.size() && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9'); ++i)
        value = value * 10u + static_cast<std::uint32_t>(t[i].unicode() - '0');
    // Negation stays unsigned too, so "-2147483648" comes back as the lowest int32 without signed
    // overflow.
    if (negative)
        value = 0u - value;
    return static_cast<std::int32_t>(value);
}

EntryValues EntryValuesOf(const QStringList& cells)
{
    const auto cell = [&](int c) { return c < cells.size() ? CellInt(cells[c]) : 0; };
    using namespace timetables;
    EntryValues e;
    e.timeClockId = cell(COL_CLOCK_ID);
    e.busId = cell(COL_BUS);
    e.masterId = cell(COL_MASTER);
    e.slaveId = cell(COL_SLAVE);
    e.rescourId = cell(COL_RESOURCE);
    e.actionId = cell(COL_ACTION_ID);
    e.valueId = cell(COL_VALUE_ID);
    e.colourValue = cell(COL_COLOUR_VALUE);
    e.colourMode = cell(COL_COLOUR_MODE);
    return e;
}

namespace {
std::uint8_t Byte(std::int32_t v, int shift)
{
    // The unsigned cast makes a negative value give its two's-complement bytes: -1 gives 0xFF at
    // every shift.
    return static_cast<std::uint8_t>((static_cast<std::uint32_t>(v) >> shift) & 0xFFu);
}
} // namespace

TimeEntryRecord EntryRecord(const EntryValues& e, bool sequenceTable)
{
    TimeEntryRecord r{};
    // Bytes 0 and 1 are bits 16-23 and 8-15 of the time key; byte 2 carries bits 0-7 only for a
    // sequence table.
    r[0] = Byte(e.timeClockId, 16);
    r[1] = Byte(e.timeClockId, 8);
    r[2] = sequenceTable ? Byte(e.timeClockId, 0) : 0;
    r[3] = Byte(e.busId, 0);
    r[4] = Byte(e.masterId, 0);
    r[5] = Byte(e.slaveId, 0);
    r[6] = Byte(e.rescourId, 0);
    r[7] = Byte(e.actionId, 0);
    // Each 16-bit value goes high byte first. Action 8 sends the colour value's low half, then the
    // value id; action 9 the colour value's low half, then its high half, then a byte each of
    // value id and mode; any other action only the value id.
    switch (e.actionId) {
    case 8:
        r[8] = Byte(e.colourValue, 8);
        r[9] = Byte(e.colourValue, 0);
        r[10] = Byte(e.valueId, 8);
        r[11] = Byte(e.valueId, 0);
        break;
    case 9:
        r[8] = Byte(e.colourValue, 8);
        r[9] = Byte(e.colourValue, 0);
        r[10] = Byte(e.colourValue, 24);
        r[11] = Byte(e.colourValue, 16);
        r[12] = Byte(e.valueId, 0);
        r[13] = Byte(e.colourMode, 0);
        break;
    default:
        r[8] = Byte(e.valueId, 8);
        r[9] = Byte(e.valueId, 0);
        break;
    }
    return r;
}

bool RowGoesTo(const EntryValues& e, bool sequenceTable, int bus, int master)
{
    if (e.busId != bus)
        return false;
    return !sequenceTable || e.masterId == master;
}

TimeTableWriteFrame BuildWriteFrame(const std::vector<EntryValues>& rows, bool sequenceTable,
                                    int tableOrSlot, int bus, int master, int start, int sent,
                                    int maximum)
{
    TimeTableWriteFrame f;
    // Sized for four records and cut to the real count at the end.
    f.data.assign(2 + ENTRY_RECORD_SIZE * MAX_RECORDS_PER_FRAME, 0);
    f.data[0] = static_cast<std::uint8_t>(tableOrSlot);
    int i = start < 0 ? 0 : start;
    const int n = static_cast<int>(rows.size());
    for (; i < n; ++i) {
        if (!RowGoesTo(rows[i], sequenceTable, bus, master))
            continue;
        const TimeEntryRecord r = EntryRecord(rows[i], sequenceTable);
        std::copy(r.begin(), r.end(), f.data.begin() + 2 + ENTRY_RECORD_SIZE * f.count);
        // The record is copied before this test, but the resize below drops it when the limit ends
        // the loop. Example: maximum 5, sent 3 takes two records (3+0, 3+1 are below 5); the third
        // matching row meets 3+2 >= 5, so the frame is 2 records, 30 bytes.
        if (sent + f.count >= maximum) {
            ++i;  // this row is not sent; the next start is the row after it
            break;
        }
        if (++f.count == MAX_RECORDS_PER_FRAME) {
            ++i;
            break;
        }
    }
    // A loop that runs out of rows leaves i at rows.size(), so the next call returns a count of 0.
    f.nextStart = i;
    f.data[1] = static_cast<std::uint8_t>(f.count);
    f.data.resize(2 + ENTRY_RECORD_SIZE * f.count);
    return f;
}

std::uint8_t DayByte(const QString& dayText)
{
    const std::int32_t v = CellInt(dayText);
    // Only 0 to 7 pass; anything else, like unreadable text, goes out as 0.
    return (v < 0 || v > 7) ? 0 : static_cast<std::uint8_t>(v);
}

CalendarMonthFrame MonthFrame(int month, const QStringList& dayTexts)
{
    CalendarMonthFrame f{};
    f[0] = static_cast<std::uint8_t>(month);
    for (int d = 1; d <= 31; ++d)
        f[d] = d - 1 < dayTexts.size() ? DayByte(dayTexts[d - 1]) : 0;
    return f;
}

CalendarMonthFrame ClearMonthFrame(int month)
{
    CalendarMonthFrame f{};
    f[0] = static_cast<std::uint8_t>(month);
    return f;
}

std::array<std::uint8_t, 7> SetClockData(const QDateTime& localTime)
{
    std::array<std::uint8_t, 7> out{};
    ClockBroadcastData(localTime, out.data());
    return out;
}

QString ReadClockText(const std::uint8_t* reply, int length, bool chinese)
{
    if (!reply || length != 8)
        return {};
    static const char* const kEnglish[] = {"Sunday", "Monday", "Tuesday", "Wednesday",
                                           "Thursday", "Friday", "Saturday"};
    static const char* const kChinese[] = {"星期日", "星期一", "星期二", "星期三",
                                           "星期四", "星期五", "星期六"};
    // A weekday byte of 0 or above 6 shows as Sunday.
    const int w = (reply[7] >= 1 && reply[7] <= 6) ? reply[7] : 0;
    const QString day = chinese ? QString::fromUtf8(kChinese[w]) : QString::fromLatin1(kEnglish[w]);
    // The year is a literal "20" followed by byte 1 in at least two digits; a space separates time
    // and weekday.
    return QString::asprintf("20%02d/%02d/%02d %02d:%02d:%02d ", reply[1], reply[2], reply[3],
                             reply[4], reply[5], reply[6]) +
           day;
}

} // namespace timedownload
