#include "app/LightingApp.h"

#include "app/Settings.h"
#include "platform/Dispatcher.h"
#include "platform/Language.h"
#include "platform/MessageBox.h"
#include "platform/ProfileFile.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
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
    int value = std::atoi(timeout.toLatin1().constData());
    if (value >= settings::COMTIMEOUT_MIN && value <= settings::COMTIMEOUT_MAX)
        g_comTimeout = value;
}

StartResult CLightingApp::StartCatalogues()
{
    // 1. Paths from the program folder, which is the current directory.
    QString cwd = QDir::currentPath();
    basePath = cwd.isEmpty() || cwd.size() >= 256 ? QStringLiteral("./") : cwd + QLatin1Char('/');
    g_softsetPath = basePath + QStringLiteral("softset.ini");
    g_deviceTypePath = basePath + QStringLiteral("DeviceType.ini");
    g_resourceEventPath = basePath + QStringLiteral("ResourceEvent-En.ini");

    // 2.
    deviceTypeCacheLoaded = 0;
    eventCacheLoaded = 0;
    catalogueLoadFailed = 0;

    // 3.
    LoadSettings();
    if (g_chineseUi)
        g_resourceEventPath = basePath + QStringLiteral("ResourceEvent.ini");

    // 4. Both catalogues must be there, and readable.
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

    // 5. The loader fills both caches while the start goes on.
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

int CLightingApp::ReadIniString(const char* section, const char* key, const char* def, QString& out,
                                int size, const QString& path)
{
    const char* d = def ? def : "";
    if (size <= 0) {
        out.clear();
        return 0;
    }
    const CCfgData* cache = nullptr;
    if (path == g_deviceTypePath && deviceTypeCacheLoaded)
        cache = &deviceTypeCache;
    else if (path == g_resourceEventPath && eventCacheLoaded)
        cache = &eventCache;
    if (cache) {
        const std::string* raw = section && key ? cache->FindRaw(section, key) : nullptr;
        if (!raw) {
            out = GbkToUnicode(CutGbk(d, static_cast<size_t>(size - 1)));
            return 0;
        }
        std::string cut = CutGbk(*raw, static_cast<size_t>(size - 1));
        out = GbkToUnicode(cut);
        return static_cast<int>(raw->size() < cut.size() ? raw->size() : cut.size());
    }
    std::vector<char> buffer(static_cast<size_t>(size), '\0');
    int n = platform::GetPrivateProfileString(section, key, d, buffer.data(), size, Local(path));
    std::string bytes(buffer.data(), static_cast<size_t>(n));
    if (path == g_deviceTypePath || path == g_resourceEventPath) {
        bytes = CutGbk(bytes, static_cast<size_t>(size - 1));
        out = GbkToUnicode(bytes);
    } else {
        out = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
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
    if (path == g_deviceTypePath && deviceTypeCacheLoaded)
        deviceTypeCache.Set(section, key, value);
    else if (path == g_resourceEventPath && eventCacheLoaded)
        eventCache.Set(section, key, value);
    platform::WritePrivateProfileString(section, key, value, Local(path));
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
    return std::atoi(s.toLatin1().constData());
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
}

bool CLightingApp::InitInstance()
{
    StartResult r = StartCatalogues();
    if (r == StartResult::ExitProcess)
        std::exit(0);
    if (r == StartResult::Fail)
        return false;

    r = WaitForCatalogues();
    if (r == StartResult::ExitProcess)
        std::exit(0);
    if (r == StartResult::Fail)
        return false;

    // Until the main frame exists, a plain window stands in for it.
    auto* window = new QMainWindow();
    window->setObjectName("mainWindow");
    window->setWindowTitle(QStringLiteral("Ovelta"));
    window->resize(1024, 700);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return true;
}

int CLightingApp::ExitInstance()
{
    StopWorkerThreads();
    return 0;
}

int RunOvelta(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Ovelta"));
    platform::InitDispatcher();
    if (!theApp.InitInstance())
        return theApp.ExitInstance();
    int code = app.exec();
    platform::BeginShutdown();
    theApp.ExitInstance();
    return code;
}
