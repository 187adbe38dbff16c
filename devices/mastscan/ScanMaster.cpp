/*
 * Scans one bus for master controllers, gives the new ones numbers and registers them in the
 * project. OnScan clears the shared g_masterScanTable, registers a reply collector and broadcasts
 * one scan request. While OnDeviceReply fills the table with answers, OnTimer moves the bar one
 * step per tick. At workerStartTick the timer pauses and MasterScanThreadProc runs on a worker: it
 * handles each answer as existing, moved back, newly numbered or overflow, reads type and version,
 * and adds rows through Deliver. ResumeTimer then takes the bar to 99 and enables the controls
 * again. The worker and the reply handler meet through g_scanPendingAddress, g_scanEntryIndex and
 * the worker's token.
 */
#include "devices/mastscan/ScanMaster.h"

#include "common/AppSettings.h"
#include "common/controls/ViewTree.h"
#include "common/controls/XListctrl.h"
#include "common/frame/MainWindow.h"
#include "common/output/LogPalette.h"
#include "devices/ClassView.h"
#include "devices/DeviceModelAccess.h"
#include "devices/DeviceTreeLogic.h"
#include "devices/DeviceWindowsOpen.h"
#include "devices/mastscan/AddingMaster.h"
#include "devices/mastscan/MasterChangeID.h"
#include "devices/DeviceShell.h"
#include "devices/DeviceWindowEvents.h"
#include "devices/mastscan/MasterScanLogic.h"
#include "devices/mastscan/SerialNumbarWrite.h"
#include "link/Purposes.h"
#include "link/ReplyEvents.h"
#include "link/core/Address.h"
#include "link/core/Commands.h"
#include "link/core/TextHelpers.h"
#include "link/model/DeviceModel.h"
#include "platform/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <array>
#include <chrono>
#include <mutex>
#include <thread>

int CScanMaster::tickMs = 100;
int CScanMaster::workerStartTick = 94;
// Pause in milliseconds before each row that Add all registers.
int CScanMaster::addAllPauseMs = 5;

using namespace mastscan;

namespace {

// The hidden entry of the serial-number write: draws nothing, answers a double click only.
class HiddenEntryButton : public QWidget {
public:
    HiddenEntryButton(QWidget* parent, std::function<void()> onDoubleClick)
        : QWidget(parent), onDoubleClick_(std::move(onDoubleClick))
    {
    }

protected:
    // Runs the callback only when one was given; a single press does nothing.
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        event->accept();
        if (onDoubleClick_)
            onDoubleClick_();
    }
    // The press is accepted, so it does not pass on to the dialog beneath.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }

private:
    std::function<void()> onDoubleClick_;
};

// Every worker request carries PURPOSE_SCAN_MASTER, so its reply reaches OnDeviceReply through the
// registration made in the constructor.
void SendScanRequest(int bus, std::uint32_t destination, std::uint8_t command, const std::vector<std::uint8_t>& data,
                     int timeoutMs)
{
    Link().Send(MakeRequest(static_cast<std::uint8_t>(bus), destination, command, data, PURPOSE_SCAN_MASTER,
                            timeoutMs));
}

// Broadcast address of a bus: the bus in bits 8 and up, DEVICE_ALL_MASTERS in the low byte. For
// bus 2 this is 0x200 | DEVICE_ALL_MASTERS.
std::uint32_t AllMasters(int bus)
{
    return (static_cast<std::uint32_t>(bus) << 8) | DEVICE_ALL_MASTERS;
}

} // namespace

