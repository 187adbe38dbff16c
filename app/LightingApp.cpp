#include "app/LightingApp.h"
#include "link/model/LivenessSweep.h"

#include "common/Settings.h"
#include "app/commands/DocTemplate.h"
#include "app/commands/TestSeam.h"
#include "common/db/Database.h"
#include "app/mainframe/MainFrame.h"
#include "common/db/ProjectDatabase.h"
#include "common/frame/CommandRouting.h"
#include "app/output/OutputWnd.h"
#include "platform/Dispatcher.h"
#include "platform/MessageBox.h"
#include "platform/WindowLookup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <cstdlib>

CLightingApp theApp;

CMainFrame* g_mainFrame = nullptr;
platform::WorkerPtr g_iniLoaderThread;

namespace {

std::string Local(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace

CLightingApp::CLightingApp() = default;

void CLightingApp::LoadSettings()
{
    settings::LoadSettings();
}

StartResult CLightingApp::StartCatalogues()
{
    // Paths from the program folder, which is the current directory.
    settings::SetProgramFolder(QDir::currentPath());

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
    settings::ChooseEventCatalogue(g_chineseUi != 0);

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
    return settings::IsCataloguePath(path);
}

int CLightingApp::ReadIniString(const char* section, const char* key, const char* def, QString& out,
                                int size, const QString& path)
{
    return settings::ReadIniString(section, key, def, out, size, path);
}

int CLightingApp::ReadIniString(const char* section, const char* key, const char* def, char* buffer,
                                int size, const QString& path)
{
    return settings::ReadIniString(section, key, def, buffer, size, path);
}

void CLightingApp::WriteIniString(const char* section, const char* key, const char* value, const QString& path)
{
    settings::WriteIniString(section, key, value, path);
}

void CLightingApp::WriteIniString(const char* section, const char* key, const QString& value, const QString& path)
{
    settings::WriteIniString(section, key, value, path);
}

QString CLightingApp::ReadSetting(const char* key, const char* def)
{
    return settings::ReadSetting(key, def);
}

int CLightingApp::ReadSettingInt(const char* key, int def)
{
    return settings::ReadSettingInt(key, def);
}

void CLightingApp::WriteSetting(const char* key, const char* value)
{
    settings::WriteSetting(key, value);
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
