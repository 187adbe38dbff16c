/*
 * Runs the slave gear scan dialog. It asks a bus controller to search for DALI gear and polls its
 * status until the search ends. It then reads the result table block by block and queries each
 * found gear on a worker thread to fill the list. Six QTimers, keyed by id and dispatched in
 * OnTimer, drive the sequence together with OnDeviceReply. The link calls OnDeviceReply for scan
 * replies and forwards add and change-ID replies to the open child dialog. Table() keeps the scan
 * results. ScanSlaveReplies() passes reply bytes to worker threads under its mutex, with the
 * worker token signalling their arrival. From the list the user can add one gear, add all gear,
 * change an ID or run a test install.
 */
#include "devices/slavescan/ScanSlave.h"

#include "common/AppSettings.h"
#include "common/controls/ViewTree.h"
#include "common/controls/XListctrl.h"
#include "common/frame/MainWindow.h"
#include "common/output/LogPalette.h"
#include "devices/ClassView.h"
#include "devices/DeviceModelAccess.h"
#include "devices/DeviceShell.h"
#include "devices/DeviceWindowEvents.h"
#include "devices/DeviceWindowsOpen.h"
#include "devices/slavescan/AddSlave.h"
#include "devices/slavescan/SlaveChangeID.h"
#include "link/LinkShell.h"
#include "link/Purposes.h"
#include "link/ReplyEvents.h"
#include "link/core/Address.h"
#include "link/core/Commands.h"
#include "link/core/DaliBlocks.h"
#include "platform/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace slavescan;

// Interval between status polls while the controller is searching; TIMER_POLL repeats until the
// search-ended answer kills it.
int CScanSlave::pollMs = 2000;
// Delay before each block read, both at the start and after each stored block.
int CScanSlave::blockDelayMs = 50;
// Delay from the decision to stop to TIMER_END, which restores the controls and shows "Completed".
int CScanSlave::endDelayMs = 10;
// How long the scan start answer or a block reply may take before "Command not response." ends the
// run.
int CScanSlave::watchdogMs = 10000;
// Tick of the elapsed clock. The 20-minute limit is reached after 1200 ticks, so a shorter tick
// ends a run sooner.
int CScanSlave::clockMs = 1000;
// Test step length per interval index: index 3 gives 4 × 500 = 2000 ms, matching the label "2.0S".
int CScanSlave::testStepUnitMs = 500;
// Static state handed to NextTestStep on each TIMER_TEST tick, so it carries over between runs and
// dialogs.
std::uint8_t CScanSlave::testToggle = 0;

// A function-local static shared by the reply path and the worker threads. Its replyData and
// gearInfo are read and written only under its mutex.
SlaveScanReplies& ScanSlaveReplies()
{
    static SlaveScanReplies replies;
    return replies;
}

namespace {

// Texts shown as they stand in both languages.
const QString kDataError = QStringLiteral("Data Error!");
const QString kNoResponse = QStringLiteral("Command not response.");
const QString kTimeoutFailure = QStringLiteral("Timeout,Failure");
const QString kSelectDevice = QStringLiteral("Please select the device.");
const QString kAlreadyExists = QStringLiteral("The device already exists.");
const QString kScanning = QStringLiteral("Scanning ...");
const QString kCompleted = QStringLiteral("Completed");
const QString kExist = QStringLiteral("Exist");

// Every request is tagged PURPOSE_SCAN_SLAVE, so its reply returns through scanRegistration_ to
// OnDeviceReply. Send's result is ignored.
void Send(int bus, int master, std::uint8_t command, const std::vector<std::uint8_t>& data, int kind, int timeoutMs)
{
    SendRequest r = MakeRequest(static_cast<std::uint8_t>(bus), MakeDeviceAddress(bus, master), command, data,
                                PURPOSE_SCAN_SLAVE, timeoutMs, {}, kind);
    Link().Send(r);
}

} // namespace

// One table for the whole program, shared between dialogs. OnScan and OnLastResults clear it, and
// GearQueryThreadProc copies it.
slavescan::SlaveScanTable& CScanSlave::Table()
{
    static SlaveScanTable table;
    return table;
}

