/*
 * Drives the simulator over UDP from a loopback socket whose port the kernel picks. Send wraps a
 * request in a frame built by Simulator::Datagram, with ADDRESS_PC as the source, and sends it to
 * a given IPv4 text address and port. Receive polls the same socket until a deadline. Each
 * datagram goes through KeptDatagramLength and DecodeKeptDatagram, then ParseFrame, and is
 * collected with its sender and arrival time. The destructor closes the socket the constructor
 * opened.
 */
#pragma once
// A PC on 127.0.0.1 for the simulator's tests: sends request frames and collects what arrives.
#include "link/core/Frame.h"
#include "tools/devsim/Simulator.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace devsimtest {

using devsim::Simulator;

class Client {
public:
    Client()
    {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        // sin_port stays zero, so bind assigns an ephemeral port, which is where replies come
        // back.
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
        const int one = 1;
        // Without SO_BROADCAST, sendto to a broadcast address fails.
        setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &one, sizeof(one));
    }
    ~Client() { ::close(fd_); }

    void Send(const char* to, std::uint16_t port, std::uint16_t destination, std::uint8_t command,
              std::vector<std::uint8_t> data)
    {
        auto d = Simulator::Datagram(destination, ADDRESS_PC, command, data, {});
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        inet_pton(AF_INET, to, &sa.sin_addr);
        ::sendto(fd_, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
    }

    // One received datagram; data stays empty unless status is FrameStatus::Ok.
    struct Got {
        std::string from;
        std::uint16_t port;
        ReplyRecord frame;
        std::vector<std::uint8_t> data;
        std::chrono::steady_clock::time_point at;
        FrameStatus status;
    };
    // Everything that arrives within ms.
    std::vector<Got> Receive(int ms)
    {
        std::vector<Got> out;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            // The remaining time is recomputed on every pass, so datagrams that are dropped or
            // early poll returns never stretch the window past ms.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
            if (left <= 0)
                return out;
            pollfd p{fd_, POLLIN, 0};
            // A timeout or poll error falls back to the deadline check, which ends the loop.
            if (::poll(&p, 1, static_cast<int>(left)) <= 0)
                continue;
            // recvfrom truncates datagrams longer than 512 bytes to this buffer.
            std::uint8_t buffer[512];
            sockaddr_in from{};
            socklen_t len = sizeof(from);
            const ssize_t n = ::recvfrom(fd_, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &len);
            std::size_t kept = 0;
            // Datagrams that KeptDatagramLength refuses are dropped silently; otherwise kept holds
            // the length passed on to decoding.
            if (n <= 0 || !KeptDatagramLength(static_cast<std::size_t>(n), kept))
                continue;
            Got g;
            char text[INET_ADDRSTRLEN];
            inet_ntop(AF_INET, &from.sin_addr, text, sizeof(text));
            g.from = text;
            g.port = ntohs(from.sin_port);
            g.at = std::chrono::steady_clock::now();
            ReceivedFrame f;
            DecodeKeptDatagram(buffer, kept, f);
            // Frames that fail to parse are still returned, with their status, so tests can assert
            // on bad replies.
            g.status = ParseFrame(f.bytes, f.length, g.frame);
            if (g.status == FrameStatus::Ok)
                g.data.assign(g.frame.data, g.frame.data + g.frame.length);
            out.push_back(g);
        }
    }

private:
    int fd_ = -1;
};

} // namespace devsimtest
