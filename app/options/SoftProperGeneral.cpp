/*
 * Builds and runs the General page of the Properties sheet, which edits the time-correction, reply
 * time-out, resource report period and log options held in the application settings. The
 * constructor only creates and lays out controls. SetTexts fills in the captions, and OnInitDialog
 * loads the settings into the controls and sets initialised_. The two combo boxes write their
 * setting as soon as the user picks an item and have the settings or link options re-read. Every
 * other control is written by SaveSettings from OnOK or OnCancel. The options namespace lets hooks
 * replace the link-option reload and the report-period source.
 */
#include "app/options/SoftProperGeneral.h"

#include "app/LightingApp.h"
#include "common/Settings.h"
#include "app/mainframe/MainFrame.h"
#include "common/controls/WrapLabel.h"
#include "link/UdpPort.h"
#include "platform/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <climits>
#include <cstdlib>

namespace options {
namespace {

// Function-local static, so the hook exists before any caller sets it and starts empty.
std::function<void()>& LoadCommOptionsHook()
{
    static std::function<void()> hook;
    return hook;
}

std::function<int()>& ResourceReportMinutesHook()
{
    static std::function<int()> hook;
    return hook;
}

} // namespace

// An empty function passed here brings back the default reload through the link.
void SetLoadCommOptionsHook(std::function<void()> hook)
{
    LoadCommOptionsHook() = std::move(hook);
}

void LoadCommOptions()
{
    if (LoadCommOptionsHook())
        LoadCommOptionsHook()();
    else
        ::LoadCommOptions();  // the link's re-read, which hands the options to the main frame
}

void SetResourceReportMinutesHook(std::function<int()> hook)
{
    ResourceReportMinutesHook() = std::move(hook);
}

// The value comes from the hook if set, else from the main frame's copy, else straight from the
// settings. In the settings case a stored 300 gives 300 & 0xFF = 44, the same truncation the
// frame's uint8_t field gets.
int ResourceReportMinutes()
{
    if (ResourceReportMinutesHook())
        return ResourceReportMinutesHook()();
    if (g_mainFrame)
        return g_mainFrame->resourceReportMinutes;
    // As the main frame reads it: the number, held in 8 bits.
    return static_cast<unsigned char>(theApp.ReadSettingInt("RESOURSREPORTEVENTIME", 1) & 0xFF);
}

} // namespace options

namespace {

// atoi reads leading digits and stops at the first other character. "08" gives 8, "7:" gives 7,
// and text with no leading digits gives 0.
int DecimalValue(const QString& text)
{
    return std::atoi(text.toLatin1().constData());
}

} // namespace

// Item i stands for (i + 1) * 500 ms, so index 0 is 500 ms and index 9 is 5000 ms. OnInitDialog
// and OnTimeoutSelChange both rely on this mapping.
QStringList CSoftProperGeneral::TimeoutItems()
{
    return {QStringLiteral("0.5S"), QStringLiteral("1.0S"), QStringLiteral("1.5S"), QStringLiteral("2.0S"),
            QStringLiteral("2.5S"), QStringLiteral("3.0S"), QStringLiteral("3.5S"), QStringLiteral("4.0S"),
            QStringLiteral("4.5S"), QStringLiteral("5.0S")};
}

// Eleven items: index 0 is "Not used" and index m is m minutes. The index itself is the stored
// RESOURSREPORTEVENTIME value.
QStringList CSoftProperGeneral::ReportPeriodItems()
{
    QStringList items{tr("Not used")};
    for (int m = 1; m <= 10; ++m)
        items << QStringLiteral("%1.0M").arg(m);
    return items;
}

