/*
 * Drives the yearly calendar: a grid with a header row of day numbers, a header column of month
 * names and one row of day cells per month, filled from the MonthDate text of each MonthId row of
 * TimeControlTab. An accepted edit sends ID_SCHEDULE_CALENDAR_SAVE, and ScheduleSave arms a
 * countdown that timer 34 runs down until SaveCalendar writes every month back in one transaction.
 * Timer 33 ticks each second. On each tick it shows the time, saves and reloads when the day of
 * the month changes, and starts the clock correction when it falls due. SetTimer and KillTimer
 * keep activeTimers_ in step with the two QTimers, which stay stopped while TimersByHand is set.
 */
#include "timecontrol/TimeControl.h"

#include "common/AppSettings.h"
#include "common/ChineseTwin.h"
#include "common/Login.h"
#include "common/db/Database.h"
#include "common/frame/CommandIds.h"
#include "common/frame/CommandRouting.h"
#include "common/print/PrintRegistry.h"
#include "link/LinkShell.h"
#include "link/timers/LinkTimers.h"
#include "platform/MessageBox.h"
#include "timecontrol/CalendarGrid.h"
#include "timecontrol/CalendarRules.h"
#include "timecontrol/TimeWindowsOpen.h"

#include <QFont>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

// 0 means no save is pending. ScheduleSave sets 5, OnSaveTick lowers it by one each tick, and
// SaveCalendar sets it back to 0.
int g_calendarSaveCountdown = 0;
// The day of the month at the last LoadCalendar. OnClockTick reloads when today's day number
// differs from it, so only the day number is compared, not the month or the year.
int g_calendarLoadedDay = 0;

namespace {

// One header row sits above the month rows and one header column sits left of the day columns, so
// cell (m, d) holds month m, day d.
constexpr int GRID_ROWS = calendar::MONTHS + 1;
constexpr int GRID_COLUMNS = calendar::DAYS + 1;

using ui::Chinese;

// Every time this view reads comes from here, so the clock text, the day-change check and the
// correction check share one source.
QDateTime Now()
{
    return LinkShell()->Now();
}

// The eight weekday pictures, 17 x 11, transparent where they are white.
std::vector<QPixmap> WeekdayPictures(bool chinese)
{
    static const char* const ENGLISH[7] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
    static const char* const CHINESE[7] = {"日", "一", "二", "三", "四", "五", "六"};
    std::vector<QPixmap> pictures;
    // Indexes 0..6 are Sunday..Saturday, and index 7 stays blank and fully transparent. Chinese
    // glyphs get 10 px unstretched, while the three-letter English names get 8 px condensed so
    // they fit in 17 px.
    for (int i = 0; i < 8; ++i) {
        QPixmap pm(17, 11);
        pm.fill(Qt::transparent);
        if (i < 7) {
            QPainter p(&pm);
            QFont f = p.font();
            f.setPixelSize(chinese ? 10 : 8);
            f.setStretch(chinese ? QFont::Unstretched : QFont::Condensed);
            p.setFont(f);
            // Sunday (0) and Saturday (6) are drawn in dark red, the other days in navy.
            p.setPen(i == 0 || i == 6 ? QColor(192, 0, 0) : QColor(0, 0, 128));
            p.drawText(QRect(0, 0, 17, 11), Qt::AlignCenter,
                       QString::fromUtf8(chinese ? CHINESE[i] : ENGLISH[i]));
        }
        pictures.push_back(pm);
    }
    return pictures;
}

// These translated texts are used only in the grid's tool tip. In English the legend labels get
// fixed, untranslated texts in OnInitialUpdate.
QString LegendNoneText() { return CTimeControl::tr("0: Mean not use the timer function"); }
QString LegendTablesText() { return CTimeControl::tr("1 ~ 7:Mean use of timer tables T1 ~ T7"); }

} // namespace

// A function-local static, so the flag is program-wide and shared by every view. SetTimer reads it
// each time a timer is armed.
bool& CTimeControl::TimersByHand()
{
    static bool byHand = false;
    return byHand;
}

