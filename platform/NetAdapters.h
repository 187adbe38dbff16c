#pragma once
// The network adapters of this machine: name, description, hardware address, IPv4
// addresses with their masks and the default gateway, in the order the system lists them.
// Read from getifaddrs (the hardware address from the AF_PACKET entry) and the default
// routes of /proc/net/route. The loopback adapter is listed as well (its hardware
// address is six zero bytes), so that a program folder can be set up on loopback.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace platform {

struct NetAdapter {
    std::string name;
    std::string description;              // Linux has none of its own: the name, "(loopback)" marked
    std::vector<std::uint8_t> mac;        // as many bytes as the adapter reports; empty when none
    std::vector<std::uint32_t> addresses; // IPv4, first octet in the high byte
    std::vector<std::uint32_t> masks;     // one per address
    std::uint32_t gateway = 0;            // default gateway through this adapter, 0 when none
};

std::vector<NetAdapter> ListNetAdapters();

// "xx-xx-xx-xx-xx-xx": each byte as two lower-case hex digits, joined by '-'.
std::string FormatMacText(const std::vector<std::uint8_t>& mac);

// The default gateway per interface from the text of /proc/net/route (first default route
// of an interface wins). Lines that do not parse are skipped.
std::map<std::string, std::uint32_t> ParseDefaultGateways(const std::string& routeTable);

} // namespace platform
