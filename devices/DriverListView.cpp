/*
 * Lists the MachineTab rows under the device-tree selection (bus controllers, one bus's
 * controllers, or one controller's gear), with status cells from the device model, and runs
 * context-menu device commands on the selected rows. FillList fills the rows on the UI thread; a
 * one-shot timer then starts a worker that fills the gear groups column. Device reports arm a tick
 * that starts a worker re-reading each row once no other worker is busy. The command worker sends
 * one request per selected row and waits on a token that OnDeviceReply or OnDeviceTimeout sets.
 * Workers reach the list only through Deliver, and they recheck each row's id first.
 */
#include "devices/DriverListView.h"

#include "common/AppSettings.h"
#include "common/controls/CommandMenu.h"
#include "common/db/QueryHelpers.h"
#include "common/controls/ViewTree.h"
#include "common/controls/XListctrl.h"
#include "common/db/Database.h"
#include "common/Login.h"
#include "devices/ClassView.h"
#include "devices/DeviceListPrint.h"
#include "devices/DeviceModelAccess.h"
#include "devices/DeviceShell.h"
#include "devices/DeviceWindowEvents.h"
#include "devices/DeviceTreeLogic.h"
#include "devices/DeviceWindowsOpen.h"
#include "link/Purposes.h"
#include "link/ReplyEvents.h"
#include "link/core/Commands.h"
#include "link/core/Levels.h"
#include "link/model/DeviceModel.h"
#include "link/model/DeviceModelEvents.h"
#include "common/output/LogPalette.h"
#include "platform/Dispatcher.h"
#include "platform/WindowWorker.h"
#include "platform/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>


#include <chrono>
#include <mutex>
#include <string>
#include <thread>

// Target of the row last parsed by ParseListRow. FillList sets only its level. The sequence and
// timing update handlers test that level, and StartCommand passes it to AcceptedLevels.
DeviceTarget g_listTarget;
// The row ParseListRow was last given, kept as one byte.
std::uint8_t g_listTargetRow = 0;
// The clock PlanRow receives. It can be replaced to give another time.
std::function<QDateTime()> CDriverListView::localTime = [] { return QDateTime::currentDateTime(); };
// Non-zero while the command worker may go on. Storing 0 asks it to stop at its next check.
std::atomic<int> g_deviceListCommandRun{0};
std::atomic<int> g_groupColumnRun{0};
std::atomic<int> g_rowRefreshRun{0};

// Delays in milliseconds: before the groups column fills, between row-refresh ticks, and between
// two rows of one refresh.
int CDriverListView::groupColumnDelayMs = 50;
int CDriverListView::rowRefreshTickMs = 250;
int CDriverListView::rowRefreshPauseMs = 10;

namespace {

// The level of the rows shown, for the workers (g_listTarget belongs to the UI thread).
std::atomic<int> g_listLevel{0};

platform::WindowWorker::Options WorkerOptions(const char* name)
{
    // Unlike the command worker, these workers get no event pointer. Their stop limit is still two
    // reply timeouts.
    return {name, nullptr, false, settings::TwoReplyTimeouts};
}

void StopAndWait(platform::WindowWorker& worker, std::atomic<int>& run, int ms)
{
    if (worker.IsActive()) {
        // The flag is cleared before Stop so the worker's loop sees it at its next row check.
        run.store(0);
        worker.Stop(ms);
    }
    // Cleared again afterwards, so even an inactive worker leaves no set flag behind.
    run.store(0);
}

// The row-refresh run that set g_rowRefreshRun. A run clears the flag only while it still
// holds it, so a run that was given up on (or a view that goes away) never clears the flag
// of a newer run.
struct RowRefreshHolder {
    const void* view = nullptr;
    std::uint64_t serial = 0;
};
std::mutex g_rowRefreshMutex;
RowRefreshHolder g_rowRefreshHolder;
std::uint64_t g_rowRefreshSerial = 0;

std::uint64_t TakeRowRefreshFlag(const void* view)
{
    std::lock_guard<std::mutex> lock(g_rowRefreshMutex);
    // The serial only grows from 0, so every run gets a distinct non-zero serial. This lets
    // ReleaseRowRefreshFlag use 0 to mean "any run of the view".
    g_rowRefreshHolder = {view, ++g_rowRefreshSerial};
    g_rowRefreshRun.store(1);
    return g_rowRefreshHolder.serial;
}

// Clears the flag when the run `serial` (0: any run of `view`) holds it, or no run does.
void ReleaseRowRefreshFlag(const void* view, std::uint64_t serial)
{
    std::lock_guard<std::mutex> lock(g_rowRefreshMutex);
    const bool held = g_rowRefreshHolder.view != nullptr;
    // For example, if view A's run 3 holds the flag, run 2 of A returning late leaves the flag
    // set. A call from another view also leaves it. A's call with serial 0 or 3 clears it.
    if (held && (g_rowRefreshHolder.view != view || (serial != 0 && g_rowRefreshHolder.serial != serial)))
        return;
    g_rowRefreshHolder = {};
    g_rowRefreshRun.store(0);
}

// True while the run `serial` holds the flag and the flag is set.
bool HoldsRowRefreshFlag(std::uint64_t serial)
{
    std::lock_guard<std::mutex> lock(g_rowRefreshMutex);
    // Both checks are needed: StartRowRefreshWorker may store 0 directly without clearing the
    // holder, and the serial alone would not see that.
    return g_rowRefreshHolder.serial == serial && g_rowRefreshRun.load() != 0;
}

// The same for the view going away: the closing stop, which serves only the calls the
// workers wait for. A worker that does not end in time is left to end on its own.
void StopAndWaitClosing(platform::WindowWorker& worker, std::atomic<int>& run, int ms)
{
    if (worker.IsActive()) {
        run.store(0);
        worker.StopClosing(ms);
    }
    run.store(0);
}

QString CatalogueModel(const QString& model)
{
    // Looks up the section "DEV-<model>" of the device-type file. A model the file lacks shows as
    // "unknown".
    const QByteArray section = (QStringLiteral("DEV-") + model).toUtf8();
    QString out;
    settings::ReadIniString(section.constData(), "MODEL", "unknown", out, 256, g_deviceTypePath);
    return out;
}

// Reads a row's cell on the UI thread; empty when the list is gone.
QString CellText(const platform::WindowWorker::Run& run, const QPointer<CXListctrl>& list, int row, int column)
{
    QString text;
    // Deliver runs the read on the UI thread. After the list is destroyed the QPointer is null,
    // and the worker gets an empty text.
    run.Deliver([&] {
        if (list)
            text = list->GetItemText(row, column);
    });
    return text;
}

int RowCount(const platform::WindowWorker::Run& run, const QPointer<CXListctrl>& list)
{
    int count = 0;
    run.Deliver([&] {
        if (list)
            count = list->GetItemCount();
    });
    return count;
}

// found stays false when MachineTab has no record for the id, and WriteRow then writes nothing.
struct RefreshedRow {
    QString id;
    bool found = false;
    QString name, version, location, groups;
    devtree::StatusCell status;
    int level = 0;
};

// What one row should show, read off the UI thread (database and model only).
RefreshedRow ReadRow(const QString& id, int selectionLevel)
{
    // The level comes from the id alone, and level 0 returns at once. The status byte is read from
    // the model before the query. If several records match, the last one's texts win. Groups are
    // read only for gear rows.
    RefreshedRow r;
    r.id = id;
    std::uint8_t bus = 0, master = 0, slave = 0;
    r.level = devtree::ParseRowId(id, &bus, &master, &slave);
    if (r.level == 0)
        return r;
    std::uint8_t status = 0;
    if (r.level == 1)
        status = devtree::BusStatus(bus);
    else if (r.level == 2)
        status = devtree::MasterStatus(bus, master);
    else
        status = devtree::SlaveStatus(bus, master, slave);
    db::Recordset rs;
    if (!rs.Open(QStringLiteral("SELECT * FROM MachineTab WHERE CtrId=?"), {id}))
        return r;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        r.found = true;
        r.name = rs.GetString("CtrlName");
        r.version = rs.GetString("CtrlVersion");
        r.location = rs.GetString("CtrlLocation");
        if (r.level == 3) {
            r.status = devtree::RefreshedGearStatusCell(status, devtree::SlaveDeviceType(bus, master, slave));
            r.groups = CDriverListView::GetGroupText(id, selectionLevel);
        } else {
            r.status = devtree::DeviceStatusCell(status);
        }
    }
    return r;
}

