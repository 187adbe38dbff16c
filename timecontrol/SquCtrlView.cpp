/*
 * Shows one row per stored controller sequence assignment and drives the controllers over the
 * device link. Reload and AppendRow keep each master's FLAG_SEQUENCE_TABLES bit in step with
 * SequenceCtrlTab. OnInitialUpdate has to run first: it registers the view as the open one,
 * registers the reply purpose and print source, and loads the rows. Delete, query and run/stop
 * commands go through one window worker. On the user-interface thread it picks each selected row
 * and stores the target in the g_sequence globals. It then sends one frame and waits on a token
 * that OnDeviceReply or OnDeviceTimeout sets. The reply handler checks the sender against
 * g_sequenceTarget, logs the result and, after a clear, removes the row.
 */
#include "timecontrol/SquCtrlView.h"

#include "common/AppSettings.h"
#include "common/controls/CommandMenu.h"
#include "common/ChineseTwin.h"
#include "common/Login.h"
#include "common/controls/XListctrl.h"
#include "common/db/Database.h"
#include "common/db/QueryHelpers.h"
#include "common/print/ListPrintPage.h"
#include "common/print/PrintRegistry.h"
#include "link/DeviceLink.h"
#include "link/LinkShell.h"
#include "link/Purposes.h"
#include "link/ReplyEvents.h"
#include "link/core/Commands.h"
#include "link/model/DeviceModel.h"
#include "platform/MessageBox.h"
#include "timecontrol/TimeShell.h"
#include "timecontrol/SquCtrlSet.h"
#include "timecontrol/TimeControlView.h"
#include "timecontrol/TimeWindowsOpen.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QRegularExpression>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

// Slot for the next run or query. StartWorker copies it when the worker starts.
std::uint8_t g_sequenceSlot = 0;
std::uint8_t g_sequenceMode = 0;
// Controller of the row in flight. OnDeviceReply accepts only frames from this bus and master.
DeviceTarget g_sequenceTarget;
// Row in flight, only a hint: RowOfId checks it against the ID and searches the list otherwise.
std::uint8_t g_sequenceRow = 0;

namespace {

// The sequences' commands: clear all (17), query all slots (19), start or stop a slot (22).
constexpr std::uint8_t CMD_CLEAR_SEQUENCES = CMD_CLEAR_TABLE;
constexpr std::uint8_t CMD_QUERY_SEQUENCES = CMD_QUERY_TABLE;
constexpr std::uint8_t CMD_RUN_SEQUENCE = CMD_OUTPUT_CONTROL;

// Background codes passed to LogToOutput: BACK_WHITE for success, BACK_YELLOW for a failure.
constexpr int BACK_WHITE = 1;
constexpr int BACK_YELLOW = 12;

using ui::Chinese;

QString Text(const char* english, const char* chinese)
{
    return ui::ChineseTwin(CSquCtrlView::tr(english), chinese);
}

struct ColumnSpec {
    const char* english;
    const char* chinese;
    int width;
};
// Entries are in column-index order. The zero-width columns hold values that code reads back, such
// as the bus, master and slot ids. AppendRow writes slot k's id at 4+2k and its table name at
// 3+2k, so slot 1 uses columns 6 and 5.
const ColumnSpec COLUMNS[SQ_COLUMNS] = {
    {"No.", "No.", 0},          {"ID", "ID", 120},         {"BD", "BD", 0},          {"GD", "GD", 0},
    {"Name", "名称", 120},      {"Sequence 1", "时序1", 120}, {"S1", "S1", 0},          {"Sequence 2", "时序2", 120},
    {"S2", "S2", 0},            {"Sequence 3", "时序3", 120}, {"S3", "S3", 0},          {"Sequence 4", "时序4", 120},
    {"S4", "S4", 0},
};

// The header picture: a small table with a clock hand.
QPixmap HeaderPicture()
{
    // 16×16 transparent pixmap: an ellipse with two lines drawn from its centre.
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(QColor(0, 0, 128));
    g.setBrush(QColor(255, 255, 224));
    g.drawEllipse(QRect(2, 2, 11, 11));
    g.drawLine(8, 8, 8, 4);
    g.drawLine(8, 8, 11, 8);
    return p;
}

// The time tree's item text of sequence table n, empty when there is none.
QString SequenceItemText(int n)
{
    CTimeControlView* pane = CTimeControlView::Current();
    // Only table numbers 1 to 200 exist. Number 0, from "S0" or a short value, gives an empty
    // name.
    if (!pane || n < 1 || n > 200 || !pane->sequenceItems[static_cast<size_t>(n)])
        return QString();
    return pane->sequenceItems[static_cast<size_t>(n)]->text(0);
}

} // namespace

