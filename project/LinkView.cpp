/*
 * Shows a project node's links in a list and runs two background jobs over them. LoadLinks reads
 * LinkTab for nodeId and hands the rows to an XListFill slice by slice. When the fill ends, it
 * starts the single-shot names timer, and the names worker reads resource names away from the list
 * and writes them back only into rows that still hold the same link. StartWalk runs a send or
 * delete walk on the operation worker, one request at a time: it records the request in the shared
 * WalkShared state, then waits on the run token, which OnDeviceReply or OnDeviceTimeout sets. Each
 * LoadLinks raises loadSerial, so a walk started before it stops at its next step.
 */
#include "project/LinkView.h"

#include "common/AppSettings.h"
#include "common/Login.h"
#include "common/controls/XListctrl.h"
#include "common/db/Database.h"
#include "common/db/QueryHelpers.h"
#include "link/DeviceLink.h"
#include "link/LinkShell.h"
#include "link/Purposes.h"
#include "link/ReplyEvents.h"
#include "link/core/Commands.h"
#include "platform/LookColours.h"
#include "platform/MessageBox.h"
#include "project/FileView.h"
#include "project/LinkRows.h"
#include "project/LinkStore.h"
#include "project/ListLinkDlg.h"
#include "project/PorjectView.h"
#include "project/ProjectWindowsOpen.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Looks text up under the same context as the class's own tr(), so the messages built inside the
// walk's worker lambda share their translations with the widget.
QString Tr(const char* text)
{
    return QCoreApplication::translate("CLinkView", text);
}

// True when the logged-in user is not an administrator; the add command and both delete commands
// return at once in that case, while sending needs no such check.
bool RefuseOperator()
{
    return !rights::CheckAdministrator();
}

} // namespace

CLinkView::CLinkView(QWidget* parent)
    : QWidget(parent),
      namesWorker_(this, {"LinkNames", nullptr, false, [] { return 2 * settings::ReplyTimeout(); }}),
      operationWorker_(this, {"LinkOperation", &g_linkViewEvent, false, [] { return 2 * settings::ReplyTimeout(); }})
{
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    auto* strip = new QHBoxLayout;
    titleLabel = new QLabel(tr("ResourceManagement "), this);
    titleLabel->setObjectName(QStringLiteral("linkTitle"));
    QFont f = titleLabel->font();
    f.setPointSize(13);
    f.setBold(true);
    titleLabel->setFont(f);
    platform::UseReadableTextColour(titleLabel, QColor(0x80, 0x80, 0xFF));
    addButton = new QPushButton(tr("Add"), this);
    addButton->setObjectName(QStringLiteral("linkAdd"));
    strip->addWidget(titleLabel);
    strip->addWidget(addButton);
    strip->addStretch(1);
    top->addLayout(strip);
    list = new CXListctrl(this);
    list->setObjectName(QStringLiteral("linkList"));
    fill_ = std::make_unique<XListFill>(list);
    list->SetFullRowSelect(true);
    list->SetShowSelectionAlways(true);
    list->setShowGrid(true);
    list->setToolTip(tr("Can be used with the Shift or\nCtrl key to select multiple rows.Ctrl+A select all."));
    // Columns are inserted in LinkColumns() order, so list column c is entry c of that table;
    // LoadLinks, RowCells and the LC_ indexes all rely on this match.
    for (const LinkColumnInfo& c : LinkColumns())
        list->InsertColumn(list->GetColumnCount(), tr(c.header), CXListctrl::LVCFMT_CENTER, c.width);
    top->addWidget(list, 1);

    connect(addButton, &QPushButton::clicked, this, [this] { OnAddLink(); });
    // A double-click on any row sends the whole current selection, not just the row that was
    // clicked, because StartWalk reads the selected rows.
    connect(list, &QAbstractItemView::doubleClicked, this, [this] { OnSendToController(); });
    // Single-shot and restarted at the end of each fill, so names are read once, 50 ms after the
    // last slice of a load, and a reload before it fires pushes it back.
    namesTimer.setSingleShot(true);
    namesTimer.setInterval(50);
    connect(&namesTimer, &QTimer::timeout, this, [this] { StartNamesWorker(); });

    // The reply callbacks hold a QPointer, so a reply or time-out arriving after the view is
    // destroyed is dropped. The last callback tells the link whether this view is still the
    // project view's current link view.
    QPointer<CLinkView> self(this);
    replyRegistration_ = Link().RegisterPurpose(
        PURPOSE_LINKS,
        [self](ReplyRecord* reply) {
            if (self)
                self->OnDeviceReply(reply);
        },
        [self] {
            if (self)
                self->OnDeviceTimeout();
        },
        [self] { return self && ProjectWindowsOpen().projectView && ProjectWindowsOpen().projectView->linkView == self.data(); });
}

