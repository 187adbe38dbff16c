// Users, login and rights: the login's texts and checks, passwords kept as hashes (a clear
// one replaced at its first use), names without regard to case, the rules of the user
// dialogs in their handlers, and the password dialog for the user's own password and for the
// access code.
#include "DbTestSupport.h"

#include "app/users/Passwords.h"
#include "app/users/SerialNumberPassword.h"
#include "app/users/SetUser.h"
#include "app/users/UserLogin.h"
#include "app/users/UserStore.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using dbtest::DbTest;

// The refusal shown when an operator tries an administrator action in the add or delete handlers.
const char* kNoPrivileges = "No operation privileges, please to administrator login.";

// Each test starts logged out with cheap hashes switched on. Teardown also resets the shared
// password request, so no dialog sees a stale one.
class UsersTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ResetLogin();
        // Set for the whole test and undone in TearDown, so the setting does not carry over into
        // other tests.
        users::SetCheapHashesForTests(true);
    }
    void TearDown() override
    {
        users::SetCheapHashesForTests(false);
        ResetLogin();
        // CSerialNumberPassword reads and writes g_passwordRequest as global state; clearing it
        // keeps one test's result out of the next.
        g_passwordRequest = DialogRequest{};
        DbTest::TearDown();
    }
    // 255 is the rights value a refused login also leaves, so it stands for no one logged in.
    static void ResetLogin()
    {
        theApp.userRights = 255;
        theApp.userName.clear();
        theApp.userPassword.clear();
    }

    // A row as an older program may have left it: the password value stored as given.
    static void AddRow(const QString& name, const db::Value& stored, int sex, const db::Value& properties)
    {
        // Inserts with plain SQL, bypassing InsertUser, so the password column holds exactly the
        // given value, hashed or clear.
        ASSERT_TRUE(g_connection.Execute(
            QStringLiteral("INSERT INTO UserTab (UserName, UserPassWord, Sex, Properties) VALUES (?, ?, ?, ?)"),
            {db::Value(name), stored, db::Value(sex), properties}));
    }
    static void AddUser(const QString& name, const QString& password, int rights, int sex = 0)
    {
        // InsertUser stores a hash of the password. The rights given here are what the user gets
        // at login.
        ASSERT_TRUE(users::InsertUser(name, password, sex, rights));
    }
    static QString StoredPassword(const QString& name)
    {
        // Reads the raw password column as text.
        return Scalar(QStringLiteral("SELECT UserPassWord FROM UserTab WHERE UserName=?"), {name});
    }
    // Logs in through the dialog's own button.
    static bool LoginThroughDialog(const QString& name, const QString& password)
    {
        // Uses show and the login button's click so the handler runs as it would on screen, then
        // reports whether the dialog closed as accepted.
        CUserLogin dialog;
        dialog.show();
        dialog.nameEdit->setText(name);
        dialog.passwordEdit->setText(password);
        dialog.loginButton->click();
        return dialog.result() == QDialog::Accepted;
    }
    static void ExpectBoxes(const std::vector<QString>& texts)
    {
        // Compares the texts of the boxes shown since the last take, in order.
        EXPECT_EQ(dbtest::TakeBoxTexts(), texts);
    }
};

// Each case starts logged out. An empty field is refused before any lookup and keeps the input. A
// wrong name or password empties both fields. A success sets the session's name, stored hash and
// rights.
TEST_F(UsersTest, LoginTextsAndOutcomes)
{
    AddUser("admin", "vurlo", 0);
    AddUser("op", "pass 1", 1);
    struct Case {
        const char* what;
        QString name, password;
        bool accepted;
        QString box;         // empty: none
        bool fieldsEmptied;
        int rights;
    };
    const std::vector<Case> cases = {
        {"empty name", "", "vurlo", false, "User name and password can not be empty!", false, 255},
        {"empty password", "admin", "", false, "User name and password can not be empty!", false, 255},
        {"wrong password", "admin", "vurlo2", false, "User name or password eeror!", true, 255},
        {"password in the other case", "admin", "VURLO", false, "User name or password eeror!", true, 255},
        {"unknown user", "nobody", "vurlo", false, "User name or password eeror!", true, 255},
        {"administrator", "admin", "vurlo", true, "", false, 0},
        {"operator", "op", "pass 1", true, "", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetLogin();
        CUserLogin dialog;
        dialog.show();
        dialog.nameEdit->setText(c.name);
        dialog.passwordEdit->setText(c.password);
        dialog.loginButton->click();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
        const auto boxes = platform::TakeShownMessageBoxes();
        if (c.box.isEmpty()) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, c.box);
            EXPECT_EQ(boxes[0].caption, "Ovelta");
            EXPECT_EQ(boxes[0].icon, platform::MbIcon::Warning);
        }
        // The fields are emptied only after a failed lookup, never after an empty-field refusal.
        EXPECT_EQ(dialog.nameEdit->text(), c.fieldsEmptied ? QString() : c.name);
        EXPECT_EQ(dialog.passwordEdit->text(), c.fieldsEmptied ? QString() : c.password);
        EXPECT_EQ(theApp.userRights, c.rights);
        if (c.accepted) {
            EXPECT_EQ(theApp.userName, c.name);
            // The stored hash is kept, never the typed password.
            EXPECT_EQ(theApp.userPassword, StoredPassword(c.name));
            EXPECT_TRUE(users::IsPasswordHash(theApp.userPassword));
        }
    }
}

