#include "app/commands/TestCommandMenu.h"

#include "app/LightingApp.h"
#include "link/testdlg/TestDialog.h"
#include "platform/MessageBox.h"

#include <QCoreApplication>

bool TestCommandEnabled()
{
    return theApp.ReadSettingInt("TESTCMD", 0) > 0 && theApp.userRights == 0;
}

void RunTestCommandDialog(QWidget* parent)
{
    if (theApp.userRights != 0) {
        platform::ShowMessageBox(QCoreApplication::translate("CLightingApp",
                                                             "No operation privileges, please to administrator login."),
                                 QCoreApplication::translate("CLightingApp", "Warning"), platform::MbIcon::Warning);
        return;
    }
    CTestDialog dialog(parent);
    theApp.testDialog = &dialog;
    dialog.exec();
    theApp.testDialog = nullptr;
}
