/*
 * Reads and writes integers in the section "Ovelta" of a per-user profile file. The file's path
 * can be overridden at run time, and a mutex guards that override, so any thread may resolve the
 * path while another sets it.
 */
#include "app/mainframe/AppRegistry.h"

#include "platform/ProfileFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <mutex>

namespace appreg {
namespace {
std::mutex g_pathMutex;
QString g_path;
constexpr const char* kSection = "Ovelta";
} // namespace

QString RegistryFile()
{
    std::lock_guard<std::mutex> lock(g_pathMutex);
    // An override set by SetRegistryFile wins; otherwise the path is recomputed from the user's
    // configuration folder on each call.
    if (!g_path.isEmpty())
        return g_path;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Ovelta/Ovelta.ini");
}

void SetRegistryFile(const QString& path)
{
    std::lock_guard<std::mutex> lock(g_pathMutex);
    g_path = path;
}

int ReadRegistryInt(const char* value, int defaultValue)
{
    return platform::ReadProfileInt(kSection, value, defaultValue, QFile::encodeName(RegistryFile()).toStdString());
}

bool WriteRegistryInt(const char* value, int number)
{
    const QString file = RegistryFile();
    // The folder is created first, because on the first write neither the file nor its folder may
    // exist yet.
    QDir().mkpath(QFileInfo(file).absolutePath());
    return platform::WriteProfileString(kSection, std::string(value), std::to_string(number),
                                        QFile::encodeName(file).toStdString());
}

} // namespace appreg
