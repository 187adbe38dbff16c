/*
 * Provides the dialog for choosing one controller of a chosen model, moving sequence-table lines
 * into its slots, and storing that assignment. OnInitDialog has to run before the dialog is shown:
 * it fills the model box, the controller tree and the list of available tables, and returns false
 * when there is no device. A change of model rebuilds the tree. A change of tree item works out
 * id, name, bus and master again. The arrow buttons and double-clicks move lines between the two
 * lists. OnOK replaces the controller's rows in SequenceCtrlTab in one transaction and then either
 * appends the row to the open sequence view or only sets the controller's sequence flag.
 */
#include "timecontrol/SquCtrlSet.h"

#include "common/AppSettings.h"
#include "common/ChineseTwin.h"
#include "common/db/Database.h"
#include "common/db/QueryHelpers.h"
#include "link/model/DeviceModel.h"
#include "platform/MessageBox.h"
#include "timecontrol/TimeShell.h"
#include "timecontrol/SquCtrlView.h"
#include "timecontrol/TimeControlView.h"
#include "timecontrol/TimeWindowsOpen.h"
#include "timecontrol/TimeQueries.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Upper bound for the minimum width that SetExtents gives both lists.
constexpr int SCROLL_EXTENT = 500;

struct ModelEntry {
    const char* text;
    std::uint8_t type;
};
// Kept in the same order as the model combo box, because ModelType maps the combo index to the
// device-type byte that FillControllerTree compares with each master's deviceType.
const ModelEntry MODELS[4] = {{"PQ-DA2", 0xB1}, {"PQ-RL6", 0xB2}, {"PQ-RL3", 0xB3}, {"PQ-AV7", 0xB4}};

using ui::Chinese;

QString Text(const char* english, const char* chinese)
{
    // ChineseTwin chooses between the translated English text and the Chinese text.
    return ui::ChineseTwin(CSquCtrlSet::tr(english), chinese);
}

void Warn(const QString& text)
{
    // Warning icon and no explicit title (std::nullopt), used by every validation message in this
    // dialog.
    platform::ShowMessageBox(text, std::nullopt, platform::MbIcon::Warning);
}

// The table id of a line: its text after the first "#".
QString TidOf(const QString& line)
{
    // For example "abc#S3" gives "S3". A line without "#" gives an empty string, which OnOK would
    // store as that slot's table id.
    const int hash = line.indexOf(QLatin1Char('#'));
    return hash >= 0 ? line.mid(hash + 1) : QString();
}

// An item's code: its text after the first "#", the whole text without one.
QString CodeOf(const QTreeWidgetItem* item)
{
    // For example "Pump#M5" gives "M5", and "B2" stays "B2". OnSelectController builds the
    // controller path from these codes.
    const QString text = item->text(0);
    const int hash = text.indexOf(QLatin1Char('#'));
    return hash >= 0 ? text.mid(hash + 1) : text;
}

} // namespace

// An index out of range, such as -1 from an empty combo box, gives 0, which matches no model
// entry.
std::uint8_t CSquCtrlSet::ModelType(int index)
{
    return index >= 0 && index < 4 ? MODELS[index].type : 0;
}

