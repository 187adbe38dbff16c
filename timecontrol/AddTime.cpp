/*
 * A dialog that adds, inserts or edits one entry of a time-control table. OnInitDialog reads the
 * mode from g_timeEntryRequest.text and the table from the current pane. It then starts timer11,
 * which fills the project tree and starts timer12, which loads the anchored entry in Edit mode.
 * Tree nodes are expanded on click. Choosing a node fills the resource list from the database and
 * the device-type ini file, and a WindowWorker then reads resource names in the background and
 * posts them back. OK stores the entry in the database first, then writes the time list tab's row.
 * OnDestroy stops the worker and, if anything was written, has the tab save (Insert) and reload.
 */
#include "timecontrol/AddTime.h"

#include "common/AppSettings.h"
#include "common/CfgData.h"
#include "common/ChineseTwin.h"
#include "common/controls/ColorRef.h"
#include "common/controls/TreeStrip175.h"
#include "common/controls/XListctrl.h"
#include "common/db/Database.h"
#include "common/db/QueryHelpers.h"
#include "common/frame/DialogRequest.h"
#include "link/core/Address.h"
#include "link/core/Levels.h"
#include "link/model/DeviceModel.h"
#include "platform/FontScale.h"
#include "platform/MessageBox.h"
#include "timecontrol/TimeControlView.h"
#include "timecontrol/TimeEntryCodec.h"
#include "timecontrol/TimeShell.h"
#include "timecontrol/TimeListTab.h"
#include "timecontrol/TimeTables.h"
#include "timecontrol/TimeWindowsOpen.h"
#include "timecontrol/TimeQueries.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTime>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>

#include <vector>

// Delays in ms shared by all dialogs: from initialisation to the tree fill, then from the fill to
// the Edit load.
int CAddTime::timer11Ms = 10;
int CAddTime::timer12Ms = 100;

namespace {

using ui::Chinese;

// Columns of the resource list 1112.
enum ResourceColumn {
    // RID, ICON and the address columns are made with width 0: hidden, but read back by OK and the
    // colour button.
    RC_RES_ID = 0, RC_RID = 1, RC_NAME = 2, RC_IO = 3, RC_TYPE = 4, RC_RESOURCE = 5, RC_ICON = 6,
    RC_BUS = 7, RC_MASTER = 8, RC_SLAVE = 9, RC_RESOURCE_NO = 10, RC_TREE = 11,
};

// What the name refresh needs of one resource row, read when it starts.
struct NameKey {
    // Copied from the list's texts on the GUI thread, so the worker never touches the widget.
    QString resId;
    int tree;
    std::uint8_t bus, master, slave, resource;
};

// Tree 1 returns the bus's own type, tree 2 the master's, and any other value a slave's. An index
// outside its array returns 0 rather than reading past it.
std::uint8_t DeviceTypeOf(int tree, int bus, int master, int slave)
{
    if (bus < 0 || bus >= BUS_COUNT)
        return 0;
    const BusState& b = g_deviceModel.buses[bus];
    if (tree == 1)
        return b.deviceType;
    if (master < 0 || master >= MASTER_COUNT)
        return 0;
    if (tree == 2)
        return b.masters[master].deviceType;
    if (slave < 0 || slave >= SLAVE_COUNT)
        return 0;
    return b.masters[master].slaves[slave].deviceType;
}

} // namespace

// One callback for every dialog. StartNameRefresh copies it when a refresh starts, and the worker
// calls it after its loop ends, whether it finished or was stopped.
std::function<void()>& CAddTime::NameRefreshEnded()
{
    static std::function<void()> ended;
    return ended;
}

