/*
 * Loads the selected table's entries into the list and fills each row's Name cell on a background
 * worker. LoadEntries stops any running name refresh and clears the list. It then reads every
 * record into memory, appends the rows in one batch and arms the single-shot timer 21, whose
 * timeout calls StartNameRefresh. StartNameRefresh copies each row's key columns on the calling
 * thread and hands them to the worker, which delivers one name per row. Add, edit and insert
 * commands write g_timeEntryRequest and call the replaceable editor runner; timer 22 reloads the
 * list when the editor asks for it.
 */
#include "timecontrol/TimeListTab.h"

#include "common/AppSettings.h"
#include "common/controls/CommandMenu.h"
#include "common/ChineseTwin.h"
#include "common/Login.h"
#include "common/controls/XListctrl.h"
#include "common/db/Database.h"
#include "common/db/QueryHelpers.h"
#include "common/print/PrintRegistry.h"
#include "platform/MessageBox.h"
#include "timecontrol/AddTime.h"
#include "timecontrol/TimeControlView.h"
#include "timecontrol/TimeTables.h"
#include "timecontrol/TimeWindowsOpen.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

// RunEntryEditor writes text and purpose here just before it calls the runner, so the editor sees
// the request of the command that opened it.
DialogRequest g_timeEntryRequest;
// LoadEntries sets it from the pane's selection. ReloadIfTableChanged compares against it, and
// SaveEntries and the insert rule use it, so all of them work on the table the list was last
// loaded from.
QString g_timeListTableId;

// LoadEntries and StartNameRefresh pass this to StopNameRefresh before they touch the rows.
int CTimeListTab::reloadStopWaitMs = platform::WAIT_WITHOUT_LIMIT_MS;

namespace {

using ui::Chinese;
using rights::IsAdministrator;

// Columns of width 0 are still inserted; they hold the ids that StartNameRefresh, SaveEntries and
// OnDeleteEntries read back as text.
struct Column {
    const char* english;
    const char* chinese;
    int width;
    int format;
};
// The order must match the cells LoadEntries builds: first an empty Name, then the 13 FIELDS in
// order, then the three colour cells. That gives 17 entries.
const Column COLUMNS[timetables::ENTRY_COLUMNS] = {
    {"Name", "名称", 200, CXListctrl::LVCFMT_LEFT},      {"ID", "ID", 100, CXListctrl::LVCFMT_LEFT},
    {"Time", "时间", 100, CXListctrl::LVCFMT_LEFT},      {"TreeId", "TreeId", 0, CXListctrl::LVCFMT_LEFT},
    {"Action", "执行动作", 200, CXListctrl::LVCFMT_LEFT}, {"TId", "TId", 0, CXListctrl::LVCFMT_LEFT},
    {"BId", "BId", 0, CXListctrl::LVCFMT_LEFT},          {"MId", "MId", 0, CXListctrl::LVCFMT_LEFT},
    {"SId", "SId", 0, CXListctrl::LVCFMT_LEFT},          {"RId", "RId", 0, CXListctrl::LVCFMT_LEFT},
    {"CId", "CId", 0, CXListctrl::LVCFMT_LEFT},          {"VId", "VId", 0, CXListctrl::LVCFMT_LEFT},
    {"Value", "值", 200, CXListctrl::LVCFMT_CENTER},     {"No.", "No.", 0, CXListctrl::LVCFMT_LEFT},
    {"Colour", "颜色", 300, CXListctrl::LVCFMT_CENTER},  {"ColourV", "ColourV", 0, CXListctrl::LVCFMT_LEFT},
    {"ColourC", "ColourC", 0, CXListctrl::LVCFMT_LEFT},
};

// What the refresh needs of one row, read on the user-interface thread when it starts.
struct NameKey {
    // The TreeId cell; in StartNameRefresh it picks which address levels are passed to the lookup.
    int tree;
    // Parsed from the cell text with DecimalValue, then narrowed to a byte.
    std::uint8_t bus, master, slave, resource;
};

} // namespace

// Function-local static, so every tab shares one runner; a test that assigns it changes it for all
// of them.
std::function<void()>& CTimeListTab::EntryEditorRunner()
{
    static std::function<void()> runner = [] {
        CAddTime editor;
        editor.exec();
    };
    return runner;
}

