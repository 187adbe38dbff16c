/*
 * Exercises UdpSocket over loopback: address parsing and formatting, sending and receiving with
 * the source reported, and truncation of long datagrams. It also covers waking a blocked Receive
 * by Close from another thread, broadcasts through the wildcard companion socket, bind failures
 * and reopening. Each test binds to a random 127.x.y.z address and derives neighbours by XOR on
 * the last octet, so parallel runs do not share addresses. Port 0 lets the system pick a port,
 * which is read back with LocalPort.
 */
#include "platform/UdpSocket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <random>
#include <thread>
#include <vector>

using namespace platform;

namespace {

// A loopback address of its own for each test run, so that parallel runs do not meet.
std::uint32_t RandomLoopback()
{
    // A static engine is seeded once per process and shared by every call.
    static std::mt19937 rng(std::random_device{}());
    std::uniform_int_distribution<int> d(1, 254);
    // The middle octets are 1..254. The last octet maps 1..254 through % 253 + 1 onto 1..253 (253
    // gives 1, 254 gives 2, 100 gives 101).
    return (127u << 24) | (static_cast<std::uint32_t>(d(rng)) << 16) | (static_cast<std::uint32_t>(d(rng)) << 8) |
           static_cast<std::uint32_t>(d(rng) % 253 + 1);
}

UdpSocket::Options Reuse()
{
    UdpSocket::Options o;
    o.reuseAddress = true;
    return o;
}

} // namespace

TEST(UdpAddress, ParseAndFormat)
{
    struct Case {
        const char* text;
        std::optional<std::uint32_t> value;
    } cases[] = {
        {"127.0.0.1", 0x7F000001u},  {"255.255.255.255", 0xFFFFFFFFu}, {"0.0.0.0", 0u},
        {"192.168.0.20", 0xC0A80014u}, {"256.1.1.1", std::nullopt},    {"1.2.3", std::nullopt},
        {"", std::nullopt},            {"1.2.3.4 ", std::nullopt},     {"a.b.c.d", std::nullopt},
    };
    for (const auto& c : cases) {
        // Rejected inputs are an octet above 255, three parts, empty text, a trailing space and
        // letters. Only accepted texts are round-tripped through FormatIpv4.
        EXPECT_EQ(ParseIpv4(c.text), c.value) << c.text;
        if (c.value) {
            EXPECT_EQ(FormatIpv4(*c.value), c.text);
        }
    }
}

TEST(UdpSocket, DatagramCarriesItsSourceAndTheBoundPortIsReported)
{
    UdpSocket a, b;
    const std::uint32_t ipA = RandomLoopback();
    // Flipping the lowest bit gives a second loopback address that differs from ipA.
    const std::uint32_t ipB = ipA ^ 1u;
    ASSERT_EQ(a.Open(ipA, 0, Reuse()), UdpOpenStatus::Ok);
    ASSERT_EQ(b.Open(ipB, 0, Reuse()), UdpOpenStatus::Ok);
    // Port 0 was requested, so a non-zero value is the port the system chose.
    ASSERT_NE(a.LocalPort(), 0);
    EXPECT_EQ(a.LocalAddress(), ipA);

    const char msg[] = "hello";
    ASSERT_TRUE(b.SendTo(ipA, a.LocalPort(), msg, 5));
    char buf[16] = {};
    auto r = a.Receive(buf, sizeof buf, 5000);
    ASSERT_EQ(r.status, UdpReceiveStatus::Ok);
    EXPECT_EQ(r.length, 5u);
    EXPECT_EQ(std::memcmp(buf, msg, 5), 0);
    EXPECT_EQ(r.sourceAddress, ipB);
    // The source port equals b's bound port, so SendTo goes out through b's own socket.
    EXPECT_EQ(r.sourcePort, b.LocalPort());

    // The queue is now empty, and a 20 ms limit returns TimedOut instead of blocking.
    EXPECT_EQ(a.Receive(buf, sizeof buf, 20).status, UdpReceiveStatus::TimedOut);
}

TEST(UdpSocket, LongDatagramIsReportedTruncatedAndConsumed)
{
    UdpSocket a, b;
    const std::uint32_t ip = RandomLoopback();
    ASSERT_EQ(a.Open(ip, 0, Reuse()), UdpOpenStatus::Ok);
    ASSERT_EQ(b.Open(ip, 0, Reuse()), UdpOpenStatus::Ok);
    // The 300-byte datagram is larger than the 256-byte buffer; the small one fills it exactly.
    std::vector<std::uint8_t> big(300, 0xAB), small(256, 0xCD);
    ASSERT_TRUE(b.SendTo(ip, a.LocalPort(), big.data(), big.size()));
    ASSERT_TRUE(b.SendTo(ip, a.LocalPort(), small.data(), small.size()));
    std::vector<std::uint8_t> buf(256);
    auto r = a.Receive(buf.data(), buf.size(), 5000);
    EXPECT_EQ(r.status, UdpReceiveStatus::Truncated);
    // length reports the datagram's full size of 300, not the 256 bytes copied.
    EXPECT_EQ(r.length, 300u);
    r = a.Receive(buf.data(), buf.size(), 5000);
    EXPECT_EQ(r.status, UdpReceiveStatus::Ok) << "the long datagram must not stay in the queue";
    EXPECT_EQ(r.length, 256u);
    // 0xCD in the last byte shows this is the second datagram, not the rest of the long one.
    EXPECT_EQ(buf[255], 0xCD);
}