CTimeControl::CTimeControl(QWidget* parent)
    : QWidget(parent), clockTimer_(new QTimer(this)), saveTimer_(new QTimer(this))
{
    setObjectName(QStringLiteral("timeControl"));
    clockTimer_->setObjectName(QStringLiteral("timer33"));
    saveTimer_->setObjectName(QStringLiteral("timer34"));
    // Both QTimers route through OnTimer, the same entry point tests call when TimersByHand is
    // set.
    connect(clockTimer_, &QTimer::timeout, this, [this] { OnTimer(TIMER_CALENDAR_CLOCK); });
    connect(saveTimer_, &QTimer::timeout, this, [this] { OnTimer(TIMER_CALENDAR_SAVE); });

    grid = new CCalendarGrid(this);
    grid->setObjectName(QStringLiteral("calendarGrid"));
    clockLabel = new QLabel(this);
    clockLabel->setObjectName(QStringLiteral("clockLabel"));
    legendNone = new QLabel(this);
    legendNone->setObjectName(QStringLiteral("legend1326"));
    legendTables = new QLabel(this);
    legendTables->setObjectName(QStringLiteral("legend1327"));
    // The template's texts are the Chinese ones; in English the view sets its own.
    legendNone->setText(QString::fromUtf8("0: 表示不使用定时功能"));
    legendTables->setText(QString::fromUtf8("1 ~ 7:表示使用定时表 T1 ~ T7"));
    saveButton = new QPushButton(QString::fromUtf8("保存"), this);
    saveButton->setObjectName(QStringLiteral("button1116"));
    saveButton->hide();
    saveButton->setEnabled(false);
    // The send button and the list are never wired here. The save button's click calls
    // SaveCalendar directly, which clears the countdown, so a later save tick returns early.
    connect(saveButton, &QPushButton::clicked, this, [this] { SaveCalendar(); });
    sendButton = new QPushButton(QString::fromUtf8("发送"), this);
    sendButton->setObjectName(QStringLiteral("button1117"));
    sendButton->hide();
    sendButton->setEnabled(false);
    unusedList = new QListWidget(this);
    unusedList->setObjectName(QStringLiteral("list1107"));
    unusedList->hide();
}

CTimeControl::~CTimeControl()
{
    // The registration is cleared only while it still names this view, so a later view that
    // registered itself keeps its entry and its print source.
    if (TimeWindowsOpen().timeControl == this) {
        TimeWindowsOpen().timeControl = nullptr;
        UnregisterPrintSource(PRINT_VIEW_CALENDAR);
    }
}

// Height of the top band that holds the clock and the legends. For example, a font 16 px high
// gives 16 * 30 / 8 = 60 px.
int CTimeControl::BandHeight() const
{
    // Button 1117 is 30 dialog units high: 30 eighths of the font's height.
    return fontMetrics().height() * 30 / 8;
}

void CTimeControl::OnInitialUpdate()
{
    // 1. The view and its pointer.
    TimeWindowsOpen().timeControl = this;
    CTimeControl* view = this;
    // The lambda checks the registration on every call instead of trusting the captured pointer.
    // Once the destructor has cleared the registration, the source yields nullopt rather than a
    // destroyed grid.
    RegisterPrintSource(PRINT_VIEW_CALENDAR, [view]() -> std::optional<PrintSource> {
        if (TimeWindowsOpen().timeControl != view)
            return std::nullopt;
        return PrintSource{view->grid, &CTimeControl::PrintCalendar};
    });

    // 2. The grid's tip and the legends.
    grid->setToolTip(tr("Double-click to edit") + QLatin1Char('\n') + LegendNoneText() + QLatin1Char('\n') +
                     LegendTablesText());
    if (!Chinese()) {
        legendNone->setText(QStringLiteral("0: Mean not use the timer function"));
        legendTables->setText(QStringLiteral("1 ~ 7:Mean use of timer tables T1 ~ T7"));
    }

    // 3. The weekday pictures.
    grid->SetImageList(WeekdayPictures(Chinese()));

    // 4. Grid settings.
    QPalette pal = grid->palette();
    pal.setColor(QPalette::Base, calendar::DEFAULT_BACKGROUND);
    grid->setPalette(pal);
    grid->SetGridSize(GRID_ROWS, GRID_COLUMNS);
    // The grid passes the edited text by reference, and OnEndEdit may rewrite it to undo the edit.
    grid->endEditRule = [this](int r, int c, QString& t) { OnEndEdit(r, c, t); };

    // 5. The calendar.
    LoadCalendar();

    // 6. The clock label.
    StyleClockLabel();

    // 7. The clock; the set-up counts as its first tick.
    previousTick_ = Now();
    initialised_ = true;
    SetTimer(TIMER_CALENDAR_CLOCK, 1000);
    // Layout comes last because the clock label's size hint depends on the text set by
    // LoadCalendar and the font set by StyleClockLabel.
    OnSize();
}