// Returned by reference so it can be reassigned. StartNameRefresh copies it before starting the
// worker, so a new lookup applies from the next refresh on.
CTimeListTab::NameLookup& CTimeListTab::ResourceNameLookup()
{
    static NameLookup lookup = [](std::uint8_t bus, std::uint8_t master, std::uint8_t slave, std::uint8_t resource) {
        return projectdb::GetResourceName(bus, master, slave, resource);
    };
    return lookup;
}

// Copied when a refresh starts and called on the worker after its loop ends, whether the loop
// finished or was stopped. It is not called when the list is empty, because no worker starts then.
std::function<void()>& CTimeListTab::NameRefreshEnded()
{
    static std::function<void()> ended;
    return ended;
}

// The worker's last option computes twice g_comTimeout, reading the atomic each time it is called.
CTimeListTab::CTimeListTab(QWidget* parent)
    : QWidget(parent),
      refreshTimer_(new QTimer(this)),
      reloadTimer_(new QTimer(this)),
      nameRefresh_(this, platform::WindowWorker::Options{
                             "timeListNames", nullptr, false, [] { return 2 * g_comTimeout.load(); }})
{
    setObjectName(QStringLiteral("timeListTab"));
    list = new CXListctrl(this);
    list->setObjectName(QStringLiteral("list%1").arg(TIME_LIST_CONTROL_ID));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list);
    refreshTimer_->setObjectName(QStringLiteral("timer21"));
    // Single-shot, so each restart by LoadEntries moves the refresh later. Several quick loads
    // lead to one refresh after the last of them.
    refreshTimer_->setSingleShot(true);
    connect(refreshTimer_, &QTimer::timeout, this, [this] { StartNameRefresh(); });
    reloadTimer_->setObjectName(QStringLiteral("timer22"));
    reloadTimer_->setSingleShot(true);
    // The reload runs on the UI thread when the timer fires, not inside the editor that started
    // it.
    connect(reloadTimer_, &QTimer::timeout, this, [this] {
        LoadEntries();
        list->viewport()->update();
    });
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // A mouse request passes true, so OnContextMenu selects a row before the menu's enable rules
    // are checked.
    connect(list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { OnContextMenu(list->viewport()->mapToGlobal(pos), true); });
    // The filter on the viewport is what turns a double click into Add; see eventFilter.
    list->viewport()->installEventFilter(this);
}

// The slot is cleared only while it still names this tab, so a newer tab's registration and print
// source survive this one's destruction.
CTimeListTab::~CTimeListTab()
{
    // The refresh is stopped by the worker's closing stop (2 T) as the worker goes.
    if (TimeWindowsOpen().timeListTab == this) {
        TimeWindowsOpen().timeListTab = nullptr;
        UnregisterPrintSource(PRINT_VIEW_TIME_LIST);
    }
}

void CTimeListTab::OnInitialUpdate()
{
    TimeWindowsOpen().timeListTab = this;
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->SetFullRowSelect(true);
    list->setShowGrid(true);
    // Columns are inserted only into an empty header, so calling OnInitialUpdate again does not
    // duplicate them.
    if (list->GetColumnCount() == 0) {
        for (int c = 0; c < timetables::ENTRY_COLUMNS; ++c) {
            const Column& col = COLUMNS[c];
            list->InsertColumn(c, QString::fromUtf8(Chinese() ? col.chinese : col.english), col.format, col.width);
        }
        list->FitColumnsToView();  // the colours in view beside the names
    }
    loading = 0;
    CTimeListTab* view = this;
    // The print source holds a raw pointer but checks the registry first. The destructor clears
    // that entry, so after destruction the source yields nullopt instead of a freed list.
    RegisterPrintSource(PRINT_VIEW_TIME_LIST, [view]() -> std::optional<PrintSource> {
        if (TimeWindowsOpen().timeListTab != view)
            return std::nullopt;
        return PrintSource{view->list, PrintTimeListPage};
    });
}

void CTimeListTab::ReloadIfTableChanged()
{
    CTimeControlView* pane = CTimeControlView::Current();
    // Without a pane the id is empty; if the list was also loaded with an empty id, nothing is
    // reloaded.
    const QString id = pane ? pane->GetSelectedTableId() : QString();
    if (id.compare(g_timeListTableId, Qt::CaseSensitive) == 0)
        return;
    LoadEntries();
    list->setUpdatesEnabled(true);
    list->viewport()->update();
}

