/*
 * Defines the link's shared globals and accessors that copy them under the link lock, so callers
 * get a consistent snapshot without holding it. Ports and flags are atomics read without the lock.
 */
#include "link/LinkState.h"

std::mutex g_linkLock;
GatewayEntry g_gatewayTable[BUS_COUNT];
PortState g_portState;
std::atomic<int> g_srcPort{DEFAULT_LINK_PORT};
std::atomic<int> g_desPort{DEFAULT_LINK_PORT};
std::string g_broadcastAddress = "255.255.255.255";
std::string g_localIpText;

SendQueue g_sendQueue;
PendingRequest g_pendingRequest;
ReceivedDatagram g_receivedDatagram;

std::atomic<int> g_linkStopping{0};
std::atomic<int> g_senderRun{0};
std::atomic<int> g_receiverRun{0};
std::atomic<std::uint8_t> g_outputReadPause{0};
std::atomic<std::uint8_t> g_inputReadPause{0};

GatewayEntry GatewayEntryOf(int bus)
{
    // A bus outside 0..31 gets a default entry: unconfigured, port 0 and an empty IP.
    if (bus < 0 || bus >= BUS_COUNT)
        return {};
    std::lock_guard<std::mutex> lock(g_linkLock);
    return g_gatewayTable[bus];
}

PortState PortStateNow()
{
    std::lock_guard<std::mutex> lock(g_linkLock);
    return g_portState;
}

std::string BroadcastAddressText()
{
    std::lock_guard<std::mutex> lock(g_linkLock);
    return g_broadcastAddress;
}

std::string LocalIpText()
{
    std::lock_guard<std::mutex> lock(g_linkLock);
    return g_localIpText;
}

bool PortIsOpen()
{
    std::lock_guard<std::mutex> lock(g_linkLock);
    return g_portState.open != 0;
}

LinkDestination DestinationOf(int bus)
{
    std::lock_guard<std::mutex> lock(g_linkLock);
    if (bus >= 0 && bus < BUS_COUNT) {
        const GatewayEntry& e = g_gatewayTable[bus];
        return {std::string(e.ip), static_cast<int>(e.port)};
    }
    return {g_broadcastAddress, g_desPort.load()};
}

PendingRequest PendingRequestNow()
{
    std::lock_guard<std::mutex> lock(g_linkLock);
    return g_pendingRequest;
}

LinkTiming& Timing()
{
    // Constructed on first use; its atomic fields let tests shorten the delays while the threads
    // run.
    static LinkTiming timing;
    return timing;
}
