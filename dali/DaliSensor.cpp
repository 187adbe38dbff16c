/*
 * Implements the sensor parameters page and the four worker bodies it runs. Each button handler
 * prepares `values`, then `Start` stops any running operation, records the new one and starts the
 * page's forwarding worker with a body that calls one of the `*ThreadProc` functions. Those bodies
 * send one frame at a time with `run.Send` and use `run.Read` to run short lambdas on the
 * user-interface thread, either to record the opcode or to copy the page's values. Replies come
 * back through `OnDeviceReply`, which turns them into a `SensorStatus` and lets `ApplySensorReply`
 * update `values` and the kept DTR1. It then logs the outcome, refreshes the controls and releases
 * the worker. The three globals carry the opcode, the DTR1 answer and the mode between the frames,
 * the replies and the page.
 */
#include "dali/DaliSensor.h"

#include "common/AppSettings.h"
#include "link/Purposes.h"
#include "link/ReplyEvents.h"
#include "platform/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <limits>

// The opcode that `ApplySensorReply` uses to interpret the next reply; every worker resets it to 0
// before its first step.
std::atomic<std::uint8_t> g_sensorLastOpcode{0};
// The DTR1 answer kept from one reply to the next, so that a later DTR2 answer can be combined
// with it; `OnDeviceReply` passes a copy by reference and stores it back.
std::atomic<std::uint8_t> g_sensorDtr1Value{0};
// Set only by `OnModeChange`, from `values.mode`.
std::atomic<int> g_sensorMode{0};

using namespace dali;

namespace {

// The translation context is "CDALI_Sensor", so every text on this page is looked up under that
// class name.
QString Tr(const char* text)
{
    return QCoreApplication::translate("CDALI_Sensor", text);
}

QComboBox* Combo(QWidget* parent, const char* name, const QStringList& items)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    return c;
}

QLineEdit* Edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// Uses up to 15 significant digits in 'g' format, so k = 1.25 shows as "1.25" and 1.0 shows as
// "1".
QString Number(double k)
{
    return QString::number(k, 'g', 15);
}

// A field's text as a signed 16-bit number; the data-exchange message when it does not parse.
void TakeWord(const QLineEdit* edit, std::int16_t& field, bool quiet)
{
    bool ok = false;
    const int v = edit->text().trimmed().toInt(&ok);
    // The text is trimmed first, so " 12 " gives 12. Text that parses but is out of range, such as
    // "40000", is refused like text that does not parse, and the field keeps its earlier value.
    if (ok && v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max()) {
        field = static_cast<std::int16_t>(v);
        return;
    }
    // Quiet mode is used when a device reply re-applies the mode, so that no message box appears
    // while replies arrive.
    if (!quiet)
        platform::ShowMessageBox(Tr("Please enter an integer between -32768 and 32767."), std::nullopt,
                                 platform::MbIcon::Warning);
}

void TakeByte(const QLineEdit* edit, std::uint8_t& field, bool quiet)
{
    bool ok = false;
    const int v = edit->text().trimmed().toInt(&ok);
    // The same rule for a byte: "256" or "-1" leaves the field unchanged.
    if (ok && v >= 0 && v <= 255) {
        field = static_cast<std::uint8_t>(v);
        return;
    }
    if (!quiet)
        platform::ShowMessageBox(Tr("Please enter an integer between 0 and 255."), std::nullopt,
                                 platform::MbIcon::Warning);
}

void TakeReal(const QLineEdit* edit, double& field, bool quiet)
{
    bool ok = false;
    const double v = edit->text().trimmed().toDouble(&ok);
    // Any parsable double is taken; this field has no range check.
    if (ok) {
        field = v;
        return;
    }
    if (!quiet)
        platform::ShowMessageBox(Tr("Please enter a number."), std::nullopt, platform::MbIcon::Warning);
}

