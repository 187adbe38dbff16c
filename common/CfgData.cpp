/*
 * Parses a catalogue file into named sections of key/value byte strings and answers lookups from
 * that map. Load reads the whole file first and then walks it byte by byte, filling one of three
 * buffers (key, value or section name). It stores a pair at each line end or ';'. Bytes from 0x81
 * up start a double-byte character and are copied together with the next byte, so a trail byte
 * never acts as syntax. FindRaw returns the raw bytes, GetString, GetInt and Get convert them from
 * code page 936, and Set edits the map in place.
 */
#include "common/CfgData.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

CCfgData::~CCfgData()
{
    Clear();
}

void CCfgData::Clear()
{
    sections_.clear();
}

namespace {

std::string Trimmed(const std::string& s)
{
    size_t b = 0, e = s.size();
    // Line ends are not listed as blanks, because they end a pair before any trimming happens.
    auto blank = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; };
    while (b < e && blank(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && blank(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

// The bytes of a regular file; false when it cannot be opened or read (a folder of that
// name, no permission, a read error).
bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& data)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); // a FIFO must not block
    if (fd < 0)
        return false;
    struct stat st {};
    // Only a regular file is accepted, and the descriptor is closed on every return.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    data.clear();
    data.reserve(static_cast<size_t>(st.st_size));
    unsigned char chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            // An interrupted read is retried; any other error fails the whole load.
            if (errno == EINTR)
                continue;
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        data.insert(data.end(), chunk, chunk + n);
    }
    ::close(fd);
    return true;
}

} // namespace

bool CCfgData::Load(const std::string& path)
{
    // Clearing comes first, so a failed read leaves the cache empty.
    Clear();
    std::vector<unsigned char> data;
    if (!ReadWholeFile(path, data))
        return false;

    enum Buffer { KEY, VALUE, SECTION };
    std::string key, value, section;
    Buffer filling = KEY;
    // This stays null until the first valid header, so pairs before any section are dropped.
    Section* current = nullptr;
    auto buffer = [&]() -> std::string& {
        return filling == KEY ? key : filling == VALUE ? value : section;
    };

    const size_t n = data.size();
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = data[i];
        // For example, the bytes B0 A1 are copied together; a lead byte that is the file's last
        // byte is copied alone.
        if (c >= 0x81) {
            // A double-byte character: both bytes are text, neither has a meaning.
            buffer().push_back(static_cast<char>(c));
            if (i + 1 < n)
                buffer().push_back(static_cast<char>(data[++i]));
            continue;
        }
        // A ';' ends the pair just like a line end and the rest of the line is skipped, so a ';'
        // inside a value cuts the value there.
        if (c == '\n' || c == '\r' || c == ';') {
            key = Trimmed(key);
            value = Trimmed(value);
            // A line with an empty key is ignored, and a repeated key overwrites the earlier
            // value.
            if (!key.empty() && current)
                (*current)[key] = value;
            key.clear();
            value.clear();
            filling = KEY;
            if (c == ';')
                while (i + 1 < n && data[i + 1] != '\r' && data[i + 1] != '\n')
                    ++i;
            continue;
        }
        // A second '=' on a line empties the value, so "a=b=c" stores key "a" with value "c".
        if (c == '=') {
            filling = VALUE;
            value.clear();
            continue;
        }
        // A '[' opens a header only when the line has no key or value text yet; otherwise it is
        // text, so "x[1]=2" stores key "x[1]".
        if (c == '[') {
            key = Trimmed(key);
            value = Trimmed(value);
            if (key.empty() && value.empty()) {
                current = nullptr;
                section.clear();
                filling = SECTION;
            } else {
                buffer().push_back('[');
            }
            continue;
        }
        if (c == ']') {
            section = Trimmed(section);
            // An empty name such as "[ ]" opens no section, and the pairs that follow are dropped
            // until the next valid header.
            if (filling == SECTION && !section.empty()) {
                Section& s = sections_[section];
                s.clear(); // a later section of the same name replaces the earlier one
                current = &s;
                filling = KEY;
            } else {
                // A ']' outside a header is kept as text.
                buffer().push_back(']');
            }
            continue;
        }
        buffer().push_back(static_cast<char>(c));
    }
    // A last line without a line end is not stored.
    return true;
}

// The pointer stays valid until that entry is erased or the cache is cleared.
const std::string* CCfgData::FindRaw(const std::string& section, const std::string& key) const
{
    auto s = sections_.find(section);
    if (s == sections_.end())
        return nullptr;
    auto k = s->second.find(key);
    if (k == s->second.end())
        return nullptr;
    return &k->second;
}

bool CCfgData::GetString(const std::string& section, const std::string& key, QString& out) const
{
    const std::string* raw = FindRaw(section, key);
    if (!raw)
        return false;
    out = GbkToUnicode(*raw);
    return true;
}

bool CCfgData::GetInt(const std::string& section, const std::string& key, int& out) const
{
    QString s;
    if (!GetString(section, key, s))
        return false;
    // The conversion is base 10: "42x" gives 42 and "x" gives 0.
    out = static_cast<int>(std::strtol(s.toStdString().c_str(), nullptr, 10));
    return true;
}

bool CCfgData::Get(const std::string& section, const std::string& key, QString& out, const QString& def) const
{
    if (GetString(section, key, out))
        return true;
    out = def;
    return false;
}

bool CCfgData::Set(const std::string& section, const char* key, const char* value)
{
    auto s = sections_.find(section);
    if (s == sections_.end()) {
        // For an unknown section, a removal does nothing and returns false, while a value creates
        // the section.
        if (!key || !value)
            return false;
        sections_[section][key] = value;
        return true;
    }
    // In an existing section the call returns true even when the key being removed was absent.
    if (!key)
        sections_.erase(s);
    else if (!value)
        s->second.erase(key);
    else
        s->second[key] = value;
    return true;
}

QString GbkToUnicode(const std::string& bytes)
{
    const std::string utf8 = GbkToUtf8(bytes, GbkFallback::ReplacePair);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string UnicodeToGbk(const QString& text)
{
    const QByteArray u = text.toUtf8();
    return Utf8ToGbk(std::string_view(u.constData(), static_cast<size_t>(u.size())));
}

// For example, with "a|b|c", n = 1 gives "b" and n = 2 gives empty, because "c" has no closing
// '|'.
QString DescriptorField(const QString& descriptor, int n)
{
    if (n < 0)
        return QString();
    qsizetype start = 0;
    for (int f = 0; f < n; ++f) {
        qsizetype bar = descriptor.indexOf(u'|', start);
        if (bar < 0)
            return QString();
        start = bar + 1;
    }
    qsizetype end = descriptor.indexOf(u'|', start);
    if (end < 0)
        return QString(); // a field needs its closing '|'
    return descriptor.mid(start, end - start);
}