void CTimeListTab::StopNameRefresh(int waitMs)
{
    nameRefresh_.Stop(waitMs);
}

void CTimeListTab::LoadEntries()
{
    list->setUpdatesEnabled(false);
    // Marks the tab busy for IsBusy until the load ends.
    loading = 1;
    // Cancels a pending refresh of the old rows before they are cleared.
    refreshTimer_->stop();
    // Waits for the worker before DeleteAllItems, so it is no longer working through keys of rows
    // that are about to change.
    StopNameRefresh(reloadStopWaitMs);
    list->DeleteAllItems();
    CTimeControlView* pane = CTimeControlView::Current();
    g_timeListTableId = pane ? pane->GetSelectedTableId() : QString();

    db::Recordset rs;
    // The table id is bound as a parameter. If Open fails, the list stays empty but timer 21 is
    // still armed; the refresh then sees no rows and does nothing.
    if (rs.Open(timetables::EntryQuery(g_timeListTableId), {g_timeListTableId})) {
        // These fill columns 1 to 13 in this order. A field the recordset lacks gets index -1, and
        // field() then gives an empty cell for it.
        static const char* const FIELDS[] = {"CtrlId", "TimeClock", "TreeId", "ActionStr", "TimeClockId",
                                             "BusId",  "MasterId",  "SlaveId", "RescourId", "ActionId",
                                             "ValueId", "ValueStr", "ID"};
        std::vector<int> fields;
        for (const char* f : FIELDS)
            fields.push_back(rs.FieldIndex(f));
        auto field = [&rs](int index) { return index >= 0 ? rs.GetString(index) : QString(); };
        const int actionField = rs.FieldIndex("ActionId"), colourField = rs.FieldIndex("ColourStr"),
                  colourValueField = rs.FieldIndex("ColourValue"), colourModeField = rs.FieldIndex("ColourMode");
        // All rows are made first and appended in one step; the colour cells follow.
        std::vector<QStringList> rows;
        std::vector<timetables::ColourCell> colours;
        // RecordCount is only a capacity hint; the loop itself runs until IsEOF.
        rows.reserve(static_cast<size_t>(rs.RecordCount()));
        colours.reserve(static_cast<size_t>(rs.RecordCount()));
        for (; !rs.IsEOF(); rs.MoveNext()) {
            QStringList cells;
            cells.reserve(timetables::ENTRY_COLUMNS);
            // Name starts empty; StartNameRefresh fills it later.
            cells << QString();
            for (int index : fields)
                cells << field(index);
            // A missing ActionId column counts as action 0, which takes the plain branch below.
            const int action = actionField >= 0 ? static_cast<int>(rs.GetInt(actionField)) : 0;
            const QString colourText = field(colourField);
            const QString colourValue = field(colourValueField);
            // TC keeps colour text and value with mode "0". RGBW takes its mode from ColourMode.
            // Any other action gets empty text, value "0" and mode "0".
            if (action == timetables::ACTION_TC)
                cells << colourText << colourValue << QStringLiteral("0");
            else if (action == timetables::ACTION_RGBW)
                cells << colourText << colourValue << field(colourModeField);
            else
                cells << QString() << QStringLiteral("0") << QStringLiteral("0");
            colours.push_back(timetables::ColourCellOf(action, colourText, db::DecimalValue(colourValue)));
            rows.push_back(std::move(cells));
        }
        // Held until the function returns, so the appended rows and their colour cells reach the
        // view together.
        const XListRowBatch batch(list);  // the rows and their colour cells reach the view together
        // A negative result makes the loop below skip every colour cell.
        const int first = list->AppendItems(rows);
        for (size_t i = 0; first >= 0 && i < colours.size(); ++i) {
            const timetables::ColourCell& cell = colours[i];
            if (cell.defaultColours)
                continue;  // the default colours a new row has
            // Rows are appended in read order, so colour i belongs to row first + i; with first
            // 10, colour 2 goes to row 12.
            const int r = first + static_cast<int>(i);
            list->SetItemTextColour(r, timetables::COL_COLOUR, nullptr, cell.textColour, cell.backColour);
        }
    }
    list->setUpdatesEnabled(true);
    loading = 0;
    // 50 ms after the load, timer 21 starts the name refresh.
    refreshTimer_->start(50);
}

