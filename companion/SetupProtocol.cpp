/*
 * Encodes and decodes the set-up protocol's packets at fixed byte offsets. Addresses go out low
 * byte first (the last dotted octet first), ports little-endian, and upload lengths and offsets as
 * 24-bit big-endian. All upload frames share one builder that appends a CRC, while
 * IsAcceptedUploadAck and RouteDatagram decide which received datagrams reach the device list or
 * the upload. Config holds the port and broadcast target that the rest reads.
 */
#include "companion/SetupProtocol.h"

#include "companion/BrivaneText.h"
#include "link/core/Crc16.h"
#include "link/core/TextHelpers.h"
#include "link/core/Firmware.h"

#include <cstdio>
#include <cstring>

namespace brivane {
namespace {

void PutAddress(std::uint8_t* out, std::uint32_t address)
{
    out[0] = static_cast<std::uint8_t>(address & 0xFF);
    out[1] = static_cast<std::uint8_t>((address >> 8) & 0xFF);
    out[2] = static_cast<std::uint8_t>((address >> 16) & 0xFF);
    out[3] = static_cast<std::uint8_t>((address >> 24) & 0xFF);
}

std::uint32_t GetAddress(const std::uint8_t* in)
{
    return static_cast<std::uint32_t>(in[0]) | (static_cast<std::uint32_t>(in[1]) << 8) |
           (static_cast<std::uint32_t>(in[2]) << 16) | (static_cast<std::uint32_t>(in[3]) << 24);
}

// Example: port 1500 (0x05DC) goes out as DC 05.
void PutPort(std::uint8_t* out, int port)
{
    out[0] = static_cast<std::uint8_t>(port & 0xFF);
    out[1] = static_cast<std::uint8_t>((port >> 8) & 0xFF);
}

// Unlike addresses and ports, high byte first; bits above 24 are dropped, so 0x012345 gives 01 23
// 45.
void Put24(std::uint8_t* out, std::uint32_t v)
{
    out[0] = static_cast<std::uint8_t>((v >> 16) & 0xFF);
    out[1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    out[2] = static_cast<std::uint8_t>(v & 0xFF);
}

} // namespace

SetupConfig& Config()
{
    // Created on first use and shared by every caller, so a change to it affects all later packets
    // and routing.
    static SetupConfig config;
    return config;
}

std::string BroadcastTargetFor(const std::string& localIpText)
{
    const std::string& target = Config().broadcastTarget;
    // rfind at position 0 is a starts-with test, so any 127.x.x.x local address gets the loopback
    // broadcast.
    if (target == "255.255.255.255" && localIpText.rfind("127.", 0) == 0)
        return "127.255.255.255";
    return target;
}

Mac ParseMacSetting(const std::string& text)
{
    Mac mac{};
    for (std::size_t i = 0; i < mac.size(); ++i) {
        // Each pair starts three characters after the previous one, skipping one separator of any
        // kind: positions 0, 3, 6, 9, 12 and 15.
        const std::size_t p = 3 * i;
        std::uint8_t hi = p < text.size() ? HexDigitValue(text[p]) : 0xFF;
        std::uint8_t lo = p + 1 < text.size() ? HexDigitValue(text[p + 1]) : 0xFF;
        mac[i] = (hi > 15 || lo > 15) ? 0xFF : static_cast<std::uint8_t>((hi << 4) | lo);
    }
    return mac;
}

std::string FormatMacColumn(const Mac& mac)
{
    // Twelve hex digits plus the terminating NUL.
    char text[13];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    return text;
}

std::uint32_t ParseDottedLoose(const std::string& dotted)
{
    std::uint32_t result = 0;
    std::size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        unsigned value = 0;
        // After the last dot pos is set past the end, so the remaining numbers are skipped and
        // stay 0: "10.1" gives 10.1.0.0.
        if (pos <= dotted.size()) {
            std::size_t end = dotted.find('.', pos);
            std::string part = dotted.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
            std::size_t k = 0;
            while (k < part.size() && (part[k] == ' ' || part[k] == '\t'))
                ++k;
            bool negative = k < part.size() && part[k] == '-';
            if (negative || (k < part.size() && part[k] == '+'))
                ++k;
            while (k < part.size() && part[k] >= '0' && part[k] <= '9') {
                value = value * 10 + static_cast<unsigned>(part[k] - '0');
                // Keeping 16 bits leaves the low byte unchanged, since 65536 is a multiple of 256:
                // "300" stays 300 and then becomes byte 44.
                value &= 0xFFFFu; // only the low byte survives; keep the sum small
                ++k;
            }
            // A minus sign negates the value, so "-1" ends up as byte 255.
            if (negative)
                value = 0u - value;
            pos = end == std::string::npos ? dotted.size() + 1 : end + 1;
        }
        // Each number is shifted in after the previous ones, so the first dotted number ends in
        // the high byte.
        result = (result << 8) | (value & 0xFF);
    }
    return result;
}

std::string FormatDotted(std::uint32_t address)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", (address >> 24) & 0xFF, (address >> 16) & 0xFF,
                  (address >> 8) & 0xFF, address & 0xFF);
    return text;
}