CLinkView::~CLinkView()
{
    // Cancelling the fill first stops further row callbacks, which write into list and advance the
    // shared recordset.
    fill_->Cancel();
    namesTimer.stop();
}

bool CLinkView::UpdateLinkNumber(int linkNumber, bool used)
{
    // The :: prefix reaches the free UpdateLinkNumber rather than this static member, which would
    // otherwise call itself.
    return ::UpdateLinkNumber(linkNumber, used);
}

void CLinkView::SetNode(int node)
{
    nodeId = node;
    // Node 0 is only remembered; nothing is reloaded, so the rows already shown stay.
    if (node == 0)
        return;
    LoadLinks();
    // LoadLinks re-enables updates itself; this repeat plus the viewport update asks for one
    // repaint once the load has started.
    list->setUpdatesEnabled(true);
    list->viewport()->update();
}

void CLinkView::LoadLinks()
{
    // Painting stays off while the old rows are cleared and the fill is started.
    list->setUpdatesEnabled(false);
    namesTimer.stop();
    // Any names run over the old rows is ended and waited for before those rows are deleted.
    namesWorker_.Stop(platform::WAIT_WITHOUT_LIMIT_MS);
    ++walk_->loadSerial;  // a send or delete walk still going ends at its next step
    list->DeleteAllItems();
    // The node's rows in one query; they reach the list a slice at a time and the names
    // follow 50 ms after the last.
    auto rs = std::make_shared<db::Recordset>();
    int count = 0;
    // A failed open leaves count at 0, so no field index is looked up and the fill starts with no
    // rows.
    if (rs->Open(QStringLiteral("SELECT * FROM LinkTab WHERE NodeId=? ORDER BY LId"), {nodeId}))
        count = rs->RecordCount();
    // Each column's field looked up once for all the rows.
    struct Fields {
        int lid = -1, colourId1 = -1, colourId2 = -1;
        std::array<int, LINK_COLUMN_COUNT> of{};
    };
    auto fields = std::make_shared<Fields>();
    if (count > 0) {
        const auto& columns = LinkColumns();
        fields->lid = rs->FieldIndex("LId");
        fields->colourId1 = rs->FieldIndex("DesActId1");
        fields->colourId2 = rs->FieldIndex("DesActId2");
        // A column with no database field keeps index -1 and is skipped when each row is filled.
        for (int c = 0; c < LINK_COLUMN_COUNT; ++c)
            fields->of[static_cast<std::size_t>(c)] = columns[c].field ? rs->FieldIndex(columns[c].field) : -1;
    }
    // The row callback holds rs and fields through shared pointers, so they live as long as the
    // fill keeps the callback. It ignores its index and reads the recordset's current record, then
    // moves to the next one, so rows come in query order by LId.
    fill_->Start(
        count,
        [this, rs, fields](int) {
            const auto& columns = LinkColumns();
            // Column 0 always gets LId, whatever field LinkColumns() names for it; the loop below
            // starts at column 1.
            const int row = list->InsertItem(list->GetItemCount(), rs->GetString(fields->lid));
            for (int c = 1; c < LINK_COLUMN_COUNT; ++c) {
                if (!columns[c].field)
                    continue;
                const QString text = rs->GetString(fields->of[static_cast<std::size_t>(c)]);
                // The two colour columns are painted from their action id and cell text. When
                // ColourCellOf gives nothing, the cell gets black text on the list's default
                // background.
                if (c == LC_COLOUR1 || c == LC_COLOUR2) {
                    const QString id = rs->GetString(c == LC_COLOUR1 ? fields->colourId1 : fields->colourId2);
                    const std::optional<CellColours> colours = ColourCellOf(id, text);
                    if (colours)
                        list->SetItemTextColour(row, c, &text, colours->text, colours->back);
                    else
                        list->SetItemTextColour(row, c, &text, 0x000000, list->DefaultBackColour());
                } else {
                    list->SetItemText(row, c, text);
                }
            }
            rs->MoveNext();
        },
        [this] { namesTimer.start(); });
    list->setUpdatesEnabled(true);
}