// A refused attempt resets the rights to 255 even when someone was logged in with rights 0 before.
TEST_F(UsersTest, FailedAttemptClearsTheRightsOfAnEarlierLogin)
{
    AddUser("admin", "vurlo", 0);
    theApp.userRights = 0;
    EXPECT_FALSE(users::Login("admin", "wrong"));
    EXPECT_EQ(theApp.userRights, 255);
}

// Rights come from Properties: 0 gives rights 0, and any other value, NULL included, gives 1.
TEST_F(UsersTest, RightsFollowProperties)
{
    const struct {
        const char* name;
        db::Value properties;
        int rights;
    } rows[] = {{"p0", db::Value(0), 0}, {"p1", db::Value(1), 1}, {"pnull", db::Value(), 1}, {"p7", db::Value(7), 1}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // The row gets a hash, so the login takes the hash path.
        AddRow(r.name, db::Value(*users::HashPassword("x")), 0, r.properties);
        ASSERT_TRUE(users::Login(r.name, "x"));
        EXPECT_EQ(theApp.userRights, r.rights);
    }
}

// A row with a clear password: a wrong try leaves it as it is. The first correct login swaps it
// for a hash and keeps that hash as the session password. Later logins go through the hash, and
// case still counts.
TEST_F(UsersTest, ClearPasswordServesOnceThenOnlyItsHashStays)
{
    AddRow("legacy", db::Value("Secret1"), 0, db::Value(0));
    EXPECT_FALSE(users::Login("legacy", "secret1"));
    EXPECT_EQ(StoredPassword("legacy"), "Secret1");  // a refused try changes nothing

    EXPECT_TRUE(users::Login("legacy", "Secret1"));
    const QString stored = StoredPassword("legacy");
    EXPECT_TRUE(users::IsPasswordHash(stored));
    EXPECT_FALSE(stored.contains("Secret1"));
    EXPECT_EQ(theApp.userPassword, stored);
    EXPECT_TRUE(users::PasswordMatches("Secret1", stored));

    // The next login goes through the hash.
    ResetLogin();
    // The relogin through the dialog must neither rehash nor show a box.
    EXPECT_TRUE(LoginThroughDialog("legacy", "Secret1"));
    EXPECT_EQ(StoredPassword("legacy"), stored);
    EXPECT_FALSE(users::Login("legacy", "secret1"));
    EXPECT_TRUE(dbtest::TakeBoxTexts().empty());
}

// PasswordMatches accepts a hash made from the same text, or a clear stored value equal to the
// typed one. Case counts. An empty pair and a malformed hash never match, and the hash text itself
// is refused.
TEST_F(UsersTest, PasswordMatchingRules)
{
    const QString hash = *users::HashPassword("Pa ss");
    EXPECT_NE(*users::HashPassword("Pa ss"), hash);  // salted
    EXPECT_TRUE(users::PasswordMatches("Pa ss", hash));
    EXPECT_FALSE(users::PasswordMatches("pa ss", hash));
    EXPECT_FALSE(users::PasswordMatches(hash, hash));  // the hash itself is no password
    EXPECT_TRUE(users::PasswordMatches("clear", "clear"));
    EXPECT_FALSE(users::PasswordMatches("Clear", "clear"));
    EXPECT_FALSE(users::PasswordMatches("", ""));
    EXPECT_FALSE(users::PasswordMatches("x", "$argon2id$broken"));
    // The form the database tool stores for the first administrator.
    const QString shipped = *db::HashUserPassword("vurlo");
    EXPECT_TRUE(users::PasswordMatches("vurlo", shipped));
    EXPECT_FALSE(users::PasswordMatches("vurlo ", shipped));
}

