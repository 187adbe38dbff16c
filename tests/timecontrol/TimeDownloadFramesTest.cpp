// The time download's device data without a window: cells, entry records, the packing of
// write frames, calendar month frames and the clock data and text.
#include "timecontrol/TimeDownloadFrames.h"
#include "timecontrol/TimeTables.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <gtest/gtest.h>

#include <initializer_list>

using namespace timedownload;

namespace {

// Builds the expected byte vectors from plain ints, so records can be written as mixes of hex,
// decimals and chars; each value goes through a static_cast to std::uint8_t, so anything above 255
// would wrap modulo 256.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<std::uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

// Copies a record into a vector so EXPECT_EQ can compare it with Bytes output and print both on
// failure; it needs only begin() and end() from TimeEntryRecord.
std::vector<std::uint8_t> Vec(const TimeEntryRecord& r) { return {r.begin(), r.end()}; }

// Fills every EntryValues field by hand; colour and mode default to 0 because most cases leave
// bytes 10 to 13 of the record empty. The field name rescourId is used as it stands.
EntryValues Entry(int clockId, int bus, int master, int slave, int resource, int action,
                  int value, std::int32_t colour = 0, int mode = 0)
{
    EntryValues e;
    e.timeClockId = clockId;
    e.busId = bus;
    e.masterId = master;
    e.slaveId = slave;
    e.rescourId = resource;
    e.actionId = action;
    e.valueId = value;
    e.colourValue = colour;
    e.colourMode = mode;
    return e;
}

} // namespace

// Each text is paired with the int32 it must read as. A sign and leading or trailing spaces are
// accepted, reading stops at the first non-digit ("-12abc" gives -12, "3.9" gives 3), and text
// with no digits gives 0. Overflow wraps modulo 2^32: 4294967297 is 2^32 + 1, giving 1, and
// 99999999999 - 23 * 2^32 gives 1215752191.
TEST(TimeDownloadFrames, CellsReadAsSigned32BitDecimals)
{
    const struct {
        const char* text;
        std::int32_t value;
    } cases[] = {
        {"40", 40}, {"-12abc", -12}, {"+7", 7}, {"", 0}, {"abc", 0}, {"-", 0}, {" 25 ", 25},
        {"-939524096", -939524096}, {"4294967297", 1}, {"99999999999", 1215752191},
        {"3.9", 3},
    };
    // The text is streamed after each check so a failing case names itself.
    for (const auto& c : cases)
        EXPECT_EQ(CellInt(QString::fromLatin1(c.text)), c.value) << c.text;
}

// 0xC8000000 is cast from unsigned so the negative int32 is built without a narrowing error. Each
// case shows the 14-byte layout: bytes 0 to 2 hold the clock id high byte first, then bus, master,
// slave, resource and action. Plain actions put the value in bytes 8 and 9. Action 8 puts the
// colour's low 16 bits there and the value in 10 and 11. Action 9 writes the colour's bytes in the
// order 1, 0, 3, 2 (0x40302010 gives 20 10 40 30), then the value and the mode.
TEST(TimeDownloadFrames, EntryRecordsByAction)
{
    const std::int32_t whiteOnly = static_cast<std::int32_t>(0xC8000000u);
    const struct {
        const char* what;
        EntryValues entry;
        bool sequence;
        std::vector<std::uint8_t> record;
    } cases[] = {
        {"dim at 07:30", Entry(0x071E00, 0, 1, 5, 3, 0, 40), false,
         Bytes({0x07, 0x1E, 0, 0, 1, 5, 3, 0, 0, 0x28, 0, 0, 0, 0})},
        {"RGBW", Entry(0x071E00, 0, 1, 5, 3, 9, 80, 0x40302010, 3), false,
         Bytes({0x07, 0x1E, 0, 0, 1, 5, 3, 9, 0x20, 0x10, 0x40, 0x30, 0x50, 0x03})},
        {"colour temperature", Entry(0x071E00, 0, 1, 5, 3, 8, 100, 250), false,
         Bytes({0x07, 0x1E, 0, 0, 1, 5, 3, 8, 0x00, 0xFA, 0x00, 0x64, 0, 0})},
        {"white 200", Entry(0x071E00, 0, 1, 5, 3, 9, 100, whiteOnly, 0), false,
         Bytes({0x07, 0x1E, 0, 0, 1, 5, 3, 9, 0, 0, 0xC8, 0, 0x64, 0})},
        {"sequence 2.5 s", Entry(25, 0, 2, 5, 1, 0, 60), true,
         Bytes({0x00, 0x00, 0x19, 0, 2, 5, 1, 0, 0, 60, 0, 0, 0, 0})},
        {"sequence turn-off", Entry(0xFFFFFF, 0, 2, 0, 1, 3, 0), true,
         Bytes({0xFF, 0xFF, 0xFF, 0, 2, 0, 1, 3, 0, 0, 0, 0, 0, 0})},
        {"timing table drops the second byte", Entry(0x071E2D, 1, 2, 0, 1, 1, 7), false,
         Bytes({0x07, 0x1E, 0, 1, 2, 0, 1, 1, 0, 7, 0, 0, 0, 0})},
    };
    // The whole record is compared, so a wrong byte anywhere, including the trailing zeros, fails
    // the case. In a timing table the clock id's last byte is written as 0 (0x071E2D becomes 07 1E
    // 00), while sequence rows keep all three bytes (25 becomes 00 00 19).
    for (const auto& c : cases)
        EXPECT_EQ(Vec(EntryRecord(c.entry, c.sequence)), c.record) << c.what;
}