CScanSlave::CScanSlave(QWidget* parent)
    : platform::Dialog(parent), worker_(this, {"SlaveScan", &g_scanSlaveEvent, false, settings::TwoReplyTimeouts})
{
    setObjectName(QStringLiteral("scanSlaveDialog"));
    setWindowTitle(tr("Scan Slave Gear"));
    auto* top = new QVBoxLayout(this);

    auto* scanGroup = new QGroupBox(tr("Scan"), this);
    auto* grid = new QGridLayout(scanGroup);
    grid->addWidget(new QLabel(tr("Master ID:"), scanGroup), 0, 0);
    controllerBox = new QComboBox(scanGroup);
    grid->addWidget(controllerBox, 0, 1);
    expandRadio = new QRadioButton(tr("Expand"), scanGroup);
    anewRadio = new QRadioButton(tr("Anew"), scanGroup);
    locationRadio = new QRadioButton(tr("Location"), scanGroup);
    // The three radios are not exclusive by themselves. Each handler sets all three explicitly, so
    // a refused password can restore Expand.
    for (QRadioButton* r : {expandRadio, anewRadio, locationRadio})
        r->setAutoExclusive(false);
    grid->addWidget(expandRadio, 0, 2);
    grid->addWidget(anewRadio, 0, 3);
    grid->addWidget(locationRadio, 0, 4);
    addressBox = new QComboBox(scanGroup);
    grid->addWidget(addressBox, 0, 5);
    scanButton = new QPushButton(tr("Scan"), scanGroup);
    lastResultsCheck = new QCheckBox(tr("Get the last scan results"), scanGroup);
    grid->addWidget(scanButton, 1, 0);
    grid->addWidget(lastResultsCheck, 1, 1, 1, 2);
    grid->addWidget(new QLabel(tr("Found:"), scanGroup), 1, 3);
    foundEdit = new QLineEdit(scanGroup);
    foundEdit->setReadOnly(true);
    grid->addWidget(foundEdit, 1, 4);
    elapsedEdit = new QLineEdit(scanGroup);
    elapsedEdit->setReadOnly(true);
    grid->addWidget(elapsedEdit, 1, 5);
    top->addWidget(scanGroup);

    progress = new QProgressBar(this);
    progress->setTextVisible(true);
    top->addWidget(progress);

    list = new CXListctrl(this);
    list->setObjectName(QStringLiteral("gearList"));
    list->SetFullRowSelect(true);
    list->EnableToolTips(true);
    struct ColumnSpec {
        QString title;
        int width;
    };
    // TD, Group and Address have width 0 and are hidden below. They carry the data that Add and
    // Add all read from each row.
    const ColumnSpec columns[COLUMN_COUNT] = {
        {QStringLiteral("ID"), 80},    {tr("Model"), 150}, {QStringLiteral("MAC"), 120},
        {tr("Version"), 50},           {tr("Status"), 150}, {QStringLiteral("TD"), 0},
        {QStringLiteral("Group"), 0},  {QStringLiteral("Address"), 0}};
    for (const ColumnSpec& c : columns)
        list->InsertColumn(list->GetColumnCount(), c.title, CXListctrl::LVCFMT_CENTER, c.width);
    for (int c = COL_TD; c <= COL_ADDRESS; ++c)
        list->setColumnHidden(c, true);
    list->setMinimumWidth(list->ColumnsWidth());  // every column in view, the status too
    top->addWidget(list, 1);

    auto* testGroup = new QGroupBox(tr("Test install"), this);
    auto* testRow = new QHBoxLayout(testGroup);
    offMaxCheck = new QCheckBox(tr("OFF + Max Level"), testGroup);
    minMaxCheck = new QCheckBox(tr("Min Level + Max Level"), testGroup);
    intervalBox = new QComboBox(testGroup);
    testRow->addWidget(offMaxCheck);
    testRow->addWidget(minMaxCheck);
    testRow->addWidget(intervalBox);
    top->addWidget(testGroup);

    auto* buttons = new QHBoxLayout;
    addButton = new QPushButton(tr("Add"), this);
    addAllCheck = new QCheckBox(tr("Add all"), this);
    changeIdButton = new QPushButton(tr("Change ID"), this);
    clickedEdit = new QLineEdit(this);
    clickedEdit->setReadOnly(true);
    okButton = new QPushButton(tr("OK"), this);
    for (QWidget* w : std::initializer_list<QWidget*>{addButton, addAllCheck, changeIdButton, clickedEdit, okButton})
        buttons->addWidget(w);
    top->addLayout(buttons);

    // Each timer is stored under its id, so SetTimer, KillTimer and TimerActive work with the same
    // ids that OnTimer switches on.
    for (int id : {TIMER_POLL, TIMER_BLOCK, TIMER_END, TIMER_WATCHDOG, TIMER_CLOCK, TIMER_TEST}) {
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, id] { OnTimer(id); });
        timers_[id] = timer;
    }

    connect(expandRadio, &QRadioButton::clicked, this, [this] { OnExpand(); });
    connect(anewRadio, &QRadioButton::clicked, this, [this] { OnAnew(); });
    connect(locationRadio, &QRadioButton::clicked, this, [this] { OnLocation(); });
    connect(scanButton, &QPushButton::clicked, this, [this] { OnScan(); });
    connect(lastResultsCheck, &QCheckBox::clicked, this, [this] { OnLastResults(); });
    connect(addButton, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(addAllCheck, &QCheckBox::clicked, this, [this] { OnAddAll(); });
    connect(changeIdButton, &QPushButton::clicked, this, [this] { OnChangeId(); });
    connect(offMaxCheck, &QCheckBox::clicked, this, [this] { OnOffMax(); });
    connect(minMaxCheck, &QCheckBox::clicked, this, [this] { OnMinMax(); });
    connect(okButton, &QPushButton::clicked, this, [this] { OnOk(); });
    connect(list, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) { OnRowClicked(i.row()); });
    connect(list, &QAbstractItemView::doubleClicked, this, [this] { OnAdd(); });

    QPointer<CScanSlave> self(this);
    // The callbacks hold a QPointer, so a reply arriving after destruction is dropped. Add and
    // change-ID replies reach a child dialog only while addSlaveDlg or changeIdDlg is set during
    // its exec.
    scanRegistration_ = Link().RegisterPurpose(PURPOSE_SCAN_SLAVE, [self](ReplyRecord* reply) {
        if (self)
            self->OnDeviceReply(reply);
    });
    addRegistration_ = Link().RegisterPurpose(PURPOSE_ADD_SLAVE, [self](ReplyRecord* reply) {
        if (self && self->addSlaveDlg)
            self->addSlaveDlg->OnDeviceReply(reply);
    });
    changeIdRegistration_ = Link().RegisterPurpose(PURPOSE_SLAVE_CHANGE_ID, [self](ReplyRecord* reply) {
        if (self && self->changeIdDlg)
            self->changeIdDlg->OnDeviceReply(reply);
    });
}

