/*
 * A resource list widget that fills a CXListctrl with a project node's resources from a configured
 * query, then keeps it current using three timers and three worker threads. After each fill, the
 * names worker reads row names in batches. Each model value change arms a refresh pass that
 * redraws rows one by one. The check worker sends manual reads for the selected rows and waits on
 * a run token that each reply or timeout sets. A repeating timer drives round-robin timed reads of
 * one row at a time. Replies arrive through the link registration for the configured purpose and
 * are matched by sender address to the in-flight manual or timed read recorded in manualFlight_ or
 * timedFlight_.
 */
#include "project/ResourceListForm.h"

#include "common/AppSettings.h"
#include "common/CfgData.h"
#include "common/Login.h"
#include "common/controls/XListctrl.h"
#include "common/db/Database.h"
#include "common/db/QueryHelpers.h"
#include "link/LinkShell.h"
#include "link/LinkState.h"
#include "link/LinkWindowsOpen.h"
#include "link/core/Commands.h"
#include "link/model/DeviceModel.h"
#include "link/model/DeviceModelEvents.h"
#include "platform/Dispatcher.h"
#include "platform/MessageBox.h"
#include "project/PorjectView.h"
#include "project/ProjectShell.h"
#include "project/ProjectWindowsOpen.h"
#include "project/ResourceReads.h"

#include <QAction>
#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

// Tunable delays in milliseconds; the std::function hooks, when set, replace the database name
// query, report each refresh pass, and replace std::rand.
int CResourceListForm::namesDelayMs = 50;
int CResourceListForm::refreshTickMs = 50;
int CResourceListForm::refreshPauseMs = 10;
int CResourceListForm::timedTickMs = 500;
std::function<QString(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t)> CResourceListForm::resourceNameSource;
std::function<void()> CResourceListForm::refreshPassStarted;
std::function<int()> CResourceListForm::randomSource;

namespace {

// Rows whose names are read together (one query per type table) and handed to the list in
// one call on the user-interface thread.
constexpr std::size_t NAMES_BATCH = 256;
// One batch must fit a single GetResourceNames query.
static_assert(NAMES_BATCH <= projectdb::RESOURCE_NAMES_PER_QUERY);

platform::WindowWorker::Options Options(const char* name, platform::AutoResetEvent* event,
                                        platform::ThreadPriority priority = platform::ThreadPriority::Normal)
{
    platform::WindowWorker::Options o{name, event, false, settings::TwoReplyTimeouts};
    o.priority = priority;
    return o;
}

// The run flag is cleared before stopping so the worker's loop, which polls it, ends; it is
// cleared again so it reads 0 even when the worker was idle. closing selects the variant used
// while the window is being destroyed.
void StopOne(platform::WindowWorker& worker, std::atomic<int>& run, int ms, bool closing)
{
    if (worker.IsActive()) {
        run.store(0);
        if (closing)
            worker.StopClosing(ms);
        else
            worker.Stop(ms);
    }
    run.store(0);
}

QString ItemTextOf(int level, int bus, int master, int slave)
{
    if (level == DEVICE_LEVEL_BUS)
        return BusItemText(bus);
    if (level == DEVICE_LEVEL_MASTER)
        return MasterItemText(bus, master);
    return SlaveItemText(bus, master, slave);
}

// Any out-of-range index gives type 0; the bus level does not look at master or slave.
std::uint8_t DeviceTypeOf(int level, int bus, int master, int slave)
{
    if (bus < 0 || bus >= BUS_COUNT)
        return 0;
    const BusState& b = g_deviceModel.buses[bus];
    if (level == DEVICE_LEVEL_BUS)
        return b.deviceType;
    if (master < 0 || master >= MASTER_COUNT)
        return 0;
    if (level == DEVICE_LEVEL_MASTER)
        return b.masters[master].deviceType;
    if (slave < 0 || slave >= SLAVE_COUNT)
        return 0;
    return b.masters[master].slaves[slave].deviceType;
}

// An unknown level or any out-of-range index reports the device as absent.
bool DevicePresent(int level, int bus, int master, int slave)
{
    if (bus < 0 || bus >= BUS_COUNT)
        return false;
    const BusState& b = g_deviceModel.buses[bus];
    if (level == DEVICE_LEVEL_BUS)
        return b.IsConfigured();
    if (master < 0 || master >= MASTER_COUNT)
        return false;
    if (level == DEVICE_LEVEL_MASTER)
        return b.masters[master].IsPresent();
    if (level != DEVICE_LEVEL_SLAVE || slave < 0 || slave >= SLAVE_COUNT)
        return false;
    return b.masters[master].slaves[slave].IsPresent();
}

} // namespace

