/*
 * Builds the Group page and the plain functions behind it. The combo's items come from the
 * device-type catalogue and the controller's type-table row, and the two gear lists come from
 * MachineTab split by the ballast rows' SG<group>Use column. The group the page works on lives in
 * g_groupPageGroup: TakeGroupFromCombo sets it, the destructor clears it to 255, and the list
 * loading, single moves, save worker and reply handling all read it. A single move records
 * pending_ and sends one request; OnDeviceReply matches the reply's kind against pending_ and
 * moves the row. Save runs on a worker that sends one request per gear and waits on a token that
 * OnDeviceReply sets for each accepted step.
 */
#include "dali/AddGroupDlg.h"

#include "common/AppSettings.h"
#include "common/CfgData.h"
#include "common/controls/XListctrl.h"
#include "common/db/Database.h"
#include "common/db/QueryHelpers.h"
#include "dali/DaliShell.h"
#include "link/Purposes.h"
#include "link/ReplyEvents.h"
#include "link/core/Address.h"
#include "link/core/Commands.h"
#include "link/model/DeviceModel.h"
#include "platform/Language.h"
#include "platform/MessageBox.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

// 255 means no group; it is also read from the save worker's lambda, off the page.
std::atomic<std::uint8_t> g_groupPageGroup{255};