TEST(UdpSocket, CloseFromAnotherThreadWakesABlockedReceive)
{
    UdpSocket::Options o = Reuse();
    o.receiveBroadcasts = true; // both descriptors are waited on
    UdpSocket s;
    ASSERT_EQ(s.Open(RandomLoopback(), 0, o), UdpOpenStatus::Ok);
    std::atomic<bool> entered{false};
    auto result = std::async(std::launch::async, [&] {
        char buf[8];
        entered = true;
        // -1 waits without a time limit, so only Close can end it.
        return s.Receive(buf, sizeof buf, -1).status;
    });
    // entered is set just before Receive. The yield loop and the short sleep make it likely the
    // thread is already waiting when Close runs, and an earlier Close still returns Closed.
    while (!entered)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    s.Close();
    // The ten-second bound turns a receive that stays blocked into a failure.
    ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "receive stayed blocked";
    EXPECT_EQ(result.get(), UdpReceiveStatus::Closed);
    EXPECT_FALSE(s.IsOpen());
    char buf[8];
    EXPECT_EQ(s.Receive(buf, sizeof buf, 0).status, UdpReceiveStatus::Closed);
    // SendTo on a closed socket returns false.
    EXPECT_FALSE(s.SendTo(0x7F000001u, 9, buf, 1));
}

TEST(UdpSocket, BroadcastsReachAUnicastBoundSocketOnlyWithTheWildcardCompanion)
{
    UdpSocket::Options withCompanion = Reuse();
    withCompanion.receiveBroadcasts = true;
    UdpSocket listener, plain, sender;
    const std::uint32_t ip = RandomLoopback();
    ASSERT_EQ(listener.Open(ip, 0, withCompanion), UdpOpenStatus::Ok);
    // plain is bound like listener but without the companion, giving the contrasting case.
    ASSERT_EQ(plain.Open(ip ^ 2u, 0, Reuse()), UdpOpenStatus::Ok);
    UdpSocket::Options bc;
    bc.broadcast = true;
    // sender needs the broadcast option, as BroadcastNeedsTheOption shows.
    ASSERT_EQ(sender.Open(ip ^ 4u, 0, bc), UdpOpenStatus::Ok);

    const std::uint32_t loopbackBroadcast = 0x7FFFFFFFu; // 127.255.255.255
    char buf[8];
    ASSERT_TRUE(sender.SendTo(loopbackBroadcast, listener.LocalPort(), "b1", 2));
    auto r = listener.Receive(buf, sizeof buf, 5000);
    ASSERT_EQ(r.status, UdpReceiveStatus::Ok);
    // The broadcast still carries the sender's own unicast address as its source.
    EXPECT_EQ(r.sourceAddress, ip ^ 4u);
    // Unicast still arrives, on the bound socket.
    ASSERT_TRUE(sender.SendTo(ip, listener.LocalPort(), "u1", 2));
    EXPECT_EQ(listener.Receive(buf, sizeof buf, 5000).status, UdpReceiveStatus::Ok);

    ASSERT_TRUE(sender.SendTo(loopbackBroadcast, plain.LocalPort(), "b2", 2));
    // Without the companion, the broadcast to plain's port never arrives within 200 ms.
    EXPECT_EQ(plain.Receive(buf, sizeof buf, 200).status, UdpReceiveStatus::TimedOut);
}

TEST(UdpSocket, BroadcastNeedsTheOption)
{
    UdpSocket s;
    ASSERT_EQ(s.Open(RandomLoopback(), 0, Reuse()), UdpOpenStatus::Ok);
    EXPECT_FALSE(s.SendTo(0x7FFFFFFFu, 9, "x", 1)) << "sending to a broadcast address without SO_BROADCAST";
}

TEST(UdpSocket, BindingAnAddressOfNoAdapterIsRefused)
{
    UdpSocket s;
    // TEST-NET-2 is on no adapter; binding sends nothing.
    EXPECT_EQ(s.Open(std::string("198.51.100.7"), 0, Reuse()), UdpOpenStatus::BindRefused);
    // Text that does not parse as an address is also reported as BindRefused.
    EXPECT_EQ(s.Open(std::string("not an address"), 0, Reuse()), UdpOpenStatus::BindRefused);
    EXPECT_FALSE(s.IsOpen());
    // A failed Open leaves the socket closed, with port 0.
    EXPECT_EQ(s.LocalPort(), 0);
}

TEST(UdpSocket, ReopeningReplacesTheSocket)
{
    UdpSocket s, peer;
    const std::uint32_t ip = RandomLoopback();
    ASSERT_EQ(s.Open(ip, 0, Reuse()), UdpOpenStatus::Ok);
    // The second Open replaces the first binding, and LocalAddress follows it.
    ASSERT_EQ(s.Open(ip ^ 8u, 0, Reuse()), UdpOpenStatus::Ok);
    EXPECT_EQ(s.LocalAddress(), ip ^ 8u);
    ASSERT_EQ(peer.Open(ip, 0, Reuse()), UdpOpenStatus::Ok);
    // The datagram to the new address reaching s shows the replacement socket is the one
    // receiving.
    ASSERT_TRUE(peer.SendTo(ip ^ 8u, s.LocalPort(), "z", 1));
    char c;
    EXPECT_EQ(s.Receive(&c, 1, 5000).status, UdpReceiveStatus::Ok);
}