namespace sequence {

int LeadingNumber(const QString& text)
{
    int n = 0, i = 0;
    // Reads at most nine leading decimal digits, so the result fits in an int. It stops at the
    // first non-digit: "12M3" gives 12, and an empty text or one starting with a letter gives 0.
    for (; i < text.size() && text[i].isDigit() && i < 9; ++i)
        n = n * 10 + text[i].digitValue();
    return n;
}

int SlotNumber(const QString& value)
{
    // Drops the first character and reads the number after it: "S3" gives 3, while "S0", "S" or an
    // empty value give 0.
    return value.size() < 2 ? 0 : LeadingNumber(value.mid(1));
}

std::vector<std::uint8_t> RunFrame(int slot, int mode)
{
    // Mode 2 (run once) adds 10 to the slot. The third byte is 2 for stop (mode 0) and 3
    // otherwise. Slot 3 gives {255,0,3,0,13,0} for mode 2, {255,0,3,0,3,0} for mode 1 and
    // {255,0,2,0,3,0} for mode 0.
    const auto value = static_cast<std::uint8_t>(mode == 2 ? slot + 10 : slot);
    return {255, 0, static_cast<std::uint8_t>(mode == 0 ? 2 : 3), 0, value, 0};
}

QString RunLogLine(const QString& id, int slot, int mode)
{
    const QString n = QString::number(slot);
    // Mode 1 is labelled as looping, mode 2 as a single run without dots, and any other mode as
    // turning the slot off.
    if (mode == 1)
        return id + Text(">ON sequence", ">开启时序") + n + Text("(Loop)...", "(循环)...");
    if (mode == 2)
        return id + Text(">ON sequence", ">开启时序") + n;
    return id + Text(">OFF sequence", ">关闭时序") + n + QStringLiteral("...");
}

DeviceTarget TargetOfId(const QString& id)
{
    // The patterns are anchored. They are tried in the order master, slave, bus, and each number
    // is cast to a byte.
    static const QRegularExpression master(QStringLiteral("^B(\\d+)M(\\d+)$"));
    static const QRegularExpression slave(QStringLiteral("^B(\\d+)M(\\d+)A(\\d+)$"));
    static const QRegularExpression bus(QStringLiteral("^B(\\d+)$"));
    auto byte = [](const QString& s) { return static_cast<std::uint8_t>(LeadingNumber(s)); };
    if (auto m = master.match(id); m.hasMatch())
        return {byte(m.captured(1)), byte(m.captured(2)), SLAVE_NONE, DEVICE_LEVEL_MASTER};
    if (auto m = slave.match(id); m.hasMatch())
        return {byte(m.captured(1)), byte(m.captured(2)), byte(m.captured(3)), DEVICE_LEVEL_SLAVE};
    if (auto m = bus.match(id); m.hasMatch())
        return {byte(m.captured(1)), DEVICE_BUS_CONTROLLER, SLAVE_NONE, DEVICE_LEVEL_BUS};
    // "B2M5" targets master 5 on bus 2, "B2M5A7" targets slave 7 beneath it, and "B2" targets that
    // bus's controller. Any other text targets all buses.
    return {TARGET_ALL_BUSES, 127, SLAVE_NONE, DEVICE_LEVEL_ALL};
}

QString QueryText(const std::uint8_t* data, int length)
{
    QString text;
    // Byte 0 holds the 'Y'. Each slot then takes three bytes: space, available, state. Length 4
    // gives one slot and length 13 gives four, and a trailing partial triple is ignored.
    const int k = (length - 1) / 3;
    for (int i = 1; i <= k; ++i) {
        text += Text("Sequence %1", "时序%1").arg(i);
        text += Text("Space %1,Available %2", "空间%1,可用%2").arg(data[3 * i - 2]).arg(data[3 * i - 1]);
        text += data[3 * i] != 0 ? Text(",State = ON; ", ",状态=开启; ") : Text(",State = OFF; ", ",状态=停止; ");
    }
    return text;
}

void SetSequenceFlag(int bus, int master, bool on)
{
    // Indices out of range are ignored, so parsed text cannot index past the model.
    if (bus < 0 || bus >= BUS_COUNT || master < 0 || master >= MASTER_COUNT)
        return;
    std::atomic<std::uint8_t>& flags = g_deviceModel.buses[bus].masters[master].flags;
    if (on)
        flags.fetch_or(FLAG_SEQUENCE_TABLES);
    else
        flags.fetch_and(static_cast<std::uint8_t>(~FLAG_SEQUENCE_TABLES));
}

// The split of rows across printed pages is left to listprint.
QVector<int> PrintRowsOfPage(int page, int itemCount) { return listprint::RowsOfPage(page, itemCount); }

} // namespace sequence

