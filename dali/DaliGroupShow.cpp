/*
 * Shows the gear of one bus and master, optionally only the members of one group, as rows read
 * from the project database. Three workers run against those rows. The names worker fills the Name
 * column shortly after the list is filled. The refresh worker redraws value cells from the device
 * model on each refresh tick. The check worker sends value reads, and colour reads for colour
 * gear, for the selected rows one at a time and waits for each reply. OnDeviceReply and
 * OnDeviceTimeout take those replies, update the model and log, and set g_groupPaneEvent. The
 * controller the replies are matched against is current_, which the check worker sets row by row
 * under currentLock_. FillList stops every worker before it rebuilds the rows.
 */
#include "dali/DaliGroupShow.h"

#include "common/AppSettings.h"
#include "common/CfgData.h"
#include "common/controls/CommandMenu.h"
#include "common/controls/XListctrl.h"
#include "common/db/Database.h"
#include "common/db/QueryHelpers.h"
#include "common/frame/CommandIds.h"
#include "dali/DaliShell.h"
#include "link/Purposes.h"
#include "link/ReplyEvents.h"
#include "link/core/Address.h"
#include "link/core/Commands.h"
#include "link/model/DeviceModel.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <vector>

// Delay between filling the list and starting the names worker.
int CDaliGroupShow::namesDelayMs = 50;
// Interval of the refresh timer; OnRefreshTick stops it after a tick that gets past its guards.
int CDaliGroupShow::refreshTickMs = 50;
// Sleep of the refresh worker between two rows; 0 means no pause.
int CDaliGroupShow::refreshPauseMs = 10;
// When set, replaces the project database lookup of a row's name in the names worker.
std::function<QString(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t)> CDaliGroupShow::resourceNameSource;

namespace {

// Columns 8 to 13 and 18 have width 0: they hold the row's bus, master, slave, resource, tree
// level and last drawn value, which the workers and menu commands read back.
enum Column {
    COL_ID = 0, COL_NAME = 1, COL_VALUE = 2, COL_UNIT = 3, COL_TYPE = 4, COL_CTR_ID = 5, COL_RID_TEXT = 6,
    COL_CTR_NAME = 7, COL_NO = 8, COL_BID = 9, COL_MID = 10, COL_SID = 11, COL_RID = 12, COL_TREE = 13,
    COL_MAXIMUM = 14, COL_IO = 15, COL_PROPORTION = 16, COL_RESOURCE = 17, COL_VALUE_NUM = 18, COLUMN_COUNT = 19,
};

enum Command {
    CMD_ADD = menus::RES_ADD, CMD_DELETE = menus::RES_DELETE, CMD_SELECT_ALL = menus::RES_SELECT_ALL,
    CMD_SHOW_GROUP = menus::RES_SHOW_GROUP, CMD_CONTROL = menus::RES_CONTROL, CMD_CHECK = menus::RES_CHECK,
};

// Request kinds of the two reads; OnDeviceReply tells a colour reply apart by KIND_COLOUR_READ.
constexpr int KIND_VALUE_READ = 56;
constexpr int KIND_COLOUR_READ = 114;
constexpr std::uint8_t COLOUR_REGISTER = 114;

// Every worker gets its name, optional event and priority, with the remaining options fixed and
// the stop wait of two reply timeouts.
platform::WindowWorker::Options Options(const char* name, platform::AutoResetEvent* event,
                                        platform::ThreadPriority priority = platform::ThreadPriority::Normal)
{
    platform::WindowWorker::Options o{name, event, false, settings::TwoReplyTimeouts};
    o.priority = priority;
    return o;
}

QString Tr(const char* text)
{
    return QCoreApplication::translate("CDaliGroupShow", text);
}

bool IsGearRead(const QString& type)
{
    // Only rows of these two types are read by the check worker; other rows in the selection are
    // skipped.
    return type == QLatin1String("AO_DALI_LIGHTING") || type == QLatin1String("AO_DALI_COLOUR");
}

std::uint8_t FeaturesOf(const GroupRowAddress& a)
{
    // An address outside the model gives features 0, which later selects the five-register colour
    // read.
    if (a.bus >= BUS_COUNT || a.master >= MASTER_COUNT || a.slave >= SLAVE_COUNT)
        return 0;
    return g_deviceModel.buses[a.bus].masters[a.master].slaves[a.slave].dt8Features;
}

ResourceState* GearResource(const GroupRowAddress& a)
{
    if (a.bus >= BUS_COUNT || a.master >= MASTER_COUNT || a.slave >= SLAVE_COUNT || a.resource >= SLAVE_RESOURCES)
        return nullptr;
    return &g_deviceModel.buses[a.bus].masters[a.master].slaves[a.slave].resources[a.resource];
}

// The run flag is cleared before Stop so the worker's loop sees it and leaves. It is cleared again
// afterwards so the flag is 0 even when no worker was active.
void StopOne(platform::WindowWorker& worker, std::atomic<int>& run, int ms)
{
    if (worker.IsActive()) {
        run.store(0);
        worker.Stop(ms);
    }
    run.store(0);
}

void UpdateValue(const GroupRowAddress& a, int value)
{
    // Values reach the output list only while it exists; otherwise the reply changes only the log
    // and the model.
    if (DaliShell().OutputListExists())
        DaliShell().UpdateResourceValue(a.bus, a.master, a.slave, a.resource, value);
}

void Log(int back, const QString& text)
{
    DaliShell().LogOutput(0, 0, back, text);
}

} // namespace