bool CLinkView::IsLoading() const
{
    return fill_->IsActive();
}

void CLinkView::StartNamesWorker()
{
    // An empty list starts no worker.
    if (list->GetItemCount() == 0)
        return;
    namesWorker_.Stop(platform::WAIT_WITHOUT_LIMIT_MS);
    QPointer<CLinkView> self(this);
    namesWorker_.Start([self](platform::WindowWorker::Run& run) {
        // The rows' numbers and addresses are taken once; the names are read a batch of rows
        // at a time (one query per type table) and go back in one call, each into its row
        // only while the row still holds the link the names were read for.
        struct Row {
            QString lid;
            std::optional<ResourceAddress> input, output;
        };
        std::vector<Row> rows;
        // The first Deliver copies each row's link number and both four-cell addresses; every
        // later step works only on this copy.
        run.Deliver([&] {
            if (!self)
                return;
            const CXListctrl* list = self->list;
            const int count = list->GetItemCount();
            rows.reserve(static_cast<std::size_t>(count));
            // Reads the four cells starting at column first; an empty optional from
            // LinkResourceAddress gives that side no key and, later, an empty name.
            auto address = [list](int row, int first) {
                return LinkResourceAddress(CellNumber(list->GetItemText(row, first)),
                                           CellNumber(list->GetItemText(row, first + 1)),
                                           CellNumber(list->GetItemText(row, first + 2)),
                                           CellNumber(list->GetItemText(row, first + 3)));
            };
            for (int row = 0; row < count; ++row)
                rows.push_back({list->GetItemText(row, LC_LID), address(row, LC_SRC_BUS), address(row, LC_DES_BUS)});
        });
        const std::size_t batch = projectdb::RESOURCE_NAMES_PER_QUERY / 2;  // two names a row: one query per table
        for (std::size_t first = 0; first < rows.size() && run.ShouldRun(); first += batch) {
            const std::size_t last = std::min(rows.size(), first + batch);
            std::vector<projectdb::ResourceAddressKey> keys;
            std::vector<std::pair<int, int>> keyOf;  // per row: its input's and its output's key, -1 none
            for (std::size_t row = first; row < last; ++row) {
                // Returns the new key's index in keys, or -1 for a missing address, so
                // names[index] later lines up with the key that produced it.
                auto add = [&keys](const std::optional<ResourceAddress>& a) {
                    if (!a)
                        return -1;
                    keys.push_back({a->bus, a->master, a->slave, a->resource});
                    return static_cast<int>(keys.size()) - 1;
                };
                const int input = add(rows[row].input);
                keyOf.emplace_back(input, add(rows[row].output));
            }
            // One lookup per batch; names is indexed like keys.
            const std::vector<QString> names = projectdb::GetResourceNames(keys);
            // A stop request during the lookup discards this batch's names.
            if (!run.ShouldRun())
                return;
            auto nameOf = [&names](int key) { return key < 0 ? QString() : names[static_cast<std::size_t>(key)]; };
            const bool delivered = run.Deliver([&] {
                if (!self)
                    return;
                for (std::size_t row = first; row < last; ++row) {
                    const int r = static_cast<int>(row);
                    // A row past the end of the list, or one whose LId changed since the copy, is
                    // left alone; this is how rows reloaded during the run escape stale names.
                    if (r >= self->list->GetItemCount() || self->list->GetItemText(r, LC_LID) != rows[row].lid)
                        continue;
                    self->list->SetItemText(r, LC_SRC_NAME, nameOf(keyOf[row - first].first));
                    self->list->SetItemText(r, LC_DES_NAME, nameOf(keyOf[row - first].second));
                }
            });
            // A false Deliver ends the run, and no further batches are read.
            if (!delivered)
                return;
        }
    });
}

