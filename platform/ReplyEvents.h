#pragma once
// The reply events: one for the link and one per window kind that talks to devices.
// Each is auto-reset, unsignalled at start and lives as long as the program.
#include "platform/AutoResetEvent.h"

extern platform::AutoResetEvent g_replyEvent;           // the link itself
extern platform::AutoResetEvent g_upgradeEvent;         // CDeviceUpdataDlg
extern platform::AutoResetEvent g_deviceListEvent;      // CDriverListView
extern platform::AutoResetEvent g_gatewaySettingEvent;  // CGatewaySetting
extern platform::AutoResetEvent g_gatewayViewEvent;     // CGatewayView
extern platform::AutoResetEvent g_wifiMacEvent;         // CWifiMacControl
extern platform::AutoResetEvent g_modbusCodeEvent;      // CModbusMasterCode
extern platform::AutoResetEvent g_scanMasterEvent;      // CScanMaster scan worker
extern platform::AutoResetEvent g_addMasterEvent;       // CScanMaster add workers
extern platform::AutoResetEvent g_scanSlaveEvent;       // CScanSlave
extern platform::AutoResetEvent g_addSlaveEvent;        // CAddSlave
extern platform::AutoResetEvent g_outputResourceEvent;  // CFromViewList
extern platform::AutoResetEvent g_inputResourceEvent;   // CInputViewList
extern platform::AutoResetEvent g_linkViewEvent;        // CLinkView
extern platform::AutoResetEvent g_groupPageEvent;       // CAddGroupDlg
extern platform::AutoResetEvent g_groupPaneEvent;       // CDaliGroupShow
extern platform::AutoResetEvent g_daliKeyEvent;         // CDALIKey
extern platform::AutoResetEvent g_outputControlEvent;   // CDaliOutCtrl
extern platform::AutoResetEvent g_daliPirEvent;         // CDaliPir
extern platform::AutoResetEvent g_daliSensorEvent;      // CDALI_Sensor
extern platform::AutoResetEvent g_sequenceViewEvent;    // CSquCtrlView
extern platform::AutoResetEvent g_timeDownloadEvent;    // CTimeDownload

namespace platform {
constexpr int REPLY_EVENT_COUNT = 22;
// All reply events in the order above, for tests and diagnostics.
AutoResetEvent* const* AllReplyEvents();
}
