/*
 * Reads and writes INI-style profile files: each call parses the whole file into Lines under one
 * process-wide recursive mutex, then either searches them or edits the list and writes it back.
 * Lines keep their raw text, so comments, blank lines and unparsed lines survive a write unchanged
 * and only the touched entry or section is rebuilt. Section and key names match without regard to
 * case. Every write goes through WriteFileAtomically, which renames a synced temporary file over
 * the target.
 */
#include "platform/ProfileFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <sstream>
#include <strings.h>
#include <unistd.h>

namespace platform {
namespace {

std::recursive_mutex& ProfileMutex()
{
    static std::recursive_mutex m;
    return m;
}

std::string Trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    // Trailing carriage returns are dropped as well, but leading ones are not.
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r'))
        --e;
    return s.substr(b, e - b);
}

bool SameName(const std::string& a, const std::string& b)
{
    // Equal lengths are checked first, so the case-insensitive compare covers both whole names.
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// One line of the file as it stands, with what it means.
struct Line {
    // Other holds blank lines, comments and anything unparsed; only Section and Entry lines take
    // part in lookups.
    enum Kind { Other, Section, Entry } kind = Other;
    std::string text;  // raw, without line end
    std::string name;  // section or key name, trimmed
    std::string value; // entry value, trimmed
};

struct Parsed {
    std::vector<Line> lines;
    // Lines are written back with this ending, so a new or empty file gets CRLF.
    std::string eol = "\r\n";
    bool exists = false;
};

Parsed Parse(const std::string& path)
{
    Parsed p;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return p;
    p.exists = true;
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string data = ss.str();
    // LF only when the file has line feeds but no CRLF pair; a file that mixes both is rewritten
    // with CRLF throughout.
    if (data.find("\r\n") == std::string::npos && data.find('\n') != std::string::npos)
        p.eol = "\n";
    size_t pos = 0;
    // A final line without a line end is still read, and a trailing line end adds no empty line.
    while (pos < data.size()) {
        size_t nl = data.find('\n', pos);
        std::string raw = data.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? data.size() : nl + 1;
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        Line l;
        l.text = raw;
        std::string t = Trim(raw);
        if (!t.empty() && t.front() == '[') {
            // Text after the closing bracket is ignored; a line starting with '[' but lacking ']'
            // stays Other.
            size_t close = t.find(']');
            if (close != std::string::npos) {
                l.kind = Line::Section;
                l.name = Trim(t.substr(1, close - 1));
            }
        } else if (!t.empty()) {
            // Splits at the first '=', so "a = b=c" gives key "a" and value "b=c"; a line without
            // '=' stays Other.
            size_t eq = t.find('=');
            if (eq != std::string::npos) {
                l.kind = Line::Entry;
                l.name = Trim(t.substr(0, eq));
                l.value = Trim(t.substr(eq + 1));
            }
        }
        p.lines.push_back(std::move(l));
    }
    return p;
}

std::string Unquote(const std::string& v)
{
    // Strips one pair of matching quotes only: 'x' and "x" both give x, while a lone quote or a
    // mismatched pair stays as it is.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

bool FindValue(const Parsed& p, const std::string& section, const std::string& key, std::string& out)
{
    // in is reset at every header, so the keys of every section bearing the name are searched in
    // file order and the first match wins.
    bool in = false;
    for (const Line& l : p.lines) {
        if (l.kind == Line::Section)
            in = SameName(l.name, section);
        else if (in && l.kind == Line::Entry && SameName(l.name, key)) {
            out = Unquote(l.value);
            return true;
        }
    }
    return false;
}

bool WriteAtomically(const std::string& path, const Parsed& p)
{
    std::string out;
    for (size_t i = 0; i < p.lines.size(); ++i) {
        // Every line, the last included, gets the line end.
        out += p.lines[i].text;
        out += p.eol;
    }
    return WriteFileAtomically(path, out);
}

} // namespace

int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                            char* buffer, int size, const std::string& path)
{
    // Without a buffer of at least one byte nothing can be written, so 0 is returned and the
    // buffer is left untouched.
    if (!buffer || size <= 0)
        return 0;
    std::string value;
    bool found = false;
    // A null section or key reads nothing and yields the default.
    if (section && key) {
        std::lock_guard<std::recursive_mutex> lock(ProfileMutex());
        found = FindValue(Parse(path), section, key, value);
    }
    if (!found)
        value = Trim(defaultValue ? defaultValue : "");
    // Truncates to size - 1 bytes and always terminates: the value "hello" with size 4 gives "hel"
    // and returns 3.
    size_t n = std::min(value.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const std::string& path)
{
    if (!section)
        return false;
    std::lock_guard<std::recursive_mutex> lock(ProfileMutex());
    Parsed p = Parse(path);
    const std::string sec = section;
    // Locate the section: its header line and the end of its block.
    size_t head = std::string::npos, end = p.lines.size();
    // Only the first section of that name is found; end is the next header after it or the end of
    // the file, so the block includes its trailing blank lines and comments.
    for (size_t i = 0; i < p.lines.size(); ++i) {
        if (p.lines[i].kind != Line::Section)
            continue;
        if (head != std::string::npos) {
            end = i;
            break;
        }
        if (SameName(p.lines[i].name, sec))
            head = i;
    }
    // A null key deletes the section's header and its whole block; an absent section needs no
    // write and counts as success.
    if (!key) {
        if (head == std::string::npos)
            return true;
        p.lines.erase(p.lines.begin() + static_cast<long>(head), p.lines.begin() + static_cast<long>(end));
        return WriteAtomically(path, p);
    }
    size_t at = std::string::npos;
    if (head != std::string::npos) {
        for (size_t i = head + 1; i < end; ++i)
            if (p.lines[i].kind == Line::Entry && SameName(p.lines[i].name, key)) {
                at = i;
                break;
            }
    }
    // A null value deletes the first entry of that key in the section; an absent entry needs no
    // write.
    if (!value) {
        if (at == std::string::npos)
            return true;
        p.lines.erase(p.lines.begin() + static_cast<long>(at));
        return WriteAtomically(path, p);
    }
    Line entry;
    entry.kind = Line::Entry;
    entry.name = key;
    entry.value = value;
    // The entry is rebuilt as key=value, so the former spacing and quotes of a replaced line are
    // lost.
    entry.text = std::string(key) + "=" + value;
    if (at != std::string::npos) {
        p.lines[at] = entry;
    } else if (head != std::string::npos) {
        // After the last entry of the section, before blank lines that separate it.
        size_t pos = end;
        // Example: [S], a=1, a blank line, [T] gives end 3; pos backs over the blank to 2, and the
        // entry goes in right after a=1.
        while (pos > head + 1 && Trim(p.lines[pos - 1].text).empty())
            --pos;
        p.lines.insert(p.lines.begin() + static_cast<long>(pos), entry);
    } else {
        // With no such section a new header and the entry are appended at the end of the file,
        // with no blank line before them.
        Line header;
        header.kind = Line::Section;
        header.name = sec;
        header.text = "[" + sec + "]";
        p.lines.push_back(header);
        p.lines.push_back(entry);
    }
    return WriteAtomically(path, p);
}

std::string ReadProfileString(const std::string& section, const std::string& key,
                              const std::string& defaultValue, const std::string& path)
{
    std::lock_guard<std::recursive_mutex> lock(ProfileMutex());
    std::string value;
    if (FindValue(Parse(path), section, key, value))
        return value;
    // Only the default is trimmed here; a found value was already trimmed by Parse and unquoted by
    // FindValue.
    return Trim(defaultValue);
}

int ReadProfileInt(const std::string& section, const std::string& key, int defaultValue,
                   const std::string& path)
{
    // An empty default makes a missing key and an empty value alike return defaultValue.
    std::string v = ReadProfileString(section, key, std::string(), path);
    if (v.empty())
        return defaultValue;
    // strtol reads the leading digits: "12abc" gives 12, and text with no number gives 0, not the
    // default.
    return static_cast<int>(std::strtol(v.c_str(), nullptr, 10));
}

bool WriteProfileString(const std::string& section, const std::optional<std::string>& key,
                        const std::optional<std::string>& value, const std::string& path)
{
    // nullopt becomes a null pointer, which selects deleting the section or the entry.
    return WritePrivateProfileString(section.c_str(), key ? key->c_str() : nullptr,
                                     value ? value->c_str() : nullptr, path);
}

bool WriteFileAtomically(const std::string& path, const std::string& data, unsigned mode)
{
    // The temporary lies beside the target, so rename stays on one filesystem, and the process id
    // keeps two processes from sharing a name.
    const std::string tmp = path + ".tmp" + std::to_string(::getpid());
    ::unlink(tmp.c_str());
    // O_EXCL fails if the name exists, which the unlink of any leftover just above prevents for a
    // stale file.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < data.size()) {
        // write may write less than asked or be interrupted; the loop resumes at done and retries
        // on EINTR.
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // fsync before rename puts the new content on disk before it takes the target's name; a failed
    // fsync or close also aborts and leaves the original file as it was.
    bool ok = ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    // rename replaces the target in one step, so readers see either the old file or the new one.
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

bool SyncFile(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Syncing the folder makes a rename inside it durable; failures to open or sync are ignored.
void SyncFolder(const std::string& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Every key of every section bearing that name, in file order, duplicates included.
std::vector<std::string> ReadProfileKeys(const std::string& section, const std::string& path)
{
    std::lock_guard<std::recursive_mutex> lock(ProfileMutex());
    std::vector<std::string> keys;
    bool in = false;
    for (const Line& l : Parse(path).lines) {
        if (l.kind == Line::Section)
            in = SameName(l.name, section);
        else if (in && l.kind == Line::Entry)
            keys.push_back(l.name);
    }
    return keys;
}

} // namespace platform
