/*
 * Resets the link's shared state at start-up, zeroing the gateway table under the link lock.
 */
#include "link/Link.h"

void InitLinkState()
{
    ClearSendQueue();
    {
        std::lock_guard<std::mutex> lock(g_linkLock);
        for (GatewayEntry& e : g_gatewayTable)
            e = GatewayEntry{};
    }
    g_linkStopping = 0;
    g_outputReadPause = 0;
    g_inputReadPause = 0;
}