CScanSlave::~CScanSlave()
{
    // Timers stop before the worker, so no tick starts new work while the worker is being closed.
    for (auto& [id, timer] : timers_)
        timer->stop();
    StopWorker();
    // Asks the device list to refresh once the dialog closes, since gear may have been registered.
    emit DeviceEvents().deviceListRefreshRequested();
}

bool CScanSlave::OnInitDialog()
{
    for (int a = 0; a < SLAVE_COUNT; ++a)
        addressBox->addItem(QString::number(a));
    addressBox->setCurrentIndex(0);
    // Builds the labels "0.5S", "1.0S", … "3.0S"; for example, i = 2 gives 3/2 = 1 and 3%2 → 5, so
    // "1.5S".
    for (int i = 0; i < 6; ++i)
        intervalBox->addItem(QStringLiteral("%1.%2S").arg((i + 1) / 2).arg((i + 1) % 2 ? 5 : 0));
    // Index 3, "2.0S", is the default interval.
    intervalBox->setCurrentIndex(3);
    expandRadio->setChecked(true);
    scanMode = MODE_EXPAND;
    scanning = 0;

    int selectedIndex = 0;
    const CClassView* tree = CClassView::Current();
    // Only masters present on configured buses are offered. The one selected in the device tree is
    // preselected, otherwise the first.
    for (int b = 0; b < BUS_COUNT; ++b) {
        if (!devtree::IsBusConfigured(b))
            continue;
        for (int m = 0; m < MASTER_COUNT; ++m) {
            if (!devtree::IsMasterPresent(b, m))
                continue;
            if (tree && tree->selection.bus == b && tree->selection.master == m)
                selectedIndex = controllerBox->count();
            controllerBox->addItem(QStringLiteral("B%1M%2").arg(b).arg(m));
        }
    }
    progress->setRange(0, 99);
    progress->setValue(0);
    progress->setFormat(QString());
    ShowTexts();
    // With no controller listed, scanning is disabled and the result is set to Accepted, and false
    // is returned.
    if (controllerBox->count() == 0) {
        platform::ShowMessageBox(tr("No controller found,Please set the controller first."));
        scanButton->setEnabled(false);
        setResult(QDialog::Accepted);
        return false;
    }
    controllerBox->setCurrentIndex(selectedIndex);
    return true;
}

int CScanSlave::RunModal()
{
    return DoModal();
}

void CScanSlave::SetTimer(int id, int ms)
{
    // Negative delays become 0, and starting a running QTimer restarts it.
    if (QTimer* t = timers_[id])
        t->start(std::max(ms, 0));
}

void CScanSlave::KillTimer(int id)
{
    if (QTimer* t = timers_[id])
        t->stop();
}

bool CScanSlave::TimerActive(int id) const
{
    // Uses find because this const method cannot use operator[].
    auto it = timers_.find(id);
    return it != timers_.end() && it->second->isActive();
}

void CScanSlave::ShowTexts()
{
    foundEdit->setText(foundText_);
    elapsedEdit->setText(elapsedText_);
}

bool CScanSlave::ReadController()
{
    int b = 0, m = 0;
    // The box text has the "B%1M%2" form built in OnInitDialog. If parsing fails, bus and master
    // keep their previous values.
    if (!ParseControllerText(controllerBox->currentText(), &b, &m))
        return false;
    bus = b;
    master = m;
    return true;
}