// Cells are filled by the timetables column constants rather than by position, so the test keeps
// up with the column layout. The bus cell stays empty and reads as 0.
TEST(TimeDownloadFrames, EntryValuesComeFromTheRowCells)
{
    QStringList cells;
    for (int i = 0; i < timetables::ENTRY_COLUMNS; ++i)
        cells << QString();
    cells[timetables::COL_CLOCK_ID] = QStringLiteral("466432");
    cells[timetables::COL_MASTER] = QStringLiteral("1");
    cells[timetables::COL_SLAVE] = QStringLiteral("5");
    cells[timetables::COL_RESOURCE] = QStringLiteral("3");
    cells[timetables::COL_ACTION_ID] = QStringLiteral("9");
    cells[timetables::COL_VALUE_ID] = QStringLiteral("100");
    cells[timetables::COL_COLOUR_VALUE] = QStringLiteral("-939524096");
    cells[timetables::COL_COLOUR_MODE] = QStringLiteral("3");
    // 466432 is 7 * 65536 + 30 * 256, so 0x071E00, and "-939524096" is the int32 of 0xC8000000;
    // together they give the same bytes as the "white 200" record, except that mode 3 ends up in
    // byte 13.
    const TimeEntryRecord r = EntryRecord(EntryValuesOf(cells), false);
    EXPECT_EQ(Vec(r), Bytes({0x07, 0x1E, 0, 0, 1, 5, 3, 9, 0, 0, 0xC8, 0, 0x64, 3}));
    // A short row reads its missing cells as 0.
    EXPECT_EQ(EntryValuesOf({QStringLiteral("x")}).timeClockId, 0);
}