// Writes the cells that differ, only while the row still shows the device it was read for.
void WriteRow(CXListctrl* list, int row, const RefreshedRow& r)
{
    // The row is checked again on the UI thread, because the list may have been refilled since the
    // id was read.
    if (!list || row >= list->GetItemCount() || list->GetItemText(row, 0) != r.id || !r.found)
        return;
    // A cell is written only when its text differs, so rows that did not change are not touched.
    auto set = [&](int column, const QString& text) {
        if (list->GetItemText(row, column) != text)
            list->SetItemText(row, column, text);
    };
    set(1, r.name);
    if (list->GetItemText(row, 4) != r.status.text)
        list->SetItemTextColour(row, 4, &r.status.text, 0, r.status.back);
    set(5, r.version);
    set(7, r.location);
    // Column 3 holds the groups only for gear. For other levels it holds counts, which this
    // refresh leaves alone. Column 6 (MAC) is never refreshed here.
    if (r.level == 3)
        set(3, r.groups);
}

} // namespace

CDriverListView::CDriverListView(QWidget* parent)
    : QWidget(parent), commandWorker(this, {"device list command", &g_deviceListEvent, false, settings::TwoReplyTimeouts}),
      groupColumnWorker(this, WorkerOptions("group column")), rowRefreshWorker(this, WorkerOptions("row refresh"))
{
    setObjectName(QStringLiteral("deviceListView"));
    // The open list (the one registered) follows the refresh requests of the device windows.
    connect(&DeviceEvents(), &DeviceWindowEvents::deviceListRefreshRequested, this, [this] {
        // Only the registered list answers the request, so a second list view that has not been
        // registered stays as it is.
        if (DeviceWindowsOpen().deviceListView == this)
            RefreshList(true);
    });
    listCtrl = new CXListctrl(this);
    listCtrl->setObjectName(QStringLiteral("deviceList"));
    // The filter takes Ctrl+A and the context menu before the list sees them.
    listCtrl->installEventFilter(this);
    listCtrl->setContextMenuPolicy(Qt::DefaultContextMenu);
    connect(listCtrl, &QAbstractItemView::doubleClicked, this, [this] { OnListDoubleClick(); });
    timer3_ = new QTimer(this);
    // Although this timer repeats, OnTimer stops it on its first tick, so it works as a one-shot
    // delay.
    timer3_->setSingleShot(false);
    connect(timer3_, &QTimer::timeout, this, [this] { OnTimer(TIMER_GROUP_COLUMN); });
    timer4_ = new QTimer(this);
    connect(timer4_, &QTimer::timeout, this, [this] { OnTimer(TIMER_ROW_REFRESH); });
    // Clears any flag a previous view's refresh left, so StartRowRefreshWorker does not take it
    // for a running refresh.
    g_rowRefreshRun.store(0);
}

CDriverListView::~CDriverListView() { OnDestroy(); }

CClassView* CDriverListView::ClassView() const
{
    // A class view set explicitly takes precedence; otherwise the current tree pane is used.
    if (classView_)
        return classView_;
    return CClassView::Current();
}

void CDriverListView::OnInitialUpdate()
{
    DeviceWindowsOpen().deviceListView = this;
    // UniqueConnection keeps a second call from connecting the report handler twice.
    connect(&ModelEvents(), &DeviceModelEvents::startupReported, this, &CDriverListView::OnDeviceReport,
            Qt::UniqueConnection);
    connect(&ModelEvents(), &DeviceModelEvents::presenceReported, this, &CDriverListView::OnDeviceReport,
            Qt::UniqueConnection);
    rowRefreshArmed = 0;
    listCtrl->SetFullRowSelect(true);
    listCtrl->SetShowSelectionAlways(true);
    SetupColumns();
    listCtrl->EnableToolTips(true);
    RegisterDeviceListPrint(this);
    QPointer<CDriverListView> self(this);
    // Replies go through a QPointer, because the link may call back after the view is gone. The
    // registration is dropped in OnDestroy.
    replyRegistration_ = Link().RegisterPurpose(
        PURPOSE_DEVICE_LIST,
        [self](ReplyRecord* reply) {
            if (self)
                self->OnDeviceReply(reply);
        },
        [self] {
            if (self)
                self->OnDeviceTimeout();
        });
    listCtrl->setToolTip(tr("Can be used with the Shift or\nCtrl key to select multiple rows.Ctrl+A select all."));
    // The hint's look: shaded from white to the menu colour, a one-pixel border in the
    // button-shadow colour.
    const QColor menu = QApplication::palette("QMenu").color(QPalette::Window);
    const QColor shadow = QApplication::palette().color(QPalette::Dark);
    listCtrl->setStyleSheet(QStringLiteral("QToolTip { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                           "stop:0 white, stop:0.5 white, stop:1 %1); border: 1px solid %2; }")
                                .arg(menu.name(), shadow.name()));
}

