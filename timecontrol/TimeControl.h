#pragma once
// CTimeControl: the yearly calendar view. A calendar change is saved about 4 seconds after
// the last edit (ScheduleSave); SaveIfDirty does a pending save at once.
#include <QWidget>

class QTimer;

class CTimeControl : public QWidget {
    Q_OBJECT
public:
    explicit CTimeControl(QWidget* parent = nullptr);
    ~CTimeControl() override;

    // Registers the view with the application object.
    void OnInitialUpdate();

    // Save countdown := 5 and the 1000 ms timer (34) (re)started.
    void ScheduleSave();
    // A pending save is done now (timer stopped); otherwise nothing.
    void SaveIfDirty();
    bool SavePending() const { return saveCountdown_ != 0; }

protected:
    // Writes the twelve months (the calendar view's own storage).
    virtual void WriteCalendar() {}

private:
    void OnSaveTick();

    int saveCountdown_ = 0;
    QTimer* saveTimer_ = nullptr;
};
