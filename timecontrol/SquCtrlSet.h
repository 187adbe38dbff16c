#pragma once
// CSquCtrlSet: "Add Controller Sequence", the modal dialog that assigns up to four sequence
// tables to the slots of one controller that holds none yet. OK stores the assignment in
// SequenceCtrlTab and appends the controller to the sequence view.
#include "platform/ModalDialogs.h"

#include <QString>

#include <cstdint>

class CSquCtrlView;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CSquCtrlSet : public platform::Dialog {
    Q_OBJECT
public:
    explicit CSquCtrlSet(CSquCtrlView* view, QWidget* parent = nullptr);

    // The set-up before the dialog is shown: false (after its message) when the device tree
    // holds no device, and the dialog is not to be shown.
    bool OnInitDialog() override;
    void FillControllerTree();
    void OnModelChanged();
    void OnSelectController();
    void OnAddSlot();
    void OnRemoveSlot();
    // False while the dialog stays open.
    bool OnOK();

    // The device types of the model list, in its order.
    static std::uint8_t ModelType(int index);

    QTreeWidget* tree = nullptr;        // 1175
    QComboBox* model = nullptr;         // 1143
    QLineEdit* idEdit = nullptr;        // 1176
    QLineEdit* nameEdit = nullptr;      // 1177
    QListWidget* tableList = nullptr;   // 1006
    QListWidget* slotList = nullptr;    // 1179
    QPushButton* addButton = nullptr;   // 1180 ">"
    QPushButton* removeButton = nullptr;// 1181 "<"
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QTreeWidgetItem* rootItem = nullptr;

    QString id, name;
    std::uint8_t bus = 0, master = 0, slave = 255;

private:
    void SetExtents();
    CSquCtrlView* view_ = nullptr;
};