int CScanSlave::SelectedRow() const
{
    // Prefers the selection mark when it is one of the selected rows, otherwise the first selected
    // row, and -1 when nothing is selected.
    const QVector<int> rows = list->GetSelectedRows();
    if (rows.isEmpty())
        return -1;
    const int mark = list->GetSelectionMark();
    return mark >= 0 && rows.contains(mark) ? mark : rows.front();
}

void CScanSlave::EmptyList()
{
    list->DeleteAllItems();
    foundCount = 0;
    foundText_ = QStringLiteral("0");
    foundEdit->setText(foundText_);
}

void CScanSlave::SetRunControls(bool enabled)
{
    scanButton->setEnabled(enabled);
    lastResultsCheck->setEnabled(enabled);
}

void CScanSlave::SetAddAllRunning(bool running)
{
    // addingAll_ is read by the timers and by RefuseWhileAddingAll to keep Scan and Last results
    // disabled during Add all.
    addingAll_ = running;
    for (QWidget* w : std::initializer_list<QWidget*>{addButton, changeIdButton, scanButton, lastResultsCheck})
        w->setEnabled(!running);
    if (!running && scanning)
        SetRunControls(false);  // a scan run keeps its own controls disabled
}

void CScanSlave::StartWorker(platform::WindowWorker::Body body)
{
    // Waits without limit for the previous run, so only one worker runs at a time.
    worker_.Stop(platform::WAIT_WITHOUT_LIMIT_MS);
    // A gear-query run stopped half-way leaves the list frozen: thaw it.
    list->setUpdatesEnabled(true);
    if (addingAll_)
        SetAddAllRunning(false);
    worker_.Start(std::move(body));
}

void CScanSlave::StopWorker()
{
    worker_.StopClosing(settings::TwoReplyTimeouts());
}

// ---- scan modes

void CScanSlave::OnExpand()
{
    expandRadio->setChecked(true);
    anewRadio->setChecked(false);
    locationRadio->setChecked(false);
    scanMode = MODE_EXPAND;
}

void CScanSlave::OnAnew()
{
    platform::ShowMessageBox(
        tr("Note:This way will delete all the address of the device,then the redistribution address."), std::nullopt,
        platform::MbIcon::Warning);
    // Anew and Location take effect only after the password is accepted; otherwise the mode falls
    // back to Expand.
    if (DeviceShell().AskOwnPassword()) {
        expandRadio->setChecked(false);
        anewRadio->setChecked(true);
        locationRadio->setChecked(false);
        scanMode = MODE_ANEW;
        return;
    }
    OnExpand();
}

void CScanSlave::OnLocation()
{
    platform::ShowMessageBox(
        tr("Note:This way will delete the address of the choice of the device,then the redistribution address."),
        std::nullopt, platform::MbIcon::Warning);
    if (DeviceShell().AskOwnPassword()) {
        expandRadio->setChecked(false);
        anewRadio->setChecked(false);
        locationRadio->setChecked(true);
        scanMode = MODE_LOCATION;
        return;
    }
    OnExpand();
}

// ---- scan

void CScanSlave::OnScan()
{
    // Stops early without touching the list when Add all is running or the controller text does
    // not parse.
    if (RefuseWhileAddingAll() || !ReadController())
        return;
    EmptyList();
    const int b = bus, m = master;
    QString text;
    if (scanMode == MODE_ANEW)
        text = tr("B%1M%2 Scan slave.Anew.").arg(b).arg(m);
    else if (scanMode == MODE_LOCATION)
        text = tr("B%1M%2 Scan slave.Address %3.").arg(b).arg(m).arg(addressBox->currentIndex());
    else
        text = tr("B%1M%2 Scan slave.Extended.").arg(b).arg(m);
    LinkShell()->LogEvent(1, LOG_BLACK, LOG_WHITE, text, 1);
    // Set before the send, so the controller's start answer is not handed back as foreign.
    expectedSource = MakeDeviceAddress(b, m);
    // The address box index is passed in every mode, along with the mode.
    Send(b, m, CMD_DALI_COMMAND, ScanStartData(scanMode, addressBox->currentIndex()), 6, settings::ReplyTimeout());
    SetRunControls(false);
    // A range of 0..0 makes the bar show a busy indicator until ShowCompleted restores 0..99.
    progress->setRange(0, 0);
    progress->setFormat(kScanning);
    // The watchdog guards only the start answer; OnDeviceReply kills it and starts polling when
    // the answer arrives.
    SetTimer(TIMER_WATCHDOG, watchdogMs);
    elapsedSeconds = elapsedMinutes = elapsedHours = 0;
    SetTimer(TIMER_CLOCK, clockMs);
    scanning = 1;
    blockReadPending_ = false;
    // The table is cleared last, after the start command has gone out.
    Table().Clear();
}

