/*
 * Fills and maintains the device tree pane from MachineTab: rows with CtrlTree 1 become bus items
 * under a bold root, rows with 2 become controllers under their bus, and rows with 3 become gear
 * under their controller. Each item stores its packed bus, master and slave numbers and its image
 * index, and the devtree model is told every item and text it creates or drops. The current item's
 * text path is parsed into selection and selectedPath. The context menu edits a device by emitting
 * a signal, with the path stored first in a global request, and deletes a device by removing its
 * database rows in one transaction before removing the item and its model entries.
 */
#include "devices/ClassView.h"

#include "common/AppSettings.h"
#include "common/controls/CommandMenu.h"
#include "common/db/QueryHelpers.h"
#include "common/controls/ViewTree.h"
#include "common/db/Database.h"
#include "common/frame/CommandIds.h"
#include "devices/DeviceModelAccess.h"
#include "devices/DeviceTreeLogic.h"
#include "devices/DeviceWindowsOpen.h"
#include "devices/DriverListView.h"
#include "common/db/Schema.h"
#include "common/frame/CommandRouting.h"
#include "common/Login.h"
#include "devices/DeviceShell.h"
#include "devices/DeviceWindowEvents.h"
#include "link/DeviceLink.h"
#include "platform/MessageBox.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>

#include <string>

// OnEditDevice fills these with the selected path and 2 just before it emits the matching edit
// signal.
AddDeviceRequest g_addMasterRequest;
AddDeviceRequest g_addSlaveRequest;

namespace {

// The packed item data is stored as uint under the first user role, and the image index under the
// next.
constexpr int ITEM_DATA_ROLE = Qt::UserRole;
constexpr int IMAGE_ROLE = Qt::UserRole + 1;

// The gear's own id and feature columns, read with the gear rows (what ReadDeviceFeatures
// would read for each of them).
constexpr const char* SLAVE_FEATURE_COLUMNS =
    "CtrId,CtrlResource,CtrlSubModel1,CtrlFeatures1,CtrlSubModel2,CtrlFeatures2,CtrlSubModel3,CtrlFeatures3";

// The rows of a deleted controller or gear: its MachineTab row and the row of its type
// table, both or neither. A failed statement rolls both back; its provider error is shown
// once the connection is free again.
bool DeleteDeviceRows(const QString& ctrId, const QString& typeTable)
{
    // When no transaction can start, nothing is deleted and the caller keeps the tree item.
    db::Transaction transaction;
    if (!transaction.IsActive())
        return false;
    // ExecuteSql returning 0 counts as failure; any other result counts as success.
    bool ok = projectdb::ExecuteSql(QStringLiteral("delete from MachineTab where CtrId=?"), {ctrId}) != 0;
    if (ok) {
        // When typeTable names no project table, only the MachineTab row is deleted and that still
        // counts as success.
        if (std::optional<QString> name = db::ProjectTableName(typeTable))
            ok = projectdb::ExecuteSql(QStringLiteral("delete from %1 where CtrId=?").arg(*name), {ctrId}) != 0;
    }
    if (!ok) {
        transaction.Rollback();
        return false;
    }
    return transaction.Commit();
}

QPixmap DrawImage(int index)
{
    // The transparent fill leaves only the drawn shapes visible on the 16-pixel icon.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    switch (index) {
    case 0:  // a list sheet
        p.setPen(QColor(90, 90, 90));
        p.setBrush(Qt::white);
        p.drawRect(2, 1, 11, 13);
        for (int y = 4; y <= 11; y += 3)
            p.drawLine(4, y, 11, y);
        break;
    case 1:  // a gateway
        p.setPen(QColor(40, 40, 40));
        p.setBrush(QColor(70, 120, 200));
        p.drawRect(1, 5, 13, 7);
        p.drawLine(4, 5, 2, 1);
        p.drawLine(11, 5, 13, 1);
        p.setBrush(QColor(0, 220, 0));
        p.drawEllipse(3, 8, 2, 2);
        break;
    case 2:  // a controller
        p.setPen(QColor(40, 40, 40));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(2, 2, 11, 11);
        p.setBrush(QColor(30, 30, 30));
        p.drawRect(5, 5, 5, 5);
        break;
    case 3:  // a lamp
        p.setPen(QColor(120, 100, 0));
        p.setBrush(QColor(255, 220, 40));
        p.drawEllipse(3, 1, 9, 9);
        p.setBrush(QColor(150, 150, 150));
        p.drawRect(5, 10, 5, 4);
        break;
    case 4:  // a sensor
        p.setPen(QColor(40, 40, 40));
        p.setBrush(Qt::white);
        p.drawEllipse(2, 2, 11, 11);
        p.setBrush(QColor(200, 40, 40));
        p.drawEllipse(6, 6, 3, 3);
        break;
    case 5:  // a push-button panel
        p.setPen(QColor(40, 40, 40));
        p.setBrush(QColor(235, 235, 235));
        p.drawRect(3, 1, 9, 13);
        p.setBrush(QColor(60, 60, 60));
        p.drawRect(5, 3, 5, 4);
        p.drawRect(5, 8, 5, 4);
        break;
    default:  // a four-key panel
        p.setPen(QColor(40, 40, 40));
        p.setBrush(QColor(235, 235, 235));
        p.drawRect(1, 1, 13, 13);
        p.setBrush(QColor(60, 60, 60));
        p.drawRect(3, 3, 4, 4);
        p.drawRect(9, 3, 4, 4);
        p.drawRect(3, 9, 4, 4);
        p.drawRect(9, 9, 4, 4);
        break;
    }
    return pixmap;
}

} // namespace

