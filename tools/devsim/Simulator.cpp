/*
 * Runs the network side of a simulated installation on loopback UDP. Start binds a socket for each
 * gateway, an optional shared broadcast socket and an optional second port, then starts a thread
 * in Loop that polls them along with an eventfd. OnDatagram decodes and records each request, gets
 * answers from UpgradeSim or Installation, and ScheduleAnswers shapes them with the newest
 * matching fault and queues them as Outgoing entries. SendDue adds scheduled reports and sends
 * whatever is due. mutex_ guards sockets_, queue_, faults_, requests_ and the PC tables, and calls
 * that queue output use Wake so the poll ends early.
 */
#include "tools/devsim/Simulator.h"

#include <algorithm>

#include "link/core/Frame.h"
#include "link/core/SixBitText.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace devsim {
namespace {

// The loopback network's directed broadcast address, bound by the one socket shared by every
// gateway that hears broadcasts.
constexpr char kBroadcastAddress[] = "127.255.255.255";

// A fault limited to requests whose data start with `leading` (empty: every request).
bool StartsWith(const std::vector<std::uint8_t>& data, const std::vector<std::uint8_t>& leading)
{
    // The size check comes first so std::equal never reads past data; e.g. leading {1,2} matches
    // data {1,2,7} but not {1}, and an empty leading matches anything.
    return leading.size() <= data.size() && std::equal(leading.begin(), leading.end(), data.begin());
}

// Whether a fault still acts on a request (the newest one that does is applied).
bool Meets(const FaultSpec& f, const SimFrame& request)
{
    // A count of 0 means the fault is used up; counts are only decremented while positive, so a
    // negative count never reaches 0 and acts without limit. A fault with no device matches any
    // destination.
    return f.command == request.command && f.count != 0 && (!f.device || *f.device == request.destination) &&
           StartsWith(request.data, f.leadingData);
}

bool IsLoopback(std::uint32_t address)
{
    return (address >> 24) == 127;
}

std::uint32_t ParseAddress(const std::string& text, bool* ok)
{
    // Zero-initialized so a failed parse returns 0 rather than garbage; callers must still check
    // *ok.
    in_addr a{};
    *ok = inet_pton(AF_INET, text.c_str(), &a) == 1;
    // Host byte order, the form that IsLoopback, the PC table and Outgoing use.
    return ntohl(a.s_addr);
}

std::string AddressText(std::uint32_t address)
{
    in_addr a{};
    a.s_addr = htonl(address);
    // INET_ADDRSTRLEN fits the longest dotted quad plus terminator; the zero fill leaves an empty
    // string if the conversion fails.
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a, text, sizeof(text));
    return text;
}

} // namespace

Simulator::Simulator(Scenario scenario)
    : scenario_(std::move(scenario)), installation_(std::make_unique<Installation>(scenario_))
{
    // A working copy: AddFault, ClearFaults and the count decrements change faults_, while
    // scenario_ keeps the scenario's list as given.
    faults_ = scenario_.faults;
}

Simulator::~Simulator()
{
    // Stop returns at once when the simulator is not running, so destroying one that was never
    // started or already stopped does nothing more.
    Stop();
}

int Simulator::OpenSocket(const std::string& address, std::uint16_t port, int gateway, bool broadcast,
                          std::string* error)
{
    bool ok = false;
    const std::uint32_t a = ParseAddress(address, &ok);
    if (!ok || !IsLoopback(a)) {
        if (error)
            *error = "not a loopback address: " + address;
        return -1;
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error)
            *error = std::strerror(errno);
        return -1;
    }
    // No SO_REUSEADDR: with it, a second simulator (another test program running at the same
    // time) could bind the same address and port, even be handed it for port 0, and take
    // datagrams meant for this one. A port in use fails the bind instead.
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(a);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0) {
        // Start reads this to decide whether to try again; only a taken address and port count.
        portInUse_ = errno == EADDRINUSE;
        if (error)
            *error = "cannot bind " + address + ":" + std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    socklen_t len = sizeof(sa);
    // Reads back the bound port, which is the only way to learn it when port 0 let the system
    // choose.
    getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    sockets_.push_back({fd, address, ntohs(sa.sin_port), gateway, broadcast});
    // The index into sockets_ that Outgoing.socket and GatewaySocket use. It stays valid because
    // sockets are only appended until Start or Stop clears them all.
    return static_cast<int>(sockets_.size() - 1);
}