void CDriverListView::SetupColumns()
{
    // Returns early so that a second call does not add a second set of columns. The column indices
    // used elsewhere follow this order: 0 ID, 1 name, 2 model, 3 value, 4 status, 5 version, 6
    // MAC, 7 location.
    if (listCtrl->GetColumnCount() > 0)
        return;
    struct Column {
        const char* text;
        int width;
    };
    static const Column columns[] = {{"ID", 80},     {"Name", 100},   {"Model/Type", 150}, {"Value", 100},
                                     {"Status", 80}, {"Version", 80}, {"MAC", 120},        {"Location", 150}};
    int i = 0;
    for (const Column& c : columns)
        listCtrl->InsertColumn(i++, tr(c.text), CXListctrl::LVCFMT_CENTER, c.width);
    listCtrl->SubclassHeader();
    listCtrl->FitColumnsToView();  // the location in view beside a long model
}

void CDriverListView::RefreshList(bool force)
{
    // Painting is off during the fill, so rows inserted one by one do not each repaint the list.
    listCtrl->setUpdatesEnabled(false);
    FillList(force);
    listCtrl->setUpdatesEnabled(true);
    listCtrl->viewport()->update();
}

void CDriverListView::FillList(bool force)
{
    CClassView* view = ClassView();
    if (!view || !view->tree)
        return;
    const QTreeWidgetItem* item = view->tree->currentItem();
    if (!item)
        return;
    const QString code = devtree::ItemCode(item->text(0));
    int level = 0;
    QString key;
    // A bus selected lists its controllers (level 2). A controller or gear selected lists the
    // controller's gear (level 3). The root lists the bus controllers (level 1).
    if (code.startsWith(QLatin1Char('B'))) {
        level = 2;
        key = code;
    } else if (code.startsWith(QLatin1Char('M')) || code.startsWith(QLatin1Char('A'))) {
        level = 3;
        // A controller's path includes itself, but a gear's path leaves the gear out. Both give
        // the controller's path, for example "B1M2". Moving between gear of the same controller
        // therefore keeps the key and does not refill.
        const bool includeSelf = code.startsWith(QLatin1Char('M'));
        key = view->ParseSelectedPath(includeSelf);
    } else if (code == view->rootText) {
        level = 1;
        key = code;
    } else {
        return;
    }
    // The level is set even when nothing is refilled, so the update handlers and the workers
    // follow the selection.
    g_listTarget.level = static_cast<DeviceLevel>(level);
    g_listLevel.store(level);
    if (key == shownPath && !force)
        return;
    shownPath = key;
    listCtrl->SetColumnHeading(3, devtree::ValueColumnHeading(level));

    // The groups worker is stopped and waited for before its rows are deleted.
    StopAndWait(groupColumnWorker, g_groupColumnRun, -1);
    listCtrl->DeleteAllItems();

    // The queries use the tree's selected bus and controller, not g_listTarget.
    const DeviceTarget sel = view->selection;
    db::Recordset rs;
    bool opened = false;
    if (level == 1)
        opened = rs.Open(QStringLiteral("SELECT * FROM MachineTab WHERE CtrlTree=? ORDER BY BusId"), {1});
    else if (level == 2)
        opened = rs.Open(QStringLiteral("SELECT * FROM MachineTab WHERE CtrlTree=? AND BusId=? ORDER BY MasterId"),
                         {2, sel.bus});
    else
        opened = rs.Open(
            QStringLiteral("SELECT * FROM MachineTab WHERE CtrlTree=? AND BusId=? AND MasterId=? ORDER BY SlaveId"),
            {3, sel.bus, sel.master});
    if (opened) {
        const XListRowBatch batch(listCtrl);
        for (; !rs.IsEOF(); rs.MoveNext()) {
            const int row = listCtrl->InsertItem(listCtrl->GetItemCount(), rs.GetString("CtrId"));
            listCtrl->SetItemText(row, 1, rs.GetString("CtrlName"));
            const QString model = rs.GetString("CtrlModel");
            QString modelText = CatalogueModel(model);
            if (level == 3) {
                // Zeroed, so no suffix is built unless ReadDeviceFeatures succeeds.
                std::uint8_t values[7] = {};
                const int slave = int(rs.GetInt("SlaveId"));
                if (projectdb::ReadDeviceFeatures(
                        projectdb::MakeCtrId(sel.bus, sel.master, static_cast<std::uint8_t>(slave)), devtree::ModelByte(model),
                        values))
                    modelText += devtree::ModelSuffixes(values);
            }
            listCtrl->SetItemText(row, 2, modelText);
            devtree::StatusCell status;
            // Column 3 shows the controller count for buses and the gear count for controllers.
            // For gear, it stays empty until the groups worker fills it.
            if (level == 1) {
                const int bus = int(rs.GetInt("BusId"));
                listCtrl->SetItemText(row, 3, QString::number(devtree::MasterCount(bus)));
                status = devtree::DeviceStatusCell(devtree::BusStatus(bus));
            } else if (level == 2) {
                const int master = int(rs.GetInt("MasterId"));
                listCtrl->SetItemText(row, 3, QString::number(devtree::SlaveCount(sel.bus, master)));
                status = devtree::DeviceStatusCell(devtree::MasterStatus(sel.bus, master));
            } else {
                status = devtree::GearStatusCell(devtree::SlaveStatus(sel.bus, sel.master, int(rs.GetInt("SlaveId"))));
            }
            listCtrl->SetItemTextColour(row, 4, &status.text, 0, status.back);
            listCtrl->SetItemText(row, 5, rs.GetString("CtrlVersion"));
            listCtrl->SetItemText(row, 6, rs.GetString("CtrlMAC"));
            listCtrl->SetItemText(row, 7, rs.GetString("CtrlLocation"));
        }
    }
    listCtrl->WidenColumnsToTexts();  // a long model (the colour gears' types) stays whole
    // The groups column fills after a delay, from a worker, so the list shows before the per-row
    // group queries run.
    if (level == 3)
        timer3_->start(groupColumnDelayMs);
}