CClassView::CClassView(QWidget* parent)
    : CDockablePane(tr("Devices List"), IDC_CLASS_VIEW, QStringLiteral("classView"), parent)
{
}

CClassView* CClassView::Current()
{
    return DeviceShell().DeviceTree();
}

bool CClassView::Create()
{
    // Calling it again once the tree exists does nothing, so FillDeviceTree can call it without
    // checking.
    if (tree)
        return true;
    rootText = tr("Devices");
    tree = new CViewTree(DEVICE_TREE_ID, this);
    tree->setObjectName(QStringLiteral("deviceTree"));
    tree->setIconSize(QSize(16, 16));
    tree->setContextMenuPolicy(Qt::DefaultContextMenu);
    tree->setFrameShape(QFrame::Box);
    tree->setLineWidth(1);
    setWidget(tree);
    // The tree's selection changes arrive as command 32790. The application's own handler,
    // when it registers one, takes its place.
    DeviceShell().SetFrameCommandHandler(parentWidget(), ID_DEVICE_SEL_CHANGED, [] { OnDeviceTreeSelectionChanged(); });
    return true;
}

const QVector<QIcon>& CClassView::Images()
{
    // The seven icons, indices 0 to 6, are drawn once on the first call. Index 6 falls to the
    // default case of DrawImage, and value() gives a null icon for any index outside the list.
    static const QVector<QIcon> images = [] {
        QVector<QIcon> v;
        for (int i = 0; i < 7; ++i)
            v.push_back(QIcon(DrawImage(i)));
        return v;
    }();
    return images;
}

std::uint32_t CClassView::ItemDataOf(const QTreeWidgetItem* item)
{
    // A null item, or one with no stored data, gives 0.
    return item ? item->data(0, ITEM_DATA_ROLE).toUInt() : 0;
}

QTreeWidgetItem* CClassView::InsertItem(QTreeWidgetItem* parent, const QString& text, int image,
                                        std::uint32_t data)
{
    auto* item = new QTreeWidgetItem;
    item->setText(0, text);
    item->setIcon(0, Images().value(image));
    item->setData(0, ITEM_DATA_ROLE, QVariant::fromValue<uint>(data));
    item->setData(0, IMAGE_ROLE, image);
    if (parent)
        parent->addChild(item);
    else
        tree->addTopLevelItem(item);
    return item;
}

// The model records the controller as found even when the bus item or the tree is missing; in that
// case the item is null and the text is still passed.
QTreeWidgetItem* CClassView::InsertFoundMaster(int bus, int master, const QString& name, std::uint8_t deviceType,
                                               std::uint8_t version)
{
    const QString text = devtree::ItemText(name, QStringLiteral("M%1").arg(master));
    auto* busItem = static_cast<QTreeWidgetItem*>(devtree::BusItem(bus));
    QTreeWidgetItem* item = nullptr;
    if (busItem && tree)
        item = InsertItem(busItem, text, 2,
                          devtree::ItemData(static_cast<std::uint8_t>(bus), static_cast<std::uint8_t>(master), 0xFF));
    devtree::SetMasterFound(bus, master, deviceType, version, item, text);
    return item;
}