// Every gateway's socket on the port (0: the first bind chooses it), then the broadcast socket.
bool Simulator::OpenPortSockets(std::uint16_t& port, std::string* error)
{
    for (std::size_t g = 0; g < scenario_.gateways.size(); ++g) {
        const int s = OpenSocket(scenario_.gateways[g].address, port, static_cast<int>(g), false, error);
        if (s < 0)
            return false;
        // With port 0, the first gateway's bind chooses the port, and writing it back makes the
        // other gateways and the broadcast socket bind that same port; e.g. gateway 0 gets 40123,
        // then gateway 1 binds its own address on 40123.
        port = sockets_[static_cast<std::size_t>(s)].port;  // the first bind may have chosen it
    }
    bool anyBroadcast = false;
    for (const GatewaySpec& g : scenario_.gateways)
        anyBroadcast = anyBroadcast || g.hearsBroadcast;
    // Opened only when at least one gateway hears broadcasts; its gateway is -1, and OnDatagram
    // hands its requests to each of those gateways.
    return !anyBroadcast || OpenSocket(kBroadcastAddress, port, -1, true, error) >= 0;
}

bool Simulator::Start(std::uint16_t port, std::string* error)
{
    // A second Start while running reports success without rebinding anything.
    if (running_)
        return true;
    std::lock_guard<std::mutex> lock(mutex_);
    const std::uint16_t asked = port ? port : scenario_.port;
    // A port the system chooses is free on the first gateway's address only; another program
    // may hold it on one of the other addresses. Then the system chooses again.
    const bool chosen = asked == 0 || scenario_.secondPort == 0;
    for (int attempt = 1;; ++attempt) {
        // Each attempt starts again from the asked port with no sockets, so nothing from a failed
        // attempt remains.
        port_ = asked;
        secondPort_ = 0;
        sockets_.clear();
        portInUse_ = false;
        bool ok = OpenPortSockets(port_, error);
        // A negative secondPort means there is none, and 0 lets the system choose it. It is opened
        // after the first port's sockets, which gives sockets_ the order described in the header.
        if (ok && scenario_.secondPort >= 0) {
            std::uint16_t second = static_cast<std::uint16_t>(scenario_.secondPort);
            ok = OpenPortSockets(second, error);
            secondPort_ = second;
        }
        if (ok)
            break;
        // Closes whatever this attempt managed to bind before it retries or gives up.
        for (Socket& k : sockets_)
            ::close(k.fd);
        sockets_.clear();
        secondPort_ = 0;
        // Gives up on a fixed port, on any failure other than EADDRINUSE (a failed socket() leaves
        // portInUse_ false), or after the 20th attempt; error then holds the last message.
        if (!chosen || !portInUse_ || attempt == 20)
            return false;
    }
    // No PC is known yet; {0, 0} makes Target fall back to the scenario's pcAddress.
    pcOf_.assign(scenario_.gateways.size(), {0, 0});
    // Until a PC speaks on a gateway, its reports leave from the first port's socket.
    pcSpokeTo_.assign(scenario_.gateways.size(), port_);
    const auto now = now_();
    reports_ = ReportSchedule(scenario_.reports, scenario_.gateways.size());
    for (std::size_t g = 0; g < scenario_.gateways.size(); ++g) {
        std::uint32_t address = 0;
        std::uint16_t pcPort = 0;
        // Reports start now only for gateways that already have a PC to send to; the others start
        // in OnDatagram when a PC is first heard.
        if (Target(static_cast<int>(g), address, pcPort))  // the scenario names the PC
            reports_.Start(static_cast<int>(g), now);
    }
    // Created before the thread so Wake has something to signal; non-blocking so draining it in
    // Loop never stalls.
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Set before the thread starts, because Loop ends as soon as it sees running_ false.
    running_ = true;
    thread_ = std::thread([this] { Loop(); });
    return true;
}