// Each case gives the number of bus-0 rows, the device maximum M, and the row counts expected in
// the frames sent in turn. The cases show at most four rows in a frame and no more than M rows in
// all: M 5 over ten rows gives 4 then 1, and M 0 sends nothing.
TEST(TimeDownloadFrames, WriteFramesPackUpToTheDeviceMaximum)
{
    const struct {
        const char* what;
        int rows, maximum;
        std::vector<int> counts;
    } cases[] = {
        {"M 5, ten rows", 10, 5, {4, 1}},
        {"M 0", 10, 0, {}},
        {"nine rows, M 100", 9, 100, {4, 4, 1}},
        {"M 4, four rows", 4, 4, {4}},
        {"no rows", 0, 100, {}},
    };
    for (const auto& c : cases) {
        std::vector<EntryValues> rows;
        for (int i = 0; i < c.rows; ++i) {
            // Every bus-0 row carries its own index as its value, so byte 9 of each record reveals
            // which row was packed.
            rows.push_back(Entry(0x010000 + i, 0, 1, 0, 1, 0, i));
            rows.push_back(Entry(0x020000, 1, 1, 0, 1, 0, 99));  // another bus: skipped
        }
        std::vector<int> counts;
        // start and sent are carried between calls just as a sender would carry them; value counts
        // the bus-0 rows seen so far and must match byte 9 of the next record.
        int start = 0, sent = 0, value = 0;
        // guard stops the loop after 20 frames in case a frame never comes back empty.
        for (int guard = 0; guard < 20; ++guard) {
            // The arguments after the flag are the table number (3, which must come back as byte
            // 0), bus 0 and master 1; the interleaved bus-1 rows must be passed over without
            // ending the frame.
            const TimeTableWriteFrame f = BuildWriteFrame(rows, false, 3, 0, 1, start, sent, c.maximum);
            // The size is asserted before any indexing, since the checks below read bytes up to 2
            // + 14 * count.
            ASSERT_EQ(f.data.size(), std::size_t(2 + 14 * f.count)) << c.what;
            if (f.count == 0)
                break;
            EXPECT_EQ(f.data[0], 3) << c.what;
            EXPECT_EQ(f.data[1], f.count) << c.what;
            for (int k = 0; k < f.count; ++k)  // the rows of bus 0, in list order
                EXPECT_EQ(f.data[2 + 14 * k + 9], value++) << c.what;
            counts.push_back(f.count);
            sent += f.count;
            // nextStart lies past every row already looked at, including the skipped bus-1 rows,
            // so the next frame does not pick them up again.
            start = f.nextStart;
        }
        EXPECT_EQ(counts, c.counts) << c.what;
    }
}

// Nine equal rows split 4, 4, 1, giving 2 + 4 * 14 = 58 bytes twice and then 2 + 14 = 16 bytes;
// the first frame's head is the table number, the count, then the first record.
TEST(TimeDownloadFrames, FrameLengthsAndTheSequenceRowRule)
{
    std::vector<EntryValues> rows;
    for (int i = 0; i < 9; ++i)
        rows.push_back(Entry(0x071E00, 0, 1, 5, 3, 0, 40));
    std::vector<std::size_t> lengths;
    int start = 0, sent = 0;
    for (;;) {
        const auto f = BuildWriteFrame(rows, false, 2, 0, 1, start, sent, 100);
        if (f.count == 0)
            break;
        lengths.push_back(f.data.size());
        if (lengths.size() == 1) {
            const std::vector<std::uint8_t> head(f.data.begin(), f.data.begin() + 16);
            EXPECT_EQ(head, Bytes({0x02, 0x04, 0x07, 0x1E, 0, 0, 1, 5, 3, 0, 0, 0x28, 0, 0, 0, 0}));
        }
        sent += f.count;
        start = f.nextStart;
    }
    EXPECT_EQ(lengths, (std::vector<std::size_t>{58, 58, 16}));
    // A single row fits in one frame of 16 bytes.
    const std::vector<EntryValues> one = {Entry(0x071E00, 0, 1, 5, 3, 0, 40)};
    EXPECT_EQ(BuildWriteFrame(one, false, 2, 0, 1, 0, 0, 100).data,
              Bytes({0x02, 0x01, 0x07, 0x1E, 0, 0, 1, 5, 3, 0, 0, 0x28, 0, 0, 0, 0}));

    // A sequence table takes the rows of the target controller only, into its slot.
    const std::vector<EntryValues> seq = {Entry(10, 0, 1, 0, 1, 0, 1), Entry(20, 0, 2, 0, 1, 0, 2),
                                          Entry(30, 0, 2, 0, 1, 0, 3)};
    // Slot 4 is byte 0, and only the two rows of master 2 on bus 0 are taken. Byte 2 of each
    // record is the clock id's last byte (20 and 30), which sequence records keep.
    const auto f = BuildWriteFrame(seq, true, 4, 0, 2, 0, 0, 10);
    ASSERT_EQ(f.count, 2);
    EXPECT_EQ(f.data[0], 4);
    EXPECT_EQ(f.data[2 + 2], 20);
    EXPECT_EQ(f.data[2 + 14 + 2], 30);
    // A frame sent again is rebuilt from the same start and count.
    EXPECT_EQ(BuildWriteFrame(seq, true, 4, 0, 2, 0, 0, 10).data, f.data);
}

