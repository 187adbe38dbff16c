#pragma once
// What the device windows tell each other: a scan or a deletion asks the open device list to
// read its rows again. The signals are emitted and received on the user-interface thread.
#include <QObject>

class DeviceWindowEvents : public QObject {
    Q_OBJECT
signals:
    // The open device list reads its rows again (CDriverListView::RefreshList(TRUE)).
    void deviceListRefreshRequested();
};

DeviceWindowEvents& DeviceEvents();
