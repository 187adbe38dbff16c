#pragma once
// The event catalogue ("ResourceEvent-En.ini" / "ResourceEvent.ini"): per resource type keyword
// its input events, its output actions, its code for the controllers and the names of the
// events devices report. The one reader of the program; every read goes through the event
// cache with a 256-byte buffer (at most 255 characters of a value are used).
#include <QString>
#include <QStringList>

#include <cstdint>

namespace events {

// An entry "id|text" split at its first '|': the id as a signed decimal number (leading
// blanks and one sign, reading stops at the first non-digit, no digits give 0), the text
// everything after the '|' with its blanks. An entry without '|' has id 0 and is its own text.
struct Entry {
    long long id = 0;
    QString text;
};
Entry SplitEntry(const QString& entry);

// The raw value of a key of a type's section (default when the key or section is missing),
// cut to 255 characters.
QString ReadValue(const QString& type, const char* key, const char* def);

// The input events (INEVENTTOTAL, INEVENT1..N) or output actions (OUTEVENTTOTAL,
// OUTEVENT1..M) of a type, unchanged entries in key order; a missing key reads "NULL". A
// total that is missing, no number, 0 or negative gives none.
QStringList InputEvents(const QString& type);
QStringList OutputActions(const QString& type);

// RESTYPE of the type's section as one byte (default "0").
std::uint8_t ResourceTypeCode(const QString& type);

// The name of a reported event: the split text of EVENT<n> (empty when the key is missing).
QString EventName(const QString& type, std::uint8_t event);

} // namespace events
