/*
 * Builds the modal dialog that gives a device resource to a project node. The opener fills
 * g_addResourceRequest, and OnInitDialog reads it, sets captions and list columns, and starts a
 * short timer whose timeout fills the device tree from g_deviceModel. A change of current tree
 * item parses the item's path into target and ctrId and refills the list with that device's
 * offered resources. A click picks a row, and Add (button or double-click) stores the pick through
 * StoreAssignment and refreshes the open project view's list.
 */
#include "project/AddResouce.h"

#include "common/controls/XListctrl.h"
#include "link/core/Address.h"
#include "link/model/DeviceModel.h"
#include "platform/MessageBox.h"
#include "project/FileView.h"
#include "project/FromViewList.h"
#include "project/InputViewList.h"
#include "project/PorjectView.h"
#include "project/ProjectShell.h"
#include "project/ProjectWindowsOpen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

AddResourceRequest g_addResourceRequest;
int CAddResouce::fillDelayMs = 10;

namespace {

// Reads the target's device type from g_deviceModel, checking each index only as deep as the level
// needs; any index out of range gives 0.
std::uint8_t TargetDeviceType(const AssignTarget& t)
{
    if (t.bus >= BUS_COUNT)
        return 0;
    const BusState& b = g_deviceModel.buses[t.bus];
    if (t.level == DEVICE_LEVEL_BUS)
        return b.deviceType;
    if (t.master >= MASTER_COUNT)
        return 0;
    if (t.level == DEVICE_LEVEL_MASTER)
        return b.masters[t.master].deviceType;
    if (t.slave >= SLAVE_COUNT)
        return 0;
    return b.masters[t.master].slaves[t.slave].deviceType;
}

// Maps a slave's device type to its icon index in the device tree images; types not listed get 3.
int GearImage(std::uint8_t deviceType)
{
    switch (deviceType) {
    case 0xE4:
        return 6;
    case 0xE7:
    case 0xE8:
        return 4;
    case 0xE0:
        return 5;
    default:
        return 3;
    }
}

} // namespace