namespace {

// Groups are 0..15; this bounds the combo, the SG<group>Use column name and the command's low
// nibble.
constexpr int GROUP_COUNT = 16;
constexpr std::uint8_t DALI_COMMAND_REGISTER = 0;
// The group number is added to these bases: adding to group 3 uses 0x63, and removing from it uses
// 0x73.
constexpr std::uint8_t ADD_TO_GROUP = 0x60;
constexpr std::uint8_t REMOVE_FROM_GROUP = 0x70;

QString Tr(const char* text)
{
    return QCoreApplication::translate("CAddGroupDlg", text);
}

QByteArray Section(std::uint8_t type)
{
    // The catalogue section of a device type, in two upper-case hex digits: type 0x0a gives
    // "DEV-0A".
    return QStringLiteral("DEV-%1").arg(type, 2, 16, QLatin1Char('0')).toUpper().toLatin1();
}

QString CatalogueText(const QByteArray& section, const QByteArray& key)
{
    // Reads key from section of the catalogue at g_deviceTypePath, with empty text as the default
    // and at most 256 characters.
    QString text;
    settings::ReadIniString(section.constData(), key.constData(), "", text, 256, g_deviceTypePath);
    return text;
}

void Log(const QString& text)
{
    // Results go on the request's own line, black on white.
    DaliShell().LogOutput(0, 0, 1, text);
}

QString MoveLogText(const QString& id, bool add, int group)
{
    // The log line of a request: the gear ID, then the translated add or remove text with the
    // group number filled in.
    return id + (add ? Tr(">Add to group %1 ... ") : Tr(">Remove from group %1 ... ")).arg(group);
}

SendRequest GroupRequest(std::uint8_t bus, std::uint8_t master, std::uint8_t a, bool add, std::uint8_t g, int kind,
                         const QString& log)
{
    // Bus in the high byte and master in the low byte: bus 1, master 2 gives 0x0102; OnDeviceReply
    // compares reply->source with the same packing.
    const std::uint32_t destination = (static_cast<std::uint32_t>(bus) << 8) | master;
    // kind travels with the request and comes back as the reply's requestKind, which is how a
    // reply is matched to a single move or a save step.
    SendRequest request = MakeRequest(bus, destination, CMD_DALI_COMMAND, GroupCommandData(a, add, g),
                                      PURPOSE_ADD_GROUP, g_comTimeout.load(), log.toStdString(), kind);
    return request;
}

void SetUpList(CXListctrl* list, const char* name)
{
    list->setObjectName(QLatin1String(name));
    list->SetFullRowSelect(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setShowGrid(true);
    const struct {
        const char* heading;
        int width;
    } columns[] = {{"ID", 70}, {"Name", 130}, {"Model", 130}, {"tD", 0}};
    for (const auto& c : columns)
        list->InsertColumn(list->GetColumnCount(), Tr(c.heading), CXListctrl::LVCFMT_LEFT, c.width);
}

void AppendRow(CXListctrl* list, const GroupGearRow& r)
{
    const int row = list->InsertItem(list->GetItemCount(), r.id);
    // A negative row leaves the other columns unset, so nothing more is written.
    if (row < 0)
        return;
    list->SetItemText(row, CAddGroupDlg::COL_NAME, r.name);
    list->SetItemText(row, CAddGroupDlg::COL_MODEL, r.model);
    list->SetItemText(row, CAddGroupDlg::COL_MODEL_CODE, r.modelCode);
}

GroupGearRow RowAt(const CXListctrl* list, int row)
{
    return {list->GetItemText(row, CAddGroupDlg::COL_ID), list->GetItemText(row, CAddGroupDlg::COL_NAME),
            list->GetItemText(row, CAddGroupDlg::COL_MODEL), list->GetItemText(row, CAddGroupDlg::COL_MODEL_CODE)};
}

int FindRow(const CXListctrl* list, const QString& id)
{
    // Linear scan for an exact, case-sensitive match in the ID column; the first match wins, and
    // -1 means none.
    for (int row = 0; row < list->GetItemCount(); ++row)
        if (list->GetItemText(row, CAddGroupDlg::COL_ID) == id)
            return row;
    return -1;
}

} // namespace

// ------------------------------------------------------------------ the page's decisions

std::vector<QString> GroupComboItems(std::uint8_t bus, std::uint8_t master)
{
    std::vector<QString> items;
    // An out-of-range bus or master gives no items, as does a missing type-table row for the
    // controller.
    if (bus >= BUS_COUNT || master >= MASTER_COUNT)
        return items;
    const std::uint8_t type = g_deviceModel.buses[bus].masters[master].deviceType;
    const QString ctrId = QStringLiteral("B%1M%2").arg(bus).arg(master);
    db::Recordset rs;
    if (!rs.Open(QStringLiteral("SELECT * FROM ") + projectdb::GetTypeTableName(type) + QStringLiteral(" WHERE CtrId=?"),
                 {ctrId}) ||
        rs.IsEOF())
        return items;
    const QByteArray section = Section(type);
    // The catalogue's RESCOURE count is used unless the project's feature 0 is readable, non-zero
    // and not above it: declared 16 with feature 0 set to 4 scans R0..R3.
    const int declared = CatalogueText(section, "RESCOURE").trimmed().toInt();
    int count = declared;
    int features[7] = {};
    if (projectdb::ReadDeviceFeatures(ctrId, type, features) == 1 && features[0] != 0 && features[0] <= declared)
        count = features[0];
    // Only descriptors whose field 2 contains DALI_GROUP become items, so the item index counts
    // group resources only; TakeGroupFromCombo relies on this when it takes the index as the group
    // number.
    for (int n = 0; n < count && static_cast<int>(items.size()) < GROUP_COUNT; ++n) {
        const QString descriptor = CatalogueText(section, QByteArray("R") + QByteArray::number(n));
        if (descriptor.isEmpty())
            continue;
        const QString resource = DescriptorField(descriptor, 2);
        if (!resource.contains(QLatin1String("DALI_GROUP")))
            continue;
        const QString column = QStringLiteral("R%1Name").arg(n);
        std::optional<QString> name;
        // The R<n>Name column is used only when the row has it; otherwise the resource text also
        // stands in as the name.
        if (rs.FieldIndex(column) >= 0)
            name = rs.GetText(column);
        // A name N with resource text R gives the item "N (R)".
        items.push_back((name ? *name : resource) + QStringLiteral(" (") + resource + QStringLiteral(")"));
    }
    return items;
}

QString GroupNameOfItem(const QString& item)
{
    // Text between the first "(" and the next ")": "N (R)" gives "R"; with no "(" the result is
    // empty, and with no ")" it is the rest of the item.
    const int open = item.indexOf(QLatin1Char('('));
    if (open < 0)
        return QString();
    const int close = item.indexOf(QLatin1Char(')'), open + 1);
    return close < 0 ? item.mid(open + 1) : item.mid(open + 1, close - open - 1);
}

GroupGearLists LoadGroupGear(std::uint8_t bus, std::uint8_t master, int group)
{
    GroupGearLists lists;
    // A group outside 0..15 returns before any query, which also keeps the column name built below
    // within SG0Use..SG15Use.
    if (group < 0 || group >= GROUP_COUNT)
        return lists;
    db::Recordset ballast;
    db::Recordset machines;
    if (!ballast.Open(QStringLiteral("SELECT * FROM Tab_DALI_BALLAST WHERE BusID=? AND MasterID=? ORDER BY SlaveId"),
                      {static_cast<int>(bus), static_cast<int>(master)}) ||
        !machines.Open(QStringLiteral("SELECT CtrId,CtrlName,SlaveId,CtrlModel FROM MachineTab WHERE CtrlTree=? AND "
                                      "BusId=? AND MasterId=? ORDER BY SlaveId"),
                       {DEVICE_LEVEL_SLAVE, static_cast<int>(bus), static_cast<int>(master)}))
        return lists;
    // Each gear takes the ballast row of its own CtrId, so a row without its gear hides nothing.
    // The group number is ours (0..15); it names the column, never outside input.
    const QString column = QStringLiteral("SG%1Use").arg(group);
    // Keyed by the upper-cased CtrId, so gear IDs match the ballast rows regardless of case; with
    // duplicate ballast rows, emplace keeps the first.
    std::map<QString, bool> member;
    for (; !ballast.IsEOF(); ballast.MoveNext())
        member.emplace(ballast.GetString("CtrId").toUpper(), ballast.GetInt(column) != 0);
    for (; !machines.IsEOF(); machines.MoveNext()) {
        const QString id = machines.GetString("CtrId");
        const auto it = member.find(id.toUpper());
        if (it == member.end())
            continue;  // not DALI gear
        GroupGearRow row;
        row.id = id;
        row.name = machines.GetString("CtrlName");
        row.modelCode = machines.GetString("CtrlModel");
        // The model text comes from the catalogue section "DEV-" plus CtrlModel as stored, without
        // the upper-casing that Section applies.
        row.model = CatalogueText(QByteArray("DEV-") + row.modelCode.toLatin1(), "MODEL");
        (it->second ? lists.members : lists.nonMembers).push_back(row);
    }
    return lists;
}

std::optional<std::uint8_t> ShortAddressOfId(const QString& id)
{
    // Only an upper-case "A" counts; everything after it must parse whole as an integer, so an ID
    // ending in "A12" gives 12, while trailing text after the digits gives nullopt.
    const int at = id.indexOf(QLatin1Char('A'));
    if (at < 0)
        return std::nullopt;
    bool ok = false;
    const int a = id.mid(at + 1).toInt(&ok);
    // The address must be below SLAVE_COUNT.
    if (!ok || a < 0 || a >= SLAVE_COUNT)
        return std::nullopt;
    return static_cast<std::uint8_t>(a);
}

std::vector<std::uint8_t> GroupCommandData(std::uint8_t a, bool add, std::uint8_t group)
{
    // Four bytes: the short address, the register, 0, and the opcode with the group in its low
    // nibble; address 5 added to group 3 gives {5, 0, 0, 0x63}.
    return {a, DALI_COMMAND_REGISTER, 0,
            static_cast<std::uint8_t>((add ? ADD_TO_GROUP : REMOVE_FROM_GROUP) + (group & 0x0F))};
}

// ------------------------------------------------------------------ the page

CAddGroupDlg::CAddGroupDlg(const GroupPageTarget& target, QWidget* parent)
    : CPropertyPage(Tr("Group"), parent),
      bus(target.bus), master(target.master), address(target.address), group(target.group),
      saveWorker_(this, {"GroupPageSave", &g_groupPageEvent, false, settings::TwoReplyTimeouts})
{
    setObjectName(QStringLiteral("page342"));
    auto* top = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(Tr("Group Name:"), this));
    groupCombo = new QComboBox(this);
    groupCombo->setObjectName(QStringLiteral("groupCombo"));
    head->addWidget(groupCombo, 1);
    groupNameLabel = new QLabel(this);
    groupNameLabel->setObjectName(QStringLiteral("groupName"));
    head->addWidget(groupNameLabel, 1);
    top->addLayout(head);