void CClassView::FillDeviceTree()
{
    if (!tree)
        Create();
    // Blocking signals keeps the clearing and rebuilding from sending a selection change for each
    // item.
    const QSignalBlocker block(tree);
    tree->clear();
    rootItem = nullptr;
    {
        // The waiting line is painted once with updates on, then updates stay off for the whole
        // rebuild and come back only at the end.
        auto* waiting = new QTreeWidgetItem(QStringList{tr("Importing data , please wait...")});
        tree->addTopLevelItem(waiting);
        tree->setUpdatesEnabled(true);
        tree->repaint();
        tree->setUpdatesEnabled(false);
        delete waiting;
    }

    rootItem = InsertItem(nullptr, rootText, 0, 0);
    QFont bold = rootItem->font(0);
    bold.setBold(true);
    rootItem->setFont(0, bold);

    // The model is reset before the passes so it holds only what these rows add.
    devtree::ResetStructure();
    const std::uint32_t port = static_cast<std::uint32_t>(db::DecimalValue(settings::ReadSetting("DESPORT", "51168")));

    {
        db::Recordset rs;
        if (rs.Open(QStringLiteral("SELECT BusId,CtrlName,CtrlModel,CtrlVersion,CtrlMAC FROM MachineTab WHERE "
                                   "CtrlTree=? ORDER BY BusId"),
                    {1})) {
            // Buses must be loaded first: the controller pass finds its parents through BusItem,
            // and the gear pass through MasterItem.
            for (; !rs.IsEOF(); rs.MoveNext()) {
                const int bus = int(rs.GetInt("BusId"));
                if (bus < 0 || bus >= BUS_COUNT)
                    continue;
                const QString text = devtree::ItemText(rs.GetString("CtrlName"), QStringLiteral("B%1").arg(bus));
                QTreeWidgetItem* item = InsertItem(rootItem, text, 1, devtree::ItemData(bus, 0x7F, 0xFF));
                // A gateway address is set only for rows whose CtrlMAC has a value.
                if (std::optional<QString> mac = rs.GetText("CtrlMAC"))
                    Link().SetGateway(bus, port, mac->toStdString());
                devtree::SetBusFound(bus, devtree::ModelByte(rs.GetString("CtrlModel")),
                                     static_cast<std::uint8_t>(db::DecimalValue(rs.GetString("CtrlVersion"))), item,
                                     text);
            }
        }
    }
    {
        db::Recordset rs;
        if (rs.Open(QStringLiteral("SELECT BusId,CtrlName,CtrlModel,CtrlVersion,MasterId FROM MachineTab WHERE "
                                   "CtrlTree=?  ORDER BY BusId, MasterId"),
                    {2})) {
            for (; !rs.IsEOF(); rs.MoveNext()) {
                const int bus = int(rs.GetInt("BusId"));
                const int master = int(rs.GetInt("MasterId"));
                if (master < 0 || master >= MASTER_COUNT)
                    continue;
                auto* busItem = static_cast<QTreeWidgetItem*>(devtree::BusItem(bus));
                // A controller whose bus row was skipped or is missing has no parent item and is
                // left out entirely, not even recorded in the model.
                if (!busItem)
                    continue;
                const QString text = devtree::ItemText(rs.GetString("CtrlName"), QStringLiteral("M%1").arg(master));
                QTreeWidgetItem* item = InsertItem(busItem, text, 2, devtree::ItemData(bus, master, 0xFF));
                devtree::SetMasterFound(bus, master, devtree::ModelByte(rs.GetString("CtrlModel")),
                                        static_cast<std::uint8_t>(db::DecimalValue(rs.GetString("CtrlVersion"))),
                                        item, text);
            }
        }
    }
    {
        db::Recordset rs;
        if (rs.Open(QStringLiteral("SELECT BusId,CtrlName,CtrlModel,CtrlVersion,MasterId,SlaveId,") +
                        QLatin1String(SLAVE_FEATURE_COLUMNS) +
                        QStringLiteral(" FROM MachineTab WHERE CtrlTree=?  ORDER BY BusId, MasterId,SlaveId"),
                    {3})) {
            for (; !rs.IsEOF(); rs.MoveNext())
                AddSlaveRow(rs);
        }
    }

    // Selecting the root and parsing the selection leaves selection and selectedPath describing
    // the root after every rebuild.
    tree->setCurrentItem(rootItem);
    rootItem->setExpanded(true);
    UpdateSelection();
    tree->setUpdatesEnabled(true);
}