std::array<std::uint8_t, DISCOVERY_PROBE_SIZE> BuildDiscoveryProbe(bool broadcastReply, const Mac& pcMac)
{
    static const char TEXT[] = "quorvanel01234567890123456789quorvanel";
    static_assert(sizeof TEXT - 1 == DISCOVERY_PROBE_SIZE);
    std::array<std::uint8_t, DISCOVERY_PROBE_SIZE> probe{};
    std::memcpy(probe.data(), TEXT, DISCOVERY_PROBE_SIZE);
    // Byte 19 and the six bytes from 20 overwrite those positions of the fixed text with the reply
    // mode and the PC's MAC.
    probe[19] = broadcastReply ? PROBE_BROADCAST_REPLY : PROBE_UNICAST_REPLY;
    std::memcpy(probe.data() + 20, pcMac.data(), pcMac.size());
    return probe;
}

std::optional<DiscoveryReply> ParseDiscoveryReply(const std::uint8_t* data, std::size_t length)
{
    // Only 44 bytes are read (up to the mask at 40-43), but 48 are required.
    if (!data || length < DISCOVERY_REPLY_MIN)
        return std::nullopt;
    DiscoveryReply r;
    std::memcpy(r.mac.data(), data, 6);
    r.version = data[6];
    r.pcIp = GetAddress(data + 7);
    r.pcPort = static_cast<std::uint16_t>(data[11] | (data[12] << 8));
    r.deviceIp = GetAddress(data + 13);
    r.devicePort = static_cast<std::uint16_t>(data[17] | (data[18] << 8));
    r.defaultGateway = GetAddress(data + 19);
    r.deviceType = data[23];
    std::size_t n = 0;
    // The name field is bytes 24-39; the scan stops at the first NUL or after 16 bytes, so an
    // unterminated name is cut at 16.
    while (n < GATEWAY_NAME_MAX && data[24 + n] != 0)
        ++n;
    r.name.assign(reinterpret_cast<const char*>(data + 24), n);
    r.mask = GetAddress(data + 40);
    return r;
}

std::array<std::uint8_t, NET_PARAM_PACKET_SIZE> BuildNetParamPacket(const NetParams& p)
{
    // Zero-initialised, so bytes 7 and 24 and the unused tail of the name field stay 0. Layout:
    // 't', MAC 1-6, PC address 8-11 and port 12-13, device address 14-17 and port 18-19, gateway
    // 20-23, name 25-40, mask 41-44.
    std::array<std::uint8_t, NET_PARAM_PACKET_SIZE> out{};
    out[0] = 't';
    std::memcpy(out.data() + 1, p.mac.data(), 6);
    out[7] = 0;
    PutAddress(out.data() + 8, p.pcIp);
    PutPort(out.data() + 12, p.pcPort);
    PutAddress(out.data() + 14, p.deviceIp);
    PutPort(out.data() + 18, p.devicePort);
    PutAddress(out.data() + 20, p.defaultGateway);
    out[24] = 0;
    std::memcpy(out.data() + 25, p.name.data(), std::min(p.name.size(), GATEWAY_NAME_MAX));
    PutAddress(out.data() + 41, p.mask);
    return out;
}

