#pragma once
// The shared state of the device link: the gateway table, the port state, the send queue,
// the request in flight, the link threads' flags and the timed-read pauses.
//
// The link lock (g_linkLock) guards the gateway table, g_portState, the broadcast and local
// address texts, the send queue and g_pendingRequest. It is held only while those fields are
// copied or updated: never across a send, a wait, a message box, a log call or a handler.
#include "link/core/Address.h"
#include "link/core/Frame.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

// ---- gateway table and port --------------------------------------------------------------

struct GatewayEntry {
    std::uint32_t configured = 0;  // 1 when a gateway of this bus is known
    std::uint32_t port = 0;        // UDP port of the gateway
    char ip[16] = {};              // dotted IPv4 text, at most 15 characters
};

struct PortState {
    std::uint8_t pcMac[MAC_TRAILER] = {};  // appended to every datagram sent
    std::uint8_t configured = 0;           // an opening attempt found NETMAC non-empty
    std::uint8_t open = 0;                 // the socket is bound and usable
};

inline constexpr int DEFAULT_LINK_PORT = 51168;

extern std::mutex g_linkLock;
extern GatewayEntry g_gatewayTable[BUS_COUNT];
extern PortState g_portState;
extern std::atomic<int> g_srcPort;         // SRCPORT as last read
extern std::atomic<int> g_desPort;         // DESPORT as last read
extern std::string g_broadcastAddress;     // directed broadcast address text (link lock)
extern std::string g_localIpText;          // NETIP as last read (link lock)

// Copies taken under the link lock.
GatewayEntry GatewayEntryOf(int bus);
PortState PortStateNow();
std::string BroadcastAddressText();
std::string LocalIpText();
bool PortIsOpen();

// Where a request to `bus` goes: the gateway entry for 0..31, else the broadcast address on
// DESPORT.
struct LinkDestination {
    std::string ip;
    int port = 0;
};
LinkDestination DestinationOf(int bus);

// ---- send queue and the request in flight -----------------------------------------------

inline constexpr int SEND_QUEUE_SLOTS = 8;
inline constexpr std::size_t SLOT_LOG_CHARACTERS = 99;  // characters of a request's log text kept

struct SendSlot {
    std::uint8_t datagram[MAX_DATAGRAM] = {};
    std::uint8_t length = 0;
    int purposeId = 0;
    int requestKind = 0;
    std::uint8_t bus = 0;
    int command = 0;
    int timeoutMs = 0;
    std::string logText;  // at most SLOT_LOG_CHARACTERS characters (UTF-8)
};

struct SendQueue {
    SendSlot slot[SEND_QUEUE_SLOTS];
    std::uint8_t writeIndex = 0;
    std::uint8_t readIndex = 0;
    std::uint8_t count = 0;
};

struct PendingRequest {
    int purposeId = 0;  // 0: no reply awaited
    int requestKind = 0;
    int command = 0;
    std::uint8_t bus = 0;
    int timeoutMs = 0;
    std::uint64_t sequence = 0;  // counts the requests the sender took (which one this is)
};

extern SendQueue g_sendQueue;            // link lock
extern PendingRequest g_pendingRequest;  // link lock
PendingRequest PendingRequestNow();

// ---- threads and flags ---------------------------------------------------------------------

extern std::atomic<int> g_linkStopping;  // set by the closing main frame: the link threads end
extern std::atomic<int> g_senderRun;
extern std::atomic<int> g_receiverRun;

// The frame's timed-read pauses: set to 12 by the send operation, counted down by the
// resource lists' timers.
extern std::atomic<std::uint8_t> g_outputReadPause;
extern std::atomic<std::uint8_t> g_inputReadPause;
inline constexpr std::uint8_t READ_PAUSE_TICKS = 12;

// ---- fixed delays ------------------------------------------------------------------------
// The protocol's pauses. They keep these values in the program; tests may shorten them.
struct LinkTiming {
    std::atomic<int> senderPollMs{10};     // after every pass of the sender
    std::atomic<int> noWaitPauseMs{100};   // after a request without reply wait
    std::atomic<int> receiverPauseMs{10};  // after every datagram received
};
LinkTiming& Timing();

// ---- hand-over from the receiver thread ------------------------------------------------------
// Written by the receiver thread and read only while it waits for the user-interface thread.
struct ReceivedDatagram {
    std::uint8_t address[4] = {};  // sender IPv4, first octet first
    std::uint16_t port = 0;
    std::uint16_t length = 0;      // without the 6-byte trailer
    std::uint8_t bytes[MAX_KEPT_DATAGRAM] = {};
};
extern ReceivedDatagram g_receivedDatagram;