    auto* box = new QGroupBox(Tr("DALI Gear(Only Output"), this);
    auto* lists = new QHBoxLayout(box);
    nonMemberList = new CXListctrl(box);
    SetUpList(nonMemberList, "nonMemberList");
    memberList = new CXListctrl(box);
    SetUpList(memberList, "memberList");
    auto* buttons = new QVBoxLayout;
    addButton = new QPushButton(QStringLiteral(">"), box);
    addButton->setObjectName(QStringLiteral("addButton"));
    removeButton = new QPushButton(QStringLiteral("<"), box);
    removeButton->setObjectName(QStringLiteral("removeButton"));
    buttons->addStretch();
    buttons->addWidget(addButton);
    buttons->addWidget(removeButton);
    buttons->addStretch();
    lists->addWidget(nonMemberList, 1);
    lists->addLayout(buttons);
    lists->addWidget(memberList, 1);
    top->addWidget(box, 1);

    auto* foot = new QHBoxLayout;
    foot->addStretch();
    saveButton = new QPushButton(Tr("Save"), this);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    foot->addWidget(saveButton);
    top->addLayout(foot);

    // Clears pending_ when neither a reply nor a time-out arrives, so the add and remove buttons
    // do not stay blocked.
    pendingGuard_ = new QTimer(this);
    pendingGuard_->setSingleShot(true);
    connect(pendingGuard_, &QTimer::timeout, this, [this] { pending_.reset(); });

