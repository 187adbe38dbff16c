#pragma once
// The windows of the program that are open now. Each window (or the runner of a modal
// dialog) registers itself here while it exists and clears its entry when it goes, so that
// any part of the program can ask whether a window is open without knowing where it is
// made. The application object names the same entries (theApp.deviceListView, ...).
// User-interface thread, except where a reader only tests an entry for null.

class CDriverListView;
class CPorjectView;
class CTimeControl;
class CTimeListTab;
class CSquCtrlView;
class CTestDialog;
class CGatewayView;
class CScanMaster;
class CScanSlave;
class CUserLogin;
class CSetUser;
class CDeviceUpdataDlg;
class CWifiMacControl;
class CSetUdpPort;
class CPropertySheet;
class CSoftProperGeneral;

struct OpenWindows {
    CDriverListView* deviceListView = nullptr;
    CPorjectView* projectView = nullptr;
    CTimeControl* timeControl = nullptr;
    CTimeListTab* timeListTab = nullptr;
    CSquCtrlView* sequenceView = nullptr;
    CTestDialog* testDialog = nullptr;
    CGatewayView* gatewayView = nullptr;
    CScanMaster* scanMaster = nullptr;
    CScanSlave* scanSlave = nullptr;
    CUserLogin* loginDialog = nullptr;
    CSetUser* userDialog = nullptr;
    CDeviceUpdataDlg* updateDialog = nullptr;
    CWifiMacControl* wifiMacDialog = nullptr;
    CSetUdpPort* portDialog = nullptr;
    CPropertySheet* propertiesSheet = nullptr;
    CSoftProperGeneral* generalPage = nullptr;
};

OpenWindows& Windows();
