#pragma once
// The "General" page of the "Properties" sheet: the clock-correction options, the log
// retention, the polling and its two logging switches, the reply time-out and the period
// of the resource-report request, all in section SOFTWARE of softset.ini.
//
// What it does, as the program always did: OK and Cancel both store the page; each combo
// box stores its setting at once when its selection changes; the page never reports itself
// as changed, so Apply stays disabled; a new time-out re-reads the start-up settings (and
// with them the language flag). The number of days is taken from its edit only with OK;
// Cancel stores the days as they were loaded.
#include "app/options/PropertySheet.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTimeEdit;

namespace options {

// The main frame's re-read of the link options (CMainFrame::LoadCommOptions). Unset: the
// link's own re-read (LoadCommOptions of link/UdpPort.h), which hands them to the main frame;
// a hook set here runs instead (tests).
void SetLoadCommOptionsHook(std::function<void()> hook);
void LoadCommOptions();
// The period of the resource-report request as the main frame last read it
// (CMainFrame::resourceReportMinutes of g_mainFrame). A hook set here answers instead (tests);
// without a main frame: RESOURSREPORTEVENTIME as the main frame would read it (default "1",
// as 8 bits).
void SetResourceReportMinutesHook(std::function<int()> hook);
int ResourceReportMinutes();

} // namespace options

class CSoftProperGeneral : public CPropertyPage {
    Q_OBJECT
public:
    explicit CSoftProperGeneral(QWidget* parent = nullptr);

    void OnInitDialog() override;
    bool OnKillActive() override; // takes the number of days from its edit
    bool OnApply() override;      // the base behaviour: OnOK
    void OnOK() override;
    void OnCancel() override;

    // Selection changes of the two combo boxes and the click on the daily correction.
    void OnTimeoutSelChange();
    void OnReportPeriodSelChange();
    void OnDailyCorrectionClicked();

    // Stores the page as the controls show it (the days as last taken).
    void SaveSettings();

    int LogDays() const { return logDays_; }

    // Items of the two combo boxes, in order.
    static QStringList TimeoutItems();
    static QStringList ReportPeriodItems();

    QCheckBox* correctionAtOpenCheck = nullptr; // 1204
    QCheckBox* dailyCorrectionCheck = nullptr;  // 1203
    QTimeEdit* correctionTimeEdit = nullptr;    // 1202
    QComboBox* timeoutCombo = nullptr;          // 1003
    QComboBox* reportPeriodCombo = nullptr;     // 1004
    QLineEdit* logDaysEdit = nullptr;           // 1205
    QCheckBox* inputLogCheck = nullptr;         // 1206
    QCheckBox* autoQueryCheck = nullptr;        // 1208
    QCheckBox* queryLogCheck = nullptr;         // 1207

private:
    void SetTexts();

    int logDays_ = 0;
    bool initialised_ = false;

    QGroupBox* groupTime_ = nullptr;
    QGroupBox* groupLog_ = nullptr;
    QLabel* timeFormatLabel_ = nullptr;
    QLabel* timeoutLabel_ = nullptr;
    QLabel* reportPeriodLabel_ = nullptr;
    QLabel* logNoteLabel_ = nullptr;
    QLabel* cleanLabel_ = nullptr;
    QLabel* daysLabel_ = nullptr;
    QLabel* inputLogLabel_ = nullptr;
    QLabel* autoQueryLabel_ = nullptr;
    QLabel* queryLogLabel_ = nullptr;
};
