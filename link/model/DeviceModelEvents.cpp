/*
 * Turns each Notify call into its signal on the thread the object lives in. A call made on that
 * thread emits the signal at once; a call from any other thread posts a queued lambda carrying
 * copies of the values, and that lambda emits the signal there later.
 */
#include "link/model/DeviceModelEvents.h"

#include "link/model/DeviceModel.h"

#include <QThread>

DeviceModelEvents::DeviceModelEvents() { setObjectName(QStringLiteral("deviceModelEvents")); }

template <typename... Args, typename... Values>
void DeviceModelEvents::Notify(void (DeviceModelEvents::*signal)(Args...), Values... values)
{
    // thread() is the object's own thread affinity, not the caller's thread.
    if (QThread::currentThread() == thread()) {
        (this->*signal)(values...);
        return;
    }
    // Events that Qt queues from one thread to an object are handled in posting order, so changes
    // from the sweep are told in the order the sweep made them.
    QMetaObject::invokeMethod(
        this, [this, signal, values...] { (this->*signal)(values...); }, Qt::QueuedConnection);
}

void DeviceModelEvents::NotifyValueChanged(int bus, int device, int slave, int resource, int value)
{
    Notify(&DeviceModelEvents::valueChanged, bus, device, slave, resource, value);
}

void DeviceModelEvents::NotifyOnlineChanged(int bus, int device, int slave, bool online)
{
    Notify(&DeviceModelEvents::onlineChanged, bus, device, slave, online);
}

void DeviceModelEvents::NotifyStartupReport(int bus, int device, int version, int kind)
{
    Notify(&DeviceModelEvents::startupReported, bus, device, version, kind);
}

void DeviceModelEvents::NotifyPresenceReport(int bus, int device, int slave)
{
    Notify(&DeviceModelEvents::presenceReported, bus, device, slave);
}

DeviceModelEvents& ModelEvents() { return g_deviceModel.events; }
