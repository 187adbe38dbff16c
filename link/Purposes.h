#pragma once
// Purpose ids: the identifier by which a reply or a time-out finds the window that asked.
// As a rule the resource number of the requesting window's dialog or form.
// A window kind that waits for its replies has its reply event in link/ReplyEvents.h.
#include "link/core/Records.h"  // PURPOSE_BROADCAST (128): the periodic broadcasts, no handler

inline constexpr int PURPOSE_NONE = 0;  // no reply awaited

inline constexpr int PURPOSE_SLAVE_DT8_SCENE = 105;          // CSlaveVerDT8Sence (pages)
inline constexpr int PURPOSE_DT8_PAGE = 106;                 // ProperSlaveDt8Ver (pages)
inline constexpr int PURPOSE_INPUT_PARAMETERS = 107;         // CPropertyPageGenele (pages)
inline constexpr int PURPOSE_TEST_DIALOG = 312;              // CTestDialog
inline constexpr int PURPOSE_GATEWAY_VIEW = 318;             // CGatewayView
inline constexpr int PURPOSE_SCAN_MASTER = 320;              // CScanMaster
inline constexpr int PURPOSE_SCAN_SLAVE = 321;               // CScanSlave
inline constexpr int PURPOSE_GATEWAY_SETTING = 323;          // CGatewaySetting (through CGatewayView)
inline constexpr int PURPOSE_OUTPUT_RESOURCES = 338;         // CFromViewList (through CPorjectView)
inline constexpr int PURPOSE_MASTER_CHANGE_ID = 339;         // CMasterChangeID (through CScanMaster)
inline constexpr int PURPOSE_DEVICE_LIST = 340;              // CDriverListView
inline constexpr int PURPOSE_ADD_GROUP = 342;                // CAddGroupDlg (pages)
inline constexpr int PURPOSE_ADD_SLAVE = 345;                // CAddSlave (through CScanSlave)
inline constexpr int PURPOSE_SLAVE_CHANGE_ID = 346;          // CSlaveChangeID (through CScanSlave)
inline constexpr int PURPOSE_OUTPUT_PANEL = 353;             // output control panel: "OK." appended
inline constexpr int PURPOSE_INPUT_RESOURCES = 373;          // CInputViewList (through CPorjectView)
inline constexpr int PURPOSE_LINKS = 408;                    // CLinkView (through CPorjectView)
inline constexpr int PURPOSE_DALI_VARIABLES = 414;           // CDaliPropertyVar (pages)
inline constexpr int PURPOSE_DALI_SCENES = 415;              // CDaliPropertyScene (pages)
inline constexpr int PURPOSE_FIRMWARE_UPGRADE = 454;         // CDeviceUpdataDlg
inline constexpr int PURPOSE_SERIAL_WRITE = 455;             // CSerialNumbarWrite (through CScanMaster)
inline constexpr int PURPOSE_TIME_DOWNLOAD = 457;            // CTimeDownload
inline constexpr int PURPOSE_SEQUENCE_VIEW = 465;            // CSquCtrlView
inline constexpr int PURPOSE_OUTPUT_CONTROL_PANE = 477;      // CDaliOutCtrl
inline constexpr int PURPOSE_DALI_GROUPS = 494;              // CDaliPropertyGroup (pages)
inline constexpr int PURPOSE_DALI_KEY = 495;                 // CDALIKey (pages)
inline constexpr int PURPOSE_DALI_SENSOR = 497;              // CDALI_Sensor (pages)
inline constexpr int PURPOSE_GROUP_PANE = 553;               // CDaliGroupShow
inline constexpr int PURPOSE_WIFI_MAC_FILTER = 580;          // CWifiMacControl
inline constexpr int PURPOSE_WIFI_PASSWORD = 589;            // CWifiSetting (pages)
inline constexpr int PURPOSE_DALI_PIR = 590;                 // CDaliPir (pages)
inline constexpr int PURPOSE_MODBUS_CODES = 591;             // CModbusMasterCode (pages)
inline constexpr int PURPOSE_MODBUS_BAUDRATE = 592;          // CModbusBaudrate (pages)
inline constexpr int PURPOSE_PROPERTIES_PANE = 1090;         // CPropertiesWnd
inline constexpr int PURPOSE_DT8_TC = 1400;                  // CDT8Tc: "OK." appended
inline constexpr int PURPOSE_COLOUR_PICKER = 1407;           // CColorPickerDlg: "OK." appended
inline constexpr int PURPOSE_VOLTAGE_INPUT_PARAMETERS = 1487;  // CPropertyPageVolage (pages)

// The purposes without a handler whose replies get "OK." appended by the dispatcher itself,
// whatever the reply holds.
constexpr bool PurposeAppendsOk(int purposeId)
{
    return purposeId == PURPOSE_OUTPUT_PANEL || purposeId == PURPOSE_DT8_TC ||
           purposeId == PURPOSE_COLOUR_PICKER;
}

// The purposes whose time-outs write no "Timeout." (their handlers write their own).
constexpr bool PurposeWritesOwnTimeout(int purposeId)
{
    return purposeId == PURPOSE_OUTPUT_RESOURCES || purposeId == PURPOSE_INPUT_RESOURCES;
}
