#pragma once
// CAddResouce: the resource assignment dialog (modal). The user picks a device in its tree
// and one free resource of the opener's direction (outputs for the output list, inputs for
// the input list); Add gives it to the node and refreshes the node's list. The dialog stays
// open for further resources.
#include "project/ResourceListLogic.h"

#include "platform/ModalDialogs.h"

#include <QString>

#include <cstdint>

class CXListctrl;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

// What the opener hands the dialog: the node id as decimal text and its purpose (338
// outputs; any other inputs).
struct AddResourceRequest {
    QString text;
    int purpose = 0;
};
extern AddResourceRequest g_addResourceRequest;

class CAddResouce : public platform::Dialog {
    Q_OBJECT
public:
    explicit CAddResouce(QWidget* parent = nullptr);

    // False (after its message) when the device tree holds no device: the dialog then ends.
    bool OnInitDialog() override;

    void FillDeviceTree();
    void ParseSelectedPath();
    void FillResourceList();
    void OnDeviceSelChanged();
    void OnResourceClick();
    void OnAddResource();

    QString nodeIdText;
    AssignTarget target;  // (63, 127, 255, 0) for the root
    int resourceNumber = 255;
    QString ctrId;
    QString pickedResId;
    int purpose = 0;

    QTreeWidget* tree = nullptr;  // 1075
    CXListctrl* list = nullptr;   // 1004
    QLineEdit* pickedEdit = nullptr;  // 1009
    QLabel* treeLabel = nullptr;      // 1247
    QLabel* listLabel = nullptr;      // 1248
    QPushButton* addButton = nullptr;    // 1
    QPushButton* closeButton = nullptr;  // 2
    QTreeWidgetItem* rootItem = nullptr;

    // The tree's fill delay (the time seam for tests); the product keeps 10 ms.
    static int fillDelayMs;

private:
    QString rootText_;
    QTimer* timer1_ = nullptr;
};