void CScanSlave::OnLastResults()
{
    // A refused click is undone so the check box does not stay ticked.
    if (RefuseWhileAddingAll()) {
        lastResultsCheck->setChecked(false);
        return;
    }
    EmptyList();
    Table().Clear();
    // Skips the start and polling phases and reads the controller's stored table from block 0.
    Table().blockStart = 0;
    Table().recordCount = 0;
    blockReadPending_ = false;
    progress->setRange(0, 0);
    progress->setFormat(kScanning);
    SetTimer(TIMER_BLOCK, blockDelayMs);
    lastResultsCheck->setChecked(true);
    SetRunControls(false);
}

void CScanSlave::OnDeviceReply(ReplyRecord* reply)
{
    if (!reply)
        return;
    // Replies from other addresses are passed on through HandBack.
    if (static_cast<int>(reply->source) != expectedSource.load()) {
        reply->HandBack();
        return;
    }
    const std::uint8_t* data = reply->data;
    const int length = reply->data ? reply->length : 0;
    switch (reply->command) {
    case CMD_DALI_COMMAND:
        // A valid start answer replaces the watchdog with the repeating status poll.
        if (IsScanStartAnswer(data, length)) {
            KillTimer(TIMER_WATCHDOG);
            SetTimer(TIMER_POLL, pollMs);
        }
        break;
    case CMD_READ_STATUS:
        // Only the first "search ended" answer while polling starts the block reads: the
        // answers to polls already on their way would start them again over the running ones.
        if (TimerActive(TIMER_POLL) && SearchEnded(data, length)) {
            KillTimer(TIMER_POLL);
            Table().blockStart = 0;
            Table().recordCount = 0;
            SetTimer(TIMER_BLOCK, blockDelayMs);
        }
        break;
    case CMD_READ_GEAR_REGISTERS: {
        SlaveScanEntry probe;
        // Only a reply that parses is copied. The worker parses the copy again into its own entry
        // after the token wakes it.
        if (ReadGearQuery(data, length, probe)) {
            {
                std::lock_guard<std::mutex> lock(ScanSlaveReplies().mutex);
                ScanSlaveReplies().replyData.assign(data, data + length);
            }
            worker_.Token().Set();
        }
        break;
    }
    case CMD_READ_GEAR_INFO: {
        {
            std::lock_guard<std::mutex> lock(ScanSlaveReplies().mutex);
            // Gear information is stored here for AddAllGearThreadProc, which zeroes it before
            // each request.
            ReadGearInfo(data, length, ScanSlaveReplies().gearInfo);
        }
        worker_.Token().Set();
        break;
    }
    case CMD_READ_GEAR_SCAN_RESULTS: {
        // A block reply does not say which block it holds: only the answer to the one read
        // outstanding is stored.
        if (!blockReadPending_)
            break;
        // Ignored leaves the read pending and the watchdog running. Any other outcome ends the
        // pending read and schedules the next one.
        const BlockOutcome outcome = StoreBlock(Table(), data, length);
        if (outcome == BlockOutcome::Ignored)
            break;
        blockReadPending_ = false;
        SetTimer(TIMER_BLOCK, blockDelayMs);
        KillTimer(TIMER_WATCHDOG);
        // On a data error the read just scheduled is cancelled, so the run stops with the table as
        // far as it was stored.
        if (outcome == BlockOutcome::DataError) {
            KillTimer(TIMER_BLOCK);
            platform::ShowMessageBox(kDataError, std::nullopt, platform::MbIcon::Error);
            break;
        }
        // After the last block, the gear queries move to a worker so the dialog stays responsive.
        if (outcome == BlockOutcome::AllRead) {
            KillTimer(TIMER_BLOCK);
            QPointer<CScanSlave> self(this);
            StartWorker([self](platform::WindowWorker::Run& run) { GearQueryThreadProc(run, self); });
        }
        break;
    }
    default:
        break;
    }
}

void CScanSlave::ShowCompleted()
{
    progress->setRange(0, 99);
    progress->setValue(99);
    progress->setFormat(kCompleted);
}

