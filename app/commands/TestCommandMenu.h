#pragma once
// The menu entry of the test dialog (link/testdlg/TestDialog.h).
class QWidget;

// The menu entry's state: TESTCMD above 0 and an administrator logged in.
bool TestCommandEnabled();
// Command 32771: refuses operators, then runs the dialog modally while
// CLightingApp::testDialog points to it.
void RunTestCommandDialog(QWidget* parent);
