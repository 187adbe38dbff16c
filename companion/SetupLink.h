#pragma once
// The main window's socket for the set-up protocol and the one send operation of the
// program. The window, its receiver thread and an upload worker share it, so it lives as
// long as the last of them.
#include "platform/UdpSocket.h"
#include "platform/WorkerThread.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace brivane {

// Tag of the last datagram handed to the send operation (102 scan, 136 settings, 141 upload).
extern std::atomic<int> g_lastRequestTag;

struct ReceivedDatagram {
    std::array<std::uint8_t, 4> senderIp{};  // first octet first
    std::uint16_t senderPort = 0;
    std::uint16_t length = 0;
    std::array<std::uint8_t, 256> data{};
};

class SetupLink {
public:
    enum class OpenResult { Ok, BroadcastRefused, BindRefused };

    // Binds to localIp with any free port, broadcast sending on. Because Linux hands no
    // broadcast to a socket bound to a unicast address, a receive-only socket on the
    // wildcard address and the same port is opened too; replies from both pass the same
    // checks (length, source address and port) in the main window.
    OpenResult Open(const std::string& localIp);
    void Close();
    bool IsOpen() const { return socket_.IsOpen(); }
    std::uint16_t LocalPort() const { return socket_.LocalPort(); }

    // Sends length bytes to dottedIp (split at its dots, each number cut to a byte) and
    // port. A failure shows "Send data failed ! -1". The tag is remembered either way.
    bool SendDatagram(int tag, const std::uint8_t* data, std::size_t length, const std::string& dottedIp, int port);

    // One datagram of at most 256 bytes; longer ones are consumed and reported Truncated.
    platform::UdpReceiveResult Receive(std::uint8_t* buffer, std::size_t capacity, int timeoutMs = -1);

private:
    platform::UdpSocket socket_;
};

// The receiver loop, run on the main window's worker: every datagram of at most 256 bytes
// goes to deliver (which hands it to the user-interface thread and waits); 10 ms pause after
// each receive. Ends when the socket closes or shouldRun turns false.
void RunReceiver(SetupLink& link, const std::function<bool()>& shouldRun,
                 const std::function<void(const ReceivedDatagram&)>& deliver);

} // namespace brivane
