/*
 * Wraps one UDP socket for the set-up protocol. Open binds it with broadcast options, and
 * SendDatagram is the one send path, recording the request tag that later routing reads to decide
 * how a reply is taken. RunReceiver loops over Receive on a worker thread, turning each source
 * address into four octets before handing the datagram on.
 */
#include "companion/SetupLink.h"

#include "companion/SetupProtocol.h"
#include "platform/MessageBox.h"

#include <QCoreApplication>

#include <chrono>
#include <cstring>
#include <thread>

namespace brivane {

// Atomic because the upload worker also sends through SendDatagram, so the tag is written off the
// user-interface thread too.
std::atomic<int> g_lastRequestTag{0};

SetupLink::OpenResult SetupLink::Open(const std::string& localIp)
{
    platform::UdpSocket::Options options;
    options.broadcast = true;
    options.reuseAddress = true;
    options.receiveBroadcasts = true;
    // Port 0 lets the system pick a free port. A socket failure and a refused broadcast both come
    // back as BroadcastRefused, so callers see only two kinds of failure.
    switch (socket_.Open(localIp, 0, options)) {
    case platform::UdpOpenStatus::Ok: return OpenResult::Ok;
    case platform::UdpOpenStatus::BindRefused: return OpenResult::BindRefused;
    case platform::UdpOpenStatus::SocketFailed:
    case platform::UdpOpenStatus::BroadcastRefused: break;
    }
    return OpenResult::BroadcastRefused;
}

void SetupLink::Close()
{
    socket_.Close();
}

bool SetupLink::SendDatagram(int tag, const std::uint8_t* data, std::size_t length, const std::string& dottedIp,
                             int port)
{
    const std::uint32_t address = ParseDottedLoose(dottedIp);
    const bool sent = socket_.SendTo(address, static_cast<std::uint16_t>(port), data, length);
    if (!sent)
        platform::ShowMessageBox(QCoreApplication::translate("CScanDlg", "Send data failed ! %1").arg(-1),
                                 QStringLiteral("Brivane"), platform::MbIcon::Information);
    g_lastRequestTag = tag;
    return sent;
}

platform::UdpReceiveResult SetupLink::Receive(std::uint8_t* buffer, std::size_t capacity, int timeoutMs)
{
    return socket_.Receive(buffer, capacity, timeoutMs);
}

void RunReceiver(SetupLink& link, const std::function<bool()>& shouldRun,
                 const std::function<void(const ReceivedDatagram&)>& deliver)
{
    // One record is reused for every datagram; only its sender fields, its length and its first
    // length bytes are rewritten each time.
    ReceivedDatagram d;
    while (shouldRun()) {
        auto r = link.Receive(d.data.data(), d.data.size());
        if (r.status == platform::UdpReceiveStatus::Closed)
            break;
        if (r.status == platform::UdpReceiveStatus::Ok) {
            d.senderIp = {static_cast<std::uint8_t>(r.sourceAddress >> 24),
                          static_cast<std::uint8_t>(r.sourceAddress >> 16),
                          static_cast<std::uint8_t>(r.sourceAddress >> 8),
                          static_cast<std::uint8_t>(r.sourceAddress)};
            d.senderPort = r.sourcePort;
            d.length = static_cast<std::uint16_t>(r.length);
            // Checked again because the loop may have been told to stop while Receive was waiting,
            // and a datagram taken then is not delivered.
            if (shouldRun())
                deliver(d);
        }
        // A datagram of more than 256 bytes (Truncated) is not received.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace brivane