// Only the check worker gets the configured event; the refresh worker runs below normal priority.
CResourceListForm::CResourceListForm(ResourceListConfig config, QWidget* parent)
    : QWidget(parent), checkWorker(this, Options("resource check", config.event)),
      namesWorker(this, Options("resource names", nullptr)),
      refreshWorker(this, Options("resource refresh", nullptr, platform::ThreadPriority::BelowNormal)),
      config_(std::move(config))
{
    list = new CXListctrl(this);
    list->setObjectName(QStringLiteral("resourceList"));
    // fill_ inserts rows incrementally through a per-row callback and calls a completion callback
    // at the end.
    fill_ = std::make_unique<XListFill>(list);
    // The filter catches Ctrl+A and context-menu events on the list.
    list->installEventFilter(this);
    caption = new QLabel(this);
    caption->setObjectName(QStringLiteral("caption"));
    addButton = new QPushButton(this);
    addButton->setObjectName(QStringLiteral("addButton"));
    addButton->move(7 * 2, 4);
    caption->move(7, 6);
    connect(addButton, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(list, &QAbstractItemView::clicked, this, [this](const QModelIndex&) { OnListClick(); });
    connect(list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) { OnListDoubleClick(); });
    timer1_ = new QTimer(this);
    // Single-shot: one names pass per completed fill.
    timer1_->setSingleShot(true);
    connect(timer1_, &QTimer::timeout, this, [this] { OnTimer(TIMER_RES_NAMES); });
    timer4_ = new QTimer(this);
    connect(timer4_, &QTimer::timeout, this, [this] { OnTimer(TIMER_RES_REFRESH); });
    timer5_ = new QTimer(this);
    connect(timer5_, &QTimer::timeout, this, [this] { OnTimer(TIMER_RES_TIMED); });
    // The device link's value and event reports.
    connect(&ModelEvents(), &DeviceModelEvents::valueChanged, this,
            [this](int bus, int device, int slave, int resource, int value) {
                // UpdateResourceValue stores the value in the model and arms the refresh itself,
                // posting to the UI thread when called from another thread.
                UpdateResourceValue(bus, device, slave, resource, value);
            });
    // Replies of the list's reads, while it is the project view's list of its kind.
    QPointer<CResourceListForm> self(this);
    // The last callback decides whether this form takes the purpose's replies: only while a
    // project view is open and this form is the view's list.
    readRegistration_ = Link().RegisterPurpose(
        config_.purpose,
        [self](ReplyRecord* reply) {
            if (self)
                self->OnDeviceReply(reply);
        },
        [self] {
            if (self)
                self->OnDeviceTimeout();
        },
        [self] { return self && ProjectWindowsOpen().projectView && self->IsViewList(); });
}

CResourceListForm::~CResourceListForm()
{
    OnDestroy();
}

// nodeId -1 makes FillList do nothing until SetNode. The timed-read timer starts here, and its
// ticks find nothing to read while the list is empty.
void CResourceListForm::OnInitialUpdate()
{
    nodeId = -1;
    refreshTimerArmed = 0;
    list->SetFullRowSelect(true);
    list->EnableToolTips(true);
    SetupColumns();
    timedRow = timedFailures = timedPause = 0;
    timer5_->start(timedTickMs);
}

void CResourceListForm::SetupColumns()
{
    list->SubclassHeader();
    struct Column {
        const char* heading;
        int width;
    };
    static const Column columns[RESOURCE_LIST_COLUMNS] = {
        {nullptr, 100}, {"Name", 150}, {nullptr, 250}, {"Unit", 70}, {"Type", 100}, {"Controller ID", 70},
        {"Resource ID", 50}, {"Controller name", 100}, {"No.", 0}, {"BID", 0}, {"MID", 0}, {"SID", 0},
        {"RID", 0}, {"TREE", 0}, {"Maximum", 50}, {"I/O", 50}, {"Proportion", 50}, {"Resource", 50},
        {"ValueNum", 0}};
    // The resource-id and value columns take their headings from Column0Heading and ValueHeading;
    // the rest are translated in the CFromViewList context. Zero-width columns hold data that is
    // read back, not shown.
    for (int c = 0; c < RESOURCE_LIST_COLUMNS; ++c) {
        QString heading = c == COL_RES_ID ? Column0Heading()
                          : c == COL_VALUE ? ValueHeading()
                                           : QCoreApplication::translate("CFromViewList", columns[c].heading);
        list->InsertColumn(c, heading, CXListctrl::LVCFMT_CENTER, columns[c].width);
    }
    list->WidenColumnsToTexts();  // each heading whole
    if (config_.checkBoxes)
        list->SetHeaderCheckbox(COL_RES_ID, true);
    list->FitColumnsToView();  // every column in view, the resource's numbers too
}

// Node 0 is stored without filling; painting is suspended while a fill starts.
void CResourceListForm::SetNode(int node)
{
    nodeId = node;
    if (node == 0)
        return;
    setUpdatesEnabled(false);
    FillList();
    setUpdatesEnabled(true);
    update();
}

// Order matters: the workers stop before the rows go, so none writes into a row index that no
// longer exists. The names timer stops so an earlier fill's pass cannot start on the new rows.
void CResourceListForm::FillList()
{
    if (nodeId == -1)
        return;
    list->setUpdatesEnabled(false);
    StopWorkers();
    timer1_->stop();  // the names of an earlier fill start only when this one is complete
    BeforeRowsDeleted();
    list->DeleteAllItems();
    struct Row {
        std::uint8_t bus, master, slave, resource, level;
    };
    // The rows are held in a shared vector because fill_ calls the per-row lambda after FillList
    // has returned.
    auto rows = std::make_shared<std::vector<Row>>();
    db::Recordset rs;
    if (rs.Open(config_.query, {nodeId})) {
        rows->reserve(static_cast<std::size_t>(rs.RecordCount()));
        for (; !rs.IsEOF(); rs.MoveNext())
            rows->push_back({static_cast<std::uint8_t>(rs.GetInt("BusId")), static_cast<std::uint8_t>(rs.GetInt("MasterId")),
                             static_cast<std::uint8_t>(rs.GetInt("SlaveId")),
                             static_cast<std::uint8_t>(rs.GetInt("ResourceId")),
                             static_cast<std::uint8_t>(rs.GetInt("CtrlTree"))});
    }
    fill_->Start(
        static_cast<int>(rows->size()),
        [this, rows](int i) {
            const Row& r = (*rows)[static_cast<std::size_t>(i)];
            AddRow(r.bus, r.master, r.slave, r.resource, r.level);
        },
        [this] { timer1_->start(namesDelayMs); });
    list->setUpdatesEnabled(true);
    list->viewport()->update();
}

bool CResourceListForm::IsFilling() const
{
    return fill_->IsActive();
}

