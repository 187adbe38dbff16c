#pragma once
// Private-profile (".ini") files with the semantics the programs rely on:
//  - section and key names are compared without regard to case;
//  - names and values are trimmed of blanks and tabs; the first '=' splits key and value;
//  - a missing key gives the default, and the result is the length of what was copied;
//  - writing a null key deletes the whole section, a null value deletes the key;
//  - a missing file is created on the first write; other lines keep their text;
//  - every write replaces the file atomically (temporary file, then rename);
//  - calls from several threads are serialised per process.
// Texts are bytes: the files are read and written exactly as they stand.
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Copies the value (or the default) into buffer, at most size - 1 bytes and a zero.
// Returns the number of bytes copied. A null default counts as "".
int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                            char* buffer, int size, const std::string& path);

// Returns false when the file could not be written.
bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const std::string& path);

// Convenience forms.
std::string ReadProfileString(const std::string& section, const std::string& key,
                              const std::string& defaultValue, const std::string& path);
int ReadProfileInt(const std::string& section, const std::string& key, int defaultValue,
                   const std::string& path);
bool WriteProfileString(const std::string& section, const std::optional<std::string>& key,
                        const std::optional<std::string>& value, const std::string& path);
// Writes data to path through a fresh temporary file of the given mode in the same folder,
// synced, then renamed over path. False (and path untouched) on any failure.
bool WriteFileAtomically(const std::string& path, const std::string& data, unsigned mode = 0644);

// Flushes a written file to the disk; false when it cannot be opened or flushed.
bool SyncFile(const std::string& path);
// Flushes a folder's entries (a rename into it) to the disk, as far as the system allows.
void SyncFolder(const std::string& folder);

// Names of the keys of a section, in file order.
std::vector<std::string> ReadProfileKeys(const std::string& section, const std::string& path);

} // namespace platform
