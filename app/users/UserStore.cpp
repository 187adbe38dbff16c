/*
 * Reads and writes UserTab through the shared connection. FindUser and ListUsers turn rows into
 * UserRow values, and InsertUser, ChangePassword and Login store only hashes. Login also fills
 * theApp's name, rights and password for the session and upgrades a clear password to its hash.
 */
#include "app/users/UserStore.h"

#include "app/LightingApp.h"
#include "common/db/Database.h"
#include "app/users/Passwords.h"

namespace users {

namespace {

UserRow ReadRow(const db::Recordset& rs)
{
    UserRow row;
    row.name = rs.GetString("UserName");
    row.password = rs.GetString("UserPassWord");
    row.sex = static_cast<int>(rs.GetInt("Sex"));
    const db::Value p = rs.GetValue("Properties");
    // A NULL Properties column counts as operator.
    row.rights = RightsOf(p.IsNull() ? std::nullopt : std::optional<long long>(p.ToInt()));
    return row;
}

bool StoreHash(const QString& name, const QString& hash)
{
    int changes = 0;
    if (!g_connection.Execute(QStringLiteral("UPDATE UserTab SET UserPassWord=? WHERE UserName=?"),
                              {db::Value(hash), db::Value(name)}, &changes))
        return false;
    // When no row is updated, for example for an unknown name, the result is failure.
    return changes > 0;
}

} // namespace

int RightsOf(const std::optional<long long>& properties)
{
    // Only 0 means administrator; a missing value or any other number, such as 2, gives 1.
    return properties && *properties == 0 ? 0 : 1;
}

std::optional<UserRow> FindUser(const QString& name)
{
    db::Recordset rs;
    if (!rs.Open(QStringLiteral("SELECT * FROM UserTab WHERE UserName=?"), {db::Value(name)}) || rs.IsEOF())
        return std::nullopt;
    return ReadRow(rs);
}

std::vector<UserRow> ListUsers()
{
    std::vector<UserRow> rows;
    db::Recordset rs;
    if (!rs.Open(QStringLiteral("SELECT * FROM UserTab")))
        return rows;
    for (; !rs.IsEOF(); rs.MoveNext())
        rows.push_back(ReadRow(rs));
    return rows;
}

bool Login(const QString& name, const QString& password)
{
    // Rights are first set to 255, which is not administrator, so a failed login leaves no
    // administrator rights behind.
    theApp.userRights = 255;
    std::optional<UserRow> row = FindUser(name);
    if (!row || !PasswordMatches(password, row->password))
        return false;
    QString stored = row->password;
    // If hashing or storing fails, the login still succeeds and the session keeps the clear value.
    if (!IsPasswordHash(stored)) {
        // The clear password has served once; from now on only its hash is kept.
        if (std::optional<QString> hash = HashPassword(password); hash && StoreHash(row->name, *hash))
            stored = *hash;
    }
    theApp.userRights = static_cast<std::uint8_t>(row->rights);
    theApp.userName = row->name;
    theApp.userPassword = stored;
    return true;
}

bool InsertUser(const QString& name, const QString& password, int sex, int rights)
{
    std::optional<QString> hash = HashPassword(password);
    if (!hash)
        return false;
    return g_connection.Execute(
        QStringLiteral("INSERT INTO UserTab (UserName, UserPassWord, Sex, Properties) VALUES (?, ?, ?, ?)"),
        {db::Value(name), db::Value(*hash), db::Value(static_cast<std::int32_t>(sex)),
         db::Value(static_cast<std::int32_t>(rights))});
}

bool DeleteUser(const QString& name)
{
    // True only when the delete is reported as exactly one changed row.
    return theApp.ExecuteSql(QStringLiteral("DELETE FROM UserTab WHERE UserName=?"), {db::Value(name)}) == 1;
}

bool ChangePassword(const QString& name, const QString& newPassword, QString* newStored)
{
    std::optional<QString> hash = HashPassword(newPassword);
    if (!hash || !StoreHash(name, *hash))
        return false;
    // newStored may be null when the caller does not need the hash.
    if (newStored)
        *newStored = *hash;
    return true;
}

} // namespace users