void CTimeListTab::StartNameRefresh()
{
    refreshTimer_->stop();
    // The previous refresh is stopped first, so only one worker writes names at a time.
    StopNameRefresh(reloadStopWaitMs);
    const int rows = list->GetItemCount();
    if (rows == 0)
        return;
    std::vector<NameKey> keys;
    keys.reserve(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        // Each key is read here, on the caller's thread, because the worker never touches the
        // list.
        auto num = [&](int c) { return static_cast<std::uint8_t>(db::DecimalValue(list->GetItemText(r, c))); };
        keys.push_back({static_cast<int>(db::DecimalValue(list->GetItemText(r, timetables::COL_TREE))),
                        num(timetables::COL_BUS), num(timetables::COL_MASTER), num(timetables::COL_SLAVE),
                        num(timetables::COL_RESOURCE)});
    }
    // Copies are taken so the worker does not read the statics while they may be reassigned.
    const NameLookup lookup = ResourceNameLookup();
    const std::function<void()> ended = NameRefreshEnded();
    // A guarded pointer lets each delivery find out whether the tab has been destroyed.
    QPointer<CTimeListTab> self(this);
    nameRefresh_.Start([keys = std::move(keys), lookup, ended, self](platform::WindowWorker::Run& run) {
        // ShouldRun is checked before each row, so a stop takes effect between two lookups.
        for (size_t r = 0; r < keys.size() && run.ShouldRun(); ++r) {
            const NameKey& k = keys[r];
            QString name;
            // Unused levels get the fixed numbers 32 and 64. For example, tree 2 with bus 1,
            // master 3 and resource 5 calls lookup(1, 3, 64, 5).
            switch (k.tree) {
            case 1: name = lookup(k.bus, 32, 64, k.resource); break;
            case 2: name = lookup(k.bus, k.master, 64, k.resource); break;
            case 3: name = lookup(k.bus, k.master, k.slave, k.resource); break;
            default: continue;  // no device level: the Name cell stays empty
            }
            const int row = static_cast<int>(r);
            run.Deliver([self, row, name] {
                // Checks that the tab still exists and that the row is still inside the list,
                // since the list may have been reloaded or cleared in the meantime.
                if (self && row < self->list->GetItemCount())
                    self->list->SetItemText(row, timetables::COL_NAME, name);
            });
        }
        if (ended)
            ended();
    });
}

void CTimeListTab::StartReloadTimer(int ms) { reloadTimer_->start(ms); }

bool CTimeListTab::SaveEntries()
{
    std::vector<timetables::EntryCells> rows;
    // Every column of every row is read as text, hidden ones included, in list order; that order
    // is the order written back.
    for (int r = 0; r < list->GetItemCount(); ++r) {
        timetables::EntryCells cells;
        for (int c = 0; c < timetables::ENTRY_COLUMNS; ++c)
            cells << list->GetItemText(r, c);
        rows.push_back(cells);
    }
    return timetables::SaveEntries(g_timeListTableId, rows);
}

// ---- commands

int CTimeListTab::AnchorRow() const
{
    // The selection mark counts only when it is inside the list; otherwise the result is -1.
    const int mark = list->GetSelectionMark();
    return mark >= 0 && mark < list->GetItemCount() ? mark : -1;
}

void CTimeListTab::OnUpdateAddEntry(CCmdUI& ui) const { ui.Enable(IsAdministrator()); }

void CTimeListTab::OnUpdateDeleteEntries(CCmdUI& ui) const
{
    ui.Enable(IsAdministrator() && list->GetItemCount() > 0);
}

void CTimeListTab::OnUpdateEditEntry(CCmdUI& ui) const
{
    ui.Enable(IsAdministrator() && list->GetSelectedRows().size() == 1);
}

void CTimeListTab::OnUpdateInsertEntry(CCmdUI& ui) const
{
    // Insert needs exactly one selected row and a table id that IsSequenceId accepts.
    ui.Enable(IsAdministrator() && list->GetSelectedRows().size() == 1 && timetables::IsSequenceId(g_timeListTableId));
}

void CTimeListTab::RunEntryEditor(const QString& text, int purpose)
{
    g_timeEntryRequest.text = text;
    g_timeEntryRequest.purpose = purpose;
    // An empty runner leaves the request set but opens nothing.
    if (EntryEditorRunner())
        EntryEditorRunner()();
}

