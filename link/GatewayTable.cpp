/*
 * Updates the per-bus gateway entries under the link lock and converts the settings' address
 * values: decimal numbers through ReadDecimal64, a directed broadcast text from a gateway and a
 * mask, and dotted text to a 32-bit address.
 */
#include "link/GatewayTable.h"

#include "link/LinkState.h"

#include <cstdio>
#include <cstring>

int SetGateway(int bus, std::uint32_t port, std::string_view ip)
{
    if (bus < 0 || bus >= BUS_COUNT)
        return 0;
    std::lock_guard<std::mutex> lock(g_linkLock);
    GatewayEntry& e = g_gatewayTable[bus];
    e.configured = 1;
    e.port = port;
    // At most 15 characters are copied after the zeroing, so byte 15 stays a terminator; a
    // 20-character text keeps its first 15.
    const std::size_t n = ip.size() < sizeof(e.ip) - 1 ? ip.size() : sizeof(e.ip) - 1;
    std::memset(e.ip, 0, sizeof(e.ip));
    std::memcpy(e.ip, ip.data(), n);
    return 1;
}

namespace {

// Callers hold the link lock, which also guards g_broadcastAddress. The configured flag is left as
// the caller set it.
void MakeBroadcastEntry(GatewayEntry& e)
{
    e.port = static_cast<std::uint32_t>(g_desPort.load());
    std::memset(e.ip, 0, sizeof(e.ip));
    const std::size_t n = g_broadcastAddress.size() < sizeof(e.ip) - 1 ? g_broadcastAddress.size()
                                                                         : sizeof(e.ip) - 1;
    std::memcpy(e.ip, g_broadcastAddress.data(), n);
}

} // namespace

int ResetGateway(int bus)
{
    if (bus < 0 || bus > 31)
        return 0;
    std::lock_guard<std::mutex> lock(g_linkLock);
    GatewayEntry& e = g_gatewayTable[bus];
    e.configured = 0;
    MakeBroadcastEntry(e);
    return 1;
}

void FillUnconfiguredGateways()
{
    std::lock_guard<std::mutex> lock(g_linkLock);
    for (GatewayEntry& e : g_gatewayTable)
        if (!e.configured)
            MakeBroadcastEntry(e);
}

std::int64_t ReadDecimal64(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');  // wraps like the C reader
    return negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
}

std::string DirectedBroadcastText(std::string_view gateway, std::string_view mask)
{
    const auto g = static_cast<std::uint32_t>(ReadDecimal64(gateway));
    const auto m = static_cast<std::uint32_t>(ReadDecimal64(mask));
    const std::uint32_t b = (g & m) | ~m;
    char text[16];
    std::snprintf(text, sizeof(text), "%u.%u.%u.%u", b >> 24, (b >> 16) & 0xFF, (b >> 8) & 0xFF,
                  b & 0xFF);
    return text;
}

std::uint32_t DottedTextToAddress(std::string_view text)
{
    std::uint32_t address = 0;
    std::size_t start = 0;
    for (int part = 0; part < 4; ++part) {
        std::uint32_t octet = 0;
        if (start <= text.size()) {
            std::size_t dot = text.find('.', start);
            std::string_view piece = text.substr(start, dot == std::string_view::npos ? text.size() - start
                                                                                      : dot - start);
            octet = static_cast<std::uint32_t>(ReadDecimal64(piece)) & 0xFF;
            // After the last piece, start passes the end, so the remaining parts read as 0:
            // "10.0.5" becomes 0x0A000500. Each part keeps only its low 8 bits.
            start = dot == std::string_view::npos ? text.size() + 1 : dot + 1;
        }
        address = (address << 8) | octet;
    }
    return address;
}