void Simulator::Stop()
{
    // exchange lets only one caller go on, so a second Stop, or the destructor after Stop, does
    // nothing.
    if (!running_.exchange(false))
        return;
    // Ends the poll so the thread sees running_ false without waiting out its timeout. The join
    // comes before taking mutex_ because Loop locks it on every turn.
    Wake();
    if (thread_.joinable())
        thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    for (Socket& s : sockets_)
        ::close(s.fd);
    sockets_.clear();
    // Unsent datagrams are dropped; requests_, faults_ and the sent log stay for inspection after
    // Stop.
    queue_.clear();
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
    wakeFd_ = -1;
}

std::string Simulator::GatewayAddress(int gateway) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return gateway >= 0 && gateway < static_cast<int>(scenario_.gateways.size())
               ? scenario_.gateways[static_cast<std::size_t>(gateway)].address
               : std::string();
}

int Simulator::GatewayCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(scenario_.gateways.size());
}

void Simulator::SetClock(SimClock::time_point (*now)())
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        now_ = now;
        installation_->now = now;
    }
    // Makes the loop recompute its poll timeout from the new clock instead of sleeping on the old
    // one.
    Wake();
}

void Simulator::AddFault(const FaultSpec& fault)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Appended last, so it is the newest and wins over older matching faults in every reverse
    // scan.
    faults_.push_back(fault);
}

void Simulator::ClearFaults()
{
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.clear();
}

std::vector<ReceivedRequest> Simulator::Requests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void Simulator::ClearRequests()
{
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.clear();
}

bool Simulator::WaitForRequests(int command, std::size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is checked under the lock before waiting and after each notify from
    // OnDatagram, so requests that already arrived count. A command below 0 counts every request,
    // and false means the timeout passed first.
    return requestsChanged_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        std::size_t n = 0;
        for (const ReceivedRequest& r : requests_)
            if (command < 0 || r.frame.command == command)
                ++n;
        return n >= count;
    });
}

void Simulator::WithInstallation(const std::function<void(Installation&)>& fn)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // fn runs while mutex_ is held, and std::mutex is not recursive, so fn must not call members
    // of this simulator that lock.
    fn(*installation_);
}

void Simulator::Wake()
{
    // Does nothing before Start or after Stop, when there is no eventfd.
    if (wakeFd_ >= 0) {
        const std::uint64_t one = 1;
        // Adds 1 to the eventfd counter; the result is ignored because one readable eventfd is
        // enough to end the poll.
        [[maybe_unused]] auto n = ::write(wakeFd_, &one, sizeof(one));
    }
}

std::vector<std::uint8_t> Simulator::Datagram(std::uint16_t destination, std::uint16_t source,
                                              std::uint8_t command, const std::vector<std::uint8_t>& data,
                                              const std::vector<std::uint8_t>& trailer, bool badCrc)
{
    CommandRecord record;
    record.destination = destination;
    record.source = source;
    record.command = command;
    // Data beyond 255 bytes is cut off, since the record's length is one byte.
    record.length = static_cast<std::uint8_t>(std::min<std::size_t>(data.size(), 255));
    record.data = data.data();
    std::uint8_t frame[FRAME_BUFFER_SIZE];
    const std::size_t n = BuildFrame(record, frame, sizeof(frame));
    // Flips bits in the frame's last byte after it is built, so the datagram is still framed and
    // encoded normally but its bytes no longer check out.
    if (badCrc && n >= 2)
        frame[n - 1] ^= 0x5A;
    // Sized for FRAME_START, the encoded text and FRAME_END, then resized to the characters
    // actually written.
    std::vector<std::uint8_t> out(1 + SixBitTextLength(n) + 1);
    out[0] = FRAME_START;
    const std::size_t chars =
        EncodePayloadText(frame, static_cast<std::uint8_t>(n), out.data() + 1, out.size() - 2);
    out.resize(1 + chars);
    out.push_back(FRAME_END);
    std::vector<std::uint8_t> t = trailer;
    // Forces the trailer to exactly MAC_TRAILER bytes: a longer one is cut, a shorter one is
    // padded with zeros.
    t.resize(MAC_TRAILER, 0);
    out.insert(out.end(), t.begin(), t.end());
    return out;
}

