#pragma once
// The device windows open now: the device list view, the gateway and port dialogs, the Wi-Fi
// address filter and the two scans. Each registers itself while it exists (or while its runner's
// modal run lasts) and clears its entry when it goes. User-interface thread, except where a
// reader only tests an entry for null.

class CDriverListView;
class CGatewayView;
class CScanMaster;
class CScanSlave;
class CWifiMacControl;
class CSetUdpPort;

struct DeviceWindowsOpen {
    CDriverListView* deviceListView = nullptr;
    CGatewayView* gatewayView = nullptr;
    CScanMaster* scanMaster = nullptr;
    CScanSlave* scanSlave = nullptr;
    CWifiMacControl* wifiMacDialog = nullptr;
    CSetUdpPort* portDialog = nullptr;
};

inline DeviceWindowsOpen& DeviceWindowsOpen()
{
    static struct DeviceWindowsOpen windows;
    return windows;
}