// Lookup ignores the case of the name, but the session keeps the name as stored, and the user
// dialog matches its rows against that stored form.
TEST_F(UsersTest, NamesAreFoundInAnyCaseAndKeptAsStored)
{
    AddUser("Admin", "vurlo", 0);
    AddUser("Bob", "b", 1);
    ASSERT_TRUE(LoginThroughDialog("aDMIN", "vurlo"));
    EXPECT_EQ(theApp.userName, "Admin");
    EXPECT_EQ(theApp.userRights, 0);

    // The user dialog still knows the own row.
    CSetUser dialog;
    ASSERT_EQ(dialog.userList->count(), 2);
    dialog.userList->findItems("Admin", Qt::MatchExactly).first()->setSelected(true);
    // An administrator may edit only his own row and delete only the rows of others.
    EXPECT_TRUE(dialog.editButton->isEnabled());
    EXPECT_FALSE(dialog.deleteButton->isEnabled());
    dialog.userList->findItems("Bob", Qt::MatchExactly).first()->setSelected(true);
    EXPECT_FALSE(dialog.editButton->isEnabled());
    EXPECT_TRUE(dialog.deleteButton->isEnabled());

    // Adding a name that differs only in case is refused.
    CAddUser add;
    add.nameEdit->setText("BOB");
    add.passwordEdit->setText("x");
    add.repeatEdit->setText("x");
    add.OnAdd();
    ExpectBoxes({"The user name already exists."});
    EXPECT_EQ(Count("UserTab"), 2);
}

// There is one user for each pair of rights and sex, and each list item carries in Qt::UserRole
// the icon id chosen by that pair. With nothing selected, an administrator may only add.
TEST_F(UsersTest, UserListIconsAndButtonsAtOpening)
{
    AddUser("a-mr", "x", 0, 0);
    AddUser("o-mr", "x", 1, 0);
    AddUser("a-ms", "x", 0, 1);
    AddUser("o-ms", "x", 1, 1);
    ASSERT_TRUE(users::Login("a-mr", "x"));
    CSetUser dialog;
    const std::map<QString, int> icons = {{"a-mr", 537}, {"o-mr", 538}, {"a-ms", 539}, {"o-ms", 540}};
    ASSERT_EQ(dialog.userList->count(), 4);
    for (int i = 0; i < 4; ++i) {
        QListWidgetItem* item = dialog.userList->item(i);
        EXPECT_EQ(item->data(Qt::UserRole).toInt(), icons.at(item->text())) << item->text().toStdString();
    }
    EXPECT_TRUE(dialog.addButton->isEnabled());
    EXPECT_FALSE(dialog.editButton->isEnabled());
    EXPECT_FALSE(dialog.deleteButton->isEnabled());

    // A fresh dialog under an operator login: adding and deleting are never offered, and only his
    // own row can be edited.
    ResetLogin();
    ASSERT_TRUE(users::Login("o-ms", "x"));
    CSetUser operatorDialog;
    EXPECT_FALSE(operatorDialog.addButton->isEnabled());
    operatorDialog.userList->findItems("a-mr", Qt::MatchExactly).first()->setSelected(true);
    EXPECT_FALSE(operatorDialog.deleteButton->isEnabled());
    EXPECT_FALSE(operatorDialog.editButton->isEnabled());
    operatorDialog.userList->findItems("o-ms", Qt::MatchExactly).first()->setSelected(true);
    EXPECT_TRUE(operatorDialog.editButton->isEnabled());  // his own password
    EXPECT_FALSE(operatorDialog.addButton->isEnabled());
}