// An unknown level adds no row, and indexes beyond the model's arrays also add none. A row whose
// model value cannot be read is skipped as well.
void CResourceListForm::AddRow(std::uint8_t bus, std::uint8_t master, std::uint8_t slave, std::uint8_t resource,
                               std::uint8_t level)
{
    QString resId, ctrId;
    if (level == DEVICE_LEVEL_BUS) {
        ctrId = BusId(bus);
    } else if (level == DEVICE_LEVEL_MASTER) {
        ctrId = MasterId(bus, master);
    } else if (level == DEVICE_LEVEL_SLAVE) {
        ctrId = SlaveId(bus, master, slave);
    } else {
        return;
    }
    if (bus >= BUS_COUNT || (level >= DEVICE_LEVEL_MASTER && master >= MASTER_COUNT) ||
        (level == DEVICE_LEVEL_SLAVE && slave >= SLAVE_COUNT))
        return;
    // The ResId is the controller id followed by "R" and the resource number, e.g. resource 3
    // appends "R3".
    resId = ctrId + QStringLiteral("R%1").arg(resource);
    ValueCellInput in;
    if (!ReadModelValue(bus, master, slave, resource, level, &in))
        return;
    const int row = list->InsertItem(list->GetItemCount(), resId);
    if (row < 0)
        return;
    if (config_.checkBoxes)
        list->SetCheckbox(row, COL_RES_ID, 1);
    list->SetItemText(row, COL_CTR_ID, ctrId);
    list->SetItemText(row, COL_RID_TEXT, QStringLiteral("R%1").arg(resource));
    list->SetItemText(row, COL_BID, QString::number(bus));
    list->SetItemText(row, COL_MID, QString::number(master));
    list->SetItemText(row, COL_SID, QString::number(slave));
    list->SetItemText(row, COL_RID, QString::number(resource));
    list->SetItemText(row, COL_TREE, QString::number(level));
    const QString itemText = ItemTextOf(level, bus, master, slave);
    const int hash = itemText.indexOf(QLatin1Char('#'));
    // The controller name is filled only when the tree item text contains '#'.
    list->SetItemText(row, COL_CTR_NAME, hash < 0 ? QString() : ItemName(itemText));
    const std::uint8_t type = DeviceTypeOf(level, bus, master, slave);
    // The ini section is "DEV-" plus the type as two upper-case hex digits, e.g. type 10 gives
    // "DEV-0A", and the key is "R<n>". Descriptor fields 0, 1, 2, 4, 5 and 6 go to the I/O, type,
    // resource, maximum, unit and proportion columns; field 3 is not read here.
    const QByteArray section = QStringLiteral("DEV-%1").arg(type, 2, 16, QLatin1Char('0')).toUpper().toUtf8();
    QString descriptor;
    settings::ReadIniString(section.constData(), QStringLiteral("R%1").arg(resource).toUtf8().constData(), "",
                            descriptor, 256, g_deviceTypePath);
    list->SetItemText(row, COL_IO, DescriptorField(descriptor, 0));
    list->SetItemText(row, COL_TYPE, DescriptorField(descriptor, 1));
    list->SetItemText(row, COL_RESOURCE, DescriptorField(descriptor, 2));
    list->SetItemText(row, COL_MAXIMUM, DescriptorField(descriptor, 4));
    list->SetItemText(row, COL_UNIT, DescriptorField(descriptor, 5));
    list->SetItemText(row, COL_PROPORTION, DescriptorField(descriptor, 6));
    in.io = DescriptorField(descriptor, 0);
    in.type = DescriptorField(descriptor, 1);
    in.maximum = DescriptorField(descriptor, 4);
    in.proportion = DescriptorField(descriptor, 6);
    FillValueCell(row, in);
}

// The row rebuilds its value input from its own hidden address and descriptor cells, so redraws
// need no ini read; ok reports whether the model gave a value.
ValueCellInput CResourceListForm::RowValueInput(int row, bool* ok) const
{
    ValueCellInput in;
    const int level = list->GetItemText(row, COL_TREE).toInt();
    *ok = ReadModelValue(list->GetItemText(row, COL_BID).toInt(), list->GetItemText(row, COL_MID).toInt(),
                         list->GetItemText(row, COL_SID).toInt(), list->GetItemText(row, COL_RID).toInt(), level, &in);
    in.io = list->GetItemText(row, COL_IO);
    in.type = list->GetItemText(row, COL_TYPE);
    in.maximum = list->GetItemText(row, COL_MAXIMUM);
    in.proportion = list->GetItemText(row, COL_PROPORTION);
    return in;
}

void CResourceListForm::UpdateResourceValue(int bus, int master, int slave, int resource, int value)
{
    UpdateModelValue(bus, master, slave, resource, value);
    if (platform::IsUiThread()) {
        ArmRefresh();
        return;
    }
    QPointer<CResourceListForm> self(this);
    platform::Post([self] {
        if (self)
            self->ArmRefresh();
    });
}

// refreshTimerArmed starts the timer once for a burst of updates, e.g. many values within one 50
// ms tick lead to one pass; the flag is reset when a pass starts.
void CResourceListForm::ArmRefresh()
{
    if (destroyed_)
        return;
    if (refreshTimerArmed == 0) {
        timer4_->start(refreshTickMs);
        refreshTimerArmed = 1;
    }
    AfterValueUpdated();
}

// Refresh ticks wait while a manual check or a names pass runs.
bool CResourceListForm::IsReadBusy() const
{
    return checkWorker.IsActive() || namesWorker.IsActive();
}

void CResourceListForm::StopWorkers()
{
    const int ms = settings::TwoReplyTimeouts();
    StopOne(checkWorker, checkRun, ms, false);
    StopOne(namesWorker, namesRun, ms, false);
    StopOne(refreshWorker, refreshRun, ms, false);
}