QStringList CLinkView::RowCells(int row) const
{
    QStringList cells;
    for (int c = 0; c < LINK_COLUMN_COUNT; ++c)
        cells << list->GetItemText(row, c);
    return cells;
}

int CLinkView::RowOfLink(std::uint32_t linkNumber) const
{
    // Linear scan over column 0; with duplicate numbers the first matching row wins.
    for (int row = 0; row < list->GetItemCount(); ++row)
        if (CellNumber(list->GetItemText(row, LC_LID)) == linkNumber)
            return row;
    return -1;
}

void CLinkView::Deselect(int row)
{
    // A negative row, as from RowOfLink finding nothing, is ignored.
    if (row < 0)
        return;
    QItemSelectionModel* sel = list->selectionModel();
    sel->select(list->model()->index(row, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    // Clearing the current index when it sits on the row keeps that row from staying current after
    // it loses its selection.
    if (sel->currentIndex().row() == row)
        sel->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void CLinkView::OnSelectAll()
{
    list->selectAll();
}

void CLinkView::OnAddLink()
{
    if (RefuseOperator())
        return;
    // Branch nodes take no links. The dialog reads the node itself from the project tree, so
    // nothing is passed to it.
    if (CFileView::IsBranchNode(nodeId)) {
        platform::ShowMessageBox(tr("The node cannot add data."), std::nullopt, platform::MbIcon::Warning);
        return;
    }
    CListLinkDlg::RunModal();
}

void CLinkView::OnDeleteLinks()
{
    if (RefuseOperator())
        return;
    if (platform::ShowMessageBox(tr("This way you can not delete information from the controller,are you sure to delete?"),
                                 std::nullopt, platform::MbIcon::Warning,
                                 platform::MbButtons::YesNo) != platform::MbAnswer::Yes)
        return;
    list->setUpdatesEnabled(false);
    // Takes the first selected row one at a time and re-reads the selection after each deletion,
    // because deleting a row shifts the indexes of the rows after it.
    for (;;) {
        const QVector<int> rows = list->GetSelectedRows();
        if (rows.isEmpty())
            break;
        const int row = rows.front();
        const auto n = static_cast<int>(CellNumber(list->GetItemText(row, LC_LID)));
        if (!DeleteLinkFromProject(n))
            break;  // the provider's error was shown; the row and the rest stay
        list->DeleteItem(row);
    }
    list->setUpdatesEnabled(true);
    list->viewport()->update();
}

void CLinkView::OnDeleteFromController()
{
    if (RefuseOperator())
        return;
    if (platform::ShowMessageBox(tr("Are you sure to delete?"), std::nullopt, platform::MbIcon::Warning,
                                 platform::MbButtons::YesNo) != platform::MbAnswer::Yes)
        return;
    // Rows leave the project and the list only when a controller's reply says Deleted (see
    // OnDeviceReply).
    StartWalk(Walk::Delete);
}

void CLinkView::OnSendToController()
{
    // Sending needs no administrator check and no confirmation.
    StartWalk(Walk::Send);
}

void CLinkView::StartWalk(Walk walk)
{
    // Any running walk is waited out and the in-flight record is cleared before the new walk
    // starts, so a late reply to the old request finds nothing active.
    operationWorker_.Stop(platform::WAIT_WITHOUT_LIMIT_MS);
    {
        const std::lock_guard lock(walk_->mutex);
        walk_->inFlight = {};
    }
    QPointer<CLinkView> self(this);
    const std::shared_ptr<WalkShared> shared = walk_;
    // The serial is taken now; each step compares it with the current one.
    const std::uint64_t serial = shared->loadSerial.load();
    operationWorker_.Start([self, walk, shared, serial](platform::WindowWorker::Run& run) {
        const platform::RunToken token = run.Token();
        // The selected rows' cells are taken once, as the walk starts; a reload since then ends
        // the walk at its next step.
        std::vector<QStringList> rows;
        run.Deliver([&] {
            if (!self)
                return;
            const QVector<int> selected = self->list->GetSelectedRows();
            rows.reserve(static_cast<std::size_t>(selected.size()));
            for (const int row : selected)
                rows.push_back(self->RowCells(row));
        });
        for (const QStringList& cells : rows) {
            if (!run.ShouldRun() || shared->loadSerial.load() != serial)
                break;
            const std::uint32_t linkNumber = CellNumber(cells[LC_LID]);
            if (walk == Walk::Delete) {
                // The row leaves the selection before its request goes; a row no longer in the
                // list is passed over.
                bool listed = false;
                // A false Deliver, or a reload during it, ends the walk.
                if (!run.Deliver([&] {
                        if (!self || shared->loadSerial.load() != serial)
                            return;
                        const int row = self->RowOfLink(linkNumber);
                        listed = row >= 0;
                        self->Deselect(row);
                    }) ||
                    shared->loadSerial.load() != serial)
                    break;
                if (!listed)
                    continue;
            }
            const auto bus = static_cast<std::uint8_t>(CellNumber(cells[LC_SRC_BUS]));
            const auto master = static_cast<std::uint8_t>(CellNumber(cells[LC_SRC_MASTER]));
            // The bus goes in the high byte and the master in the low one, e.g. bus 2 and master 5
            // give 0x0205.
            const std::uint32_t destination = (static_cast<std::uint32_t>(bus) << 8) | master;
            SendRequest request;
            if (walk == Walk::Send) {
                // The write record is built from the row's copied cells, not re-read from the
                // database.
                const auto record = LinkRecordOf(cells);
                request = MakeRequest(bus, destination, CMD_WRITE_LINK, record, PURPOSE_LINKS, 2 * settings::ReplyTimeout(),
                                      (cells[LC_SRC_ID] + Tr(">Send message No.") + cells[LC_LID] + QStringLiteral(" ... "))
                                          .toStdString());
            } else {
                // The delete walk sends as request kind 0x50 too.
                const auto data = LinkDeleteOf(linkNumber);
                request = MakeRequest(bus, destination, CMD_DELETE_LINK, data, PURPOSE_LINKS, 2 * settings::ReplyTimeout(),
                                      (cells[LC_SRC_ID] + Tr(">Delete message No.") + cells[LC_LID] + QStringLiteral(" ... "))
                                          .toStdString(),
                                      CMD_WRITE_LINK);
            }
            {
                const std::lock_guard lock(shared->mutex);
                // The in-flight record is set before Send, so a reply that comes back at once
                // already finds it.
                shared->inFlight = {true, linkNumber, destination & 0xFFFF};
            }
            // Resetting first keeps a Set left over from an earlier reply or time-out from ending
            // this wait early. If Send fails, the walk moves to the next row without waiting;
            // otherwise it waits up to three reply time-outs for OnDeviceReply or OnDeviceTimeout.
            token.Reset();
            if (Link().Send(request))
                token.Wait(3 * settings::ReplyTimeout());
        }
    });
}

void CLinkView::OnDeviceReply(ReplyRecord* reply)
{
    if (!reply)
        return;
    // Runs for each reply of PURPOSE_LINKS. Under the mutex the reply is matched against the
    // in-flight request's source; a match clears active, so a second reply to the same request is
    // handed back.
    std::uint32_t n = 0;
    LinkReplyOutcome outcome;
    {
        const std::lock_guard lock(walk_->mutex);
        if (walk_->inFlight.active)
            outcome = ReadLinkReply(*reply, walk_->inFlight.source);
        if (outcome.kind != LinkReplyOutcome::Ignore) {
            n = walk_->inFlight.linkNumber;
            walk_->inFlight.active = false;
        }
    }
    if (outcome.kind == LinkReplyOutcome::Ignore) {
        // none in flight, or not its controller's: that one's reply or the time-out ends the row
        reply->HandBack();
        return;
    }
    // On Deleted, the link leaves the project first and its row leaves the list only if that
    // succeeded; DeleteRefused only drops the row from the selection.
    if (outcome.kind == LinkReplyOutcome::Deleted) {
        if (DeleteLinkFromProject(static_cast<int>(n))) {
            const int row = RowOfLink(n);
            if (row >= 0)
                list->DeleteItem(row);
        }
    } else if (outcome.kind == LinkReplyOutcome::DeleteRefused) {
        Deselect(RowOfLink(n));
    }
    // Wakes the walk's wait so it goes on to the next row.
    operationWorker_.Token().Set();
    LogToOutput(outcome.back, outcome.text);
}

void CLinkView::OnDeviceTimeout()
{
    // A time-out also wakes the walk; the stale in-flight record is overwritten at the walk's next
    // step.
    operationWorker_.Token().Set();
}

void CLinkView::FillContextMenu(QMenu& menu)
{
    const bool rows = list->GetItemCount() > 0;
    // The delete items need userRights 0 and a non-empty list. Add and Select All stay enabled for
    // everyone, and Add's handler refuses non-administrators itself.
    const bool admin = Login().userRights == 0;
    auto add = [&](const char* text, const char* name, bool enabled, void (CLinkView::*fn)()) {
        // Each action calls its member through a pointer, so one helper builds all five items.
        QAction* a = menu.addAction(tr(text), this, [this, fn] { (this->*fn)(); });
        a->setObjectName(QString::fromLatin1(name));
        a->setEnabled(enabled);
    };
    add("Select All", "linkSelectAll", true, &CLinkView::OnSelectAll);
    add("Add", "linkAddLink", true, &CLinkView::OnAddLink);
    add("Delete", "linkDelete", rows && admin, &CLinkView::OnDeleteLinks);
    add("Delete from Controller", "linkDeleteFromController", rows && admin, &CLinkView::OnDeleteFromController);
    menu.addSeparator();
    add("Send To Controller", "linkSendToController", rows, &CLinkView::OnSendToController);
}

void CLinkView::contextMenuEvent(QContextMenuEvent* event)
{
    // Right-clicks outside the list, on the title strip, open no menu.
    if (!list->geometry().contains(event->pos()))
        return;
    list->setFocus();
    // For a mouse click, the current index moves to the selection mark, or to row 0 without one,
    // while the selection stays as it was.
    if (event->reason() == QContextMenuEvent::Mouse && list->GetItemCount() > 0) {
        const int mark = list->GetSelectionMark();
        list->selectionModel()->setCurrentIndex(list->model()->index(mark >= 0 ? mark : 0, 0),
                                                QItemSelectionModel::NoUpdate);
    }
    QMenu menu(this);
    FillContextMenu(menu);
    menu.exec(event->globalPos());
}

void CLinkView::StopWorkers()
{
    namesTimer.stop();
    // Unlike the stops in LoadLinks and StartWalk, these wait at most two reply time-outs each.
    namesWorker_.Stop(2 * settings::ReplyTimeout());
    operationWorker_.Stop(2 * settings::ReplyTimeout());
}