void CScanSlave::OnTimer(int id)
{
    switch (id) {
    case TIMER_POLL:
        // The poll repeats each pollMs until OnDeviceReply kills it. It sends nothing while the
        // controller text does not parse.
        if (!ReadController())
            break;
        expectedSource = MakeDeviceAddress(bus, master);
        Send(bus, master, CMD_READ_STATUS, {}, CMD_READ_STATUS, settings::ReplyTimeout());
        break;
    case TIMER_BLOCK:
        // Killing itself first makes the block timer fire once per schedule.
        KillTimer(TIMER_BLOCK);
        if (!ReadController())
            break;
        expectedSource = MakeDeviceAddress(bus, master);
        // Marked pending before the send, so the reply to this read is stored. The watchdog then
        // limits the wait.
        blockReadPending_ = true;
        Send(bus, master, CMD_READ_GEAR_SCAN_RESULTS, BlockReadData(Table().blockStart), CMD_READ_GEAR_SCAN_RESULTS,
             settings::ReplyTimeout());
        SetTimer(TIMER_WATCHDOG, watchdogMs);
        break;
    case TIMER_END:
        KillTimer(TIMER_END);
        // Scan and Last results are re-enabled only if Add all is not running.
        scanButton->setEnabled(!addingAll_);
        ShowCompleted();
        KillTimer(TIMER_CLOCK);
        scanning = 0;
        lastResultsCheck->setEnabled(!addingAll_);
        lastResultsCheck->setChecked(false);
        ShowTexts();
        break;
    case TIMER_WATCHDOG:
        KillTimer(TIMER_WATCHDOG);
        // Clearing the pending flag makes OnDeviceReply drop the block reply if it arrives after
        // the timeout.
        blockReadPending_ = false;  // a reply this late is not stored
        SetTimer(TIMER_END, endDelayMs);
        platform::ShowMessageBox(kNoResponse, std::nullopt, platform::MbIcon::Error);
        SetRunControls(!addingAll_);
        lastResultsCheck->setChecked(false);
        break;
    case TIMER_CLOCK:
        // Carries over at 60, for example 00:00:59 then one tick gives 00:01:00.
        if (++elapsedSeconds > 59) {
            elapsedSeconds = 0;
            if (++elapsedMinutes > 59) {
                elapsedMinutes = 0;
                ++elapsedHours;
            }
        }
        elapsedText_ = QStringLiteral("%1:%2:%3")
                           .arg(elapsedHours, 2, 10, QLatin1Char('0'))
                           .arg(elapsedMinutes, 2, 10, QLatin1Char('0'))
                           .arg(elapsedSeconds, 2, 10, QLatin1Char('0'));
        // The limit is reached exactly on the 1200th tick. Polling and block reads stop, and
        // TIMER_END then stops the clock.
        if (elapsedText_ == QLatin1String("00:20:00")) {
            KillTimer(TIMER_POLL);
            KillTimer(TIMER_BLOCK);
            SetTimer(TIMER_END, endDelayMs);
            platform::ShowMessageBox(kTimeoutFailure, std::nullopt, platform::MbIcon::Error);
            SetRunControls(!addingAll_);
            lastResultsCheck->setChecked(false);
        }
        ShowTexts();
        break;
    case TIMER_TEST: {
        const int row = SelectedRow();
        int b = 0, m = 0, address = 0;
        // Without a selected row whose ID parses, selected is false and address stays 0.
        const bool selected = row >= 0 && ParseGearId(list->GetItemText(row, COL_ID), &b, &m, &address);
        const TestStep step = NextTestStep(testToggle, offMaxCheck->isChecked(), minMaxCheck->isChecked(), selected,
                                           static_cast<std::uint8_t>(address));
        if (step.send)
            SendDaliCommand(step.target, step.command);
        // When NextTestStep says stop, the interval box unlocks and the test timer ends.
        if (step.stop) {
            intervalBox->setEnabled(true);
            KillTimer(TIMER_TEST);
        }
        break;
    }
    default:
        break;
    }
}

// ---- gear queries

