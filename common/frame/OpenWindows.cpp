/*
 * A single registry for the whole run, built on first call.
 */
#include "common/frame/OpenWindows.h"

OpenWindows& Windows()
{
    static OpenWindows windows;
    return windows;
}