void CResourceListForm::StartNamesWorker()
{
    // The previous names pass is stopped with no time limit, so two passes never write names at
    // once.
    StopOne(namesWorker, namesRun, platform::WAIT_WITHOUT_LIMIT_MS, false);
    if (list->GetItemCount() == 0)
        return;
    QPointer<CXListctrl> view(list);
    namesRun.store(1);
    // The flag belongs to the form; the worker reads it only while running, and OnDestroy stops
    // the worker first.
    std::atomic<int>* run = &namesRun;  // the flag lives as long as the window; read only while it runs
    namesWorker.Start([view, run](platform::WindowWorker::Run& r) {
        // The rows' addresses are taken once; the names go back a batch at a time, each into its
        // row only while the row still holds the resource the name was read for.
        struct Key {
            QString resId;
            int level, bus, master, slave, resource;
        };
        std::vector<Key> keys;
        // The row keys are taken once on the UI thread, so the thread later works on this
        // snapshot, not on the live list.
        r.Deliver([&] {
            if (!view || run->load() == 0)
                return;
            const int count = view->GetItemCount();
            keys.reserve(static_cast<std::size_t>(count));
            for (int row = 0; row < count; ++row)
                keys.push_back({view->GetItemText(row, COL_RES_ID), view->GetItemText(row, COL_TREE).toInt(),
                                view->GetItemText(row, COL_BID).toInt(), view->GetItemText(row, COL_MID).toInt(),
                                view->GetItemText(row, COL_SID).toInt(), view->GetItemText(row, COL_RID).toInt()});
        });
        // A batch of rows at a time: their names in one query per type table (or one by one
        // from the tests' source), handed over in one call.
        for (std::size_t first = 0; first < keys.size() && r.ShouldRun() && run->load() != 0; first += NAMES_BATCH) {
            // E.g. 600 rows give batches 0-255, 256-511 and 512-599.
            const std::size_t last = std::min(keys.size(), first + NAMES_BATCH);
            std::vector<projectdb::ResourceAddressKey> addresses;
            std::vector<int> addressOf;  // per row: its address's index, -1 none
            for (std::size_t row = first; row < last; ++row) {
                const Key& k = keys[row];
                const auto b = static_cast<std::uint8_t>(k.bus), res = static_cast<std::uint8_t>(k.resource);
                const auto m = static_cast<std::uint8_t>(k.master), s = static_cast<std::uint8_t>(k.slave);
                int index = -1;
                // A row with an unknown level gets index -1 and an empty name.
                if (k.level == DEVICE_LEVEL_BUS || k.level == DEVICE_LEVEL_MASTER || k.level == DEVICE_LEVEL_SLAVE) {
                    index = static_cast<int>(addresses.size());
                    // For the lookup key, the bus level puts 32 in the master field, and every
                    // level other than slave puts 64 in the slave field.
                    addresses.push_back({b, k.level == DEVICE_LEVEL_BUS ? std::uint8_t(32) : m,
                                         k.level == DEVICE_LEVEL_SLAVE ? s : std::uint8_t(64), res});
                }
                addressOf.push_back(index);
            }
            std::vector<QString> found;
            if (resourceNameSource) {
                for (const projectdb::ResourceAddressKey& a : addresses) {
                    // The hook path checks for a stop between single lookups; the database path
                    // checks only after the whole batch.
                    if (!r.ShouldRun() || run->load() == 0)
                        return;
                    found.push_back(resourceNameSource(a.bus, a.master, a.slave, a.resource));
                }
            } else {
                found = projectdb::GetResourceNames(addresses);
            }
            if (!r.ShouldRun() || run->load() == 0)
                return;
            const bool delivered = r.Deliver([&] {
                for (std::size_t row = first; row < last; ++row) {
                    const int at = static_cast<int>(row);
                    // A row is skipped when the list has shrunk or the row's ResId no longer
                    // matches the snapshot, e.g. after a refill during the query.
                    if (!view || at >= view->GetItemCount() || view->GetItemText(at, COL_RES_ID) != keys[row].resId)
                        continue;
                    const int index = addressOf[row - first];
                    view->SetItemText(at, COL_NAME, index < 0 ? QString() : found[static_cast<std::size_t>(index)]);
                }
            });
            // When Deliver reports failure, the pass ends without trying further batches.
            if (!delivered)
                return;
        }
    });
}