CAddResouce::CAddResouce(QWidget* parent) : platform::Dialog(parent)
{
    setObjectName(QStringLiteral("CAddResouce"));
    tree = new QTreeWidget(this);
    tree->setObjectName(QStringLiteral("deviceTree1075"));
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(true);
    list = new CXListctrl(this);
    list->setObjectName(QStringLiteral("resourceList1004"));
    pickedEdit = new QLineEdit(this);
    pickedEdit->setObjectName(QStringLiteral("pickedEdit1009"));
    pickedEdit->setReadOnly(true);
    treeLabel = new QLabel(this);
    listLabel = new QLabel(this);
    addButton = new QPushButton(this);
    addButton->setObjectName(QStringLiteral("addButton"));
    closeButton = new QPushButton(this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    // Without auto-default neither button becomes default on focus, so Enter presses neither Add
    // nor Cancel.
    addButton->setAutoDefault(false);
    closeButton->setAutoDefault(false);

    auto* left = new QVBoxLayout;
    left->addWidget(treeLabel);
    left->addWidget(tree);
    auto* right = new QVBoxLayout;
    right->addWidget(listLabel);
    right->addWidget(list);
    right->addWidget(pickedEdit);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(addButton);
    buttons->addWidget(closeButton);
    right->addLayout(buttons);
    auto* top = new QHBoxLayout(this);
    top->addLayout(left, 2);
    top->addLayout(right, 3);
    resize(760, 420);

    // Single-shot, and started from OnInitDialog, so the tree is built once that method has
    // returned.
    timer1_ = new QTimer(this);
    timer1_->setSingleShot(true);
    connect(timer1_, &QTimer::timeout, this, [this] { FillDeviceTree(); });
    connect(tree, &QTreeWidget::currentItemChanged, this, [this] { OnDeviceSelChanged(); });
    connect(list, &QAbstractItemView::clicked, this, [this] { OnResourceClick(); });
    connect(list, &QAbstractItemView::doubleClicked, this, [this] { OnAddResource(); });
    connect(addButton, &QPushButton::clicked, this, [this] { OnAddResource(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
}

bool CAddResouce::OnInitDialog()
{
    const int items = ProjectShell().DeviceTreeItemCount();
    if (items < 2) {
        platform::ShowMessageBox(tr("No devices found,Please add the devices first."));
        return false;
    }
    nodeIdText = g_addResourceRequest.text;
    // Any purpose other than PURPOSE_ADD_OUTPUTS is stored as 373, so from here on purpose holds
    // one of two values.
    purpose = g_addResourceRequest.purpose == PURPOSE_ADD_OUTPUTS ? PURPOSE_ADD_OUTPUTS : 373;
    const CFileView* projectTree = ProjectShell().ProjectTree();
    const QString nodeName = projectTree ? projectTree->selectedNodeName : QString();
    setWindowTitle((purpose == PURPOSE_ADD_OUTPUTS ? tr("Adding output resources-") : tr("Add Input Resources-")) +
                   nodeName + QStringLiteral("-") + nodeIdText);
    treeLabel->setText(tr("Device List"));
    listLabel->setText(tr("Device Resouce"));
    addButton->setText(tr("Add"));
    // The Chinese form keeps its own caption for the closing button.
    closeButton->setText(tr("Cancel"));
    rootText_ = ProjectShell().DeviceTreeRootText();

    list->SubclassHeader();
    list->SetFullRowSelect(true);
    const struct {
        const char* heading;
        int width;
    } columns[] = {{"ID", 110}, {"RID", 0}, {"Name", 110}, {"I/O", 50}, {"Type", 110}, {"Resources", 110}, {"ICON", 0}};
    for (int c = 0; c < 7; ++c)
        list->InsertColumn(c, tr(columns[c].heading), CXListctrl::LVCFMT_CENTER, columns[c].width);
    // The timer fills the tree later; the list is filled now from the target as it stands, which
    // leaves it empty unless that target names a bus, master or slave.
    timer1_->start(fillDelayMs);
    FillResourceList();
    return true;
}

void CAddResouce::FillDeviceTree()
{
    // Stopped so that a direct call does not get a second fill when the timer fires later.
    timer1_->stop();
    const QVector<QIcon> images = ProjectShell().DeviceTreeImages();
    // An image list shorter than the index gives an empty icon instead of reading past its end.
    const auto icon = [&](int index) { return index < images.size() ? images[index] : QIcon(); };
    tree->setUpdatesEnabled(false);
    {
        // Blocks currentItemChanged while the tree is cleared and rebuilt, so ParseSelectedPath
        // never sees a half-built tree.
        const QSignalBlocker block(tree);
        tree->clear();
        rootItem = new QTreeWidgetItem(tree, QStringList(rootText_));
        QFont bold = rootItem->font(0);
        bold.setBold(true);
        rootItem->setFont(0, bold);
        rootItem->setIcon(0, icon(0));
        // Only configured buses, present masters and present slaves get items; the root, bus and
        // master icons are images 0, 1 and 2.
        for (int b = 0; b < BUS_COUNT; ++b) {
            const BusState& bus = g_deviceModel.buses[b];
            if (!bus.IsConfigured())
                continue;
            auto* busItem = new QTreeWidgetItem(rootItem, QStringList(BusItemText(b)));
            busItem->setIcon(0, icon(1));
            for (int m = 0; m < MASTER_COUNT; ++m) {
                const MasterState& master = bus.masters[m];
                if (!master.IsPresent())
                    continue;
                auto* masterItem = new QTreeWidgetItem(busItem, QStringList(MasterItemText(b, m)));
                masterItem->setIcon(0, icon(2));
                for (int s = 0; s < SLAVE_COUNT; ++s) {
                    const SlaveState& slave = master.slaves[s];
                    if (!slave.IsPresent())
                        continue;
                    auto* slaveItem = new QTreeWidgetItem(masterItem, QStringList(SlaveItemText(b, m, s)));
                    slaveItem->setIcon(0, icon(GearImage(slave.deviceType)));
                }
            }
        }
    }
    // Outside the blocker: a change of current item here reaches OnDeviceSelChanged, so the list
    // follows the root.
    tree->setCurrentItem(rootItem);
    rootItem->setExpanded(true);
    tree->setUpdatesEnabled(true);
}

void CAddResouce::ParseSelectedPath()
{
    QStringList texts;
    // Collects texts from the selected item up to the root: a selected slave gives slave, master,
    // bus, root in that order.
    for (QTreeWidgetItem* item = tree->currentItem(); item; item = item->parent())
        texts << item->text(0);
    target = ::ParseSelectedPath(texts, rootText_);
    ctrId = target.ctrId;
    // A new device drops any earlier pick: the edit shows the device id, and the resource number
    // goes back to 255 until a row is clicked.
    pickedResId = ctrId;
    resourceNumber = 255;
    FillResourceList();
    pickedEdit->setText(ctrId);
}

void CAddResouce::FillResourceList()
{
    list->DeleteAllItems();
    // The root and any level outside bus to slave list nothing.
    if (ctrId == rootText_ || target.level < DEVICE_LEVEL_BUS || target.level > DEVICE_LEVEL_SLAVE)
        return;
    const std::vector<OfferedResource> offered = ListFreeResources(target, TargetDeviceType(target), purpose);
    for (const OfferedResource& r : offered) {
        const int row = list->InsertItem(list->GetItemCount(), r.resId);
        list->SetItemText(row, 1, r.rid);
        list->SetItemText(row, 2, r.name);
        list->SetItemText(row, 3, r.io);
        list->SetItemText(row, 4, r.type);
        list->SetItemText(row, 5, r.resource);
        list->SetItemText(row, 6, r.icon);
    }
}

void CAddResouce::OnDeviceSelChanged()
{
    ParseSelectedPath();
}

void CAddResouce::OnResourceClick()
{
    const int row = list->GetSelectionMark();
    // No selected row: the pick falls back to the device id, and resourceNumber keeps its last
    // value.
    if (row < 0) {
        pickedResId = ctrId;
    } else {
        pickedResId = list->GetItemText(row, 0);
        // The RID text loses its first character and the rest is read as decimal: "R7" gives 7,
        // and a rest that is not a number gives 0.
        resourceNumber = list->GetItemText(row, 1).mid(1).toInt();
    }
    pickedEdit->setText(pickedResId);
}

void CAddResouce::OnAddResource()
{
    // Both are needed: an 'R' found from index 1 onward in the picked id, and a selected list row.
    if (pickedResId.indexOf(QLatin1Char('R'), 1) < 0 || list->GetSelectionMark() < 0) {
        platform::ShowMessageBox(tr("Please select equipment resources !"), std::nullopt, platform::MbIcon::Warning);
        return;
    }
    // Decimal text from the opener; text that is not a number gives node 0.
    const int node = nodeIdText.toInt();
    // The flag goes to the resource that was picked and stored, not to wherever the list's
    // anchor is now.
    if (!StoreAssignment(purpose, target, resourceNumber, pickedResId, node, TargetDeviceType(target)))
        return;
    // Only the list matching the purpose is told the node, and only while the project view is
    // open.
    if (CPorjectView* view = ProjectWindowsOpen().projectView) {
        if (purpose == PURPOSE_ADD_OUTPUTS)
            view->outputList->SetNode(node);
        else
            view->inputList->SetNode(node);
    }
    // Read again so that the list reflects the assignment just stored.
    FillResourceList();
}
