/*
 * Implements the IPv4 UDP socket on POSIX descriptors. Open creates and binds the datagram
 * descriptor and an eventfd used only to wake receivers; when broadcasts must be received on a
 * unicast-bound socket, it also adds a second descriptor on the wildcard address and the same
 * port. SendTo and Receive bracket their work with Enter and Leave, which count calls in busy_
 * under the mutex. Close sets closing_, writes to the eventfd so a blocked poll returns, waits on
 * idle_ until busy_ is zero, and only then closes the descriptors.
 */
#include "platform/UdpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {
namespace {

sockaddr_in MakeAddress(std::uint32_t address, std::uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(address);
    a.sin_port = htons(port);
    return a;
}

bool SetFlag(int fd, int option)
{
    int one = 1;
    // True only when setsockopt accepted the boolean SOL_SOCKET option.
    return ::setsockopt(fd, SOL_SOCKET, option, &one, sizeof one) == 0;
}

void CloseFd(int& fd)
{
    // Marks the slot -1 afterwards, so a second call, or a call on a slot never opened, does
    // nothing.
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

std::optional<std::uint32_t> ParseIpv4(const std::string& dotted)
{
    in_addr a{};
    if (::inet_pton(AF_INET, dotted.c_str(), &a) != 1)
        return std::nullopt;
    return ntohl(a.s_addr);
}

std::string FormatIpv4(std::uint32_t address)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", (address >> 24) & 0xFF, (address >> 16) & 0xFF,
                  (address >> 8) & 0xFF, address & 0xFF);
    return text;
}

UdpSocket::UdpSocket() = default;

UdpSocket::~UdpSocket()
{
    Close();
}

UdpOpenStatus UdpSocket::Open(const std::string& localAddress, std::uint16_t localPort, const Options& options)
{
    auto address = ParseIpv4(localAddress);
    if (!address) {
        // A text that does not parse still closes an open socket and records EADDRNOTAVAIL, so
        // LastError agrees with the BindRefused result.
        Close();
        std::lock_guard<std::mutex> lock(mutex_);
        lastError_ = EADDRNOTAVAIL;
        return UdpOpenStatus::BindRefused;
    }
    return Open(*address, localPort, options);
}

UdpOpenStatus UdpSocket::Open(std::uint32_t localAddress, std::uint16_t localPort, const Options& options)
{
    Close();
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    int wake = -1;
    int extra = -1;
    // errno is saved first because the close calls may overwrite it. Then whichever descriptors
    // were already made are released; the members were not yet set, so a failed Open leaves the
    // object closed with only lastError_ changed.
    auto fail = [&](UdpOpenStatus status) {
        int err = errno;
        CloseFd(fd);
        CloseFd(extra);
        CloseFd(wake);
        std::lock_guard<std::mutex> lock(mutex_);
        lastError_ = err;
        return status;
    };
    if (fd < 0)
        return fail(UdpOpenStatus::SocketFailed);
    wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0)
        return fail(UdpOpenStatus::SocketFailed);
    if (options.broadcast && !SetFlag(fd, SO_BROADCAST))
        return fail(UdpOpenStatus::BroadcastRefused);
    // The wildcard descriptor binds the same port, so receiving broadcasts needs SO_REUSEADDR on
    // both descriptors.
    const bool reuse = options.reuseAddress || options.receiveBroadcasts;
    if (reuse && !SetFlag(fd, SO_REUSEADDR))
        return fail(UdpOpenStatus::BindRefused);
    sockaddr_in local = MakeAddress(localAddress, localPort);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
        return fail(UdpOpenStatus::BindRefused);
    // Reads the bound address back so that port 0 resolves to the port the system chose; both the
    // wildcard bind and LocalPort use it.
    sockaddr_in bound{};
    socklen_t len = sizeof bound;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len) != 0 || bound.sin_family != AF_INET)
        return fail(UdpOpenStatus::BindRefused);
    const std::uint16_t port = ntohs(bound.sin_port);

    // A socket bound to the wildcard address already gets broadcasts, so the extra descriptor is
    // made only for a unicast bind.
    if (options.receiveBroadcasts && localAddress != IPV4_ANY) {
        extra = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (extra < 0)
            return fail(UdpOpenStatus::SocketFailed);
        if (!SetFlag(extra, SO_REUSEADDR))
            return fail(UdpOpenStatus::BindRefused);
        sockaddr_in any = MakeAddress(IPV4_ANY, port);
        if (::bind(extra, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0)
            return fail(UdpOpenStatus::BindRefused);
    }

    // All state is published in one step under the mutex; clearing closing_ lets Enter accept
    // calls again.
    std::lock_guard<std::mutex> lock(mutex_);
    fd_ = fd;
    broadcastFd_ = extra;
    wakeFd_ = wake;
    localAddress_ = localAddress;
    localPort_ = port;
    closing_ = false;
    lastError_ = 0;
    return UdpOpenStatus::Ok;
}

bool UdpSocket::IsOpen() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return fd_ >= 0 && !closing_;
}

std::uint32_t UdpSocket::LocalAddress() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return fd_ >= 0 ? localAddress_ : 0;
}

std::uint16_t UdpSocket::LocalPort() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return fd_ >= 0 ? localPort_ : 0;
}

int UdpSocket::LastError() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return lastError_;
}

bool UdpSocket::Enter()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Refuses new calls once Close has begun, so busy_ can only fall while Close waits for it.
    if (fd_ < 0 || closing_)
        return false;
    ++busy_;
    return true;
}