// The delete handler checks its rules itself after a Yes answer, not only through the greyed
// button. The last user and the logged-in user are both refused with a second box.
TEST_F(UsersTest, DeleteRulesHoldInTheHandler)
{
    AddUser("admin", "vurlo", 0);
    ASSERT_TRUE(users::Login("admin", "vurlo"));
    auto select = [](CSetUser& d, const QString& name) {
        d.userList->findItems(name, Qt::MatchExactly).first()->setSelected(true);
    };

    // The only user (the button is greyed; the handler refuses as well).
    {
        CSetUser dialog;
        select(dialog, "admin");
        // The queued answer is what the next question box returns, instead of waiting for a click.
        platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
        dialog.OnDeleteUser();
        ExpectBoxes({"Are you sure to delete?", "At least one user."});
        EXPECT_EQ(Count("UserTab"), 1);
    }
    AddUser("bob", "b", 1);
    // Oneself.
    {
        CSetUser dialog;
        select(dialog, "admin");
        platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
        dialog.OnDeleteUser();
        ExpectBoxes({"Are you sure to delete?", "The user has logged in,can not delete."});
        EXPECT_EQ(Count("UserTab"), 2);
    }
    // Another user: No keeps him, Yes deletes him and the list follows.
    {
        CSetUser dialog;
        select(dialog, "bob");
        platform::QueueMessageBoxAnswer(platform::MbAnswer::No);
        // Through the button, a No answer shows only the YesNo warning question and keeps the row.
        dialog.deleteButton->click();
        const auto boxes = platform::TakeShownMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].icon, platform::MbIcon::Warning);
        EXPECT_EQ(boxes[0].buttons, platform::MbButtons::YesNo);
        EXPECT_EQ(Count("UserTab"), 2);

        platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
        dialog.deleteButton->click();
        ExpectBoxes({"Are you sure to delete?"});
        // After Yes the row is gone, the list is refilled, and with no selection left the delete
        // button is disabled.
        EXPECT_EQ(Count("UserTab"), 1);
        EXPECT_EQ(dialog.userList->count(), 1);
        EXPECT_FALSE(dialog.deleteButton->isEnabled());
    }
}

// The handlers themselves refuse an operator, whatever state the buttons are in. Each refusal is
// one box with the caption Warning.
TEST_F(UsersTest, OperatorIsRefusedAddAndDeleteInTheHandlers)
{
    AddUser("admin", "vurlo", 0);
    AddUser("op", "o", 1);
    ASSERT_TRUE(users::Login("op", "o"));
    CSetUser dialog;
    dialog.userList->findItems("admin", Qt::MatchExactly).first()->setSelected(true);
    dialog.OnDeleteUser();
    dialog.OnAddUser();
    const auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& b : boxes) {
        EXPECT_EQ(b.text, kNoPrivileges);
        EXPECT_EQ(b.caption, "Warning");
        EXPECT_EQ(b.icon, platform::MbIcon::Warning);
    }
    // addDialog stays null, so OnAddUser returned before creating the add dialog.
    EXPECT_EQ(dialog.addDialog, nullptr);

    // CAddUser checks the rights on its own, so it refuses an operator even when opened directly.
    CAddUser add;
    add.nameEdit->setText("new");
    add.passwordEdit->setText("n");
    add.repeatEdit->setText("n");
    add.OnAdd();
    ExpectBoxes({kNoPrivileges});
    EXPECT_EQ(Count("UserTab"), 2);
    EXPECT_NE(add.result(), QDialog::Accepted);
}