void CResourceListForm::StartRefreshThread()
{
    // A running pass is not restarted; the timer keeps ticking and a later tick starts the next
    // pass, so values that changed during the pass are drawn too.
    if (refreshRun.load() && refreshWorker.IsActive())
        return;  // the timer stays for the next tick
    refreshRun.store(0);
    if (list->GetItemCount() > 0) {
        QPointer<CResourceListForm> self(this);
        const int pauseMs = refreshPauseMs;
        // Without a node the pass only clears its flag.
        const bool noNode = nodeId == -1;
        refreshRun.store(1);
        refreshPasses.fetch_add(1);
        std::atomic<int>* run = &refreshRun;
        refreshWorker.Start([self, pauseMs, noNode, run](platform::WindowWorker::Run& r) {
            if (refreshPassStarted)
                refreshPassStarted();
            int count = 0;
            // The row count is read once; each row is then redrawn in its own Deliver, with
            // pauseMs of sleep between rows to spread the work.
            r.Deliver([&] {
                if (self)
                    count = self->list->GetItemCount();
            });
            for (int row = 0; !noNode && row < count; ++row) {
                if (!r.ShouldRun() || !r.Deliver([&] {
                        if (self && self->refreshRun.load())
                            self->RefreshRow(row);
                    }))
                    break;
                if (pauseMs > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
            }
            // The flag is cleared on the UI thread, so the next tick sees the pass finished.
            r.Deliver([run] { run->store(0); });
        });
    }
    // The timer stops once a pass has started or the list is empty; later value updates arm it
    // again through ArmRefresh.
    timer4_->stop();
    refreshTimerArmed = 0;
}

// rowTarget serves as the reply target when no read is in flight; a negative row leaves it
// unchanged.
void CResourceListForm::ReadRowAddress(int row)
{
    if (row < 0)
        return;
    rowTarget.bus = static_cast<std::uint8_t>(list->GetItemText(row, COL_BID).toInt());
    rowTarget.master = static_cast<std::uint8_t>(list->GetItemText(row, COL_MID).toInt());
    rowTarget.slave = static_cast<std::uint8_t>(list->GetItemText(row, COL_SID).toInt());
    rowTarget.resource = static_cast<std::uint8_t>(list->GetItemText(row, COL_RID).toInt());
    rowTarget.level = static_cast<std::uint8_t>(list->GetItemText(row, COL_TREE).toInt());
}

void CResourceListForm::OnTimer(int id)
{
    if (id == TIMER_RES_NAMES) {
        timer1_->stop();
        StartNamesWorker();
    } else if (id == TIMER_RES_REFRESH) {
        // The tick is only skipped, not stopped, so the refresh retries on the next tick.
        if (IsReadBusy())
            return;
        StartRefreshThread();
    } else if (id == TIMER_RES_TIMED) {
        TimedStep();
    }
}

bool CResourceListForm::IsTimerActive(int id) const
{
    if (id == TIMER_RES_NAMES)
        return timer1_->isActive();
    if (id == TIMER_RES_REFRESH)
        return timer4_->isActive();
    if (id == TIMER_RES_TIMED)
        return timer5_->isActive();
    return false;
}

void CResourceListForm::OnDelete()
{
    // Only administrators delete, whoever calls the command.
    if (!rights::CheckAdministrator())
        return;
    const QString question = config_.purpose == PURPOSE_ADD_OUTPUTS
                                 ? QCoreApplication::translate("CFromViewList", "You sure you want to delete?")
                                 : QCoreApplication::translate("CInputViewList", "Are you sure to delete?");
    if (platform::ShowMessageBox(question, std::nullopt, platform::MbIcon::Warning, platform::MbButtons::YesNo) !=
        platform::MbAnswer::Yes)
        return;
    // The selection is read again for each deletion because row indexes shift after each removal.
    // The loop ends when nothing is selected or a delete fails.
    for (;;) {
        const QVector<int> selected = list->GetSelectedRows();
        if (selected.isEmpty())
            break;
        const int row = selected.first();
        const QString resId = list->GetItemText(row, COL_RES_ID);
        const int bus = list->GetItemText(row, COL_BID).toInt();
        const int master = list->GetItemText(row, COL_MID).toInt();
        const int slave = list->GetItemText(row, COL_SID).toInt();
        const int level = list->GetItemText(row, COL_TREE).toInt();
        // The number comes from the "R<n>" text after its first character, e.g. "R12" gives 12.
        const int n = list->GetItemText(row, COL_RID_TEXT).mid(1).toInt();
        RemoveAssignment(config_.table, resId, DevicePresent(level, bus, master, slave),
                         DeviceTypeOf(level, bus, master, slave), n, list->GetItemText(row, COL_CTR_ID));
        if (!list->DeleteItem(row))
            break;
    }
}

// Checkboxes are ticked for every row; rows already ticked stay ticked.
void CResourceListForm::OnSelectAll()
{
    const int count = list->GetItemCount();
    list->selectAll();
    if (config_.checkBoxes)
        for (int row = 0; row < count; ++row)
            list->SetCheckbox(row, COL_RES_ID, 1);
}

bool CResourceListForm::IsCommandEnabled(int id) const
{
    const bool rows = list->GetItemCount() > 0;
    switch (id) {
    case CMD_RES_ADD:
    case CMD_RES_SELECT_ALL:
        return true;
    case CMD_RES_DELETE:
        // Delete also needs user rights 0; OnDelete checks administrator rights again.
        return rows && Login().userRights == 0;
    case CMD_RES_CHECK:
        return rows;
    default:
        return false;
    }
}

void CResourceListForm::RunCommand(int id)
{
    switch (id) {
    case CMD_RES_ADD:
        OnAdd();
        break;
    case CMD_RES_DELETE:
        OnDelete();
        break;
    case CMD_RES_SELECT_ALL:
        OnSelectAll();
        break;
    case CMD_RES_CHECK:
        OnCheck();
        break;
    default:
        break;
    }
}

QMenu* CResourceListForm::BuildContextMenu()
{
    // The enabling rules run when the popup opens.
    return menus::BuildResourceListMenu(
        this, [this](int id) { return IsCommandEnabled(id); }, [this](int id) { RunCommand(id); });
}

void CResourceListForm::OnContextMenu(const QPoint& pos)
{
    if (config_.purpose == PURPOSE_ADD_OUTPUTS && ProjectWindowsOpen().projectView)
        ProjectWindowsOpen().projectView->setFocus();
    // For a mouse request the anchor row is selected, or row 0 when there is no anchor; a keyboard
    // request (NO_POSITION) keeps the selection.
    if (pos != menus::NO_POSITION) {
        const int anchor = list->GetSelectionMark();
        if (anchor >= 0) {
            list->selectRow(anchor);
        } else if (list->GetItemCount() > 0) {
            list->SetSelectionMark(0);
            list->selectRow(0);
        }
    }
    list->setFocus();
    QMenu* menu = BuildContextMenu();
    menus::ExecMenu(menu, menus::ContextMenuPoint(list->viewport(), pos, list));
}

void CResourceListForm::OnDestroy()
{
    // destroyed_ makes a second call a no-op and makes later posted ArmRefresh calls do nothing.
    if (destroyed_)
        return;
    destroyed_ = true;
    // Cancelling the fill stops further AddRow calls, and stopping the timers keeps a tick from
    // restarting a worker while the workers stop.
    fill_->Cancel();
    timer1_->stop();
    timer4_->stop();
    timer5_->stop();
    const int ms = settings::TwoReplyTimeouts();
    for (int pass = 0; pass < 2; ++pass) {
        StopOne(checkWorker, checkRun, ms, true);
        StopOne(namesWorker, namesRun, ms, true);
        StopOne(refreshWorker, refreshRun, ms, true);
    }
}

bool CResourceListForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_A && (key->modifiers() & Qt::ControlModifier)) {
                OnSelectAll();
                return true;
            }
        } else if (event->type() == QEvent::ContextMenu) {
            auto* menu = static_cast<QContextMenuEvent*>(event);
            // The event is consumed here; a keyboard request passes NO_POSITION so the menu is
            // placed without a mouse point.
            OnContextMenu(menu->reason() == QContextMenuEvent::Keyboard ? menus::NO_POSITION : menu->pos());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CResourceListForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The list fills the area below the button strip, with its height clamped at 0.
    if (list)
        list->setGeometry(0, buttonStripHeight_, width(), std::max(0, height() - buttonStripHeight_));
}