CScanMaster::CScanMaster(QWidget* parent)
    : platform::Dialog(parent), scanWorker_(this, {"MasterScan", &g_scanMasterEvent, false, settings::TwoReplyTimeouts}),
      addAllWorker_(this, {"AddAllMasters", &g_addMasterEvent, false, settings::TwoReplyTimeouts})
{
    setWindowTitle(tr("Scan Master Controller"));
    auto* top = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    top->addLayout(head);
    head->addWidget(new QLabel(tr("BusNum:"), this));
    busCombo = new QComboBox(this);
    busCombo->setObjectName(QStringLiteral("busCombo"));
    head->addWidget(busCombo);
    auto* group = new QGroupBox(tr("Scan Mode"), this);
    auto* groupLayout = new QHBoxLayout(group);
    allDriverRadio = new QRadioButton(tr("All Driver"), group);
    allDriverRadio->setChecked(true);
    groupLayout->addWidget(allDriverRadio);
    serialEdit = new QLineEdit(group);
    serialEdit->setEnabled(false);
    serialEdit->hide();
    head->addWidget(group);
    answerCountEdit = new QLineEdit(this);
    answerCountEdit->setReadOnly(true);
    head->addWidget(answerCountEdit);
    selectedIdEdit = new QLineEdit(this);
    selectedIdEdit->setReadOnly(true);
    head->addWidget(selectedIdEdit);

    list = new CXListctrl(this);
    list->setObjectName(QStringLiteral("scanList"));
    list->SetFullRowSelect(true);
    list->SetShowSelectionAlways(true);
    list->InsertColumn(COL_ID, tr("ID"), 0, 80);
    list->InsertColumn(COL_MODEL, tr("Model"), 0, 150);
    list->InsertColumn(COL_MAC, tr("MAC"), 0, 120);
    list->InsertColumn(COL_VERSION, tr("Version"), 0, 50);
    list->InsertColumn(COL_STATUS, tr("Status"), 0, 150);
    // TD holds the type text and SJ the scan-table entry index of the row. The add and scan
    // workers read both back later.
    list->InsertColumn(COL_TD, QStringLiteral("TD"), 0, 0);  // hidden, the same in both languages
    list->InsertColumn(COL_SJ, QStringLiteral("SJ"), 0, 0);
    list->setMinimumWidth(list->ColumnsWidth());  // every column in view, the status too
    top->addWidget(list);

    progress = new QProgressBar(this);
    // The bar's value is also the timer's progress: one step per tick, and the scan ends once it
    // stands at 99.
    progress->setRange(0, 99);
    progress->setValue(0);
    progress->setTextVisible(true);
    top->addWidget(progress);

    auto* buttons = new QHBoxLayout;
    top->addLayout(buttons);
    scanButton = new QPushButton(tr("Scan"), this);
    addButton = new QPushButton(tr("Add"), this);
    changeIdButton = new QPushButton(tr("Change ID"), this);
    replaceButton = new QPushButton(tr("Replace"), this);
    addAllCheck = new QCheckBox(tr("Add all"), this);
    okButton = new QPushButton(tr("OK"), this);
    cancelButton = new QPushButton(QStringLiteral("Cacel"), this);
    cancelButton->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{scanButton, addButton, changeIdButton, replaceButton,
                                                     addAllCheck, okButton, cancelButton})
        buttons->addWidget(w);
    scanButton->setObjectName(QStringLiteral("scanButton"));
    addButton->setObjectName(QStringLiteral("addButton"));
    changeIdButton->setObjectName(QStringLiteral("changeIdButton"));
    replaceButton->setObjectName(QStringLiteral("replaceButton"));
    addAllCheck->setObjectName(QStringLiteral("addAllCheck"));

    // 7 x 7 dialog units at the top-left corner, outside the layout.
    serialWriteEntry = new HiddenEntryButton(this, [this] { OnSerialWriteEntry(); });
    serialWriteEntry->setObjectName(QStringLiteral("serialWriteEntry"));
    serialWriteEntry->setGeometry(0, 0, 11, 11);
    // Raised above the layout's widgets so the double click reaches it.
    serialWriteEntry->raise();

    connect(scanButton, &QPushButton::clicked, this, [this] { OnScan(); });
    connect(addButton, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(changeIdButton, &QPushButton::clicked, this, [this] { OnChangeId(); });
    connect(replaceButton, &QPushButton::clicked, this, [this] { OnReplace(); });
    connect(addAllCheck, &QCheckBox::clicked, this, [this] { OnAddAll(); });
    connect(okButton, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { OnListItemChanged(); });

    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, [this] { OnTimer(); });

    // The guard drops replies that arrive after the dialog is destroyed.
    QPointer<CScanMaster> self(this);
    replyRegistration_ = Link().RegisterPurpose(PURPOSE_SCAN_MASTER, [self](ReplyRecord* reply) {
        if (self)
            self->OnDeviceReply(reply);
    });
    // Change-ID and serial-write replies are forwarded only while their modal dialog runs, because
    // the pointer is set only around exec.
    changeIdRegistration_ = Link().RegisterPurpose(PURPOSE_MASTER_CHANGE_ID, [self](ReplyRecord* reply) {
        if (self && self->changeIdDlg)
            self->changeIdDlg->OnDeviceReply(reply);
    });
    serialWriteRegistration_ = Link().RegisterPurpose(PURPOSE_SERIAL_WRITE, [self](ReplyRecord* reply) {
        if (self && self->serialWriteDlg)
            self->serialWriteDlg->OnDeviceReply(reply);
    });

    // The configured buses; the device tree's selected bus first choice.
    QString selected;
    // The tree's bus is only a first choice. When it is missing or not configured, findText gives
    // -1 and the first configured bus is used. With no configured bus the combo stays empty and
    // HasBuses is false.
    if (CClassView* tree = CClassView::Current(); tree && tree->selection.bus < BUS_COUNT)
        selected = QStringLiteral("B%1").arg(tree->selection.bus);
    for (int bus = 0; bus < BUS_COUNT; ++bus)
        if (devtree::IsBusConfigured(bus))
            busCombo->addItem(QStringLiteral("B%1").arg(bus));
    const int index = busCombo->findText(selected);
    busCombo->setCurrentIndex(index >= 0 ? index : 0);
    // The table is global, so answers left from an earlier scan are dropped here.
    g_masterScanTable.Clear();
}

