#include "app/LightingApp.h"
#include "link/model/LivenessSweep.h"

#include "common/Settings.h"
#include "app/commands/DocTemplate.h"
#include "app/commands/TestSeam.h"
#include "common/db/Database.h"
#include "app/mainframe/MainFrame.h"
#include "app/output/OutputWnd.h"
#include "platform/Dispatcher.h"
#include "platform/Language.h"
#include "platform/MessageBox.h"
#include "platform/ProfileFile.h"
#include "platform/WindowLookup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <cstdlib>
#include <cstring>

CLightingApp theApp;

QString g_softsetPath;
QString g_deviceTypePath;
QString g_resourceEventPath;
std::atomic<int> g_chineseUi{0};
std::atomic<int> g_comTimeout{settings::COMTIMEOUT_DEFAULT};
CMainFrame* g_mainFrame = nullptr;
platform::WorkerPtr g_iniLoaderThread;

namespace {

std::string Local(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// The UTF-8 text of s cut to at most maxBytes bytes, never inside a character.
QByteArray CutUtf8(const QString& s, int maxBytes)
{
    QByteArray u = s.toUtf8();
    if (u.size() <= maxBytes)
        return u;
    int n = maxBytes;
    while (n > 0 && (static_cast<unsigned char>(u[n]) & 0xC0) == 0x80)
        --n;
    return u.left(n);
}

// bytes without an unfinished UTF-8 sequence at their end (a cut by the buffer size).
QByteArray CutUtf8Bytes(const std::string& bytes)
{
    size_t n = bytes.size();
    size_t lead = n;
    while (lead > 0 && (static_cast<unsigned char>(bytes[lead - 1]) & 0xC0) == 0x80 && n - lead < 3)
        --lead;
    if (lead > 0) {
        unsigned char c = static_cast<unsigned char>(bytes[lead - 1]);
        size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (c >= 0x80 && n - (lead - 1) < need)
            n = lead - 1;
    }
    return QByteArray(bytes.data(), static_cast<qsizetype>(n));
}

} // namespace

CLightingApp::CLightingApp() = default;

void CLightingApp::LoadSettings()
{
    g_comTimeout = settings::COMTIMEOUT_DEFAULT;
    QString language;
    ReadIniString(settings::SECTION_SOFTWARE, "LANGUAGE", "0", language, 128, g_softsetPath);
    g_chineseUi = language == QLatin1String("1") ? 1 : 0;
    platform::SetChineseTranslator(g_chineseUi != 0);

    QString timeout;
    ReadIniString(settings::SECTION_SOFTWARE, "COMTIMEOUT", "1500", timeout, 128, g_softsetPath);
    int value = settings::DecimalValue(timeout.toStdString());
    if (value >= settings::COMTIMEOUT_MIN && value <= settings::COMTIMEOUT_MAX)
        g_comTimeout = value;
}

StartResult CLightingApp::StartCatalogues()
{
    // Paths from the program folder, which is the current directory.
    QString cwd = QDir::currentPath();
    basePath = cwd.isEmpty() || cwd.size() >= 256 ? QStringLiteral("./") : cwd + QLatin1Char('/');
    g_softsetPath = basePath + QStringLiteral("softset.ini");
    g_deviceTypePath = basePath + QStringLiteral("DeviceType.ini");
    g_resourceEventPath = basePath + QStringLiteral("ResourceEvent-En.ini");

    // A loader of an earlier start (only in tests) must not fill the caches any more.
    if (g_iniLoaderThread) {
        g_iniLoaderThread->Join(-1);
        g_iniLoaderThread.reset();
    }
    deviceTypeCacheLoaded = 0;
    eventCacheLoaded = 0;
    catalogueLoadFailed = 0;

    // The language and the reply time-out from softset.ini; Chinese texts take the Chinese
    // event catalogue.
    LoadSettings();
    if (g_chineseUi)
        g_resourceEventPath = basePath + QStringLiteral("ResourceEvent.ini");

    // Both catalogues must be there, and readable.
    auto unusable = [](const QString& path) {
        QFileInfo fi(path);
        return !fi.exists() || !fi.isFile() || !fi.isReadable();
    };
    if (unusable(g_deviceTypePath)) {
        platform::ShowMessageBox(tr("Missing files, failure!"));
        return StartResult::ExitProcess;
    }
    if (unusable(g_resourceEventPath)) {
        platform::ShowMessageBox(tr("Project data loss or damage, open failed!"));
        return StartResult::ExitProcess;
    }

    // The loader fills both caches while the start goes on.
    const std::string deviceTypePath = Local(g_deviceTypePath);
    const std::string eventPath = Local(g_resourceEventPath);
    auto loader = platform::WorkerThread::Create(
        [this, deviceTypePath, eventPath](platform::WorkerThread&) {
            if (!deviceTypeCache.Load(deviceTypePath)) {
                catalogueLoadFailed = 1;
                return;
            }
            deviceTypeCacheLoaded = 1;
            if (!eventCache.Load(eventPath)) {
                catalogueLoadFailed = 2;
                return;
            }
            eventCacheLoaded = 1;
        },
        "IniCacheLoader", platform::ThreadPriority::TimeCritical);
    g_iniLoaderThread = loader;
    loader->Start();
    return StartResult::Continue;
}

StartResult CLightingApp::WaitForCatalogues()
{
    while (!(deviceTypeCacheLoaded && eventCacheLoaded)) {
        if (catalogueLoadFailed) {
            platform::ShowMessageBox(catalogueLoadFailed == 1 ? tr("Missing files, failure!")
                                                              : tr("Project data loss or damage, open failed!"));
            return StartResult::ExitProcess;
        }
        QThread::msleep(100);
    }
    if (g_iniLoaderThread && g_iniLoaderThread->IsFinished())
        g_iniLoaderThread.reset();
    return StartResult::Continue;
}

bool CLightingApp::IsCataloguePath(const QString& path)
{
    return path == g_deviceTypePath || path == g_resourceEventPath;
}

int CLightingApp::ReadIniString(const char* section, const char* key, const char* def, QString& out,
                                int size, const QString& path)
{
    // A default is the program's own text (UTF-8); what a catalogue holds is code page 936.
    const char* d = def ? def : "";
    if (size <= 0) {
        out.clear();
        return 0;
    }
    const size_t limit = static_cast<size_t>(size - 1);
    const CCfgData* cache = nullptr;
    if (path == g_deviceTypePath && deviceTypeCacheLoaded)
        cache = &deviceTypeCache;
    else if (path == g_resourceEventPath && eventCacheLoaded)
        cache = &eventCache;
    if (cache) {
        const std::string* raw = section && key ? cache->FindRaw(section, key) : nullptr;
        if (!raw) {
            out = QString::fromUtf8(CutUtf8(QString::fromUtf8(d), static_cast<int>(limit)));
            return 0;
        }
        std::string cut = CutGbk(*raw, limit);
        out = GbkToUnicode(cut);
        return static_cast<int>(cut.size());
    }

    std::vector<char> buffer(static_cast<size_t>(size), '\0');
    int n = platform::GetPrivateProfileString(section, key, d, buffer.data(), size, Local(path));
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
    for (unsigned char c : defaultText)
        asciiDefault = asciiDefault && c < 0x80;
    if (!asciiDefault && bytes == defaultText.substr(0, limit)) {
        const char* probe = d[0] == '\x01' ? "\x02" : "\x01";
        char check[4] = {};
        int m = platform::GetPrivateProfileString(section, key, probe, check, sizeof check, Local(path));
        fromDefault = m == 1 && check[0] == probe[0];
    }
    if (fromDefault)
        out = QString::fromUtf8(CutUtf8Bytes(bytes));
    else
        out = GbkToUnicode(CutGbk(bytes, limit));
    return n;
}

int CLightingApp::ReadIniString(const char* section, const char* key, const char* def, char* buffer,
                                int size, const QString& path)
{
    if (!buffer || size <= 0)
        return 0;
    QString text;
    int n = ReadIniString(section, key, def, text, size, path);
    QByteArray u = CutUtf8(text, size - 1);
    std::memcpy(buffer, u.constData(), static_cast<size_t>(u.size()));
    buffer[u.size()] = '\0';
    return n;
}

void CLightingApp::WriteIniString(const char* section, const char* key, const char* value, const QString& path)
{
    // value is the program's text (UTF-8); a catalogue keeps code page 936.
    std::string stored;
    const char* v = value;
    if (value && IsCataloguePath(path)) {
        stored = UnicodeToGbk(QString::fromUtf8(value));
        v = stored.c_str();
    }
    if (path == g_deviceTypePath && deviceTypeCacheLoaded)
        deviceTypeCache.Set(section ? section : "", key, v);
    else if (path == g_resourceEventPath && eventCacheLoaded)
        eventCache.Set(section ? section : "", key, v);
    platform::WritePrivateProfileString(section, key, v, Local(path));
}

void CLightingApp::WriteIniString(const char* section, const char* key, const QString& value, const QString& path)
{
    QByteArray v = value.toUtf8();
    WriteIniString(section, key, v.constData(), path);
}

QString CLightingApp::ReadSetting(const char* key, const char* def)
{
    QString out;
    std::string fallback(def ? std::string(def) : std::string(settings::DefaultOf(key)));
    ReadIniString(settings::SECTION_SOFTWARE, key, fallback.c_str(), out, 256, g_softsetPath);
    return out;
}

int CLightingApp::ReadSettingInt(const char* key, int def)
{
    QString s = ReadSetting(key, std::to_string(def).c_str());
    return settings::DecimalValue(s.toStdString());
}

void CLightingApp::WriteSetting(const char* key, const char* value)
{
    WriteIniString(settings::SECTION_SOFTWARE, key, value, g_softsetPath);
}

void CLightingApp::StopWorkerThreads()
{
    if (g_iniLoaderThread) {
        if (g_iniLoaderThread->IsActive())
            platform::WaitForThreadEnd(g_iniLoaderThread, 2 * g_comTimeout);
        g_iniLoaderThread.reset();
    }
    StopLivenessSweep(2 * g_comTimeout);
}

bool CLightingApp::InitInstance()
{
    StartResult r = StartUp();
    if (r == StartResult::ExitProcess) {
        // A loader still running ends before the statics it uses go away.
        StopWorkerThreads();
        std::exit(0);
    }
    return r == StartResult::Continue;
}

int CLightingApp::ExitInstance()
{
    StopWorkerThreads();
    // The database connection.
    if (g_connection.IsOpen())
        g_connection.Close();
    // Brivane, when it runs, is asked to close.
    CloseCompanion();
    // The document templates and the document they made.
    ReleaseDocTemplates();
    return 0;
}

void CLightingApp::CloseCompanion()
{
    // The window lookup blocks its caller; it runs on a worker while this thread keeps
    // serving its events (a window of this process may be the one that answers).
    auto closer = platform::WorkerThread::Create(
        [](platform::WorkerThread&) {
            if (platform::FindWindowByCaption(QLatin1String(COMPANION_CAPTION)))
                platform::CloseWindow(QLatin1String(COMPANION_CAPTION));
        },
        "CloseCompanion");
    closer->Start();
    platform::WaitForThreadEnd(closer, COMPANION_CLOSE_WAIT_MS);
}

int RunOvelta(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Ovelta"));
    platform::InitDispatcher();
    InstallTestSeam();
    const StartResult r = theApp.StartUp();
    if (r == StartResult::ExitProcess) {
        // Ended at once with code 0 (the process exit releases the database).
        theApp.StopWorkerThreads();
        return 0;
    }
    if (r == StartResult::Fail)
        return theApp.ExitInstance();
    int code = app.exec();
    platform::BeginShutdown();
    theApp.ExitInstance();
    return code;
}