void UdpSocket::Leave()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        --busy_;
    }
    // Close waits on idle_ for busy_ to reach zero.
    idle_.notify_all();
}

bool UdpSocket::SendTo(std::uint32_t address, std::uint16_t port, const void* data, std::size_t length)
{
    if (!Enter())
        return false;
    // The descriptors stay valid while we are inside (Close waits for us).
    sockaddr_in to = MakeAddress(address, port);
    // MSG_NOSIGNAL keeps a send error from raising SIGPIPE.
    ssize_t n = ::sendto(fd_, data, length, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), sizeof to);
    int err = errno;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (n < 0)
            lastError_ = err;
    }
    Leave();
    // A short send counts as a failure, but lastError_ is set only when sendto itself failed.
    return n >= 0 && static_cast<std::size_t>(n) == length;
}

UdpReceiveResult UdpSocket::Receive(void* buffer, std::size_t capacity, int timeoutMs)
{
    UdpReceiveResult result;
    if (!Enter()) {
        result.status = UdpReceiveStatus::Closed;
        return result;
    }
    using Clock = std::chrono::steady_clock;
    // A negative time-out waits without limit and the deadline goes unused; with 200 ms, each pass
    // polls only for whatever is left of the 200 ms.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    pollfd fds[3];
    int count = 0;
    // The eventfd takes index 0, so the datagram loop below starts at index 1.
    fds[count++] = {wakeFd_, POLLIN, 0};
    fds[count++] = {fd_, POLLIN, 0};
    if (broadcastFd_ >= 0)
        fds[count++] = {broadcastFd_, POLLIN, 0};

    result.status = UdpReceiveStatus::TimedOut;
    for (;;) {
        int wait = -1;
        if (timeoutMs >= 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            wait = left > 0 ? static_cast<int>(left) : 0;
        }
        for (int i = 0; i < count; ++i)
            fds[i].revents = 0;
        int r = ::poll(fds, static_cast<nfds_t>(count), wait);
        if (r < 0) {
            // A signal that interrupts poll restarts it with the time that is left.
            if (errno == EINTR)
                continue;
            std::lock_guard<std::mutex> lock(mutex_);
            lastError_ = errno;
            result.status = UdpReceiveStatus::Error;
            break;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Checked after every wake, whatever caused it; once Close has written the eventfd,
            // poll keeps returning at once, and this is what ends the call.
            if (closing_) {
                result.status = UdpReceiveStatus::Closed;
                break;
            }
        }
        if (r == 0) {
            result.status = UdpReceiveStatus::TimedOut;
            break;
        }
        bool got = false;
        // Takes at most one datagram per call, from the first ready descriptor: the bound one
        // before the wildcard one.
        for (int i = 1; i < count && !got; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLERR)))
                continue;
            sockaddr_in from{};
            socklen_t fromLen = sizeof from;
            // MSG_TRUNC makes the call return the datagram's real length.
            ssize_t n = ::recvfrom(fds[i].fd, buffer, capacity, MSG_TRUNC | MSG_DONTWAIT,
                                   reinterpret_cast<sockaddr*>(&from), &fromLen);
            if (n < 0) {
                // An empty read, an interrupted call or a refused earlier send is skipped; other
                // errors are recorded, and the loop goes on waiting.
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNREFUSED)
                    continue;
                std::lock_guard<std::mutex> lock(mutex_);
                lastError_ = errno;
                continue;
            }
            result.length = static_cast<std::size_t>(n);
            result.sourceAddress = ntohl(from.sin_addr.s_addr);
            result.sourcePort = ntohs(from.sin_port);
            // With MSG_TRUNC, n is the datagram's full size: a 1500-byte datagram read into a
            // 512-byte buffer copies 512 bytes and reports length 1500 with Truncated.
            result.status = result.length > capacity ? UdpReceiveStatus::Truncated : UdpReceiveStatus::Ok;
            got = true;
        }
        if (got)
            break;
        // A pass that read nothing goes round again unless the deadline has passed.
        if (timeoutMs >= 0 && Clock::now() >= deadline) {
            result.status = UdpReceiveStatus::TimedOut;
            break;
        }
    }
    Leave();
    return result;
}

void UdpSocket::Close()
{
    std::unique_lock<std::mutex> lock(mutex_);
    // Closing a closed socket does nothing.
    if (fd_ < 0)
        return;
    if (closing_) {
        // Another thread is closing; wait until it is done.
        idle_.wait(lock, [this] { return fd_ < 0; });
        return;
    }
    // From here Enter refuses new calls, and the eventfd write wakes any poll already blocked in
    // Receive.
    closing_ = true;
    std::uint64_t one = 1;
    if (::write(wakeFd_, &one, sizeof one) < 0) {
        // The counter cannot overflow here; nothing else can fail on an eventfd.
    }
    // Waits, with the mutex released, until every SendTo and Receive has left, so no descriptor is
    // closed under a running call.
    idle_.wait(lock, [this] { return busy_ == 0; });
    CloseFd(fd_);
    CloseFd(broadcastFd_);
    CloseFd(wakeFd_);
    localPort_ = 0;
    localAddress_ = 0;
    // Cleared only after fd_ became -1, so a second Close waiting above sees fd_ < 0 and returns
    // once this notify wakes it.
    closing_ = false;
    lock.unlock();
    idle_.notify_all();
}

} // namespace platform