CScanMaster::~CScanMaster()
{
    // Workers stop before the widgets they write to are destroyed.
    StopScanWorkers();
    emit DeviceEvents().deviceListRefreshRequested();
}

void CScanMaster::StopScanWorkers()
{
    // The timer stops first, so no tick can start a worker again. The collector is then released,
    // so scan answers stop arriving. Each worker is then given up to two reply time-outs to end.
    timer_->stop();
    collector_.Release();
    scanWorker_.StopClosing(settings::TwoReplyTimeouts());
    addAllWorker_.StopClosing(settings::TwoReplyTimeouts());
}

void CScanMaster::done(int r)
{
    // Only the timer stops here; the workers end in the destructor.
    timer_->stop();
    platform::Dialog::done(r);
}

bool CScanMaster::HasBuses() const
{
    return busCombo->count() > 0;
}

bool CScanMaster::Scanning() const
{
    return scanning_;
}

bool CScanMaster::AddingAll() const
{
    return addingAll_;
}

void CScanMaster::ResumeTimer()
{
    timer_->start(tickMs);
}

void CScanMaster::OnAddAllEnded()
{
    addingAll_ = false;
    addAllCheck->setChecked(false);
    EnableRowButtons();
}

bool CScanMaster::ScanWorkerActive() const
{
    return scanWorker_.IsActive();
}

int CScanMaster::SelectionMark() const
{
    // -1 when nothing is marked or the mark points past the rows, for example after the list was
    // cleared.
    const int mark = list->GetSelectionMark();
    return mark >= 0 && mark < list->GetItemCount() ? mark : -1;
}

void CScanMaster::EnableScanControls(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{scanButton, okButton, addButton, changeIdButton, replaceButton,
                                                     busCombo, addAllCheck})
        w->setEnabled(on);
}

void CScanMaster::OnScan()
{
    // Ignored while a scan or Add all runs, because both change the list.
    if (AddingAll() || scanning_)
        return;
    const QString text = busCombo->currentText();
    if (text.isEmpty())
        return;
    // "B3" gives bus 3.
    busNumber = static_cast<std::uint8_t>(BusOfComboText(text));
    list->DeleteAllItems();
    g_masterScanTable.Clear();
    answerCountText.clear();
    answerCountEdit->setText(answerCountText);
    // The count is reset before sending, because the reply handler raises it for each new entry.
    g_masterScanCount = 0;

    QPointer<CScanMaster> self(this);
    // Registered before the request is sent, so an answer that comes at once is not lost.
    collector_ = RegisterScanCollector(busNumber, [self](ReplyRecord* reply) {
        if (self)
            self->OnDeviceReply(reply);
    });
    const std::vector<std::uint8_t> data{0x00};
    // Any result but 1 counts as a failed send: the collector is released and the dialog stays
    // idle, its controls untouched.
    if (Link().Send(MakeRequest(busNumber, AllMasters(busNumber), CMD_MASTER_SCAN, data, PURPOSE_SCAN_MASTER, 0)) !=
        1) {
        collector_.Release();
        return;
    }
    scanning_ = true;
    EnableScanControls(false);
    progress->setValue(0);
    g_scanTickCount = 0;
    timer_->start(tickMs);
    DeviceShell().LogEvent(QStringLiteral("B%1 ").arg(busNumber) + tr("Scan master."));
}

