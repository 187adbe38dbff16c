#pragma once
// The device data of the time download as plain code: the entry record, the write frame
// with its packing rule, the calendar month frame, the clock data and the read-clock text.
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

class QDateTime;

namespace timedownload {

// A cell read as a signed 32-bit decimal: an optional sign and the leading digits, 0
// without digits. A longer number keeps its low 32 bits.
std::int32_t CellInt(const QString& text);

// The cells of one entry row that the record uses.
struct EntryValues {
    std::int32_t timeClockId = 0, busId = 0, masterId = 0, slaveId = 0, rescourId = 0;
    std::int32_t actionId = 0, valueId = 0, colourValue = 0, colourMode = 0;
};
// From the 17 cells of an entry row (missing cells read as 0).
EntryValues EntryValuesOf(const QStringList& cells);

inline constexpr int ENTRY_RECORD_SIZE = 14;
inline constexpr int MAX_RECORDS_PER_FRAME = 4;
using TimeEntryRecord = std::array<std::uint8_t, ENTRY_RECORD_SIZE>;
TimeEntryRecord EntryRecord(const EntryValues& entry, bool sequenceTable);

// Whether a row goes to the device: a timing table's rows by bus, a sequence table's by
// bus and controller.
bool RowGoesTo(const EntryValues& entry, bool sequenceTable, int bus, int master);

// One TimeTableWriteFrame: data (2 + 14k bytes), k, and where the next frame starts.
struct TimeTableWriteFrame {
    std::vector<std::uint8_t> data;
    int count = 0;      // k; 0: nothing left for this device
    int nextStart = 0;  // row index after the last row looked at
};
// Packs the next frame for the device (bus, master) from row `start`, with `sent`
// entries already sent and the device's maximum `maximum`.
TimeTableWriteFrame BuildWriteFrame(const std::vector<EntryValues>& rows, bool sequenceTable,
                                    int tableOrSlot, int bus, int master, int start, int sent,
                                    int maximum);

// The CalendarMonthFrame of month 1..12: the 31 day values as texts (a value read above 7
// or below 0 goes out as 0); `clear` sends 31 zeros.
inline constexpr int CALENDAR_MONTH_FRAME_SIZE = 32;
using CalendarMonthFrame = std::array<std::uint8_t, CALENDAR_MONTH_FRAME_SIZE>;
CalendarMonthFrame MonthFrame(int month, const QStringList& dayTexts);
CalendarMonthFrame ClearMonthFrame(int month);
std::uint8_t DayByte(const QString& dayText);

// The seven bytes of CMD_SET_CLOCK from a local time.
std::array<std::uint8_t, 7> SetClockData(const QDateTime& localTime);
// The text of a read-clock reply ('Y', year % 100, month, day, hour, minute, second,
// weekday); empty when the reply is not 8 bytes long.
QString ReadClockText(const std::uint8_t* reply, int length, bool chinese);

} // namespace timedownload
