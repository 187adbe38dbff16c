/*
 * Lists this machine's network adapters by walking getifaddrs, where an interface appears once per
 * address, and merging the entries of each name into one NetAdapter in first-seen order. Hardware
 * addresses come from AF_PACKET entries and IPv4 addresses with their masks from AF_INET entries;
 * the default gateways are then parsed from the text of /proc/net/route and matched to adapters by
 * interface name.
 */
#include "platform/NetAdapters.h"

#include <arpa/inet.h>
#include <cstdio>
#include <fstream>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>

namespace platform {

std::string FormatMacText(const std::vector<std::uint8_t>& mac)
{
    std::string text;
    // Three characters for "-xx" and one for the terminating zero; a byte never needs more than
    // two hex digits. Example: {0x00, 0x1a, 0xff} gives "00-1a-ff", and an empty vector gives an
    // empty string.
    char part[4];
    for (std::size_t i = 0; i < mac.size(); ++i) {
        std::snprintf(part, sizeof part, i ? "-%02x" : "%02x", mac[i]);
        text += part;
    }
    return text;
}

std::map<std::string, std::uint32_t> ParseDefaultGateways(const std::string& routeTable)
{
    constexpr unsigned long RTF_UP_FLAG = 0x1;
    constexpr unsigned long RTF_GATEWAY_FLAG = 0x2;
    std::map<std::string, std::uint32_t> result;
    std::istringstream in(routeTable);
    std::string line;
    // The first line holds the column titles and is skipped, whatever it says.
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string iface, destination, gateway, flags, refCnt, use, metric, mask;
        // Lines with fewer than eight fields are skipped; further columns are ignored.
        if (!(fields >> iface >> destination >> gateway >> flags >> refCnt >> use >> metric >> mask))
            continue;
        try {
            // std::stoul throws on text that is not hex, and the catch below then skips the line.
            unsigned long dest = std::stoul(destination, nullptr, 16);
            unsigned long gw = std::stoul(gateway, nullptr, 16);
            unsigned long fl = std::stoul(flags, nullptr, 16);
            unsigned long mk = std::stoul(mask, nullptr, 16);
            // A default route has destination and mask 0 and is both up and through a gateway:
            // flags "0003" pass, while "0001" (up, no gateway) does not.
            if (dest != 0 || mk != 0 || !(fl & RTF_UP_FLAG) || !(fl & RTF_GATEWAY_FLAG))
                continue;
            // The kernel prints the address as the native reading of its network-order bytes.
            std::uint32_t address = ntohl(static_cast<std::uint32_t>(gw));
            // emplace leaves an existing key untouched, so a later default route of the same
            // interface is ignored.
            result.emplace(iface, address);
        } catch (...) {
            continue;
        }
    }
    return result;
}

std::vector<NetAdapter> ListNetAdapters()
{
    std::vector<NetAdapter> adapters;
    ifaddrs* list = nullptr;
    // When the call fails no adapter is listed and the route table is not read.
    if (::getifaddrs(&list) != 0)
        return adapters;
    // One NetAdapter per name: each entry of an interface is merged into the adapter found or
    // appended here.
    auto find = [&](const char* name) -> NetAdapter& {
        for (auto& a : adapters)
            if (a.name == name)
                return a;
        NetAdapter a;
        a.name = name;
        adapters.push_back(std::move(a));
        return adapters.back();
    };
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_name || !i->ifa_addr)
            continue;
        NetAdapter& a = find(i->ifa_name);
        if (a.description.empty())
            a.description = (i->ifa_flags & IFF_LOOPBACK) ? a.name + " (loopback)" : a.name;
        if (i->ifa_addr->sa_family == AF_PACKET) {
            auto* ll = reinterpret_cast<const sockaddr_ll*>(i->ifa_addr);
            // sll_halen is clamped to the size of sll_addr so a larger reported length cannot read
            // past the array.
            std::size_t n = ll->sll_halen <= sizeof ll->sll_addr ? ll->sll_halen : sizeof ll->sll_addr;
            a.mac.assign(ll->sll_addr, ll->sll_addr + n);
        } else if (i->ifa_addr->sa_family == AF_INET) {
            auto* in = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
            a.addresses.push_back(ntohl(in->sin_addr.s_addr));
            std::uint32_t mask = 0;
            // The mask stays 0 when none of the IPv4 family is given, so masks keeps exactly one
            // entry per address.
            if (i->ifa_netmask && i->ifa_netmask->sa_family == AF_INET)
                mask = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_netmask)->sin_addr.s_addr);
            a.masks.push_back(mask);
        }
    }
    ::freeifaddrs(list);

    // Without a readable route table every gateway stays 0.
    std::ifstream route("/proc/net/route");
    if (route) {
        std::stringstream text;
        text << route.rdbuf();
        auto gateways = ParseDefaultGateways(text.str());
        for (auto& a : adapters) {
            auto g = gateways.find(a.name);
            if (g != gateways.end())
                a.gateway = g->second;
        }
    }
    return adapters;
}

} // namespace platform
