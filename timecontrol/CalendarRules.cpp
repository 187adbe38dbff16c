/*
 * Rules for the yearly calendar that use no widgets. They convert between a stored month text of
 * bar-ended day values and a list of 31 cell texts, derive each day cell's look and the fixed
 * cells' labels, build the printout's text lines, and test whether the daily correction time has
 * just been passed. The grid and print code call these functions.
 */
#include "timecontrol/CalendarRules.h"

#include <QDateTime>
#include <QRegularExpression>

namespace calendar {

bool IsDayValue(const QString& text)
{
    // Exactly one character from 0 to 7, so "", "07" and "8" are all false.
    return text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('7');
}

QStringList ParseMonthText(const QString& text)
{
    QStringList values;
    QString rest = text;
    for (int d = 0; d < DAYS; ++d) {
        const qsizetype bar = rest.indexOf(QLatin1Char('|'));
        QString value = QStringLiteral("0");
        // For example, "5|12|x" reads "5" (bar at 1), then "12", which is not a day value and
        // becomes "0" (bar at 2), and then "0" for the rest, whose bar is missing.
        if (bar == 1 || bar == 2) {
            value = rest.left(bar);
            rest = rest.mid(bar + 1);
        }
        values << (IsDayValue(value) ? value : QStringLiteral("0"));
    }
    return values;
}

QString BuildMonthText(const QStringList& dayTexts)
{
    QString text;
    for (int d = 0; d < DAYS; ++d) {
        const QString v = d < dayTexts.size() ? dayTexts[d] : QString();
        // Missing or invalid entries become "0". The result always has 31 values, each followed by
        // a bar, so {"3"} gives "3|0|…|0|", 62 characters.
        text += (IsDayValue(v) ? v : QStringLiteral("0")) + QLatin1Char('|');
    }
    return text;
}

DayLook LookOf(int year, int month, int day, const QDate& today)
{
    DayLook look;
    const QDate date(year, month, day);
    if (!QDate::isValid(year, month, day)) {
        look.exists = false;
        look.background = Qt::white;
        look.text = QColor(255, 0, 0);  // g_failColour
        look.picture = PICTURE_BLANK;
        return look;
    }
    // Sunday, which Qt numbers 7, becomes 0, matching the picture order where 6 is Saturday.
    look.picture = date.dayOfWeek() % 7;  // Qt counts Monday 1 .. Sunday 7
    if (today.month() == month && today.day() == day)
        look.background = TODAY_BACKGROUND;
    else if (look.picture == 0 || look.picture == 6)
        look.background = WEEKEND_BACKGROUND;
    else
        look.background = DEFAULT_BACKGROUND;
    return look;
}

QString YearText(int year, bool chinese)
{
    return chinese ? QString::fromUtf8("%1年").arg(year) : QString::number(year);
}

QString DayNumberText(int day)
{
    // Both forms are 5 characters wide: day 5 gives "  5  " and day 12 gives " 12 ".
    return day < 10 ? QStringLiteral("  %1  ").arg(day) : QStringLiteral(" %1 ").arg(day);
}

QString MonthText(int month, bool chinese)
{
    static const char* const NAMES[12] = {"Jan.", "Feb.", "Mar.", "Apr.", "May.", "Jun.",
                                          "Jul.", "Aug.", "Sep.", "Oct.", "Nov.", "Dec."};
    if (month < 1 || month > 12)
        return QString();
    return chinese ? QString::fromUtf8("%1月").arg(month) : QString::fromLatin1(NAMES[month - 1]);
}

QString PrintMonthName(int month, bool chinese)
{
    static const char* const CHINESE[12] = {"一月", "二月", "三月", "四月", "五月", "六月",
                                            "七月", "八月", "九月", "十月", "十一月", "十二月"};
    if (month < 1 || month > 12)
        return QString();
    return chinese ? QString::fromUtf8(CHINESE[month - 1]) : MonthText(month, false);
}

QString PrintHeaderLine()
{
    QString line = QStringLiteral("  ");
    int next = 1;
    // The 62 steps cover a number and a gap for each day. Spacing drops from three spaces to two
    // once the next number reaches 10.
    for (int pos = 0; pos < 2 * DAYS; ++pos) {
        line += next >= 10 ? QStringLiteral("  ") : QStringLiteral("   ");
        if (pos % 2 == 0)
            line += QString::number(next++);
    }
    return line;
}

QString PrintMonthLine(const QString& stored)
{
    QString line;
    int written = 0;
    // Only even positions, the values, are written; odd positions, the bars, add spacing only.
    // After the tenth value, two more spaces follow and the spacing narrows to two.
    for (qsizetype pos = 0; pos < stored.size(); ++pos) {
        line += written >= 10 ? QStringLiteral("  ") : QStringLiteral("   ");
        if (pos % 2 == 0) {
            line += stored[pos];
            ++written;
            if (written >= 10)
                line += QStringLiteral("  ");
        }
    }
    return line;
}

int CorrectionSeconds(const QString& correctionTime)
{
    static const QRegularExpression FORM(QStringLiteral("^[0-9]{2}:[0-9]{2}:[0-9]{2}$"));
    // The pattern rejects "8:00:00". "25:00:00" passes the pattern but fails QTime, and both give
    // -1.
    if (!FORM.match(correctionTime).hasMatch())
        return -1;
    const QTime t = QTime::fromString(correctionTime, QStringLiteral("HH:mm:ss"));
    return t.isValid() ? t.msecsSinceStartOfDay() / 1000 : -1;
}

bool CorrectionDue(const QDateTime& previousTick, const QDateTime& now, const QString& correctionTime)
{
    const int at = CorrectionSeconds(correctionTime);
    if (at < 0)
        return false;
    const int nowSeconds = now.time().msecsSinceStartOfDay() / 1000;
    const int previousSeconds =
        previousTick.date() == now.date() ? previousTick.time().msecsSinceStartOfDay() / 1000 : 0;
    // After a change of day the previous time counts as midnight.
    return previousSeconds < at && at <= nowSeconds;
}

} // namespace calendar