void CScanMaster::OnTimer()
{
    // Traced from OnScan: tick 1 sets the bar to 1, and tick 94 reaches workerStartTick with the
    // bar at 94. After ResumeTimer, ticks 95 to 99 bring it to 99. Tick 100 finds 99, so the scan
    // ends and the controls come back.
    const int tick = ++g_scanTickCount;
    if (progress->value() < 99) {
        progress->setValue(progress->value() + 1);
    } else {
        scanning_ = false;
        EnableScanControls(true);
        timer_->stop();
    }
    // Collection ends here. The collector is released, and the timer pauses while the worker runs.
    // The bus is read again from the combo, which stays disabled during the scan.
    if (tick == workerStartTick) {
        collector_.Release();
        timer_->stop();
        scanWorker_.Stop(platform::WAIT_WITHOUT_LIMIT_MS);
        QPointer<CScanMaster> self(this);
        const int bus = BusOfComboText(busCombo->currentText());
        scanWorker_.Start([self, bus](platform::WindowWorker::Run& run) { MasterScanThreadProc(run, self, bus); });
    }
}

void CScanMaster::OnDeviceReply(ReplyRecord* reply)
{
    if (!reply || (reply->length > 0 && !reply->data))
        return;
    // The low 16 bits are bus << 8 | number, the same form as the worker's pending address.
    const int from = int(reply->source & 0xFFFF);
    const bool fromPending = from == g_scanPendingAddress.load();
    // The workers' requests end only with their device's acceptance; any other frame goes back
    // to the link, and the request waits on for that reply or its time-out.
    switch (reply->command) {
    case CMD_MASTER_SCAN:
        // TakeAnswer is true only for a new entry, so a second answer with the same serial does
        // not raise the count. The worker therefore visits exactly the entries made.
        if (reply->length == 3 && g_masterScanTable.TakeAnswer(reply->source, reply->data)) {
            answerCountText = QString::number(++g_masterScanCount);
            answerCountEdit->setText(answerCountText);
        }
        break;
    case CMD_SET_ADDRESS_BY_SERIAL:
        if (reply->length == 1 && fromPending && reply->data[0] == REPLY_OK)
            scanWorker_.Token().Set();
        else
            reply->HandBack();
        break;
    case CMD_READ_DEVICE_TYPE:
        if (reply->length == 3 && fromPending && reply->data[0] == REPLY_OK) {
            // The type byte goes to g_scanEntryIndex, which ReadTypeAndVersion sets before its
            // reads.
            g_masterScanTable.SetDeviceType(g_scanEntryIndex.load(), reply->data[1]);
            scanWorker_.Token().Set();
        } else {
            reply->HandBack();
        }
        break;
    case CMD_READ_VERSION:
        if (reply->length == 2 && fromPending && reply->data[0] == REPLY_OK) {
            g_masterScanTable.SetVersion(g_scanEntryIndex.load(), reply->data[1]);
            scanWorker_.Token().Set();
        } else {
            reply->HandBack();
        }
        break;
    case CMD_SET_CLOCK:
        // Only the acknowledgement from the address in flight counts. Clearing it keeps a late
        // duplicate from waking the Add all worker twice.
        if (reply->length == 1 && reply->data[0] == REPLY_OK && from == g_clockPendingAddress.load()) {
            g_clockPendingAddress = -1;
            addAllWorker_.Token().Set();
            DeviceShell().LogOutput(0, LOG_BLACK, LOG_WHITE, tr("OK."));
        } else {
            reply->HandBack();
        }
        break;
    default:
        break;
    }
}

void CScanMaster::SetControllerClock(int bus, int number)
{
    // dayOfWeek gives 1 for Monday to 7 for Sunday, so % 7 maps Sunday to 0 and leaves Monday to
    // Saturday as 1 to 6.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    const std::vector<std::uint8_t> data =
        ClockData(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), d.dayOfWeek() % 7);
    // Bus 1, number 5 gives 0x105.
    const std::uint32_t address = (static_cast<std::uint32_t>(bus) << 8) | static_cast<std::uint32_t>(number);
    // Set before the send, so an acknowledgement that comes at once is matched.
    g_clockPendingAddress = int(address);
    Link().Send(MakeRequest(static_cast<std::uint8_t>(bus), address, CMD_SET_CLOCK, data, PURPOSE_SCAN_MASTER, settings::ReplyTimeout(),
                            QStringLiteral(">B%1M%2 ").arg(bus).arg(number).toStdString() +
                                tr("Set time ... ").toStdString()));
}

