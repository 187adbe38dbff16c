// The receive path of one datagram of the largest frame (65 data bytes, 73-byte frame,
// 106-byte datagram): the kept length, the decoding of the 6-bit text, the Capture line and
// the frame parse with its CRC, against one recvfrom of the same datagram on loopback,
// measured in the same run. The baseline is what the receiver thread pays per datagram: a
// blocking recvfrom woken by the datagram's arrival, taken as half the round trip of a
// loopback ping-pong between two threads. Prints the median ratio of interleaved pairs
// (limit 0.10), and for information the ratio to a recvfrom of an already queued datagram.
#include "link/core/Capture.h"
#include "link/core/Frame.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <thread>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::uint8_t> g_datagram;
int g_rx = -1;
int g_tx = -1;
sockaddr_in g_rxAddress{};

void MakeDatagram()
{
    std::uint8_t data[MAX_FRAME_DATA];
    for (std::size_t i = 0; i < MAX_FRAME_DATA; ++i)
        data[i] = static_cast<std::uint8_t>(i * 37 + 11);
    CommandRecord record;
    record.bus = 3;
    record.destination = 0x3F70;
    record.source = (3 << 8) | 0x12;
    record.command = 0x37;
    record.length = MAX_FRAME_DATA;
    record.data = data;
    const std::vector<std::uint8_t> frame = BuildFrame(record);
    const std::uint8_t trailer[MAC_TRAILER] = {0x00, 0x1A, 0x73, 0x8E, 0x70, 0x01};
    g_datagram.resize(DATAGRAM_BUFFER_SIZE);
    g_datagram.resize(BuildDatagram(frame.data(), frame.size(), trailer, g_datagram.data(), g_datagram.size()));
}

bool OpenSockets()
{
    g_rx = ::socket(AF_INET, SOCK_DGRAM, 0);
    g_tx = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int buffer = 8 * 1024 * 1024;
    ::setsockopt(g_rx, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof(buffer));
    g_rxAddress.sin_family = AF_INET;
    g_rxAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(g_rx, reinterpret_cast<sockaddr*>(&g_rxAddress), sizeof(g_rxAddress)) != 0)
        return false;
    socklen_t len = sizeof(g_rxAddress);
    ::getsockname(g_rx, reinterpret_cast<sockaddr*>(&g_rxAddress), &len);
    return true;
}

// What the receiver does with one datagram before the reply is dispatched.
std::size_t ReceivePath(const std::uint8_t* bytes, std::size_t count)
{
    std::size_t kept = 0;
    if (!KeptDatagramLength(count, kept))
        return 0;
    ReceivedFrame frame;
    if (!DecodeKeptDatagram(bytes, kept, frame))
        return 0;
    const std::string line = CaptureReceivedLine("127.0.0.2", 51168, frame.bytes, frame.length);
    ReplyRecord reply;
    const FrameStatus status = ParseFrame(frame.bytes, frame.length, reply);
    return line.size() + (status == FrameStatus::Ok ? reply.length : 0);
}

// Queues n datagrams in the receiving socket (not timed).
void Queue(int n)
{
    for (int i = 0; i < n; ++i)
        ::sendto(g_tx, g_datagram.data(), g_datagram.size(), 0, reinterpret_cast<sockaddr*>(&g_rxAddress),
                 sizeof(g_rxAddress));
}

double ReceiveNs(int n)
{
    std::uint8_t buffer[RECEIVE_BUFFER];
    sockaddr_in from{};
    const auto start = Clock::now();
    for (int i = 0; i < n; ++i) {
        socklen_t len = sizeof(from);
        benchmark::DoNotOptimize(
            ::recvfrom(g_rx, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &len));
    }
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / n;
}

// Half the round trip of n datagrams bounced by an echo thread: one blocking recvfrom of a
// datagram that arrives while the receiver waits.
double WokenReceiveNs(int n)
{
    const int echo = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in echoAddress{};
    echoAddress.sin_family = AF_INET;
    echoAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(echo, reinterpret_cast<sockaddr*>(&echoAddress), sizeof(echoAddress));
    socklen_t len = sizeof(echoAddress);
    ::getsockname(echo, reinterpret_cast<sockaddr*>(&echoAddress), &len);
    std::thread bouncer([echo, n] {
        std::uint8_t buffer[RECEIVE_BUFFER];
        for (int i = 0; i < n; ++i) {
            sockaddr_in from{};
            socklen_t fromLength = sizeof(from);
            const ssize_t got =
                ::recvfrom(echo, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (got > 0)
                ::sendto(echo, buffer, static_cast<std::size_t>(got), 0, reinterpret_cast<sockaddr*>(&from),
                         fromLength);
        }
    });
    std::uint8_t buffer[RECEIVE_BUFFER];
    const auto start = Clock::now();
    for (int i = 0; i < n; ++i) {
        ::sendto(g_rx, g_datagram.data(), g_datagram.size(), 0, reinterpret_cast<sockaddr*>(&echoAddress),
                 sizeof(echoAddress));
        benchmark::DoNotOptimize(::recv(g_rx, buffer, sizeof(buffer), 0));
    }
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / (2.0 * n);
    bouncer.join();
    ::close(echo);
    return ns;
}

double DecodeNs(int n)
{
    std::size_t sum = 0;
    const auto start = Clock::now();
    for (int i = 0; i < n; ++i) {
        sum += ReceivePath(g_datagram.data(), g_datagram.size());
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(sum);
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / n;
}

void BM_Recvfrom(benchmark::State& state)
{
    constexpr int kBatch = 256;
    for (auto _ : state) {
        state.PauseTiming();
        Queue(kBatch);
        state.ResumeTiming();
        benchmark::DoNotOptimize(ReceiveNs(kBatch));
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_DecodeCaptureParse(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ReceivePath(g_datagram.data(), g_datagram.size()));
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_Recvfrom);
BENCHMARK(BM_DecodeCaptureParse);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    MakeDatagram();
    if (g_datagram.size() != MAX_DATAGRAM || !OpenSockets()) {
        std::fprintf(stderr, "cannot set up the datagram or the loopback sockets\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();

    // Interleaved pairs after a warm-up: the same number of datagrams received, then decoded.
    constexpr int kPairs = 21;
    constexpr int kBatch = 512;
    WokenReceiveNs(kBatch);
    Queue(kBatch);
    ReceiveNs(kBatch);
    DecodeNs(kBatch);
    std::vector<double> ratios, queuedRatios;
    for (int p = 0; p < kPairs; ++p) {
        const double woken = WokenReceiveNs(kBatch);
        Queue(kBatch);
        const double queued = ReceiveNs(kBatch);
        const double decode = DecodeNs(kBatch);
        ratios.push_back(decode / woken);
        queuedRatios.push_back(decode / queued);
    }
    std::sort(ratios.begin(), ratios.end());
    std::sort(queuedRatios.begin(), queuedRatios.end());
    const double median = ratios[ratios.size() / 2];
    std::printf("receive path / woken recvfrom = %.3f, median of %d pairs (limit 0.10)\n", median, kPairs);
    std::printf("receive path / queued recvfrom = %.3f (information)\n", queuedRatios[queuedRatios.size() / 2]);
    ::close(g_rx);
    ::close(g_tx);
    benchmark::Shutdown();
    return median <= 0.10 ? 0 : 2;
}
