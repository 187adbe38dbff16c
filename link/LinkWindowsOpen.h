#pragma once
// The link's windows open now: the upgrade dialog and the test dialog, each registered by its
// runner while its modal run lasts. User-interface thread, except where a reader only tests an
// entry for null.

class CDeviceUpdataDlg;
class CTestDialog;

struct LinkWindowsOpen {
    CDeviceUpdataDlg* updateDialog = nullptr;
    CTestDialog* testDialog = nullptr;
};

inline LinkWindowsOpen& LinkWindowsOpen()
{
    static struct LinkWindowsOpen windows;
    return windows;
}
