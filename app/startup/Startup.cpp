// The start-up after the catalogue check, in its fixed order: database, framework, login,
// main window, views, device tree and link.
#include "app/LightingApp.h"
#include "app/Wiring.h"
#include "app/commands/DocTemplate.h"
#include "app/commands/ProgramParts.h"
#include "app/commands/TestSeam.h"
#include "app/commands/ViewIcons.h"
#include "common/controls/ViewTree.h"
#include "app/mainframe/ChildFrame.h"
#include "common/frame/CommandIds.h"
#include "app/mainframe/MainFrame.h"
#include "common/output/LogClock.h"
#include "app/output/OutputWnd.h"
#include "app/users/Passwords.h"
#include "common/db/Database.h"
#include "app/users/UserLogin.h"
#include "platform/MessageBox.h"
#include "project/FileView.h"

#include <cstdlib>
#include <ctime>

namespace {

int DocumentMenu()
{
    return g_chineseUi ? IDR_LIGHTING_MENU_CN : IDR_LIGHTING_MENU;
}

QString TimeOfDay()
{
    return output::LogNow().toString(QStringLiteral(" HH:mm:ss"));
}

void SetFrameIcon(CChildFrame* frame, int icon)
{
    if (frame)
        frame->setWindowIcon(ViewFrameIcon(icon));
}

} // namespace

StartResult CLightingApp::StartUp()
{
    // The layers below the shell joined before anything of them runs.
    WireProgram();

    // Paths, settings, the catalogue check, the loader.
    StartResult r = StartCatalogues();
    if (r != StartResult::Continue)
        return r;

    // Sockets and the database layer need no start of their own.

    // The project database, opened and brought to the current schema.
    if (!OpenProjectDatabase() || !UpgradeDatabase())
        return StartResult::Fail;
    // The installation's access code is kept only as its hash; a secrets file that cannot
    // take the hash ends the start like a database that does not open.
    if (!users::SecureAccessCode(basePath)) {
        g_connection.Close();
        platform::ShowMessageBox(tr("Database connection fails, verify that the current path of the database !"));
        return StartResult::Fail;
    }

    // The framework's managers (the per-user store "Ovelta" is the main frame's).
    PreLoadState();
    LoadCustomState();

    // The device list's template.
    deviceListTemplate = AddDocTemplate(DocumentMenu(), ViewKind::DeviceList);

    // The login.
    r = RunLogin();
    if (r != StartResult::Continue)
        return r;

    // The catalogue caches, loaded by now or waited for.
    r = WaitForCatalogues();
    if (r != StartResult::Continue)
        return r;

    // The main window with the first view, the other templates.
    if (!CreateMainWindow())
        return StartResult::Fail;

    // The views, the device tree and the link's sender.
    BuildViewsAndStartLink();

    // The random numbers seeded; the start-up is complete.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    TestSeamStarted();
    return StartResult::Continue;
}

StartResult CLightingApp::RunLogin()
{
    int result = 0;
    {
        CUserLogin dialog;
        loginDialog = &dialog;
        result = dialog.exec();
        loginDialog = nullptr;
    }
    return result == QDialog::Accepted ? StartResult::Continue : StartResult::ExitProcess;
}

bool CLightingApp::CreateMainWindow()
{
    // The main frame.
    auto* frame = new CMainFrame();
    if (!frame->LoadFrame()) {
        delete frame;
        return false;
    }
    frame->setAttribute(Qt::WA_DeleteOnClose);

    // The frame's commands, the device list as its first view, the window shown maximised.
    g_mainFrame = frame;
    RegisterCommands(frame);
    CChildFrame* first = deviceListTemplate ? deviceListTemplate->OpenDocumentFile() : nullptr;
    if (!first) {
        delete frame;
        return false;
    }
    frame->showMaximized();
    frame->update();
    document = CurrentDocument();
    deviceListFrame = first;
    deviceListFrame->SetTitle(tr("ListView"));

    // The templates of the other views.
    const int menu = DocumentMenu();
    projectTemplate = AddDocTemplate(menu, ViewKind::Project);
    timeControlTemplate = AddDocTemplate(menu, ViewKind::TimeControl);
    timeListTemplate = AddDocTemplate(menu, ViewKind::TimeList);
    sequenceTemplate = AddDocTemplate(menu, ViewKind::Sequence);
    return true;
}

void CLightingApp::BuildViewsAndStartLink()
{
    CMainFrame* frame = g_mainFrame;
    if (!frame)
        return;

    // Pane captions, an empty send queue, the log fonts, the device model reset.
    frame->UpdatePaneCaptions();
    ProgramParts().ClearSendQueue();
    if (frame->outputWnd)
        frame->outputWnd->UpdateFonts();
    ProgramParts().ResetDeviceModel();

    // The device tree filled from the project, between two time-stamped Logs lines.
    frame->LogEvent(1, LOG_BLACK, LOG_WHITE, tr("Initiliaze :") + TimeOfDay(), 1);
    ProgramParts().FillDeviceTree();
    frame->LogEvent(1, LOG_BLACK, LOG_WHITE, tr("Initiliaze ok :") + TimeOfDay(), 1);

    // The other views' frames opened; the project view's title names the selected node.
    ActivateProjectFrame();
    if (projectFrame)
        projectFrame->SetTitle(tr("Project View-") + SelectedProjectNodeText());
    ActivateTimeListFrame();
    ActivateTimeControlFrame();
    ActivateSequenceFrame();

    // Each view's frame its icon.
    SetFrameIcon(deviceListFrame, IDI_DEVICE_LIST_FRAME);
    SetFrameIcon(projectFrame, IDI_PROJECT_FRAME);
    SetFrameIcon(timeControlFrame, IDI_TIME_CONTROL_FRAME);
    SetFrameIcon(timeListFrame, IDI_TIME_LIST_FRAME);
    SetFrameIcon(sequenceFrame, IDI_SEQUENCE_FRAME);

    // The project view is in front when the start-up ends.
    ShowTimeView(false);
    OnDeviceViewOpen();
    OnProjectViewOpen();

    // The file view's pane shown.
    if (frame->fileView)
        frame->fileView->ShowPane(true, false, true);

    // The sender thread (the port opens one second later by the frame's timer).
    ProgramParts().StartSenderThread();

    // The logged-in user, in the Logs and on the status bar.
    frame->LogEvent(1, LOG_BLACK, LOG_WHITE, tr("Software open success.Login user:") + userName, 1);
    frame->SetPaneText(1, tr("User:") + userName);
}