// Refused inputs each show one warning and keep the dialog open with its text. Accepted ones store
// the sex and Properties of the chosen radio button, no notes, and a hash of the password.
TEST_F(UsersTest, AddUserChecksAndStores)
{
    AddUser("admin", "vurlo", 0);
    ASSERT_TRUE(users::Login("admin", "vurlo"));
    struct Case {
        const char* what;
        QString name, password, repeat;
        QString box;
    };
    // An empty password with an empty repeat is reported as a mismatch, not as a missing password.
    const std::vector<Case> refused = {
        {"no name", "", "a", "a", "Please input the user name."},
        {"repeat differs", "new", "a", "b", "Enter the password twice inconsistent."},
        {"no password", "new", "", "", "Enter the password twice inconsistent."},
        {"name exists", "ADMIN", "a", "a", "The user name already exists."},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        CAddUser add;
        add.nameEdit->setText(c.name);
        add.passwordEdit->setText(c.password);
        add.repeatEdit->setText(c.repeat);
        add.addButton->click();
        const auto boxes = platform::TakeShownMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.box);
        EXPECT_EQ(boxes[0].icon, platform::MbIcon::Warning);
        EXPECT_NE(add.result(), QDialog::Accepted);
        EXPECT_EQ(add.nameEdit->text(), c.name);  // the input stays
        EXPECT_EQ(Count("UserTab"), 1);
    }

    // Each kind names its radio button through a member pointer, so the same steps run for all
    // four.
    const struct {
        const char* name;
        QRadioButton* CAddUser::*button;
        int sex, properties;
    } kinds[] = {{"mr-admin", &CAddUser::adminMr, 0, 0},
                 {"mr-op", &CAddUser::operatorMr, 0, 1},
                 {"ms-admin", &CAddUser::adminMs, 1, 0},
                 {"ms-op", &CAddUser::operatorMs, 1, 1}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        CAddUser add;
        EXPECT_TRUE(add.adminMr->isChecked());  // preset
        add.nameEdit->setText(k.name);
        (add.*k.button)->setChecked(true);
        add.passwordEdit->setText("p w");
        add.repeatEdit->setText("p w");
        add.OnAdd();
        EXPECT_EQ(add.result(), QDialog::Accepted);
        EXPECT_TRUE(dbtest::TakeBoxTexts().empty());
        EXPECT_EQ(Scalar("SELECT Sex FROM UserTab WHERE UserName=?", {k.name}), QString::number(k.sex));
        EXPECT_EQ(Scalar("SELECT Properties FROM UserTab WHERE UserName=?", {k.name}), QString::number(k.properties));
        // Notes is left NULL, so the query gives 1.
        EXPECT_EQ(Scalar("SELECT Notes IS NULL FROM UserTab WHERE UserName=?", {k.name}), "1");
        const QString stored = StoredPassword(k.name);
        EXPECT_TRUE(users::IsPasswordHash(stored));
        EXPECT_TRUE(users::PasswordMatches("p w", stored));
    }
}

// The add button opens CAddUser modally. The zero-delay timer can fire only in the event loop that
// the handler runs, and there it fills in and confirms the add dialog. Afterwards addDialog is
// reset and the list shows the new row.
TEST_F(UsersTest, AddThroughTheUserDialogRefillsTheList)
{
    AddUser("admin", "vurlo", 0);
    ASSERT_TRUE(users::Login("admin", "vurlo"));
    CSetUser dialog;
    QTimer::singleShot(0, &dialog, [&dialog] {
        ASSERT_NE(dialog.addDialog, nullptr);
        dialog.addDialog->nameEdit->setText("carol");
        dialog.addDialog->operatorMs->setChecked(true);
        dialog.addDialog->passwordEdit->setText("c");
        dialog.addDialog->repeatEdit->setText("c");
        dialog.addDialog->addButton->click();
    });
    dialog.addButton->click();
    EXPECT_EQ(dialog.addDialog, nullptr);
    ASSERT_EQ(dialog.userList->count(), 2);
    EXPECT_FALSE(dialog.userList->findItems("carol", Qt::MatchExactly).isEmpty());
    EXPECT_TRUE(dbtest::TakeBoxTexts().empty());
}

