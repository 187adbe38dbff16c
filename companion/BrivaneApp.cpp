/*
 * Holds the companion program's shared state and start-up helpers: the program paths, the language
 * flag, message boxes, icons, running a batch file and the firmware file chooser. The paths are
 * built lazily from the working directory under a mutex, and both the settings reads and the
 * device-catalogue reads go through them. RunBrivane creates the application, starts the
 * dispatcher, sets the caption and runs the scan dialog modally until it closes.
 */
#include "companion/BrivaneApp.h"

#include "companion/BrivaneText.h"
#include "companion/ScanDlg.h"
#include "platform/Dispatcher.h"
#include "platform/FileDialog.h"
#include "platform/Language.h"
#include "platform/MessageBox.h"
#include "platform/ProfileFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QStyle>

#include <cstdio>
#include <mutex>

namespace brivane {
namespace {

std::mutex g_pathsMutex;
ProgramPaths g_paths;
bool g_pathsSet = false;

std::string Local(const QString& path)
{
    // The profile reads take file names in the local 8-bit encoding.
    return QFile::encodeName(path).toStdString();
}

QPixmap Lamp(const QColor& colour)
{
    // Draws a 16 x 16 status lamp: a transparent background and an antialiased dark-grey outline
    // filled with the colour.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(60, 60, 60));
    p.setBrush(colour);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    return pm;
}

} // namespace

std::atomic<int> g_languageFlag{0};
Mac g_pcMac{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
std::atomic<int> g_localPort{DEVICE_SETUP_PORT};
CNetParamDlg* g_settingDialog = nullptr;
CUploadDlg* g_uploadDialog = nullptr;

ProgramPaths MakeProgramPaths()
{
    ProgramPaths p;
    const QString cwd = QDir::currentPath();
    // The base folder is the working directory with a slash added; for example, /opt/app gives
    // /opt/app/ and the settings file /opt/app/softset.ini.
    p.baseFolder = cwd.isEmpty() ? QDir(QStringLiteral(".")).absolutePath() + QLatin1Char('/')
                                 : QDir(cwd).absolutePath() + QLatin1Char('/');
    // At the root, adding the slash gives //, which is reduced to a single slash.
    if (p.baseFolder == QLatin1String("//"))
        p.baseFolder = QStringLiteral("/");
    p.settingsPath = p.baseFolder + QStringLiteral("softset.ini");
    p.cataloguePath = p.baseFolder + QStringLiteral("DeviceType.ini");
    p.batchPath = p.baseFolder + QStringLiteral("cmd.bat");
    return p;
}

const ProgramPaths& Paths()
{
    std::lock_guard<std::mutex> lock(g_pathsMutex);
    // The first caller computes the paths; a SetPaths call before that keeps its own values
    // instead.
    if (!g_pathsSet) {
        g_paths = MakeProgramPaths();
        g_pathsSet = true;
    }
    return g_paths;
}

void SetPaths(const ProgramPaths& paths)
{
    std::lock_guard<std::mutex> lock(g_pathsMutex);
    g_paths = paths;
    g_pathsSet = true;
}

std::string ReadSoftwareSetting(const char* key, const char* defaultValue)
{
    return platform::ReadProfileString("SOFTWARE", key, defaultValue, Local(Paths().settingsPath));
}

QString ReadModelName(std::uint8_t deviceType)
{
    char section[8];
    // For example, type 0x1A reads section DEV-1A; the four letters, two hex digits and terminator
    // fit in eight bytes.
    std::snprintf(section, sizeof section, "DEV-%02X", deviceType);
    return GbkToText(platform::ReadProfileString(section, "MODEL", "unknown-MODEL", Local(Paths().cataloguePath)));
}

void LoadLanguage()
{
    // Only the exact value 1 selects the Chinese translator; a missing key or any other value
    // gives 0.
    g_languageFlag = ReadSoftwareSetting("LANGUAGE", "0") == "1" ? 1 : 0;
    platform::SetChineseTranslator(g_languageFlag != 0);
}

void Inform(const QString& text)
{
    platform::ShowMessageBox(text, QStringLiteral("Brivane"), platform::MbIcon::Information, platform::MbButtons::Ok);
}

QIcon BrivaneIcon(int id)
{
    QStyle* style = QApplication::style();
    // Ids without a case give a null icon.
    switch (id) {
    case 148: return style->standardIcon(QStyle::SP_ComputerIcon);
    case 149: return style->standardIcon(QStyle::SP_BrowserReload);
    case 133: return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    case 134: return style->standardIcon(QStyle::SP_ArrowUp);
    case 155: return style->standardIcon(QStyle::SP_DialogCloseButton);
    case 158: return QIcon(Lamp(QColor(0, 200, 0)));
    case 159: return QIcon(Lamp(QColor(150, 150, 150)));
    default: return QIcon();
    }
}

bool RunBatchFile(const QString& batchPath)
{
    const QFileInfo info(batchPath);
    if (!info.isFile())
        return false;
    // Runs the file with /bin/sh from its own folder, with every stream on the null device, and
    // returns once it starts without waiting for it. Returns false when the path is not a regular
    // file or the start fails.
    QProcess process;
    process.setProgram(QStringLiteral("/bin/sh"));
    process.setArguments({info.absoluteFilePath()});
    process.setWorkingDirectory(info.absolutePath());
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

QString ChooseFirmwareFile(QWidget* owner)
{
    return platform::GetOpenFileName(owner, QString(), QString(), QStringLiteral("All Files(*.upda)"));
}

void RunMainWindow()
{
    CScanDlg dialog;
    dialog.exec();
}

int RunBrivane(int argc, char** argv)
{
    // The application object must exist before any dialog. BeginShutdown runs after the scan
    // dialog closes, and the return value is always 0.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brivane"));
    platform::InitDispatcher();
    platform::SetDefaultCaption(QStringLiteral("Brivane"));
    RunMainWindow();
    platform::BeginShutdown();
    return 0;
}

} // namespace brivane