QString CDriverListView::GetGroupText(const QString& ctrId, int selectionLevel)
{
    // Outside selection levels 2 and 3, the text is empty.
    if (selectionLevel != 2 && selectionLevel != 3)
        return QString();
    db::Recordset rs;
    if (!rs.Open(QStringLiteral("SELECT * FROM Tab_DALI_BALLAST WHERE CtrId=?"), {ctrId}))
        return QString();
    QString text;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        std::uint16_t flags = 0;
        // Each non-zero SGnUse sets bit n. For example, SG0Use and SG3Use set give "G0\G3". The
        // texts of several records are joined with "\".
        for (int g = 0; g < 16; ++g)
            if (rs.GetInt(QStringLiteral("SG%1Use").arg(g)) != 0)
                flags = static_cast<std::uint16_t>(flags | (1u << g));
        const QString groups = devtree::GroupText(flags);
        if (!groups.isEmpty())
            text += (text.isEmpty() ? QString() : QStringLiteral("\\")) + groups;
    }
    return text;
}

QString CDriverListView::GetGroupText(const QString& ctrId) const
{
    const CClassView* view = ClassView();
    // Without a class view, the level is 0 and the text is empty.
    return GetGroupText(ctrId, view ? int(view->selection.level) : 0);
}

void CDriverListView::StartGroupColumnWorker()
{
    // Any earlier run is stopped first, so at most one groups worker writes the column.
    StopAndWait(groupColumnWorker, g_groupColumnRun, -1);
    if (g_listLevel.load() != 3 || listCtrl->GetItemCount() == 0)
        return;
    const CClassView* view = ClassView();
    // The selection level is read here on the UI thread, because the worker must not reach the
    // view.
    const int selectionLevel = view ? int(view->selection.level) : 0;
    QPointer<CXListctrl> list(listCtrl);
    g_groupColumnRun.store(1);
    groupColumnWorker.Start([list, selectionLevel](platform::WindowWorker::Run& run) {
        const int count = RowCount(run, list);
        for (int row = 0; row < count; ++row) {
            // The run also ends when the list leaves the gear level, so a fill of another level is
            // not written into column 3.
            if (!g_groupColumnRun.load() || !run.ShouldRun() || g_listLevel.load() != 3)
                break;
            const QString id = CellText(run, list, row, 0);
            if (id.isEmpty())
                break;
            // The database is read on the worker thread; only the write goes back to the UI
            // thread.
            const QString groups = GetGroupText(id, selectionLevel);
            run.Deliver([&] {
                if (list && row < list->GetItemCount() && list->GetItemText(row, 0) == id)
                    list->SetItemText(row, 3, groups);
            });
        }
    });
}

bool CDriverListView::IsWorkerBusy() const
{
    // A row refresh waits while either of these workers is active. The row refresh itself is not
    // counted.
    return commandWorker.IsActive() || groupColumnWorker.IsActive();
}

