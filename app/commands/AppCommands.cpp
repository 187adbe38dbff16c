// The commands of the application: the handlers behind the main menu, the toolbar and the
// accelerators, with their enabling rules. Administrator-only commands check the user's
// rights in their handlers as well, so that a greyed entry is never the only guard.
#include "app/LightingApp.h"
#include "app/commands/AboutDlg.h"
#include "app/commands/ProgramParts.h"
#include "common/frame/CommandIds.h"
#include "app/mainframe/MainFrame.h"
#include "app/output/OutputWnd.h"
#include "app/users/SetUser.h"
#include "common/Login.h"
#include "devices/ClassView.h"
#include "devices/slavescan/AddSlave.h"
#include "devices/mastscan/AddingMaster.h"
#include "link/Link.h"
#include "app/commands/TestCommandMenu.h"
#include "platform/MessageBox.h"
#include "project/FileView.h"
#include "timecontrol/TimeControlView.h"

#include <QApplication>

namespace {

QWidget* Owner()
{
    return g_mainFrame ? static_cast<QWidget*>(g_mainFrame) : QApplication::activeWindow();
}

void ShowPane(CDockablePane* pane)
{
    if (pane)
        pane->ShowPane(true, false, true);
}

// An administrator-only command whose window comes with another part of the program.
void RunAdministratorDialog(int command)
{
    if (!rights::CheckAdministrator())
        return;
    ProgramParts().RunCommandDialog(command);
}

} // namespace

void CLightingApp::RegisterCommands(CMainFrame* frame)
{
    if (!frame)
        return;
    auto on = [frame](int id, std::function<void()> handler) { frame->SetCommandHandler(id, std::move(handler)); };
    auto administratorsOnly = [frame](int id) {
        frame->SetUpdateHandler(id, [](CCmdUI& ui) { ui.Enable(rights::IsAdministrator()); });
    };

    on(ID_APP_ABOUT, [this] { OnAbout(); });
    // The framework's new and open commands stay bound; with its one document the program
    // has nothing for them to do.
    on(ID_FILE_NEW, [] {});
    on(ID_FILE_OPEN, [] {});

    // Project menu.
    on(ID_USER, [this] { OnUser(); });
    on(ID_IMPORT_PROJECT_DATA, [this] {
        if (rights::CheckAdministrator())
            OnImportProjectData();
    });
    administratorsOnly(ID_IMPORT_PROJECT_DATA);
    on(ID_EXPORT_PROJECT_DATA, [this] { OnExportProjectData(); });
    on(ID_COMPACT_DATABASE, [this] { OnCompactDatabase(); });
    on(ID_PRINT, [this] { OnPrint(); });
    on(ID_PROPERTIES, [this] { OnProperties(); });
    // The device tree's Properties entry opens the same sheet, its Edit on a bus the
    // gateway list; a port that failed to open offers the port dialog.
    if (CClassView* tree = frame->classView) {
        QObject::connect(tree, &CClassView::propertiesRequested, frame, [this] { OnProperties(); });
        QObject::connect(tree, &CClassView::busEditRequested, frame, [this] { OnSettingManager(); });
        QObject::connect(tree, &CClassView::gearEditRequested, frame, [] { RunAddSlaveDialog(g_mainFrame); });
        QObject::connect(tree, &CClassView::controllerEditRequested, frame, [] { RunAddMasterDialog(); });
    }

    // Tools menu (32977 and 33135 belong to the main frame).
    on(ID_SETTING_MANAGER, [this] { OnSettingManager(); });
    on(ID_SCAN_CONTROLLER, [this] { OnScanController(); });
    on(ID_SCAN_SLAVE, [this] { OnScanSlave(); });
    on(ID_SETTING_PORT, [this] { OnSettingPort(); });
    on(ID_WIFI_MANAGEMENT, [this] { OnWifiManagement(); });
    administratorsOnly(ID_WIFI_MANAGEMENT);
    on(ID_CONTROLLER_UPDATE, [this] { OnControllerUpdate(); });
    administratorsOnly(ID_CONTROLLER_UPDATE);

    // View menu.
    on(ID_TEST_COMMAND, [this] { OnTestCommand(); });
    frame->SetUpdateHandler(ID_TEST_COMMAND, [](CCmdUI& ui) { ui.Enable(TestCommandEnabled()); });
    on(ID_LANGUAGE_CHINESE, [this] { OnLanguageChinese(); });
    frame->SetUpdateHandler(ID_LANGUAGE_CHINESE, [](CCmdUI& ui) { ui.SetCheck(g_chineseUi == 1 ? 1 : 0); });
    on(ID_LANGUAGE_ENGLISH, [this] { OnLanguageEnglish(); });
    frame->SetUpdateHandler(ID_LANGUAGE_ENGLISH, [](CCmdUI& ui) { ui.SetCheck(g_chineseUi == 0 ? 1 : 0); });
    on(ID_CLOSE_CONTROL_DIALOGS, [this] { OnCloseControlDialogs(); });
    on(ID_SHOW_DEVICE_TREE_PANE, [this] { OnShowDeviceTreePane(); });
    on(ID_SHOW_PROJECT_TREE_PANE, [this] { OnShowProjectTreePane(); });
    on(ID_SHOW_TIME_TREE_PANE, [this] { OnShowTimeTreePane(); });
    on(ID_SHOW_OUTPUT_PANE, [this] { OnShowOutputPane(); });

    // View switches.
    on(ID_DEVICE_VIEW_OPEN, [this] { OnDeviceViewOpen(); });
    on(ID_PROJECT_VIEW_OPEN, [this] { OnProjectViewOpen(); });
    on(ID_TIME_VIEW_OPEN, [this] { OnTimeViewOpen(); });
    on(ID_DEVICE_SEL_CHANGED, [this] { OnDeviceSelChanged(); });
    on(ID_PROJECT_SEL_CHANGED, [this] { OnProjectSelChanged(); });
    on(ID_TIME_SEL_CHANGED, [this] { OnTimeSelChanged(); });
    on(ID_SCHEDULE_CALENDAR_SAVE, [this] { OnScheduleCalendarSave(); });
    on(ID_EXPAND_PROJECT_NODE, [this] { OnExpandProjectNode(); });
}