std::vector<std::uint8_t> BuildUploadFrame(std::uint8_t command, const std::uint8_t* data, std::uint8_t n)
{
    std::vector<std::uint8_t> frame;
    frame.reserve(n + 4u);
    frame.push_back(command);
    frame.push_back(n);
    frame.insert(frame.end(), data, data + n);
    // The CRC covers the command and length bytes as well as the data.
    const std::uint16_t crc = Crc16(frame.data(), frame.size());
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    return frame;
}

std::vector<std::uint8_t> BuildStartFrame(std::uint8_t deviceType, std::uint32_t imageLength)
{
    // The other three bytes are filled by Put24 with the image length.
    std::uint8_t d[4] = {deviceType};
    Put24(d + 1, imageLength);
    return BuildUploadFrame(UPLOAD_START, d, 4);
}

std::vector<std::uint8_t> BuildDataFrame(std::uint8_t deviceType, std::uint32_t offset, const std::uint8_t* block)
{
    std::uint8_t d[3 + UPGRADE_BLOCK_SIZE];
    Put24(d, offset);
    // The block is scrambled straight into the frame data after the 24-bit offset, and sizeof d
    // gives the data length n.
    ScrambleUpgradeBlock(deviceType, offset, block, UPGRADE_BLOCK_SIZE, d + 3);
    return BuildUploadFrame(UPLOAD_DATA, d, sizeof d);
}

std::vector<std::uint8_t> BuildCheckFrame(std::uint32_t imageLength, std::uint8_t crcHigh, std::uint8_t crcLow)
{
    std::uint8_t d[5];
    Put24(d, imageLength);
    d[3] = crcHigh;
    d[4] = crcLow;
    return BuildUploadFrame(UPLOAD_CHECK, d, 5);
}

std::vector<std::uint8_t> BuildResetFrame()
{
    const std::uint8_t d[1] = {0};
    return BuildUploadFrame(UPLOAD_RESET, d, 1);
}

bool IsAcceptedUploadAck(const std::uint8_t* data, std::size_t length, bool imagePresent)
{
    if (!data || length < 5)
        return false;
    const std::size_t n = data[1];
    if (length < n + 4)
        return false;
    // The CRC is taken over all but the last two bytes of the datagram, so bytes beyond n + 4 are
    // covered by it rather than rejected.
    const std::uint16_t crc = Crc16(data, length - 2);
    if (crc != ((static_cast<std::uint16_t>(data[length - 2]) << 8) | data[length - 1]))
        return false;
    if (data[2] != 'Y')
        return false;
    switch (data[0]) {
    case UPLOAD_START:
    case UPLOAD_CHECK:
    // Example: a start acknowledgement '0', 1, 'Y', CRC high, CRC low is five bytes and passes
    // with n = 1.
    case UPLOAD_RESET: return n == 1;
    // Data acknowledgements count only while the worker holds the image.
    case UPLOAD_DATA: return n == 4 && imagePresent;
    default: return false;
    }
}

Route RouteDatagram(const std::string& senderIp, int senderPort, std::size_t length, const std::string& localIpText,
                    int lastRequestTag, bool uploadDialogOpen, std::uint16_t setupPort)
{
    // Compared first, so a datagram from the local address is dropped even when it comes from the
    // set-up port.
    if (senderIp == localIpText)
        return Route::Drop; // the program's own broadcast
    if (senderPort != setupPort)
        return Route::Drop;
    // Replies are read by the last request sent; after a settings request (136) every datagram is
    // dropped here.
    if (lastRequestTag == TAG_SCAN)
        return length >= DISCOVERY_REPLY_MIN ? Route::AddDevice : Route::Drop;
    if (lastRequestTag == TAG_UPLOAD && uploadDialogOpen)
        return Route::UploadAck;
    return Route::Drop;
}

} // namespace brivane