void CScanMaster::InsertControllerItem(int bus, int number, const QString& name, const QString& typeText,
                                       const QString& versionText)
{
    std::uint8_t type = 0;
    // The type text is written as "%2X", so type 5 is " 5". It is trimmed to "5" and padded to
    // "05" before the hex parse. A failed parse leaves type 0.
    const std::string t = typeText.trimmed().toStdString();
    if (HexTextToBytes(t.size() == 1 ? "0" + t : t, &type, 1) != 1)
        type = 0;
    const auto version = static_cast<std::uint8_t>(versionText.toInt());
    if (CClassView* tree = CClassView::Current())
        tree->InsertFoundMaster(bus, number, name, type, version);
    else
        devtree::SetMasterFound(bus, number, type, version, nullptr, devtree::ItemText(name, QStringLiteral("M%1").arg(number)));
    // The model is touched only for numbers in range, and under g_modelLock. A new controller
    // starts with status 0 and a fresh liveness count.
    if (bus >= 0 && bus < BUS_COUNT && number >= 0 && number < MASTER_COUNT) {
        std::lock_guard<std::mutex> lock(g_modelLock);
        g_deviceModel.buses[bus].masters[number].status = 0;
        g_deviceModel.buses[bus].masters[number].liveCountdown = LIVENESS_FRESH;
    }
}

bool CScanMaster::RegisterScannedController(QPointer<CScanMaster> self, int row, const QString& name,
                                            const QString& location, const platform::WindowWorker::Run* run)
{
    // With no worker run, the step runs on the calling thread. Otherwise it is delivered to the
    // dialog's thread, and false means the delivery failed.
    const auto onUi = [run](const std::function<void()>& fn) {
        if (run)
            return run->Deliver(fn);
        fn();
        return true;
    };
    ScannedRow r;
    bool haveRow = false;
    // The row's texts are copied on the UI thread. A vanished dialog or row gives false, with
    // nothing sent or stored.
    if (!onUi([&] {
            if (!self || row < 0 || row >= self->list->GetItemCount())
                return;
            r.id = self->list->GetItemText(row, COL_ID);
            r.model = self->list->GetItemText(row, COL_MODEL);
            r.mac = self->list->GetItemText(row, COL_MAC);
            r.version = self->list->GetItemText(row, COL_VERSION);
            r.status = self->list->GetItemText(row, COL_STATUS);
            r.typeText = self->list->GetItemText(row, COL_TD);
            haveRow = true;
        }) ||
        !haveRow)
        return false;
    int bus = 0;
    int number = 0;
    ParseId(r.id, bus, number);

    // The clock first, never inside the transaction.
    if (run) {
        run->Token().Reset();
        SetControllerClock(bus, number);
        run->Token().Wait(settings::ReplyTimeout());
    } else {
        SetControllerClock(bus, number);
    }
    // A stop requested during the clock wait ends before anything is stored.
    if (run && !run->ShouldRun())
        return false;
    // When the store fails, the row keeps its status, so Add and Add all offer it again.
    if (!StoreController(r, name, location))
        return false;
    return onUi([&] {
        if (!self)
            return;
        // The row is checked again, since the list may have changed while the store ran.
        if (row < self->list->GetItemCount())
            self->list->SetItemText(row, COL_STATUS, tr("Exist"));
        self->InsertControllerItem(bus, number, name, r.typeText, r.version);
        // Add all repaints the tree once at its end, so only a single registration repaints here.
        if (!run)
            if (CClassView* tree = CClassView::Current(); tree && tree->tree)
                tree->tree->viewport()->update();
    });
}

// True, after an error box, when the row cannot be added, changed or replaced. Statuses are
// compared with translated text because the workers write them with tr.
bool CScanMaster::RefuseRow(int row)
{
    // These three boxes are English in both languages.
    if (row < 0) {
        platform::ShowMessageBox(QStringLiteral("Please select the device."), std::nullopt, platform::MbIcon::Error);
        return true;
    }
    const QString status = list->GetItemText(row, COL_STATUS);
    if (status == tr("Exist")) {
        platform::ShowMessageBox(QStringLiteral("The device already exists."), std::nullopt, platform::MbIcon::Error);
        return true;
    }
    if (status == tr("Overflow")) {
        platform::ShowMessageBox(QStringLiteral("There is a mistake."), std::nullopt, platform::MbIcon::Error);
        return true;
    }
    return false;
}

void CScanMaster::OnAdd()
{
    if (AddingAll() || scanning_)
        return;
    const int row = SelectionMark();
    if (RefuseRow(row))
        return;
    // Read by the add dialog. addDlg points at it only while it is open.
    g_addMasterRequest = {list->GetItemText(row, COL_ID), PURPOSE_SCAN_MASTER};
    CAddingMaster dialog(this);
    addDlg = &dialog;
    dialog.exec();
    addDlg = nullptr;
}