// A socket on address:port for an answer from elsewhere; opened once and kept.
std::size_t Simulator::SocketFor(const std::string& address, std::uint16_t port)
{
    // With port 0, any extra socket on that address matches (no gateway, not broadcast); otherwise
    // the address and port must both match. Broadcast sockets are never reused.
    for (std::size_t i = 0; i < sockets_.size(); ++i)
        if (sockets_[i].address == address && (port == 0 ? sockets_[i].gateway < 0 && !sockets_[i].broadcast
                                                          : sockets_[i].port == port) &&
            !sockets_[i].broadcast)
            return i;
    // Opened with gateway -1, so OnDatagram ignores anything arriving on it. A failed bind returns
    // sockets_.size(), which callers treat as no socket.
    const int s = OpenSocket(address, port, -1, false, nullptr);
    return s < 0 ? sockets_.size() : static_cast<std::size_t>(s);
}

std::size_t Simulator::GatewaySocket(int gateway, std::uint16_t port) const
{
    for (std::size_t i = 0; i < sockets_.size(); ++i)
        if (sockets_[i].gateway == gateway && sockets_[i].port == port)
            return i;
    // Falls back to index gateway, the gateway's first-port socket, because those sockets are
    // opened first and in gateway order.
    return static_cast<std::size_t>(gateway);
}

bool Simulator::Target(int gateway, std::uint32_t& address, std::uint16_t& port) const
{
    // A PC heard on this gateway takes precedence over the scenario's address.
    if (gateway >= 0 && gateway < static_cast<int>(pcOf_.size()) && pcOf_[static_cast<std::size_t>(gateway)].first) {
        address = pcOf_[static_cast<std::size_t>(gateway)].first;
        port = pcOf_[static_cast<std::size_t>(gateway)].second;
        return true;
    }
    const auto colon = scenario_.pcAddress.rfind(':');
    if (colon == std::string::npos)
        return false;
    bool ok = false;
    address = ParseAddress(scenario_.pcAddress.substr(0, colon), &ok);
    port = static_cast<std::uint16_t>(std::atoi(scenario_.pcAddress.c_str() + colon + 1));
    // A port that parses to 0 is refused, and so is an address that does not parse or is not
    // loopback.
    return ok && IsLoopback(address) && port != 0;
}

bool Simulator::SendReport(int gateway, std::uint16_t source, std::uint8_t command,
                           const std::vector<std::uint8_t>& data)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_ || gateway < 0 || gateway >= static_cast<int>(scenario_.gateways.size()))
        return false;
    Outgoing out;
    if (!Target(gateway, out.toAddress, out.toPort))
        return false;
    out.due = now_();
    // Leaves from the gateway's socket on the port the PC last sent to, so the PC hears reports
    // from the same address and port it talks to.
    out.socket = GatewaySocket(gateway, pcSpokeTo_[static_cast<std::size_t>(gateway)]);
    out.datagram = Datagram(ADDRESS_PC, source, command, data, scenario_.gateways[static_cast<std::size_t>(gateway)].mac);
    queue_.push_back(std::move(out));
    // Recorded in the installation like a scheduled report.
    installation_->NoteReport(gateway, source, command, data);
    Wake();
    return true;
}

bool Simulator::SendRaw(const std::string& fromAddress, std::uint16_t fromPort, const std::string& toAddress,
                        std::uint16_t toPort, const std::vector<std::uint8_t>& datagram)
{
    bool ok = false;
    const std::uint32_t to = ParseAddress(toAddress, &ok);
    // Checked before locking. The source address is checked by OpenSocket if SocketFor has to open
    // a socket for it.
    if (!ok || !IsLoopback(to))
        return false;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_)
        return false;
    // A new source address and port gets its own extra socket, which is kept for later sends.
    const std::size_t s = SocketFor(fromAddress, fromPort);
    if (s >= sockets_.size())
        return false;
    // Due now, so the loop sends it on its next turn.
    queue_.push_back({now_(), s, to, toPort, datagram});
    Wake();
    return true;
}

