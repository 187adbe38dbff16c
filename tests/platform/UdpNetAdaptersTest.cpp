/*
 * Tests the network adapter helpers. It parses a route table text into one default gateway per
 * interface and formats a MAC address as text. It also lists the machine's live adapters, where
 * the loopback adapter must appear with its address and mask.
 */
#include "platform/NetAdapters.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(NetAdapters, DefaultGatewayPerInterfaceFromTheRouteTable)
{
    // The expected gateways are the Gateway field with its four bytes reversed; for example,
    // 010200C0 becomes 0xC0000201. A row counts only with destination 00000000 and flags 0003, and
    // the first such row per interface wins. The header and a row too short to parse add nothing.
    const std::string table =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
        "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"   // the local network, no gateway
        "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"   // default via 192.0.2.1
        "eth0\t00000000\t090200C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n" // a second default: the first wins
        "wlan0\t00000000\t0101A8C0\t0001\t0\t0\t0\t00000000\t0\t0\t0\n"  // no gateway flag
        "tun0\t00000000\t0100000A\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"   // default via 10.0.0.1
        "broken line\n";
    auto g = ParseDefaultGateways(table);
    // The size is asserted before the operator[] lookups, since operator[] on a missing name would
    // insert it.
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g["eth0"], 0xC0000201u);
    EXPECT_EQ(g["tun0"], 0x0A000001u);
    EXPECT_EQ(g.count("wlan0"), 0u);
}

TEST(NetAdapters, MacTextIsLowerCaseWithDashes)
{
    // Each byte becomes two lowercase hex digits with a leading zero, joined by dashes.
    EXPECT_EQ(FormatMacText({0x02, 0xFC, 0x00, 0x0A, 0xBC, 0xDE}), "02-fc-00-0a-bc-de");
    EXPECT_EQ(FormatMacText({}), "");
}

TEST(NetAdapters, LoopbackIsListedWithItsAddressAndMask)
{
    auto adapters = ListNetAdapters();
    const NetAdapter* lo = nullptr;
    for (const auto& a : adapters) {
        for (std::size_t i = 0; i < a.addresses.size(); ++i) {
            if (a.addresses[i] == 0x7F000001u)
                lo = &a;
        }
    }
    ASSERT_NE(lo, nullptr) << "no adapter with 127.0.0.1";
    // addresses and masks are parallel lists, one mask per address.
    ASSERT_EQ(lo->addresses.size(), lo->masks.size());
    EXPECT_EQ(lo->masks[0], 0xFF000000u);
    EXPECT_FALSE(lo->description.empty());
    // The loopback adapter may have no MAC, but when it has one it is all zeros.
    if (!lo->mac.empty()) {
        EXPECT_EQ(FormatMacText(lo->mac), "00-00-00-00-00-00");
    }
    for (const auto& a : adapters)
        EXPECT_FALSE(a.name.empty());
}
