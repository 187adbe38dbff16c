/*
 * One shared DeviceWindowEvents, built on the first call and reused after that.
 */
#include "devices/DeviceWindowEvents.h"

DeviceWindowEvents& DeviceEvents()
{
    static DeviceWindowEvents events;
    return events;
}