CSquCtrlView::CSquCtrlView(QWidget* parent)
    : QWidget(parent), worker_(this, {"SequenceView", &g_sequenceViewEvent, true, [] { return 2 * settings::ReplyTimeout(); }})
{
    setObjectName(QStringLiteral("sequenceView"));
    list = new CXListctrl(this);
    list->setObjectName(QStringLiteral("list%1").arg(SEQUENCE_LIST_ID));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list);
    // The filter on the list handles Ctrl+A, and the filter on its viewport handles double-clicks.
    list->installEventFilter(this);
    // A double-click anywhere on the list runs Add, on a row or below the rows.
    list->viewport()->installEventFilter(this);
    list->setContextMenuPolicy(Qt::NoContextMenu);  // the view's own handler opens the menu
}

CSquCtrlView::~CSquCtrlView()
{
    // The worker's closing stop (2 T) comes with the worker member.
    if (TimeWindowsOpen().sequenceView == this) {
        TimeWindowsOpen().sequenceView = nullptr;
        UnregisterPrintSource(PRINT_VIEW_SEQUENCE);
    }
}

std::function<void(CSquCtrlView*)>& CSquCtrlView::SlotDialogRunner()
{
    // A static, replaceable function. Its default shows the add dialog modally. OnAddSequence
    // calls it only when it is non-empty.
    static std::function<void(CSquCtrlView*)> runner = [](CSquCtrlView* view) {
        CSquCtrlSet dialog(view);
        dialog.DoModal();
    };
    return runner;
}

void CSquCtrlView::OnInitialUpdate()
{
    TimeWindowsOpen().sequenceView = this;
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->SetFullRowSelect(true);
    list->SetShowSelectionAlways(true);
    list->setShowGrid(true);
    list->EnableToolTips(true);
    // Columns are inserted only once, even if OnInitialUpdate runs again.
    if (list->GetColumnCount() == 0)
        InitColumns();
    // The callbacks hold a QPointer, so a reply or time-out arriving after the view is destroyed
    // does nothing.
    QPointer<CSquCtrlView> self(this);
    replyRegistration_ = Link().RegisterPurpose(
        PURPOSE_SEQUENCE_VIEW,
        [self](ReplyRecord* reply) {
            if (self)
                self->OnDeviceReply(reply);
        },
        [self] {
            if (self)
                self->OnDeviceTimeout();
        });
    CSquCtrlView* view = this;
    // After another view takes its place, the print source yields nothing for this view.
    RegisterPrintSource(PRINT_VIEW_SEQUENCE, [view]() -> std::optional<PrintSource> {
        if (TimeWindowsOpen().sequenceView != view)
            return std::nullopt;
        return PrintSource{view->list, PrintSequences};
    });
    Reload();
}

void CSquCtrlView::InitColumns()
{
    const QIcon picture(HeaderPicture());
    for (int c = 0; c < SQ_COLUMNS; ++c) {
        list->InsertColumn(c, QString::fromUtf8(Chinese() ? COLUMNS[c].chinese : COLUMNS[c].english),
                           CXListctrl::LVCFMT_CENTER, COLUMNS[c].width);
        list->SetHeaderIcon(c, picture);
    }
}