void CLightingApp::OnAbout()
{
    CAboutDlg dialog(Owner());
    dialog.exec();
}

void CLightingApp::OnUser()
{
    CSetUser dialog(Owner());
    userDialog = &dialog;
    dialog.exec();
    userDialog = nullptr;
}

void CLightingApp::OnSettingManager()
{
    RunAdministratorDialog(ID_SETTING_MANAGER);
}

void CLightingApp::OnScanController()
{
    RunAdministratorDialog(ID_SCAN_CONTROLLER);
}

void CLightingApp::OnScanSlave()
{
    RunAdministratorDialog(ID_SCAN_SLAVE);
}

void CLightingApp::OnSettingPort()
{
    ProgramParts().RunCommandDialog(ID_SETTING_PORT);
}

void CLightingApp::OnWifiManagement()
{
    RunAdministratorDialog(ID_WIFI_MANAGEMENT);
}

void CLightingApp::OnControllerUpdate()
{
    RunAdministratorDialog(ID_CONTROLLER_UPDATE);
}

void CLightingApp::OnTestCommand()
{
    if (ReadSettingInt("TESTCMD", 0) <= 0)
        return;
    ProgramParts().RunCommandDialog(ID_TEST_COMMAND);
}

void CLightingApp::OnLanguageChinese()
{
    WriteSetting("LANGUAGE", "1");
    // Only this text exists, in both languages.
    platform::ShowMessageBox(QString::fromUtf8("设置成功，下一次打开软件后生效."));
}

void CLightingApp::OnLanguageEnglish()
{
    WriteSetting("LANGUAGE", "0");
    platform::ShowMessageBox(QStringLiteral("Setting OK,Effect after next time you open the software."));
}

void CLightingApp::OnCloseControlDialogs()
{
    ProgramParts().CloseControlDialogs();
}

void CLightingApp::OnShowDeviceTreePane()
{
    if (g_mainFrame)
        ShowPane(g_mainFrame->classView);
}

void CLightingApp::OnShowProjectTreePane()
{
    if (g_mainFrame)
        ShowPane(g_mainFrame->fileView);
}

void CLightingApp::OnShowTimeTreePane()
{
    if (g_mainFrame)
        ShowPane(g_mainFrame->timeControlView);
}

void CLightingApp::OnShowOutputPane()
{
    if (g_mainFrame)
        ShowPane(g_mainFrame->outputWnd);
}