void CClassView::AddSlaveRow(const db::Recordset& rs)
{
    const int bus = int(rs.GetInt("BusId"));
    const int master = int(rs.GetInt("MasterId"));
    const int slave = int(rs.GetInt("SlaveId"));
    if (bus < 0 || bus >= BUS_COUNT || master < 0 || master >= MASTER_COUNT || slave < 0 || slave >= SLAVE_COUNT)
        return;
    const std::uint8_t type = devtree::ModelByte(rs.GetString("CtrlModel"));
    std::uint8_t features = 0;
    // Only types 8 and 255 carry features. values holds the resource followed by three submodel
    // and feature pairs, and the first pair whose submodel is 8 supplies the features. For
    // example, submodels 6, 8, 8 take values[4].
    if (type == 8 || type == 255) {
        // The features are those of the row named by the gear's CtrId. That is the row in hand
        // unless its CtrId disagrees with its numbers; only then is it looked up on its own.
        const QString ctrId = projectdb::MakeCtrId(std::uint8_t(bus), std::uint8_t(master), std::uint8_t(slave));
        std::uint8_t values[7] = {};
        bool found = false;
        // CtrId is compared without regard to case, so a row differing only in letter case is
        // still read from the row in hand.
        if (rs.GetString("CtrId").compare(ctrId, Qt::CaseInsensitive) == 0) {
            static const char* const columns[7] = {"CtrlResource",  "CtrlSubModel1", "CtrlFeatures1", "CtrlSubModel2",
                                                   "CtrlFeatures2", "CtrlSubModel3", "CtrlFeatures3"};
            for (int i = 0; i < 7; ++i)
                values[i] = static_cast<std::uint8_t>(rs.GetInt(columns[i]));
            found = true;
        } else {
            found = projectdb::ReadDeviceFeatures(ctrId, type, values) != 0;
        }
        if (found) {
            for (int i = 0; i < 3; ++i)
                if (values[1 + 2 * i] == 8) {
                    features = values[2 + 2 * i];
                    break;
                }
        }
    }
    auto* masterItem = static_cast<QTreeWidgetItem*>(devtree::MasterItem(bus, master));
    QTreeWidgetItem* item = nullptr;
    QString text;
    // Without a controller item the gear gets no tree item and no text, but the model still
    // records it as found.
    if (masterItem) {
        text = devtree::ItemText(rs.GetString("CtrlName"), QStringLiteral("A%1").arg(slave));
        item = InsertItem(masterItem, text, projectdb::GetSlaveImageIndex(type), devtree::ItemData(bus, master, slave));
    }
    devtree::SetSlaveFound(bus, master, slave, type, features, item, text);
}

void CClassView::InsertSlave(int bus, int master, int slave, const QString& name, std::uint8_t type)
{
    // Unlike AddSlaveRow, this returns without recording anything in the model when the tree does
    // not exist yet.
    if (!tree || bus < 0 || bus >= BUS_COUNT || master < 0 || master >= MASTER_COUNT || slave < 0 ||
        slave >= SLAVE_COUNT)
        return;
    std::uint8_t features = 0;
    if (type == 8 || type == 255) {
        std::uint8_t values[7] = {};
        // The features are always read from the database here, since there is no row in hand.
        if (projectdb::ReadDeviceFeatures(projectdb::MakeCtrId(std::uint8_t(bus), std::uint8_t(master),
                                                               std::uint8_t(slave)),
                                          type, values)) {
            for (int i = 0; i < 3; ++i)
                if (values[1 + 2 * i] == 8) {
                    features = values[2 + 2 * i];
                    break;
                }
        }
    }
    auto* masterItem = static_cast<QTreeWidgetItem*>(devtree::MasterItem(bus, master));
    QTreeWidgetItem* item = nullptr;
    QString text;
    if (masterItem) {
        text = devtree::ItemText(name, QStringLiteral("A%1").arg(slave));
        item = InsertItem(masterItem, text, projectdb::GetSlaveImageIndex(type), devtree::ItemData(bus, master, slave));
    }
    devtree::SetSlaveFound(bus, master, slave, type, features, item, text);
    // Only gear added this way is marked fresh; gear loaded from the table is not.
    devtree::SetSlaveFresh(bus, master, slave);
}