void CScanMaster::OnChangeId()
{
    if (AddingAll() || scanning_)
        return;
    // 0 here and 1 in OnReplace; set before the shared change dialog opens.
    replaceMode = 0;
    const int row = SelectionMark();
    if (RefuseRow(row))
        return;
    CMasterChangeID dialog(this);
    changeIdDlg = &dialog;
    dialog.exec();
    changeIdDlg = nullptr;
}

void CScanMaster::OnReplace()
{
    if (AddingAll() || scanning_)
        return;
    replaceMode = 1;
    const int row = SelectionMark();
    if (RefuseRow(row))
        return;
    CMasterChangeID dialog(this);
    changeIdDlg = &dialog;
    dialog.exec();
    changeIdDlg = nullptr;
}

void CScanMaster::OnAddAll()
{
    // Not blocked by addingAll_: a second click waits without limit for the running pass to stop,
    // then starts a fresh one.
    if (scanning_)
        return;
    addAllWorker_.Stop(platform::WAIT_WITHOUT_LIMIT_MS);
    // Set before the worker starts, so EnableRowButtons disables the row buttons at once.
    addingAll_ = true;
    EnableRowButtons();
    QPointer<CScanMaster> self(this);
    addAllWorker_.Start([self](platform::WindowWorker::Run& run) { AddAllMastersThreadProc(run, self); });
}

void CScanMaster::EnableRowButtons()
{
    // Row buttons are enabled only when neither a scan nor Add all runs.
    const bool on = !AddingAll() && !scanning_;
    for (QWidget* w : std::initializer_list<QWidget*>{scanButton, addButton, changeIdButton, replaceButton})
        w->setEnabled(on);
}

void CScanMaster::OnSerialWriteEntry()
{
    const QString text = busCombo->currentText();
    if (text.isEmpty())
        return;
    busNumber = static_cast<std::uint8_t>(BusOfComboText(text));
    // The serial write opens only after the access code is confirmed. The bus is taken from the
    // combo first, so it is known even without a scan.
    if (!DeviceShell().ConfirmAccessCode())
        return;
    DeviceShell().LogEvent(tr("Write serial number."));
    CSerialNumbarWrite dialog(this);
    serialWriteDlg = &dialog;
    dialog.exec();
    serialWriteDlg = nullptr;
}

void CScanMaster::OnListItemChanged()
{
    const int row = SelectionMark();
    // Cleared when no valid row is marked.
    selectedIdText = row >= 0 ? list->GetItemText(row, COL_ID) : QString();
    selectedIdEdit->setText(selectedIdText);
}

void CScanMaster::OnOK()
{
    accept();
}

void CScanMaster::OnCancel()
{
    QDialog::reject();
}

// ---------------------------------------------------------------- the workers

namespace {

// Sends one request of the scan worker and waits up to T for its acknowledgement.
bool SendAndWait(platform::WindowWorker::Run& run, int pendingAddress, int bus, std::uint32_t destination,
                 std::uint8_t command, const std::vector<std::uint8_t>& data)
{
    // The pending address is set and the token reset before the send. The acknowledgement then
    // cannot be missed or matched to an earlier request. True when the device accepted within one
    // reply time-out.
    g_scanPendingAddress = pendingAddress;
    run.Token().Reset();
    SendScanRequest(bus, destination, command, data, settings::ReplyTimeout());
    return run.Token().Wait(settings::ReplyTimeout());
}

struct RowTexts {
    QString id, model, mac, version, status, typeText;
};

bool AddRow(platform::WindowWorker::Run& run, const QPointer<CScanMaster>& dlg, const RowTexts& texts, int entry)
{
    // The new row's SJ column gets the table entry index, so the later type-and-version pass finds
    // its entry. False when delivery fails, which ends the worker.
    return run.Deliver([&] {
        if (!dlg)
            return;
        CXListctrl* list = dlg->list;
        const int row = list->InsertItem(list->GetItemCount(), texts.id);
        list->SetItemText(row, CScanMaster::COL_MODEL, texts.model);
        list->SetItemText(row, CScanMaster::COL_MAC, texts.mac);
        list->SetItemText(row, CScanMaster::COL_VERSION, texts.version);
        list->SetItemText(row, CScanMaster::COL_STATUS, texts.status);
        list->SetItemText(row, CScanMaster::COL_TD, texts.typeText);
        list->SetItemText(row, CScanMaster::COL_SJ, QString::number(entry));
    });
}

QString ExistText()
{
    return CScanMaster::tr("Exist");
}

void ReadTypeAndVersion(platform::WindowWorker::Run& run, int address, int entry)
{
    // The reply handler writes the type and version into this entry.
    g_scanEntryIndex = entry;
    const int bus = address >> 8;
    for (int i = 0; i < SCAN_READ_TRIES && run.ShouldRun(); ++i) {
        // Reset before each try, so three failed tries leave 0xFF as the type and 0 as the
        // version.
        g_masterScanTable.SetDeviceType(entry, 0xFF);
        if (SendAndWait(run, address, bus, std::uint32_t(address), CMD_READ_DEVICE_TYPE, {}))
            break;
    }
    for (int i = 0; i < SCAN_READ_TRIES && run.ShouldRun(); ++i) {
        g_masterScanTable.SetVersion(entry, 0);
        if (SendAndWait(run, address, bus, std::uint32_t(address), CMD_READ_VERSION, {}))
            break;
    }
}

} // namespace

