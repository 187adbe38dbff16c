/*
 * Implements the user management dialogs over UserStore. CSetUser lists the users from ListUsers
 * with an icon for each sex and rights, opens CAddUser or CUserChangePw modally, and refills the
 * list after an add or a delete. Button enabling follows the selection and the administrator test,
 * and each handler repeats the check before acting. Passwords typed here go to InsertUser and
 * ChangePassword, which store hashes; CUserChangePw also replaces theApp.userPassword with the new
 * stored value.
 */
#include "app/users/SetUser.h"

#include "app/LightingApp.h"
#include "app/users/Passwords.h"
#include "app/users/UserIcons.h"
#include "common/Login.h"
#include "app/users/UserStore.h"
#include "platform/MessageBox.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Compares case-insensitively with theApp.userName; an empty name never matches, so having no
// selection is never treated as the logged-in user.
bool IsLoggedInUser(const QString& name)
{
    return !name.isEmpty() && name.compare(theApp.userName, Qt::CaseInsensitive) == 0;
}

// A line edit with hidden characters under the given object name, owned by the parent dialog.
QLineEdit* PasswordEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setEchoMode(QLineEdit::Password);
    return e;
}

} // namespace

// ---------------------------------------------------------------------------------------
// CSetUser

CSetUser::CSetUser(QWidget* parent) : platform::Dialog(parent)
{
    setObjectName(QStringLiteral("CSetUser"));
    setWindowTitle(tr("User"));

    userList = new QListWidget(this);
    userList->setObjectName(QStringLiteral("list1004"));
    userList->setViewMode(QListView::IconMode);
    userList->setIconSize(QSize(32, 32));
    userList->setSelectionMode(QAbstractItemView::SingleSelection);
    userList->setMovement(QListView::Static);
    userList->setResizeMode(QListView::Adjust);
    userList->setGridSize(QSize(96, 64));
    userList->setWordWrap(true);

    addButton = new QPushButton(tr("Add"), this);
    addButton->setObjectName(QStringLiteral("button2"));
    editButton = new QPushButton(tr("Edit"), this);
    editButton->setObjectName(QStringLiteral("button3"));
    deleteButton = new QPushButton(tr("Delete"), this);
    deleteButton->setObjectName(QStringLiteral("button4"));
    cancelButton = new QPushButton(tr("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("button1"));
    // None of these buttons becomes the default, so Enter does not press Add, Edit, Delete or
    // Cancel.
    for (QPushButton* b : {addButton, editButton, deleteButton, cancelButton})
        b->setAutoDefault(false);

    connect(userList, &QListWidget::itemSelectionChanged, this, &CSetUser::OnUserListClick);
    connect(addButton, &QPushButton::clicked, this, &CSetUser::OnAddUser);
    connect(editButton, &QPushButton::clicked, this, &CSetUser::OnEditUser);
    connect(deleteButton, &QPushButton::clicked, this, &CSetUser::OnDeleteUser);
    // Cancel closes the dialog with accept, not reject.
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {addButton, editButton, deleteButton})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(cancelButton);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(userList, 1);
    layout->addLayout(buttons);
    resize(440, 280);

    // Nothing is selected after the fill, so Edit and Delete start disabled and only Add depends
    // on rights.
    FillUserList();
    editButton->setEnabled(false);
    deleteButton->setEnabled(false);
    addButton->setEnabled(rights::IsAdministrator());
}

CSetUser::~CSetUser() = default;

void CSetUser::FillUserList()
{
    // Signals are blocked while the list is rebuilt, so clearing it does not run OnUserListClick
    // halfway; callers run OnUserListClick themselves afterwards.
    const QSignalBlocker block(userList);
    userList->clear();
    for (const users::UserRow& row : users::ListUsers()) {
        auto* item = new QListWidgetItem(UserIcon(UserIconId(row.sex, row.rights)), row.name, userList);
        item->setData(Qt::UserRole, UserIconId(row.sex, row.rights));
    }
}

QString CSetUser::SelectedName() const
{
    const QList<QListWidgetItem*> selected = userList->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

void CSetUser::OnUserListClick()
{
    const QString name = SelectedName();
    // With the logged-in user selected, Edit is on and Delete off; with another user selected,
    // Delete is on and Edit off. Example: an administrator selecting another user gets only
    // Delete, and Add stays on.
    if (name.isEmpty()) {
        editButton->setEnabled(false);
        deleteButton->setEnabled(false);
    } else if (IsLoggedInUser(name)) {
        editButton->setEnabled(true);
        deleteButton->setEnabled(false);
    } else {
        editButton->setEnabled(false);
        deleteButton->setEnabled(true);
    }
    // Rights override the selection: an operator never gets Add or Delete, whatever is selected.
    if (!rights::IsAdministrator()) {
        addButton->setEnabled(false);
        deleteButton->setEnabled(false);
    }
}

void CSetUser::OnAddUser()
{
    if (!rights::CheckAdministrator())
        return;
    {
        // The inner scope destroys the dialog before the list is refilled; addDialog points at it
        // only while exec runs.
        CAddUser dialog(this);
        addDialog = &dialog;
        dialog.exec();
        addDialog = nullptr;
    }
    // The refill drops the selection with signals blocked, so the buttons are recomputed
    // explicitly.
    FillUserList();
    OnUserListClick();
}

void CSetUser::OnEditUser()
{
    // A user changes his own password only.
    if (!IsLoggedInUser(SelectedName()))
        return;
    // changePasswordDialog is set only for the duration of exec and is cleared before the local
    // dialog is destroyed.
    CUserChangePw dialog(this);
    changePasswordDialog = &dialog;
    dialog.exec();
    changePasswordDialog = nullptr;
}

void CSetUser::OnDeleteUser()
{
    if (!rights::CheckAdministrator())
        return;
    const QString name = SelectedName();
    if (name.isEmpty())
        return;
    // The checks run in this order: rights, a selection, confirmation, at least two users, not the
    // logged-in user. The last two refusals come after the user has already answered Yes.
    if (platform::ShowMessageBox(tr("Are you sure to delete?"), std::nullopt, platform::MbIcon::Warning,
                                 platform::MbButtons::YesNo) != platform::MbAnswer::Yes)
        return;
    // count is the number of listed users; with one left (count 1), the deletion is refused.
    if (userList->count() < 2) {
        platform::ShowMessageBox(tr("At least one user."));
        return;
    }
    if (IsLoggedInUser(name)) {
        platform::ShowMessageBox(tr("The user has logged in,can not delete."));
        return;
    }
    // The list is refilled from the database whether or not the delete reported success.
    users::DeleteUser(name);
    FillUserList();
    OnUserListClick();
}

// ---------------------------------------------------------------------------------------
// CAddUser

CAddUser::CAddUser(QWidget* parent) : platform::Dialog(parent)
{
    setObjectName(QStringLiteral("CAddUser"));
    setWindowTitle(tr("Add User"));

    nameEdit = new QLineEdit(this);
    nameEdit->setObjectName(QStringLiteral("edit1009"));
    adminMr = new QRadioButton(tr("Administrator Mr."), this);
    adminMr->setObjectName(QStringLiteral("radio1010"));
    operatorMr = new QRadioButton(tr("Operator Mr."), this);
    operatorMr->setObjectName(QStringLiteral("radio1008"));
    adminMs = new QRadioButton(tr("Administrator Ms."), this);
    adminMs->setObjectName(QStringLiteral("radio1007"));
    operatorMs = new QRadioButton(tr("Operator Ms."), this);
    operatorMs->setObjectName(QStringLiteral("radio1231"));
    auto* group = new QButtonGroup(this);
    for (QRadioButton* r : {adminMr, operatorMr, adminMs, operatorMs})
        group->addButton(r);
    // The group makes the four radio buttons exclusive; Administrator Mr. is the preset choice.
    adminMr->setChecked(true);
    passwordEdit = PasswordEdit(this, "edit1011");
    repeatEdit = PasswordEdit(this, "edit1012");
    addButton = new QPushButton(tr("Add"), this);
    addButton->setObjectName(QStringLiteral("button1"));
    addButton->setDefault(true);
    connect(addButton, &QPushButton::clicked, this, &CAddUser::OnAdd);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("User name"), this), 0, 0);
    grid->addWidget(nameEdit, 0, 1, 1, 3);
    const struct {
        QRadioButton* button;
        int icon;
    } choices[] = {{adminMr, IDI_ADMIN_MR}, {operatorMr, IDI_OPERATOR_MR}, {adminMs, IDI_ADMIN_MS},
                   {operatorMs, IDI_OPERATOR_MS}};
    int i = 0;
    // Two choices per row, starting at grid row 1: i 0 goes to row 1 column 0, i 1 to row 1 column
    // 2, i 2 to row 2 column 0, and i 3 to row 2 column 2; each icon sits left of its button.
    for (const auto& c : choices) {
        auto* icon = new QLabel(this);
        icon->setPixmap(UserIcon(c.icon).pixmap(32, 32));
        const int row = 1 + i / 2;
        const int col = (i % 2) * 2;
        grid->addWidget(icon, row, col);
        grid->addWidget(c.button, row, col + 1);
        ++i;
    }
    grid->addWidget(new QLabel(tr("PassWord"), this), 3, 0);
    grid->addWidget(passwordEdit, 3, 1, 1, 3);
    grid->addWidget(new QLabel(tr("PassWord once again"), this), 4, 0);
    grid->addWidget(repeatEdit, 4, 1, 1, 3);
    grid->addWidget(addButton, 5, 3);
}