void CClassView::RefreshBusItems()
{
    if (!tree || !rootItem)
        return;
    const QSignalBlocker block(tree);
    // The configured marks are cleared before the rows are read, so RemoveUnconfiguredBusItems
    // acts on what this pass leaves unmarked.
    devtree::ClearBusConfigured();
    const std::uint32_t port = static_cast<std::uint32_t>(db::DecimalValue(settings::ReadSetting("DESPORT", "51168")));
    db::Recordset rs;
    if (rs.Open(QStringLiteral("SELECT BusId,CtrlName,CtrlModel,CtrlVersion,CtrlMAC FROM MachineTab WHERE "
                               "CtrlTree=? ORDER BY BusId"),
                {1})) {
        for (; !rs.IsEOF(); rs.MoveNext()) {
            const int bus = int(rs.GetInt("BusId"));
            if (bus < 0 || bus >= BUS_COUNT)
                continue;
            const QString text = devtree::ItemText(rs.GetString("CtrlName"), QStringLiteral("B%1").arg(bus));
            auto* item = static_cast<QTreeWidgetItem*>(devtree::BusItem(bus));
            // An existing bus item is renamed in place rather than recreated, so its controllers
            // and gear stay under it.
            if (item)
                item->setText(0, text);
            else
                item = InsertItem(rootItem, text, 1, devtree::ItemData(bus, 0x7F, 0xFF));
            if (std::optional<QString> mac = rs.GetText("CtrlMAC"))
                Link().SetGateway(bus, port, mac->toStdString());
            devtree::SetBusFound(bus, devtree::ModelByte(rs.GetString("CtrlModel")),
                                 static_cast<std::uint8_t>(db::DecimalValue(rs.GetString("CtrlVersion"))), item, text);
        }
    }
    RemoveUnconfiguredBusItems();
}

void CClassView::RemoveUnconfiguredBusItems()
{
    if (!tree)
        return;
    const QSignalBlocker block(tree);
    for (int bus = 0; bus < BUS_COUNT; ++bus) {
        auto* item = static_cast<QTreeWidgetItem*>(devtree::BusItem(bus));
        if (!item || devtree::IsBusConfigured(bus))
            continue;
        // Its controllers' and gear's items go with it: the model must not keep pointing at them.
        devtree::ClearBusItem(bus);
        // Deleting the item also deletes its child items, which is why the model is cleared first.
        delete item;
    }
}

void CClassView::ReloadMasterSlaves(int master, bool expand)
{
    (void)expand;
    if (!tree)
        return;
    // The bus comes from selection, so selection must name the controller's bus before this is
    // called.
    const int bus = selection.bus;
    auto* masterItem = static_cast<QTreeWidgetItem*>(devtree::MasterItem(bus, master));
    const QSignalBlocker block(tree);
    tree->setUpdatesEnabled(false);
    if (masterItem) {
        masterItem->setExpanded(false);
        // Collapsing before the children are deleted and re-expanding after the reload shows the
        // new gear list opened.
        qDeleteAll(masterItem->takeChildren());
    }
    devtree::ClearSlaves(bus, master);
    db::Recordset rs;
    if (rs.Open(QStringLiteral("SELECT BusID,MasterId,SlaveId,CtrlName,CtrlModel,CtrlVersion,") +
                    QLatin1String(SLAVE_FEATURE_COLUMNS) +
                    QStringLiteral(" FROM MachineTab WHERE CtrlTree=?  AND BusID=? AND MasterId=?  ORDER BY BusId, "
                                   "MasterId,SlaveId"),
                {3, bus, master})) {
        for (; !rs.IsEOF(); rs.MoveNext())
            AddSlaveRow(rs);
    }
    if (masterItem)
        masterItem->setExpanded(true);
    tree->setUpdatesEnabled(true);
}

QString CClassView::GetSelectedNodeCode() const
{
    const QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
    return item ? devtree::ItemCode(item->text(0)) : QString();
}

QString CClassView::SelectedCode() const { return GetSelectedNodeCode(); }