    connect(addButton, &QPushButton::clicked, this, [this] { OnAddToGroup(); });
    connect(removeButton, &QPushButton::clicked, this, [this] { OnRemoveFromGroup(); });
    connect(nonMemberList, &QAbstractItemView::doubleClicked, this, [this] { OnAddToGroup(); });
    connect(memberList, &QAbstractItemView::doubleClicked, this, [this] { OnRemoveFromGroup(); });
    connect(saveButton, &QPushButton::clicked, this, [this] { OnSave(); });
    // Changes made through TakeGroupFromCombo are under a QSignalBlocker, so only a user's pick
    // reaches OnGroupChanged.
    connect(groupCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { OnGroupChanged(); });
}

CAddGroupDlg::~CAddGroupDlg()
{
    // The save worker checks saveRun before each step, and 255 makes the worker's group check and
    // every later move or reply find no group.
    saveRun.store(0);
    g_groupPageGroup.store(255);
}

void CAddGroupDlg::OnInitDialog()
{
    // Sheet can be null when the page is not on a sheet.
    if (Sheet())
        Sheet()->SetPageCaption(this, Tr("Group"));
    {
        // Blocked so that filling the combo does not run OnGroupChanged for each item; the group
        // is taken explicitly just after.
        const QSignalBlocker block(groupCombo);
        groupCombo->clear();
        for (const QString& item : GroupComboItems(bus, master))
            groupCombo->addItem(item);
    }
    // The group must be set first, because LoadGearLists reads g_groupPageGroup.
    TakeGroupFromCombo();
    LoadGearLists();
}

// The sheet's OK and Cancel send and save nothing on this page.
void CAddGroupDlg::OnOK() {}

void CAddGroupDlg::OnCancel() {}

void CAddGroupDlg::TakeGroupFromCombo()
{
    // The item index is the group number; the page stays on the sheet's group.
    const bool present = group < GROUP_COUNT && group < groupCombo->count();
    {
        const QSignalBlocker block(groupCombo);
        groupCombo->setCurrentIndex(present ? group : -1);
    }
    groupName = present ? GroupNameOfItem(groupCombo->itemText(group)) : QString();
    groupNameLabel->setText(groupName);
    g_groupPageGroup.store(present ? group : 255);
}