// An operator changes his own password. Refusals leave the stored hash. Success updates his row
// and the session's hash, and the password dialog then accepts only the new password.
TEST_F(UsersTest, ChangePasswordThenThePasswordDialogFollows)
{
    AddUser("admin", "vurlo", 0);
    AddUser("op", "old", 1);
    ASSERT_TRUE(users::Login("op", "old"));  // an operator changes his own password
    struct Case {
        const char* what;
        QString old, fresh, repeat;
        QString box;
    };
    // The old password is checked with case counting. An empty new password is refused like a
    // mismatched one.
    const std::vector<Case> refused = {
        {"old password wrong", "OLD", "new", "new", "Password error"},
        {"repeat differs", "old", "new", "neW", "Enter the new password is incorrect"},
        {"new password empty", "old", "", "", "Enter the new password is incorrect"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        CUserChangePw change;
        change.oldEdit->setText(c.old);
        change.newEdit->setText(c.fresh);
        change.repeatEdit->setText(c.repeat);
        change.editButton->click();
        ExpectBoxes({c.box});
        EXPECT_NE(change.result(), QDialog::Accepted);
        EXPECT_TRUE(users::PasswordMatches("old", StoredPassword("op")));
    }
    CUserChangePw change;
    change.oldEdit->setText("old");
    change.newEdit->setText("new");
    change.repeatEdit->setText("new");
    change.editButton->click();
    ExpectBoxes({"Password updated successfully"});
    EXPECT_EQ(change.result(), QDialog::Accepted);
    EXPECT_EQ(theApp.userName, "op");
    EXPECT_EQ(theApp.userPassword, StoredPassword("op"));
    EXPECT_TRUE(users::PasswordMatches("new", StoredPassword("op")));
    EXPECT_TRUE(users::PasswordMatches("vurlo", StoredPassword("admin")));  // no other row changed

    // Runs the password dialog for the own password. It counts as success only when the dialog
    // both wrote PASSWORD_OK into the shared request and was accepted.
    auto ownPassword = [](const QString& typed) {
        g_passwordRequest = DialogRequest{QString(), PASSWORD_PURPOSE_OWN};
        CSerialNumberPassword dialog;
        dialog.passwordEdit->setText(typed);
        dialog.okButton->click();
        return g_passwordRequest.text == QLatin1String(PASSWORD_OK) && dialog.result() == QDialog::Accepted;
    };
    EXPECT_TRUE(ownPassword("new"));
    EXPECT_TRUE(dbtest::TakeBoxTexts().empty());
    EXPECT_FALSE(ownPassword("old"));
    // A refusal shows the same box text as the password dialog's other refusals.
    ExpectBoxes({QString::fromUtf8("Password error！")});
}

// Own-password purpose: the dialog shows its prompt, title and masked field. A wrong case, the
// access code and an empty entry each show one box, clear the field and the request text, and keep
// the dialog open. The right password writes PASSWORD=OK and accepts.
TEST_F(UsersTest, PasswordDialogForTheUsersOwnPassword)
{
    AddUser("admin", "vurlo", 0);
    ASSERT_TRUE(users::Login("admin", "vurlo"));
    // An access code is set so the test can show it is not taken as the user's password.
    ASSERT_TRUE(db::WriteSecret(folder_.Path(), users::ACCESS_CODE_KEY, std::string("CODE-1")));
    g_passwordRequest = DialogRequest{QString(), PASSWORD_PURPOSE_OWN};
    CSerialNumberPassword dialog;
    EXPECT_EQ(dialog.prompt->text(), "Please input the user password:");
    EXPECT_EQ(dialog.windowTitle(), "Password");
    EXPECT_EQ(dialog.passwordEdit->echoMode(), QLineEdit::Password);
    // The same dialog stays open across the wrong tries, so each one must clear what the previous
    // one left.
    for (const char* wrong : {"VURLO", "CODE-1", ""}) {
        SCOPED_TRACE(wrong);
        dialog.passwordEdit->setText(wrong);
        dialog.okButton->click();
        const auto boxes = platform::TakeShownMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, QString::fromUtf8("Password error！"));
        EXPECT_EQ(boxes[0].caption, "Ovelta");
        EXPECT_TRUE(dialog.passwordEdit->text().isEmpty());
        EXPECT_TRUE(g_passwordRequest.text.isEmpty());
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
    dialog.passwordEdit->setText("vurlo");
    dialog.okButton->click();
    EXPECT_EQ(g_passwordRequest.text, "PASSWORD=OK");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// This purpose checks the typed text against the access code kept in the secrets file, not against
// the user's password.
TEST_F(UsersTest, PasswordDialogForTheAccessCode)
{
    AddUser("admin", "vurlo", 0);
    ASSERT_TRUE(users::Login("admin", "vurlo"));
    const QString secrets = db::SecretsFilePath(folder_.Path());
    // Set in clear by the installation; kept only as its hash from its first use on.
    ASSERT_TRUE(db::WriteSecret(folder_.Path(), users::ACCESS_CODE_KEY, std::string("BRCTVELGM7305")));

    // Each try builds a new dialog for purpose 320 and reports only whether it wrote PASSWORD_OK.
    auto tryCode = [](const QString& typed) {
        g_passwordRequest = DialogRequest{QString(), 320};
        CSerialNumberPassword dialog;
        EXPECT_EQ(dialog.prompt->text(), "Please input password:");
        dialog.passwordEdit->setText(typed);
        dialog.okButton->click();
        return g_passwordRequest.text == QLatin1String(PASSWORD_OK);
    };
    EXPECT_FALSE(tryCode("vurlo"));  // the user's own password is no access code
    // The clear code is already gone from the secrets file after the first try, although that try
    // failed.
    EXPECT_FALSE(dbtest::ReadAll(secrets).contains("BRCTVELGM7305"));
    EXPECT_FALSE(tryCode("brctvelgm7305"));
    EXPECT_FALSE(tryCode("BRCTVELGM730"));
    // Each of the three failed tries showed one box.
    EXPECT_EQ(dbtest::TakeBoxTexts().size(), 3u);
    // This match runs against the hash written at the first try.
    EXPECT_TRUE(tryCode("BRCTVELGM7305"));
    EXPECT_TRUE(dbtest::TakeBoxTexts().empty());
    EXPECT_TRUE(users::IsPasswordHash(QString::fromStdString(*db::ReadSecret(folder_.Path(), users::ACCESS_CODE_KEY))));

    // No code set: nothing is accepted.
    ASSERT_TRUE(db::WriteSecret(folder_.Path(), users::ACCESS_CODE_KEY, std::nullopt));
    // With the code removed, even the former code fails, and so does an empty entry.
    EXPECT_FALSE(tryCode("BRCTVELGM7305"));
    EXPECT_FALSE(tryCode(""));
}

// SecureAccessCode replaces a clear code with its hash. With no code it writes nothing, and with a
// hash already stored it keeps the same value, so repeated calls keep one hash.
TEST_F(UsersTest, AccessCodeIsHashedAtStartAndOnlyOnce)
{
    const QString folder = folder_.Path();
    users::SecureAccessCode(folder);  // no code: nothing happens
    EXPECT_EQ(db::ReadSecret(folder, users::ACCESS_CODE_KEY), std::nullopt);
    ASSERT_TRUE(db::WriteSecret(folder, users::ACCESS_CODE_KEY, std::string("A code")));
    users::SecureAccessCode(folder);
    const std::string hash = *db::ReadSecret(folder, users::ACCESS_CODE_KEY);
    EXPECT_TRUE(users::IsPasswordHash(QString::fromStdString(hash)));
    EXPECT_TRUE(users::AccessCodeMatches(folder, "A code"));
    users::SecureAccessCode(folder);
    EXPECT_EQ(*db::ReadSecret(folder, users::ACCESS_CODE_KEY), hash);
    // The database password next to it is untouched.
    EXPECT_EQ(db::ReadDatabasePassword(folder), dbtest::KEY);
}

// The hint is empty while no administrator name is stored. Once one is, the hint names that
// administrator but never shows the stored administrator password.
TEST_F(UsersTest, LoginHintNamesTheAdministratorButNoPassword)
{
    const QString folder = folder_.Path();
    EXPECT_TRUE(CUserLogin::HintText(folder).isEmpty());
    ASSERT_TRUE(db::WriteSecret(folder, "ADMINNAME", std::string("chief")));
    ASSERT_TRUE(db::WriteSecret(folder, "ADMINPASSWORD", std::string("vurlo")));
    const QString hint = CUserLogin::HintText(folder);
    EXPECT_TRUE(hint.contains("chief"));
    EXPECT_FALSE(hint.contains("vurlo"));
    CUserLogin dialog;
    dialog.show();
    EXPECT_EQ(dialog.hint->text(), hint);
    EXPECT_TRUE(dialog.nameEdit->text().isEmpty());
    EXPECT_EQ(dialog.passwordEdit->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(dialog.loginButton->isDefault());
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(dialog.windowTitle(), "Ovelta Login");
}

// With the user table renamed away the lookup fails. The provider's error box comes first, then
// the usual refusal, and the rights stay at 255.
TEST_F(UsersTest, ProviderErrorAtLoginCountsAsNotFound)
{
    AddUser("admin", "vurlo", 0);
    ASSERT_TRUE(g_connection.Execute("ALTER TABLE UserTab RENAME TO UserTabGone"));
    CUserLogin dialog;
    dialog.show();
    dialog.nameEdit->setText("admin");
    dialog.passwordEdit->setText("vurlo");
    // OnOK is called directly rather than through the button.
    dialog.OnOK();
    const std::vector<QString> boxes = dbtest::TakeBoxTexts();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[0].contains("no such table")) << boxes[0].toStdString();
    EXPECT_EQ(boxes[1], "User name or password eeror!");
    EXPECT_EQ(theApp.userRights, 255);
}

} // namespace
