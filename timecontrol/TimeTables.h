#pragma once
// The timing and sequence tables as plain code: table ids and labels, the time key and
// texts of an entry, the action names and value texts, the numbering of sequence tables,
// the reading orders and the colour cell of an entry. Everything here runs without a
// window; every value reaches the database as a bound parameter, and each change of more
// than one statement runs in one transaction (a provider error rolls it back whole).
#include "common/controls/ColorRef.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace timetables {

inline constexpr int SEQUENCE_TABLES_MAX = 200;
// Groups of sixteen numbers in SequenceNumTab: 0..12 hold 1..200.
inline constexpr int SEQUENCE_GROUPS = 13;
// The time key of the turn-off-sequence entry of a sequence table, and its time text.
inline constexpr int TURN_OFF_CLOCK_ID = 0xFFFFFF;
inline const char* const TURN_OFF_CLOCK_TEXT = "---";
// The largest interval of a sequence entry, in seconds.
inline constexpr double SEQUENCE_INTERVAL_MAX = 82800.0;

// ---- ids and labels
// The text after the first '#' of a label; the whole label when it holds none.
QString TableIdOfLabel(const QString& label);
// name + "#" + id.
QString TableLabel(const QString& name, const QString& tableId);
bool IsSequenceId(const QString& tableId);  // begins with 'S'
bool IsTimingId(const QString& tableId);    // begins with 'T'
// The decimal value of the id from its second character on (0 when that is no number).
int TableNumberOf(const QString& tableId);
QString SequenceTableId(int number);
// The shown name of a table row: its stored name, or for NULL "Timing " / "Sequence "
// (Chinese "定时表" / "时序表") by the table's kind.
QString ShownTableName(const std::optional<QString>& storedName, bool sequence, bool chinese);
// The name a new sequence table is stored with: "Sequence" (Chinese "时序表").
QString NewSequenceStoredName(bool chinese);
// The label of a newly added item: "Sequence #S<n>" (Chinese "时序表#S<n>").
QString NewSequenceItemLabel(int number, bool chinese);

// ---- time key and texts
int TimingClockId(int hour, int minute);
QString TimingClockText(int hour, int minute);  // "07:30:00"
// The interval times ten, cut toward zero (computed in double).
int SequenceClockId(double intervalSeconds);
QString SequenceClockText(double intervalSeconds);  // "%.1fS"

// ---- actions (TimeEntryAction)
enum TimeEntryAction {
    ACTION_DIMMING = 0,
    ACTION_GOTO_SCENE = 1,
    ACTION_OFF_SEQUENCE = 2,
    ACTION_ON_SEQUENCE = 3,
    ACTION_LOCK = 5,
    ACTION_UNLOCK = 6,
    ACTION_TC = 8,
    ACTION_RGBW = 9,
};
// The action's name; empty for an unused code.
QString ActionName(int code, bool chinese);
// "<code>|<name>" as the editor lists it.
QString ActionListText(int code, bool chinese);
// The value texts of the actions.
QString LevelValueText(int percent, bool chinese);          // "OFF", "ON50%"
QString SceneValueText(int scene, bool chinese);            // "Scene 3"
QString SequenceOffValueText(int slot, bool chinese);       // "Sequence 2"
QString SequenceOnValueText(int value, bool chinese);       // 1..4 loop, 11..14 once
QString LockValueText();                                    // "0"
// The colour texts and values of actions 8 and 9.
QString TcColourText(int mirek);                            // "TC250(4000K)"
QString RgbwColourText(int r, int g, int b, int w, int control);
std::uint32_t RgbwColourValue(int r, int g, int b, int w);

// ---- the colour cell of an entry
struct ColourCell {
    QString text;
    // True: the list's own default colours (text and back colour below unused).
    bool defaultColours = true;
    COLORREF textColour = 0;
    COLORREF backColour = 0;
};
// Action 8 with a mirek above 0: the Kelvin preset's colour; action 9: the RGB of the arc
// levels on the DALI curve; the text colour the inverted back colour. Action 8 with value 0
// shows its stored text in the default colours; any other action an empty text in the
// default colours.
ColourCell ColourCellOf(int actionId, const QString& colourText, long long colourValue);

// ---- sequence numbers (SequenceNumTab)
// The lowest free number 1..200, or -1. Reads only.
int AllocateSequenceNumber();
// Records number n as used (used != 0) or free; n == 0 does nothing. False after a provider
// error.
bool SetSequenceNumberInUse(int number, int used);

// ---- reading
struct TableRow {
    QString tableId;
    int timeId = 0;
    std::optional<QString> name;
};
// The TimeNameTab rows of one kind ('T' or 'S') in TimeId order. ok is false after a
// provider error (the rows read so far are kept).
std::vector<TableRow> ReadTables(QChar type, bool* ok = nullptr);
// The query of one table's entries: sequence tables by ID, others by TimeClockId then ID;
// the table id is its one parameter.
QString EntryQuery(const QString& tableId);

// ---- changes (each one transaction; false after a provider error, nothing changed)
bool AddSequenceTable(int number, const QString& storedName);
bool RemoveSequenceTable(int number);
bool RenameTable(const QString& tableId, const QString& name);

// One entry as the list holds it: the 17 cells of TimeEntryRow.
inline constexpr int ENTRY_COLUMNS = 17;
enum EntryColumn {
    COL_NAME = 0, COL_ID = 1, COL_TIME = 2, COL_TREE = 3, COL_ACTION = 4, COL_CLOCK_ID = 5,
    COL_BUS = 6, COL_MASTER = 7, COL_SLAVE = 8, COL_RESOURCE = 9, COL_ACTION_ID = 10,
    COL_VALUE_ID = 11, COL_VALUE = 12, COL_NO = 13, COL_COLOUR = 14, COL_COLOUR_VALUE = 15,
    COL_COLOUR_MODE = 16,
};
using EntryCells = QStringList;  // ENTRY_COLUMNS texts
// Rewrites the table's TimeMsgTab rows from the cells, in their order.
bool SaveEntries(const QString& tableId, const std::vector<EntryCells>& rows);
// Deletes the TimeMsgTab rows of these IDs.
bool DeleteEntries(const std::vector<long long>& ids);

} // namespace timetables
