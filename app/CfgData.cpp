/*
 * Reads an INI-style file of raw bytes into named sections of key/value texts, decodes stored
 * values from GBK into QString, and converts text between GBK and UTF-8 through iconv. Load fills
 * sections_. FindRaw is the lookup under GetString, which GetInt and Get build on. Set edits only
 * the table in memory. The free helpers cut GBK bytes at a limit and pick '|'-closed fields out of
 * a descriptor.
 */
#include "app/CfgData.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iconv.h>
#include <iterator>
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

// Only space, tab, vertical tab and form feed are removed; CR and LF never get here because Load
// treats them as line ends.
std::string Trimmed(const std::string& s)
{
    size_t b = 0, e = s.size();
    auto blank = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; };
    while (b < e && blank(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && blank(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

} // namespace

// Returns false only when the file cannot be opened or read. Clear runs first, so a failed load
// leaves an empty table rather than the earlier content.
bool CCfgData::Load(const std::string& path)
{
    Clear();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // Binary mode keeps CR bytes, so CRLF gives two line ends; the second one finds an empty key
    // and stores nothing.
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return false;

    enum Buffer { KEY, VALUE, SECTION };
    std::string key, value, section;
    Buffer filling = KEY;
    // Null before the first valid header and while a header is being read, so lines outside a
    // section are dropped.
    Section* current = nullptr;
    auto buffer = [&]() -> std::string& {
        return filling == KEY ? key : filling == VALUE ? value : section;
    };

    const size_t n = data.size();
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = data[i];
        // A byte of 0x81 or above and the byte after it are copied even if the second is '=', ';',
        // a bracket or a line end, so they never split a key or a line.
        if (c >= 0x81) {
            // A double-byte character: both bytes are text, neither has a meaning.
            buffer().push_back(static_cast<char>(c));
            if (i + 1 < n)
                buffer().push_back(static_cast<char>(data[++i]));
            continue;
        }
        // Commits the trimmed pair when the key is non-empty and a section is open; a repeated key
        // keeps the later value, and "k=" stores an empty text.
        if (c == '\n' || c == '\r' || c == ';') {
            key = Trimmed(key);
            value = Trimmed(value);
            if (!key.empty() && current)
                (*current)[key] = value;
            key.clear();
            value.clear();
            filling = KEY;
            // The rest of the line after ';' is skipped, but the CR or LF stays for the next turn;
            // for "a=1;x", a is stored as "1" at the ';'.
            if (c == ';')
                while (i + 1 < n && data[i + 1] != '\r' && data[i + 1] != '\n')
                    ++i;
            continue;
        }
        if (c == '=') {
            filling = VALUE;
            // A second '=' on the same line empties the value again: "a=b=c" stores "c" under a.
            value.clear();
            continue;
        }
        if (c == '[') {
            key = Trimmed(key);
            value = Trimmed(value);
            // A header starts only when nothing but blanks came before it on the line; "a[1]=x"
            // keeps the brackets in the key.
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
            // A stray ']' in a key or value, or one that closes an empty name, is kept as text.
            if (filling == SECTION && !section.empty()) {
                Section& s = sections_[section];
                s.clear(); // a later section of the same name replaces the earlier one
                current = &s;
                filling = KEY;
            } else {
                buffer().push_back(']');
            }
            continue;
        }
        buffer().push_back(static_cast<char>(c));
    }
    // A last line without a line end is not stored.
    return true;
}

// The pointer leads into the stored table and stays valid only while that entry stays; Load, Clear
// or Set can remove it.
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
    // strtol reads leading digits only: "12abc" gives 12, and "abc" gives 0 while the call still
    // returns true.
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

// With a missing section, a null key or value returns false and creates nothing. With an existing
// section, a null key removes the whole section, and a null value removes the key.
bool CCfgData::Set(const std::string& section, const char* key, const char* value)
{
    auto s = sections_.find(section);
    if (s == sections_.end()) {
        if (!key || !value)
            return false;
        sections_[section][key] = value;
        return true;
    }
    if (!key)
        sections_.erase(s);
    else if (!value)
        s->second.erase(key);
    else
        s->second[key] = value;
    return true;
}

namespace {

std::string Convert(const std::string& in, const char* to, const char* from)
{
    iconv_t cd = iconv_open(to, from);
    // When no converter exists for the pair, the input bytes come back unchanged.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return in;
    std::string out;
    out.resize(in.size() * 4 + 8);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    while (srcLeft > 0) {
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        if (r != static_cast<size_t>(-1))
            break;
        // Each undecodable or cut byte is skipped and written as '?'. Any other iconv error ends
        // the loop with what was converted so far.
        if (errno == EILSEQ || errno == EINVAL) {
            // An unmappable or cut sequence: show a replacement and go on.
            ++src;
            --srcLeft;
            if (dstLeft >= 1) {
                *dst++ = '?';
                --dstLeft;
            }
            continue;
        }
        break;
    }
    out.resize(out.size() - dstLeft);
    iconv_close(cd);
    return out;
}

} // namespace

QString GbkToUnicode(const std::string& bytes)
{
    bool ascii = true;
    for (unsigned char c : bytes)
        if (c >= 0x80) {
            ascii = false;
            break;
        }
    // Bytes all below 0x80 read the same as Latin-1 and ASCII, so iconv is skipped.
    if (ascii)
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    std::string utf8 = Convert(bytes, "UTF-8", "GBK");
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string UnicodeToGbk(const QString& text)
{
    QByteArray u = text.toUtf8();
    return Convert(std::string(u.constData(), static_cast<size_t>(u.size())), "GBK", "UTF-8");
}

// Returns the longest prefix of at most maxBytes that does not split a pair: for "A", 0xB0, 0xA1,
// "B" with maxBytes 2, the pair does not fit after "A", so "A" is returned.
std::string CutGbk(const std::string& bytes, size_t maxBytes)
{
    if (bytes.size() <= maxBytes)
        return bytes;
    size_t i = 0;
    while (i < maxBytes) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        size_t len = c >= 0x81 ? 2 : 1;
        if (i + len > maxBytes)
            break;
        i += len;
    }
    return bytes.substr(0, i);
}

// Field n lies between the n-th '|' and the next one: for "a|b|c", n 1 gives "b", but n 2 gives an
// empty text because "c" has no closing '|'.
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
