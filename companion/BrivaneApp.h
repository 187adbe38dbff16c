#pragma once
// Brivane's program-wide pieces: the paths of its program folder, the settings it reads,
// its language, its icons, the information box, the batch file before a scan, the file
// chooser, and the program itself.
#include "companion/SetupProtocol.h"

#include <QIcon>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <string>

class QWidget;
class CNetParamDlg;
class CUploadDlg;

namespace brivane {

// The caption under which Ovelta finds this program's window.
inline const QString WINDOW_LOOKUP_CAPTION = QStringLiteral("Brivane");

struct ProgramPaths {
    QString baseFolder;     // absolute, ends with '/'
    QString settingsPath;   // softset.ini
    QString cataloguePath;  // DeviceType.ini
    QString batchPath;      // cmd.bat
};
// From the current directory ("./" when it cannot be read), made absolute once.
ProgramPaths MakeProgramPaths();
const ProgramPaths& Paths();
void SetPaths(const ProgramPaths& paths);

// softset.ini [SOFTWARE] and DeviceType.ini as Brivane reads them.
std::string ReadSoftwareSetting(const char* key, const char* defaultValue);
// MODEL of DEV-%02X, converted from GBK; "unknown-MODEL" when missing.
QString ReadModelName(std::uint8_t deviceType);

// 1 when LANGUAGE reads "1" (Chinese texts); the translator follows it.
extern std::atomic<int> g_languageFlag;
void LoadLanguage();

// The PC adapter's MAC from NETMAC; travels in every probe.
extern Mac g_pcMac;
// The socket's port once it is bound; 1500 before.
extern std::atomic<int> g_localPort;
// The open settings and upload dialogs, or null (user-interface thread only).
extern CNetParamDlg* g_settingDialog;
extern CUploadDlg* g_uploadDialog;

// Every message of Brivane is an information box.
void Inform(const QString& text);

// The icons and bitmaps of the program by their resource numbers.
QIcon BrivaneIcon(int id);

// Runs the batch file of the program folder before a scan: only when it is a file, by
// its absolute path with /bin/sh (no shell sees any outside text), in the program
// folder, detached, output discarded, not waited for. False when it was not started.
bool RunBatchFile(const QString& batchPath);

// The file-open dialog for firmware files (platform/FileDialog). An empty text means cancelled.
QString ChooseFirmwareFile(QWidget* owner);

// The main window, run modally until it ends.
void RunMainWindow();

// The program: one modal main window, then exit code 0.
int RunBrivane(int argc, char** argv);

} // namespace brivane