// Falls back to the view as parent when none is given. All widgets are created as children of the
// dialog, so Qt deletes them with it.
CSquCtrlSet::CSquCtrlSet(CSquCtrlView* view, QWidget* parent) : platform::Dialog(parent ? parent : view), view_(view)
{
    setObjectName(QStringLiteral("dialog466"));
    setWindowTitle(Text("Add Controller Sequence", "添加控制器时序"));
    tree = new QTreeWidget(this);
    tree->setObjectName(QStringLiteral("tree1175"));
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(true);
    model = new QComboBox(this);
    model->setObjectName(QStringLiteral("combo1143"));
    idEdit = new QLineEdit(this);
    idEdit->setObjectName(QStringLiteral("edit1176"));
    // Both edits are read-only, because only OnSelectController fills them from the tree
    // selection.
    idEdit->setReadOnly(true);
    nameEdit = new QLineEdit(this);
    nameEdit->setObjectName(QStringLiteral("edit1177"));
    nameEdit->setReadOnly(true);
    tableList = new QListWidget(this);
    tableList->setObjectName(QStringLiteral("list1006"));
    slotList = new QListWidget(this);
    slotList->setObjectName(QStringLiteral("list1179"));
    addButton = new QPushButton(QStringLiteral(">"), this);
    addButton->setObjectName(QStringLiteral("button1180"));
    removeButton = new QPushButton(QStringLiteral("<"), this);
    removeButton->setObjectName(QStringLiteral("button1181"));
    okButton = new QPushButton(Text("OK", "确定"), this);
    okButton->setObjectName(QStringLiteral("buttonOK"));
    okButton->setDefault(true);
    cancelButton = new QPushButton(Text("Cancel", "取消"), this);
    cancelButton->setObjectName(QStringLiteral("buttonCancel"));

    auto* grid = new QGridLayout(this);
    // The tree fills column 0 across rows 0 to 5, and the editing controls sit to its right.
    grid->addWidget(tree, 0, 0, 6, 1);
    grid->addWidget(new QLabel(Text("Model:", "型号:"), this), 0, 1);
    grid->addWidget(model, 0, 2);
    grid->addWidget(new QLabel(Text("ID:", "ID:"), this), 1, 1);
    grid->addWidget(idEdit, 1, 2);
    grid->addWidget(new QLabel(Text("Name:", "名称:"), this), 2, 1);
    grid->addWidget(nameEdit, 2, 2);
    grid->addWidget(new QLabel(Text("Sequence table:", "时序表:"), this), 3, 1);
    grid->addWidget(tableList, 4, 1, 1, 2);
    auto* arrows = new QVBoxLayout;
    arrows->addStretch(1);
    arrows->addWidget(addButton);
    arrows->addWidget(removeButton);
    arrows->addStretch(1);
    grid->addLayout(arrows, 4, 3);
    grid->addWidget(new QLabel(Text("Controller:", "控制器:"), this), 3, 4);
    auto* slotBox = new QHBoxLayout;
    auto* labels = new QVBoxLayout;
    // One "SequenceN:" label per slot, stacked beside the slot list.
    for (int k = 1; k <= SEQUENCE_SLOTS; ++k)
        labels->addWidget(new QLabel(Text("Sequence%1:", "时序%1:").arg(k), this));
    labels->addStretch(1);
    slotBox->addLayout(labels);
    slotBox->addWidget(slotList, 1);
    grid->addLayout(slotBox, 4, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    grid->addLayout(buttons, 5, 1, 1, 4);

    // Changing the model rebuilds the tree, and moving the tree's current item recomputes the
    // controller id and name.
    connect(model, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { OnModelChanged(); });
    connect(tree, &QTreeWidget::currentItemChanged, this, [this] { OnSelectController(); });
    connect(addButton, &QPushButton::clicked, this, [this] { OnAddSlot(); });
    connect(removeButton, &QPushButton::clicked, this, [this] { OnRemoveSlot(); });
    // A double-click on either list does the same as the matching arrow button.
    connect(tableList, &QListWidget::itemDoubleClicked, this, [this] { OnAddSlot(); });
    connect(slotList, &QListWidget::itemDoubleClicked, this, [this] { OnRemoveSlot(); });
    connect(okButton, &QPushButton::clicked, this, [this] {
        // The dialog closes only when OnOK succeeds. Otherwise it stays open after OnOK's warning.
        if (OnOK())
            accept();
    });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

bool CSquCtrlSet::OnInitDialog()
{
    // Fewer than two items in the device tree counts as no devices. The caller is told not to show
    // the dialog.
    if (TimeShell().DeviceTreeItemCount() < 2) {
        platform::ShowMessageBox(Text("No devices found,Please add the devices first.", "没有找到设备,请先添加设备。"));
        return false;
    }
    {
        // The blocker stops the clear, the additions and setCurrentIndex from each firing
        // OnModelChanged. The tree is filled once, just below, for index 0.
        const QSignalBlocker block(model);
        model->clear();
        for (const ModelEntry& m : MODELS)
            model->addItem(QString::fromLatin1(m.text));
        model->setCurrentIndex(0);
    }
    FillControllerTree();
    // Clears anything left from an earlier run, because OnSelectController is reached again from
    // FillControllerTree.
    id.clear();
    name.clear();
    idEdit->clear();
    nameEdit->clear();
    tableList->clear();
    slotList->clear();
    tableList->setUpdatesEnabled(false);
    // Table numbers 1 to 200 are read from the time-control pane, and empty entries are skipped.
    // Without a current pane the table list stays empty.
    if (CTimeControlView* pane = CTimeControlView::Current())
        for (int n = 1; n <= 200; ++n)
            if (QTreeWidgetItem* item = pane->sequenceItems[static_cast<size_t>(n)])
                tableList->addItem(item->text(0));
    tableList->setUpdatesEnabled(true);
    SetExtents();
    // The slot list starts empty, so there is nothing to remove yet.
    removeButton->setEnabled(false);
    addButton->setEnabled(true);
    return true;
}

void CSquCtrlSet::SetExtents()
{
    // Lines longer than the lists scroll across (up to SCROLL_EXTENT pixels wide).
    for (QListWidget* l : {tableList, slotList}) {
        l->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // This gives std::min(500, 160) = 160 pixels for each list.
        l->setMinimumWidth(std::min(SCROLL_EXTENT, 160));
    }
}

void CSquCtrlSet::FillControllerTree()
{
    // Signals stay blocked so that clearing the tree and setting its current item do not call
    // OnSelectController many times. It is called once at the end.
    const QSignalBlocker block(tree);
    tree->setUpdatesEnabled(false);
    tree->clear();
    rootItem = new QTreeWidgetItem(QStringList{TimeShell().DeviceTreeRootText()});
    rootItem->setIcon(0, TimeShell().DeviceTreeImage(0));
    QFont bold = rootItem->font(0);
    bold.setBold(true);
    rootItem->setFont(0, bold);
    tree->addTopLevelItem(rootItem);
    // Only masters whose deviceType equals the selected model's type are listed.
    const std::uint8_t type = ModelType(model->currentIndex());
    for (int b = 0; b < BUS_COUNT; ++b) {
        const BusState& bus = g_deviceModel.buses[b];
        if (!bus.IsConfigured())
            continue;
        // A configured bus gets its item even when none of its masters passes the filter below.
        auto* busItem = new QTreeWidgetItem(QStringList{BusItemText(b)});
        busItem->setIcon(0, TimeShell().DeviceTreeImage(1));
        rootItem->addChild(busItem);
        for (int m = 0; m < MASTER_COUNT; ++m) {
            const MasterState& ms = bus.masters[m];
            const std::uint8_t flags = ms.flags.load();
            // A master is skipped if it is absent, if it already holds sequence tables (AppendRow
            // and OnOK set that flag), or if its type differs. A controller is therefore offered
            // only until it has a stored row.
            if ((flags & FLAG_PRESENT) == 0 || (flags & FLAG_SEQUENCE_TABLES) != 0 || ms.deviceType != type)
                continue;
            auto* item = new QTreeWidgetItem(QStringList{MasterItemText(b, m)});
            item->setIcon(0, TimeShell().DeviceTreeImage(2));
            busItem->addChild(item);
        }
    }
    rootItem->setExpanded(true);
    // As wide as the names in sight, so that none is cut.
    tree->resizeColumnToContents(0);
    // Minimum width is the content width, plus the frame on both sides, plus room for a vertical
    // scroll bar.
    tree->setMinimumWidth(tree->columnWidth(0) + 2 * tree->frameWidth() +
                          tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree));
    // Selecting the root leaves id empty until the user picks a master.
    tree->setCurrentItem(rootItem);
    tree->setUpdatesEnabled(true);
    OnSelectController();
}

void CSquCtrlSet::OnModelChanged()
{
    FillControllerTree();
}

void CSquCtrlSet::OnSelectController()
{
    // Defaults apply when no controller is picked. They are only replaced by a path that starts
    // with "B".
    id.clear();
    name.clear();
    bus = TARGET_ALL_BUSES;
    master = 127;
    slave = SLAVE_NONE;
    QString path;
    if (const QTreeWidgetItem* item = tree->currentItem()) {
        // Walks up from the current item and prepends each code. It stops after the first code
        // that does not start with "M". A master under bus "B2" with code "M5" gives "M5" and then
        // "B2M5".
        for (const QTreeWidgetItem* i = item; i; i = i->parent()) {
            const QString code = CodeOf(i);
            path.prepend(code);
            if (!code.startsWith(QLatin1Char('M')))
                break;
        }
        if (path.startsWith(QLatin1Char('B'))) {
            const int m = path.indexOf(QLatin1Char('M'));
            // For "B2M5", LeadingNumber("2M5") gives 2 and LeadingNumber("5") gives 5. A lone bus
            // item "B2" has no "M", so master falls back to 126.
            bus = static_cast<std::uint8_t>(sequence::LeadingNumber(path.mid(1)));
            master = m >= 0 ? static_cast<std::uint8_t>(sequence::LeadingNumber(path.mid(m + 1))) : 126;
        }
    }
    // Only a path that reaches a master becomes the id. Its name comes from the controller-name
    // lookup.
    if (path.contains(QLatin1Char('M'))) {
        id = path;
        name = timedb::ControllerName(id);
    }
    idEdit->setText(id);
    nameEdit->setText(name);
}

void CSquCtrlSet::OnAddSlot()
{
    QListWidgetItem* line = tableList->currentItem();
    // Needs a current line that is also selected, because after a move the current item may be
    // left unselected.
    if (!line || !line->isSelected()) {
        Warn(Text("Please select the sequence table you want to add!", "请选择要添加的时序表!"));
        return;
    }
    // The line moves only while fewer than SEQUENCE_SLOTS are assigned. takeItem detaches it and
    // delete frees it, so each table appears in one list only.
    if (slotList->count() < SEQUENCE_SLOTS) {
        slotList->addItem(line->text());
        delete tableList->takeItem(tableList->row(line));
        removeButton->setEnabled(true);
    }
    // Add is disabled once four lines are assigned.
    if (slotList->count() > 3)
        addButton->setEnabled(false);
    SetExtents();
}

void CSquCtrlSet::OnRemoveSlot()
{
    QListWidgetItem* line = slotList->currentItem();
    if (!line || !line->isSelected()) {
        Warn(Text("Please select the sequence table you want to delete!!", "请选择要删除的时序表!!"));
        return;
    }
    // A removed line goes back to the end of the table list, not to its former position.
    tableList->addItem(line->text());
    delete slotList->takeItem(slotList->row(line));
    // Freeing a slot makes adding possible again, and an empty slot list leaves nothing to remove.
    if (slotList->count() < SEQUENCE_SLOTS)
        addButton->setEnabled(true);
    if (slotList->count() == 0)
        removeButton->setEnabled(false);
    SetExtents();
}

bool CSquCtrlSet::OnOK()
{
    // The id is re-read from the edit, which only OnSelectController sets.
    id = idEdit->text();
    if (id.isEmpty()) {
        Warn(Text("Please select the device!", "请选择设备!"));
        return false;
    }
    if (slotList->count() == 0) {
        Warn(Text("Please add a valid sequence table to the controller!", "请给控制器添加有效的时序表!"));
        return false;
    }
    SequenceRow row;
    row.ctrId = id;
    row.bus = QString::number(bus);
    row.master = QString::number(master);
    for (int k = 0; k < SEQUENCE_SLOTS; ++k)
        row.sets[k] = k < slotList->count() ? TidOf(slotList->item(k)->text()) : QStringLiteral("S0");
    // The old rows of the controller and the new one in one transaction: on a provider
    // error nothing changes and the dialog stays open.
    {
        db::Transaction tx;
        // Deleting first leaves the controller with exactly the one new row.
        if (!timedb::DeleteControllerSequences(id))
            return false;
        if (!timedb::InsertControllerSequences(row, static_cast<int>(master), static_cast<int>(bus)))
            return false;
        if (!tx.Commit())
            return false;
    }
    // With the sequence view open, AppendRow shows the row and also sets the flag. Without it,
    // only the flag is set, so the controller disappears from the next tree.
    if (CSquCtrlView* view = TimeWindowsOpen().sequenceView)
        view->AppendRow(row);
    else
        sequence::SetSequenceFlag(bus, master, true);
    return true;
}
