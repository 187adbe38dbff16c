/*
 * Decides whether the test dialog's entry is enabled and runs the dialog, publishing it in
 * theApp.testDialog only while its modal loop runs.
 */
#include "app/commands/TestCommandMenu.h"

#include "app/LightingApp.h"
#include "common/Login.h"
#include "link/testdlg/TestDialog.h"

bool TestCommandEnabled()
{
    // A missing TESTCMD reads as 0 and disables the entry, and userRights must be exactly 0.
    return theApp.ReadSettingInt("TESTCMD", 0) > 0 && theApp.userRights == 0;
}

void RunTestCommandDialog(QWidget* parent)
{
    if (!rights::CheckAdministrator())
        return;
    CTestDialog dialog(parent);
    theApp.testDialog = &dialog;
    dialog.exec();
    theApp.testDialog = nullptr;
}