void CSquCtrlView::Reload()
{
    // Every master's sequence bit is cleared first. AppendRow sets it again for each stored row,
    // so the flags match the table exactly.
    for (BusState& bus : g_deviceModel.buses)
        for (MasterState& master : bus.masters)
            master.flags.fetch_and(static_cast<std::uint8_t>(~FLAG_SEQUENCE_TABLES));
    list->setUpdatesEnabled(false);
    list->DeleteAllItems();
    db::Recordset rs;
    // Rows come sorted by bus and then master. If opening fails, the list is left empty.
    if (rs.Open(QStringLiteral("SELECT * FROM SequenceCtrlTab ORDER BY BusId ,MasterId"))) {
        for (; !rs.IsEOF(); rs.MoveNext()) {
            SequenceRow row;
            row.ctrId = rs.GetString("CtrId");
            row.bus = rs.GetString("BusId");
            row.master = rs.GetString("MasterId");
            for (int k = 0; k < SEQUENCE_SLOTS; ++k)
                row.sets[k] = rs.GetString(QStringLiteral("S%1Set").arg(k + 1));
            AppendRow(row);
        }
    }
    list->setUpdatesEnabled(true);
    list->viewport()->update();
}

int CSquCtrlView::AppendRow(const SequenceRow& row)
{
    // The new row goes at the end, and its number column shows its index at insertion.
    const int r = list->GetItemCount();
    list->InsertItem(r, QString::number(r));
    list->SetItemText(r, SQ_ID, row.ctrId);
    list->SetItemText(r, SQ_BUS, row.bus);
    list->SetItemText(r, SQ_MASTER, row.master);
    const int bus = sequence::LeadingNumber(row.bus);
    const int master = sequence::LeadingNumber(row.master);
    // The bus and master text is parsed with LeadingNumber. Values out of range set no flag and
    // get an empty name.
    const bool inRange = bus >= 0 && bus < BUS_COUNT && master >= 0 && master < MASTER_COUNT;
    if (inRange)
        sequence::SetSequenceFlag(bus, master, true);
    // The name: the name store's text before its first "#"; none without a "#".
    const QString text = inRange ? MasterItemText(bus, master) : QString();
    const int hash = text.indexOf(QLatin1Char('#'));
    // For example, "Pump#M5" gives "Pump".
    list->SetItemText(r, SQ_NAME, hash >= 0 ? text.left(hash) : QString());
    for (int k = 1; k <= SEQUENCE_SLOTS; ++k) {
        const QString& value = row.sets[k - 1];
        list->SetItemText(r, 4 + 2 * k, value);
        list->SetItemText(r, 3 + 2 * k, SequenceItemText(sequence::SlotNumber(value)));
    }
    return r;
}

// ---- commands

void CSquCtrlView::OnUpdateAddSequence(CCmdUI& ui) const
{
    // Adding is enabled only for userRights 0.
    ui.Enable(Login().userRights == 0);
}

void CSquCtrlView::OnUpdateDeleteSequence(CCmdUI& ui) const
{
    // Deleting also needs at least one row.
    ui.Enable(list->GetItemCount() > 0 && Login().userRights == 0);
}

void CSquCtrlView::OnAddSequence()
{
    // Administrator check through the rights module. Delete uses the time shell's check instead.
    if (!rights::CheckAdministrator())
        return;
    if (SlotDialogRunner())
        SlotDialogRunner()(this);
}