GroupValueCell ComputeGroupValueCell(const GroupValueInput& in)
{
    ValueCellInput v;
    v.io = in.io;
    v.type = in.type;
    v.maximum = in.maximum;
    v.proportion = in.proportion;
    // The device level is fixed to the slave level because this pane lists gear rows only,
    // whatever the row's tree column says.
    v.deviceLevel = DEVICE_LEVEL_SLAVE;  // the pane lists gear only
    v.level = in.level;
    v.colourTemperature = in.mirek;
    v.red = in.red;
    v.green = in.green;
    v.blue = in.blue;
    v.white = in.white;
    v.dt8Features = in.dt8Features;
    return ComputeValueCell(v, WhiteChannelText::MoreThanThreeChannels);
}

// Only the check worker is given g_groupPaneEvent, the event the reply and time-out handlers set
// to end its wait for a reply.
CDaliGroupShow::CDaliGroupShow(QWidget* parent)
    : CDockablePane(tr("Group Devices"), IDC_DALI_GROUP_SHOW, QStringLiteral("daliGroupShow"), parent),
      checkWorker(this, Options("GroupCheck", &g_groupPaneEvent)),
      namesWorker(this, Options("GroupNames", nullptr)),
      refreshWorker(this, Options("GroupRefresh", nullptr, platform::ThreadPriority::BelowNormal))
{
}

CDaliGroupShow::~CDaliGroupShow()
{
    // Clearing the flags makes any worker loop still running leave at its next check.
    checkRun.store(0);
    namesRun.store(0);
    refreshRun.store(0);
}