// Controls are created without captions or values. SetTexts and OnInitDialog must run before the
// page shows anything meaningful.
CSoftProperGeneral::CSoftProperGeneral(QWidget* parent) : CPropertyPage(tr("General"), parent)
{
    setObjectName(QStringLiteral("softProperGeneral"));

    // Automatic calibration time.
    auto* timeGroup = new QGroupBox(this);
    timeGroup->setObjectName(QStringLiteral("timeGroup"));
    correctionAtOpenCheck = new QCheckBox(timeGroup);
    correctionAtOpenCheck->setObjectName(QStringLiteral("correctionAtOpenCheck"));
    dailyCorrectionCheck = new QCheckBox(timeGroup);
    dailyCorrectionCheck->setObjectName(QStringLiteral("dailyCorrectionCheck"));
    correctionTimeEdit = new QTimeEdit(timeGroup);
    correctionTimeEdit->setObjectName(QStringLiteral("correctionTimeEdit"));
    correctionTimeEdit->setDisplayFormat(QStringLiteral("HH:mm"));
    const QTime now = QTime::currentTime();
    // Starts at the current time with seconds dropped. A valid stored daily time replaces it
    // later.
    correctionTimeEdit->setTime(QTime(now.hour(), now.minute()));
    timeFormatLabel_ = new QLabel(timeGroup);
    timeoutLabel_ = new QLabel(timeGroup);
    timeoutCombo = new QComboBox(timeGroup);
    timeoutCombo->setObjectName(QStringLiteral("timeoutCombo"));
    reportPeriodLabel_ = new QLabel(timeGroup);
    reportPeriodCombo = new QComboBox(timeGroup);
    reportPeriodCombo->setObjectName(QStringLiteral("reportPeriodCombo"));
    // NoInsert keeps typed text out of the list. Only activated, which Qt emits for a user's
    // choice of an item, reaches the save handlers.
    for (QComboBox* combo : {timeoutCombo, reportPeriodCombo}) {
        // Drop-down combo boxes: the text can be typed, only a chosen item counts.
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
    }
    timeoutLabel_->setBuddy(timeoutCombo);
    reportPeriodLabel_->setBuddy(reportPeriodCombo);

    auto* timeLayout = new QGridLayout(timeGroup);
    timeLayout->addWidget(correctionAtOpenCheck, 0, 0, 1, 3);
    timeLayout->addWidget(dailyCorrectionCheck, 1, 0);
    timeLayout->addWidget(correctionTimeEdit, 1, 1);
    timeLayout->addWidget(timeFormatLabel_, 1, 2);
    timeLayout->addWidget(timeoutLabel_, 2, 0);
    timeLayout->addWidget(timeoutCombo, 2, 1, 1, 2);
    timeLayout->addWidget(reportPeriodLabel_, 3, 0);
    timeLayout->addWidget(reportPeriodCombo, 3, 1, 1, 2);
    // Column 0 takes the spare width, so the combos and time edit keep their natural size at the
    // right.
    timeLayout->setColumnStretch(0, 1);

    // Output and log setting.
    auto* logGroup = new QGroupBox(this);
    logGroup->setObjectName(QStringLiteral("logGroup"));
    logNoteLabel_ = new WrapLabel(logGroup);
    cleanLabel_ = new QLabel(logGroup);
    logDaysEdit = new QLineEdit(logGroup);
    logDaysEdit->setObjectName(QStringLiteral("logDaysEdit"));
    // Whole numbers of days; a negative age would make the purge delete every log file.
    logDaysEdit->setValidator(new QIntValidator(0, INT_MAX, logDaysEdit));
    daysLabel_ = new QLabel(logGroup);
    cleanLabel_->setBuddy(logDaysEdit);
    inputLogCheck = new QCheckBox(logGroup);
    inputLogCheck->setObjectName(QStringLiteral("inputLogCheck"));
    inputLogLabel_ = new WrapLabel(logGroup);
    autoQueryCheck = new QCheckBox(logGroup);
    autoQueryCheck->setObjectName(QStringLiteral("autoQueryCheck"));
    autoQueryLabel_ = new WrapLabel(logGroup);
    queryLogCheck = new QCheckBox(logGroup);
    queryLogCheck->setObjectName(QStringLiteral("queryLogCheck"));
    queryLogLabel_ = new WrapLabel(logGroup);
    inputLogLabel_->setBuddy(inputLogCheck);
    autoQueryLabel_->setBuddy(autoQueryCheck);
    queryLogLabel_->setBuddy(queryLogCheck);

    auto* days = new QHBoxLayout;
    days->addWidget(cleanLabel_);
    days->addWidget(logDaysEdit);
    days->addWidget(daysLabel_);
    days->addStretch(1);
    auto* logLayout = new QGridLayout(logGroup);
    logLayout->addWidget(logNoteLabel_, 0, 0, 1, 2);
    logLayout->addLayout(days, 1, 0, 1, 2);
    // AlignTop keeps each check box level with the first line of its wrapping description.
    logLayout->addWidget(inputLogCheck, 2, 0, Qt::AlignTop);
    logLayout->addWidget(inputLogLabel_, 2, 1);
    logLayout->addWidget(autoQueryCheck, 3, 0, Qt::AlignTop);
    logLayout->addWidget(autoQueryLabel_, 3, 1);
    logLayout->addWidget(queryLogCheck, 4, 0, Qt::AlignTop);
    logLayout->addWidget(queryLogLabel_, 4, 1);
    logLayout->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(timeGroup);
    layout->addWidget(logGroup);
    layout->addStretch(1);

    groupTime_ = timeGroup;
    groupLog_ = logGroup;

    // activated is not emitted by setCurrentIndex, so OnInitDialog's selections write no settings.
    connect(timeoutCombo, &QComboBox::activated, this, [this](int) { OnTimeoutSelChange(); });
    connect(reportPeriodCombo, &QComboBox::activated, this, [this](int) { OnReportPeriodSelChange(); });
    connect(dailyCorrectionCheck, &QCheckBox::clicked, this, [this](bool) { OnDailyCorrectionClicked(); });
}

