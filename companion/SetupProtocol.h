#pragma once
// The gateway set-up protocol of Brivane on UDP port 1500: the discovery probe and its
// reply, the network-parameter packet, the firmware upload frames and their
// acknowledgements, and how a received datagram is routed. Plain code, no window.
//
// Addresses in the packets are stored last octet first (the byte at the lowest offset is
// the last octet of the dotted form); ports are 16-bit little-endian; upload frames carry
// their CRC high byte first. In this code an address is a 32-bit number with the first
// octet in the high byte, so on the wire it is simply little-endian.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brivane {

constexpr std::uint16_t DEVICE_SETUP_PORT = 1500;

// Request tags of the last datagram sent; they decide how replies are read.
constexpr int TAG_SCAN = 102;
constexpr int TAG_SETTINGS = 136;
constexpr int TAG_UPLOAD = 141;

constexpr std::size_t DISCOVERY_PROBE_SIZE = 38;
constexpr std::size_t DISCOVERY_REPLY_MIN = 48;
constexpr std::size_t NET_PARAM_PACKET_SIZE = 45;
constexpr std::size_t DATAGRAM_MAX = 256;
constexpr std::size_t GATEWAY_NAME_MAX = 16;

constexpr std::uint8_t PROBE_UNICAST_REPLY = 0xA1;   // check box "broadcast reply" clear
constexpr std::uint8_t PROBE_BROADCAST_REPLY = 0x30; // checked ('0')

using Mac = std::array<std::uint8_t, 6>;

// Where a program's own tests and trials point the protocol: the set-up port of the
// gateways and the address that stands for "all gateways" (the limited broadcast).
struct SetupConfig {
    std::uint16_t setupPort = DEVICE_SETUP_PORT;
    std::string broadcastTarget = "255.255.255.255";
};
SetupConfig& Config();
// The address for "all gateways" from a socket bound to localIpText: the configured one,
// except that a socket on a loopback address reaches only the loopback network, whose
// broadcast is 127.255.255.255 (the limited broadcast would leave by another adapter
// with a loopback source).
std::string BroadcastTargetFor(const std::string& localIpText);

// The MAC of the NETMAC setting: hex pairs at character positions 0-1, 3-4, ... 15-16,
// high digit first. A pair with a character that is no hex digit (also a missing one)
// gives 0xFF.
Mac ParseMacSetting(const std::string& text);
// "%02X" of each byte joined without separators (the device list's MAC column).
std::string FormatMacColumn(const Mac& mac);

// The split the dialogs use for a dotted text: at most four numbers at the dots, each
// read as a decimal number (leading digits, 0 when none) and cut to a byte; missing
// numbers are 0.
std::uint32_t ParseDottedLoose(const std::string& dotted);
std::string FormatDotted(std::uint32_t address);

std::array<std::uint8_t, DISCOVERY_PROBE_SIZE> BuildDiscoveryProbe(bool broadcastReply, const Mac& pcMac);

struct DiscoveryReply {
    Mac mac{};
    std::uint8_t version = 0;
    std::uint32_t pcIp = 0;
    std::uint16_t pcPort = 0;
    std::uint32_t deviceIp = 0;
    std::uint16_t devicePort = 0;
    std::uint32_t defaultGateway = 0;
    std::uint8_t deviceType = 0;
    std::string name;  // raw bytes up to the first NUL, at most 16
    std::uint32_t mask = 0;
};
// nullopt for fewer than 48 bytes; bytes after the 48th are ignored.
std::optional<DiscoveryReply> ParseDiscoveryReply(const std::uint8_t* data, std::size_t length);

struct NetParams {
    Mac mac{};
    std::uint32_t pcIp = 0;
    int pcPort = 0;       // the low 16 bits go out
    std::uint32_t deviceIp = 0;
    int devicePort = 0;   // the low 16 bits go out
    std::uint32_t defaultGateway = 0;
    std::string name;     // bytes; the first 16 go out, NUL-padded when shorter
    std::uint32_t mask = 0;
};
std::array<std::uint8_t, NET_PARAM_PACKET_SIZE> BuildNetParamPacket(const NetParams& p);

// Upload frames: [command, n, n data bytes, CRC high, CRC low].
constexpr std::uint8_t UPLOAD_START = '0';
constexpr std::uint8_t UPLOAD_DATA = '1';
constexpr std::uint8_t UPLOAD_CHECK = '2';
constexpr std::uint8_t UPLOAD_RESET = '3';

std::vector<std::uint8_t> BuildUploadFrame(std::uint8_t command, const std::uint8_t* data, std::uint8_t n);
std::vector<std::uint8_t> BuildStartFrame(std::uint8_t deviceType, std::uint32_t imageLength);
// block: the 32 de-scrambled image bytes at offset; they are scrambled for sending.
std::vector<std::uint8_t> BuildDataFrame(std::uint8_t deviceType, std::uint32_t offset, const std::uint8_t* block);
std::vector<std::uint8_t> BuildCheckFrame(std::uint32_t imageLength, std::uint8_t crcHigh, std::uint8_t crcLow);
std::vector<std::uint8_t> BuildResetFrame();

// An acknowledgement [command, n, 'Y', ..., CRC high, CRC low] that the upload takes:
// at least 5 bytes, the n data bytes present, the CRC over everything before it right,
// and '0', '2', '3' with n = 1 and 'Y', or '1' with n = 4 and a first data byte 'Y' while
// the image is held. The command is not compared with the frame in flight.
bool IsAcceptedUploadAck(const std::uint8_t* data, std::size_t length, bool imagePresent);

enum class Route { Drop, AddDevice, UploadAck };
// What the main window does with a datagram from senderIp:senderPort.
Route RouteDatagram(const std::string& senderIp, int senderPort, std::size_t length, const std::string& localIpText,
                    int lastRequestTag, bool uploadDialogOpen, std::uint16_t setupPort);

} // namespace brivane