bool CDaliGroupShow::Create()
{
    // Calling Create again keeps the existing list, which lets ShowGroup call it every time.
    if (list)
        return true;
    refreshTimerArmed = 0;
    list = new CXListctrl(this);
    list->setObjectName(QStringLiteral("groupList"));
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setContextMenuPolicy(Qt::DefaultContextMenu);
    list->installEventFilter(this);
    setWidget(list);
    list->SubclassHeader();
    struct ColumnDef {
        const char* heading;
        int width;
    };
    static const ColumnDef columns[COLUMN_COUNT] = {
        {"ID", 100}, {"Name", 150}, {"Value", 250}, {"Unit", 70}, {"Type", 100}, {"Controller ID", 70},
        {"Resource ID", 50}, {"Controller name", 100}, {"No.", 0}, {"BID", 0}, {"MID", 0}, {"SID", 0},
        {"RID", 0}, {"TREE", 0}, {"Maximum", 50}, {"I/O", 50}, {"Proportion", 50}, {"Resource", 50},
        {"ValueNum", 0}};
    for (int c = 0; c < COLUMN_COUNT; ++c)
        list->InsertColumn(c, Tr(columns[c].heading), CXListctrl::LVCFMT_CENTER, columns[c].width);
    // Columns with width 0 stay hidden.
    list->FitColumnsToView();  // as many columns in the narrow pane as their texts allow
    connect(list, &QAbstractItemView::doubleClicked, this, [this] {
        // A double click reads the selection first; the control panel opens only when the anchor
        // row's I/O ends in 'O', such as "AO".
        StartCheck();
        const int row = list->GetSelectionMark();
        if (row >= 0 && list->GetItemText(row, COL_IO).endsWith(QLatin1Char('O')))
            OpenControl();
    });

    timer10_ = new QTimer(this);
    // Single shot: each FillList arms it once, and the names worker starts when it fires.
    timer10_->setSingleShot(true);
    connect(timer10_, &QTimer::timeout, this, [this] { StartNamesThread(); });
    timer14_ = new QTimer(this);
    connect(timer14_, &QTimer::timeout, this, [this] { OnRefreshTick(); });

    // The callbacks hold only a guarded pointer, so a reply or time-out that arrives after the
    // pane is destroyed is dropped.
    QPointer<CDaliGroupShow> self(this);
    registration_ = Link().RegisterPurpose(
        PURPOSE_GROUP_PANE,
        [self](ReplyRecord* reply) {
            if (self)
                self->OnDeviceReply(reply);
        },
        [self] {
            if (self)
                self->OnDeviceTimeout();
        });
    return true;
}

GroupRowAddress CDaliGroupShow::Current() const
{
    // current_ is read and written from reply callbacks and worker runs, so it is copied whole
    // under the lock.
    std::lock_guard<std::mutex> lock(currentLock_);
    return current_;
}

void CDaliGroupShow::SetCurrent(const GroupRowAddress& a)
{
    std::lock_guard<std::mutex> lock(currentLock_);
    current_ = a;
}

bool CDaliGroupShow::IsTimerActive(int id) const
{
    // Only ids 10 and 14 name timers; any other id reports inactive.
    if (id == 10)
        return timer10_ && timer10_->isActive();
    if (id == 14)
        return timer14_ && timer14_->isActive();
    return false;
}

void CDaliGroupShow::SetTitle(const QString& title)
{
    SetCaption(tr("Show Group - ") + title);
}

void CDaliGroupShow::ShowGroup(std::uint8_t bus, std::uint8_t master, std::uint8_t g, std::uint8_t resource)
{
    Create();
    // Bus, master and resource are replaced while the slave and level of the previous current
    // address are kept.
    GroupRowAddress a = Current();
    a.bus = bus;
    a.master = master;
    a.resource = resource;
    SetCurrent(a);
    group = g;
    // Repaints are held off during the fill and the list's viewport is redrawn once afterwards.
    setUpdatesEnabled(false);
    FillList();
    setUpdatesEnabled(true);
    list->viewport()->update();
}

void CDaliGroupShow::StartRefreshTimer()
{
    // refreshTimerArmed stops a second call from restarting a running timer; OnRefreshTick clears
    // it when it stops the timer.
    if (refreshTimerArmed != 0 || !timer14_)
        return;
    timer14_->start(refreshTickMs);
    refreshTimerArmed = 1;
}

void CDaliGroupShow::FillList()
{
    list->setUpdatesEnabled(false);
    // The workers are stopped before the rows are deleted so none reads a row while the list is
    // being rebuilt.
    StopWorkers();
    list->DeleteAllItems();
    // Group 255 leaves the list empty and arms no names timer.
    if (group == 255) {
        list->setUpdatesEnabled(true);
        return;
    }
    const GroupRowAddress a = Current();
    // The group number is ours (0..15), never outside input; the addresses are bound.
    const QString sql = group < 16
                            ? QStringLiteral("SELECT * FROM Tab_DALI_BALLAST WHERE BusID=? AND MasterID=? AND "
                                             "SG%1Use=1 ORDER BY SlaveId")
                                  .arg(group)
                            : QStringLiteral("SELECT * FROM Tab_DALI_BALLAST WHERE BusID=? AND MasterID=? "
                                             "ORDER BY SlaveId");
    db::Recordset rs;
    // Groups 0..15 keep only ballasts with SG<n>Use=1, while 16 and above list every ballast of
    // the controller; every row gets resource 0.
    if (rs.Open(sql, {static_cast<int>(a.bus), static_cast<int>(a.master)})) {
        for (; !rs.IsEOF(); rs.MoveNext())
            AddRow(static_cast<std::uint8_t>(rs.GetInt("BusID")), static_cast<std::uint8_t>(rs.GetInt("MasterID")),
                   static_cast<std::uint8_t>(rs.GetInt("SlaveID")), 0);
    }
    list->setUpdatesEnabled(true);
    timer10_->start(namesDelayMs);
}