void CSquCtrlView::OnDeleteSequence()
{
    if (!TimeShell().CheckAdministrator())
        return;
    if (list->GetItemCount() == 0)
        return;
    if (platform::ShowMessageBox(Text("Are you sure to delete?", "确定要删除吗?"), std::nullopt,
                                 platform::MbIcon::Warning, platform::MbButtons::YesNo) != platform::MbAnswer::Yes)
        return;
    // Yes clears the selected controllers through the worker, and rows go only as each controller
    // confirms. No removes the selected rows from the database and list only.
    if (platform::ShowMessageBox(Text("Also delete the sequence information in the controller?",
                                      "同时删除控制器中的时序信息吗?"),
                                 std::nullopt, platform::MbIcon::Warning,
                                 platform::MbButtons::YesNo) == platform::MbAnswer::Yes) {
        StartWorker(Work::Clear);
        return;
    }
    // The selected rows go at once: all their table rows in one transaction, then the rows
    // and flags; a provider error changes nothing.
    const QVector<int> rows = list->GetSelectedRows();
    if (rows.isEmpty())
        return;
    {
        db::Transaction tx;
        for (int row : rows)
            if (!projectdb::ExecuteSql(QStringLiteral("DELETE FROM SequenceCtrlTab WHERE CtrId=?"),
                                       {list->GetItemText(row, SQ_ID)}))
                return;  // rolled back
        if (!tx.Commit())
            return;
    }
    list->setUpdatesEnabled(false);
    // Deletes from the back of the selection, so that indices still waiting to be deleted stay
    // valid while the selection lists rows in ascending order.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        sequence::SetSequenceFlag(sequence::LeadingNumber(list->GetItemText(*it, SQ_BUS)),
                                  sequence::LeadingNumber(list->GetItemText(*it, SQ_MASTER)), false);
        list->DeleteItem(*it);
    }
    list->setUpdatesEnabled(true);
    list->viewport()->update();
}

void CSquCtrlView::OnQuery()
{
    // Slot 0 is sent as the query data and asks for every slot.
    g_sequenceSlot = 0;
    StartWorker(Work::Query);
}

void CSquCtrlView::OnRun(int slot, int mode)
{
    // Stored in the globals because StartWorker reads the slot and mode from there.
    g_sequenceSlot = static_cast<std::uint8_t>(slot);
    g_sequenceMode = static_cast<std::uint8_t>(mode);
    StartWorker(Work::Run);
}

void CSquCtrlView::OnSelectAll()
{
    list->selectAll();
    if (list->GetItemCount() > 0)
        list->selectionModel()->setCurrentIndex(list->model()->index(0, 0), QItemSelectionModel::NoUpdate);
}

// ---- the workers

void CSquCtrlView::SetTargetFromRow(int row)
{
    // Sets the globals that OnDeviceReply uses to match the sender and to find the row to delete
    // after a clear.
    g_sequenceRow = static_cast<std::uint8_t>(row);
    targetId_ = list->GetItemText(row, SQ_ID);
    g_sequenceTarget = sequence::TargetOfId(targetId_);
}

int CSquCtrlView::RowOfId(const QString& id, int preferred) const
{
    // The preferred row is used only if it still holds the ID. Otherwise the first row with that
    // ID is used, or -1 when none has it.
    if (preferred >= 0 && preferred < list->GetItemCount() && list->GetItemText(preferred, SQ_ID) == id)
        return preferred;
    for (int r = 0; r < list->GetItemCount(); ++r)
        if (list->GetItemText(r, SQ_ID) == id)
            return r;
    return -1;
}