QString CClassView::ParseSelectedPath(bool includeSelf)
{
    QStringList texts;
    // Texts are gathered from the current item up through its parents, nearest first.
    for (const QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr; item; item = item->parent())
        texts << item->text(0);
    const devtree::ParsedPath parsed = devtree::ParsePath(texts, includeSelf);
    // Parsing also overwrites selection, so every caller changes the selection target as a side
    // effect.
    selection = parsed.target;
    return parsed.path;
}

void CClassView::UpdateSelection() { selectedPath = ParseSelectedPath(true); }

void CClassView::RenameSelectedItem(const QString& name)
{
    QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
    if (!item)
        return;
    // Only the name part changes; the item's code is kept from its old text.
    const QString text = devtree::ItemText(name, devtree::ItemCode(item->text(0)));
    item->setText(0, text);
    QStringList texts;
    for (const QTreeWidgetItem* i = item; i; i = i->parent())
        texts << i->text(0);
    // The model is updated at the position parsed from the item's own path; selection is left
    // untouched.
    const DeviceTarget t = devtree::ParsePath(texts, true).target;
    devtree::SetItemText(t.bus, t.master, t.slave, t.level, text);
}

bool CClassView::IsAdministrator() const { return rights::IsAdministrator(); }

bool CClassView::RefuseOperator() const
{
    return !rights::CheckAdministrator();
}

void CClassView::OnUpdateEditDevice(CCmdUI& ui) const
{
    const QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
    // Editing is offered for any item but the root, and only to administrators.
    ui.Enable(item && item != rootItem && IsAdministrator());
}

void CClassView::OnUpdateDeleteDevice(CCmdUI& ui) const
{
    const devtree::ItemKind kind = devtree::KindOfCode(SelectedCode());
    const bool deviceItem = tree && tree->currentItem() &&
                            (kind == devtree::ItemKind::Master || kind == devtree::ItemKind::Slave);
    ui.Enable(deviceItem && IsAdministrator());
}

void CClassView::OnUpdateDeviceProperties(CCmdUI& ui) const
{
    // Properties apply only when the root is selected.
    ui.Enable(tree && tree->currentItem() && devtree::KindOfCode(SelectedCode()) == devtree::ItemKind::Root);
}

void CClassView::OnEditDevice()
{
    if (RefuseOperator())
        return;
    const QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
    if (!item || item == rootItem)
        return;
    // The parse refreshes selection, so the kind checked on the next line refers to the item now
    // current.
    const QString path = ParseSelectedPath(true);
    switch (devtree::KindOfCode(SelectedCode())) {
    case devtree::ItemKind::Bus:
        emit busEditRequested();
        break;
    case devtree::ItemKind::Master:
        // The request is stored before the signal so that a handler running during the emit
        // already sees it.
        g_addMasterRequest = {path, 2};
        emit controllerEditRequested();
        break;
    case devtree::ItemKind::Slave:
        g_addSlaveRequest = {path, 2};
        emit gearEditRequested();
        break;
    default:
        break;
    }
}

void CClassView::OnDeleteDevice()
{
    if (RefuseOperator())
        return;
    QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
    if (!item)
        return;
    const devtree::ItemKind kind = devtree::KindOfCode(SelectedCode());
    // Only controllers and gear are deleted here: a bus keeps its gateway entry and its
    // configured bit, which only the gateway list changes.
    if (kind != devtree::ItemKind::Master && kind != devtree::ItemKind::Slave)
        return;
    if (platform::ShowMessageBox(tr("You sure you want to delete it?"), std::nullopt, platform::MbIcon::Question,
                                 platform::MbButtons::YesNo) != platform::MbAnswer::Yes)
        return;
    // The parsed path serves as the CtrId of the rows to delete; it is taken after the
    // confirmation and before the checks that may still refuse.
    const QString ctrId = ParseSelectedPath(true);
    if (item->childCount() > 0) {
        platform::ShowMessageBox(tr("Please,Delete child node first."), std::nullopt, platform::MbIcon::None,
                                 platform::MbButtons::OkCancel);
        return;
    }
    // A top-level item, the root, is never deleted.
    if (!item->parent())
        return;
    const DeviceTarget target = selection;
    // The type is read from the model while the entry still exists; it selects which type table
    // loses its row.
    const std::uint8_t deviceType = kind == devtree::ItemKind::Slave
                                        ? devtree::SlaveDeviceType(target.bus, target.master, target.slave)
                                        : devtree::MasterDeviceType(target.bus, target.master);
    // When the rows cannot be deleted, the item and the model are left as they were.
    if (!DeleteDeviceRows(ctrId, projectdb::GetTypeTableName(deviceType)))
        return;
    {
        // The deletion moves the tree's current item; blocking signals keeps it from sending a
        // selection change while the model still holds the deleted device.
        const QSignalBlocker block(tree);
        delete item;
    }
    if (kind == devtree::ItemKind::Slave) {
        devtree::DeleteSlave(target.bus, target.master, target.slave);
        // The tree's own selection moved with the deletion: keep the bus of the deleted gear
        // for the reload, then read the selection again.
        selection = target;
        ReloadMasterSlaves(target.master, true);
        UpdateSelection();
        emit DeviceEvents().deviceListRefreshRequested();
    } else {
        devtree::DeleteMaster(target.bus, target.master);
        UpdateSelection();
    }
}

