/*
 * Runs a modal dialog that lists devices from MachineTab for the table chosen in the timing pane,
 * then sends that table, or the calendar, to the checked devices over the link. The tree picks
 * what the list shows: the bus controllers under the root, or one bus's masters holding the
 * sequence table. Each button starts a chain of steps. Every step runs on its own window worker,
 * walks the checked rows and sends its requests device by device, waiting on the run's token after
 * each one. Replies and time-outs come back through the registered purpose, mark the row's cells
 * and set that token. The g_download globals carry the shared state, and OnInitDialog resets them
 * on every open.
 */
#include "timecontrol/TimeDownload.h"

#include "common/AppSettings.h"
#include "common/ChineseTwin.h"
#include "common/controls/XListctrl.h"
#include "common/db/Database.h"
#include "link/LinkShell.h"
#include "link/Purposes.h"
#include "link/ReplyEvents.h"
#include "link/core/Address.h"
#include "link/core/Commands.h"
#include "link/core/Levels.h"
#include "link/model/DeviceModel.h"
#include "platform/MessageBox.h"
#include "timecontrol/TimeShell.h"
#include "timecontrol/SquCtrlView.h"
#include "timecontrol/TimeControl.h"
#include "timecontrol/TimeControlView.h"
#include "timecontrol/TimeDownloadFrames.h"
#include "timecontrol/TimeListTab.h"
#include "timecontrol/TimeTables.h"
#include "timecontrol/TimeWindowsOpen.h"

#include <QCheckBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

// These globals span the dialog, its workers and the reply handlers. Row, bus, device and command
// are written on the user-interface thread just before each send, and OnDeviceReply and
// OnDeviceTimeout read them to match a frame and to pick the row they mark.
QString g_downloadTableId;
std::uint8_t g_downloadTableNumber = 0;
std::uint8_t g_downloadTableKind = 0;
// It is 1 while a bus item is current and the list shows that bus's masters, and 0 for the root;
// RunStep accepts master-level ids only while it is 1.
std::uint8_t g_downloadBusListed = 0;
int g_downloadCheckedCount = 0;
int g_downloadRow = 0;
int g_downloadTimeoutRow = 0;
std::uint8_t g_downloadBus = 0;
std::uint8_t g_downloadDevice = 0;
// In calendar mode, 1 sends or turns on, 0 clears or turns off, and 2 queries; only 2 leads STATE
// on to READ_CLOCK.
std::uint8_t g_downloadStateValue = 0;
// It is 1 only for Send in the table modes, which chains CLEAR, QUERY and WRITE; with 0 the chain
// ends after its first step.
std::uint8_t g_downloadWriteAfterQuery = 0;
std::uint8_t g_downloadCommand = 0;

using timedownload::DownloadMode;

namespace {

// These two values go to LogToOutput as the first argument: BACK_PLAIN for an accepted reply,
// BACK_FAILURE for a failure or a refusal.
constexpr int BACK_PLAIN = 1;
constexpr int BACK_FAILURE = 12;
constexpr COLORREF BLACK = 0;
// RunStep sleeps this long before each checked row; the WRITE step also sleeps it once for each
// entry row the frame builder stepped over.
constexpr auto PAUSE = std::chrono::milliseconds(5);

using ui::Chinese;

QString Text(const char* english, const char* chinese)
{
    // The English text goes through tr before ChineseTwin picks a language, so a translation
    // catalog still applies to it.
    return ui::ChineseTwin(CTimeDownload::tr(english), chinese);
}

struct ColumnSpec {
    const char* english;
    const char* chinese;
    // This is passed to InsertColumn as the column width; Value, Status and Version are inserted
    // with 0.
    int width;
};
// Columns 0..7 of the timing-table and calendar modes; 8 and 9 by mode.
const ColumnSpec COLUMNS[8] = {
    {"ID", "ID", 60},         {"Name", "名称", 80},    {"Model", "型号", 80},       {"Value", "值", 0},
    {"Status", "状态", 0},    {"Version", "版本", 0},  {"MAC", "MAC", 80},          {"Location", "位置", 80},
};

// The code of a tree item: the text after its first "#", or the whole text without one.
QString CodeOf(const QString& text)
{
    // For example, "abc#B3" gives "B3", and a text without '#' comes back whole.
    const int hash = text.indexOf(QLatin1Char('#'));
    return hash >= 0 ? text.mid(hash + 1) : text;
}

// Reads the entry tab's list on each call, cells 0 to COL_COLOUR_MODE of every row, converted by
// EntryValuesOf. It returns empty when the tab or its list is not open. It must run on the
// user-interface thread, which is why RunStep calls it inside Deliver.
std::vector<timedownload::EntryValues> EntryRows()
{
    std::vector<timedownload::EntryValues> rows;
    CTimeListTab* view = TimeWindowsOpen().timeListTab;
    if (!view || !view->list)
        return rows;
    for (int r = 0; r < view->list->GetItemCount(); ++r) {
        QStringList cells;
        for (int c = 0; c <= timetables::COL_COLOUR_MODE; ++c)
            cells << view->list->GetItemText(r, c);
        rows.push_back(timedownload::EntryValuesOf(cells));
    }
    return rows;
}

} // namespace