void CTimeListTab::OnAddEntry()
{
    // CheckAdministrator handles the refusal; the other commands reach it by calling OnAddEntry.
    if (!rights::CheckAdministrator())
        return;
    // Purpose -1 marks an add, which has no row.
    RunEntryEditor(QStringLiteral("Add"), -1);
}

void CTimeListTab::OnEditEntry()
{
    CCmdUI rule(ID_TIME_ENTRY_EDIT);
    // The command applies the same enable rule as the menu, so invoking it another way cannot
    // bypass that rule.
    OnUpdateEditEntry(rule);
    if (!IsAdministrator()) {
        OnAddEntry();  // the refusal
        return;
    }
    const int anchor = AnchorRow();
    // The rule asks for one selected row, but the row edited is the selection mark, which can
    // differ from the selected row.
    if (!rule.enabled || anchor < 0)
        return;
    RunEntryEditor(QStringLiteral("Edit"), anchor);
}

void CTimeListTab::OnInsertEntry()
{
    CCmdUI rule(ID_TIME_ENTRY_INSERT);
    OnUpdateInsertEntry(rule);
    if (!IsAdministrator()) {
        OnAddEntry();
        return;
    }
    const int anchor = AnchorRow();
    if (!rule.enabled || anchor < 0)
        return;
    RunEntryEditor(QStringLiteral("Insert"), anchor);
}

void CTimeListTab::OnDeleteEntries()
{
    CCmdUI rule(ID_TIME_ENTRY_DELETE);
    OnUpdateDeleteEntries(rule);
    if (!IsAdministrator()) {
        OnAddEntry();
        return;
    }
    if (!rule.enabled)
        return;
    // Only Yes continues; No or closing the box deletes nothing.
    if (platform::ShowMessageBox(tr("Are you sure to delete!"), std::nullopt, platform::MbIcon::Warning,
                                 platform::MbButtons::YesNo) != platform::MbAnswer::Yes)
        return;
    QVector<int> rows = list->GetSelectedRows();
    if (rows.isEmpty())
        return;
    // Ascending order so the reverse loop below removes the highest row first and lower indexes
    // stay valid. With rows 2 and 5, row 5 goes first; removing 2 first would move 5 to 4.
    std::sort(rows.begin(), rows.end());
    std::vector<long long> ids;
    for (int r : rows)
        ids.push_back(db::DecimalValue(list->GetItemText(r, timetables::COL_NO)));
    // All of one command's deletes are stored together, or none of them.
    if (!timetables::DeleteEntries(ids))
        return;
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        list->DeleteItem(*it);
}

QMenu* CTimeListTab::BuildContextMenu()
{
    using Tab = CTimeListTab;
    // The menu's object name depends on the interface language.
    return menus::BuildMenu(
        this, Chinese() ? QStringLiteral("menu493") : QStringLiteral("menu429"),
        {menus::MemberCommand(this, ID_TIME_ENTRY_ADD, tr("Add..."), &Tab::OnUpdateAddEntry, &Tab::OnAddEntry),
         menus::MemberCommand(this, ID_TIME_ENTRY_DELETE, tr("Delete"), &Tab::OnUpdateDeleteEntries,
                              &Tab::OnDeleteEntries),
         menus::MemberCommand(this, ID_TIME_ENTRY_EDIT, tr("Edit"), &Tab::OnUpdateEditEntry, &Tab::OnEditEntry),
         menus::MemberCommand(this, ID_TIME_ENTRY_INSERT, tr("Insert "), &Tab::OnUpdateInsertEntry,
                              &Tab::OnInsertEntry)});
}

void CTimeListTab::OnContextMenu(const QPoint& globalPos, bool fromMouse)
{
    if (fromMouse && list->GetItemCount() > 0) {
        const int anchor = AnchorRow();
        // Without a valid anchor, row 0 is selected and also becomes the mark, so Edit and Insert
        // can find a row.
        const int row = anchor >= 0 ? anchor : 0;
        // Select adds to the existing selection and does not replace it.
        list->selectionModel()->select(list->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (anchor < 0)
            list->SetSelectionMark(row);
    }
    list->setFocus();
    menus::ExecMenu(BuildContextMenu(), globalPos);
}

bool CTimeListTab::eventFilter(QObject* watched, QEvent* event)
{
    // A double click anywhere in the viewport starts Add, whatever row it hits, and the event is
    // consumed.
    if (watched == list->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        OnAddEntry();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