void CClassView::OnDeviceProperties()
{
    if (devtree::KindOfCode(SelectedCode()) != devtree::ItemKind::Root || !tree || !tree->currentItem())
        return;
    emit propertiesRequested();
}

void CClassView::OnResource()
{
    DeviceShell().ShowResourcePane();
}

QMenu* CClassView::BuildContextMenu()
{
    using menus::UpdateRule;
    auto app = [](int id) {
        return [id] {
            // These commands are sent to the main window by id rather than handled by the pane.
            SendMainWindowCommand(id);
        };
    };
    return menus::BuildMenu(
        this, QStringLiteral("deviceTreeMenu"),
        {{ID_EDIT_DEVICE, tr("Edit..."), UpdateRule(this, ID_EDIT_DEVICE, &CClassView::OnUpdateEditDevice),
          [this] { OnEditDevice(); }},
         {ID_DELETE_DEVICE, tr("Delete"), UpdateRule(this, ID_DELETE_DEVICE, &CClassView::OnUpdateDeleteDevice),
          [this] { OnDeleteDevice(); }},
         menus::Separator(),
         {ID_SETTING_MANAGER, tr("Setting Manager..."), {}, app(ID_SETTING_MANAGER)},
         {ID_SCAN_CONTROLLER, tr("Scan Controller..."), {}, app(ID_SCAN_CONTROLLER)},
         {ID_SCAN_SLAVE, tr("Scan Slave..."), {}, app(ID_SCAN_SLAVE)},
         menus::Separator(),
         {ID_DEVICE_RESOURCE, tr("Resource..."), {}, [this] { OnResource(); }},
         menus::Separator(),
         {ID_DEVICE_PROPERTIES, tr("Properties..."),
          UpdateRule(this, ID_DEVICE_PROPERTIES, &CClassView::OnUpdateDeviceProperties),
          [this] { OnDeviceProperties(); }}});
}

void CClassView::OnContextMenu(const QPoint& pos)
{
    if (!tree)
        return;
    // A keyboard request arrives as NO_POSITION and keeps the current item. A mouse position first
    // makes the item under it current, so the commands act on that item.
    if (pos != menus::NO_POSITION) {
        // itemAt takes viewport coordinates, so the tree-relative point is mapped into the
        // viewport first.
        if (QTreeWidgetItem* item = tree->itemAt(tree->viewport()->mapFrom(tree, pos)))
            tree->setCurrentItem(item);
    }
    tree->setFocus();
    menus::ExecMenu(BuildContextMenu(), menus::ContextMenuPoint(tree, pos, tree));
}

void CClassView::contextMenuEvent(QContextMenuEvent* event)
{
    QWidget* under = childAt(event->pos());
    // A right-click outside the tree, for example on the pane's frame, gets the base pane's own
    // handling.
    if (!tree || (under != tree && !tree->isAncestorOf(under))) {
        CDockablePane::contextMenuEvent(event);
        return;
    }
    const QPoint treePos = event->reason() == QContextMenuEvent::Keyboard ? menus::NO_POSITION
                                                                           : tree->mapFrom(this, event->pos());
    OnContextMenu(treePos);
    event->accept();
}

void OnDeviceTreeSelectionChanged()
{
    CClassView* pane = CClassView::Current();
    if (!pane)
        return;
    pane->UpdateSelection();
    // The device list view is refreshed only while it is open.
    if (DeviceWindowsOpen().deviceListView)
        DeviceWindowsOpen().deviceListView->RefreshList(false);
}