void GearQueryThreadProc(platform::WindowWorker::Run& run, QPointer<CScanSlave> dialog)
{
    const platform::RunToken token = run.Token();
    SlaveScanTable table;
    // The table is copied inside Deliver, where the dialog uses it, and list repaints are paused
    // while rows are added.
    run.Deliver([dialog, &table] {
        table = CScanSlave::Table();
        if (dialog)
            dialog->list->setUpdatesEnabled(false);
    });
    for (int i = 0; i < SCAN_TABLE_SIZE; ++i) {
        // A stopped run returns at once; the list stays frozen until StartWorker thaws it.
        if (!run.ShouldRun())
            return;
        SlaveScanEntry entry = table.entries[i];
        // Slots whose short address is outside the table are treated as empty.
        if (entry.shortAddress >= SCAN_TABLE_SIZE)
            continue;
        int b = 0, m = 0;
        // bus and master are read anew for each gear. A failed delivery ends the run.
        if (!run.Deliver([dialog, &b, &m] {
                if (dialog) {
                    b = dialog->bus;
                    m = dialog->master;
                    dialog->expectedSource = MakeDeviceAddress(b, m);
                }
            }))
            return;
        // The event is reset before the send, so that a fast answer is not lost.
        token.Reset();
        Send(b, m, CMD_READ_GEAR_REGISTERS, GearQueryData(entry.shortAddress), CMD_READ_GEAR_REGISTERS, settings::ReplyTimeout());
        // On timeout the entry keeps its table values, and the row is still added.
        if (token.Wait(settings::ReplyTimeout())) {
            std::lock_guard<std::mutex> lock(ScanSlaveReplies().mutex);
            const std::vector<std::uint8_t>& d = ScanSlaveReplies().replyData;
            ReadGearQuery(d.data(), static_cast<int>(d.size()), entry);
        }
        run.Deliver([dialog, entry] {
            if (!dialog)
                return;
            const QString controller = dialog->controllerBox->currentText();
            int cb = 0, cm = 0;
            const bool exists = ParseControllerText(controller, &cb, &cm) &&
                                devtree::IsSlavePresent(cb, cm, entry.shortAddress);
            // The device type is shown as two uppercase hex digits for the catalogue lookup; for
            // example, 10 becomes "0A".
            const RowTexts texts = MakeRowTexts(controller, entry, CatalogueModel(QStringLiteral("%1").arg(
                                                                       entry.deviceType, 2, 16, QLatin1Char('0')).toUpper()),
                                                exists);
            const int row = dialog->list->InsertItem(dialog->list->GetItemCount(), texts.texts[COL_ID]);
            for (int c = 1; c < COLUMN_COUNT; ++c)
                dialog->list->SetItemText(row, c, texts.texts[c]);
            ++dialog->foundCount;
            dialog->foundText_ = QString::number(dialog->foundCount);
            dialog->foundEdit->setText(dialog->foundText_);
        });
    }
    // Schedules TIMER_END, which re-enables the controls, and makes the list visible again.
    run.Deliver([dialog] {
        if (!dialog)
            return;
        dialog->SetTimer(CScanSlave::TIMER_END, CScanSlave::endDelayMs);
        dialog->list->setUpdatesEnabled(true);
        dialog->list->viewport()->update();
    });
}

// ---- OK and close

void CScanSlave::OnOk()
{
    // Only a running scan asks for confirmation; the stop command is sent only after Yes.
    if (scanning == 1) {
        EmptyList();
        ReadController();
        expectedSource = MakeDeviceAddress(bus, master);
        if (platform::ShowMessageBox(tr("Are you sure to stop scan?"), std::nullopt, platform::MbIcon::Question,
                                     platform::MbButtons::YesNo) != platform::MbAnswer::Yes)
            return;
        Send(bus, master, CMD_DALI_COMMAND, ScanStopData(), 6, settings::ReplyTimeout());
        scanning = 0;
    }
    accept();
}

void CScanSlave::reject()
{
    QDialog::reject();
}

void CScanSlave::OnRowClicked(int row)
{
    if (row >= 0 && row < list->GetItemCount())
        clickedEdit->setText(list->GetItemText(row, COL_ID));
    ShowTexts();
}

// ---- add, add all, change ID

int CScanSlave::CheckedSelection()
{
    // Returns -1 with a message when no row is selected or the row's status is already "Exist".
    const int row = SelectedRow();
    if (row < 0) {
        platform::ShowMessageBox(kSelectDevice, std::nullopt, platform::MbIcon::Error);
        return -1;
    }
    if (list->GetItemText(row, COL_STATUS) == kExist) {
        platform::ShowMessageBox(kAlreadyExists, std::nullopt, platform::MbIcon::Error);
        return -1;
    }
    return row;
}

void CScanSlave::OnAdd()
{
    if (RefuseWhileAddingAll())
        return;
    const int row = CheckedSelection();
    if (row < 0)
        return;
    // CAddSlave reads this request in its constructor, so it must be set first.
    g_addSlaveRequest = {list->GetItemText(row, COL_ID), PURPOSE_SCAN_SLAVE};
    CAddSlave dialog(this);
    // Points at the stack dialog only during exec, so add replies are forwarded to it only while
    // it is open.
    addSlaveDlg = &dialog;
    dialog.exec();
    addSlaveDlg = nullptr;
}

void CScanSlave::OnChangeId()
{
    if (RefuseWhileAddingAll())
        return;
    if (CheckedSelection() < 0)
        return;
    CSlaveChangeID dialog(this);
    // Like addSlaveDlg, this is set only during exec, so change-ID replies reach the open dialog.
    changeIdDlg = &dialog;
    dialog.exec();
    changeIdDlg = nullptr;
}

void CScanSlave::OnAddAll()
{
    QPointer<CScanSlave> self(this);
    // StartWorker stops any earlier run first, so the worker is started before the controls are
    // marked as running.
    StartWorker([self](platform::WindowWorker::Run& run) { AddAllGearThreadProc(run, self); });
    SetAddAllRunning(true);
    addAllCheck->setChecked(true);
}

