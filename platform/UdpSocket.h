#pragma once
// IPv4 UDP sockets over POSIX.
//
// One socket is bound to a local address and port and used for sending and receiving.
// Receive blocks (optionally with a time-out) and reports the sender's address and port;
// Close may be called from any thread and wakes every receive blocked on the socket, which
// then returns Closed. The socket is only released once no call is inside it any more, so
// a descriptor is never reused under a running receive.
//
// Linux delivers no broadcast datagram to a socket bound to a unicast address. With the
// option receiveBroadcasts the socket opens a second, receive-only descriptor on the
// wildcard address and the same port (both with SO_REUSEADDR), and Receive reads from
// both with the same rules; sends always leave from the bound address.
//
// Addresses are 32-bit numbers with the first octet in the high byte (127.0.0.1 is
// 0x7F000001); ports are in host order.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

constexpr std::uint32_t IPV4_ANY = 0;
constexpr std::uint32_t IPV4_BROADCAST = 0xFFFFFFFFu;

// Strict dotted IPv4 ("a.b.c.d", each 0..255); nullopt for anything else.
std::optional<std::uint32_t> ParseIpv4(const std::string& dotted);
// "a.b.c.d", first octet first.
std::string FormatIpv4(std::uint32_t address);

enum class UdpOpenStatus {
    Ok,
    SocketFailed,      // no socket could be created
    BroadcastRefused,  // SO_BROADCAST could not be set
    BindRefused,       // the address is not one of this machine's, the port is taken, ...
};

enum class UdpReceiveStatus {
    Ok,
    Truncated,  // the datagram was longer than the buffer; it is consumed, length tells its size
    TimedOut,
    Closed,     // the socket is (or was just) closed
    Error,
};

struct UdpReceiveResult {
    UdpReceiveStatus status = UdpReceiveStatus::Error;
    std::size_t length = 0;           // bytes of the datagram (its real size when Truncated)
    std::uint32_t sourceAddress = 0;
    std::uint16_t sourcePort = 0;
};

class UdpSocket {
public:
    struct Options {
        bool broadcast = false;          // allow sending to broadcast addresses
        bool reuseAddress = false;       // SO_REUSEADDR before binding
        bool receiveBroadcasts = false;  // also receive on the wildcard address (see above)
    };

    UdpSocket();
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Closes a socket still open, then opens and binds. Port 0 takes any free port.
    UdpOpenStatus Open(std::uint32_t localAddress, std::uint16_t localPort, const Options& options);
    // The text must be a strict dotted address; anything else is BindRefused.
    UdpOpenStatus Open(const std::string& localAddress, std::uint16_t localPort, const Options& options);

    bool IsOpen() const;
    std::uint32_t LocalAddress() const;
    std::uint16_t LocalPort() const;  // the port the system gave the socket; 0 while closed
    int LastError() const;            // errno of the last failed call

    // True when the whole datagram was handed to the system.
    bool SendTo(std::uint32_t address, std::uint16_t port, const void* data, std::size_t length);

    // Waits for one datagram (timeoutMs < 0: without limit) and copies at most capacity bytes.
    UdpReceiveResult Receive(void* buffer, std::size_t capacity, int timeoutMs = -1);

    // Thread-safe; wakes blocked receives and returns once they have left.
    void Close();

private:
    bool Enter();
    void Leave();

    mutable std::mutex mutex_;
    std::condition_variable idle_;
    int fd_ = -1;
    int broadcastFd_ = -1;  // receive-only wildcard descriptor, or -1
    int wakeFd_ = -1;       // eventfd that Close signals
    bool closing_ = false;
    int busy_ = 0;          // calls inside the socket
    std::uint32_t localAddress_ = 0;
    std::uint16_t localPort_ = 0;
    int lastError_ = 0;
};

} // namespace platform