void CDaliGroupShow::AddRow(std::uint8_t bus, std::uint8_t master, std::uint8_t slave, std::uint8_t resource)
{
    // Bus 1, master 2, slave 3 give controller ID "B1M2A3" and row ID "B1M2A3R0".
    const QString ctrId = QStringLiteral("B%1M%2A%3").arg(bus).arg(master).arg(slave);
    const int row = list->InsertItem(list->GetItemCount(), ctrId + QStringLiteral("R%1").arg(resource));
    if (row < 0)
        return;
    list->SetCheckbox(row, COL_ID, 1);
    list->SetItemText(row, COL_CTR_ID, ctrId);
    list->SetItemText(row, COL_RID_TEXT, QStringLiteral("R%1").arg(resource));
    list->SetItemText(row, COL_BID, QString::number(bus));
    list->SetItemText(row, COL_MID, QString::number(master));
    list->SetItemText(row, COL_SID, QString::number(slave));
    list->SetItemText(row, COL_RID, QString::number(resource));
    list->SetItemText(row, COL_TREE, QString::number(DEVICE_LEVEL_SLAVE));
    std::uint8_t type = 0;
    QString itemText;
    // Addresses outside the model leave type 0 and an empty item text, so the row reads the
    // "DEV-00" section and gets no controller name.
    if (bus < BUS_COUNT && master < MASTER_COUNT && slave < SLAVE_COUNT) {
        type = g_deviceModel.buses[bus].masters[master].slaves[slave].deviceType;
        itemText = SlaveItemText(bus, master, slave);
    }
    const int hash = itemText.indexOf(QLatin1Char('#'));
    // The controller name is the item text before its first '#'; text without '#' leaves the
    // column empty.
    list->SetItemText(row, COL_CTR_NAME, hash < 0 ? QString() : itemText.left(hash));
    // The section name is "DEV-" plus the type in two uppercase hex digits, so type 0x1a reads
    // "DEV-1A" with key "R0"; fields 0, 1, 2, 4, 5 and 6 of the descriptor fill the columns.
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
    GroupValueInput in;
    // The return value is ignored, so a row outside the model is drawn from the input's defaults.
    RowInput(row, &in);
    ApplyValueCell(row, in);
}

bool CDaliGroupShow::RowInput(int row, GroupValueInput* in) const
{
    in->io = list->GetItemText(row, COL_IO);
    in->type = list->GetItemText(row, COL_TYPE);
    in->maximum = list->GetItemText(row, COL_MAXIMUM);
    in->proportion = list->GetItemText(row, COL_PROPORTION);
    GroupRowAddress a;
    a.bus = static_cast<std::uint8_t>(list->GetItemText(row, COL_BID).toInt());
    a.master = static_cast<std::uint8_t>(list->GetItemText(row, COL_MID).toInt());
    a.slave = static_cast<std::uint8_t>(list->GetItemText(row, COL_SID).toInt());
    a.resource = static_cast<std::uint8_t>(list->GetItemText(row, COL_RID).toInt());
    const ResourceState* r = GearResource(a);
    if (!r)
        return false;  // the model's zero values
    in->level = r->level.load();
    in->mirek = r->colourTemperature.load();
    in->red = r->red.load();
    in->green = r->green.load();
    in->blue = r->blue.load();
    in->white = r->white.load();
    in->dt8Features = FeaturesOf(a);
    return true;
}