// One checked row as a step handles it.
struct CTimeDownload::Device {
    // This is the list row that the reply handlers mark; ctrId is that row's ID cell, from which
    // TargetOfId derives bus and device, and CellInt parses the three counts.
    int row = -1;
    QString ctrId;
    std::uint8_t bus = 0;
    std::uint8_t device = 0;
    int slot = 0;     // column 7 in sequence mode
    int total = 0;    // column 8
    int maximum = 0;  // column 9
};

CTimeDownload::CTimeDownload(QWidget* parent) : platform::Dialog(parent)
{
    // Builds only the widgets, layout, texts and connections, plus one worker per step. The list's
    // columns and rows come later, in OnInitDialog.
    setObjectName(QStringLiteral("dialog457"));
    setModal(true);
    tree = new QTreeWidget(this);
    tree->setObjectName(QStringLiteral("tree1154"));
    tree->setHeaderHidden(true);
    list = new CXListctrl(this);
    list->setObjectName(QStringLiteral("list1153"));
    auto makeButton = [this](int id) {
        auto* b = new QPushButton(this);
        b->setObjectName(QStringLiteral("button%1").arg(id));
        b->setAutoDefault(false);
        return b;
    };
    sendButton = makeButton(1156);
    checkButton = makeButton(1157);
    clearButton = makeButton(1155);
    onButton = makeButton(1158);
    offButton = makeButton(1159);
    okButton = makeButton(1);
    cancelButton = makeButton(2);
    // OK and Cancel stay hidden but connected; accept and reject still pass through the overridden
    // done, which stops the workers first.
    okButton->hide();
    cancelButton->hide();
    clockBox = new QCheckBox(this);
    clockBox->setObjectName(QStringLiteral("check1160"));
    stateBox = new QCheckBox(this);
    stateBox->setObjectName(QStringLiteral("check1161"));

    auto* top = new QHBoxLayout;
    top->addWidget(tree, 1);
    top->addWidget(list, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(clockBox);
    buttons->addWidget(stateBox);
    buttons->addStretch(1);
    for (QPushButton* b : {onButton, offButton, checkButton, clearButton, sendButton, okButton, cancelButton})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
    resize(900, 420);

    // The dialog's texts; the Chinese ones when the language flag is set.
    sendButton->setText(Text("Send", "发送"));
    checkButton->setText(Text("Check", "查询"));
    clearButton->setText(Text("Clear", "清除"));
    onButton->setText(Text("ON", "开启"));
    offButton->setText(Text("OFF", "关闭"));
    clockBox->setText(Text("Calibration time after sending", "发送后校准时间"));
    stateBox->setText(Text("Ture on after sending", "发送后开启定时控制"));
    okButton->setText(Text("OK", "确定"));
    cancelButton->setText(Text("Cancel", "取消"));

    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(sendButton, &QPushButton::clicked, this, [this] { OnSend(); });
    connect(checkButton, &QPushButton::clicked, this, [this] { OnCheck(); });
    connect(clearButton, &QPushButton::clicked, this, [this] { OnClear(); });
    connect(onButton, &QPushButton::clicked, this, [this] { OnTurnOn(); });
    connect(offButton, &QPushButton::clicked, this, [this] { OnTurnOff(); });
    // Every change of the current tree item rebuilds the list. Clicks on the list, its check boxes
    // or its header recount the checked rows into g_downloadCheckedCount.
    connect(tree, &QTreeWidget::currentItemChanged, this, [this] { FillList(); });
    connect(list, &QAbstractItemView::clicked, this, [this] { CountChecked(); });
    connect(list, &CXListctrl::checkboxClicked, this, [this] { CountChecked(); });
    connect(list->horizontalHeader(), &QHeaderView::sectionClicked, this, [this] { CountChecked(); });

    // StartStep picks workers_[step], so these names must follow the order of the Step values;
    // each worker's time-out lambda reads twice ReplyTimeout whenever it is called.
    static const char* const names[STEP_COUNT] = {"TimeClear", "TimeQuery", "TimeWrite", "TimeState",
                                                  "TimeReadClock", "TimeSetClock", "TimeCalendar"};
    for (int s = 0; s < STEP_COUNT; ++s)
        workers_[static_cast<size_t>(s)] = std::make_unique<platform::WindowWorker>(
            this, platform::WindowWorker::Options{names[s], &g_timeDownloadEvent, true, [] { return 2 * settings::ReplyTimeout(); }});
}

CTimeDownload::~CTimeDownload()
{
    // If done or RunModal has already run OnDestroy, this call does nothing.
    OnDestroy();
}

void CTimeDownload::RunModal(QWidget* parent, CTimeDownload*& slot)
{
    // The dialog lives on the stack only for the modal run, and slot, the pane's downloadDialog,
    // points to it only meanwhile. Attach comes before DoModal so replies are routed from the
    // start. OnDestroy stops the workers before Detach, and slot is cleared before the object
    // dies.
    CTimeDownload dialog(parent);
    slot = &dialog;
    dialog.Attach();
    dialog.DoModal();
    dialog.OnDestroy();
    dialog.Detach();
    slot = nullptr;
}

void CTimeDownload::Attach()
{
    // The QPointer lets a late callback find the dialog gone and do nothing; the registration is
    // kept in registration_ for Detach.
    QPointer<CTimeDownload> self(this);
    registration_ = Link().RegisterPurpose(
        PURPOSE_TIME_DOWNLOAD,
        [self](ReplyRecord* reply) {
            if (self)
                self->OnDeviceReply(reply);
        },
        [self] {
            if (self)
                self->OnDeviceTimeout();
        });
}

bool CTimeDownload::OnInitDialog()
{
    // With fewer than two device-tree items the message appears and false is returned before any
    // global is reset.
    if (TimeShell().DeviceTreeItemCount() < 2) {
        platform::ShowMessageBox(Text("No devices found,Please add the devices first.", "没有找到设备,请先添加设备。"));
        return false;
    }
    // Every open clears the state of an earlier run, because the globals outlive the
    // stack-allocated dialog.
    g_downloadTableId.clear();
    g_downloadTableNumber = g_downloadTableKind = g_downloadBusListed = 0;
    g_downloadCheckedCount = g_downloadRow = g_downloadTimeoutRow = 0;
    g_downloadBus = g_downloadDevice = g_downloadStateValue = g_downloadWriteAfterQuery = g_downloadCommand = 0;

    CTimeControlView* pane = CTimeControlView::Current();
    // Without the pane the id is empty; ChoiceOfTableId then decides number, kind and mode from
    // the empty id, as it does for any other.
    g_downloadTableId = pane ? pane->currentTableId : QString();
    setWindowTitle(Text("Time information  send to the device - ", "时间信息发送到设备 - ") + g_downloadTableId);
    const timedownload::TableChoice choice = timedownload::ChoiceOfTableId(g_downloadTableId);
    g_downloadTableNumber = choice.number;
    g_downloadTableKind = choice.kind;
    mode_ = choice.mode;
    const bool calendar = mode_ == DownloadMode::Calendar;
    // ON, OFF and the two check boxes exist for calendar mode only; in the table modes they stay
    // hidden and are never enabled or disabled.
    for (QWidget* w : std::initializer_list<QWidget*>{onButton, offButton, clockBox, stateBox})
        w->setVisible(calendar);

    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->SetFullRowSelect(true);
    list->setShowGrid(true);
    list->EnableToolTips(true);
    InitColumns();
    // Both boxes start checked on each open, so a calendar Send by default chains CALENDAR,
    // SET_CLOCK and STATE.
    clockBox->setChecked(true);
    stateBox->setChecked(true);

    // The blocker holds currentItemChanged while the tree is rebuilt, so items added and made
    // current do not trigger FillList; FillList runs once, explicitly, at the end.
    const QSignalBlocker block(tree);
    tree->clear();
    rootItem = new QTreeWidgetItem(QStringList{TimeShell().DeviceTreeRootText()});
    rootItem->setIcon(0, TimeShell().DeviceTreeImage(0));
    QFont bold = rootItem->font(0);
    bold.setBold(true);
    rootItem->setFont(0, bold);
    tree->addTopLevelItem(rootItem);
    // Only configured buses get an item; FillList later reads the bus number from the item's code
    // after the 'B'.
    for (int b = 0; b < BUS_COUNT; ++b) {
        if (!g_deviceModel.buses[b].IsConfigured())
            continue;
        auto* item = new QTreeWidgetItem(QStringList{BusItemText(b)});
        item->setIcon(0, TimeShell().DeviceTreeImage(1));
        rootItem->addChild(item);
    }
    rootItem->setExpanded(true);
    tree->setCurrentItem(rootItem);
    FillList();
    return true;
}

void CTimeDownload::InitColumns()
{
    // Runs once per open and appends columns 0 to 9. In sequence mode TD_MAC and TD_SLOT are
    // renamed so that AddRow's col6 (location) and col7 (slot) sit under matching headings. The
    // header box on the ID column works with the per-row boxes that CountChecked reads.
    const bool sequenceMode = mode_ == DownloadMode::SequenceTable;
    for (int c = 0; c < 8; ++c) {
        const ColumnSpec& spec = COLUMNS[c];
        QString heading = Text(spec.english, spec.chinese);
        if (sequenceMode && c == TD_MAC)
            heading = Text("Location", "位置");
        if (sequenceMode && c == TD_SLOT)
            heading = Text("Sequence No.", "时序表号");
        list->InsertColumn(c, heading, CXListctrl::LVCFMT_CENTER, spec.width);
    }
    if (mode_ == DownloadMode::Calendar) {
        list->InsertColumn(8, Text("Active", "执行"), CXListctrl::LVCFMT_CENTER, 80);
        list->InsertColumn(9, Text("Data", "日期"), CXListctrl::LVCFMT_CENTER, 200);
    } else if (sequenceMode) {
        list->InsertColumn(8, Text("TimeTotal", "信息数量"), CXListctrl::LVCFMT_CENTER, 80);
        list->InsertColumn(9, Text("MAX TimeTotal", "时序表空间"), CXListctrl::LVCFMT_CENTER, 200);
    } else {
        list->InsertColumn(8, Text("TimeTotal", "信息数量"), CXListctrl::LVCFMT_CENTER, 80);
        list->InsertColumn(9, Text("MAX TimeTotal", "时间表空间"), CXListctrl::LVCFMT_CENTER, 200);
    }
    list->SetHeaderCheckbox(TD_ID, true);
}

int CTimeDownload::EntryCount(int bus, int master, bool byMaster) const
{
    // Counts the entry rows on bus, optionally limited to one master. With entries on bus 2 for
    // masters 0, 1 and 1, (2, 1, true) gives 2 and (2, 0, false) gives 3. It rereads the entry
    // list on every call.
    int n = 0;
    for (const timedownload::EntryValues& e : EntryRows())
        n += e.busId == bus && (!byMaster || e.masterId == master);
    return n;
}

void CTimeDownload::AddRow(const QString& ctrId, const QString& name, const QString& modelCode, const QString& value,
                           bool failed, const QString& version, const QString& col6, const QString& col7,
                           const QString& col8)
{
    // Each new row starts checked. The model name comes from the device-type ini under section
    // "DEV-" plus the code, key MODEL, and an empty result becomes "unknown". The status cell is
    // coloured by failed. Column 9 gets no text here.
    const int row = list->InsertItem(list->GetItemCount(), ctrId);
    list->SetCheckbox(row, TD_ID, 1);
    list->SetItemText(row, TD_NAME, name);
    QString model;
    settings::ReadIniString(("DEV-" + modelCode.toStdString()).c_str(), "MODEL", "unknown", model, 255,
                            g_deviceTypePath);
    if (model.isEmpty())
        model = QStringLiteral("unknown");
    list->SetItemText(row, TD_MODEL, model);
    list->SetItemText(row, TD_VALUE, value);
    const QString status = failed ? Text("Failure", "失败") : Text("OK", "正常");
    list->SetItemTextColour(row, TD_STATUS, &status, BLACK, failed ? g_failColour : g_okColour);
    list->SetItemText(row, TD_VERSION, version);
    list->SetItemText(row, TD_MAC, col6);
    list->SetItemText(row, TD_LOCATION, col7);
    list->SetItemText(row, TD_TOTAL, col8);
}

void CTimeDownload::FillList()
{
    // Rebuilds the list for the current tree item. A bus item fills it only in sequence mode, and
    // the root only in the other two modes, so the remaining cases leave it empty. All new rows
    // are checked, so the final CountChecked gives the row count.
    list->setUpdatesEnabled(false);
    list->DeleteAllItems();
    g_downloadCheckedCount = 0;
    const QTreeWidgetItem* item = tree->currentItem();
    const QString code = item ? CodeOf(item->text(0)) : QString();
    const bool sequenceMode = mode_ == DownloadMode::SequenceTable;
    if (code.startsWith(QLatin1Char('B'))) {
        g_downloadBusListed = 1;
        // Rows are built only when n is below BUS_COUNT and the sequence view is open; otherwise
        // the list stays empty.
        const int n = sequence::LeadingNumber(code.mid(1));
        CSquCtrlView* view = TimeWindowsOpen().sequenceView;
        if (sequenceMode && view && n < BUS_COUNT) {
            db::Recordset rs;
            rs.Open(QStringLiteral("SELECT * FROM MachineTab WHERE CtrlTree=? AND BusId=? ORDER BY MasterId"),
                    {db::Value(2), db::Value(n)});
            for (; rs.IsOpen() && !rs.IsEOF(); rs.MoveNext()) {
                const int master = static_cast<int>(rs.GetInt(QStringLiteral("MasterId")));
                // Masters outside 0 to MASTER_COUNT-1 and masters without FLAG_SEQUENCE_TABLES get
                // no row.
                if (master < 0 || master >= MASTER_COUNT)
                    continue;
                const MasterState& ms = g_deviceModel.buses[n].masters[master];
                if ((ms.flags.load() & FLAG_SEQUENCE_TABLES) == 0)
                    continue;
                const QString ctrId = rs.GetString(QStringLiteral("CtrId"));
                int slot = 0;
                // Scans the sequence view for the master's ID and joins cells 6, 8, 10 and 12 with
                // '|'. SlotOfTable gives the slot of the current table id, and the scan ends at
                // the first nonzero slot. A master with slot 0 everywhere is left out.
                for (int r = 0; r < view->list->GetItemCount() && slot == 0; ++r) {
                    if (view->list->GetItemText(r, SQ_ID) != ctrId)
                        continue;
                    QString slotText;
                    for (int c : {6, 8, 10, 12})
                        slotText += view->list->GetItemText(r, c) + QLatin1Char('|');
                    slot = timedownload::SlotOfTable(slotText, g_downloadTableId);
                }
                if (slot == 0)
                    continue;
                AddRow(ctrId, rs.GetString(QStringLiteral("CtrlName")), rs.GetString(QStringLiteral("CtrlModel")),
                       QStringLiteral("Slave total %1").arg(ms.slaveCount), ms.status.load() != 0,
                       rs.GetString(QStringLiteral("CtrlVersion")), rs.GetString(QStringLiteral("CtrlLocation")),
                       QString::number(slot), QString::number(EntryCount(n, master, true)));
            }
        }
    } else {
        g_downloadBusListed = 0;
        if (!sequenceMode) {
            db::Recordset rs;
            rs.Open(QStringLiteral("SELECT * FROM MachineTab WHERE CtrlTree=? ORDER BY BusId"), {db::Value(1)});
            for (; rs.IsOpen() && !rs.IsEOF(); rs.MoveNext()) {
                const int bus = static_cast<int>(rs.GetInt(QStringLiteral("BusId")));
                // A bus outside the range still gets a row, showing 0 masters and an OK status. In
                // calendar mode the total cell stays empty.
                const bool inRange = bus >= 0 && bus < BUS_COUNT;
                const QString total = mode_ == DownloadMode::TimingTable
                                          ? QString::number(EntryCount(bus, 0, false))
                                          : QString();
                AddRow(rs.GetString(QStringLiteral("CtrId")), rs.GetString(QStringLiteral("CtrlName")),
                       rs.GetString(QStringLiteral("CtrlModel")),
                       QStringLiteral("Control total %1").arg(inRange ? g_deviceModel.buses[bus].masterCount : 0),
                       inRange && g_deviceModel.buses[bus].status.load() != 0,
                       rs.GetString(QStringLiteral("CtrlVersion")), rs.GetString(QStringLiteral("CtrlMAC")),
                       rs.GetString(QStringLiteral("CtrlLocation")), total);
            }
        }
    }
    // Repainting was off during the refill; the repaint and the recount happen once, after all the
    // rows are in.
    list->setUpdatesEnabled(true);
    list->viewport()->update();
    CountChecked();
}

void CTimeDownload::CountChecked()
{
    // Counts rows whose ID-column box reads 1. StartChain and RunStep rely on this count rather
    // than on the signals that update it.
    int n = 0;
    for (int r = 0; r < list->GetItemCount(); ++r)
        n += list->GetCheckbox(r, TD_ID) == 1;
    g_downloadCheckedCount = n;
}

bool CTimeDownload::Running() const
{
    // True while any of the step workers is active.
    for (const auto& w : workers_)
        if (w->IsActive())
            return true;
    return false;
}

// ---- buttons and chains

bool CTimeDownload::StartChain(Step first)
{
    // Recounts so the check reflects the list as it is now; with no checked row nothing starts and
    // the controls stay enabled.
    CountChecked();
    if (g_downloadCheckedCount == 0) {
        platform::ShowMessageBox(Text("Please select the device.", "请选择设备。"));
        return false;
    }
    // The box states are copied once, so NextStep follows the choice made at the start of the
    // chain. The controls come back only when NextStep returns STEP_COUNT.
    chainClock_ = clockBox->isChecked();
    chainState_ = stateBox->isChecked();
    StartStep(first);
    EnableControls(false);
    return true;
}

void CTimeDownload::OnSend()
{
    // Calendar: writes all twelve months with value 1, then optionally sets the clock and turns
    // control on. Tables: CLEAR, then QUERY, then WRITE.
    if (mode_ == DownloadMode::Calendar) {
        g_downloadStateValue = 1;
        StartChain(STEP_CALENDAR);
    } else {
        g_downloadWriteAfterQuery = 1;
        StartChain(STEP_CLEAR);
    }
}

void CTimeDownload::OnCheck()
{
    // Calendar: queries the control state, then reads the clock. Tables: QUERY only, with no write
    // afterwards.
    if (mode_ == DownloadMode::Calendar) {
        g_downloadStateValue = 2;
        StartChain(STEP_STATE);
    } else {
        g_downloadWriteAfterQuery = 0;
        StartChain(STEP_QUERY);
    }
}

void CTimeDownload::OnClear()
{
    // Calendar: sends cleared month frames (value 0), and the chain ends there. Tables: CLEAR
    // only.
    if (mode_ == DownloadMode::Calendar) {
        g_downloadStateValue = 0;
        StartChain(STEP_CALENDAR);
    } else {
        g_downloadWriteAfterQuery = 0;
        StartChain(STEP_CLEAR);
    }
}

void CTimeDownload::OnTurnOn()
{
    // In calendar mode this sends one STATE step with value 1; the check boxes play no part.
    if (mode_ != DownloadMode::Calendar)
        return;
    g_downloadStateValue = 1;
    StartChain(STEP_STATE);
}

void CTimeDownload::OnTurnOff()
{
    // Value 0 makes the STATE step send the "set" request with a zero state byte.
    if (mode_ != DownloadMode::Calendar)
        return;
    g_downloadStateValue = 0;
    StartChain(STEP_STATE);
}

CTimeDownload::Step CTimeDownload::NextStep(Step step) const
{
    // It runs on the user-interface thread at each step's end. For example, a calendar Send with
    // both boxes checked goes CALENDAR, SET_CLOCK, STATE (value 1), then ends. Check goes STATE
    // (value 2), READ_CLOCK, then ends. Any step not listed ends the chain.
    if (mode_ == DownloadMode::Calendar) {
        switch (step) {
        case STEP_CALENDAR:
            if (g_downloadStateValue != 1)
                return STEP_COUNT;  // clearing ends after the months
            if (chainClock_)
                return STEP_SET_CLOCK;
            return chainState_ ? STEP_STATE : STEP_COUNT;
        case STEP_SET_CLOCK:
            return chainState_ ? STEP_STATE : STEP_COUNT;
        case STEP_STATE:
            return g_downloadStateValue == 2 ? STEP_READ_CLOCK : STEP_COUNT;
        default:
            return STEP_COUNT;
        }
    }
    switch (step) {
    case STEP_CLEAR:
        // CLEAR goes on to QUERY, and QUERY to WRITE, only when the chain began with Send.
        return g_downloadWriteAfterQuery ? STEP_QUERY : STEP_COUNT;
    case STEP_QUERY:
        return g_downloadWriteAfterQuery ? STEP_WRITE : STEP_COUNT;
    default:
        return STEP_COUNT;
    }
}

void CTimeDownload::StartStep(Step step)
{
    platform::WindowWorker& worker = *workers_[static_cast<size_t>(step)];
    // A run of this step still ending (it may wait for this thread) is stopped as a closing
    // window stops it: a wait of at most 2 T that serves only the dispatcher, then it is
    // given up; it is no longer current, so it can deliver nothing.
    worker.StopClosing(settings::TwoReplyTimeouts());
    // current_ switches before Start, so a reply or time-out arriving from now on sets this run's
    // token and not an older one's.
    current_ = &worker;
    worker.Start([this, step](platform::WindowWorker::Run& run) { RunStep(step, run); });
}

void CTimeDownload::EnableControls(bool enable)
{
    // The list itself stays enabled, so its boxes can change mid-chain; RunStep has already taken
    // its rows by then.
    tree->setEnabled(enable);
    checkButton->setEnabled(enable);
    clearButton->setEnabled(enable);
    sendButton->setEnabled(enable);
    if (mode_ == DownloadMode::Calendar)
        for (QWidget* w : std::initializer_list<QWidget*>{onButton, offButton, clockBox, stateBox})
            w->setEnabled(enable);
}

// ---- the device loop

// Runs on the step's worker. It touches the dialog only inside run.Deliver, which runs on the
// user-interface thread while the dialog exists and this run is current: the reads of the
// list, the calendar and the entry list, and every send, so no request leaves once the
// dialog has stopped the run.
void CTimeDownload::RunStep(Step step, platform::WindowWorker::Run& run)
{
    // The token is reset before each send so that an earlier Set cannot release the next wait.
    const platform::RunToken token = run.Token();
    const bool sequenceMode = mode_ == DownloadMode::SequenceTable;
    int remaining = 0;
    std::uint8_t stateValue = 0;
    std::vector<timedownload::EntryValues> entries;
    // The checked rows are taken once, as the step starts, each with whether it names a device
    // the step serves; the walk then hands over to the user-interface thread only to send.
    std::vector<std::pair<Device, bool>> devices;
    // If the dialog is gone or this run is no longer current, Deliver fails and the step ends
    // without sending anything. remaining is the checked count at this moment and bounds the walk.
    if (!run.Deliver([&] {
            remaining = g_downloadCheckedCount;
            stateValue = g_downloadStateValue;
            if (step == STEP_WRITE)
                entries = EntryRows();
            for (int r = 0; r < list->GetItemCount(); ++r) {
                if (list->GetCheckbox(r, TD_ID) != 1)
                    continue;
                Device d;
                d.row = r;
                d.ctrId = list->GetItemText(r, TD_ID);
                const DeviceTarget target = sequence::TargetOfId(d.ctrId);
                // Bus-level ids always qualify; master-level ids qualify only while a bus's
                // masters are listed. Rows that do not qualify still use up remaining but get no
                // request.
                const bool parsed = target.level == DEVICE_LEVEL_BUS ||
                                    (target.level == DEVICE_LEVEL_MASTER && g_downloadBusListed == 1);
                d.bus = target.bus;
                d.device = target.master;
                d.slot = timedownload::CellInt(list->GetItemText(r, TD_SLOT));
                d.total = timedownload::CellInt(list->GetItemText(r, TD_TOTAL));
                d.maximum = timedownload::CellInt(list->GetItemText(r, TD_MAXIMUM));
                devices.emplace_back(d, parsed);
            }
        }))
        return;
    const int number = g_downloadTableNumber;  // set before the chain began; read only
    bool calendarMessageShown = false;

    enum class Outcome { Set, Expired, Stopped };
    // One request to the device and the wait for its event.
    auto sendAndWait = [&](const Device& d, std::uint8_t command, const std::vector<std::uint8_t>& data,
                           const QString& line) {
        token.Reset();
        const bool sent = run.Deliver([&] {
            g_downloadRow = g_downloadTimeoutRow = d.row;
            g_downloadBus = d.bus;
            g_downloadDevice = d.device;
            g_downloadCommand = command;
            // The bus goes in the high byte and the device in the low byte; bus 2, device 5 gives
            // 0x0205, which is 517.
            const std::uint32_t destination = (static_cast<std::uint32_t>(d.bus) << 8) | d.device;
            Link().Send(MakeRequest(d.bus, destination, command, data, PURPOSE_TIME_DOWNLOAD, settings::ReplyTimeout(), line.toStdString()));
        });
        if (!sent)
            return Outcome::Stopped;
        // The wait is twice the time-out given to the request, which leaves room for
        // OnDeviceTimeout; that handler sets the token too, so a link time-out also yields Set.
        if (token.Wait(2 * settings::ReplyTimeout()))
            return Outcome::Set;
        return run.ShouldRun() ? Outcome::Expired : Outcome::Stopped;
    };

    // With three checked rows, remaining runs 3, 2, 1, 0, and each row gets a PAUSE first. The
    // loop also ends if the list held fewer checked rows than counted.
    for (std::size_t index = 0; remaining > 0 && run.ShouldRun(); ++index) {
        std::this_thread::sleep_for(PAUSE);
        if (index >= devices.size())
            break;
        --remaining;
        if (!devices[index].second)
            continue;
        const Device& d = devices[index].first;
        // In sequence mode each row's own slot is used; otherwise the table number from the id.
        // The value is sent as a single byte.
        const int tableByte = sequenceMode ? d.slot : number;
        const QString tableText = QString::number(tableByte);
        switch (step) {
        case STEP_CLEAR: {
            const QString line = d.ctrId + (sequenceMode ? Text(">Clear sequence", ">清除时序")
                                                         : Text(">Clear timing", ">清除定时")) +
                                 tableText + QStringLiteral("...");
            // In this step and the next three single-request steps, an Expired outcome simply
            // moves on to the next device; only Stopped ends the run.
            if (sendAndWait(d, CMD_CLEAR_TABLE, {static_cast<std::uint8_t>(tableByte)}, line) == Outcome::Stopped)
                return;
            break;
        }
        case STEP_QUERY: {
            const QString line = d.ctrId + (sequenceMode ? Text(">Check sequence %1...", ">查询时序%1...")
                                                         : Text(">Check Timing %1...", ">查询定时%1..."))
                                               .arg(tableByte);
            if (sendAndWait(d, CMD_QUERY_TABLE, {static_cast<std::uint8_t>(tableByte)}, line) == Outcome::Stopped)
                return;
            break;
        }
        case STEP_STATE: {
            const QString line = d.ctrId + (stateValue == 2 ? Text(">Query timing control state...", ">查询定时控制状态...")
                                                            : Text(">Set the timer control status...", ">设置定时控制状态..."));
            if (sendAndWait(d, CMD_TIMING_CONTROL_STATE, {stateValue}, line) == Outcome::Stopped)
                return;
            break;
        }
        case STEP_READ_CLOCK:
            if (sendAndWait(d, CMD_READ_CLOCK, {}, d.ctrId + Text(">Read time ... ", ">读取时间 ... ")) == Outcome::Stopped)
                return;
            break;
        case STEP_SET_CLOCK: {
            // The clock is taken per device, right before its request is built.
            const auto clock = timedownload::SetClockData(QDateTime::currentDateTime());
            if (sendAndWait(d, CMD_SET_CLOCK, std::vector<std::uint8_t>(clock.begin(), clock.end()),
                            d.ctrId + Text(">Set time ... ", ">校准时间 ... ")) == Outcome::Stopped)
                return;
            break;
        }
        case STEP_CALENDAR: {
            const bool send = stateValue == 1;
            int expired = 0;
            // month advances only on Set. After one Expired the same month is sent again, and a
            // Set resets the counter. A month that expires on both tries ends this device's
            // months.
            for (int month = 1; month <= 12 && run.ShouldRun();) {
                timedownload::CalendarMonthFrame frame = timedownload::ClearMonthFrame(month);
                if (send) {
                    QStringList days;
                    bool viewOpen = false;
                    if (!run.Deliver([&] {
                            CTimeControl* calendar = TimeWindowsOpen().timeControl;
                            viewOpen = calendar != nullptr;
                            for (int day = 1; viewOpen && day <= 31; ++day)
                                days << calendar->DayText(month, day);
                        }))
                        return;
                    // Without a calendar view every value goes out as 0; the message comes once
                    // a step, not once a value.
                    if (!viewOpen && !calendarMessageShown) {
                        calendarMessageShown = true;
                        platform::ShowMessageBox(Text("pTimeControl port error", "pTimeControl 端口错误"));
                    }
                    // The month frame is built from the day texts read on the user-interface
                    // thread just above; for a clear it stays ClearMonthFrame.
                    frame = timedownload::MonthFrame(month, days);
                }
                const QString line = d.ctrId +
                                     (send ? Text(">Set the timer control", ">设置定时控制")
                                           : Text(">Clear timing control", ">清除定时控制")) +
                                     QString::number(month) + QStringLiteral("...");
                const Outcome o = sendAndWait(d, CMD_WRITE_CALENDAR_MONTH,
                                              std::vector<std::uint8_t>(frame.begin(), frame.end()), line);
                if (o == Outcome::Stopped)
                    return;
                if (o == Outcome::Set) {
                    expired = 0;
                    ++month;
                } else if (++expired >= 2) {
                    break;  // twice in a row: this device's other months are skipped
                }
            }
            break;
        }
        case STEP_WRITE: {
            const int maximum = d.maximum;
            // If total exceeds maximum, the user is asked, and any answer other than Yes skips
            // this device without sending.
            if (d.total > maximum) {
                const QString question =
                    d.ctrId + Text("Number of messages exceeds the maximum of space , will result in some loss of "
                                   "information , whether to continue?",
                                   "信息数量超出最大空间,将导致部分信息丢失,是否继续?");
                if (platform::ShowMessageBox(question, std::nullopt, platform::MbIcon::Warning,
                                             platform::MbButtons::YesNo) != platform::MbAnswer::Yes)
                    break;
            }
            // start is the entry row where the next frame begins and sent is how many entries went
            // out. For example, a Set frame with count 5 and nextStart 12 makes sent 5 and start
            // 12. An Expired frame is rebuilt and sent again from the same start.
            int start = 0, sent = 0, expired = 0;
            while (run.ShouldRun()) {
                const timedownload::TimeTableWriteFrame frame = timedownload::BuildWriteFrame(
                    entries, sequenceMode, tableByte, d.bus, d.device, start, sent, maximum);
                // The walk pauses before every entry row it looks at.
                std::this_thread::sleep_for(PAUSE * std::max(frame.nextStart - start, 0));
                // A frame with no entries means nothing is left for this device within maximum, so
                // the device ends.
                if (frame.count == 0)
                    break;
                const QString line = d.ctrId + (sequenceMode ? Text(">Set sequence", ">设置时序")
                                                             : Text(">Set timing", ">设置定时")) +
                                     tableText + QStringLiteral("...");
                const Outcome o = sendAndWait(d, CMD_WRITE_TABLE_ENTRIES, frame.data, line);
                if (o == Outcome::Stopped)
                    return;
                if (o == Outcome::Set) {
                    expired = 0;
                    sent += frame.count;
                    start = frame.nextStart;
                } else if (++expired >= 2) {
                    break;  // the same frame twice without an answer: this device ends
                }
            }
            break;
        }
        default:
            break;
        }
    }
    // A stopped run delivers nothing more: no next step, and the controls are not re-enabled.
    if (!run.ShouldRun())
        return;
    // The step's end: the chain's next step, or the controls again after the last one.
    run.Deliver([this, step] {
        // The next step starts from the user-interface thread, where NextStep reads the globals
        // and the chain flags.
        const Step next = NextStep(step);
        if (next == STEP_COUNT)
            EnableControls(true);
        else
            StartStep(next);
    });
}

// ---- replies

void CTimeDownload::OnDeviceReply(ReplyRecord* reply)
{
    // After OnDestroy no reply touches the list or a token.
    if (!reply || destroyed_)
        return;
    // Another device's frame, or one for another step, goes back to the link: the step's own
    // reply or the time-out ends its request.
    if (reply->bus >= BUS_COUNT ||
        !timedownload::ReplyCounts(static_cast<std::uint16_t>(reply->source), g_downloadBus, g_downloadDevice) ||
        reply->command != g_downloadCommand) {
        reply->HandBack();
        return;
    }
    // OutcomeOfReply decides the accepted flag, the cell and its column, the log text and the
    // failure flag from the command and the payload; the mode and the language shape the texts.
    const timedownload::ReplyOutcome o = timedownload::OutcomeOfReply(
        reply->command, reply->data, reply->length, mode_ == DownloadMode::SequenceTable, Chinese());
    if (!o.accepted) {
        // A refusal or a wrong length ends the line with the failure text; the worker's wait
        // runs out as for no answer, so a month or a frame is sent once more.
        if (!o.logText.isEmpty())
            LogToOutput(BACK_FAILURE, o.logText);
        return;
    }
    // Writes o.cell into the row of the request in the OK colour. A failed but accepted reply is
    // still logged as a failure and still counts as Set for the worker.
    if (o.column >= 0)
        list->SetItemTextColour(g_downloadRow, o.column, &o.cell, BLACK, g_okColour);
    LogToOutput(o.failure ? BACK_FAILURE : BACK_PLAIN, o.logText);
    if (current_)
        current_->Token().Set();
}

void CTimeDownload::OnDeviceTimeout()
{
    if (destroyed_)
        return;
    // The cell to mark depends on the command; it is emptied in the failure colour on the row
    // recorded at send time. Setting the token then releases the wait as Set, so a timed-out month
    // or frame is not sent again.
    const int column = timedownload::TimeoutColumn(g_downloadCommand);
    if (column >= 0) {
        const QString empty;
        list->SetItemTextColour(g_downloadTimeoutRow, column, &empty, BLACK, g_failColour);
    }
    if (current_)
        current_->Token().Set();
}

// ---- closing

void CTimeDownload::done(int result)
{
    // accept, reject and closing the window all pass through here, so the workers stop before the
    // dialog closes.
    OnDestroy();
    platform::Dialog::done(result);
}

void CTimeDownload::OnDestroy()
{
    // Runs once: destroyed_ is set before the workers are stopped so the reply handlers ignore
    // frames that arrive meanwhile. Each worker gets a wait of at most twice ReplyTimeout.
    // current_ is cleared afterwards so that no late handler sets a token.
    if (destroyed_)
        return;
    destroyed_ = true;
    for (auto& w : workers_)
        w->StopClosing(2 * settings::ReplyTimeout());
    current_ = nullptr;
}