// ---------------------------------------------------------------- value reads

namespace {

int Random()
{
    return CResourceListForm::randomSource ? CResourceListForm::randomSource() : std::rand();
}

// raise chooses LogOutput over AddOutputLine; timed failures and timeouts use AddOutputLine.
void AppendLog(bool raise, int back, const QString& text)
{
    if (raise)
        LinkShell()->LogOutput(0, 0, back, text);
    else
        LinkShell()->AddOutputLine(0, 0, back, text);
}

// Passed as the back value of output lines: result, odd status, failure and timeout.
constexpr int BACK_RESULT = 1;
constexpr int BACK_ODD_STATUS = 15;
constexpr int BACK_FAILURE = 12;
constexpr int BACK_TIMEOUT = 10;

// Out-of-range indexes give no features (0).
std::uint8_t FeaturesOf(const ResourceRowTarget& t)
{
    if (t.bus >= BUS_COUNT || t.master >= MASTER_COUNT || t.slave >= SLAVE_COUNT)
        return 0;
    return g_deviceModel.buses[t.bus].masters[t.master].slaves[t.slave].dt8Features;
}

std::uint32_t SenderOf(const ResourceRowTarget& t)
{
    // The bus goes above the master's byte, e.g. bus 1 and master 5 give 0x105 (261);
    // OnDeviceReply compares a reply's source with this value.
    return (static_cast<std::uint32_t>(t.bus) << 8) | t.master;
}

} // namespace

// Any thread: the check worker sends from its own.
static void SendReadRequest(int purpose, const ResourceRowTarget& t, bool colour, std::uint8_t features, int kind,
                     const QString& line)
{
    // A colour read asks for gear registers using the slave's features; a value read asks for the
    // slave's resource value. The kind travels with the request, so the timeout handler can tell
    // timed reads from manual ones.
    const std::vector<std::uint8_t> data = colour ? ColourReadData(t.slave, features) : ValueReadData(t.slave, t.resource);
    SendRequest request = MakeRequest(t.bus, SenderOf(t), colour ? CMD_READ_GEAR_REGISTERS : CMD_READ_RESOURCE_VALUE,
                                      data, purpose, g_comTimeout.load(), line.toStdString(), kind);
    Link().Send(request);
}

void CResourceListForm::SendRead(const ResourceRowTarget& t, bool colour, int kind, const QString& line) const
{
    SendReadRequest(config_.purpose, t, colour, FeaturesOf(t), kind, line);
}

void CResourceListForm::OnCheck()
{
    // The previous check run is stopped with no time limit before a new one starts, and the old
    // in-flight record is cleared.
    StopOne(checkWorker, checkRun, platform::WAIT_WITHOUT_LIMIT_MS, false);
    manualFlight_ = {};
    QPointer<CResourceListForm> self(this);
    const bool dali = config_.daliReads;
    const int purpose = config_.purpose;
    checkRun.store(1);
    checkWorker.Start([self, dali, purpose](platform::WindowWorker::Run& run) {
        const platform::RunToken token = run.Token();
        // The selected rows as the run starts, each known by its ResId.
        QVector<QPair<int, QString>> rows;
        run.Deliver([&] {
            if (!self)
                return;
            for (int row : self->list->GetSelectedRows())
                rows.push_back({row, self->list->GetItemText(row, COL_RES_ID)});
        });
        for (const auto& [row, resId] : rows) {
            if (!run.ShouldRun())
                break;
            bool go = false, colour = false;
            std::uint8_t features = 0;
            ResourceRowTarget target;
            QString line;
            run.Deliver([&] {
                if (!self || row >= self->list->GetItemCount() || self->list->GetItemText(row, COL_RES_ID) != resId)
                    return;
                const QString type = self->list->GetItemText(row, COL_TYPE);
                if (dali && !IsDaliReadType(type))
                    return;
                self->ReadRowAddress(row);
                // DALI reads skip short addresses above 63.
                if (dali && self->rowTarget.slave > 63)
                    return;
                go = true;
                target = self->rowTarget;
                features = FeaturesOf(target);
                colour = dali && type == QLatin1String("AO_DALI_COLOUR");
                // The flight records this run's token, so ReleaseManual wakes exactly this run.
                self->manualFlight_ = {true, target, resId, token};
                line = resId + QCoreApplication::translate("CFromViewList", ">Read recource volue... ");
            });
            if (!go)
                continue;
            // The token is reset before each send, so an earlier Set cannot end the next wait
            // early; each wait lasts at most two reply timeouts.
            token.Reset();
            SendReadRequest(purpose, target, false, features, READ_KIND_MANUAL_VALUE, line);
            token.Wait(settings::TwoReplyTimeouts());
            // A colour read follows only for AO_DALI_COLOUR rows in DALI mode.
            if (!colour || !run.ShouldRun())
                continue;
            bool again = false;
            run.Deliver([&] {
                if (!self)
                    return;
                again = true;
                self->rowTarget = target;
                self->manualFlight_ = {true, target, resId, token};
                line = resId + QCoreApplication::translate("CFromViewList", ">Read recource colour... ");
            });
            // If the form is gone, the run ends.
            if (!again)
                break;
            token.Reset();
            SendReadRequest(purpose, target, true, features, READ_KIND_MANUAL_COLOUR, line);
            token.Wait(settings::TwoReplyTimeouts());
        }
    });
}

void CResourceListForm::TimedStep()
{
    // The pause is shared with other threads and counted down once per tick.
    std::atomic<std::uint8_t>& pause = *config_.readPause;
    // The send operation may set the pause from another thread meanwhile: count down only
    // the value read.
    std::uint8_t p = pause.load();
    // On a lost race compare_exchange reloads p and retries, e.g. p 3 becomes 2; if another thread
    // set 5 meanwhile, 5 becomes 4.
    while (p > 0 && !pause.compare_exchange_weak(p, static_cast<std::uint8_t>(p - 1))) {
    }
    if (timedPause > 0)
        --timedPause;
    // A read is sent only when both pauses are zero and the shell enables timed reads.
    if (pause.load() == 0 && timedPause == 0 && ProjectShell().TimedReadsEnabled())
        TimedValueRead();
}