void Select(QComboBox* combo, int index)
{
    // An index outside the list, such as the -1 that `OnRead` sets, clears the selection instead
    // of picking an item.
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

// One read step: the opcode (a query, or a command whose value the DTR queries then give).
bool ReadStep(ForwardingRun& run, std::uint8_t gear, const SensorReadStep& step)
{
    // The opcode is recorded on the user-interface thread before the frame goes out, so the reply
    // to that frame is read against the opcode that caused it.
    if (!run.Read([&] { g_sensorLastOpcode = step.opcode; }))
        return false;
    // A paired step sends its opcode as an application command (`FWD_APP`), whose value the DTR
    // queries then return; an unpaired step sends it as a query.
    if (!run.Send(OpcodeStep(step.pair ? FWD_APP : FWD_APP_QUERY, gear, step.opcode)))
        return false;
    if (!step.pair)
        return true;
    // DTR1 is queried before DTR2, each with its own kind. The `&&` stops the run after the first
    // failed send.
    return run.Send(OpcodeStep(FWD_QUERY, gear, OP_QUERY_DTR1, SENSOR_KIND_DTR1_QUERY)) &&
           run.Send(OpcodeStep(FWD_QUERY, gear, OP_QUERY_DTR2, SENSOR_KIND_DTR2_QUERY));
}

// One write step: the value through DTR0, or the word through DTR1 and DTR2, then the opcode.
bool WriteStep(ForwardingRun& run, std::uint8_t gear, const SensorWriteStep& step)
{
    // The opcode doubles as the kind of the DTR frames, so their replies are tagged with the
    // setting they carry.
    const int kind = step.opcode;
    if (step.word) {
        // A word is split into its low byte for DTR1 and its high byte for DTR2; for example, 300
        // (0x012C) sends 0x2C, then 0x01.
        if (!run.Send(DtrStep(FRAME_DTR1, static_cast<std::uint8_t>(step.value & 0xFF), kind)) ||
            !run.Send(DtrStep(FRAME_DTR2, static_cast<std::uint8_t>(step.value >> 8), kind)))
            return false;
    } else if (!run.Send(DtrStep(FRAME_DTR0, static_cast<std::uint8_t>(step.value), kind))) {
        return false;
    }
    // The opcode is recorded after the DTR frames and before the store frame, so only the store
    // frame's reply is read against it.
    if (!run.Read([&] { g_sensorLastOpcode = step.opcode; }))
        return false;
    return run.Send(OpcodeStep(FWD_APP_STORE, gear, step.opcode));
}

// The page's values as they are now (read on the user-interface thread).
bool ReadValues(ForwardingRun& run, const QPointer<CDALI_Sensor>& page, SensorValues& v)
{
    // If the page has been destroyed, `v` keeps the values it was constructed with; the result is
    // that of `run.Read` alone.
    return run.Read([&] {
        if (page)
            v = page->values;
    });
}

} // namespace

// ---------------------------------------------------------------- the workers

void SensorReadThreadProc(ForwardingRun& run, QPointer<CDALI_Sensor>, std::uint8_t gear)
{
    // A false result from `run.Read` or from any step ends the run right away; the remaining steps
    // are not sent.
    if (!run.Read([] { g_sensorLastOpcode = 0; }))
        return;
    for (const SensorReadStep& step : SensorReadSteps())
        if (!ReadStep(run, gear, step))
            return;
}

void SensorCalibrationReadThreadProc(ForwardingRun& run, QPointer<CDALI_Sensor>, std::uint8_t gear)
{
    if (!run.Read([] { g_sensorLastOpcode = 0; }))
        return;
    for (const SensorReadStep& step : SensorCalibrationReadSteps())
        if (!ReadStep(run, gear, step))
            return;
}

void SensorSaveThreadProc(ForwardingRun& run, QPointer<CDALI_Sensor> page, std::uint8_t gear)
{
    if (!run.Read([] { g_sensorLastOpcode = 0; }))
        return;
    // Exactly 13 steps are taken by index, so `SensorSaveSteps` must yield at least 13.
    for (std::size_t i = 0; i < 13; ++i) {
        // Each step takes the page's values as they are when its frames are built.
        SensorValues v;
        if (!ReadValues(run, page, v))
            return;
        if (!WriteStep(run, gear, SensorSaveSteps(v)[i]))
            return;
    }
}

