#pragma once
// How user passwords and the serial-number write access code are stored and checked.
//
// A stored password is a salted one-way hash in libsodium's Argon2id string form, which
// always begins with "$argon2". A row written before hashing may still hold the password in
// clear; any value that does not begin so is such a clear password. A typed password matches
// a hash when hashing it with the hash's salt gives the hash, and matches a clear value when
// the two are equal; case matters in both.
//
// The access code SERIALWRITECODE lives in the installation's secrets file (next to the
// database password), as such a hash. An installation sets a new code by writing it in clear
// under that key; the program replaces it by its hash the next time it reads it. The code is
// never shown or logged, and the program holds no default of it.
#include <QString>

#include <optional>

namespace users {

inline const char* const ACCESS_CODE_KEY = "SERIALWRITECODE";

// True for a value in the hash form.
bool IsPasswordHash(const QString& stored);
// A new salted hash of password; nullopt when hashing failed (out of memory).
std::optional<QString> HashPassword(const QString& password);
// Tests: new hashes at libsodium's lowest cost instead of its interactive cost (a hash
// carries its own cost, so checking it is unaffected). Off in the program.
void SetCheapHashesForTests(bool cheap);
// Whether typed matches the stored value (a hash, or a clear password).
bool PasswordMatches(const QString& typed, const QString& stored);

// Replaces a clear SERIALWRITECODE of the program folder's secrets file by its hash.
// Nothing happens when the key is missing or already holds a hash. False when a clear
// code is there and its hash could not be written.
bool SecureAccessCode(const QString& programFolder);
// Whether typed is the installation's access code. A clear code found in the file is
// replaced by its hash. False when no code is set.
bool AccessCodeMatches(const QString& programFolder, const QString& typed);

} // namespace users