bool CResourceListForm::FindTimedRow(ResourceRowTarget* target, QString* resId)
{
    // Timed reads stop while the update dialog is open or a manual check or names pass runs.
    if (LinkWindowsOpen().updateDialog || IsReadBusy())
        return false;
    const int count = list->GetItemCount();
    if (count == 0)
        return false;
    if (timedRow >= count)
        timedRow = 0;
    if (config_.daliReads) {
        // In DALI mode, rows of non-readable types are skipped. Reaching the end wraps to row 0
        // and sets a random pause, so a new pass begins after that pause.
        while (!IsDaliReadType(list->GetItemText(timedRow, COL_TYPE))) {
            ++timedRow;
            if (timedRow >= count) {
                timedRow = 0;
                timedPause = static_cast<std::uint8_t>(TimedPassPause(Random()));
                return false;
            }
        }
    }
    // timedRow is not advanced here; MoveRoundRobinOn or FailedTimedRead advances it after the
    // reply.
    const int row = timedRow;
    target->bus = static_cast<std::uint8_t>(list->GetItemText(row, COL_BID).toInt());
    target->master = static_cast<std::uint8_t>(list->GetItemText(row, COL_MID).toInt());
    target->slave = static_cast<std::uint8_t>(list->GetItemText(row, COL_SID).toInt());
    target->resource = static_cast<std::uint8_t>(list->GetItemText(row, COL_RID).toInt());
    target->level = static_cast<std::uint8_t>(list->GetItemText(row, COL_TREE).toInt());
    *resId = list->GetItemText(row, COL_RES_ID);
    return true;
}

void CResourceListForm::TimedValueRead()
{
    ResourceRowTarget t;
    QString resId;
    if (!FindTimedRow(&t, &resId))
        return;
    // A timed flight carries no token; the log line stays empty unless timed reads are logged.
    timedFlight_ = {true, t, resId, {}};
    SendRead(t, false, READ_KIND_TIMED_VALUE, ProjectShell().LogTimedReads() ? resId + TimedValueLine() : QString());
    // The longer pause holds back the next read until a reply or timeout sets a one-tick pause.
    timedPause = TIMED_REQUEST_PAUSE;
}

void CResourceListForm::TimedColourRead()
{
    ResourceRowTarget t;
    QString resId;
    if (!FindTimedRow(&t, &resId))
        return;
    // Called after a timed value reply; a row that is not a colour resource just moves on.
    if (list->GetItemText(timedRow, COL_TYPE) != QLatin1String("AO_DALI_COLOUR")) {
        MoveRoundRobinOn();
        return;
    }
    timedFlight_ = {true, t, resId, {}};
    SendRead(t, true, READ_KIND_TIMED_COLOUR,
             resId + QCoreApplication::translate("CFromViewList", ">Time to read output recource colour... "));
    timedPause = TIMED_REQUEST_PAUSE;
}

// The value goes into the model under the flight's address even if the list has changed since.
void CResourceListForm::SetTimedRowValue(int value)
{
    // The value belongs to the resource the request went to; the row is redrawn only while
    // it still shows that resource.
    const ResourceRowTarget& t = timedFlight_.target;
    if (!timedFlight_.active)
        return;
    UpdateModelValue(t.bus, t.master, t.slave, t.resource, value);
    if (timedRow < list->GetItemCount() && list->GetItemText(timedRow, COL_RES_ID) == timedFlight_.resId)
        RefreshRow(timedRow);
    AfterValueUpdated();
}

// The next row is read after one tick; passing the last row sets a random pause instead.
void CResourceListForm::MoveRoundRobinOn()
{
    timedFlight_.active = false;
    ++timedRow;
    timedFailures = 0;
    timedPause = 1;
    const int count = list->GetItemCount();
    if (count > 0 && timedRow >= count)
        timedPause = static_cast<std::uint8_t>(TimedPassPause(Random()));
}

// A first failure retries the same row next tick; a second one stores 0 and moves on, e.g. two
// timeouts on row 4 show 0 and go to row 5.
void CResourceListForm::FailedTimedRead()
{
    ++timedFailures;
    if (timedFailures >= 2) {
        SetTimedRowValue(0);
        ++timedRow;
        timedFailures = 0;
    }
    timedFlight_.active = false;
    timedPause = 1;
    const int count = list->GetItemCount();
    if (count > 0 && timedRow >= count)
        timedPause = static_cast<std::uint8_t>(TimedPassPause(Random()));
}

// level stays 0 for out-of-range addresses; otherwise it is the model's current level after the
// colour is stored.
void CResourceListForm::StoreColour(const ResourceRowTarget& t, const ColourAnswer& a, int* level) const
{
    *level = 0;
    if (t.bus >= BUS_COUNT || t.master >= MASTER_COUNT || t.slave >= SLAVE_COUNT || t.resource >= SLAVE_RESOURCES)
        return;
    ResourceState& r = g_deviceModel.buses[t.bus].masters[t.master].slaves[t.slave].resources[t.resource];
    if (a.temperature)
        r.colourTemperature.store(a.mirek);
    if (a.channels) {
        // Channels are kept to their low byte; white is stored only when the answer carries it.
        r.red.store(static_cast<std::uint8_t>(a.red & 0xFF));
        r.green.store(static_cast<std::uint8_t>(a.green & 0xFF));
        r.blue.store(static_cast<std::uint8_t>(a.blue & 0xFF));
        if (a.white)
            r.white.store(static_cast<std::uint8_t>(a.whiteValue & 0xFF));
    }
    *level = r.level.load();
}

