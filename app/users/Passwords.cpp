/*
 * Stores and checks user passwords and the access code as libsodium Argon2 hash strings, while
 * still accepting stored values that are in clear. PasswordMatches and AccessCodeMatches choose
 * hash verification or plain equality by the "$argon2" prefix. SecureAccessCode and
 * AccessCodeMatches read the code from the secrets file and write its hash back when it is clear.
 * HashPassword defers to the database layer unless the shared test flag asks for libsodium's
 * minimum cost.
 */
#include "app/users/Passwords.h"

#include "common/db/ProjectDatabase.h"
#include "common/db/Schema.h"

#include <QByteArray>

#include <sodium.h>

#include <atomic>
#include <string>

namespace users {

namespace {

// Read by HashPassword and set only through SetCheapHashesForTests; being atomic, setting and
// reading it from different threads is not a data race.
std::atomic<bool> g_cheapHashes{false};

void Wipe(QByteArray& bytes)
{
    if (!bytes.isEmpty())
        sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
}

void Wipe(std::string& s)
{
    if (!s.empty())
        sodium_memzero(s.data(), s.size());
}

bool VerifyHash(const QString& typed, const QString& hash)
{
    if (sodium_init() < 0)
        return false;
    QByteArray h = hash.toLatin1();
    // A string of crypto_pwhash_STRBYTES characters or more cannot fit libsodium's hash string
    // buffer with its terminator, so it is refused before the library reads it.
    if (h.size() >= static_cast<qsizetype>(crypto_pwhash_STRBYTES))
        return false;
    QByteArray clear = typed.toUtf8();
    const bool ok = crypto_pwhash_str_verify(h.constData(), clear.constData(),
                                             static_cast<unsigned long long>(clear.size())) == 0;
    // The UTF-8 copy of the typed text is zeroed as soon as the library has finished with it.
    Wipe(clear);
    return ok;
}

} // namespace

bool IsPasswordHash(const QString& stored)
{
    return stored.startsWith(QLatin1String("$argon2"));
}

std::optional<QString> HashPassword(const QString& password)
{
    if (!g_cheapHashes.load())
        return db::HashUserPassword(password);
    if (sodium_init() < 0)
        return std::nullopt;
    QByteArray clear = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    const int rc = crypto_pwhash_str(hash, clear.constData(), static_cast<unsigned long long>(clear.size()),
                                     crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
    Wipe(clear);
    if (rc != 0)
        return std::nullopt;
    return QString::fromLatin1(hash);
}

void SetCheapHashesForTests(bool cheap)
{
    g_cheapHashes.store(cheap);
}

bool PasswordMatches(const QString& typed, const QString& stored)
{
    if (IsPasswordHash(stored))
        return VerifyHash(typed, stored);
    // An empty clear value never matches, so a row without a password cannot be entered with an
    // empty one.
    return !stored.isEmpty() && typed == stored;
}

bool SecureAccessCode(const QString& programFolder)
{
    std::optional<std::string> code = db::ReadSecret(programFolder, ACCESS_CODE_KEY);
    if (!code)
        return true;
    const QString value = QString::fromStdString(*code);
    Wipe(*code);
    if (IsPasswordHash(value))
        return true;
    std::optional<QString> hash = HashPassword(value);
    return hash && db::WriteSecret(programFolder, ACCESS_CODE_KEY, hash->toStdString());
}

bool AccessCodeMatches(const QString& programFolder, const QString& typed)
{
    std::optional<std::string> code = db::ReadSecret(programFolder, ACCESS_CODE_KEY);
    if (!code)
        return false;
    const QString value = QString::fromStdString(*code);
    Wipe(*code);
    if (IsPasswordHash(value))
        return VerifyHash(typed, value);
    // A code set in clear: compared once, then kept only as its hash.
    const bool ok = typed == value;
    // Runs after the comparison, whether or not it matched; the rewrite's outcome does not change
    // the answer.
    SecureAccessCode(programFolder);
    return ok;
}

} // namespace users