CAddTime::CAddTime(QWidget* parent)
    : platform::Dialog(parent),
      nameRefresh_(this, platform::WindowWorker::Options{
                             "timeEntryNames", nullptr, false, [] { return 2 * g_comTimeout.load(); }})
{
    setObjectName(QStringLiteral("CAddTime"));
    const platform::DialogUnits u = platform::DialogUnitsOf(font());
    // Fixed size in dialog units of the dialog's font.
    setFixedSize(u.Size(455, 257));

    tree = new QTreeWidget(this);
    tree->setObjectName(QStringLiteral("tree1111"));
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(true);
    tree->setGeometry(u.Rect(4, 3, 136, 252));
    outputRadio = new QRadioButton(this);
    outputRadio->setObjectName(QStringLiteral("radio1006"));
    outputRadio->setGeometry(u.Rect(144, 2, 100, 10));
    list = new CXListctrl(this);
    list->setObjectName(QStringLiteral("list1112"));
    list->setGeometry(u.Rect(144, 14, 308, 147));
    auto* idLabel = new QLabel(QStringLiteral("ID:"), this);
    idLabel->setGeometry(u.Rect(143, 167, 48, 10));
    idEdit = new QLineEdit(this);
    idEdit->setObjectName(QStringLiteral("edit1114"));
    idEdit->setReadOnly(true);
    idEdit->setGeometry(u.Rect(193, 165, 80, 14));
    auto* nameLabel = new QLabel(this);
    nameLabel->setObjectName(QStringLiteral("label1253"));
    nameLabel->setGeometry(u.Rect(281, 167, 36, 10));
    nameEdit = new QLineEdit(this);
    nameEdit->setObjectName(QStringLiteral("edit1115"));
    nameEdit->setReadOnly(true);
    nameEdit->setGeometry(u.Rect(318, 165, 134, 14));
    timeLabel = new QLabel(this);
    timeLabel->setObjectName(QStringLiteral("label1182"));
    timeLabel->setGeometry(u.Rect(143, 184, 48, 10));
    picker = new QTimeEdit(this);
    picker->setObjectName(QStringLiteral("picker1109"));
    picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    picker->setGeometry(u.Rect(193, 182, 80, 14));
    intervalEdit = new QLineEdit(this);
    intervalEdit->setObjectName(QStringLiteral("edit1206"));
    // Same place as the time picker. OnInitDialog shows only one of the two, depending on the
    // table.
    intervalEdit->setGeometry(u.Rect(193, 183, 80, 14));
    timeNote = new QLabel(this);
    timeNote->setObjectName(QStringLiteral("label1183"));
    // The interval's note takes two lines: its text is longer than the room beside the box.
    timeNote->setGeometry(u.Rect(281, 186, 64, 18));
    timeNote->setWordWrap(true);
    timeNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    turnOffCheck = new QCheckBox(this);
    turnOffCheck->setObjectName(QStringLiteral("check1038"));
    turnOffCheck->setGeometry(u.Rect(347, 185, 105, 10));
    auto* actionLabel = new QLabel(this);
    actionLabel->setObjectName(QStringLiteral("label1254"));
    actionLabel->setGeometry(u.Rect(143, 208, 48, 10));
    actionCombo = new QComboBox(this);
    actionCombo->setObjectName(QStringLiteral("combo1113"));
    actionCombo->setGeometry(u.Rect(193, 206, 80, 14));
    auto* valueLabel = new QLabel(this);
    valueLabel->setObjectName(QStringLiteral("label1255"));
    valueLabel->setGeometry(u.Rect(281, 208, 36, 10));
    valueCombo = new QComboBox(this);
    valueCombo->setObjectName(QStringLiteral("combo1116"));
    valueCombo->setGeometry(u.Rect(318, 206, 134, 14));
    colourLabel = new QLabel(this);
    colourLabel->setObjectName(QStringLiteral("label1256"));
    colourLabel->setGeometry(u.Rect(281, 223, 36, 10));
    colourCombo = new QComboBox(this);
    colourCombo->setObjectName(QStringLiteral("combo1117"));
    colourCombo->setGeometry(u.Rect(318, 221, 72, 14));
    colourButton = new QPushButton(this);
    colourButton->setObjectName(QStringLiteral("button1471"));
    colourButton->setGeometry(u.Rect(392, 221, 60, 14));
    colourButton->setAutoDefault(false);
    okButton = new QPushButton(this);
    okButton->setObjectName(QStringLiteral("button1"));
    okButton->setGeometry(u.Rect(274, 241, 50, 14));
    okButton->setDefault(true);
    cancelButton = new QPushButton(this);
    cancelButton->setObjectName(QStringLiteral("button2"));
    cancelButton->setGeometry(u.Rect(402, 241, 50, 14));
    cancelButton->setAutoDefault(false);

    // The template's texts; in English the dialog sets its own (OnInitDialog).
    nameLabel->setText(Chinese() ? QStringLiteral("名称:") : tr("Name:"));
    actionLabel->setText(Chinese() ? QStringLiteral("动作:") : tr("Action:"));
    valueLabel->setText(Chinese() ? QStringLiteral("值:") : tr("Value:"));
    colourLabel->setText(Chinese() ? QStringLiteral("颜色:") : tr("Colour:"));
    turnOffCheck->setText(Chinese() ? QStringLiteral("关闭时序") : tr("Turn Off Sequence"));
    outputRadio->setText(Chinese() ? QStringLiteral("输出资源") : tr("OutputResource"));
    colourButton->setText(Chinese() ? QStringLiteral("获取颜色值") : tr("Get Colour Value"));
    cancelButton->setText(Chinese() ? QStringLiteral("取消") : tr("Cancel"));

    // Both timers are single-shot; they chain timer11 → tree fill → timer12 → Edit load.
    timer11_ = new QTimer(this);
    timer11_->setObjectName(QStringLiteral("timer11"));
    timer11_->setSingleShot(true);
    connect(timer11_, &QTimer::timeout, this, [this] { OnTimer11(); });
    timer12_ = new QTimer(this);
    timer12_->setObjectName(QStringLiteral("timer12"));
    timer12_->setSingleShot(true);
    connect(timer12_, &QTimer::timeout, this, [this] { OnTimer12(); });

    // Clicks on the tree's viewport go through eventFilter, which expands nodes on demand.
    tree->viewport()->installEventFilter(this);
    connect(tree, &QTreeWidget::currentItemChanged, this, [this] { OnTreeSelChanged(); });
    connect(outputRadio, &QRadioButton::clicked, this, [this] {
        // Before any node is chosen there is nothing to refill.
        if (projectNode != 0)
            FillResourceList(projectNode);
    });
    connect(list, &QAbstractItemView::clicked, this, [this] { OnResourceClick(); });
    connect(actionCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { OnActionChange(); });
    connect(intervalEdit, &QLineEdit::textChanged, this, [this] { OnIntervalChanged(); });
    connect(turnOffCheck, &QCheckBox::clicked, this, [this] { OnTurnOffClicked(); });
    connect(colourButton, &QPushButton::clicked, this, [this] { OnColourButton(); });
    connect(okButton, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { reject(); });
}

CAddTime::~CAddTime()
{
    // OnDestroy's guard makes this harmless when the dialog was already closed through it.
    OnDestroy();
}