void CTimeControl::StyleClockLabel()
{
    QFont f = clockLabel->font();
    f.setPointSize(20);
    f.setBold(true);
    f.setItalic(false);
    clockLabel->setFont(f);
    QPalette pal = clockLabel->palette();
    pal.setColor(QPalette::WindowText, QColor(150, 150, 150));
    clockLabel->setPalette(pal);
}

void CTimeControl::SetClockText(const QDateTime& now)
{
    clockLabel->setText(now.toString(QStringLiteral("yyyy-MM-dd  HH:mm:ss")));
}

void CTimeControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    OnSize();
}

void CTimeControl::OnSize()
{
    if (!grid)
        return;
    const int band = BandHeight();
    // The grid fills everything below the band. std::max keeps the height at 0 when the widget is
    // shorter than the band.
    grid->setGeometry(0, band, width(), std::max(0, height() - band));
    const QSize clock = clockLabel->sizeHint();
    // The clock label sits 8 px from the left edge, centred vertically within the band.
    clockLabel->setGeometry(8, std::max(0, (band - clock.height()) / 2), clock.width(), clock.height());
    const int legendX = 8 + clock.width() + 24;
    // The two legends split the band, and the second takes any odd pixel: a 61 px band gives 30
    // and 31.
    const int half = band / 2;
    legendNone->setGeometry(legendX, 0, std::max(legendNone->sizeHint().width(), 10), half);
    legendTables->setGeometry(legendX, half, std::max(legendTables->sizeHint().width(), 10), band - half);
}

void CTimeControl::SetTimer(int id, int ms)
{
    // The id is recorded even in by-hand mode, so IsTimerActive reports an armed timer whose
    // QTimer stays stopped. Any id other than 33 maps to the save timer. start() restarts a
    // running QTimer, so re-arming pushes the next tick a full interval back.
    activeTimers_.insert(id);
    QTimer* t = id == TIMER_CALENDAR_CLOCK ? clockTimer_ : saveTimer_;
    t->setInterval(ms);
    if (TimersByHand())
        t->stop();
    else
        t->start();
}

void CTimeControl::KillTimer(int id)
{
    activeTimers_.erase(id);
    (id == TIMER_CALENDAR_CLOCK ? clockTimer_ : saveTimer_)->stop();
}

void CTimeControl::LoadCalendar()
{
    // 1. The PC's date and time.
    const QDateTime now = Now();
    SetClockText(now);
    const QDate today = now.date();
    const int year = today.year();
    const bool chinese = Chinese();
    // 2. - 3. Every cell.
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    for (int r = 0; r < GRID_ROWS; ++r) {
        QStringList values;
        if (r >= 1) {
            QString text;
            db::Recordset rs;
            // With no row for the month, or a failed query, the text stays empty. Cells without a
            // parsed value then show 0 through the default of values.value.
            if (rs.Open(QStringLiteral("SELECT MonthDate FROM TimeControlTab WHERE MonthId=?"), {r}) && !rs.IsEOF())
                text = rs.GetString("MonthDate");
            values = calendar::ParseMonthText(text);
        }
        for (int c = 0; c < GRID_COLUMNS; ++c) {
            if (r == 0 && c == 0) {
                grid->SetItemText(0, 0, calendar::YearText(year, chinese));
            } else if (r == 0) {
                grid->SetItemText(0, c, calendar::DayNumberText(c));
            } else if (c == 0) {
                grid->SetItemText(r, 0, calendar::MonthText(r, chinese));
            } else {
                grid->SetItemText(r, c, values.value(c - 1, QStringLiteral("0")));
                // LookOf supplies the colours, the weekday picture and whether the date exists.
                // Only existing dates are made editable by this load, so a cell such as (2, 30) is
                // not.
                const calendar::DayLook look = calendar::LookOf(year, r, c, today);
                grid->SetItemColours(r, c, look.background, look.text);
                grid->SetItemImage(r, c, look.picture);
                if (look.exists)
                    grid->SetItemEditable(r, c, true);
                grid->SetItemNumeric(r, c);
            }
        }
    }
    // 4. Sizes.
    grid->AutoSize();
    // 5. The day of this load.
    g_calendarLoadedDay = today.day();
    // 6. Month rows 1.7 times as high.
    for (int r = 1; r < GRID_ROWS; ++r)
        grid->setRowHeight(r, static_cast<int>(grid->rowHeight(r) * 1.7));
}

