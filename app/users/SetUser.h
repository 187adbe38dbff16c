#pragma once
// The user dialogs: CSetUser "User" (319), the list of users with Add, Edit and Delete;
// CAddUser "Add User" (541); CUserChangePw "Change PassWord" (542). Only administrators
// add and delete users; every user changes only his own password. Each rule is checked in
// the handler as well as by the enabling of its button.
#include "platform/ModalDialogs.h"

class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

class CAddUser;
class CUserChangePw;

class CSetUser : public platform::Dialog {
    Q_OBJECT
public:
    explicit CSetUser(QWidget* parent = nullptr);
    ~CSetUser() override;

    QListWidget* userList = nullptr;   // 1004, icon view, single selection
    QPushButton* addButton = nullptr;  // 2
    QPushButton* editButton = nullptr; // 3
    QPushButton* deleteButton = nullptr; // 4
    QPushButton* cancelButton = nullptr; // 1 "Cancel"
    CAddUser* addDialog = nullptr;           // while it runs
    CUserChangePw* changePasswordDialog = nullptr; // while it runs

    void FillUserList();
    void OnUserListClick();
    void OnAddUser();
    void OnEditUser();
    void OnDeleteUser();
    // The name of the selected item; empty without a selection.
    QString SelectedName() const;
};

class CAddUser : public platform::Dialog {
    Q_OBJECT
public:
    explicit CAddUser(QWidget* parent = nullptr);

    QLineEdit* nameEdit = nullptr;        // 1009
    QRadioButton* adminMr = nullptr;      // 1010 (preset)
    QRadioButton* operatorMr = nullptr;   // 1008
    QRadioButton* adminMs = nullptr;      // 1007
    QRadioButton* operatorMs = nullptr;   // 1231
    QLineEdit* passwordEdit = nullptr;    // 1011
    QLineEdit* repeatEdit = nullptr;      // 1012
    QPushButton* addButton = nullptr;     // 1 "Add"

    void OnAdd();
};

class CUserChangePw : public platform::Dialog {
    Q_OBJECT
public:
    explicit CUserChangePw(QWidget* parent = nullptr);

    QLineEdit* oldEdit = nullptr;     // 1013
    QLineEdit* newEdit = nullptr;     // 1011
    QLineEdit* repeatEdit = nullptr;  // 1012
    QPushButton* editButton = nullptr;// 1 "Edit"

    void OnChange();
};