// The month frame is the month number followed by one byte for each of days 1 to 31, so index d is
// day d. Days are filled with d % 10, then the first four are overridden to probe the range rule.
TEST(TimeDownloadFrames, CalendarMonthFrames)
{
    QStringList days;
    for (int d = 1; d <= 31; ++d)
        days << QString::number(d % 10);
    days[0] = QStringLiteral("7");
    days[1] = QStringLiteral("9");
    days[2] = QString();
    days[3] = QStringLiteral("-1");
    const CalendarMonthFrame f = MonthFrame(2, days);
    EXPECT_EQ(f[0], 2);
    EXPECT_EQ(f[1], 7);
    EXPECT_EQ(f[2], 0);  // above 7
    EXPECT_EQ(f[3], 0);
    EXPECT_EQ(f[4], 0);
    EXPECT_EQ(f[5], 5);
    // Index 31 holds 31 % 10 = 1.
    EXPECT_EQ(f[31], 1);  // days a month lacks go out like the others

    // A clear frame keeps its month number in byte 0 and sets all 31 day bytes to 0, for every
    // month 1 to 12.
    for (int m = 1; m <= 12; ++m) {
        const CalendarMonthFrame c = ClearMonthFrame(m);
        EXPECT_EQ(c[0], m);
        for (int d = 1; d <= 31; ++d)
            EXPECT_EQ(c[d], 0) << m << "/" << d;
    }
}

// The clock data is seven bytes: year minus 2000, month, day, hour, minute, second and weekday,
// with Sunday as 0. The four dates run Friday the 17th (5) to Monday the 20th (1), so both ends of
// the weekday range are covered.
TEST(TimeDownloadFrames, ClockDataAndText)
{
    const struct {
        QDate date;
        int weekday;
    } days[] = {{QDate(2024, 5, 17), 5}, {QDate(2024, 5, 19), 0}, {QDate(2024, 5, 18), 6},
                {QDate(2024, 5, 20), 1}};
    for (const auto& c : days) {
        const auto d = SetClockData(QDateTime(c.date, QTime(13, 45, 9)));
        EXPECT_EQ(d[0], 24);
        EXPECT_EQ(d[1], 5);
        EXPECT_EQ(d[2], c.date.day());
        EXPECT_EQ(d[3], 13);
        EXPECT_EQ(d[4], 45);
        EXPECT_EQ(d[5], 9);
        EXPECT_EQ(d[6], c.weekday) << c.date.toString().toStdString();
    }

    const struct {
        int weekday;
        const char* english;
        const char* chinese;
    } texts[] = {{5, "2024/05/17 13:45:09 Friday", "2024/05/17 13:45:09 星期五"},
                 {1, "2024/05/17 13:45:09 Monday", "2024/05/17 13:45:09 星期一"},
                 {0, "2024/05/17 13:45:09 Sunday", "2024/05/17 13:45:09 星期日"},
                 {7, "2024/05/17 13:45:09 Sunday", "2024/05/17 13:45:09 星期日"}};
    for (const auto& t : texts) {
        // A reply is 'Y' followed by the seven clock bytes; the year reads back as 2000 + 24, and
        // weekday 7 reads as Sunday just as 0 does.
        const std::uint8_t reply[8] = {'Y', 24, 5, 17, 13, 45, 9, static_cast<std::uint8_t>(t.weekday)};
        EXPECT_EQ(ReadClockText(reply, 8, false), QString::fromUtf8(t.english));
        // The last argument picks the weekday language; the date and time part is the same in
        // both.
        EXPECT_EQ(ReadClockText(reply, 8, true), QString::fromUtf8(t.chinese));
    }
    // A reply shorter than the full eight bytes gives empty text instead of a partial date.
    const std::uint8_t shortReply[2] = {'Y', 24};
    EXPECT_TRUE(ReadClockText(shortReply, 2, false).isEmpty());
}