void CTimeControl::OnEndEdit(int row, int column, QString& text)
{
    const QString current = grid->GetItemText(row, column);
    // An unchanged text needs no rights check and schedules nothing.
    if (text == current)
        return;
    // The text is an in/out value: writing the current text back makes the cell keep its old
    // content.
    if (!rights::IsAdministrator()) {
        text = current;
        rights::ShowNoPrivileges();
        return;
    }
    if (calendar::IsDayValue(text)) {
        // Handled at once: the save is scheduled before the cell takes the text.
        SendMainWindowCommand(ID_SCHEDULE_CALENDAR_SAVE);
        return;
    }
    // Any text that IsDayValue rejects is undone the same way, without a message.
    text = current;
}

void CTimeControl::ScheduleSave()
{
    // With 1000 ms ticks the countdown goes 5, 4, 3, 2, 1, and the save runs on the fourth tick,
    // about 4 s after the last edit. Each new edit starts the countdown again at 5.
    g_calendarSaveCountdown = 5;
    SetTimer(TIMER_CALENDAR_SAVE, 1000);
}

void CTimeControl::SaveIfDirty()
{
    // Nothing pending means nothing to write. Otherwise the save timer is stopped first, so no
    // tick runs after this save.
    if (g_calendarSaveCountdown == 0)
        return;
    KillTimer(TIMER_CALENDAR_SAVE);
    SaveCalendar();
}

bool CTimeControl::SaveCalendar()
{
    bool stored = false;
    {
        db::Transaction tx;
        bool ok = tx.IsActive();
        // The loop stops at the first failing UPDATE, or never runs without an active transaction.
        // The save counts as stored only after all the months were written and the commit
        // succeeded.
        for (int m = 1; ok && m <= calendar::MONTHS; ++m) {
            QStringList days;
            // Columns 1..DAYS of month row m, excluding the header column, are joined by
            // BuildMonthText in day order.
            for (int d = 1; d <= calendar::DAYS; ++d)
                days << grid->GetItemText(m, d);
            ok = g_connection.Execute(QStringLiteral("UPDATE TimeControlTab SET MonthDate=? WHERE MonthId=?"),
                                      {calendar::BuildMonthText(days), m});
        }
        stored = ok && tx.Commit();
        // Otherwise the transaction rolls back as it ends; its error is shown once.
    }
    // The countdown is cleared on failure too, so the timer never retries a failed save; the next
    // accepted edit schedules a new one.
    g_calendarSaveCountdown = 0;
    return stored;
}

bool CTimeControl::OnTimer(int id)
{
    if (id == TIMER_CALENDAR_CLOCK) {
        OnClockTick();
        return true;
    }
    if (id == TIMER_CALENDAR_SAVE) {
        OnSaveTick();
        return true;
    }
    return false;
}

void CTimeControl::OnSaveTick()
{
    // A tick with nothing pending, for example after the save button ran SaveCalendar, does
    // nothing.
    if (g_calendarSaveCountdown == 0)
        return;
    // The save runs when the decremented value reaches 1, and SaveCalendar then sets the countdown
    // to 0.
    if (--g_calendarSaveCountdown == 1) {
        KillTimer(TIMER_CALENDAR_SAVE);
        SaveCalendar();
    }
}

void CTimeControl::OnClockTick()
{
    // 1. The clock.
    const QDateTime now = Now();
    SetClockText(now);
    // 2. A new day: what is pending is saved, then the calendar reloads.
    if (now.date().day() != g_calendarLoadedDay) {
        // The save timer is stopped and any pending edit is written before LoadCalendar overwrites
        // the grid with the stored values, so an unsaved change is not lost at midnight.
        KillTimer(TIMER_CALENDAR_SAVE);
        SaveIfDirty();
        LoadCalendar();
    }
    // 3. The label's look.
    StyleClockLabel();
    // 4. The daily correction, once its time of day was passed since the previous tick.
    const QDateTime previous = previousTick_;
    // previousTick_ moves on every tick, so CorrectionDue judges each interval between two ticks
    // exactly once.
    previousTick_ = now;
    if (calendar::CorrectionDue(previous, now, g_linkTimers.correctionTime))
        StartClockCorrection();
}

QString CTimeControl::DayText(int month, int day) const
{
    // An out-of-range month or day yields an empty string instead of reading a header cell or a
    // cell outside the grid.
    if (month < 1 || month > calendar::MONTHS || day < 1 || day > calendar::DAYS)
        return QString();
    return grid->GetItemText(month, day);
}
