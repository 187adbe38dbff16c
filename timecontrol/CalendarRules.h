#pragma once
// The yearly calendar without a window: the month texts of TimeControlTab, the look of a day
// cell, the printed lines and the daily correction's due test.
#include <QColor>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

namespace calendar {

inline constexpr int MONTHS = 12;
inline constexpr int DAYS = 31;

// Weekday pictures: 0 Sunday .. 6 Saturday, 7 blank.
inline constexpr int PICTURE_BLANK = 7;

// The day values of a stored month text, read value by value: the first bar of the rest of
// the text at position 1 or 2 gives the value before it (the rest continues after the bar);
// any other position gives "0" and leaves the rest as it was. A value other than "0".."7"
// reads as "0". Empty and NULL texts give 31 zeros.
QStringList ParseMonthText(const QString& text);
// True for "0".."7".
bool IsDayValue(const QString& text);
// The stored text of 31 cell texts: each value ("0" for anything but "0".."7") and a bar.
QString BuildMonthText(const QStringList& dayTexts);

// The look of the cell of day d of month m in the given year, with today's date.
struct DayLook {
    bool exists = true;
    QColor background;
    QColor text;        // invalid: the grid's default text colour
    int picture = PICTURE_BLANK;
};
inline const QColor DEFAULT_BACKGROUND(255, 255, 224);
inline const QColor WEEKEND_BACKGROUND(200, 255, 255);
inline const QColor TODAY_BACKGROUND(255, 255, 0);
DayLook LookOf(int year, int month, int day, const QDate& today);

// Fixed cells: the year of cell (0, 0), the day numbers of row 0, the month names of
// column 0, and the printout's month names.
QString YearText(int year, bool chinese);
QString DayNumberText(int day);
QString MonthText(int month, bool chinese);
QString PrintMonthName(int month, bool chinese);

// The printout's header line after the month column, and a month's line from its stored
// text (empty for a month without a stored text).
QString PrintHeaderLine();
QString PrintMonthLine(const QString& stored);

// The correction time as seconds of the day when the text has exactly the form "HH:MM:SS",
// else -1 (the ":30" of an empty setting among them).
int CorrectionSeconds(const QString& correctionTime);
// True once the correction time was passed since the previous tick: previous < correction
// <= now, in seconds of now's day (a previous tick of an earlier day counts as midnight).
bool CorrectionDue(const QDateTime& previousTick, const QDateTime& now, const QString& correctionTime);

} // namespace calendar