int CDriverListView::StartRowRefreshWorker()
{
    // Returns 0 while a refresh still runs, so the tick fires again and retries. It returns 1 when
    // a refresh has started, or when the list is empty and there is nothing to do.
    if (g_rowRefreshRun.load() && rowRefreshWorker.IsActive())
        return 0;
    // A flag set without an active worker is stale, and it is cleared before a new run takes it.
    g_rowRefreshRun.store(0);
    if (listCtrl->GetItemCount() == 0)
        return 1;
    const CClassView* view = ClassView();
    const int selectionLevel = view ? int(view->selection.level) : 0;
    QPointer<CXListctrl> list(listCtrl);
    const int pauseMs = rowRefreshPauseMs;
    const void* owner = this;
    const std::uint64_t serial = TakeRowRefreshFlag(owner);
    rowRefreshWorker.Start([list, selectionLevel, pauseMs, owner, serial](platform::WindowWorker::Run& run) {
        const int count = RowCount(run, list);
        for (int row = 0; row < count; ++row) {
            if (!HoldsRowRefreshFlag(serial) || !run.ShouldRun())
                return;
            const QString id = CellText(run, list, row, 0);
            if (!id.isEmpty()) {
                const RefreshedRow r = ReadRow(id, selectionLevel);
                run.Deliver([&] { WriteRow(list.data(), row, r); });
            }
            if (pauseMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        }
        // Releases only this run's hold, so a newer run's flag survives.
        ReleaseRowRefreshFlag(owner, serial);
    });
    return 1;
}

void CDriverListView::StartRowRefresh()
{
    // rowRefreshArmed keeps a burst of reports from restarting the tick. The tick runs until one
    // refresh starts.
    if (rowRefreshArmed != 0)
        return;
    timer4_->start(rowRefreshTickMs);
    rowRefreshArmed = 1;
}

void CDriverListView::OnDeviceReport()
{
    if (DeviceWindowsOpen().deviceListView == this)
        StartRowRefresh();
}

void CDriverListView::OnTimer(int id)
{
    if (id == TIMER_GROUP_COLUMN) {
        // Stopped on the first tick, which makes this timer a single delay.
        timer3_->stop();
        StartGroupColumnWorker();
    } else if (id == TIMER_ROW_REFRESH) {
        // A busy worker leaves the tick running, so the refresh is tried again on the next tick.
        if (IsWorkerBusy())
            return;
        if (StartRowRefreshWorker() == 1) {
            rowRefreshArmed = 0;
            timer4_->stop();
        }
    }
}

bool CDriverListView::IsTimerActive(int id) const
{
    if (id == TIMER_GROUP_COLUMN)
        return timer3_->isActive();
    if (id == TIMER_ROW_REFRESH)
        return timer4_->isActive();
    return false;
}

int CDriverListView::FindRowById(const QString& id) const
{
    // Linear search over column 0. Returns -1 when no row has the id.
    const int count = listCtrl->GetItemCount();
    for (int row = 0; row < count; ++row)
        if (listCtrl->GetItemText(row, 0) == id)
            return row;
    return -1;
}

void CDriverListView::StopWorkers()
{
    const int ms = settings::TwoReplyTimeouts();
    StopAndWaitClosing(commandWorker, g_deviceListCommandRun, ms);
    StopAndWaitClosing(groupColumnWorker, g_groupColumnRun, ms);
    // Releasing the hold by view (serial 0) makes the running loop's HoldsRowRefreshFlag fail. The
    // global flag is not simply zeroed, because it may belong to another view's run.
    ReleaseRowRefreshFlag(this, 0);
    if (rowRefreshWorker.IsActive())
        rowRefreshWorker.StopClosing(ms);
}

// ---------------------------------------------------------------- device commands

namespace {

struct MenuCommand {
    int id;
    void (CDriverListView::*handler)();
    // Ties each context-menu id to its handler and its enabled test. BuildContextMenu looks ids up
    // here.
    bool (CDriverListView::*update)() const;  // null: always enabled
};

const MenuCommand kMenuCommands[] = {
    {32960, &CDriverListView::OnCheckStatus, nullptr},
    {32796, &CDriverListView::OnReadVersion, nullptr},
    {33148, &CDriverListView::OnQueryGroup, &CDriverListView::OnUpdateQueryGroup},
    {32795, &CDriverListView::OnReadTime, &CDriverListView::OnUpdateReadTime},
    {32970, &CDriverListView::OnCheckManagementControl, &CDriverListView::OnUpdateCheckManagementControl},
    {33143, &CDriverListView::OnCheckSequenceControl, &CDriverListView::OnUpdateCheckSequenceControl},
    {33144, &CDriverListView::OnCheckTimingControl, &CDriverListView::OnUpdateCheckTimingControl},
    {32961, &CDriverListView::OnCorrectionTime, &CDriverListView::OnUpdateCorrectionTime},
    {32969, &CDriverListView::OnClearManagementData, &CDriverListView::OnUpdateClearManagementData},
    {32956, &CDriverListView::OnResetDevice, &CDriverListView::OnUpdateResetDevice},
    {32957, &CDriverListView::OnRestoreDefaults, &CDriverListView::OnUpdateRestoreDefaults},
};

const MenuCommand* FindMenuCommand(int id)
{
    for (const MenuCommand& c : kMenuCommands)
        if (c.id == id)
            return &c;
    return nullptr;
}

// The Yes/No columns of a gear's groups (a fixed list: no name comes from outside).
const char* const kGroupColumns[16] = {"SG0Use",  "SG1Use",  "SG2Use",  "SG3Use", "SG4Use",  "SG5Use",
                                       "SG6Use",  "SG7Use",  "SG8Use",  "SG9Use", "SG10Use", "SG11Use",
                                       "SG12Use", "SG13Use", "SG14Use", "SG15Use"};

void LogResult(int text, int back, const QString& line)
{
    DeviceShell().LogOutput(0, text, back, line);
}

void Trace(const QString& text)
{
    DeviceShell().DebugTrace(text);
}

bool ValidDevice(const DeviceTarget& t, int level)
{
    // Bounds check before indexing g_deviceModel. A level other than 1, 2 or 3 is never valid.
    if (t.bus >= BUS_COUNT)
        return false;
    if (level == 1)
        return true;
    if (t.master >= MASTER_COUNT)
        return false;
    return level == 2 || (level == 3 && t.slave < SLAVE_COUNT);
}

std::atomic<std::uint8_t>* StatusOf(const DeviceTarget& t, int level)
{
    // Null when the target is out of range for the level.
    if (!ValidDevice(t, level))
        return nullptr;
    BusState& bus = g_deviceModel.buses[t.bus];
    if (level == 1)
        return &bus.status;
    if (level == 2)
        return &bus.masters[t.master].status;
    if (level == 3)
        return &bus.masters[t.master].slaves[t.slave].status;
    return nullptr;
}

QString SelectedPath(const CClassView* view)
{
    return view ? view->selectedPath : QString();
}

} // namespace

bool CDriverListView::OnUpdateReadTime() const
{
    // Disabled whenever the tree's selected path contains a B. Without a class view, the path is
    // empty and the entry is enabled.
    return !SelectedPath(ClassView()).contains(QLatin1Char('B'));
}

bool CDriverListView::OnUpdateCorrectionTime() const
{
    return OnUpdateReadTime();
}

bool CDriverListView::OnUpdateCheckManagementControl() const
{
    return !SelectedPath(ClassView()).contains(QLatin1Char('M'));
}

bool CDriverListView::OnUpdateClearManagementData() const
{
    // Also needs userRights 0, the right these administrative entries ask for.
    return OnUpdateCheckManagementControl() && Login().userRights == 0;
}

bool CDriverListView::OnUpdateResetDevice() const
{
    return OnUpdateClearManagementData();
}

bool CDriverListView::OnUpdateRestoreDefaults() const
{
    return OnUpdateClearManagementData();
}

bool CDriverListView::OnUpdateCheckSequenceControl() const
{
    // These two follow the level of the list's rows, not the tree path.
    return g_listTarget.level == DEVICE_LEVEL_MASTER;
}

bool CDriverListView::OnUpdateCheckTimingControl() const
{
    return g_listTarget.level == DEVICE_LEVEL_BUS;
}

bool CDriverListView::OnUpdateQueryGroup() const
{
    // Enabled when an M appears at index 1 or later in the selected path.
    return SelectedPath(ClassView()).indexOf(QLatin1Char('M'), 1) > 0;
}

// Every device command runs through StartCommand, which plans and sends per row.
void CDriverListView::OnCheckStatus() { StartCommand(devlist::Command::CheckStatus); }
void CDriverListView::OnReadVersion() { StartCommand(devlist::Command::ReadVersion); }
void CDriverListView::OnQueryGroup() { StartCommand(devlist::Command::QueryGroup); }
void CDriverListView::OnReadTime() { StartCommand(devlist::Command::ReadTime); }
void CDriverListView::OnCheckManagementControl() { StartCommand(devlist::Command::CheckManagementControl); }
void CDriverListView::OnCheckSequenceControl() { StartCommand(devlist::Command::CheckSequenceControl); }
void CDriverListView::OnCheckTimingControl() { StartCommand(devlist::Command::CheckTimingControl); }
void CDriverListView::OnCorrectionTime() { StartCommand(devlist::Command::CorrectionTime); }
// Double-clicking a row checks its status.
void CDriverListView::OnListDoubleClick() { OnCheckStatus(); }

void CDriverListView::OnClearManagementData()
{
    if (ConfirmAdministrative(tr("Are you sure to clear management control date?")))
        StartCommand(devlist::Command::ClearManagementData);
}

void CDriverListView::OnResetDevice()
{
    if (ConfirmAdministrative(tr("Are you sure to reset device?")))
        StartCommand(devlist::Command::ResetDevice);
}

void CDriverListView::OnRestoreDefaults()
{
    if (ConfirmAdministrative(tr("To restore the default values setting for all parameters has been set will be "
                                 "lost, are you sure to restore default value setting?")))
        StartCommand(devlist::Command::RestoreDefaults);
}

bool CDriverListView::ConfirmAdministrative(const QString& question)
{
    // The greyed entry is not the only guard: the handler checks the right itself.
    if (!DeviceShell().CheckAdministrator())
        return false;
    if (platform::ShowMessageBox(question, std::nullopt, platform::MbIcon::Warning, platform::MbButtons::YesNo) !=
        platform::MbAnswer::Yes)
        return false;
    return DeviceShell().AskOwnPassword();
}

DeviceTarget CDriverListView::ParseListRow(int row)
{
    g_listTargetRow = static_cast<std::uint8_t>(row);
    // A row outside the list gives an empty id to ParseRowTarget.
    const QString id = row >= 0 && row < listCtrl->GetItemCount() ? listCtrl->GetItemText(row, 0) : QString();
    g_listTarget = devlist::ParseRowTarget(id);
    return g_listTarget;
}

void CDriverListView::StartCommand(devlist::Command command)
{
    // A running command is stopped without a time limit before a new one starts.
    if (commandWorker.IsActive()) {
        g_deviceListCommandRun.store(0);
        commandWorker.Stop(platform::WAIT_WITHOUT_LIMIT_MS);
    }
    // Worked out on the UI thread from the level of the rows shown, before the worker starts.
    const std::vector<int> accepted = devlist::AcceptedLevels(command, int(g_listTarget.level));
    QPointer<CDriverListView> self(this);
    commandWorker.Start([self, command, accepted](platform::WindowWorker::Run& run) {
        g_deviceListCommandRun.store(1);
        const platform::RunToken token = run.Token();
        QVector<int> rows;
        run.Deliver([&] {
            if (self)
                rows = self->listCtrl->GetSelectedRows();
        });
        // Sorted, so the rows are sent top to bottom whatever order they were selected in.
        std::sort(rows.begin(), rows.end());
        for (const int row : rows) {
            if (!g_deviceListCommandRun.load() || !run.ShouldRun())
                break;
            std::optional<SendRequest> request;
            int waitMs = 0;
            const bool delivered = run.Deliver([&] {
                if (!self)
                    return;
                const DeviceTarget target = self->ParseListRow(row);
                const auto plan = devlist::PlanRow(command, accepted, target, g_comTimeout.load(), localTime());
                // A row that PlanRow rejects leaves no request, and the break below then ends the
                // whole run.
                if (!plan)
                    return;
                const QString id = self->listCtrl->GetItemText(row, 0);
                // inFlight_ is what the reply and timeout handlers read to match the answer and
                // find the row.
                self->inFlight_ = {true, target, int(target.level), plan->command, plan->requestKind, row, id, plan->waitMs};
                waitMs = plan->waitMs;
                request = MakeRequest(target.bus, TargetAddress(target), plan->command, plan->data, PURPOSE_DEVICE_LIST,
                                      plan->sendTimeoutMs, (id + plan->logText).toUtf8().toStdString(),
                                      plan->requestKind);
            });
            if (!delivered || !request)
                break;
            // Reset before sending, so an earlier reply's Set cannot end this row's wait. The wait
            // of up to waitMs follows only when Send returns non-zero.
            token.Reset();
            if (Link().Send(*request) != 0)
                token.Wait(waitMs);
        }
    });
}

bool CDriverListView::RowStillInFlight() const
{
    const InFlight& f = inFlight_;
    // True only while the row still exists and still shows the id the request was sent for. A
    // refill or a deletion makes it false.
    return f.row >= 0 && f.row < listCtrl->GetItemCount() && listCtrl->GetItemText(f.row, 0) == f.id;
}

void CDriverListView::SetStatusCell(const QString& text, unsigned back)
{
    if (!RowStillInFlight())
        return;
    listCtrl->SetItemTextColour(inFlight_.row, 4, &text, 0, back);
}

void CDriverListView::AppendResult(const QString& text, int back)
{
    LogResult(LOG_BLACK, back, text);
}

void CDriverListView::SetOffline(const InFlight& f, int level)
{
    std::atomic<std::uint8_t>* status = StatusOf(f.target, level);
    if (!status)
        return;
    std::lock_guard<std::mutex> lock(g_modelLock);
    // The offline bit is set with OR under the model lock, so the other status bits stay.
    status->fetch_or(STATUS_OFFLINE);
}

void CDriverListView::OnDeviceReply(ReplyRecord* reply)
{
    if (!reply)
        return;
    const InFlight f = inFlight_;
    if (reply->bus >= BUS_COUNT) {
        Trace(QStringLiteral("BusNun>=BUS_MAX"));
        reply->HandBack();
        return;
    }
    // The reply's source (its low 16 bits) is compared with the address of the target's bus and
    // controller. Gear are therefore matched by their controller.
    const int expected = MakeDeviceAddress(f.target.bus, f.target.master);
    const int source = int(reply->source & 0xFFFF);
    if (!f.active || source != expected) {
        Trace(QString::asprintf("rbuf.SrcID %d!=desID %d", source, expected));
        reply->HandBack();  // another device's frame: the request waits on for its own
        return;
    }
    // Every branch below for a matched frame sets the token, so the worker's wait for this row
    // ends.
    const platform::RunToken token = commandWorker.Token();
    const std::uint8_t* d = reply->data;
    const int length = d ? reply->length : 0;
    const bool yes = length >= 1 && d[0] == REPLY_OK;
    const QString ok = tr("OK.");
    const QString failure = tr("Failure.");
    auto storeVersion = [&](const QString& version, const QString& ctrId) {
        // Skips the database write when the cell already shows this version. The cell is written
        // only if the row is still there.
        const bool same = RowStillInFlight() && listCtrl->GetItemText(f.row, 5) == version;
        if (same)
            return;
        projectdb::ExecuteSql(QStringLiteral("update MachineTab set CtrlVersion=? where CtrId=?"), {version, ctrId});
        if (RowStillInFlight())
            listCtrl->SetItemText(f.row, 5, version);
    };
    // Two digits at least: 7 gives "07", 123 gives "123".
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };

    switch (reply->command) {
    case CMD_READ_VERSION:
        if (length == 2 && yes) {
            const QString version = two(d[1]);
            // Only controllers and bus controllers store the version here. Gear versions come
            // through the register read below.
            if (f.level == 2)
                storeVersion(version, MasterId(reply->SourceBus(), reply->SourceDevice()));
            else if (f.level == 1)
                storeVersion(version, BusId(reply->SourceBus()));
            token.Set();
            AppendResult(tr("OK.Version=") + version, LOG_WHITE);
            return;
        }
        break;
    case CMD_RESET_DEVICE:
    case CMD_RESTORE_DEFAULTS:
    case CMD_SET_CLOCK:
        if (length == 1 && yes) {
            token.Set();
            AppendResult(ok, LOG_WHITE);
            return;
        }
        break;
    case CMD_DELETE_LINK:
        if (yes) {
            token.Set();
            AppendResult(ok, LOG_WHITE);
            return;
        }
        break;
    case CMD_QUERY_LINK_STORE:
        if (length == 3 && yes) {
            token.Set();
            AppendResult(ok + tr("Largest store management information:%1,Used:%2").arg(d[1]).arg(d[2]), LOG_WHITE);
            return;
        }
        break;
    case CMD_READ_STATUS:
        if (length == 2 && yes) {
            const QString text = devlist::ControllerStatusText(d[1]);
            const int bus = reply->SourceBus();
            const int device = reply->SourceDevice();
            if (bus < BUS_COUNT) {
                std::atomic<std::uint8_t>* status = nullptr;
                std::atomic<int>* countdown = nullptr;
                // The liveness countdown is renewed and the offline bit cleared only when the
                // answering device matches the level of the list.
                if (device < MASTER_COUNT && f.level == 2) {
                    status = &g_deviceModel.buses[bus].masters[device].status;
                    countdown = &g_deviceModel.buses[bus].masters[device].liveCountdown;
                } else if (device == DEVICE_BUS_CONTROLLER && f.level == 1) {
                    status = &g_deviceModel.buses[bus].status;
                    countdown = &g_deviceModel.buses[bus].liveCountdown;
                }
                if (status) {
                    {
                        std::lock_guard<std::mutex> lock(g_modelLock);
                        countdown->store(LIVENESS_FRESH);
                        status->fetch_and(static_cast<std::uint8_t>(~STATUS_OFFLINE));
                    }
                    SetStatusCell(devtree::Texts::Ok(), g_okColour);
                }
            }
            token.Set();
            AppendResult(ok + text, LOG_WHITE);
            return;
        }
        break;
    case CMD_READ_CLOCK:
        if (length == 8 && yes) {
            token.Set();
            // The seven bytes after the OK byte are read together with the current year.
            AppendResult(ok + devlist::ClockText(d + 1, QDate::currentDate().year()), LOG_WHITE);
            return;
        }
        break;
    case CMD_TIMING_CONTROL_STATE:
        if (length == 2 && yes) {
            token.Set();
            AppendResult(tr("OK.Status=") + (d[1] != 0 ? QStringLiteral("ON") : QStringLiteral("OFF")), LOG_WHITE);
            return;
        }
        break;
    case CMD_QUERY_TABLE:
        if (length >= 4 && yes) {
            token.Set();
            AppendResult(ok + devlist::SequenceText(d, length), LOG_WHITE);
            return;
        }
        break;
    case CMD_READ_GEAR_REGISTERS:
        // A gear answer carries its register from data[2]: a short one counts as a refusal.
        if (yes && length >= 4) {
            if (reply->requestKind == devlist::GEAR_REGISTER_VERSION) {
                const QString version = two(d[3]);
                if (f.level == 3)
                    storeVersion(version, SlaveId(f.target.bus, f.target.master, f.target.slave));
                token.Set();
                AppendResult(tr("OK.Version=") + version, LOG_WHITE);
                return;
            }
            if (reply->requestKind == devlist::GEAR_REGISTER_GROUPS) {
                // d[2] is the high byte and d[3] the low byte. For example, 0x80 and 0x09 give
                // 0x8009, which is groups 0, 3 and 15.
                const std::uint16_t mask = static_cast<std::uint16_t>((d[2] << 8) | d[3]);
                QString text;
                const DeviceTarget& t = f.target;
                if (ValidDevice(t, 3)) {
                    const std::uint8_t type = g_deviceModel.buses[t.bus].masters[t.master].slaves[t.slave].deviceType;
                    if (projectdb::GetTypeTableName(type) == QLatin1String("Tab_DALI_BALLAST")) {
                        text = devlist::JoinGroupText(mask);
                        const QString ctrId = SlaveId(t.bus, t.master, t.slave);
                        db::Transaction transaction;
                        bool stored = transaction.IsActive();
                        // All 16 updates run in one transaction, and each must change exactly one
                        // row. If any fails, all of them are rolled back.
                        for (int g = 0; g < 16 && stored; ++g)
                            stored = projectdb::ExecuteSql(QStringLiteral("update Tab_DALI_BALLAST set %1=? where CtrId=?")
                                                               .arg(QLatin1String(kGroupColumns[g])),
                                                           {(mask & (1u << g)) ? 1 : 0, ctrId}) == 1;
                        if (stored)
                            transaction.Commit();
                        else
                            transaction.Rollback();
                    }
                }
                token.Set();
                // Re-reads the rows so the groups column shows what was just stored.
                StartRowRefresh();
                AppendResult(ok + text, LOG_WHITE);
                return;
            }
            if (reply->requestKind == devlist::GEAR_REGISTER_STATUS) {
                // DecodeGearStatus sets the token and logs itself.
                DecodeGearStatus(*reply);
                return;
            }
            token.Set();
            AppendResult(ok, LOG_WHITE);
            return;
        }
        token.Set();
        AppendResult(failure, LOG_YELLOW);
        // A short or refused status answer from gear counts as the gear going offline.
        if (reply->requestKind == devlist::GEAR_REGISTER_STATUS && f.level == 3) {
            SetOffline(f, 3);
            SetStatusCell(devtree::Texts::Failure(), g_failColour);
        }
        return;
    default:
        break;
    }
    token.Set();
    AppendResult(failure, LOG_YELLOW);
}

