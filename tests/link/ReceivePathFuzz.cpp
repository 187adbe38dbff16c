// The receive path from raw datagram bytes: trailer cut, text decoded, Capture line written,
// frame parsed. One input is one received datagram.
//
// This file is also a libFuzzer target on its own (it uses no test framework):
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I.
//       tests/link/ReceivePathFuzz.cpp link/core/*.cpp -o fuzz_receive_path
//   ./fuzz_receive_path -max_total_time=60 -max_len=300
// The test program calls it with a fixed-seed stream of inputs.
#include "link/core/Capture.h"
#include "link/core/Frame.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
void Require(bool condition)
{
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The receiver takes at most RECEIVE_BUFFER bytes; copy into a buffer of exactly the
    // received size so that any read past it is caught.
    const std::size_t received = size < RECEIVE_BUFFER ? size : RECEIVE_BUFFER;
    std::vector<std::uint8_t> datagram(data, data + received);

    std::size_t keptLength = 0;
    if (!KeptDatagramLength(received, keptLength))
        return 0;
    Require(keptLength <= MAX_KEPT_DATAGRAM && keptLength + MAC_TRAILER <= received);
    std::vector<std::uint8_t> kept(datagram.begin(), datagram.begin() + static_cast<long>(keptLength));

    ReceivedFrame frame;
    if (!DecodeKeptDatagram(kept.data(), kept.size(), frame))
        return 0;
    Require(frame.length <= MAX_DECODED_FRAME);

    const std::string line = CaptureReceivedLine("127.0.0.1", 51168, frame.bytes, frame.length);
    Require(line.size() == std::strlen("< 127.0.0.1: 51168  \r\n") + 3 * frame.length);

    ReplyRecord reply;
    if (ParseFrame(frame.bytes, frame.length, reply) == FrameStatus::Ok) {
        Require(reply.data >= frame.bytes);
        Require(reply.data + reply.length + 2 <= frame.bytes + frame.length);
        volatile std::uint8_t sum = 0;
        for (std::size_t i = 0; i < reply.length; ++i)
            sum = static_cast<std::uint8_t>(sum + reply.data[i]);
        (void)sum;
    }
    return 0;
}
