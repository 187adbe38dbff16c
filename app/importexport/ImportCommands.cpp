// Commands 32880 "Import Project data..." and 32881 "Export Project data...".
#include "app/LightingApp.h"
#include "common/Login.h"
#include "common/db/ProjectDatabase.h"
#include "app/importexport/Import.h"
#include "app/importexport/ProjectCopy.h"
#include "app/mainframe/MainFrame.h"
#include "platform/MessageBox.h"

#include <QApplication>

namespace {
QWidget* Owner()
{
    return g_mainFrame ? static_cast<QWidget*>(g_mainFrame) : QApplication::activeWindow();
}
} // namespace

void CLightingApp::OnImportProjectData()
{
    // For administrators only (the menu entry is greyed for everybody else).
    if (!rights::CheckAdministrator())
        return;
    platform::ShowMessageBox(tr("Before you import your data, back up the original data!"));
    importExportCommand = COMMAND_IMPORT_PROJECT_DATA;
    restartPending = 0;
    {
        CImport dialog(Owner());
        dialog.exec();
    }
    if (restartPending == 1)
        db::RestartProgram(); // CMainFrame::RestartProgram
}

void CLightingApp::OnExportProjectData()
{
    importExportCommand = COMMAND_EXPORT_PROJECT_DATA;
    restartPending = 0;
    CImport dialog(Owner());
    dialog.exec();
}