void MasterScanThreadProc(platform::WindowWorker::Run& run, QPointer<CScanMaster> dlg, int bus)
{
    // taken starts with the numbers of the known controllers, which Decide must not give away.
    const std::vector<KnownController> known = LoadKnownControllers(bus);
    std::array<bool, SCAN_NUMBER_COUNT> taken{};
    for (const KnownController& k : known)
        taken[k.masterNumber] = true;

    // Each answered entry gets up to four attempts. Only MoveBack and Assign can fail to be
    // acknowledged and so repeat. The entry is read again on each attempt, and the loop leaves it
    // once it is no longer ENTRY_ANSWERED.
    for (int i = 0; i < g_masterScanCount.load() && i < SCAN_ENTRY_COUNT; ++i) {
        for (int attempts = 0; attempts < SCAN_ATTEMPTS; ++attempts) {
            if (!run.ShouldRun())
                return;
            MasterScanEntry e = g_masterScanTable.Entry(i);
            if (e.state != ENTRY_ANSWERED)
                break;
            const ScanDecision d = Decide(e, known, taken);
            bool done = false;
            switch (d.kind) {
            case ScanDecision::Exists: {
                // An Exists row takes the stored type and version, so no new address is sent.
                const KnownController& k = known[std::size_t(d.known)];
                e.deviceType = k.deviceType;
                e.version = k.version;
                e.state = ENTRY_EXISTS;
                g_masterScanTable.SetEntry(i, e);
                if (!AddRow(run, dlg,
                            {IdText(k.busNumber, k.masterNumber), CatalogueModel(k.deviceType), MacText(e.serial),
                             VersionText(k.version), ExistText(), TypeText(k.deviceType)},
                            i))
                    return;
                done = true;
                break;
            }
            case ScanDecision::MoveBack: {
                const KnownController& k = known[std::size_t(d.known)];
                // Broadcast with the serial in the data. The acknowledgement is awaited from the
                // stored address, the address the controller answers from once it takes the
                // number.
                if (SendAndWait(run, k.Address(), bus, AllMasters(bus), CMD_SET_ADDRESS_BY_SERIAL,
                                AssignmentData(e.serial, k.masterNumber, bus))) {
                    // The stored number only once the controller took it.
                    e = g_masterScanTable.Entry(i);
                    e.masterNumber = k.masterNumber;
                    e.busNumber = k.busNumber;
                    e.state = ENTRY_EXISTS;
                    g_masterScanTable.SetEntry(i, e);
                    if (!AddRow(run, dlg, {IdText(k.busNumber, k.masterNumber), {}, MacText(e.serial), {}, ExistText(), {}},
                                i))
                        return;
                    done = true;
                }
                break;
            }
            case ScanDecision::Assign: {
                const int number = d.number;
                if (SendAndWait(run, (bus << 8) | number, bus, AllMasters(bus), CMD_SET_ADDRESS_BY_SERIAL,
                                AssignmentData(e.serial, number, bus))) {
                    // Read again after the wait, so fields the reply handler wrote meanwhile are
                    // kept.
                    e = g_masterScanTable.Entry(i);
                    e.masterNumber = static_cast<std::uint8_t>(number);
                    e.busNumber = static_cast<std::uint8_t>(bus);
                    e.state = ENTRY_NEW;
                    g_masterScanTable.SetEntry(i, e);
                    // The next Assign skips this number. With known numbers 0 and 1, the first new
                    // controller gets 2 and the next gets 3.
                    taken[number] = true;
                    // A new row has an empty status, which is how Add all picks it out.
                    if (!AddRow(run, dlg, {IdText(bus, number), {}, MacText(e.serial), {}, {}, {}}, i))
                        return;
                    done = true;
                }
                break;
            }
            case ScanDecision::Overflow:
                e.state = ENTRY_OVERFLOW;
                g_masterScanTable.SetEntry(i, e);
                // The row shows the entry's own bus and number fields as they stand.
                if (!AddRow(run, dlg,
                            {IdText(e.busNumber, e.masterNumber), {}, MacText(e.serial), {}, CScanMaster::tr("Overflow"), {}},
                            i))
                    return;
                done = true;
                break;
            }
            if (done)
                break;
        }
    }

    // Type and version of every row.
    struct RowRef {
        int address;
        int entry;
    };
    // Collected on the UI thread. Each address joins the scanned bus to the number parsed from the
    // ID, and each entry comes from the SJ column.
    std::vector<RowRef> rows;
    if (!run.Deliver([&] {
            if (!dlg)
                return;
            for (int row = 0; row < dlg->list->GetItemCount(); ++row) {
                int b = 0;
                int n = 0;
                ParseId(dlg->list->GetItemText(row, CScanMaster::COL_ID), b, n);
                rows.push_back({(bus << 8) | n, dlg->list->GetItemText(row, CScanMaster::COL_SJ).toInt()});
            }
        }))
        return;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        if (!run.ShouldRun())
            return;
        ReadTypeAndVersion(run, rows[row].address, rows[row].entry);
        const MasterScanEntry e = g_masterScanTable.Entry(rows[row].entry);
        const QString model = CatalogueModel(e.deviceType);
        if (!run.Deliver([&] {
                // The row is written back by index and skipped when the list has shrunk.
                if (!dlg || int(row) >= dlg->list->GetItemCount())
                    return;
                dlg->list->SetItemText(int(row), CScanMaster::COL_MODEL, model);
                dlg->list->SetItemText(int(row), CScanMaster::COL_VERSION, VersionText(e.version));
                dlg->list->SetItemText(int(row), CScanMaster::COL_TD, TypeText(e.deviceType));
            }))
            return;
    }
    // Timer 1 again, on the dialog's own window: the bar from 94 to 99, then the controls.
    run.Deliver([dlg] {
        if (dlg)
            dlg->ResumeTimer();
    });
}