void CSquCtrlView::Deselect(int row)
{
    // Clear relies on this: a deselected row is not picked again, so the next pass takes the next
    // selected row.
    QItemSelectionModel* sel = list->selectionModel();
    sel->select(list->model()->index(row, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    if (sel->currentIndex().row() == row)
        sel->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void CSquCtrlView::StartWorker(Work work)
{
    // A worker still going is stopped first (at most 30 s, the user interface served).
    worker_.Stop(platform::WAIT_WITHOUT_LIMIT_MS);
    // Slot and mode are copied after the old worker has stopped, so the new run keeps them even if
    // the globals change later.
    const int slot = g_sequenceSlot;
    const int mode = g_sequenceMode;
    QPointer<CSquCtrlView> self(this);
    worker_.Start([self, work, slot, mode](platform::WindowWorker::Run& run) {
        const platform::RunToken token = run.Token();
        int remaining = 1;
        // Run and Query take the count of selected rows once. Clear keeps remaining at 1 and ends
        // when no selected row is left.
        if (work != Work::Clear)
            run.Deliver([&] { remaining = self ? static_cast<int>(self->list->GetSelectedRows().size()) : 0; });
        int last = -1;
        while (remaining > 0 && run.ShouldRun()) {
            // One call on the user-interface thread takes the row, its ID and the target.
            bool go = false;
            QString id;
            DeviceTarget target;
            run.Deliver([&] {
                if (!self)
                    return;
                int row = -1;
                for (int r : self->list->GetSelectedRows())
                    if (work == Work::Clear || r > last) {
                        row = r;
                        break;
                    }
                if (row < 0)
                    return;
                if (work == Work::Clear)
                    self->Deselect(row);
                self->SetTargetFromRow(row);
                last = row;
                id = self->targetId_;
                target = g_sequenceTarget;
                go = true;
            });
            if (!go)
                break;
            std::vector<std::uint8_t> data;
            std::uint8_t command = 0;
            QString line;
            switch (work) {
            case Work::Run:
                command = CMD_RUN_SEQUENCE;
                data = sequence::RunFrame(slot, mode);
                line = sequence::RunLogLine(id, slot, mode);
                break;
            case Work::Query:
                command = CMD_QUERY_SEQUENCES;
                data = {static_cast<std::uint8_t>(slot)};
                line = id + Text(">Query sequence table status", ">查询时序表状态") + QStringLiteral("...");
                break;
            case Work::Clear:
                command = CMD_CLEAR_SEQUENCES;
                data = {0};
                line = id + Text(">Clear all sequence ...", ">清除所有时序...");
                break;
            }
            // Bus in the high byte and master in the low byte: bus 2, master 5 gives 0x0205.
            // OnDeviceReply builds the same value.
            const std::uint32_t destination = (static_cast<std::uint32_t>(target.bus) << 8) | target.master;
            // The reset comes before sending, so a Set left from the previous row cannot end this
            // wait. The wait lasts at most twice the reply timeout and ends early when the reply
            // or time-out sets the token. A failed send skips the wait.
            token.Reset();
            if (Link().Send(MakeRequest(target.bus, destination, command, data, PURPOSE_SEQUENCE_VIEW, settings::ReplyTimeout(),
                                        line.toStdString())))
                token.Wait(2 * settings::ReplyTimeout());
            if (work != Work::Clear)
                --remaining;
        }
    });
}

void CSquCtrlView::StopWorker()
{
    worker_.Stop(2 * settings::ReplyTimeout());
}

// ---- replies

void CSquCtrlView::OnDeviceReply(ReplyRecord* reply)
{
    if (!reply)
        return;
    const std::uint32_t from = (static_cast<std::uint32_t>(g_sequenceTarget.bus) << 8) | g_sequenceTarget.master;
    if (reply->bus >= BUS_COUNT || reply->source != from) {
        reply->HandBack();  // another controller's frame: its own reply or the time-out ends the row
        return;
    }
    // Success means the first data byte is 'Y'. Each command then needs its own reply length.
    const bool yes = reply->length >= 1 && reply->data && reply->data[0] == 'Y';
    QString text;
    int back = BACK_WHITE;
    if (reply->command == CMD_RUN_SEQUENCE && yes) {
        text = QStringLiteral("OK.");
    } else if (reply->command == CMD_CLEAR_SEQUENCES && yes && reply->length == 2) {
        // Only the row that still holds the cleared controller goes, wherever it now stands.
        const int row = RowOfId(targetId_, g_sequenceRow);
        // The database row is deleted without a transaction, and the list row and flag go only if
        // that delete succeeds. The log still says OK, giving the maximum from byte 1.
        if (row >= 0 && projectdb::ExecuteSql(QStringLiteral("DELETE FROM SequenceCtrlTab WHERE CtrId=?"), {targetId_})) {
            sequence::SetSequenceFlag(sequence::LeadingNumber(list->GetItemText(row, SQ_BUS)),
                                      sequence::LeadingNumber(list->GetItemText(row, SQ_MASTER)), false);
            list->DeleteItem(row);
        }
        text = QStringLiteral("OK.") + Text(" The maximum=%1.", " 最大值=%1.").arg(reply->data[1]);
    } else if (reply->command == CMD_QUERY_SEQUENCES && yes && reply->length >= 4) {
        text = QStringLiteral("OK.") + sequence::QueryText(reply->data, reply->length);
    } else {
        text = QStringLiteral("Failure.");
        back = BACK_YELLOW;
    }
    // Every accepted reply, success or failure, wakes the worker for the next row.
    worker_.Token().Set();
    LogToOutput(back, text);
}

void CSquCtrlView::OnDeviceTimeout()
{
    // A time-out only wakes the worker and logs nothing.
    worker_.Token().Set();
}

// ---- the menu

QMenu* CSquCtrlView::BuildContextMenu()
{
    using menus::UpdateRule;
    QMenu* menu = menus::BuildMenu(
        this, Chinese() ? QStringLiteral("menu467") : QStringLiteral("menu492"),
        {{ID_SEQUENCE_ADD, Text("Add...", "添加..."), UpdateRule(this, ID_SEQUENCE_ADD, &CSquCtrlView::OnUpdateAddSequence),
          [this] { OnAddSequence(); }},
         {ID_SEQUENCE_DELETE, Text("Delete", "删除"),
          UpdateRule(this, ID_SEQUENCE_DELETE, &CSquCtrlView::OnUpdateDeleteSequence), [this] { OnDeleteSequence(); }},
         menus::Separator(),
         {ID_SEQUENCE_QUERY, Text("Check Sequence Control", "查询时序控制"), {}, [this] { OnQuery(); }}});
    // The slots' submenus: mode 1 loops, 2 runs once, 0 stops.
    auto slotCommands = [this](int firstId, const int* ids, const char* english, const char* chinese, int mode) {
        std::vector<menus::Command> commands;
        for (int k = 1; k <= SEQUENCE_SLOTS; ++k)
            commands.push_back({ids ? ids[k - 1] : firstId + k - 1, Text(english, chinese).arg(k), {},
                                [this, k, mode] { OnRun(k, mode); }});
        return commands;
    };
    QMenu* on = menu->addMenu(Text("Turn On Sequence", "开启时序"));
    on->setObjectName(QStringLiteral("turnOnSequence"));
    menus::AddCommands(on, slotCommands(ID_SEQUENCE_LOOP1, nullptr, "(Loop)Sequence %1", "(循环)时序%1", 1));
    on->addSeparator();
    // The run-once ids come from this array rather than from a consecutive range.
    const int once[SEQUENCE_SLOTS] = {ID_SEQUENCE_ONCE1, 33037, 33038, 33039};
    menus::AddCommands(on, slotCommands(0, once, "Sequence %1", "时序%1", 2));
    QMenu* off = menu->addMenu(Text("Turn Off Sequence", "关闭时序"));
    off->setObjectName(QStringLiteral("turnOffSequence"));
    menus::AddCommands(off, slotCommands(ID_SEQUENCE_STOP1, nullptr, "Sequence %1", "时序%1", 0));
    return menu;
}

void CSquCtrlView::OnContextMenu(const QPoint& globalPos, bool byMouse)
{
    if (byMouse && list->GetItemCount() > 0) {
        // When opened by mouse, the selection-mark row is added to the selection, or row 0 when
        // there is no mark. The menu therefore always acts on at least one row.
        const int mark = list->GetSelectionMark();
        const int row = mark >= 0 && mark < list->GetItemCount() ? mark : 0;
        list->selectionModel()->select(list->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    list->setFocus();
    activateWindow();
    menus::ExecMenu(BuildContextMenu(), globalPos);
}

void CSquCtrlView::contextMenuEvent(QContextMenuEvent* event)
{
    // Events outside the list's geometry are ignored.
    if (!list->geometry().contains(event->pos()))
        return;
    OnContextMenu(event->globalPos(), event->reason() == QContextMenuEvent::Mouse);
    event->accept();
}

bool CSquCtrlView::eventFilter(QObject* watched, QEvent* event)
{
    // A left double-click anywhere on the viewport opens Add and is consumed.
    if (event->type() == QEvent::MouseButtonDblClick && watched == list->viewport() &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        OnAddSequence();
        return true;
    }
    if (watched == list && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Ctrl+A on the list selects all rows through OnSelectAll and is consumed.
        if (key->key() == Qt::Key_A && (key->modifiers() & Qt::ControlModifier)) {
            OnSelectAll();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
