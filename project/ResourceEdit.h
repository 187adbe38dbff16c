#pragma once
// CResourceEdit (dialog 374): the name entry dialog. The opener sets g_nameEditRequest (the
// purpose and "Add" or "Edit") just before DoModal and reads it just after:
//   NAME_EDIT_PROJECT_NODE  a project node added or renamed; the entered name comes back
//                           in the request's text (names are unique among the nodes)
//   NAME_EDIT_RESOURCE      a device resource renamed: the dialog stores the name itself,
//                           in R<n>Name of the device's type table and in the properties
//                           list's anchor row
//   NAME_EDIT_TIME_TABLE    a timing or sequence table renamed; the name comes back in the
//                           request's text
// Empty names and names with '#' are refused; the edit takes at most as many characters as
// the receiving column holds.
#include "common/frame/DialogRequest.h"

#include "platform/ModalDialogs.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

extern DialogRequest g_nameEditRequest;

class CResourceEdit : public platform::Dialog {
    Q_OBJECT
public:
    explicit CResourceEdit(QWidget* parent = nullptr);

    // Opening (run by the dialog base); DoModal gives QDialog::Accepted (OK) or Rejected.
    bool OnInitDialog() override;
    // Button 1: checks the name and, when it is taken, closes with OK.
    void OnOK();

    // The most characters a name of the purpose may have (its column's size).
    static int MaxNameLength(int purpose);

    QString name;         // edit 1009
    QString resourceKey;  // 158: "R<n>" of the resource; 185: the table key
    QString resId;        // 158: the resource's ResId

    QLineEdit* nameEdit = nullptr;      // 1009
    QLabel* nameLabel = nullptr;        // 1251
    QPushButton* okButton = nullptr;    // 1
    QPushButton* cancelButton = nullptr;  // 2

private:
    bool StoreResourceName();
};

// Runs the dialog modally over parent with g_nameEditRequest = (text, purpose): its DoModal.
int RunResourceEditDialog(QWidget* parent, const QString& text, int purpose);