void CAddGroupDlg::LoadGearLists()
{
    // Repaints are held off while both lists are emptied and refilled, then turned back on.
    nonMemberList->setUpdatesEnabled(false);
    memberList->setUpdatesEnabled(false);
    nonMemberList->DeleteAllItems();
    memberList->DeleteAllItems();
    // With 255, LoadGroupGear returns empty lists, so both lists stay empty.
    const GroupGearLists lists = LoadGroupGear(bus, master, g_groupPageGroup.load());
    for (const GroupGearRow& r : lists.nonMembers)
        AppendRow(nonMemberList, r);
    for (const GroupGearRow& r : lists.members)
        AppendRow(memberList, r);
    nonMemberList->setUpdatesEnabled(true);
    memberList->setUpdatesEnabled(true);
}

void CAddGroupDlg::OnGroupChanged()
{
    TakeGroupFromCombo();
    LoadGearLists();
}

void CAddGroupDlg::OnAddToGroup()
{
    SendSingle(true);
}

void CAddGroupDlg::OnRemoveFromGroup()
{
    SendSingle(false);
}

void CAddGroupDlg::SendSingle(bool add)
{
    // While a move waits, further clicks and double-clicks are ignored until the reply, the
    // time-out or the guard clears pending_.
    if (pending_)
        return;  // one move at a time
    const std::uint8_t g = g_groupPageGroup.load();
    if (g >= GROUP_COUNT)
        return;
    CXListctrl* list = add ? nonMemberList : memberList;
    // The selection mark of the source list: non-members for an add, members for a remove.
    const int row = list->GetSelectionMark();
    if (row < 0 || row >= list->GetItemCount())
        return;
    const QString id = list->GetItemText(row, COL_ID);
    const std::optional<std::uint8_t> a = ShortAddressOfId(id);
    if (!a)
        return;
    // Single kinds run from 0x60 to 0x7F (96..127), so they never equal KIND_SAVE_STEP (72);
    // replies to moves and to save steps therefore cannot be mistaken for each other.
    const int kind = (add ? ADD_TO_GROUP : REMOVE_FROM_GROUP) + g;
    pending_ = PendingMove{id, kind};
    // A request the link dropped gets neither reply nor time-out: the wait ends after 10 T.
    pendingGuard_->start(std::max(1, 10 * g_comTimeout.load()));
    Link().Send(GroupRequest(bus, master, *a, add, g, kind, MoveLogText(id, add, g)));
}

void CAddGroupDlg::OnSave()
{
    // A running save is stopped without a time limit first, so only one save worker sends at a
    // time.
    if (saveWorker_.IsActive()) {
        saveRun.store(0);
        saveWorker_.Stop(platform::WAIT_WITHOUT_LIMIT_MS);
    }
    // The lambda captures a guarded pointer, copies of bus and master, and the run flag's address,
    // rather than using this directly.
    QPointer<CAddGroupDlg> self(this);
    std::atomic<int>* run = &saveRun;
    const std::uint8_t b = bus, m = master;
    saveRun.store(1);
    saveWorker_.Start([self, run, b, m](platform::WindowWorker::Run& r) {
        const platform::RunToken token = r.Token();
        // The group is read once per save; with no group the worker ends without sending.
        const std::uint8_t g = g_groupPageGroup.load();
        if (g >= GROUP_COUNT)
            return;
        // Non-members are removed first, then members added: the two lists' IDs are taken
        // once, as the save starts.
        std::vector<QString> ids[2];
        // The IDs are read from the lists inside Deliver; if Deliver fails, or the page is gone,
        // the save sends nothing.
        if (!r.Deliver([&] {
                if (!self)
                    return;
                // ids[0] holds the non-members, to be removed, and ids[1] the members, to be
                // added.
                for (const bool add : {false, true}) {
                    const CXListctrl* list = add ? self->memberList : self->nonMemberList;
                    for (int row = 0; row < list->GetItemCount(); ++row)
                        ids[add].push_back(list->GetItemText(row, COL_ID));
                }
            }))
            return;
        for (const bool add : {false, true}) {
            for (const QString& id : ids[add]) {
                // Both the worker's own stop and saveRun are checked before every step, so OnSave,
                // StopSaveThread and the destructor all stop it between steps.
                if (!r.ShouldRun() || run->load() != 1)
                    return;
                const std::optional<std::uint8_t> a = ShortAddressOfId(id);
                // An ID without a short address is skipped, and nothing is sent for it.
                if (!a)
                    continue;
                // Reset before the send so that an earlier Set does not count for this step.
                token.Reset();
                Link().Send(GroupRequest(b, m, *a, add, g, KIND_SAVE_STEP, MoveLogText(id, add, g)));
                if (!token.Wait(settings::TwoReplyTimeouts()))
                    return;  // refused or silent: the save ends here
            }
        }
    });
}

