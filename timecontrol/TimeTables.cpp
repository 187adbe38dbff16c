/*
 * Turns table ids, clock keys, action codes and colour values into the texts and keys the timing
 * windows show and store, and reads and writes TimeNameTab, TimeMsgTab and SequenceNumTab through
 * g_connection. A sequence table's number n (1..200) is marked used by bit (n-1)%16 of the
 * SequenceNumTab row whose SeqNum is (n-1)/16. AllocateSequenceNumber only reads those bits, so a
 * caller must add the table (AddSequenceTable sets the bit) before allocating again, or it gets
 * the same number twice. Each change of several statements opens a db::Transaction and returns
 * false before Commit at the first failed statement.
 */
#include "timecontrol/TimeTables.h"

#include "common/db/Database.h"
#include "link/core/Levels.h"

#include <array>
#include <cmath>

namespace timetables {

QString TableIdOfLabel(const QString& label)
{
    // Only the first '#' splits: "Hall#2#T3" gives "2#T3", and "T3" with no '#' comes back whole.
    const qsizetype hash = label.indexOf(QLatin1Char('#'));
    return hash < 0 ? label : label.mid(hash + 1);
}

QString TableLabel(const QString& name, const QString& tableId)
{
    return name + QLatin1Char('#') + tableId;
}

bool IsSequenceId(const QString& tableId) { return tableId.startsWith(QLatin1Char('S')); }
bool IsTimingId(const QString& tableId) { return tableId.startsWith(QLatin1Char('T')); }

int TableNumberOf(const QString& tableId)
{
    bool ok = false;
    // "S12" gives 12; "S", "T" or "Sx" fail toInt, so ok stays false and 0 is returned.
    const int n = tableId.mid(1).toInt(&ok, 10);
    return ok ? n : 0;
}

QString SequenceTableId(int number) { return QStringLiteral("S%1").arg(number); }

QString ShownTableName(const std::optional<QString>& storedName, bool sequence, bool chinese)
{
    if (storedName)
        return *storedName;
    // The English defaults end in a space and the Chinese ones do not; a stored name, even an
    // empty one, always wins over them.
    if (sequence)
        return chinese ? QStringLiteral("时序表") : QStringLiteral("Sequence ");
    return chinese ? QStringLiteral("定时表") : QStringLiteral("Timing ");
}

QString NewSequenceStoredName(bool chinese)
{
    return chinese ? QStringLiteral("时序表") : QStringLiteral("Sequence");
}

QString NewSequenceItemLabel(int number, bool chinese)
{
    return (chinese ? QStringLiteral("时序表#S%1") : QStringLiteral("Sequence #S%1")).arg(number);
}

// Hour from bit 16 up, minute in bits 8..15, low byte 0: 07:30 gives 458752 + 7680 = 466432. Keys
// therefore sort in time order, and TURN_OFF_CLOCK_ID (0xFFFFFF) sorts after every real time.
int TimingClockId(int hour, int minute) { return hour << 16 | minute << 8; }

QString TimingClockText(int hour, int minute)
{
    return QStringLiteral("%1:%2:00").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

int SequenceClockId(double intervalSeconds)
{
    // The key truncates but the text of SequenceClockText rounds: 2.57 s gives key 25 and text
    // "2.6S".
    return static_cast<int>(intervalSeconds * 10.0);
}

QString SequenceClockText(double intervalSeconds)
{
    return QString::asprintf("%.1fS", intervalSeconds);
}

QString ActionName(int code, bool chinese)
{
    switch (code) {
    case ACTION_DIMMING: return chinese ? QStringLiteral("调节亮度") : QStringLiteral("Dimming");
    case ACTION_GOTO_SCENE: return chinese ? QStringLiteral("开启场景") : QStringLiteral("Goto scene");
    case ACTION_OFF_SEQUENCE: return chinese ? QStringLiteral("关闭时序") : QStringLiteral("Off Sequence");
    case ACTION_ON_SEQUENCE: return chinese ? QStringLiteral("开启时序") : QStringLiteral("On Sequence");
    case ACTION_LOCK: return chinese ? QStringLiteral("锁定") : QStringLiteral("Lock");
    case ACTION_UNLOCK: return chinese ? QStringLiteral("解锁") : QStringLiteral("Unlock");
    case ACTION_TC: return chinese ? QStringLiteral("色温控制") : QStringLiteral("TC Control");
    case ACTION_RGBW: return chinese ? QStringLiteral("RGBW控制") : QStringLiteral("RGBW Control");
    default: return QString();
    }
}

QString ActionListText(int code, bool chinese)
{
    // An unused code still gets its number: 4 gives "4|".
    return QString::number(code) + QLatin1Char('|') + ActionName(code, chinese);
}

QString LevelValueText(int percent, bool chinese)
{
    if (percent == 0)
        return chinese ? QStringLiteral("关闭") : QStringLiteral("OFF");
    return (chinese ? QStringLiteral("开启%1%") : QStringLiteral("ON%1%")).arg(percent);
}

QString SceneValueText(int scene, bool chinese)
{
    return (chinese ? QStringLiteral("场景%1") : QStringLiteral("Scene %1")).arg(scene);
}

QString SequenceOffValueText(int slot, bool chinese)
{
    return (chinese ? QStringLiteral("时序%1") : QStringLiteral("Sequence %1")).arg(slot);
}

QString SequenceOnValueText(int value, bool chinese)
{
    // Values above 10 drop the loop mark and shift down by ten: 12 gives "Sequence 2", while 2
    // gives "(Loop)Sequence 2".
    if (value > 10)
        return SequenceOffValueText(value - 10, chinese);
    return (chinese ? QStringLiteral("(循环)时序%1") : QStringLiteral("(Loop)Sequence %1")).arg(value);
}

QString LockValueText() { return QStringLiteral("0"); }

QString TcColourText(int mirek)
{
    // 250 mirek gives 1000000/250 = 4000, so "TC250(4000K)"; a mirek of 0 or less shows 0 K and
    // avoids the division.
    const int kelvin = mirek > 0 ? 1000000 / mirek : 0;
    return QStringLiteral("TC%1(%2K)").arg(mirek).arg(kelvin);
}

QString RgbwColourText(int r, int g, int b, int w, int control)
{
    return QStringLiteral("R:%1;G:%2;B:%3;W:%4;Control:%5").arg(r).arg(g).arg(b).arg(w).arg(control);
}

std::uint32_t RgbwColourValue(int r, int g, int b, int w)
{
    // Red sits in the low byte and white in the high byte, each cut to 8 bits: r=255, g=0, b=0,
    // w=16 gives 0x100000FF. ColourCellOf reads the bytes back in this same order.
    return static_cast<std::uint32_t>(w & 0xFF) << 24 | static_cast<std::uint32_t>(b & 0xFF) << 16 |
           static_cast<std::uint32_t>(g & 0xFF) << 8 | static_cast<std::uint32_t>(r & 0xFF);
}

ColourCell ColourCellOf(int actionId, const QString& colourText, long long colourValue)
{
    ColourCell cell;
    if (actionId == ACTION_TC) {
        cell.text = colourText;
        // A value of 0 or less keeps the stored text in the default colours; a value above 1000000
        // gives 0 K.
        if (colourValue > 0) {
            const auto kelvin = static_cast<std::uint32_t>(1000000 / colourValue);
            cell.defaultColours = false;
            cell.backColour = g_kelvinPresetColours[KelvinToIndex(kelvin)];
            cell.textColour = InvertColorRef(cell.backColour);
        }
    } else if (actionId == ACTION_RGBW) {
        const auto v = static_cast<std::uint32_t>(colourValue);
        cell.text = colourText;
        cell.defaultColours = false;
        // Only the red, green and blue bytes are converted; the white byte does not change the
        // shown colour.
        cell.backColour = MakeColorRef(ArcLevelToLinear(v & 0xFF), ArcLevelToLinear((v >> 8) & 0xFF),
                                       ArcLevelToLinear((v >> 16) & 0xFF));
        cell.textColour = InvertColorRef(cell.backColour);
    }
    return cell;
}

// ---- sequence numbers

namespace {

std::array<std::uint16_t, SEQUENCE_GROUPS> ReadMasks()
{
    std::array<std::uint16_t, SEQUENCE_GROUPS> masks{};
    db::Recordset rs;
    // If the query fails every mask stays 0, so the lowest number, 1, reads as free.
    if (!rs.Open(QStringLiteral("SELECT * FROM SequenceNumTab ORDER BY SeqNum")))
        return masks;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        const long long group = rs.GetInt("SeqNum");
        // Rows with a SeqNum outside 0..12 are ignored; a group with no row counts as all free.
        if (group >= 0 && group < SEQUENCE_GROUPS)
            masks[static_cast<size_t>(group)] = static_cast<std::uint16_t>(rs.GetInt("SeqNumBit") & 0xFFFF);
    }
    return masks;
}

} // namespace

int AllocateSequenceNumber()
{
    const auto masks = ReadMasks();
    for (int n = 1; n <= SEQUENCE_TABLES_MAX; ++n) {
        // Number 17 gives group 1, bit 0.
        const int g = (n - 1) / 16;
        const int b = (n - 1) % 16;
        if ((masks[static_cast<size_t>(g)] & (1u << b)) == 0)
            return n;
    }
    return -1;
}

bool SetSequenceNumberInUse(int number, int used)
{
    // Number 0 returns true without touching the database.
    if (number == 0)
        return true;
    const int g = (number - 1) / 16;
    const int b = (number - 1) % 16;
    db::Transaction tx;
    db::Recordset rs;
    if (!rs.Open(QStringLiteral("SELECT SeqNumBit FROM SequenceNumTab WHERE SeqNum=?"), {g}))
        return false;
    // With no row for the group, one is inserted holding just this bit, or a zero mask when
    // freeing.
    if (rs.IsEOF()) {
        const long long mask = used ? (1LL << b) : 0;
        if (!g_connection.Execute(QStringLiteral("INSERT INTO SequenceNumTab (SeqNum, SeqNumBit) VALUES (?, ?)"),
                                  {g, mask}))
            return false;
        return tx.Commit();
    }
    // Every row with this SeqNum gets the same change; a mask that drops to 0 deletes the row
    // instead of storing 0.
    for (; !rs.IsEOF(); rs.MoveNext()) {
        long long mask = rs.GetInt("SeqNumBit");
        mask = used ? (mask | (1LL << b)) : (mask & ~(1LL << b));
        const bool ok = mask != 0
                            ? g_connection.Execute(QStringLiteral("UPDATE SequenceNumTab SET SeqNumBit=? WHERE SeqNum=?"),
                                                   {mask, g})
                            : g_connection.Execute(QStringLiteral("DELETE FROM SequenceNumTab WHERE SeqNum=?"), {g});
        if (!ok)
            return false;
    }
    return tx.Commit();
}

// ---- reading

std::vector<TableRow> ReadTables(QChar type, bool* ok)
{
    std::vector<TableRow> rows;
    db::Recordset rs;
    const bool opened = rs.Open(QStringLiteral("SELECT TID, TimeId, TimeName FROM TimeNameTab WHERE TimeType=? "
                                               "ORDER BY TimeId"),
                                {QString(type)});
    // Rows are only read when the query opened; ok then reports whether it did.
    for (; opened && !rs.IsEOF(); rs.MoveNext())
        rows.push_back({rs.GetString("TID"), static_cast<int>(rs.GetInt("TimeId")), rs.GetText("TimeName")});
    if (ok)
        *ok = opened;
    return rows;
}

QString EntryQuery(const QString& tableId)
{
    // Sequence entries keep their insertion order by ID; timing entries follow their clock key,
    // ties by ID.
    if (IsSequenceId(tableId))
        return QStringLiteral("SELECT * FROM TimeMsgTab WHERE TID=? ORDER BY ID");
    return QStringLiteral("SELECT * FROM TimeMsgTab WHERE TID=? ORDER BY TimeClockId, ID");
}

// ---- changes

bool AddSequenceTable(int number, const QString& storedName)
{
    const QString tid = SequenceTableId(number);
    db::Transaction tx;
    // Deleting first lets adding a number that still has a TimeNameTab row replace that row rather
    // than add a second one; the table's TimeMsgTab entries are left as they are.
    if (!g_connection.Execute(QStringLiteral("DELETE FROM TimeNameTab WHERE TID=?"), {tid}))
        return false;
    if (!g_connection.Execute(QStringLiteral("INSERT INTO TimeNameTab (TID, TimeId, TimeName, TimeType) "
                                             "VALUES (?, ?, ?, ?)"),
                              {tid, number, storedName, "S"}))
        return false;
    if (!SetSequenceNumberInUse(number, 1))
        return false;
    return tx.Commit();
}

bool RemoveSequenceTable(int number)
{
    const QString tid = SequenceTableId(number);
    db::Transaction tx;
    if (!g_connection.Execute(QStringLiteral("DELETE FROM TimeNameTab WHERE TID=?"), {tid}))
        return false;
    // The entries go with the table, and only then is the number freed, all in one transaction.
    if (!g_connection.Execute(QStringLiteral("DELETE FROM TimeMsgTab WHERE TID=?"), {tid}))
        return false;
    if (!SetSequenceNumberInUse(number, 0))
        return false;
    return tx.Commit();
}

bool RenameTable(const QString& tableId, const QString& name)
{
    // One statement, so no transaction; an unknown id updates nothing and still returns whatever
    // Execute reports.
    return g_connection.Execute(QStringLiteral("UPDATE TimeNameTab SET TimeName=? WHERE TID=?"), {name, tableId});
}

namespace {

db::Value NumberCell(const QString& text)
{
    // A blank or whitespace-only cell is stored as NULL; any other text goes in as a decimal
    // value.
    if (text.trimmed().isEmpty())
        return db::Value();
    return db::Value(db::DecimalValue(text));
}

} // namespace

bool SaveEntries(const QString& tableId, const std::vector<EntryCells>& rows)
{
    db::Transaction tx;
    // All of the table's old entries are deleted first, so the saved rows replace them in the
    // order given.
    if (!g_connection.Execute(QStringLiteral("DELETE FROM TimeMsgTab WHERE TID=?"), {tableId}))
        return false;
    for (const EntryCells& c : rows) {
        // A row with fewer cells than a column reads that cell as empty, which becomes NULL for
        // number columns and empty text for the others; COL_NAME and COL_NO are never stored, and
        // TID comes from tableId, not from a cell.
        auto cell = [&c](int i) { return i < c.size() ? c[i] : QString(); };
        if (!g_connection.Execute(
                QStringLiteral("INSERT INTO TimeMsgTab (TID, TimeClock, TimeClockId, ActionId, ActionStr, CtrlId, BusId, "
                               "MasterId, SlaveId, RescourId, TreeId, ValueStr, ValueId, ColourStr, ColourValue, "
                               "ColourMode) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {tableId, cell(COL_TIME), NumberCell(cell(COL_CLOCK_ID)), NumberCell(cell(COL_ACTION_ID)),
                 cell(COL_ACTION), cell(COL_ID), NumberCell(cell(COL_BUS)), NumberCell(cell(COL_MASTER)),
                 NumberCell(cell(COL_SLAVE)), NumberCell(cell(COL_RESOURCE)), NumberCell(cell(COL_TREE)),
                 cell(COL_VALUE), NumberCell(cell(COL_VALUE_ID)), cell(COL_COLOUR), NumberCell(cell(COL_COLOUR_VALUE)),
                 NumberCell(cell(COL_COLOUR_MODE))}))
            return false;
    }
    return tx.Commit();
}

bool DeleteEntries(const std::vector<long long>& ids)
{
    db::Transaction tx;
    // Each ID is deleted with its own statement; the first failure returns before Commit, and an
    // empty list just commits.
    for (long long id : ids)
        if (!g_connection.Execute(QStringLiteral("DELETE FROM TimeMsgTab WHERE ID=?"), {id}))
            return false;
    return tx.Commit();
}

} // namespace timetables