void CDaliGroupShow::ApplyValueCell(int row, const GroupValueInput& in)
{
    const GroupValueCell cell = ComputeGroupValueCell(in);
    // A plain cell is text only, an empty cell leaves the column untouched, and any other kind
    // draws a progress bar.
    if (cell.kind == GroupValueCell::Plain) {
        list->SetItemText(row, COL_VALUE, cell.text);
        return;
    }
    if (cell.kind == GroupValueCell::Empty)
        return;
    list->SetProgress(row, COL_VALUE, 1, cell.text);
    if (cell.writesValueNum)
        list->SetItemText(row, COL_VALUE_NUM, cell.text);
    if (cell.setsColour)
        list->SetProgressColour(row, COL_VALUE, cell.colour);
    list->UpdateProgress(row, COL_VALUE, cell.percent);
}

void CDaliGroupShow::RefreshRow(int row)
{
    if (row < 0 || row >= list->GetItemCount())
        return;
    GroupValueInput in;
    RowInput(row, &in);
    // Only analogue output rows are refreshed.
    if (in.io != QLatin1String("AO"))
        return;
    // Colour rows are recomputed on every tick, while lighting rows are redrawn only when the
    // level changes.
    if (in.type == QLatin1String("AO_DALI_COLOUR")) {
        ApplyValueCell(row, in);
    } else if (in.type == QLatin1String("AO_DALI_LIGHTING")) {
        // A stored "128" with a model level of 128 skips the redraw; an empty column reads as 0,
        // so a level of 0 also skips.
        if (list->GetItemText(row, COL_VALUE_NUM).toInt() == in.level)
            return;
        const QString text = QString::number(in.level);
        list->SetProgressText(row, COL_VALUE, 1, text);
        list->SetItemText(row, COL_VALUE_NUM, text);
        list->UpdateProgress(row, COL_VALUE, ValueCellPercent(in.proportion, in.maximum, in.level));
    }
}

void CDaliGroupShow::StartNamesThread()
{
    timer10_->stop();
    // A names run already going is stopped with no time limit before the new one starts.
    StopOne(namesWorker, namesRun, platform::WAIT_WITHOUT_LIMIT_MS);
    if (list->GetItemCount() == 0)
        return;
    QPointer<CXListctrl> view(list);
    namesRun.store(1);
    std::atomic<int>* run = &namesRun;
    namesWorker.Start([view, run](platform::WindowWorker::Run& r) {
        int count = 0;
        // The row count is read once, on the list's side, through Deliver. Rows added later are
        // not named, and rows removed later end the loop.
        r.Deliver([&] {
            if (view)
                count = view->GetItemCount();
        });
        for (int row = 0; row < count && r.ShouldRun() && run->load() == 1; ++row) {
            QString id;
            int bus = 0, master = 0, slave = 0, resource = 0;
            bool exists = false;
            if (!r.Deliver([&] {
                    if (!view || row >= view->GetItemCount())
                        return;
                    exists = true;
                    id = view->GetItemText(row, COL_ID);
                    bus = view->GetItemText(row, COL_BID).toInt();
                    master = view->GetItemText(row, COL_MID).toInt();
                    slave = view->GetItemText(row, COL_SID).toInt();
                    resource = view->GetItemText(row, COL_RID).toInt();
                }) ||
                !exists)
                break;
            const auto b = static_cast<std::uint8_t>(bus), m = static_cast<std::uint8_t>(master),
                       s = static_cast<std::uint8_t>(slave), res = static_cast<std::uint8_t>(resource);
            const QString name =
                resourceNameSource ? resourceNameSource(b, m, s, res) : projectdb::GetResourceName(b, m, s, res);
            // Written only while the row still shows the gear the name was read for.
            r.Deliver([&] {
                if (view && row < view->GetItemCount() && view->GetItemText(row, COL_ID) == id)
                    view->SetItemText(row, COL_NAME, name);
            });
        }
    });
}

