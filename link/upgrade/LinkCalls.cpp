/*
 * Holds the single DialogLinkCalls, created on its first use.
 */
#include "link/upgrade/LinkCalls.h"

DialogLinkCalls& CurrentDialogLinkCalls()
{
    static DialogLinkCalls calls;
    return calls;
}
