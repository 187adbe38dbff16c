#pragma once
// CTimeControl: the yearly calendar view. Its grid shows, for every month and day, the
// timing table of that day (0 none, 1..7 T1..T7) from TimeControlTab. An accepted change is
// saved about 4 seconds after the last one (ScheduleSave, timer 34); the clock (timer 33)
// shows the PC's time, reloads the calendar at a change of day and starts the daily clock
// correction of all devices. The PC's time comes from LinkShell()->Now().
#include <QDateTime>
#include <QWidget>

#include <set>

class CCalendarGrid;
class PrintDc;
class QLabel;
class QListWidget;
class QPushButton;
class QTimer;
struct PrintInfo;

// The countdown of the delayed save (0: no save pending) and the day of the month at the
// last load.
extern int g_calendarSaveCountdown;
extern int g_calendarLoadedDay;

inline constexpr int TIMER_CALENDAR_CLOCK = 33;
inline constexpr int TIMER_CALENDAR_SAVE = 34;

class CTimeControl : public QWidget {
    Q_OBJECT
public:
    explicit CTimeControl(QWidget* parent = nullptr);
    ~CTimeControl() override;

    // Set-up: registers the view with the application object and as the calendar's print
    // source, builds the grid, loads the calendar and starts the clock (timer 33).
    void OnInitialUpdate();

    // Save countdown := 5 and timer 34 (re)started with 1000 ms.
    void ScheduleSave();
    // A pending save is done now (timer 34 stopped); otherwise nothing.
    void SaveIfDirty();
    bool SavePending() const { return g_calendarSaveCountdown != 0; }
    // Writes the twelve months in one transaction; the countdown is cleared whatever the
    // outcome. False when nothing was stored.
    bool SaveCalendar();
    // Fills the grid from TimeControlTab and the PC's date.
    void LoadCalendar();

    // Timers 33 (clock) and 34 (delayed save); false for any other id.
    bool OnTimer(int id);
    bool IsTimerActive(int id) const { return activeTimers_.count(id) != 0; }

    // The text of day cell (m, d), m 1..12, d 1..31: what the download sends. UI thread.
    QString DayText(int month, int day) const;

    // The calendar's print routine: the stored months on one page, titled with the time
    // tree's selected item.
    static void PrintCalendar(PrintDc& dc, PrintInfo info);

    CCalendarGrid* grid = nullptr;        // 1106
    QLabel* clockLabel = nullptr;         // 1115
    QLabel* legendNone = nullptr;         // 1326
    QLabel* legendTables = nullptr;       // 1327
    QPushButton* saveButton = nullptr;    // 1116, hidden
    QPushButton* sendButton = nullptr;    // 1117, hidden
    QListWidget* unusedList = nullptr;    // 1107, hidden

    // Tests drive timers 33 and 34 through OnTimer: no timer of the view fires by itself.
    static bool& TimersByHand();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnSize();
    void SetTimer(int id, int ms);
    void KillTimer(int id);
    void OnClockTick();
    void OnSaveTick();
    // The end-of-edit rule of the day cells.
    void OnEndEdit(int row, int column, QString& text);
    void SetClockText(const QDateTime& now);
    void StyleClockLabel();
    int BandHeight() const;

    QTimer* clockTimer_ = nullptr;
    QTimer* saveTimer_ = nullptr;
    std::set<int> activeTimers_;
    QDateTime previousTick_;
    bool initialised_ = false;
};