void CDaliGroupShow::OnRefreshTick()
{
    if (checkWorker.IsActive() || namesWorker.IsActive())
        return;  // the timer stays
    // A refresh run still going also leaves the timer running for a later tick.
    if (refreshRun.load() == 1)
        return;
    if (list->GetItemCount() > 0) {
        QPointer<CDaliGroupShow> self(this);
        refreshRun.store(1);
        std::atomic<int>* run = &refreshRun;
        const int pause = refreshPauseMs;
        refreshWorker.Start([self, run, pause](platform::WindowWorker::Run& r) {
            int count = 0;
            r.Deliver([&] {
                if (self)
                    count = self->list->GetItemCount();
            });
            // Each row is redrawn through Deliver, on the list's side, with the pause between rows
            // so the refresh does not flood it.
            for (int row = 0; row < count; ++row) {
                if (run->load() == 0 || !r.ShouldRun())
                    return;
                r.Deliver([&] {
                    if (self)
                        self->RefreshRow(row);
                });
                if (pause > 0)
                    QThread::msleep(static_cast<unsigned long>(pause));
            }
            // The flag goes back to 0 at the end so the next tick can start a new run.
            run->store(0);
        });
    }
    // The timer stops after one started run, or after an empty list, until StartRefreshTimer arms
    // it again.
    timer14_->stop();
    refreshTimerArmed = 0;
}

void CDaliGroupShow::ReadRowAddress(int row)
{
    GroupRowAddress a;
    a.bus = static_cast<std::uint8_t>(list->GetItemText(row, COL_BID).toInt());
    a.master = static_cast<std::uint8_t>(list->GetItemText(row, COL_MID).toInt());
    a.slave = static_cast<std::uint8_t>(list->GetItemText(row, COL_SID).toInt());
    a.resource = static_cast<std::uint8_t>(list->GetItemText(row, COL_RID).toInt());
    // The tree column holds the device level, which OpenControl passes on to the control panel.
    a.level = static_cast<std::uint8_t>(list->GetItemText(row, COL_TREE).toInt());
    SetCurrent(a);
}

void CDaliGroupShow::StartCheck()
{
    StopOne(checkWorker, checkRun, platform::WAIT_WITHOUT_LIMIT_MS);
    QPointer<CDaliGroupShow> self(this);
    checkRun.store(1);
    std::atomic<int>* run = &checkRun;
    checkWorker.Start([self, run](platform::WindowWorker::Run& r) {
        const platform::RunToken token = r.Token();
        std::vector<QPair<int, QString>> rows;  // the selected rows as the run starts
        // The selected rows and their IDs are copied as the run starts; later changes to the
        // selection do not change this run.
        r.Deliver([&] {
            if (!self)
                return;
            for (int row : self->list->GetSelectedRows())
                rows.push_back({row, self->list->GetItemText(row, COL_ID)});
        });
        for (const auto& [row, id] : rows) {
            if (!r.ShouldRun() || run->load() != 1)
                break;
            bool go = false, colour = false;
            GroupRowAddress a;
            if (!r.Deliver([&] {
                    if (!self || row >= self->list->GetItemCount())
                        return;
                    const QString type = self->list->GetItemText(row, COL_TYPE);
                    if (!IsGearRead(type))
                        return;
                    // Setting current_ to this row's address is what lets OnDeviceReply match the
                    // reply's source and update the right gear.
                    self->ReadRowAddress(row);
                    a = self->Current();
                    // Addresses above 63 are skipped.
                    if (a.slave > 63)
                        return;
                    go = true;
                    colour = type == QLatin1String("AO_DALI_COLOUR");
                }))
                break;
            if (!go)
                continue;
            // Bus 1 and master 2 give destination 0x0102, the same value OnDeviceReply compares
            // with the reply's source.
            const std::uint32_t destination = (static_cast<std::uint32_t>(a.bus) << 8) | a.master;
            {
                const std::uint8_t data[] = {a.slave, a.resource};
                SendRequest request = MakeRequest(a.bus, destination, CMD_READ_RESOURCE_VALUE, data, PURPOSE_GROUP_PANE,
                                                  g_comTimeout.load(), (id + Tr(">Read recource volue... ")).toStdString(),
                                                  KIND_VALUE_READ);
                // The command in flight is recorded before sending so OnDeviceTimeout knows
                // whether a value read timed out.
                if (self)
                    self->flightCommand_.store(CMD_READ_RESOURCE_VALUE);
                // The token is reset before sending so an earlier signal cannot end this wait; the
                // wait ends on the handlers' signal or after two reply timeouts.
                token.Reset();
                Link().Send(request);
                token.Wait(settings::TwoReplyTimeouts());
            }
            if (!colour || !r.ShouldRun())
                continue;
            // The count follows bit 1 of the features, the same rule OnDeviceReply uses to read
            // the answer.
            const std::uint8_t count = (FeaturesOf(a) & 0x02) ? 2 : 5;
            const std::uint8_t data[] = {a.slave, COLOUR_REGISTER, 0, count};
            SendRequest request = MakeRequest(a.bus, destination, CMD_READ_GEAR_REGISTERS, data, PURPOSE_GROUP_PANE,
                                              g_comTimeout.load(), (id + Tr(">Read recource colour... ")).toStdString(),
                                              KIND_COLOUR_READ);
            if (self)
                self->flightCommand_.store(CMD_READ_GEAR_REGISTERS);
            token.Reset();
            Link().Send(request);
            token.Wait(settings::TwoReplyTimeouts());
        }
    });
}

