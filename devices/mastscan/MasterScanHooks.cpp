/*
 * Keeps one hook set, made on first use, for every caller.
 */
#include "devices/mastscan/MasterScanHooks.h"

MasterScanHooks& ScanHooks()
{
    static MasterScanHooks hooks;
    return hooks;
}
