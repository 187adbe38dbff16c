#pragma once
// CAddingMaster: the "Edit" dialog of a controller (332). Mode 320 registers the scan row at
// the scan dialog's selection mark with the name and location typed here; mode 2 (the device
// tree's Edit) renames a controller of the project. g_addMasterRequest says which.
#include "platform/ModalDialogs.h"

#include <QString>

class QLineEdit;
class QPushButton;

class CAddingMaster : public platform::Dialog {
    Q_OBJECT
public:
    explicit CAddingMaster(QWidget* parent = nullptr);

    QString typeCode;
    QLineEdit* idEdit = nullptr;        // 1022, read-only
    QLineEdit* nameEdit = nullptr;      // 1023
    QLineEdit* modelEdit = nullptr;     // 1010, read-only
    QLineEdit* busEdit = nullptr;       // 1012, hidden
    QLineEdit* locationEdit = nullptr;  // 1013
    QLineEdit* remarkEdit = nullptr;    // 1014, hidden
    QLineEdit* versionEdit = nullptr;   // 1011, read-only
    QLineEdit* macEdit = nullptr;       // 1015, read-only
    QPushButton* okButton = nullptr;    // 1
    QPushButton* cancelButton = nullptr;  // 2

    bool OnInitDialog() override;
    void OnOK();
};

// The tree's Edit on a controller: g_addMasterRequest is set; the dialog, modal.
void RunAddMasterDialog();