void Simulator::Loop()
{
    std::vector<pollfd> fds;
    std::uint8_t buffer[1024];
    // Each turn sends what is due, works out how long to sleep, polls the wake fd and the sockets,
    // then handles arrivals.
    while (running_) {
        int timeoutMs = 100;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            const auto now = now_();
            SendDue(now);
            // Sleeps at most 100 ms, less if a report or a queued datagram falls due sooner; e.g.
            // a datagram due in 30 ms gives a 30 ms timeout.
            auto next = std::min(now + std::chrono::milliseconds(100), reports_.NextDue());
            for (const Outgoing& o : queue_)
                next = std::min(next, o.due);
            // Rounded up so the loop does not wake just before a due time and spin; a time already
            // past gives 0.
            timeoutMs = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(next - now).count());
            if (timeoutMs < 0)
                timeoutMs = 0;
            fds.clear();
            // fds[0] is the wake fd and fds[i] is sockets_[i - 1], hence the shifted index below.
            fds.push_back({wakeFd_, POLLIN, 0});
            for (const Socket& s : sockets_)
                fds.push_back({s.fd, POLLIN, 0});
        }
        // poll runs without the lock, so public calls and Wake can go ahead meanwhile.
        const int n = ::poll(fds.data(), fds.size(), timeoutMs);
        // On a timeout or error the loop just goes back to SendDue.
        if (n <= 0)
            continue;
        if (fds[0].revents & POLLIN) {
            std::uint64_t v;
            // Draining the counter makes the next poll block again.
            [[maybe_unused]] auto r = ::read(wakeFd_, &v, sizeof(v));
        }
        for (std::size_t i = 1; i < fds.size(); ++i) {
            if (!(fds[i].revents & POLLIN))
                continue;
            sockaddr_in from{};
            socklen_t fromLength = sizeof(from);
            // Reads one datagram per ready socket per turn, without blocking; anything beyond 1024
            // bytes is cut off.
            const ssize_t got = ::recvfrom(fds[i].fd, buffer, sizeof(buffer), MSG_DONTWAIT,
                                           reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (got <= 0)
                continue;
            std::lock_guard<std::mutex> lock(mutex_);
            // Extra sockets can be appended while the lock is released, so the index is checked
            // against the current size.
            if (i - 1 < sockets_.size())
                OnDatagram(sockets_[i - 1], buffer, static_cast<std::size_t>(got), ntohl(from.sin_addr.s_addr),
                           ntohs(from.sin_port));
        }
    }
}

void Simulator::OnDatagram(const Socket& socket, const std::uint8_t* bytes, std::size_t length,
                           std::uint32_t fromAddress, std::uint16_t fromPort)
{
    // gateway -1 without broadcast marks an extra socket.
    if (socket.gateway < 0 && !socket.broadcast)
        return;  // an extra socket: answers leave from it, nothing is taken in
    std::size_t kept = 0;
    // Each of the three stages that follow drops the datagram without a trace when it fails, so
    // bad traffic is never recorded in requests_.
    if (!KeptDatagramLength(length, kept))
        return;
    ReceivedFrame decoded;
    if (!DecodeKeptDatagram(bytes, kept, decoded))
        return;
    ReplyRecord parsed;
    if (ParseFrame(decoded.bytes, decoded.length, parsed) != FrameStatus::Ok)
        return;
    ReceivedRequest request;
    request.viaBroadcast = socket.broadcast;
    request.fromAddress = AddressText(fromAddress);
    request.fromPort = fromPort;
    request.toPort = socket.port;
    request.frame.destination = static_cast<std::uint16_t>(parsed.destination);
    request.frame.source = static_cast<std::uint16_t>(parsed.source);
    request.frame.command = parsed.command;
    request.frame.data.assign(parsed.data, parsed.data + parsed.length);
    // The last MAC_TRAILER bytes of the datagram are kept as the PC's trailer.
    request.trailer.assign(bytes + length - MAC_TRAILER, bytes + length);
    request.datagram.assign(bytes, bytes + length);

    std::vector<int> gateways;
    // A broadcast request is handled once for each gateway that hears broadcasts, and each gets
    // its own record and answers.
    if (socket.broadcast) {
        for (std::size_t g = 0; g < scenario_.gateways.size(); ++g)
            if (scenario_.gateways[g].hearsBroadcast)
                gateways.push_back(static_cast<int>(g));
    } else {
        gateways.push_back(socket.gateway);
    }
    for (int g : gateways) {
        request.gateway = g;
        // Only a loopback sender is remembered as the gateway's PC. Its address becomes the target
        // of reports, and the port it sent to becomes the port they leave from.
        if (IsLoopback(fromAddress)) {
            pcOf_[static_cast<std::size_t>(g)] = {fromAddress, fromPort};
            pcSpokeTo_[static_cast<std::size_t>(g)] = request.toPort;
            reports_.Start(g, now_());  // the first PC heard starts the gateway's reports
        }
        // Recorded before answering, so WaitForRequests counts it even when no answer follows.
        requests_.push_back(request);
        std::vector<Answer> answers;
        // Lets UpgradeSim consult faults_ under the lock that is already held.
        const auto faults = [this](std::uint8_t command, std::uint16_t controller, std::uint16_t destination) {
            return TakeControllerFault(command, controller, destination);
        };
        // UpgradeSim answers the frames it handles; for all other frames the installation answers.
        if (!upgrades_.Handle(*installation_, g, request.frame, answers, faults)) {
            // Taken before Handle so that a refusing fault keeps the device from carrying out the
            // command.
            const bool refused = TakeDeviceRefusal(request.frame);
            answers = installation_->Handle(g, request.frame, request.viaBroadcast, refused);
            if (refused)
                for (Answer& a : answers)
                    a.faultApplied = true;
        }
        ScheduleAnswers(request, std::move(answers));
    }
    // Notified once per datagram, after the records for every gateway have been added.
    requestsChanged_.notify_all();
}