void CDaliGroupShow::OnDeviceReply(const ReplyRecord* reply)
{
    if (!reply)
        return;
    const GroupRowAddress a = Current();
    if (reply->bus >= 32 || reply->source != ((static_cast<std::uint32_t>(a.bus) << 8) | a.master)) {
        reply->HandBack();  // another controller: its own reply or the time-out ends the request
        return;
    }
    const std::uint8_t* d = reply->data;
    const int n = d ? reply->length : 0;
    // A value read must be exactly four bytes starting with REPLY_OK. Byte 1 equal to 255 reports
    // a failed resource and logs with colour 15, and bytes 2 and 3 carry the value high byte
    // first.
    if (reply->command == CMD_READ_RESOURCE_VALUE && n == 4 && d[0] == REPLY_OK) {
        const int value = d[2] * 256 + d[3];
        const QString status = d[1] == 255 ? Tr("Resource Status = Failure; ") : Tr("Resource Status=OK; ");
        // Setting the event ends the check worker's wait so it moves on to the next row.
        g_groupPaneEvent.Set();
        Log(d[1] == 255 ? 15 : 1, Tr("OK.") + status + Tr("Resource values = %1.").arg(value));
        UpdateValue(a, value);
        return;
    }
    if (reply->requestKind == KIND_COLOUR_READ && reply->command == CMD_READ_GEAR_REGISTERS && n >= 1 &&
        d[0] == REPLY_OK) {
        const std::uint8_t f = FeaturesOf(a);
        // Bits 5 to 7 of the features give the channel count.
        const int channels = (f >> 5) & 0x07;
        // A reply too short for the values it must carry is a failure like any other.
        const int needed = (f & 0x02) ? 6 : channels > 3 ? 12 : channels ? 10 : 1;
        if (a.slave < SLAVE_COUNT && n >= needed) {
            QString text;
            int level = 0;
            ResourceState* r = GearResource(a);
            if (r && (f & 0x02)) {
                const int mirek = d[4] * 256 + d[5];
                r->colourTemperature.store(mirek);
                // Mirek 250 is shown as 4000 K; mirek 0 is shown as 0 K instead of being divided.
                text = QStringLiteral("TC:%1K").arg(mirek == 0 ? 0 : 1000000 / mirek);
                level = r->level.load();
            } else if (r && channels) {
                const int red = d[4] * 256 + d[5], green = d[6] * 256 + d[7], blue = d[8] * 256 + d[9];
                // Only the low byte of each channel is stored in the model, while the log shows
                // the full 16-bit value.
                r->red.store(static_cast<std::uint8_t>(red & 0xFF));
                r->green.store(static_cast<std::uint8_t>(green & 0xFF));
                r->blue.store(static_cast<std::uint8_t>(blue & 0xFF));
                text = QStringLiteral("R:%1G:%2B:%3").arg(red).arg(green).arg(blue);
                if (channels > 3) {
                    const int white = d[10] * 256 + d[11];
                    r->white.store(static_cast<std::uint8_t>(white & 0xFF));
                    text += QStringLiteral("W:%1").arg(white);
                }
                level = r->level.load();
            }
            Log(1, Tr("OK.") + Tr("Resource colour=") + text);
            // The output list gets the gear's model level, not a colour value.
            UpdateValue(a, level);
            g_groupPaneEvent.Set();
            return;
        }
    }
    // A refused reply, an unknown reply or one too short for its values is logged as a failure,
    // and the value is set to 0.
    g_groupPaneEvent.Set();
    Log(12, Tr("Failure."));
    UpdateValue(a, 0);
}