void CDriverListView::DecodeGearStatus(const ReplyRecord& reply)
{
    const InFlight f = inFlight_;
    // The caller has checked that the length is at least 4, so data[3] exists.
    const std::uint8_t s = reply.data[3];
    const DeviceTarget& t = f.target;
    std::uint8_t type = 0;
    std::uint8_t status = 0;
    if (f.level == 3 && ValidDevice(t, 3)) {
        SlaveState& gear = g_deviceModel.buses[t.bus].masters[t.master].slaves[t.slave];
        type = gear.deviceType;
        std::lock_guard<std::mutex> lock(g_modelLock);
        // The new model status is worked out from the old one and the answered byte under the
        // model lock.
        status = devlist::GearStatusAfterAnswer(gear.status.load(), s);
        gear.status.store(status);
    }
    const QString text = devlist::GearStatusText(s, type);
    if (f.level == 3 && ValidDevice(t, 3)) {
        // Input devices show only their return to "OK"; a failure cell stays as it is.
        if (status == 0 || type < 64) {
            const devtree::StatusCell cell = devtree::GearStatusCell(status);
            SetStatusCell(cell.text, cell.back);
        }
    }
    commandWorker.Token().Set();
    // Logged in fuchsia when either of the two low bits of the answer is set.
    AppendResult(tr("OK.") + text, (s & 0x03) ? LOG_FUCHSIA : LOG_WHITE);
}