std::optional<FaultMode> Simulator::TakeControllerFault(std::uint8_t command, std::uint16_t controller,
                                                        std::uint16_t destination)
{
    // Searches newest first. Faults with leading data never act here, and a fault's device matches
    // either the controller or the destination.
    for (auto f = faults_.rbegin(); f != faults_.rend(); ++f) {
        if (f->command != command || f->count == 0 || !f->leadingData.empty() ||
            (f->device && *f->device != controller && *f->device != destination))
            continue;
        // The newest matching fault decides: any other mode ends the search with nothing taken,
        // leaving that fault to ScheduleAnswers.
        if (f->mode != FaultMode::Silent && f->mode != FaultMode::Refuse)
            return std::nullopt;  // it shapes the answer on the way out
        // Only positive counts are used up, so a negative count acts every time.
        if (f->count > 0)
            --f->count;
        return f->mode;
    }
    return std::nullopt;
}

bool Simulator::TakeDeviceRefusal(const SimFrame& request)
{
    // For commands the devices do not refuse themselves, a Refuse fault is left to
    // ScheduleAnswers, which replaces the answer data instead.
    if (!Installation::RefusesItself(request.command))
        return false;
    for (auto f = faults_.rbegin(); f != faults_.rend(); ++f) {
        if (!Meets(*f, request))
            continue;
        // Same newest-wins rule; the count is left alone when the fault is not taken here.
        if (f->mode != FaultMode::Refuse)
            return false;  // another fault is the newest: it shapes the answer on the way out
        if (f->count > 0)
            --f->count;
        return true;
    }
    return false;
}

