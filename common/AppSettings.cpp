/*
 * Holds the program's path, language and time-out globals and sends every string read and write of
 * softset.ini and of the two catalogue files through one place. SetProgramFolder has to run before
 * any read, since every path is built from g_basePath. ChooseEventCatalogue may then switch the
 * event path, and LoadSettings reads the language and the time-out. ReadIniString serves a
 * catalogue from its cache once the loader has flagged it loaded, and otherwise reads the file
 * through the platform profile call. Catalogue text is converted from code page 936, and
 * softset.ini is taken as UTF-8. Writes update a loaded cache and the file together, so later
 * cached reads agree with the file.
 */
#include "common/AppSettings.h"

#include "platform/Language.h"
#include "platform/ProfileFile.h"

#include <QFile>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

QString g_basePath;
QString g_softsetPath;
QString g_deviceTypePath;
QString g_resourceEventPath;
std::atomic<int> g_chineseUi{0};
std::atomic<int> g_comTimeout{settings::COMTIMEOUT_DEFAULT};

namespace settings {
namespace {

// The path in the file system's byte encoding, which the platform profile calls take.
std::string Local(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// The UTF-8 text of s cut to at most maxBytes bytes, never inside a character.
QByteArray CutUtf8(const QString& s, int maxBytes)
{
    const QByteArray u = s.toUtf8();
    // A negative maxBytes counts as 0 and gives an empty result.
    const std::string cut = ::CutUtf8(std::string_view(u.constData(), static_cast<size_t>(u.size())),
                                      static_cast<size_t>(maxBytes < 0 ? 0 : maxBytes));
    return QByteArray(cut.data(), static_cast<qsizetype>(cut.size()));
}

// bytes without an unfinished UTF-8 sequence at their end (a cut by the buffer size).
QByteArray CutUtf8Bytes(const std::string& bytes)
{
    const std::string whole = DropUnfinishedUtf8(bytes);
    return QByteArray(whole.data(), static_cast<qsizetype>(whole.size()));
}

} // namespace

CatalogueCaches& Catalogues()
{
    // A function-local static, built on first use and shared by the readers, the writers, the
    // loader and the test reset.
    static CatalogueCaches caches;
    return caches;
}

void SetProgramFolder(const QString& currentDirectory)
{
    // For example, "/home/u" becomes "/home/u/". An empty name, or one of 256 characters or more,
    // gives "./", which keeps the three paths relative to the working directory.
    g_basePath = currentDirectory.isEmpty() || currentDirectory.size() >= 256 ? QStringLiteral("./")
                                                                              : currentDirectory + QLatin1Char('/');
    g_softsetPath = g_basePath + QStringLiteral("softset.ini");
    g_deviceTypePath = g_basePath + QStringLiteral("DeviceType.ini");
    // This is the English catalogue until ChooseEventCatalogue runs, so that call must come after
    // this one.
    g_resourceEventPath = g_basePath + QStringLiteral("ResourceEvent-En.ini");
}

void ChooseEventCatalogue(bool chinese)
{
    // Only true changes the path; false leaves whichever event path is already set.
    if (chinese)
        g_resourceEventPath = g_basePath + QStringLiteral("ResourceEvent.ini");
}

void LoadSettings()
{
    // The default is stored first, so a missing, non-numeric or out-of-range COMTIMEOUT leaves the
    // default and not an earlier value.
    g_comTimeout = COMTIMEOUT_DEFAULT;
    QString language;
    ReadIniString(SECTION_SOFTWARE, "LANGUAGE", "0", language, 128, g_softsetPath);
    // Only the exact text "1" selects Chinese; any other text, including the default "0" for a
    // missing key, gives English.
    g_chineseUi = language == QLatin1String("1") ? 1 : 0;
    platform::SetChineseTranslator(g_chineseUi != 0);

    QString timeout;
    ReadIniString(SECTION_SOFTWARE, "COMTIMEOUT", "1500", timeout, 128, g_softsetPath);
    int value = DecimalValue(timeout.toStdString());
    // A value outside COMTIMEOUT_MIN..COMTIMEOUT_MAX (both bounds accepted) is ignored.
    if (value >= COMTIMEOUT_MIN && value <= COMTIMEOUT_MAX)
        g_comTimeout = value;
}

int ReplyTimeout()
{
    // The atomic is read on each call, so a later LoadSettings changes the waits that follow it.
    return g_comTimeout.load();
}

int TwoReplyTimeouts()
{
    // For example, T = 1500 gives 3000.
    return 2 * g_comTimeout.load();
}

bool IsCataloguePath(const QString& path)
{
    // This is an exact text comparison, so a differently spelled path to the same file is treated
    // as not a catalogue and is read as UTF-8.
    return path == g_deviceTypePath || path == g_resourceEventPath;
}

int ReadIniString(const char* section, const char* key, const char* def, QString& out, int size,
                  const QString& path)
{
    // A default is the program's own text (UTF-8); what a catalogue holds is code page 936.
    const char* d = def ? def : "";
    // A non-positive size empties out, returns 0 and touches no file.
    if (size <= 0) {
        out.clear();
        return 0;
    }
    // One byte is kept back for the terminating zero; for example, size 256 leaves 255 value
    // bytes.
    const size_t limit = static_cast<size_t>(size - 1);
    CatalogueCaches& caches = Catalogues();
    const CCfgData* cache = nullptr;
    // The cache is used only after the loader has set its flag; before that the file itself is
    // read.
    if (path == g_deviceTypePath && caches.deviceTypeLoaded)
        cache = &caches.deviceType;
    else if (path == g_resourceEventPath && caches.eventsLoaded)
        cache = &caches.events;
    if (cache) {
        // A null section or key finds nothing in the cache, so the default is used.
        const std::string* raw = section && key ? cache->FindRaw(section, key) : nullptr;
        if (!raw) {
            // The default is UTF-8 and is cut by UTF-8 bytes. From the cache a missing key returns
            // 0, while the file path returns the default's length.
            out = QString::fromUtf8(CutUtf8(QString::fromUtf8(d), static_cast<int>(limit)));
            return 0;
        }
        // The value is cut by the file's bytes without splitting a double-byte pair, and the count
        // returned is those bytes, not the length of the converted text.
        std::string cut = CutGbk(*raw, limit);
        out = GbkToUnicode(cut);
        return static_cast<int>(cut.size());
    }

    std::vector<char> buffer(static_cast<size_t>(size), '\0');
    int n = platform::GetPrivateProfileString(section, key, d, buffer.data(), size, Local(path));
    // A negative count from the profile call gives empty text.
    std::string bytes(buffer.data(), static_cast<size_t>(n < 0 ? 0 : n));
    if (!IsCataloguePath(path)) {
        // softset.ini is UTF-8: a cut never leaves half a character behind.
        out = QString::fromUtf8(CutUtf8Bytes(bytes));
        return n;
    }
    // A catalogue not loaded yet, read from the file. When the text could be the default,
    // ask again with another default to tell a missing key from a value equal to it.
    bool fromDefault = false;
    // The profile read hands the default on with its blanks trimmed.
    const std::string all(d);
    const size_t first = all.find_first_not_of(" \t");
    const std::string defaultText =
        first == std::string::npos ? std::string() : all.substr(first, all.find_last_not_of(" \t") - first + 1);
    bool asciiDefault = true;
    // An ASCII default reads the same in UTF-8 and in code page 936, so only a non-ASCII default
    // needs the second read.
    for (unsigned char c : defaultText)
        asciiDefault = asciiDefault && c < 0x80;
    // The trimmed default is cut to limit bytes, just as the first read would have cut it.
    if (!asciiDefault && bytes == defaultText.substr(0, limit)) {
        // The probe is a one-byte default that differs from def's first byte. If the second read
        // returns exactly that byte, the key is missing and bytes held the UTF-8 default.
        const char* probe = d[0] == '\x01' ? "\x02" : "\x01";
        char check[4] = {};
        int m = platform::GetPrivateProfileString(section, key, probe, check, sizeof check, Local(path));
        fromDefault = m == 1 && check[0] == probe[0];
    }
    if (fromDefault)
        out = QString::fromUtf8(CutUtf8Bytes(bytes));
    else
        out = GbkToUnicode(CutGbk(bytes, limit));
    // This is the profile call's count, not the length after the UTF-8 cut.
    return n;
}

int ReadIniString(const char* section, const char* key, const char* def, char* buffer, int size,
                  const QString& path)
{
    // A null buffer or a non-positive size writes nothing and returns 0.
    if (!buffer || size <= 0)
        return 0;
    QString text;
    int n = ReadIniString(section, key, def, text, size, path);
    // Converted text can need more UTF-8 bytes than it had code page 936 bytes, so it is cut again
    // to size - 1 bytes.
    QByteArray u = CutUtf8(text, size - 1);
    std::memcpy(buffer, u.constData(), static_cast<size_t>(u.size()));
    // Because u.size() is at most size - 1, the terminator always fits.
    buffer[u.size()] = '\0';
    return n;
}

void WriteIniString(const char* section, const char* key, const char* value, const QString& path)
{
    // value is the program's text (UTF-8); a catalogue keeps code page 936.
    std::string stored;
    const char* v = value;
    // Only a non-null value is converted; a null value passes through unchanged, so key removal
    // still works.
    if (value && IsCataloguePath(path)) {
        stored = UnicodeToGbk(QString::fromUtf8(value));
        v = stored.c_str();
    }
    CatalogueCaches& caches = Catalogues();
    // A loaded cache receives the same bytes as the file, so cached reads match what is written.
    if (path == g_deviceTypePath && caches.deviceTypeLoaded)
        caches.deviceType.Set(section ? section : "", key, v);
    else if (path == g_resourceEventPath && caches.eventsLoaded)
        caches.events.Set(section ? section : "", key, v);
    // The file is written whether or not a cache was updated.
    platform::WritePrivateProfileString(section, key, v, Local(path));
}

void WriteIniString(const char* section, const char* key, const QString& value, const QString& path)
{
    // The constData of an empty QByteArray is not null, so an empty text stores an empty value
    // rather than removing the key.
    QByteArray v = value.toUtf8();
    WriteIniString(section, key, v.constData(), path);
}

QString ReadSetting(const char* key, const char* def)
{
    QString out;
    // Without def, the key's general default from DefaultOf is used.
    std::string fallback(def ? std::string(def) : std::string(DefaultOf(key)));
    // The 256-byte buffer gives at most 255 bytes of text.
    ReadIniString(SECTION_SOFTWARE, key, fallback.c_str(), out, 256, g_softsetPath);
    return out;
}

int ReadSettingInt(const char* key, int def)
{
    // A missing key yields def as text, which then goes through DecimalValue like any stored
    // value.
    QString s = ReadSetting(key, std::to_string(def).c_str());
    return DecimalValue(s.toStdString());
}

void WriteSetting(const char* key, const char* value)
{
    WriteIniString(SECTION_SOFTWARE, key, value, g_softsetPath);
}

std::string ReadLinkSetting(const char* key, const char* def)
{
    QString out;
    ReadIniString(SECTION_SOFTWARE, key, def, out, 256, g_softsetPath);
    return out.toStdString();
}

int ReadLinkSettingNumber(const char* key, const char* def)
{
    // For example, "12abc" gives 12 and "abc" gives 0.
    return std::atoi(ReadLinkSetting(key, def).c_str());
}

// ---------------------------------------------------------------------------------------
// Tests

ScopedSettingsReset::ScopedSettingsReset()
    : basePath_(g_basePath),
      softsetPath_(g_softsetPath),
      deviceTypePath_(g_deviceTypePath),
      resourceEventPath_(g_resourceEventPath),
      chineseUi_(g_chineseUi),
      comTimeout_(g_comTimeout),
      deviceType_(Catalogues().deviceType),
      events_(Catalogues().events),
      deviceTypeLoaded_(Catalogues().deviceTypeLoaded),
      eventsLoaded_(Catalogues().eventsLoaded),
      loadFailed_(Catalogues().loadFailed)
{
}

// The caches are copied back while their flags are 0, and only then are the flags restored.
ScopedSettingsReset::~ScopedSettingsReset()
{
    g_basePath = basePath_;
    g_softsetPath = softsetPath_;
    g_deviceTypePath = deviceTypePath_;
    g_resourceEventPath = resourceEventPath_;
    g_chineseUi = chineseUi_;
    g_comTimeout = comTimeout_;
    CatalogueCaches& caches = Catalogues();
    // Not loaded while the contents change, so no reader takes a half-restored cache.
    caches.deviceTypeLoaded = 0;
    caches.eventsLoaded = 0;
    caches.deviceType = deviceType_;
    caches.events = events_;
    caches.deviceTypeLoaded = deviceTypeLoaded_;
    caches.eventsLoaded = eventsLoaded_;
    caches.loadFailed = loadFailed_;
}

void ScopedSettingsReset::ClearCatalogues()
{
    CatalogueCaches& caches = Catalogues();
    // The flags drop to 0 before the contents are cleared, in the same order as the destructor, so
    // no cached read meets a cache that is being emptied.
    caches.deviceTypeLoaded = 0;
    caches.eventsLoaded = 0;
    caches.loadFailed = 0;
    caches.deviceType.Clear();
    caches.events.Clear();
}

} // namespace settings
