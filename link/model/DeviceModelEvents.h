#pragma once
// What changed in the device model, for the windows that show it. One object, owned by the
// device model (g_deviceModel.events); a window connects to its signals with itself as the
// context object, so that the connection ends with the window.
//
// Every signal arrives on the user-interface thread: a change made there is told at once
// (before the Notify call returns); a change made on another thread (the liveness sweep) is
// queued to the user-interface thread and told there in the order that thread made it.
//
// Addresses: bus 0..31; device 0..31 for a controller or DEVICE_BUS_CONTROLLER; gear
// 0..63, or SLAVE_NONE where the change is the device's own.
#include <QObject>

class DeviceModelEvents : public QObject {
    Q_OBJECT
public:
    DeviceModelEvents();

    // Any thread.
    void NotifyValueChanged(int bus, int device, int slave, int resource, int value);
    void NotifyOnlineChanged(int bus, int device, int slave, bool online);
    void NotifyStartupReport(int bus, int device, int version, int kind);
    void NotifyPresenceReport(int bus, int device, int slave);

signals:
    // A resource value that a device reported (a resource event or a values report), as the
    // report gives its target (gear, or 64 and above for the device's own resources).
    void valueChanged(int bus, int device, int slave, int resource, int value);
    // A device came online, or went offline (a presence report, or the liveness sweep when
    // the device's countdown ran out).
    void onlineChanged(int bus, int device, int slave, bool online);
    // A start-up report of a device in the project was taken: its version (stored when it
    // changed) and the kind of start (reset, upgraded or other).
    void startupReported(int bus, int device, int version, int kind);
    // One gear entry of a presence report was taken, whether or not the gear's state changed.
    void presenceReported(int bus, int device, int slave);

private:
    template <typename... Args, typename... Values>
    void Notify(void (DeviceModelEvents::*signal)(Args...), Values... values);
};

// g_deviceModel.events.
DeviceModelEvents& ModelEvents();