void Simulator::ScheduleAnswers(const ReceivedRequest& request, std::vector<Answer> answers)
{
    bool ok = false;
    // Answers go only back to a loopback sender.
    const std::uint32_t to = ParseAddress(request.fromAddress, &ok);
    if (!ok || !IsLoopback(to))
        return;
    const auto now = now_();
    // Counts only the answers actually scheduled, so each gets its own pacing slot.
    int index = 0;
    for (Answer& a : answers) {
        // Each answer names its own gateway, which may differ from the request's.
        const GatewaySpec& gw = scenario_.gateways[static_cast<std::size_t>(a.gateway)];
        // By default the answer leaves from its gateway's socket on the port the request came to.
        std::size_t socket = GatewaySocket(a.gateway, request.toPort);
        int delay = a.delayMs;
        bool twice = false;
        int twiceDelay = 20;
        bool badCrc = false;
        std::vector<std::uint8_t> data = a.data;
        std::uint16_t source = a.source;
        // Only replies are shaped, and never ones already marked by a device refusal.
        if (a.reply && !a.faultApplied) {
            for (auto f = faults_.rbegin(); f != faults_.rend(); ++f) {
                if (!Meets(*f, request.frame))
                    continue;
                // The count is used up even when the mode then makes the answer unsendable.
                if (f->count > 0)
                    --f->count;
                switch (f->mode) {
                case FaultMode::Silent:
                    // sockets_.size() means no socket: the answer is skipped below and takes no
                    // pacing slot.
                    socket = sockets_.size();
                    break;
                case FaultMode::Refuse:
                    data = {'N'};
                    break;
                case FaultMode::Late:
                    delay += f->delayMs;
                    break;
                case FaultMode::Twice:
                    twice = true;
                    // Without its own delay, the copy follows the first one 20 ms later.
                    twiceDelay = f->delayMs > 0 ? f->delayMs : 20;
                    break;
                case FaultMode::FromGateway:
                    if (f->gateway >= 0 && f->gateway < static_cast<int>(scenario_.gateways.size()))
                        socket = GatewaySocket(f->gateway, request.toPort);
                    break;
                case FaultMode::FromPort:
                    // The gateway's own address on another port, through an extra socket opened
                    // the first time it is needed.
                    socket = SocketFor(gw.address, f->port);
                    break;
                case FaultMode::FromAddress:
                    // Another address on the main port.
                    socket = SocketFor(f->address, port_);
                    break;
                case FaultMode::WrongSource:
                    source = f->source;
                    break;
                case FaultMode::WrongLength:
                    // A negative length gives empty data; otherwise the data is padded with zeros
                    // or cut to that length.
                    data.resize(static_cast<std::size_t>(std::max(0, f->length)), 0);
                    break;
                case FaultMode::BadCrc:
                    badCrc = true;
                    break;
                }
                // Only the first match in newest-first order is applied.
                break;  // the newest matching fault acts
            }
        }
        if (socket >= sockets_.size())
            continue;
        // A burst: the answers of one request leave paceMs apart.
        const auto due = now + std::chrono::milliseconds(delay + index * scenario_.paceMs);
        ++index;
        auto datagram = Datagram(ADDRESS_PC, source, a.command, data, gw.mac, badCrc);
        queue_.push_back({due, socket, to, request.fromPort, datagram});
        if (twice)
            queue_.push_back({due + std::chrono::milliseconds(twiceDelay), socket, to, request.fromPort, datagram});
    }
}

std::vector<SentDatagram> Simulator::SentLog() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A snapshot copied under the lock.
    return {sentLog_.begin(), sentLog_.end()};
}

void Simulator::SendDue(SimClock::time_point now)
{
    // Scheduled reports, each at its own turn.
    for (const ReportSchedule::Due& d : reports_.TakeDue(now)) {
        const ReportSpec& r = *d.report;
        Outgoing out;
        // Skipped when the gateway is out of range or has no PC to send to.
        if (r.gateway < 0 || r.gateway >= static_cast<int>(scenario_.gateways.size()) ||
            !Target(r.gateway, out.toAddress, out.toPort))
            continue;
        out.due = d.at;
        out.socket = GatewaySocket(r.gateway, pcSpokeTo_[static_cast<std::size_t>(r.gateway)]);
        out.datagram = Datagram(ADDRESS_PC, r.source, r.command, r.data,
                                scenario_.gateways[static_cast<std::size_t>(r.gateway)].mac);
        queue_.push_back(std::move(out));
        installation_->NoteReport(r.gateway, r.source, r.command, r.data);
    }
    // Datagrams due, oldest first.
    std::stable_sort(queue_.begin(), queue_.end(), [](const Outgoing& a, const Outgoing& b) { return a.due < b.due; });
    std::size_t done = 0;
    // Stops at the first entry not yet due; every entry before it is removed below, whether sent
    // or dropped.
    for (; done < queue_.size() && queue_[done].due <= now; ++done) {
        const Outgoing& o = queue_[done];
        // Dropped without sending when there is no socket or the target is not loopback.
        if (o.socket >= sockets_.size() || !IsLoopback(o.toAddress))
            continue;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(o.toPort);
        to.sin_addr.s_addr = htonl(o.toAddress);
        if (::sendto(sockets_[o.socket].fd, o.datagram.data(), o.datagram.size(), 0,
                     reinterpret_cast<sockaddr*>(&to), sizeof(to)) >= 0) {
            ++sent_;
            sentLog_.push_back({sockets_[o.socket].address, o.due});
            // Keeps only the newest SENT_LOG_SIZE entries.
            if (sentLog_.size() > SENT_LOG_SIZE)
                sentLog_.pop_front();
        }
    }
    // Removes the prefix that was sent or dropped; the later entries stay queued.
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<long>(done));
}

} // namespace devsim