void CSoftProperGeneral::SetTexts()
{
    groupTime_->setTitle(tr("Automatic calibration time"));
    correctionAtOpenCheck->setText(tr("Each time open software,calibration time."));
    dailyCorrectionCheck->setText(tr("Every day in the time,calibration time."));
    timeFormatLabel_->setText(tr("(H:M)"));
    timeoutLabel_->setText(tr("Communication wait timeout"));
    reportPeriodLabel_->setText(tr("Resource status update cycle"));
    groupLog_->setTitle(tr("Output and log setting"));
    logNoteLabel_->setText(tr("The event log save as the '.log' file, every day to build a naming the date the new "
                              "file, need to be cleaned regularly can reduce the disk space occupied."));
    cleanLabel_->setText(tr("Automatic clean"));
    daysLabel_->setText(tr("days before the log file"));
    inputLogLabel_->setText(tr("Display the input resource event(usually use for debug, do not display when normal "
                               "use, or the log files is too large)."));
    autoQueryLabel_->setText(tr("Use auto query resource status function"));
    queryLogLabel_->setText(tr("Displays auto query resource status results(usually use for debug, do not display "
                               "when normal use, or the log files is too large)."));
    // Sheet may give null when the page is not in a sheet. Then only the page's own texts change.
    if (CPropertySheet* sheet = Sheet()) {
        sheet->SetPageCaption(this, tr("General"));
        // The button captions are set only for a non-Chinese UI.
        if (!g_chineseUi) {
            sheet->OkButton()->setText(tr("OK"));
            sheet->CancelButton()->setText(tr("Cancel"));
            sheet->ApplyButton()->setText(tr("Apply"));
        }
    }
}

void CSoftProperGeneral::OnInitDialog()
{
    // The page's texts in the current language.
    SetTexts();

    // The daily correction time "HH:MM".
    const QString daily = theApp.ReadSetting("CORRECTIONTIMEIF", "");
    // "07:45" gives left "07" and right "45", so 7 and 45. An invalid result such as 25:70 keeps
    // the edit's current time, but the daily check stays ticked.
    if (!daily.isEmpty()) {
        dailyCorrectionCheck->setChecked(true);
        const int hours = DecimalValue(daily.left(2));
        const int minutes = DecimalValue(daily.right(2));
        const QTime time(hours, minutes);
        if (time.isValid())
            correctionTimeEdit->setTime(time);
        correctionTimeEdit->setEnabled(true);
    } else {
        dailyCorrectionCheck->setChecked(false);
        correctionTimeEdit->setEnabled(false);
    }

    // The time correction when the program opens.
    correctionAtOpenCheck->setChecked(DecimalValue(theApp.ReadSetting("CORRECTIONTIMEOPENSOFT", "0")) != 0);

    // The age in days of the log files cleaned automatically; a stored 0 leaves the page's
    // value as it is.
    const int days = DecimalValue(theApp.ReadSetting("LOGDAYCLR", "180"));
    // A missing key reads as "180". So a 0 saved earlier, which SaveSettings turns into a removed
    // key, shows as 180 on the next opening.
    if (days != 0)
        logDays_ = days;

    // The three log and auto-query check boxes.
    inputLogCheck->setChecked(DecimalValue(theApp.ReadSetting("LOGDISPLAYINPUTLOG", "0")) != 0);
    autoQueryCheck->setChecked(DecimalValue(theApp.ReadSetting("TIMECHECKRESOURENABLE", "1")) != 0);
    queryLogCheck->setChecked(DecimalValue(theApp.ReadSetting("TIMECHECKDISPLAYOUTPUT", "0")) != 0);

    // The reply time-out, one item per 500 ms.
    timeoutCombo->clear();
    timeoutCombo->addItems(TimeoutItems());
    // g_comTimeout 1500 gives 1500 / 500 - 1 = 2, the "1.5S" item. Values of 250 (index -1) or
    // 6000 (index 11) select nothing.
    const int timeoutIndex = g_comTimeout / 500 - 1;
    timeoutCombo->setCurrentIndex(timeoutIndex >= 0 && timeoutIndex < timeoutCombo->count() ? timeoutIndex : -1);

    // The report period as the main frame last read it; outside 0..10 no selection.
    reportPeriodCombo->clear();
    reportPeriodCombo->addItems(ReportPeriodItems());
    const int period = options::ResourceReportMinutes();
    // With the settings holding 3, item "3.0M" is selected. Any value above 10, such as 44 from a
    // stored 300, leaves the combo unselected.
    reportPeriodCombo->setCurrentIndex(period >= 0 && period <= 10 ? period : -1);

    // The log days into their edit; from now on the page saves what it shows.
    logDaysEdit->setText(QString::number(logDays_));
    // SaveSettings does nothing until this is set, so closing before initialisation cannot
    // overwrite the settings with the constructor's blank controls.
    initialised_ = true;
}