bool CAddTime::eventFilter(QObject* watched, QEvent* event)
{
    // A left or right press (or double click) first makes the item under the cursor current. A
    // right click therefore selects too. A click on empty space keeps the current item and still
    // expands it. The event then goes on to the base filter.
    if (watched == tree->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton) {
            if (QTreeWidgetItem* item = tree->itemAt(mouse->position().toPoint()))
                tree->setCurrentItem(item);
            tree->setFocus();
            OnTreeClick(tree->currentItem());
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Null when the time list window is not open; every caller checks.
CTimeListTab* CAddTime::EntryList() const { return TimeWindowsOpen().timeListTab; }

int CAddTime::EntryAnchorRow() const
{
    CTimeListTab* tab = EntryList();
    if (!tab)
        return -1;
    // The list's selection mark, or -1 when there is no tab or the mark is outside its rows.
    const int mark = tab->list->GetSelectionMark();
    return mark >= 0 && mark < tab->list->GetItemCount() ? mark : -1;
}

bool CAddTime::Sequence() const { return timetables::IsSequenceId(tableId); }

bool CAddTime::OnInitDialog()
{
    // Radio 1007 of the template is not made; the colour controls start hidden.
    ShowColourControls(false);
    const int items = TimeShell().DeviceTreeItemCount();
    // The dialog refuses to open without devices. Below 2 tree items the message is shown and
    // false returned.
    if (items < 2) {
        platform::ShowMessageBox(tr("No devices found,Please add the devices first."));
        return false;
    }
    outputRadio->setChecked(true);
    lastResourceType.clear();
    entriesWritten = false;
    // "Edit" and "Insert" are matched exactly; any other text is Add.
    mode = g_timeEntryRequest.text;
    CTimeControlView* pane = CTimeControlView::Current();
    tableId = pane ? pane->currentTableId : g_timeListTableId;
    const bool chinese = Chinese();
    QString caption;
    if (mode == QLatin1String("Edit")) {
        caption = chinese ? QStringLiteral("编辑定时信息 - ") : tr("Edit time control information - ");
        okButton->setText(chinese ? QStringLiteral("编辑") : tr("Edit"));
    } else if (mode == QLatin1String("Insert")) {
        caption = chinese ? QStringLiteral("插入定时信息 - ") : tr("Insert time control information - ");
        okButton->setText(chinese ? QStringLiteral("插入") : tr("Insert"));
    } else {
        caption = chinese ? QStringLiteral("添加定时信息 - ") : tr("Add time control information - ");
        okButton->setText(chinese ? QStringLiteral("添加") : tr("Add"));
    }
    setWindowTitle(caption + tableId);

    // Tables whose id starts with 'S' take an interval and the turn-off check; all others take a
    // clock time.
    if (tableId.startsWith(QLatin1Char('S'))) {
        picker->hide();
        intervalEdit->show();
        turnOffCheck->show();
        timeLabel->setText(chinese ? QStringLiteral("间隔时间:") : tr("Interval:"));
        timeNote->setText(chinese ? QStringLiteral("秒(精确到0.1秒)") : QStringLiteral("S\u3000(Accurate to 0.1 seconds)"));
    } else {
        picker->show();
        intervalEdit->hide();
        turnOffCheck->hide();
        timeLabel->setText(chinese ? QStringLiteral("时间:") : tr("Time:"));
        timeNote->setText(chinese ? QStringLiteral("(时:分)") : tr("(H:M)"));
    }
    // Edit leaves the time to LoadEntry, which runs after the tree fill.
    if (mode != QLatin1String("Edit"))
        picker->setTime(QTime::currentTime());

    // Starting colour state, handed to the colour dialogs until one returns a choice.
    colourType = 32;
    red = green = blue = white = 254;
    control = 64;
    mirek = 500;
    level = 254;
    interval = 1.0;
    turnOff = false;
    {
        // Blocked so OnIntervalChanged does not run before the state above is set; it is called
        // explicitly at the end.
        const QSignalBlocker block(intervalEdit);
        intervalEdit->setText(timeentry::IntervalText(interval));
    }

    list->SubclassHeader();
    list->SetFullRowSelect(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setShowGrid(true);
    const bool zh = chinese;
    const struct {
        const char* english;
        const char* chinese;
        int width;
    } columns[] = {{"ID", "ID", 100},     {"RID", "RID", 0},   {"Name", "名称", 110}, {"I/O", "I/O", 100},
                   {"Type", "类型", 100}, {"Resources", "资源", 100}, {"ICON", "ICON", 0}, {"BID", "BID", 0},
                   {"MID", "MID", 0},     {"SID", "SID", 0},   {"RID", "RID", 0},     {"TreeID", "TreeID", 0}};
    // Columns are made only once, so a second initialisation does not duplicate them.
    if (list->GetColumnCount() == 0)
        for (int c = 0; c < 12; ++c)
            list->InsertColumn(c, zh ? QString::fromUtf8(columns[c].chinese) : QString::fromLatin1(columns[c].english),
                               CXListctrl::LVCFMT_CENTER, columns[c].width);

    timer11_->start(timer11Ms);
    {
        const QSignalBlocker block(valueCombo);
        valueCombo->clear();
    }
    OnIntervalChanged();
    return true;
}

void CAddTime::reject()
{
    // Shown on every cancel, Esc included: stored entries reach the device only when sent from the
    // time information window.
    platform::ShowMessageBox(
        Chinese() ? QStringLiteral("添加完成后,请在定时信息窗口中\"发送\"到设备.")
                  : QStringLiteral("After adding , Please ' Send ' in the window of Time information  send to the device."),
        std::nullopt, platform::MbIcon::Application);
    QDialog::reject();
}

void CAddTime::OnTimer11()
{
    timer11_->stop();
    FillProjectTree();
    // The Edit load waits for the tree fill and then another timer12Ms.
    timer12_->start(timer12Ms);
}

void CAddTime::OnTimer12()
{
    timer12_->stop();
    if (mode == QLatin1String("Edit"))
        LoadEntry();
}

// ---- project tree

namespace {

// Each node gets a child named NULL with id 0. The child gives the node an expander before its
// children are read, and OnTreeClick swaps it for the real children.
void AddNodeRows(QTreeWidgetItem* parent, const std::vector<timedb::ProjectNode>& nodes, const QIcon& icon)
{
    for (const timedb::ProjectNode& node : nodes) {
        auto* item = new QTreeWidgetItem(parent, QStringList(node.name));
        item->setIcon(0, icon);
        item->setData(0, Qt::UserRole, node.nodeId);
        auto* placeholder = new QTreeWidgetItem(item, QStringList(QStringLiteral("NULL")));
        placeholder->setIcon(0, icon);
        placeholder->setData(0, Qt::UserRole, 0);
    }
}

} // namespace

void CAddTime::FillProjectTree()
{
    const QVector<QIcon>& strip = TreeStrip175(TimeShell().HiColourIcons());
    const QIcon rootIcon = strip.value(TREE_STRIP_PROJECT), nodeIcon = strip.value(TREE_STRIP_NODE);
    tree->setUpdatesEnabled(false);
    QTreeWidgetItem* root = nullptr;
    {
        // Blocked so clearing and refilling raise no currentItemChanged. The setCurrentItem after
        // the block does raise it, and OnTreeSelChanged then stops at the root's id 0.
        const QSignalBlocker block(tree);
        tree->clear();
        root = new QTreeWidgetItem(tree, QStringList(Chinese() ? QStringLiteral("项目") : tr("Project")));
        QFont bold = root->font(0);
        bold.setBold(true);
        root->setFont(0, bold);
        root->setIcon(0, rootIcon);
        root->setData(0, Qt::UserRole, 0);
        AddNodeRows(root, timedb::TopProjectNodes(), nodeIcon);
        root->setExpanded(true);
    }
    tree->setCurrentItem(root);
    tree->setUpdatesEnabled(true);
}

void CAddTime::OnTreeClick(QTreeWidgetItem* item)
{
    // Runs only when the first child is still the id-0 placeholder, so each node reads its
    // children once. A node with no stored children loses the placeholder and is never read again.
    if (!item || item->childCount() == 0 || item->child(0)->data(0, Qt::UserRole).toInt() != 0)
        return;
    const int nodeId = item->data(0, Qt::UserRole).toInt();
    delete item->takeChild(0);
    AddNodeRows(item, timedb::ChildProjectNodes(nodeId), TreeStrip175(TimeShell().HiColourIcons()).value(TREE_STRIP_NODE));
}

void CAddTime::OnTreeSelChanged()
{
    idEdit->clear();
    nameEdit->clear();
    QTreeWidgetItem* item = tree->currentItem();
    const int nodeId = item ? item->data(0, Qt::UserRole).toInt() : 0;
    // The root and placeholders carry id 0 and choose no node.
    if (nodeId == 0)
        return;
    // Remembered so the output radio can refill the list later.
    projectNode = nodeId;
    FillResourceList(nodeId);
}

// ---- resource list

void CAddTime::FillResourceList(int nodeId)
{
    // The worker is stopped, with no time limit, before its rows are deleted.
    nameRefresh_.Stop(platform::WAIT_WITHOUT_LIMIT_MS);
    list->setUpdatesEnabled(false);
    list->DeleteAllItems();
    std::vector<QStringList> rows;
    {
        for (const timedb::NodeResource& stored : timedb::ResourcesOfNode(nodeId)) {
            const int bus = stored.bus;
            const int master = stored.master;
            const int slave = stored.slave;
            const int resource = stored.resource;
            const int ctrlTree = stored.ctrlTree;
            QString resId;
            // Ids by tree: 1 gives "B0R2", 2 gives "B0M3R2", 3 gives "B0M3A5R2". Any other tree
            // value leaves the resource out.
            switch (ctrlTree) {
            case 1: resId = QStringLiteral("B%1R%2").arg(bus).arg(resource); break;
            case 2: resId = QStringLiteral("B%1M%2R%3").arg(bus).arg(master).arg(resource); break;
            case 3: resId = QStringLiteral("B%1M%2A%3R%4").arg(bus).arg(master).arg(slave).arg(resource); break;
            default: continue;
            }
            const std::uint8_t type = DeviceTypeOf(ctrlTree, bus, master, slave);
            // The ini section is "DEV-" plus the type as two upper-case hex digits: type 0xA1
            // gives "DEV-A1". The key is R and the resource number, and fields 0 to 3 of its value
            // fill I/O, Type, Resources and ICON.
            const QByteArray section = QStringLiteral("DEV-%1").arg(type, 2, 16, QLatin1Char('0')).toUpper().toUtf8();
            QString descriptor;
            settings::ReadIniString(section.constData(), QStringLiteral("R%1").arg(resource).toUtf8().constData(), "",
                                    descriptor, 256, g_deviceTypePath);
            // Name stays empty here; StartNameRefresh fills it.
            rows.push_back({resId, QStringLiteral("R%1").arg(resource), QString(), DescriptorField(descriptor, 0),
                            DescriptorField(descriptor, 1), DescriptorField(descriptor, 2),
                            DescriptorField(descriptor, 3), QString::number(bus), QString::number(master),
                            QString::number(slave), QString::number(resource), QString::number(ctrlTree)});
        }
    }
    if (!rows.empty())
        list->AppendItems(rows);
    list->WidenColumnsToTexts();
    list->setUpdatesEnabled(true);
    list->viewport()->update();
    if (list->GetItemCount() > 0)
        StartNameRefresh();
}

void CAddTime::StartNameRefresh()
{
    std::vector<NameKey> keys;
    // Read from the list's own texts, so a key holds exactly what its row shows.
    for (int r = 0; r < list->GetItemCount(); ++r) {
        auto num = [&](int c) { return static_cast<std::uint8_t>(db::DecimalValue(list->GetItemText(r, c))); };
        keys.push_back({list->GetItemText(r, RC_RES_ID), static_cast<int>(db::DecimalValue(list->GetItemText(r, RC_TREE))),
                        num(RC_BUS), num(RC_MASTER), num(RC_SLAVE), num(RC_RESOURCE_NO)});
    }
    const CTimeListTab::NameLookup lookup = CTimeListTab::ResourceNameLookup();
    const std::function<void()> ended = NameRefreshEnded();
    QPointer<CAddTime> self(this);
    nameRefresh_.Start([keys = std::move(keys), lookup, ended, self](platform::WindowWorker::Run& run) {
        // ShouldRun is checked per row, so Stop ends the loop between lookups.
        for (size_t r = 0; r < keys.size() && run.ShouldRun(); ++r) {
            const NameKey& k = keys[r];
            QString name;
            switch (k.tree) {
            // Tree 1 asks with 32 and 64 in place of master and slave, and tree 2 with 64 in place
            // of slave.
            case 1: name = lookup(k.bus, 32, 64, k.resource); break;
            case 2: name = lookup(k.bus, k.master, 64, k.resource); break;
            default: name = lookup(k.bus, k.master, k.slave, k.resource); break;
            }
            const int row = static_cast<int>(r);
            const QString resId = k.resId;
            // Runs later on the dialog's side. The QPointer is null once the dialog is gone. The
            // row's id must still match, because a refill may have replaced the row.
            run.Deliver([self, row, resId, name] {
                // Only the row the name was read for.
                if (self && row < self->list->GetItemCount() && self->list->GetItemText(row, RC_RES_ID) == resId) {
                    self->list->SetItemText(row, RC_NAME, name);
                    self->list->WidenColumnsToTexts(RC_NAME);
                }
            });
        }
        if (ended)
            ended();
    });
}

void CAddTime::SetActionItems(const QStringList& items)
{
    // Blocked so the new items do not run OnActionChange; callers run it themselves when needed.
    const QSignalBlocker block(actionCombo);
    actionCombo->clear();
    actionCombo->addItems(items);
    actionCombo->setCurrentIndex(items.isEmpty() ? -1 : 0);
}

void CAddTime::OnResourceClick()
{
    const int row = list->GetSelectionMark();
    if (row < 0 || row >= list->GetItemCount())
        return;
    idEdit->setText(list->GetItemText(row, RC_RES_ID));
    nameEdit->setText(list->GetItemText(row, RC_NAME));
    const QString type = list->GetItemText(row, RC_TYPE);
    // Actions are rebuilt only when the type changes, so clicking another resource of the same
    // type keeps the chosen action. lastResourceType is cleared at initialisation, so the first
    // click always rebuilds.
    if (type != lastResourceType) {
        SetActionItems(timeentry::ActionItems(timeentry::OfferOfResourceType(type), Chinese()));
        OnActionChange();
    }
    lastResourceType = type;
}

// ---- action, interval, turn-off

void CAddTime::ShowColourControls(bool show)
{
    colourButton->setVisible(show);
    colourCombo->setVisible(show);
    colourLabel->setVisible(show);
}

void CAddTime::OnActionChange()
{
    ShowColourControls(false);
    const QSignalBlocker blockValue(valueCombo);
    valueCombo->clear();
    colourCombo->clear();
    // 255 means no colour chosen yet; ReadColour refuses it until a colour dialog sets 32 or 128.
    colourType = 255;
    const int action = timeentry::ActionCodeOfItem(actionCombo->currentText());
    // Colour controls only for the TC and RGBW actions.
    if (action == timetables::ACTION_TC || action == timetables::ACTION_RGBW)
        ShowColourControls(true);
    valueCombo->addItems(timeentry::ValueItems(action, Chinese()));
    valueCombo->setCurrentIndex(valueCombo->count() > 0 ? 0 : -1);
}

bool CAddTime::ReadInterval(double* seconds)
{
    bool ok = false;
    // OnIntervalChanged calls this on every edit, so clearing the box or typing a non-number
    // brings up the warning at once.
    const double v = intervalEdit->text().trimmed().toDouble(&ok);
    if (!ok) {
        platform::ShowMessageBox(Chinese() ? QStringLiteral("请输入一个数字.") : tr("Please enter a number."),
                                 std::nullopt, platform::MbIcon::Warning);
        intervalEdit->setFocus();
        return false;
    }
    *seconds = v;
    return true;
}

void CAddTime::OnIntervalChanged()
{
    // LoadEntry writes the stored interval without it being checked or clamped.
    if (loadingEntry_)
        return;
    double v = 0;
    if (!ReadInterval(&v))
        return;
    interval = v;
    const double clamped = timeentry::ClampInterval(v);
    // The clamped value is written back with signals blocked, so this does not call itself again.
    if (clamped != v) {
        interval = clamped;
        const QSignalBlocker block(intervalEdit);
        intervalEdit->setText(timeentry::IntervalText(clamped));
    }
}

void CAddTime::OnTurnOffClicked()
{
    turnOff = turnOffCheck->isChecked();
    // A turn-off entry has no interval to type.
    intervalEdit->setEnabled(!turnOff);
}

// ---- colour

void CAddTime::OnColourButton()
{
    std::uint8_t bus = 0, master = 0, gear = 0;
    QString resourceText;
    const int resourceRow = list->GetSelectedRows().isEmpty() ? -1 : list->GetSelectedRows().first();
    const int entryRow = EntryAnchorRow();
    auto num = [](const QString& text) { return static_cast<std::uint8_t>(db::DecimalValue(text)); };
    // Edit with no resource picked takes the address and name from the entry being edited.
    // Otherwise they come from the picked resource. With neither, everything is 0 and the name
    // empty.
    if (mode == QLatin1String("Edit") && resourceRow < 0) {
        if (entryRow >= 0) {
            CXListctrl* entries = EntryList()->list;
            bus = num(entries->GetItemText(entryRow, timetables::COL_BUS));
            master = num(entries->GetItemText(entryRow, timetables::COL_MASTER));
            gear = num(entries->GetItemText(entryRow, timetables::COL_SLAVE));
            resourceText = entries->GetItemText(entryRow, timetables::COL_NAME);
        }
    } else if (resourceRow >= 0) {
        bus = num(list->GetItemText(resourceRow, RC_BUS));
        master = num(list->GetItemText(resourceRow, RC_MASTER));
        gear = num(list->GetItemText(resourceRow, RC_SLAVE));
        resourceText = list->GetItemText(resourceRow, RC_RES_ID);
    }
    const int action = timeentry::ActionCodeOfItem(actionCombo->currentText());
    if (action == timetables::ACTION_TC) {
        TimeEntryTcCall call;
        call.bus = bus;
        call.master = master;
        call.gear = gear;
        call.resourceName = resourceText;
        call.level = level;
        call.mirek = mirek;
        // A dialog that handed nothing back (Esc, or none yet) leaves the colour as it was.
        if (TimeShell().RunTcDialog(call)) {
            colourType = 32;
            level = call.level;
            mirek = call.mirek;
            // The value combo moves to the percent of the level the dialog returned.
            valueCombo->setCurrentIndex(ArcLevelToPercent(level));
            colourCombo->clear();
            colourCombo->addItem(timetables::TcColourText(static_cast<int>(mirek)));
            colourCombo->setCurrentIndex(0);
        }
    } else if (action == timetables::ACTION_RGBW) {
        // A channel of 255 is treated as 254 before the conversion.
        auto lin = [](std::uint8_t channel) { return ArcLevelToLinear(channel == 255 ? 254 : channel); };
        TimeEntryRgbwCall call;
        call.bus = bus;
        call.master = master;
        call.gear = gear;
        call.resourceName = resourceText;
        call.level = level == 255 ? 254 : level;
        call.red = lin(red);
        call.green = lin(green);
        call.blue = lin(blue);
        call.white = lin(white);
        call.control = control;
        // Red in the low byte, green next, blue third: red 0x10, green 0x20, blue 0x30 give
        // 0x302010.
        call.initialColour = static_cast<std::uint32_t>(call.red) | static_cast<std::uint32_t>(call.green) << 8 |
                             static_cast<std::uint32_t>(call.blue) << 16;
        if (TimeShell().RunRgbwDialog(call)) {
            colourType = 128;
            red = call.red;
            green = call.green;
            blue = call.blue;
            white = call.white;
            control = call.control;
            level = call.level;
            valueCombo->setCurrentIndex(ArcLevelToPercent(level));
            colourCombo->clear();
            colourCombo->addItem(timetables::RgbwColourText(red, green, blue, white, control));
            colourCombo->setCurrentIndex(0);
        }
    }
}

// ---- Edit load

void CAddTime::LoadEntry()
{
    const int row = EntryAnchorRow();
    // With no anchored entry the dialog keeps its defaults.
    if (row < 0)
        return;
    CXListctrl* entries = EntryList()->list;
    auto cell = [&](int c) { return entries->GetItemText(row, c); };
    nameEdit->setText(cell(timetables::COL_NAME));
    idEdit->setText(cell(timetables::COL_ID));
    const long long v = db::DecimalValue(cell(timetables::COL_CLOCK_ID));
    if (Sequence()) {
        loadingEntry_ = true;
        // Keys above INTERVAL_KEY_MAX are turn-off entries: interval 0, check set, box disabled.
        if (v > timeentry::INTERVAL_KEY_MAX) {
            interval = 0;
            turnOffCheck->setChecked(true);
            turnOff = true;
            intervalEdit->setEnabled(false);
        } else {
            interval = timeentry::IntervalOfKey(v);
        }
        intervalEdit->setText(timeentry::IntervalText(interval));
        loadingEntry_ = false;
    } else {
        const timeentry::ClockParts t = timeentry::ClockOfKey(v);
        picker->setTime(QTime(t.hour, t.minute, t.second));
    }

    const bool chinese = Chinese();
    // The stored action text picks which actions are offered.
    const timeentry::ActionOffer offer = timeentry::OfferOfActionStr(cell(timetables::COL_ACTION), chinese);
    SetActionItems(timeentry::ActionItems(offer, chinese));
    const int actionId = static_cast<int>(db::DecimalValue(cell(timetables::COL_ACTION_ID)));
    std::uint8_t loadedType = 255;
    if (offer == timeentry::ActionOffer::Lighting && actionId == timetables::ACTION_TC) {
        const long long m = db::DecimalValue(cell(timetables::COL_COLOUR_VALUE));
        // A stored mirek of 0 (or less) is no colour: OK asks for one.
        if (m > 0) {
            loadedType = 32;
            mirek = static_cast<std::uint32_t>(m);
        }
    } else if (offer == timeentry::ActionOffer::Lighting && actionId == timetables::ACTION_RGBW) {
        loadedType = 128;
        const timeentry::Channels ch = timeentry::ChannelsOf(db::DecimalValue(cell(timetables::COL_COLOUR_VALUE)));
        red = static_cast<std::uint8_t>(ch.red);
        green = static_cast<std::uint8_t>(ch.green);
        blue = static_cast<std::uint8_t>(ch.blue);
        white = static_cast<std::uint8_t>(ch.white);
        control = static_cast<std::uint8_t>(db::DecimalValue(cell(timetables::COL_COLOUR_MODE)));
    }
    {
        // Blocked, then OnActionChange is run once by hand to fill the value items. It resets
        // colourType to 255, so the loaded type is restored right after.
        const QSignalBlocker block(actionCombo);
        actionCombo->setCurrentIndex(timeentry::ActionItemOf(offer, actionId));
    }
    OnActionChange();
    colourType = loadedType;
    const int valueId = static_cast<int>(db::DecimalValue(cell(timetables::COL_VALUE_ID)));
    const int action = timeentry::ActionCodeOfItem(actionCombo->currentText());
    const int item = timeentry::ValueItemOf(action, valueId);
    if (item >= 0)
        valueCombo->setCurrentIndex(item);
    // Only 0 to 100 index g_percentToArc; other value ids leave level as it was.
    if (valueId >= 0 && valueId <= 100)
        level = g_percentToArc[static_cast<size_t>(valueId)];
    colourCombo->clear();
    // The stored colour text becomes the one item ReadColour reads.
    colourCombo->addItem(cell(timetables::COL_COLOUR));
    colourCombo->setCurrentIndex(0);
}

// ---- OK

// The colour of a colour action; false after the message when none was chosen.
bool CAddTime::ReadColour(int action, bool chinese, QString& colourText, long long& colourValue, int& colourMode)
{
    const QString noColour = chinese ? QStringLiteral("请选择颜色!") : tr("Please select the colour!");
    // Other actions pass with the outputs untouched, so OK stores an empty colour, 0 and 0.
    if (action == timetables::ACTION_TC || action == timetables::ACTION_RGBW) {
        // A colour counts only if a dialog or the load set colourType and left a non-empty first
        // item.
        if (colourCombo->count() == 0 || colourType == 255 || colourCombo->itemText(0).isEmpty()) {
            platform::ShowMessageBox(noColour, std::nullopt, platform::MbIcon::Warning);
            return false;
        }
        colourText = colourCombo->itemText(0);
        if (action == timetables::ACTION_TC) {
            if (mirek == 0) {  // nothing divides by it
                platform::ShowMessageBox(noColour, std::nullopt, platform::MbIcon::Warning);
                return false;
            }
            colourValue = mirek;
        } else {
            // RGBW stores the channels packed by SignedRgbwValue and the control byte as the mode.
            colourValue = timeentry::SignedRgbwValue(red, green, blue, white);
            colourMode = control;
        }
    }
    return true;
}

// The typed interval against its limits; false after the message when it was out of them.
bool CAddTime::AcceptInterval(bool chinese)
{
    // Re-read from the check; a turn-off entry skips both limits.
    turnOff = turnOffCheck->isChecked();
    if (!turnOff) {
        // 0 passes. A smaller non-zero value is raised to INTERVAL_MIN, shown, and OK refused, so
        // the user sees the corrected value and presses OK again. Values above the maximum are
        // lowered the same way.
        if (interval < timeentry::INTERVAL_MIN && interval != 0.0) {
            interval = timeentry::INTERVAL_MIN;
            {
                const QSignalBlocker block(intervalEdit);
                intervalEdit->setText(timeentry::IntervalText(interval));
            }
            platform::ShowMessageBox(chinese ? QStringLiteral("时间错误,最小0.1秒.") : tr("Wrong time , minimum 0.1 seconds ."),
                                     std::nullopt, platform::MbIcon::Warning);
            return false;
        }
        if (interval > timetables::SEQUENCE_INTERVAL_MAX) {
            interval = timetables::SEQUENCE_INTERVAL_MAX;
            {
                const QSignalBlocker block(intervalEdit);
                intervalEdit->setText(timeentry::IntervalText(interval));
            }
            platform::ShowMessageBox(chinese ? QStringLiteral("时间错误,最大82800秒.") : tr("Wrong time , maximum 82800 seconds ."),
                                     std::nullopt, platform::MbIcon::Warning);
            return false;
        }
    }
    return true;
}

void CAddTime::OnOK()
{
    // The box is read again, in case it was typed but never accepted.
    double typed = interval;
    if (!ReadInterval(&typed))
        return;
    interval = typed;
    const bool chinese = Chinese();
    const bool edit = mode == QLatin1String("Edit");
    const bool insert = mode == QLatin1String("Insert");
    const QVector<int> selected = list->GetSelectedRows();
    const int resourceRow = selected.isEmpty() ? -1 : selected.first();
    const QString noResource = chinese ? QStringLiteral("请选择设备资源!") : tr("Please select equipment resources!");
    // Add and Insert need a resource picked in the list. Edit can keep the anchored entry's
    // resource, but still needs an id.
    if (idEdit->text().isEmpty() || (!edit && resourceRow < 0)) {
        platform::ShowMessageBox(noResource, std::nullopt, platform::MbIcon::Warning);
        return;
    }

    // Colour.
    const QString actionItem = actionCombo->currentText();
    const int action = timeentry::ActionCodeOfItem(actionItem);
    QString colourText;
    long long colourValue = 0;
    int colourMode = 0;
    if (!ReadColour(action, chinese, colourText, colourValue, colourMode))
        return;

    // Interval, for timing tables too.
    if (!AcceptInterval(chinese))
        return;

    // Row and resource.
    CTimeListTab* tab = EntryList();
    CXListctrl* entries = tab ? tab->list : nullptr;
    const int anchor = EntryAnchorRow();
    // With no tab the anchor is also -1, so past this line edit always has entries.
    if (edit && anchor < 0)
        return;  // nothing to edit in place
    QString bus, master, slave, resource, treeId;
    if (resourceRow >= 0) {
        bus = list->GetItemText(resourceRow, RC_BUS);
        master = list->GetItemText(resourceRow, RC_MASTER);
        slave = list->GetItemText(resourceRow, RC_SLAVE);
        resource = list->GetItemText(resourceRow, RC_RESOURCE_NO);
        treeId = list->GetItemText(resourceRow, RC_TREE);
    } else {
        // Reached only in Edit, so entries and anchor are valid here.
        bus = entries->GetItemText(anchor, timetables::COL_BUS);
        master = entries->GetItemText(anchor, timetables::COL_MASTER);
        slave = entries->GetItemText(anchor, timetables::COL_SLAVE);
        resource = entries->GetItemText(anchor, timetables::COL_RESOURCE);
        treeId = entries->GetItemText(anchor, timetables::COL_TREE);
    }

    // Time.
    QString timeText;
    int clockId = 0;
    if (tableId.startsWith(QLatin1Char('T'))) {
        const QTime t = picker->time();
        timeText = timetables::TimingClockText(t.hour(), t.minute());
        // The clock id is parsed back from the text: hour from its first two characters, minute
        // from characters 3 and 4.
        clockId = timetables::TimingClockId(timeText.left(2).toInt(), timeText.mid(3, 2).toInt());
    } else if (turnOff) {
        clockId = timetables::TURN_OFF_CLOCK_ID;
        timeText = QString::fromLatin1(timetables::TURN_OFF_CLOCK_TEXT);
    } else {
        clockId = timetables::SequenceClockId(interval);
        timeText = timetables::SequenceClockText(interval);
    }

    // Action and value.
    const QString actionName = timeentry::ActionNameOfItem(actionItem);
    const QString valueText = valueCombo->currentText();
    const int valueId = timeentry::ValueIdOf(action, valueCombo->currentIndex(), valueText, chinese);
    const QString ctrlId = idEdit->text();
    const QString name = nameEdit->text();
    // A blank cell is stored as an empty value, not as 0.
    auto number = [](const QString& text) -> db::Value {
        if (text.trimmed().isEmpty())
            return db::Value();
        return db::Value(db::DecimalValue(text));
    };

    // Database first: the list shows the entry only once it is stored.
    const timedb::TimeEntryFields stored{tableId, timeText, clockId, action, actionName, ctrlId,
                                         number(bus), number(master), number(slave), number(resource), number(treeId),
                                         valueText, valueId, colourText, colourValue, colourMode};
    if (edit) {
        // A failed store returns with the list untouched and the dialog still open.
        if (!timedb::UpdateTimeEntry(db::DecimalValue(entries->GetItemText(anchor, timetables::COL_NO)), stored))
            return;
    } else {
        if (!timedb::InsertTimeEntry(stored))
            return;
    }

    // The list's row, in the same place as the stored entry.
    if (entries) {
        int row = anchor;
        if (!edit) {
            // Insert with an anchor places the row at the anchor, where it would push the anchored
            // row down. Otherwise the row is appended.
            row = insert && anchor >= 0 ? anchor : entries->GetItemCount();
            row = entries->InsertItem(row, QString());
        }
        if (row >= 0) {
            auto set = [&](int c, const QString& text) { entries->SetItemText(row, c, text); };
            set(timetables::COL_TIME, timeText);
            set(timetables::COL_CLOCK_ID, QString::number(clockId));
            set(timetables::COL_ACTION_ID, QString::number(action));
            set(timetables::COL_ACTION, actionName);
            set(timetables::COL_ID, ctrlId);
            set(timetables::COL_BUS, bus);
            set(timetables::COL_MASTER, master);
            set(timetables::COL_SLAVE, slave);
            set(timetables::COL_RESOURCE, resource);
            set(timetables::COL_TREE, treeId);
            set(timetables::COL_VALUE, valueText);
            set(timetables::COL_VALUE_ID, QString::number(valueId));
            const timetables::ColourCell colour = timetables::ColourCellOf(action, colourText, colourValue);
            // ColourCellOf decides whether the cell keeps the default colours or takes the text
            // and back colours it computed.
            if (colour.defaultColours)
                entries->SetItemTextColour(row, timetables::COL_COLOUR, &colourText, CLR_DEFAULT, CLR_DEFAULT);
            else
                entries->SetItemTextColour(row, timetables::COL_COLOUR, &colourText, colour.textColour,
                                           colour.backColour);
            set(timetables::COL_COLOUR_VALUE, QString::number(colourValue));
            set(timetables::COL_COLOUR_MODE, QString::number(colourMode));
            set(timetables::COL_NAME, name);
        }
        // Always scrolls to the last row, also after an edit or insert higher up.
        if (entries->GetItemCount() > 0)
            entries->scrollTo(entries->model()->index(entries->GetItemCount() - 1, 0));
    }
    // Tells OnDestroy the tab must be saved or reloaded.
    entriesWritten = true;
}

// ---- closing

void CAddTime::OnDestroy()
{
    // Runs once, whether from closing or from the destructor.
    if (destroyed_)
        return;
    destroyed_ = true;
    // The worker is given twice g_comTimeout to stop.
    nameRefresh_.StopClosing(2 * g_comTimeout.load());
    if (!entriesWritten)
        return;
    if (CTimeListTab* tab = EntryList()) {
        // Only Insert asks the tab to save its entries. Every written mode then reloads the tab
        // after 20 ms.
        if (mode == QLatin1String("Insert"))
            tab->SaveEntries();
        tab->StartReloadTimer(20);
    }
}