void AddAllGearThreadProc(platform::WindowWorker::Run& run, QPointer<CScanSlave> dialog)
{
    const platform::RunToken token = run.Token();
    // The row count is taken once at the start; the lambda checks each row again in case the list
    // has shrunk.
    int rows = 0;
    run.Deliver([dialog, &rows] {
        if (dialog) {
            dialog->addAllCheck->setChecked(true);
            rows = dialog->list->GetItemCount();
        }
    });
    for (int row = 0; row < rows; ++row) {
        if (!run.ShouldRun())
            return;
        GearRegistration gear;
        bool skip = true;
        int b = 0, m = 0;
        if (!run.Deliver([dialog, row, &gear, &skip, &b, &m] {
                if (!dialog || row >= dialog->list->GetItemCount())
                    return;
                CXListctrl* l = dialog->list;
                // Rows already marked "Exist" are skipped. The others are marked before
                // registering, so they are never added twice.
                if (l->GetItemText(row, COL_STATUS) == kExist)
                    return;
                skip = false;
                l->SetItemText(row, COL_STATUS, kExist);
                gear.ctrId = l->GetItemText(row, COL_ID);
                // The model text serves as the name, since no name is typed in Add all.
                gear.name = l->GetItemText(row, COL_MODEL);
                gear.randomText = l->GetItemText(row, COL_MAC);
                gear.versionText = l->GetItemText(row, COL_VERSION);
                gear.deviceTypeText = l->GetItemText(row, COL_TD);
                gear.groupText = l->GetItemText(row, COL_GROUP);
                b = dialog->bus;
                m = dialog->master;
                dialog->expectedSource = MakeDeviceAddress(b, m);
            }))
            return;
        if (skip)
            continue;
        if (!ParseGearId(gear.ctrId, &gear.bus, &gear.master, &gear.address))
            continue;
        {
            std::lock_guard<std::mutex> lock(ScanSlaveReplies().mutex);
            // Zeroed so a gear without an answer is registered with zeros rather than the previous
            // gear's bytes.
            std::fill(std::begin(ScanSlaveReplies().gearInfo), std::end(ScanSlaveReplies().gearInfo), 0);
        }
        token.Reset();
        Send(b, m, CMD_READ_GEAR_INFO, GearInfoData(static_cast<std::uint8_t>(gear.address)), CMD_READ_GEAR_INFO,
             settings::TwoReplyTimeouts());
        // The wait is bounded by three reply timeouts. On timeout, registration goes ahead with
        // whatever the buffer holds.
        token.Wait(3 * settings::ReplyTimeout());
        {
            std::lock_guard<std::mutex> lock(ScanSlaveReplies().mutex);
            std::copy(std::begin(ScanSlaveReplies().gearInfo), std::end(ScanSlaveReplies().gearInfo), gear.gearInfo);
        }
        RegisterScannedGear(gear);
    }
    run.Deliver([dialog] {
        if (!dialog)
            return;
        dialog->addAllCheck->setChecked(false);
        // Restores the buttons, leaving Scan and Last results off while a scan is running.
        dialog->SetAddAllRunning(false);
        if (CClassView* tree = CClassView::Current(); tree && tree->tree)
            tree->tree->setUpdatesEnabled(true);
    });
}

// ---- test install

void CScanSlave::OnTestBox(QCheckBox* box, QCheckBox* other)
{
    // Checking one test box clears the other, sends the test colour to all gear and starts
    // stepping at (index + 1) × testStepUnitMs.
    if (box->isChecked()) {
        other->setChecked(false);
        SendTestColour(DALI_BROADCAST);
        SetTimer(TIMER_TEST, (intervalBox->currentIndex() + 1) * testStepUnitMs);
        intervalBox->setEnabled(false);
    } else {
        intervalBox->setEnabled(true);
    }
}

void CScanSlave::OnOffMax() { OnTestBox(offMaxCheck, minMaxCheck); }

void CScanSlave::OnMinMax() { OnTestBox(minMaxCheck, offMaxCheck); }

void CScanSlave::SendDaliCommand(std::uint8_t target, std::uint8_t command)
{
    if (!ReadController())
        return;
    Send(bus, master, CMD_DALI_COMMAND, DaliCommandData(target, command), 6, settings::ReplyTimeout());
}

void CScanSlave::SendTestColour(std::uint8_t target)
{
    // Targets above DALI_BROADCAST are refused, as is an unreadable controller.
    if (target > DALI_BROADCAST || !ReadController())
        return;
    Send(bus, master, CMD_WRITE_GEAR_REGISTERS, Dt8RgbwBlock(target), 6, settings::ReplyTimeout());
}

void RunScanSlaveDialog(QWidget* parent)
{
    CScanSlave dialog(parent ? parent : MainWindow());
    // Publishes the dialog while it runs, so CAddSlave can read the selected row. The pointer is
    // cleared once the dialog ends.
    DeviceWindowsOpen().scanSlave = &dialog;
    dialog.RunModal();
    DeviceWindowsOpen().scanSlave = nullptr;
}
