/*
 * One events object, made on the first call and shared by every sender and receiver.
 */
#include "project/ProjectWindowEvents.h"

ProjectWindowEvents& ProjectEvents()
{
    static ProjectWindowEvents events;
    return events;
}