void CDaliGroupShow::OnDeviceTimeout()
{
    // Only a timed-out value read clears the value; a timed-out colour read keeps it, and the
    // check worker is woken either way.
    if (flightCommand_.load() == CMD_READ_RESOURCE_VALUE)
        UpdateValue(Current(), 0);
    g_groupPaneEvent.Set();
}

void CDaliGroupShow::OpenControl()
{
    const int row = list->GetSelectionMark();
    if (row < 0 || row >= list->GetItemCount())
        return;
    // current_ is set to the anchor row before the panel opens.
    ReadRowAddress(row);
    const GroupRowAddress a = Current();
    if (DaliShell().OutputListExists())
        DaliShell().OpenControlPanel(a.bus, a.master, a.slave, a.resource, a.level);
}

void CDaliGroupShow::OnSelectAll()
{
    list->selectAll();
    // The current index moves to row 0 without altering the selection.
    if (list->GetItemCount() > 0)
        list->selectionModel()->setCurrentIndex(list->model()->index(0, 0), QItemSelectionModel::NoUpdate);
}

void CDaliGroupShow::StopWorkers()
{
    // Each worker is given up to two reply timeouts to stop.
    StopOne(checkWorker, checkRun, settings::TwoReplyTimeouts());
    StopOne(namesWorker, namesRun, settings::TwoReplyTimeouts());
    StopOne(refreshWorker, refreshRun, settings::TwoReplyTimeouts());
}

bool CDaliGroupShow::IsCommandEnabled(int id) const
{
    switch (id) {
    case CMD_ADD:
    case CMD_DELETE:
    case CMD_SHOW_GROUP:
        return false;
    case CMD_CONTROL: {
        const int row = list->GetSelectionMark();
        // With no anchor row Control stays enabled; RunCommand then does nothing.
        if (row < 0)
            return true;  // unchanged without an anchor row
        // Rows whose I/O ends in 'O' enable Control.
        return list->GetItemText(row, COL_IO).endsWith(QLatin1Char('O'));
    }
    default:
        return true;
    }
}

void CDaliGroupShow::RunCommand(int id)
{
    switch (id) {
    case CMD_SELECT_ALL:
        OnSelectAll();
        break;
    case CMD_CHECK:
        StartCheck();
        break;
    case CMD_CONTROL: {
        const int row = list->GetSelectionMark();
        if (row >= 0 && list->GetItemText(row, COL_IO).endsWith(QLatin1Char('O')))
            OpenControl();
        break;
    }
    default:
        // Any other id does nothing.
        break;
    }
}

QMenu* CDaliGroupShow::BuildContextMenu()
{
    return menus::BuildResourceListMenu(
        this, [this](int id) { return IsCommandEnabled(id); }, [this](int id) { RunCommand(id); });
}

bool CDaliGroupShow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Ctrl+A is handled here instead of being passed on to the list.
            if (key->key() == Qt::Key_A && (key->modifiers() & Qt::ControlModifier)) {
                OnSelectAll();
                return true;
            }
        } else if (event->type() == QEvent::ContextMenu) {
            auto* e = static_cast<QContextMenuEvent*>(event);
            QPoint at = e->globalPos();
            if (e->reason() != QContextMenuEvent::Keyboard) {
                const int anchor = list->GetSelectionMark();
                // A mouse menu over a list with no anchor row makes row 0 current so the menu's
                // commands have a row.
                if (anchor < 0 && list->GetItemCount() > 0)
                    list->setCurrentIndex(list->model()->index(0, 0));
            } else {
                // A keyboard menu gets its position computed from the list instead of the event's
                // point.
                at = menus::ContextMenuPoint(list->viewport(), menus::NO_POSITION, list);
            }
            list->setFocus();
            QMenu* menu = BuildContextMenu();
            // The menu deletes itself when it closes.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(at);
            return true;
        }
    }
    return CDockablePane::eventFilter(watched, event);
}