void CAddUser::OnAdd()
{
    // The checks run in order: rights, a non-empty name, two equal non-empty passwords, a name not
    // yet taken. The first failure shows a warning and keeps the dialog open.
    if (!rights::CheckAdministrator())
        return;
    const QString name = nameEdit->text();
    if (name.isEmpty()) {
        platform::ShowMessageBox(tr("Please input the user name."), std::nullopt, platform::MbIcon::Warning);
        return;
    }
    const QString password = passwordEdit->text();
    if (password.isEmpty() || password != repeatEdit->text()) {
        platform::ShowMessageBox(tr("Enter the password twice inconsistent."), std::nullopt,
                                 platform::MbIcon::Warning);
        return;
    }
    if (users::FindUser(name)) {
        platform::ShowMessageBox(tr("The user name already exists."), std::nullopt, platform::MbIcon::Warning);
        return;
    }
    // Encoded as UserIconId expects: sex 1 for Ms. and 0 for Mr.; rights 0 for administrator and 1
    // for operator. Example: Operator Ms. gives sex 1 and rights 1.
    const int sex = adminMs->isChecked() || operatorMs->isChecked() ? 1 : 0;
    const int rights = operatorMr->isChecked() || operatorMs->isChecked() ? 1 : 0;
    // A row that could not be stored keeps the dialog open (the database layer has shown why).
    if (!users::InsertUser(name, password, sex, rights))
        return;
    accept();
}