void CResourceListForm::ReleaseManual(bool store, int value)
{
    // The value is stored, and the refresh armed, only while a manual read is in flight.
    if (manualFlight_.active && store) {
        const ResourceRowTarget& t = manualFlight_.target;
        UpdateResourceValue(t.bus, t.master, t.slave, t.resource, value);
    }
    // The token is copied before the flight is cleared, then set to wake the check worker's wait.
    const platform::RunToken token = manualFlight_.token;
    manualFlight_.active = false;
    // A reply to a stopped run holds that run's token, which sets nothing any more.
    token.Set();
}

void CResourceListForm::OnDeviceReply(const ReplyRecord* r)
{
    if (!r)
        return;
    // Replies with an out-of-range bus are handed back unprocessed.
    if (r->bus >= BUS_COUNT) {
        ProjectShell().DebugTrace(QStringLiteral("BusNun>=BUS_MAX"));
        r->HandBack();
        return;
    }
    const bool colourReads = config_.daliReads;
    const bool timed = IsTimedRead(colourReads, r->requestKind, r->command);
    const ResourceReadFlight& flight = timed ? timedFlight_ : manualFlight_;
    // The expected sender comes from the timed or manual flight the reply's kind selects, or from
    // rowTarget when that flight is idle.
    const ResourceRowTarget target = flight.active ? flight.target : rowTarget;
    const std::uint32_t expected = SenderOf(target);
    if (r->source != expected) {
        ProjectShell().DebugTrace(QString::asprintf("rbuf.SrcID %d!=desID %d", static_cast<int>(r->source),
                                                   static_cast<int>(expected)));
        r->HandBack();  // another device's frame: the read waits on for its own reply
        return;
    }
    const QString ctx = colourReads ? QStringLiteral("CFromViewList") : QStringLiteral("CInputViewList");
    const auto tr = [&ctx](const char* text) { return QCoreApplication::translate(ctx.toLatin1().constData(), text); };
    const std::uint8_t features = target.slave < SLAVE_COUNT ? FeaturesOf(target) : 0;
    const ReadReply kind = ClassifyReadReply(colourReads, r->requestKind, r->command, r->length, r->data, features);
    const auto valueLine = [&](bool manualWords) {
        // The value is big-endian in bytes 2 and 3, e.g. 0x01 and 0x2C give 300; byte 1 equal to
        // 255 marks a failure and selects BACK_ODD_STATUS.
        const int value = r->data[2] * 256 + r->data[3];
        const bool failed = r->data[1] == 255;
        QString text = tr("OK.");
        if (manualWords)
            text += (failed ? tr("Resource Status=Failure; ") : tr("Resource Status=OK; ")) +
                    tr("Resource values=%1.").arg(value);
        else
            text += (failed ? tr("Status=Failure; ") : tr("Status=OK; ")) + tr("Values=%1.").arg(value);
        return std::make_pair(value, std::make_pair(failed ? BACK_ODD_STATUS : BACK_RESULT, text));
    };
    switch (kind) {
    case ReadReply::TimedValue: {
        // A timed reply with no timed read in flight is ignored.
        if (!timedFlight_.active)
            return;
        const auto [value, line] = valueLine(!colourReads);
        SetTimedRowValue(value);
        if (ProjectShell().LogTimedReads())
            AppendLog(true, line.first, line.second);
        // In DALI mode, a slave with colour features gets a colour read of the same row before the
        // round-robin moves on.
        if (colourReads && target.slave < SLAVE_COUNT && (features & DT8_COLOUR_FEATURES))
            TimedColourRead();
        else
            MoveRoundRobinOn();
        break;
    }
    case ReadReply::TimedColour: {
        if (!timedFlight_.active)
            return;
        const ColourAnswer a = ParseColourAnswer(features, r->data, r->length);
        int level = 0;
        StoreColour(target, a, &level);
        AppendLog(true, BACK_RESULT, tr("OK.") + tr("Resource colour=") + a.text);
        SetTimedRowValue(level);
        MoveRoundRobinOn();
        break;
    }
    case ReadReply::ManualColour: {
        const ColourAnswer a = ParseColourAnswer(features, r->data, r->length);
        int level = 0;
        StoreColour(target, a, &level);
        AppendLog(true, BACK_RESULT, tr("OK.") + tr("Resource colour=") + a.text);
        ReleaseManual(true, level);
        break;
    }
    case ReadReply::ManualValue: {
        const auto [value, line] = valueLine(true);
        AppendLog(true, line.first, line.second);
        ReleaseManual(true, value);
        break;
    }
    case ReadReply::TimedFailure:
        if (!timedFlight_.active)
            return;
        if (ProjectShell().LogTimedReads())
            AppendLog(false, BACK_FAILURE, tr("Failure."));
        FailedTimedRead();
        break;
    case ReadReply::OtherFailure:
        AppendLog(true, BACK_FAILURE, tr("Failure."));
        // A failed manual read releases the waiting check with value 0.
        ReleaseManual(true, 0);
        break;
    }
}

void CResourceListForm::OnDeviceTimeout()
{
    const PendingRequest p = PendingRequestNow();
    const QString ctx = config_.daliReads ? QStringLiteral("CFromViewList") : QStringLiteral("CInputViewList");
    const QString text = QCoreApplication::translate(ctx.toLatin1().constData(), "Timeout.");
    // A timed colour read counts as timed only in DALI mode. A timed timeout counts as a failure
    // only while its flight is active.
    const bool timed = p.requestKind == READ_KIND_TIMED_VALUE ||
                       (config_.daliReads && p.requestKind == READ_KIND_TIMED_COLOUR);
    if (timed) {
        if (timedFlight_.active)
            FailedTimedRead();
        if (ProjectShell().LogTimedReads())
            AppendLog(false, BACK_TIMEOUT, text);
        return;
    }
    AppendLog(true, BACK_TIMEOUT, text);
    // Only a timed-out value read releases the manual wait here; a colour read waits out the check
    // worker's own limit.
    if (p.command == CMD_READ_RESOURCE_VALUE)
        ReleaseManual(true, 0);
}
