#pragma once
// The application object of Ovelta.
#include "common/AppSettings.h"
#include "common/CfgData.h"
#include "common/Login.h"
#include "common/db/DbValue.h"
#include "common/print/PrintInfo.h"
#include "devices/DeviceWindowsOpen.h"
#include "link/LinkWindowsOpen.h"
#include "platform/WorkerThread.h"
#include "project/ProjectWindowsOpen.h"
#include "timecontrol/TimeWindowsOpen.h"

#include <QCoreApplication>
#include <QString>

#include <atomic>
#include <cstdint>
#include <optional>

class CLightingDoc;
class CPropertySheet;
class CSetUser;
class CSoftProperGeneral;
class CUserLogin;
class CMultiDocTemplate;
class CChildFrame;
class CMainFrame;

// How a start-up step ended.
enum class StartResult {
    Continue,    // go on with the next step
    ExitProcess, // the process ends at once with exit code 0
    Fail,        // InitInstance returns FALSE
};

class CLightingApp {
    Q_DECLARE_TR_FUNCTIONS(CLightingApp)
public:
    CLightingApp();

    // The catalogue caches and the program folder live in the settings unit
    // (common/AppSettings.h).
    CCfgData& deviceTypeCache = settings::Catalogues().deviceType;
    CCfgData& eventCache = settings::Catalogues().events;
    std::atomic<int>& deviceTypeCacheLoaded = settings::Catalogues().deviceTypeLoaded;
    std::atomic<int>& eventCacheLoaded = settings::Catalogues().eventsLoaded;
    // Set when a catalogue file exists but could not be read by the loader.
    std::atomic<int>& catalogueLoadFailed = settings::Catalogues().loadFailed;
    int importExportCommand = 0;
    int restartPending = 0;
    CLightingDoc* document = nullptr;
    CMultiDocTemplate* deviceListTemplate = nullptr;
    CMultiDocTemplate* projectTemplate = nullptr;
    CMultiDocTemplate* timeControlTemplate = nullptr;
    CMultiDocTemplate* timeListTemplate = nullptr;
    CMultiDocTemplate* sequenceTemplate = nullptr;
    CChildFrame* deviceListFrame = nullptr;
    CChildFrame* projectFrame = nullptr;
    CChildFrame* timeControlFrame = nullptr;
    CChildFrame* timeListFrame = nullptr;
    CChildFrame* sequenceFrame = nullptr;
    CDriverListView*& deviceListView = DeviceWindowsOpen().deviceListView;
    CPorjectView*& projectView = ProjectWindowsOpen().projectView;
    CTimeControl*& timeControl = TimeWindowsOpen().timeControl;
    CTimeListTab*& timeListTab = TimeWindowsOpen().timeListTab;
    CSquCtrlView*& sequenceView = TimeWindowsOpen().sequenceView;
    CTestDialog*& testDialog = LinkWindowsOpen().testDialog;
    CGatewayView*& gatewayView = DeviceWindowsOpen().gatewayView;
    CScanMaster*& scanMaster = DeviceWindowsOpen().scanMaster;
    CScanSlave*& scanSlave = DeviceWindowsOpen().scanSlave;
    CUserLogin* loginDialog = nullptr;
    CSetUser* userDialog = nullptr;
    CDeviceUpdataDlg*& updateDialog = LinkWindowsOpen().updateDialog;
    CWifiMacControl*& wifiMacDialog = DeviceWindowsOpen().wifiMacDialog;
    CSetUdpPort*& portDialog = DeviceWindowsOpen().portDialog;
    CPropertySheet* propertiesSheet = nullptr;
    CSoftProperGeneral* generalPage = nullptr;
    int activeViewKind = 5;
    QString& basePath = g_basePath;
    QString& userName = Login().userName;
    QString& userPassword = Login().userPassword;
    std::uint8_t& userRights = Login().userRights;
    int appLook = 0;
    int hiColourIcons = 1;
    int newDocumentCount = 0;

    // The whole start-up; false ends the program without a main window.
    bool InitInstance();
    int ExitInstance();
    void LoadSettings();
    void StopWorkerThreads();
    // Clears the device model (every device offline) and arms the liveness soft timer.
    void ResetDeviceModel();

    // The start-up's first part: paths, settings, the catalogue check, the loader.
    StartResult StartCatalogues();
    // After the login: waits until both caches are loaded (every 100 ms). Exit when a catalogue
    // could not be read.
    StartResult WaitForCatalogues();

    // Settings and catalogue reads and writes: forwarders to the settings unit
    // (settings::ReadIniString, ...).
    int ReadIniString(const char* section, const char* key, const char* def, QString& out,
                      int size, const QString& path);
    // Byte form: the text as UTF-8 into buffer.
    int ReadIniString(const char* section, const char* key, const char* def, char* buffer,
                      int size, const QString& path);
    // A null value removes the key, a null key the whole section.
    void WriteIniString(const char* section, const char* key, const char* value, const QString& path);
    void WriteIniString(const char* section, const char* key, const QString& value, const QString& path);