bool CSoftProperGeneral::OnKillActive()
{
    bool ok = false;
    // An empty edit fails toInt, which the validator cannot stop. A valid number replaces
    // logDays_, which SaveSettings writes later.
    const int days = logDaysEdit->text().trimmed().toInt(&ok);
    if (!ok || days < 0) {
        platform::ShowMessageBox(tr("Please enter an integer."), std::nullopt, platform::MbIcon::Warning);
        logDaysEdit->setFocus();
        logDaysEdit->selectAll();
        return false;
    }
    logDays_ = days;
    return true;
}

bool CSoftProperGeneral::OnApply()
{
    // Adds nothing to the base apply; settings are saved only from OnOK and OnCancel.
    return CPropertyPage::OnApply();
}

void CSoftProperGeneral::OnOK()
{
    SaveSettings();
}

// Cancel saves as well, so closing the sheet either way keeps what the page shows.
void CSoftProperGeneral::OnCancel()
{
    SaveSettings();
}

void CSoftProperGeneral::OnTimeoutSelChange()
{
    const int index = timeoutCombo->currentIndex();
    if (index < 0)
        return;
    // Index 2 writes "1500" to COMTIMEOUT, then the application re-reads its settings.
    theApp.WriteSetting("COMTIMEOUT", QByteArray::number((index + 1) * 500).constData());
    theApp.LoadSettings();
}

void CSoftProperGeneral::OnReportPeriodSelChange()
{
    const int index = reportPeriodCombo->currentIndex();
    if (index < 0)
        return;
    // Index 0 stores 0 for "Not used" and index 3 stores 3 minutes. The link options are then
    // re-read through the hook or the link.
    theApp.WriteSetting("RESOURSREPORTEVENTIME", QByteArray::number(index).constData());
    options::LoadCommOptions();
}

void CSoftProperGeneral::OnDailyCorrectionClicked()
{
    correctionTimeEdit->setEnabled(dailyCorrectionCheck->isChecked());
}

void CSoftProperGeneral::SaveSettings()
{
    // Not initialised means OnInitDialog never ran, so nothing is written.
    if (!initialised_)
        return;
    // The daily correction time as "HH:mm", removed when unchecked.
    if (dailyCorrectionCheck->isChecked())
        theApp.WriteSetting("CORRECTIONTIMEIF", correctionTimeEdit->time().toString(QStringLiteral("HH:mm")).toLatin1().constData());
    else
        theApp.WriteSetting("CORRECTIONTIMEIF", nullptr);
    // The correction at open: "1" when checked, else removed.
    theApp.WriteSetting("CORRECTIONTIMEOPENSOFT", correctionAtOpenCheck->isChecked() ? "1" : nullptr);
    // The log days; 0 removes the key.
    if (logDays_ != 0)
        theApp.WriteSetting("LOGDAYCLR", QByteArray::number(logDays_).constData());
    else
        theApp.WriteSetting("LOGDAYCLR", nullptr);
    // The three log and auto-query check boxes as "1" or "0".
    theApp.WriteSetting("LOGDISPLAYINPUTLOG", inputLogCheck->isChecked() ? "1" : "0");
    // Written as "0" rather than removed, because this key reads back as "1" when missing.
    // Removing it would turn auto query back on.
    theApp.WriteSetting("TIMECHECKRESOURENABLE", autoQueryCheck->isChecked() ? "1" : "0");
    theApp.WriteSetting("TIMECHECKDISPLAYOUTPUT", queryLogCheck->isChecked() ? "1" : "0");
    // The link re-reads its options.
    options::LoadCommOptions();
}
