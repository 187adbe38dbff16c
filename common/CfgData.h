#pragma once
// In-memory cache of a catalogue file (DeviceType.ini, ResourceEvent*.ini).
//
// The cache is filled once by Load and then only read. Section and key names are compared
// exactly. Values are kept as the file's bytes (code page 936); Get hands them on as
// Unicode text.
#include "link/core/TextHelpers.h"

#include <QString>

#include <string>
#include <unordered_map>

class CCfgData {
public:
    CCfgData() = default;
    virtual ~CCfgData();

    // TRUE and out = the value when the key exists.
    virtual bool GetString(const std::string& section, const std::string& key, QString& out) const;
    virtual bool GetInt(const std::string& section, const std::string& key, int& out) const;

    // Clears the cache and parses the file. False (and an empty cache) when the file cannot
    // be read: missing, not a regular file, no permission, a read error.
    bool Load(const std::string& path);
    void Clear();
    // TRUE and out = the value when section and key exist; else FALSE and out = default.
    bool Get(const std::string& section, const std::string& key, QString& out, const QString& def) const;
    // The raw bytes of a value, for readers that count the file's bytes.
    const std::string* FindRaw(const std::string& section, const std::string& key) const;
    // A null key removes the section, a null value the key.
    bool Set(const std::string& section, const char* key, const char* value);

    size_t SectionCount() const { return sections_.size(); }

private:
    using Section = std::unordered_map<std::string, std::string>;
    std::unordered_map<std::string, Section> sections_;
};

// Code page 936 text to Unicode, and back (link/core/TextHelpers.h, which also has CutGbk).
// A sequence that cannot be converted becomes one replacement character (a double-byte
// pair counts as one).
QString GbkToUnicode(const std::string& bytes);
std::string UnicodeToGbk(const QString& text);

// Field n of a catalogue descriptor: field 0 is the text before the first '|', field n the
// text between the n-th and the (n+1)-th '|'; missing separators give empty fields.
QString DescriptorField(const QString& descriptor, int n);