    // True for the paths of the two catalogues (compared as texts).
    static bool IsCataloguePath(const QString& path);

    // The project database (common/db/): its opening at start-up (false after the
    // connection-failure message), the shared queries, the schema upgrade, the compaction.
    bool OpenProjectDatabase();
    int ExecuteSql(const QString& sql, const db::Params& params = {});
    int RecordExists(const QString& sql, const db::Params& params = {});
    int ReadDeviceFeatures(const QString& ctrId, std::uint8_t deviceType, std::uint8_t values[7]);
    int ReadDeviceFeatures(const QString& ctrId, std::uint8_t deviceType, int values[7]);
    QString ReadResourceField(const QString& table, const QString& ctrId, std::uint8_t resource,
                              const QString& column);
    QString GetResourceName(std::uint8_t bus, std::uint8_t master, std::uint8_t slave, std::uint8_t resource);
    QString MakeCtrId(std::uint8_t bus, std::uint8_t master, std::uint8_t slave) const;
    QString GetTypeTableName(std::uint8_t deviceType) const;
    QString GetTypeTableNameFromModel(const QString& model) const;
    QString GetResourceVarTableName(const QString& keyword) const;
    int GetSlaveImageIndex(std::uint8_t deviceType) const;
    QString DescribeColourFeatures(std::uint8_t flags, std::uint8_t out[4]) const;
    bool UpgradeDatabase();
    bool CompactProjectDatabase();
    void OnCompactDatabase();

    // Shorthands for section SOFTWARE of softset.ini.
    QString ReadSetting(const char* key, const char* def = nullptr);
    int ReadSettingInt(const char* key, int def);
    void WriteSetting(const char* key, const char* value);

    // Commands of the Project menu (common/print, app/options, app/importexport).
    void OnPrint();
    void PrintList(QWidget* listWindow, const PrintPageProc& routine);
    void OnProperties();
    void OnImportProjectData();
    void OnExportProjectData();

    // ---- the start-up after the catalogues, and the shut-down (app/commands/)
    // The whole start-up, in its order; InitInstance ends the process with code 0 on ExitProcess.
    StartResult StartUp();
    // The login dialog; ExitProcess when it was not left with OK.
    StartResult RunLogin();
    // At exit, once the database is closed: Brivane's window ("Brivane"), when one answers,
    // asked to close; returns after it closed or the wait ran out.
    void CloseCompanion();
    // The main frame, the document with the first view, the templates of the other views.
    bool CreateMainWindow();
    // The views, the device tree and the link's sender, once the main window exists.
    void BuildViewsAndStartLink();
    // Framework overrides: the two context menus, and the (empty) state hooks.
    void PreLoadState();
    void LoadCustomState() {}
    void SaveCustomState() {}

    // ---- commands of the menus, the toolbar and the accelerators (app/commands/)
    // Registers every command and update handler of the application with the main frame.
    void RegisterCommands(CMainFrame* frame);
    void OnAbout();
    void OnUser();
    void OnSettingManager();
    void OnScanController();
    void OnScanSlave();
    void OnSettingPort();
    void OnWifiManagement();
    void OnControllerUpdate();
    void OnTestCommand();
    void OnLanguageChinese();
    void OnLanguageEnglish();
    void OnCloseControlDialogs();
    void OnShowDeviceTreePane();
    void OnShowProjectTreePane();
    void OnShowTimeTreePane();
    void OnShowOutputPane();

    // ---- view switches (app/commands/)
    void OnDeviceViewOpen();      // 32774
    void OnProjectViewOpen();     // 32772
    void OnTimeViewOpen();        // 32773
    void OnDeviceSelChanged();    // 32790
    void OnProjectSelChanged();   // 32791
    void OnTimeSelChanged();      // 32931
    void OnScheduleCalendarSave();// 32963
    void OnExpandProjectNode();   // 33040
    void RefreshDeviceSide();
    void RefreshProjectSide();
    void ActivateProjectFrame();
    void ActivateTimeListFrame();
    void ActivateTimeControlFrame();
    void ActivateSequenceFrame();
    void NoteCalendarActive();
    void NoteTimeListActive();
    void NoteSequenceActive();
    void ShowTimeView(bool act);
};

extern CLightingApp theApp;

// The caption under which Brivane's window is found, and how long the exit waits for it.
inline const char* const COMPANION_CAPTION = "Brivane";
inline constexpr int COMPANION_CLOSE_WAIT_MS = 12000;

extern CMainFrame* g_mainFrame;
extern platform::WorkerPtr g_iniLoaderThread;
// 1 after a device-tree command brought the device list to front, 0 after a project-view switch.
extern int g_deviceViewShown;

// The process entry: brings Ovelta up and runs its event loop.
int RunOvelta(int argc, char** argv);
