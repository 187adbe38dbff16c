#include "link/SendPath.h"

#include "link/LinkShell.h"
#include "link/LinkState.h"
#include "link/core/Capture.h"
#include "link/core/Frame.h"

namespace {

// Length of the UTF-8 sequence starting at text[i], 1 for a byte that starts none.
std::size_t SequenceLength(std::string_view text, std::size_t i)
{
    const auto b = static_cast<unsigned char>(text[i]);
    std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (n <= 1 || i + n > text.size())
        return 1;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
            return 1;
    return n;
}

} // namespace

std::string CutUtf8Characters(std::string_view text, std::size_t characters)
{
    std::size_t i = 0;
    for (std::size_t c = 0; c < characters && i < text.size(); ++c)
        i += SequenceLength(text, i);
    return std::string(text.substr(0, i));
}

int EnqueueDatagram(std::uint8_t bus, int requestKind, int command, int purposeId,
                    const std::uint8_t* datagram, std::size_t length, int timeoutMs,
                    std::string_view logText)
{
    if (length > MAX_DATAGRAM || (length > 0 && !datagram))
        return 0;
    std::string text = CutUtf8Characters(logText, SLOT_LOG_CHARACTERS);
    std::lock_guard<std::mutex> lock(g_linkLock);
    SendQueue& q = g_sendQueue;
    if (q.count >= SEND_QUEUE_SLOTS)
        return 0;
    SendSlot& slot = q.slot[q.writeIndex];
    std::copy(datagram, datagram + length, slot.datagram);
    slot.length = static_cast<std::uint8_t>(length);
    slot.purposeId = purposeId;
    slot.requestKind = requestKind;
    slot.bus = bus;
    slot.command = command;
    slot.timeoutMs = timeoutMs;
    slot.logText = std::move(text);
    q.writeIndex = static_cast<std::uint8_t>((q.writeIndex + 1) % SEND_QUEUE_SLOTS);
    ++q.count;
    return 1;
}

void ClearSendQueue()
{
    std::lock_guard<std::mutex> lock(g_linkLock);
    g_sendQueue = SendQueue{};
    g_pendingRequest = PendingRequest{};
}

int SendCommand(SendRequest request)
{
    const CommandRecord* record = request.command;
    if (!record)
        return 1;

    // The frame and its Capture line (to the address the request will go to).
    std::uint8_t frame[FRAME_BUFFER_SIZE];
    const std::size_t frameLength = BuildFrame(*record, frame, sizeof(frame));
    if (frameLength == 0)
        return 1;
    {
        const LinkDestination to = DestinationOf(record->bus);
        LinkShell()->LogCapture(QString::fromStdString(CaptureSentLine(to.ip, to.port, frame, frameLength)));
    }

    // More data than one frame carries is not sent.
    if (record->length > MAX_FRAME_DATA)
        return 1;

    // Nothing goes out unless the port is configured and open; the PC's MAC for the
    // datagram's trailer.
    std::uint8_t mac[MAC_TRAILER];
    {
        std::lock_guard<std::mutex> lock(g_linkLock);
        if (!g_portState.configured || !g_portState.open)
            return 1;
        std::copy(g_portState.pcMac, g_portState.pcMac + MAC_TRAILER, mac);
    }

    // The coded datagram with the MAC at its end, into the send queue.
    std::uint8_t datagram[DATAGRAM_BUFFER_SIZE];
    const std::size_t length = BuildDatagram(frame, frameLength, mac, datagram, sizeof(datagram));
    if (length == 0)
        return 1;
    EnqueueDatagram(record->bus, request.requestKind, record->command, request.purposeId, datagram,
                    length, request.timeoutMs, request.logText);

    // Any request but the timed reads pauses the timed reads for a while.
    if (request.requestKind != 55 && request.requestKind != 113) {
        g_outputReadPause = READ_PAUSE_TICKS;
        g_inputReadPause = READ_PAUSE_TICKS;
    }
    return 1;
}