void AddAllMastersThreadProc(platform::WindowWorker::Run& run, QPointer<CScanMaster> dlg)
{
    // The row count is taken once. Rows added later are not visited, and rows that vanish are
    // skipped below.
    int rows = 0;
    if (!run.Deliver([&] {
            if (!dlg)
                return;
            dlg->addAllCheck->setChecked(true);
            for (QWidget* w : std::initializer_list<QWidget*>{dlg->scanButton, dlg->addButton, dlg->changeIdButton,
                                                             dlg->replaceButton})
                w->setEnabled(false);
            rows = dlg->list->GetItemCount();
        }))
        return;
    for (int row = 0; row < rows; ++row) {
        if (!run.ShouldRun())
            return;
        QString status;
        bool exists = false;
        if (!run.Deliver([&] {
                if (dlg && row < dlg->list->GetItemCount()) {
                    status = dlg->list->GetItemText(row, CScanMaster::COL_STATUS);
                    exists = true;
                }
            }))
            return;
        // Only rows with an empty status are registered, which are the newly numbered ones. Exist
        // and Overflow rows are skipped.
        if (!exists || !status.isEmpty())
            continue;
        std::this_thread::sleep_for(std::chrono::milliseconds(CScanMaster::addAllPauseMs));
        // Registered as "Controller" with no location. A failed registration leaves the status
        // empty and the pass goes on.
        CScanMaster::RegisterScannedController(dlg, row, QStringLiteral("Controller"), QString(), &run);
    }
    run.Deliver([dlg] {
        if (!dlg)
            return;
        if (CClassView* tree = CClassView::Current(); tree && tree->tree)
            tree->tree->viewport()->update();
        // Clears addingAll_ and the check box, and re-enables the row buttons.
        dlg->OnAddAllEnded();
    });
}

void RunScanMasterDialog()
{
    CScanMaster dialog(MainWindow());
    // With no configured bus, the message is shown and the dialog is never opened.
    if (!dialog.HasBuses()) {
        platform::ShowMessageBox(CScanMaster::tr("No manager found,Please set the manager first."), QString());
        dialog.scanButton->setEnabled(false);
        return;
    }
    // Published only while the dialog runs, so other code finds it only then.
    DeviceWindowsOpen().scanMaster = &dialog;
    dialog.exec();
    DeviceWindowsOpen().scanMaster = nullptr;
}