void CDriverListView::OnDeviceTimeout()
{
    const InFlight f = inFlight_;
    if (f.active) {
        // Only status requests mark a device offline on timeout. Other requests just release the
        // wait.
        if (f.command == CMD_READ_STATUS) {
            SetOffline(f, f.level);
            SetStatusCell(devtree::Texts::Failure(), g_failColour);
        } else if (f.command == CMD_READ_GEAR_REGISTERS && f.requestKind == devlist::GEAR_REGISTER_STATUS) {
            if (f.level == 3)
                SetOffline(f, 3);
            SetStatusCell(devtree::Texts::Failure(), g_failColour);
        }
    }
    // Set in every case, so the command worker moves on to the next row.
    commandWorker.Token().Set();
}

QMenu* CDriverListView::BuildContextMenu()
{
    struct Entry {
        int id;
        const char* text;
    };
    static const Entry entries[] = {{32960, "Check Status"},
                                    {32796, "Read Version"},
                                    {33148, "Query Group "},
                                    {32795, "Read Time"},
                                    {32970, "Check management control"},
                                    {33143, "Check Sequence Control"},
                                    {33144, "Check Timing Control"},
                                    {0, nullptr},
                                    {32961, "Correction time"},
                                    {32969, "Clear Management Control Data"},
                                    {0, nullptr},
                                    {32956, "Reset Device"},
                                    {32957, "Restore default Values Settings"}};
    std::vector<menus::Command> commands;
    for (const Entry& e : entries) {
        // A null text is a separator.
        if (!e.text) {
            commands.push_back(menus::Separator());
            continue;
        }
        menus::Command command{e.id, tr(e.text), {}, {}};
        if (const MenuCommand* c = FindMenuCommand(e.id)) {
            if (c->update)
                command.enabled = [this, update = c->update] { return (this->*update)(); };
            command.run = [this, handler = c->handler] { (this->*handler)(); };
        }
        commands.push_back(std::move(command));
    }
    return menus::BuildMenu(this, QStringLiteral("DRIVERCONTORL"), commands);
}

