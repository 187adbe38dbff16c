#pragma once
// The reply events: one for the link and one per window kind that talks to devices (the
// window's purpose id in link/Purposes.h). A window of a new kind declares its event here,
// beside the others. Each is auto-reset, unsignalled at start and lives as long as the program.
#include "platform/AutoResetEvent.h"

extern platform::AutoResetEvent g_replyEvent;           // the link itself
extern platform::AutoResetEvent g_upgradeEvent;         // CDeviceUpdataDlg (454)
extern platform::AutoResetEvent g_deviceListEvent;      // CDriverListView (340)
extern platform::AutoResetEvent g_gatewaySettingEvent;  // CGatewaySetting (323)
extern platform::AutoResetEvent g_gatewayViewEvent;     // CGatewayView (318)
extern platform::AutoResetEvent g_wifiMacEvent;         // CWifiMacControl (580)
extern platform::AutoResetEvent g_modbusCodeEvent;      // CModbusMasterCode (591)
extern platform::AutoResetEvent g_scanMasterEvent;      // CScanMaster scan worker (320)
extern platform::AutoResetEvent g_addMasterEvent;       // CScanMaster add workers
extern platform::AutoResetEvent g_scanSlaveEvent;       // CScanSlave (321)
extern platform::AutoResetEvent g_addSlaveEvent;        // CAddSlave (345)
extern platform::AutoResetEvent g_outputResourceEvent;  // CFromViewList (338)
extern platform::AutoResetEvent g_inputResourceEvent;   // CInputViewList (373)
extern platform::AutoResetEvent g_linkViewEvent;        // CLinkView (408)
extern platform::AutoResetEvent g_groupPageEvent;       // CAddGroupDlg (342)
extern platform::AutoResetEvent g_groupPaneEvent;       // CDaliGroupShow (553)
extern platform::AutoResetEvent g_daliKeyEvent;         // CDALIKey (495)
extern platform::AutoResetEvent g_outputControlEvent;   // CDaliOutCtrl (477)
extern platform::AutoResetEvent g_daliPirEvent;         // CDaliPir (590)
extern platform::AutoResetEvent g_daliSensorEvent;      // CDALI_Sensor (497)
extern platform::AutoResetEvent g_sequenceViewEvent;    // CSquCtrlView (465)
extern platform::AutoResetEvent g_timeDownloadEvent;    // CTimeDownload (457)

inline constexpr int REPLY_EVENT_COUNT = 22;
// All reply events in the order above, for tests and diagnostics.
platform::AutoResetEvent* const* AllReplyEvents();
