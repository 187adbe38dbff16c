#pragma once
// CClassView: the device tree pane ("Devices List", control id 134). Its tree (control id 2)
// is the installation as the project stores it: the root, the buses, their controllers and
// the controllers' gear. The selected item is the program's current device: `selection`
// and `selectedPath` are what every other window reads. The rebuild also rebuilds the
// structural part of the device model and the gateway table.
#include "common/frame/CmdUI.h"
#include "common/frame/DockablePane.h"
#include "link/core/Address.h"

#include <QIcon>
#include <QString>
#include <QVector>

#include <cstdint>
#include <functional>

class CViewTree;
namespace db {
class Recordset;
}
class QMenu;
class QTreeWidgetItem;

// What an add or edit dialog of a controller or gear is opened for: the device's CtrId and
// the purpose (2: edit).
struct AddDeviceRequest {
    QString text;
    int purpose = 0;
};
extern AddDeviceRequest g_addMasterRequest;
extern AddDeviceRequest g_addSlaveRequest;

class CClassView : public CDockablePane {
    Q_OBJECT
public:
    explicit CClassView(QWidget* parent = nullptr);

    // The program's device tree (the main frame's pane), or null while there is none.
    static CClassView* Current();

    bool Create() override;
    CViewTree* tree = nullptr;

    // The path of codes of the selected item (a single blank until the first update).
    QString selectedPath = QStringLiteral(" ");
    // The selected device.
    DeviceTarget selection;
    QTreeWidgetItem* rootItem = nullptr;
    // Text of the root item ("Devices").
    QString rootText;

    // Full rebuild of the tree, the structural device model and the gateway table.
    void FillDeviceTree();
    // Rebuild of the bus level only; controller and gear items stay.
    void RefreshBusItems();
    // The item of every bus whose configured bit is clear removed, with the items below it
    // and their tree items and names in the model.
    void RemoveUnconfiguredBusItems();
    // The gear items of one controller of the selected bus, read again.
    void ReloadMasterSlaves(int master, bool expand);
    QString GetSelectedNodeCode() const;
    QString ParseSelectedPath(bool includeSelf);
    void UpdateSelection();
    void RenameSelectedItem(const QString& name);
    // A gear registered from a scan: its item appended under its controller's item (image by
    // device type, item data), its device model entry (device type, DT8 features of its
    // MachineTab row, present) and then, under the model lock, status 0 and a fresh liveness
    // countdown.
    void InsertSlave(int bus, int master, int slave, const QString& name, std::uint8_t deviceType);
    // A controller the project has just gained: its item "name#M<master>" as the last child of
    // its bus's item (image 2, its item data) and its structural model entry. Null without a
    // bus item (the model entry is still made).
    QTreeWidgetItem* InsertFoundMaster(int bus, int master, const QString& name, std::uint8_t deviceType,
                                       std::uint8_t version);

    // Commands of the pane's context menu and their update rules.
    void OnEditDevice();
    void OnDeleteDevice();
    void OnDeviceProperties();
    void OnResource();
    void OnUpdateEditDevice(CCmdUI& ui) const;
    void OnUpdateDeleteDevice(CCmdUI& ui) const;
    void OnUpdateDeviceProperties(CCmdUI& ui) const;

    // The context menu with its entries' states (the tests read it without showing it).
    QMenu* BuildContextMenu();
    // A right click at pos (tree coordinates); (-1, -1) keeps the selection.
    void OnContextMenu(const QPoint& pos);

    // Image i of the tree's image list (0 root .. 6 four-key panel).
    static const QVector<QIcon>& Images();
    // The item data of an item as the tree stores it.
    static std::uint32_t ItemDataOf(const QTreeWidgetItem* item);

signals:
    // What the tree's commands ask the windows built on their own for: Edit on a bus (the
    // gateway list), on a controller (g_addMasterRequest set) or on a gear (g_addSlaveRequest
    // set), each modal; Properties on the root (the program's properties sheet).
    void busEditRequested();
    void controllerEditRequested();
    void gearEditRequested();
    void propertiesRequested();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QTreeWidgetItem* InsertItem(QTreeWidgetItem* parent, const QString& text, int image, std::uint32_t data);
    // One gear row of MachineTab (numbers, name, model, CtrId and feature columns).
    void AddSlaveRow(const db::Recordset& rs);
    bool IsAdministrator() const;
    bool RefuseOperator() const;
    QString SelectedCode() const;
};

// The selection-changed command of the device tree (32790): the selection and path are read
// again and the device list refills without force.
void OnDeviceTreeSelectionChanged();