void CDriverListView::OnContextMenu(const QPoint& pos)
{
    // An empty list opens no menu.
    if (listCtrl->GetItemCount() == 0)
        return;
    // A menu opened from the keyboard keeps the selection as it is.
    if (pos != menus::NO_POSITION) {
        // The anchor row joins the selection; the rows selected with it stay selected.
        const int anchor = listCtrl->GetSelectionMark();
        if (anchor >= 0)
            listCtrl->selectionModel()->select(listCtrl->model()->index(anchor, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        else
            listCtrl->SetSelectionMark(0);
    }
    listCtrl->setFocus();
    menus::ExecMenu(BuildContextMenu(), menus::ContextMenuPoint(listCtrl, pos, listCtrl));
}

void CDriverListView::OnListKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_A && (modifiers & Qt::ControlModifier))
        listCtrl->selectAll();
}

void CDriverListView::OnDeleteRow()
{
    // Deletes only the anchor row from the list; nothing here touches the database.
    const int anchor = listCtrl->GetSelectionMark();
    if (anchor < 0)
        return;
    if (platform::ShowMessageBox(QStringLiteral("Are you sure to delete?"), std::nullopt, platform::MbIcon::None,
                                 platform::MbButtons::OkCancel) != platform::MbAnswer::Ok)
        return;
    listCtrl->setUpdatesEnabled(false);
    listCtrl->DeleteItem(anchor);
    listCtrl->setUpdatesEnabled(true);
    listCtrl->viewport()->update();
}

void CDriverListView::OnDestroy()
{
    // The destructor calls this, and it may also be called earlier; the flag makes the second call
    // do nothing.
    if (destroyed_)
        return;
    destroyed_ = true;
    // Timers stop first, so no new worker starts. The reply registration goes next, so no reply
    // reaches the handlers. Then the workers stop.
    timer3_->stop();
    timer4_->stop();
    replyRegistration_.reset();
    StopWorkers();
    // The entry is cleared only if it is still this view, so another registered list is not
    // unregistered.
    if (DeviceWindowsOpen().deviceListView == this) {
        DeviceWindowsOpen().deviceListView = nullptr;
        UnregisterDeviceListPrint();
    }
}

bool CDriverListView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == listCtrl) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_A && (key->modifiers() & Qt::ControlModifier)) {
                OnListKeyDown(key->key(), key->modifiers());
                return true;
            }
        } else if (event->type() == QEvent::ContextMenu) {
            auto* menu = static_cast<QContextMenuEvent*>(event);
            // A keyboard-opened menu gets no position, so OnContextMenu leaves the selection
            // alone.
            OnContextMenu(menu->reason() == QContextMenuEvent::Keyboard ? menus::NO_POSITION : menu->pos());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CDriverListView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The list fills the whole widget; no layout is used.
    listCtrl->setGeometry(0, 0, width(), height());
}