// ---------------------------------------------------------------------------------------
// CUserChangePw

CUserChangePw::CUserChangePw(QWidget* parent) : platform::Dialog(parent)
{
    setObjectName(QStringLiteral("CUserChangePw"));
    setWindowTitle(tr("Change PassWord"));
    oldEdit = PasswordEdit(this, "edit1013");
    newEdit = PasswordEdit(this, "edit1011");
    repeatEdit = PasswordEdit(this, "edit1012");
    editButton = new QPushButton(tr("Edit"), this);
    editButton->setObjectName(QStringLiteral("button1"));
    editButton->setDefault(true);
    connect(editButton, &QPushButton::clicked, this, &CUserChangePw::OnChange);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("PassWord"), this), 0, 0);
    grid->addWidget(oldEdit, 0, 1);
    grid->addWidget(new QLabel(tr("Input New PassWord"), this), 1, 0);
    grid->addWidget(newEdit, 1, 1);
    grid->addWidget(new QLabel(tr("Input New PassWord once again"), this), 2, 0);
    grid->addWidget(repeatEdit, 2, 1);
    grid->addWidget(editButton, 3, 1, Qt::AlignRight);
}

void CUserChangePw::OnChange()
{
    // The old password is checked against the session's stored value, hash or clear, not re-read
    // from the database.
    if (!users::PasswordMatches(oldEdit->text(), theApp.userPassword)) {
        platform::ShowMessageBox(tr("Password error"), std::nullopt, platform::MbIcon::Warning);
        return;
    }
    const QString password = newEdit->text();
    if (password.isEmpty() || password != repeatEdit->text()) {
        platform::ShowMessageBox(tr("Enter the new password is incorrect"), std::nullopt,
                                 platform::MbIcon::Warning);
        return;
    }
    // stored receives the new hash; on failure nothing is changed here and the dialog stays open.
    QString stored;
    if (!users::ChangePassword(theApp.userName, password, &stored))
        return;
    platform::ShowMessageBox(tr("Password updated successfully"));
    // The session keeps the new hash, so later checks such as the next change or the own-password
    // prompt match the new password.
    theApp.userPassword = stored;
    accept();
}