void CAddGroupDlg::OnDeviceReply(const ReplyRecord* reply)
{
    // Only the page's own controller answers for it.
    if (!reply)
        return;
    // Replies from other controllers, or with an out-of-range bus, are handed back untouched and
    // not logged.
    if (reply->bus >= BUS_COUNT || reply->source != ((static_cast<std::uint32_t>(bus) << 8) | master)) {
        reply->HandBack();
        return;
    }
    const std::uint8_t g = g_groupPageGroup.load();
    // Accepted means a DALI command reply whose first data byte is REPLY_OK while the page has a
    // group.
    const bool accepted = reply->command == CMD_DALI_COMMAND && reply->data && reply->length >= 1 &&
                          reply->data[0] == REPLY_OK && g < GROUP_COUNT;
    const int kind = reply->requestKind;
    const bool single = kind != KIND_SAVE_STEP;
    std::optional<PendingMove> move;
    // pending_ is cleared only by a reply of its own kind; a stray reply of another kind leaves
    // the wait in place.
    if (single && pending_ && pending_->kind == kind) {
        move = pending_;
        pending_.reset();
        pendingGuard_->stop();
    }
    // A kind naming a group other than the current one falls through to Failure, even if the reply
    // was accepted.
    if (accepted && (kind == ADD_TO_GROUP + g || kind == REMOVE_FROM_GROUP + g)) {
        Log(Tr("OK."));
        if (move)
            MoveRow(move->id, kind == ADD_TO_GROUP + g);
        return;
    }
    if (accepted && kind == KIND_SAVE_STEP) {
        Log(Tr("OK."));
        // Releases the worker's Wait so the next gear is sent; a refused step never sets the
        // token, so the worker's wait runs out and the save ends.
        saveWorker_.Token().Set();
        return;
    }
    Log(Tr("Failure."));
}

void CAddGroupDlg::OnDeviceTimeout()
{
    // Ends a single move's wait; the save worker is not affected and ends by its own wait.
    pending_.reset();
    pendingGuard_->stop();
    platform::ShowMessageBox(Tr("Response timeout , failed !"));
}

void CAddGroupDlg::MoveRow(const QString& id, bool toMembers)
{
    const std::uint8_t g = g_groupPageGroup.load();
    if (g >= GROUP_COUNT)
        return;
    // toMembers moves a row from non-members to members; false moves it back.
    CXListctrl* from = toMembers ? nonMemberList : memberList;
    CXListctrl* to = toMembers ? memberList : nonMemberList;
    const int row = FindRow(from, id);
    if (row < 0)
        return;
    // Copied before the delete because RowAt reads the source row.
    AppendRow(to, RowAt(from, row));
    from->DeleteItem(row);
    // The group number is ours (0..15); the gear's ID is bound.
    projectdb::ExecuteSql(QStringLiteral("UPDATE Tab_DALI_BALLAST SET SG%1Use=? WHERE CtrId=?").arg(g),
                          {toMembers ? 1 : 0, id});
    DaliShell().StartDeviceRowRefresh();
}

void CAddGroupDlg::StopSaveThread()
{
    // The flag stops the worker at its next step; Stop waits at most two reply time-outs.
    saveRun.store(0);
    if (saveWorker_.IsActive())
        saveWorker_.Stop(settings::TwoReplyTimeouts());
}
