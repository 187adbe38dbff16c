#pragma once
// The users of the project database (table UserTab) and the login check. Names and
// password values reach the statements only as parameters; the database compares names
// without regard to case.
#include <QString>

#include <optional>
#include <vector>

namespace users {

struct UserRow {
    QString name;      // as stored
    QString password;  // the stored value: a hash, or (an older row) the password in clear
    int sex = 0;       // 0 Mr., 1 Ms.
    int rights = 1;    // 0 administrator, 1 operator (a missing or other value: operator)
};

// Rights of a Properties value: 0 administrator, anything else (NULL too) operator.
int RightsOf(const std::optional<long long>& properties);

// The row of name; nullopt when there is none or the query failed (the provider's error
// is shown by the database layer).
std::optional<UserRow> FindUser(const QString& name);
// Every row, in the order the database returns them.
std::vector<UserRow> ListUsers();

// The login of CUserLogin::OnOK after its empty-field check: userRights := 255, the row
// looked up, the password checked (a clear value that matches is replaced by its hash);
// on a match userRights, userName and userPassword of theApp are set. True on a match.
bool Login(const QString& name, const QString& password);

// A new row with the hash of password. False when hashing or the insert failed.
bool InsertUser(const QString& name, const QString& password, int sex, int rights);
bool DeleteUser(const QString& name);
// Stores a new hash for the row of name. newStored receives the stored value. False when
// hashing or the update failed or no row has that name.
bool ChangePassword(const QString& name, const QString& newPassword, QString* newStored);

} // namespace users