void SensorCalibrationWriteThreadProc(ForwardingRun& run, QPointer<CDALI_Sensor> page, std::uint8_t gear)
{
    if (!run.Read([] { g_sensorLastOpcode = 0; }))
        return;
    // Two steps are built from k and b alone.
    for (std::size_t i = 0; i < 2; ++i) {
        SensorValues v;
        if (!ReadValues(run, page, v))
            return;
        if (!WriteStep(run, gear, SensorCalibrationWriteSteps(v.k, v.b)[i]))
            return;
    }
}

// ---------------------------------------------------------------- the page

CDALI_Sensor::CDALI_Sensor(InputPageTarget t, QWidget* parent)
    : CPropertyPage(Tr("Parameters"), parent), target(std::move(t)),
      worker_(this, &g_daliSensorEvent, PURPOSE_DALI_SENSOR, "DaliSensor")
{
    setObjectName(QStringLiteral("daliSensor"));
    auto* grid = new QGridLayout(this);
    // The object names carry the control ids listed in the header, such as combo1003 for the mode
    // list.
    modeCombo = Combo(this, "combo1003", SensorModeItems());
    reportCombo = Combo(this, "combo1007", SensorReportItems());
    addressCombo = Combo(this, "combo1010", SensorControlAddressItems());
    pirCombo = Combo(this, "combo1011", SensorLevelItems(true));
    level1Combo = Combo(this, "combo1013", SensorLevelItems(false));
    level2Combo = Combo(this, "combo1015", SensorLevelItems(false));
    kEdit = Edit(this, "edit1214");
    deviationEdit = Edit(this, "edit1215");
    luxMinEdit = Edit(this, "edit1216");
    luxMaxEdit = Edit(this, "edit1217");
    triggerEdit = Edit(this, "edit1218");
    timingEdit = Edit(this, "edit1219");
    bEdit = Edit(this, "edit1220");
    delay1Edit = Edit(this, "edit1221");
    delay2Edit = Edit(this, "edit1222");

    // Each label made here is stored with its untranslated text, so `SetTexts` can translate it
    // again later.
    auto label = [this](const char* text, const char* name) {
        auto* l = new QLabel(Tr(text), this);
        l->setObjectName(QString::fromLatin1(name));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        labels_.emplace_back(l, text);
        return l;
    };
    struct Row {
        const char* text;
        const char* name;
        QWidget* field;
    };
    QLabel* modeLabel = label("Mode", "labelMode");
    // `luxMinLabel` is made outside `label`, so it is not in `labels_`; `OnModeChange` sets its
    // text to "LuxMin:" or "LuxConstant:".
    luxMinLabel = new QLabel(Tr("LuxMin:"), this);
    luxMinLabel->setObjectName(QStringLiteral("label1223"));
    luxMinLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    luxMaxLabel = label("LuxMax:", "label1224");
    // Rows with a null text take the ready-made label at the same index of `leftLabels`, so the
    // two arrays must stay aligned row by row.
    const Row left[] = {{nullptr, nullptr, modeCombo},
                        {"ReportEn:", "labelReportEn", reportCombo},
                        {nullptr, nullptr, luxMinEdit},
                        {nullptr, nullptr, luxMaxEdit},
                        {"Trigger:", "labelTrigger", triggerEdit},
                        {"TimingReport:", "labelTimingReport", timingEdit},
                        {"LuxDeviation:", "labelLuxDeviation", deviationEdit}};
    const Row right[] = {{"ControlAddr:", "labelControlAddr", addressCombo},
                         {"PIRTV:", "labelPirtv", pirCombo},
                         {"Delay1:", "labelDelay1", delay1Edit},
                         {"DTV1:", "labelDtv1", level1Combo},
                         {"Delay2:", "labelDelay2", delay2Edit},
                         {"DTV2:", "labelDtv2", level2Combo}};
    QLabel* leftLabels[] = {modeLabel, nullptr, luxMinLabel, luxMaxLabel, nullptr, nullptr, nullptr};
    // Seven left rows fill columns 0 and 1; six right rows fill columns 2 and 3.
    for (int r = 0; r < 7; ++r) {
        QLabel* l = leftLabels[r] ? leftLabels[r] : label(left[r].text, left[r].name);
        grid->addWidget(l, r, 0);
        grid->addWidget(left[r].field, r, 1);
    }
    for (int r = 0; r < 6; ++r) {
        grid->addWidget(label(right[r].text, right[r].name), r, 2);
        grid->addWidget(right[r].field, r, 3);
    }
    readButton = new QPushButton(Tr("Read"), this);
    readButton->setObjectName(QStringLiteral("button1000"));
    saveButton = new QPushButton(Tr("Save"), this);
    saveButton->setObjectName(QStringLiteral("button1001"));
    grid->addWidget(readButton, 7, 1);
    grid->addWidget(saveButton, 7, 3);
    calibrationCheck = new QCheckBox(Tr("Illuminance Calibration"), this);
    calibrationCheck->setObjectName(QStringLiteral("check1038"));
    // The check box spans columns 0 and 1 of row 8.
    grid->addWidget(calibrationCheck, 8, 0, 1, 2);
    grid->addWidget(label("Multiple(k)", "label1347"), 9, 0);
    grid->addWidget(kEdit, 9, 1);
    grid->addWidget(label("Offset(b)", "label1348"), 9, 2);
    grid->addWidget(bEdit, 9, 3);
    queryButton = new QPushButton(Tr("Query"), this);
    queryButton->setObjectName(QStringLiteral("button1063"));
    settingButton = new QPushButton(Tr("Setting"), this);
    settingButton->setObjectName(QStringLiteral("button1002"));
    grid->addWidget(queryButton, 10, 1);
    grid->addWidget(settingButton, 10, 3);

    connect(readButton, &QPushButton::clicked, this, [this] { OnRead(); });
    connect(saveButton, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(queryButton, &QPushButton::clicked, this, [this] { OnCalibrationQuery(); });
    connect(settingButton, &QPushButton::clicked, this, [this] { OnCalibrationSetting(); });
    connect(calibrationCheck, &QCheckBox::clicked, this, [this] { OnCalibrationCheck(); });
    // `activated` fires only on a user's choice, not on `setCurrentIndex`, so `UpdateData(false)`
    // does not call these handlers again.
    connect(modeCombo, &QComboBox::activated, this, [this] { OnModeChange(); });
    connect(pirCombo, &QComboBox::activated, this, [this] { OnPirLevelChange(); });
}

CDALI_Sensor::~CDALI_Sensor() = default;

void CDALI_Sensor::SetTexts()
{
    // `luxMinLabel` is not covered here; `OnModeChange` sets its text.
    for (auto& [l, text] : labels_)
        l->setText(Tr(text));
    readButton->setText(Tr("Read"));
    saveButton->setText(Tr("Save"));
    calibrationCheck->setText(Tr("Illuminance Calibration"));
    queryButton->setText(Tr("Query"));
    settingButton->setText(Tr("Setting"));
}

void CDALI_Sensor::OnInitDialog()
{
    // Shows the current values before the mode rule is applied.
    UpdateData(false);
    SetTexts();
    if (Sheet()) {
        // With the Chinese interface the page captions are translated; otherwise the sheet's
        // buttons are given English texts.
        if (g_chineseUi.load()) {
            Sheet()->SetPageCaption(this, Tr("Parameters"));
            if (CPropertyPage* scenes = target.ScenePage())
                Sheet()->SetPageCaption(scenes, QCoreApplication::translate("CDaliPropertyScene", "Scene"));
        } else {
            Sheet()->OkButton()->setText(QStringLiteral("OK"));
            Sheet()->CancelButton()->setText(QStringLiteral("Cancel"));
            Sheet()->ApplyButton()->setText(QStringLiteral("Apply"));
        }
    }
    settingButton->setEnabled(false);
    // The combos start at the defaults of the values (Broadcast, ON 100%, ON 20%, OFF, Enable, Model 1).
    UpdateData(false);
    // `OnModeChange` reads the controls back into `values`, applies the mode's rule, then shows
    // the result.
    OnModeChange();
    // Sets both calibration buttons from the check state, which overrides the disabling just
    // above.
    OnCalibrationCheck();
    UpdateData(false);
}

bool CDALI_Sensor::UpdateData(bool saveAndValidate, bool quiet)
{
    if (!saveAndValidate) {
        // Combo boxes are set through `Select`, so a -1 value leaves them empty.
        Select(modeCombo, values.mode);
        Select(reportCombo, values.reportEnable);
        Select(addressCombo, values.controlAddress);
        Select(pirCombo, values.pirLevel);
        Select(level1Combo, values.level1);
        Select(level2Combo, values.level2);
        luxMinEdit->setText(QString::number(values.luxMin));
        luxMaxEdit->setText(QString::number(values.luxMax));
        triggerEdit->setText(QString::number(values.trigger));
        timingEdit->setText(QString::number(values.timingReport));
        deviationEdit->setText(QString::number(values.luxDeviation));
        delay1Edit->setText(QString::number(values.delay1));
        delay2Edit->setText(QString::number(values.delay2));
        kEdit->setText(Number(values.k));
        bEdit->setText(QString::number(values.b));
        return true;
    }
    // A combo with no selection gives -1.
    values.mode = modeCombo->currentIndex();
    values.reportEnable = reportCombo->currentIndex();
    values.controlAddress = addressCombo->currentIndex();
    values.pirLevel = pirCombo->currentIndex();
    values.level1 = level1Combo->currentIndex();
    values.level2 = level2Combo->currentIndex();
    // A field that fails keeps its earlier value, and the function still returns true.
    TakeReal(kEdit, values.k, quiet);
    TakeByte(deviationEdit, values.luxDeviation, quiet);
    TakeWord(luxMinEdit, values.luxMin, quiet);
    TakeWord(luxMaxEdit, values.luxMax, quiet);
    TakeWord(triggerEdit, values.trigger, quiet);
    TakeWord(timingEdit, values.timingReport, quiet);
    TakeWord(bEdit, values.b, quiet);
    TakeWord(delay1Edit, values.delay1, quiet);
    TakeWord(delay2Edit, values.delay2, quiet);
    return true;
}

void CDALI_Sensor::OnModeChange(bool quiet)
{
    // The controls are read first, so that the closing `UpdateData(false)` does not overwrite
    // edits the user has not saved yet.
    UpdateData(true, quiet);
    g_sensorMode = values.mode;
    // A mode without a rule, such as -1, leaves every control's enabled state and the LuxMin label
    // as they were.
    if (const SensorModeRule* rule = SensorModeRuleOf(values.mode)) {
        // The rule forces the PIR level, which the closing `UpdateData(false)` then shows.
        values.pirLevel = rule->pirLevel;
        luxMinEdit->setEnabled(rule->luxMin);
        luxMaxEdit->setEnabled(rule->luxMax);
        triggerEdit->setEnabled(rule->trigger);
        pirCombo->setEnabled(rule->pir);
        for (QWidget* w : {static_cast<QWidget*>(delay1Edit), static_cast<QWidget*>(level1Combo),
                           static_cast<QWidget*>(delay2Edit), static_cast<QWidget*>(level2Combo)})
            w->setEnabled(rule->delays);
        luxMinLabel->setText(rule->constant ? Tr("LuxConstant:") : Tr("LuxMin:"));
    }
    // The LuxMax label is reset whether or not a rule was found.
    luxMaxLabel->setText(Tr("LuxMax:"));
    UpdateData(false);
}

void CDALI_Sensor::OnPirLevelChange()
{
    // The user's choice is passed through the mode's rule; the resulting level, which may differ
    // from the choice or be -1, is what is shown.
    values.pirLevel = SensorPirLevelAfterChoice(modeCombo->currentIndex(), pirCombo->currentIndex());
    Select(pirCombo, values.pirLevel);
}

void CDALI_Sensor::OnCalibrationCheck()
{
    const bool on = calibrationCheck->isChecked();
    // Both calibration buttons follow the check box.
    settingButton->setEnabled(on);
    queryButton->setEnabled(on);
}

void CDALI_Sensor::Start(Operation op, const QString& logText, ForwardingWorker::Body body)
{
    // The running operation is stopped before the next one is marked as current.
    worker_.Stop();
    operation_ = op;
    // The page's target is handed to the worker along with the log text.
    worker_.Start(target, logText, std::move(body));
}

void CDALI_Sensor::OnRead()
{
    // Clears every read setting before the request: the edits show 0 and the combos go empty until
    // replies fill them; k and b are left untouched.
    values.luxMin = values.luxMax = values.trigger = values.timingReport = 0;
    values.luxDeviation = 0;
    values.delay1 = values.delay2 = 0;
    values.mode = values.reportEnable = values.controlAddress = -1;
    values.pirLevel = values.level1 = values.level2 = -1;
    UpdateData(false);
    // The body holds a `QPointer`, so it can see whether the page has been destroyed; `ReadValues`
    // checks it.
    QPointer<CDALI_Sensor> self(this);
    // The gear address is copied, so the body never reads `target` from the worker's thread.
    const std::uint8_t gear = target.address;
    Start(Operation::Read, target.idText + Tr(">Read the DALI Sensor Variables ..."),
          [self, gear](ForwardingRun& run) { SensorReadThreadProc(run, self, gear); });
}

void CDALI_Sensor::OnSave()
{
    // Shows messages for fields that fail; the save still runs, using those fields' earlier
    // values.
    UpdateData(true);
    QPointer<CDALI_Sensor> self(this);
    const std::uint8_t gear = target.address;
    Start(Operation::Save, target.idText + Tr(">Save DALI Sensor Variables..."),
          [self, gear](ForwardingRun& run) { SensorSaveThreadProc(run, self, gear); });
}

void CDALI_Sensor::OnCalibrationQuery()
{
    // k and b are reset to 1 and 0 and shown before the calibration read.
    values.k = 1.0;
    values.b = 0;
    UpdateData(false);
    QPointer<CDALI_Sensor> self(this);
    const std::uint8_t gear = target.address;
    Start(Operation::CalibrationRead, target.idText + Tr(">Read Illumination adjustment parameters..."),
          [self, gear](ForwardingRun& run) { SensorCalibrationReadThreadProc(run, self, gear); });
}

void CDALI_Sensor::OnCalibrationSetting()
{
    UpdateData(true);
    QPointer<CDALI_Sensor> self(this);
    const std::uint8_t gear = target.address;
    // This line has the page's text alone, without the row's ID.
    Start(Operation::CalibrationWrite, Tr(">Setting Illumination adjustment parameters..."),
          [self, gear](ForwardingRun& run) { SensorCalibrationWriteThreadProc(run, self, gear); });
}

void CDALI_Sensor::OnDeviceReply(ReplyRecord* reply)
{
    // Replies are filtered by the page's bus and master.
    const ForwardReply r = ReadForwardReply(reply, target.bus, target.master);
    // Starts as Refused; every case below assigns its own status.
    SensorStatus status = SensorStatus::Refused;
    switch (r.kind) {
    case ForwardReplyKind::NotOurs: return;  // another controller's: nothing, the event stays clear
    case ForwardReplyKind::Refused: status = SensorStatus::Refused; break;
    case ForwardReplyKind::Answered: status = SensorStatus::Answered; break;
    case ForwardReplyKind::AnsweredWithoutByte: status = SensorStatus::AnsweredWithoutByte; break;
    case ForwardReplyKind::Done: status = SensorStatus::Done; break;
    case ForwardReplyKind::NoAnswer: status = SensorStatus::NoAnswer; break;
    case ForwardReplyKind::Waiting: status = SensorStatus::Waiting; break;
    }
    // Replies count as part of a write only while the worker is running a Save or a calibration
    // write.
    const bool writing =
        worker_.IsActive() && (operation_ == Operation::Save || operation_ == Operation::CalibrationWrite);
    std::uint8_t dtr1 = g_sensorDtr1Value.load();
    const SensorReplyEffect effect =
        ApplySensorReply(values, dtr1, g_sensorLastOpcode.load(), r.requestKind, status, r.answer, writing);
    g_sensorDtr1Value = dtr1;
    // An ignored reply is neither logged nor shown, and the worker is not released.
    if (effect.ignored)
        return;
    if (effect.failure)
        AppendForwardFailure();
    // The new values are shown first, because `OnModeChange` reads the controls back; it then
    // re-applies the mode's rule quietly.
    if (effect.modeChanged) {
        UpdateData(false);
        OnModeChange(true);
    }
    if (effect.ok)
        AppendForwardOk();
    // Every reply that is not ignored reaches this line, whether it was ok, a failure or neither.
    worker_.Release();
    UpdateData(false);
}

void CDALI_Sensor::Closing()
{
    // Stops the running operation when the sheet closes.
    worker_.StopClosing();
}
