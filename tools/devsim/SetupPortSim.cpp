/*
 * Plays each gateway's set-up port on UDP. A wildcard socket takes broadcasts and hands each one
 * to every gateway in turn, while each gateway's own socket and thread take datagrams sent to its
 * address. Handle logs every datagram and then does one of three things: answers a discovery probe
 * from the gateway's settings, applies a network-parameter packet naming its MAC (moving it to a
 * new socket when the address changes), or checks and acts on an upload frame. Every answer passes
 * through Reply, which uses up one count of the fault set for that command. All gateway state sits
 * behind one mutex, and sockets are copied out under it and used outside it.
 */
#include "tools/devsim/SetupPortSim.h"

#include "link/core/Crc16.h"
#include "link/core/Firmware.h"
#include "tools/devsim/Scenario.h"
#include "tools/devsim/Simulator.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>

namespace devsim {
namespace {

constexpr std::size_t MAX_DATAGRAM = 2048;
// A datagram shorter than this is never taken as a probe; its byte 19 chooses between a direct and
// a broadcast answer.
constexpr std::size_t PROBE_SIZE = 38;
// Probe answer: MAC 0..5, version 6, PC address 7..10 and port 11..12, own address 13..16 and port
// 17..18, default gateway 19..22, device type 23, name 24..39, mask 40..43; bytes 44..47 stay
// zero.
constexpr std::size_t REPLY_SIZE = 48;
// Network-parameter packet: 't', MAC 1..6, PC address 8..11 and port 12..13, new address 14..17,
// link port 18..19, default gateway 20..23, name from 25 (up to 16 bytes, ended by a zero), mask
// 41..44.
constexpr std::size_t NET_PARAM_SIZE = 45;

void PutAddress(std::uint8_t* out, std::uint32_t a)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<std::uint8_t>(a >> (8 * i)); // last octet first
}

// The inverse of PutAddress: the bytes 14 01 A8 C0 give 0xC0A80114.
std::uint32_t GetAddress(const std::uint8_t* in)
{
    return static_cast<std::uint32_t>(in[0]) | (static_cast<std::uint32_t>(in[1]) << 8) |
           (static_cast<std::uint32_t>(in[2]) << 16) | (static_cast<std::uint32_t>(in[3]) << 24);
}

// The frame needs at least two bytes; the CRC covers everything before the last two and is stored
// high byte first.
void SealCrc(std::vector<std::uint8_t>& frame)
{
    // frame holds command, n, data and two bytes for the CRC
    const std::uint16_t crc = Crc16(frame.data(), frame.size() - 2);
    frame[frame.size() - 2] = static_cast<std::uint8_t>(crc >> 8);
    frame[frame.size() - 1] = static_cast<std::uint8_t>(crc & 0xFF);
}

// One data byte gives a 5-byte frame with n = 1; n is the data size cut to one byte.
std::vector<std::uint8_t> Ack(std::uint8_t command, const std::vector<std::uint8_t>& data)
{
    std::vector<std::uint8_t> f(data.size() + 4, 0);
    f[0] = command;
    f[1] = static_cast<std::uint8_t>(data.size());
    for (std::size_t i = 0; i < data.size(); ++i)
        f[2 + i] = data[i];
    SealCrc(f);
    return f;
}

// Big-endian 24-bit read, used for upload offsets and lengths: 01 02 03 gives 0x010203.
std::uint32_t Get24(const std::uint8_t* p)
{
    return (static_cast<std::uint32_t>(p[0]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[2];
}

// The same options serve the wildcard socket and each gateway's address-bound socket, which all
// bind the one set-up port.
platform::UdpSocket::Options SocketOptions()
{
    platform::UdpSocket::Options o;
    o.broadcast = true;
    o.reuseAddress = true;
    return o;
}

} // namespace

SetupPortSim::SetupPortSim(std::uint16_t port) : port_(port) {}

SetupPortSim::~SetupPortSim()
{
    Stop();
}

// A second call while running changes nothing. With port 0 the system picks the port, and port_ is
// read back so that AddGateway binds every gateway to that same port.
bool SetupPortSim::Start()
{
    if (running_)
        return true;
    if (broadcastSocket_.Open(platform::IPV4_ANY, port_, SocketOptions()) != platform::UdpOpenStatus::Ok)
        return false;
    port_ = broadcastSocket_.LocalPort();
    running_ = true;
    broadcastThread_ = std::thread([this] { BroadcastLoop(); });
    return true;
}

// The exchange lets only the first call after Start do the work. Closing the sockets ends the
// blocking receives so that the threads can be joined. Gateway sockets are copied out under the
// lock and closed outside it, because a gateway loop takes the lock to fetch its socket.
void SetupPortSim::Stop()
{
    if (!running_.exchange(false))
        return;
    broadcastSocket_.Close();
    if (broadcastThread_.joinable())
        broadcastThread_.join();
    std::vector<std::shared_ptr<platform::UdpSocket>> sockets;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& g : gateways_)
            if (g->socket)
                sockets.push_back(g->socket);
    }
    for (auto& s : sockets)
        s->Close();
    for (auto& g : gateways_)
        if (g->thread.joinable())
            g->thread.join();
}

// Returns -1 before Start or when the address cannot be bound. The index returned is the gateway's
// place in gateways_ and the key for every accessor; the thread starts under the lock, after its
// entry is in place.
int SetupPortSim::AddGateway(const SetupGateway& gateway)
{
    if (!running_)
        return -1;
    auto socket = std::make_shared<platform::UdpSocket>();
    if (socket->Open(gateway.ip, port_, SocketOptions()) != platform::UdpOpenStatus::Ok)
        return -1;
    auto g = std::make_unique<Gw>();
    g->info = gateway;
    g->socket = socket;
    int index;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        gateways_.push_back(std::move(g));
        index = static_cast<int>(gateways_.size()) - 1;
        gateways_[index]->thread = std::thread([this, index] { GatewayLoop(index); });
    }
    return index;
}

SetupGateway SetupPortSim::Gateway(int index) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return gateways_.at(index)->info;
}

// Replaces any earlier rule for this command: times -1 never runs out, and 0 turns the rule off
// (see TakeFault).
void SetupPortSim::SetFault(int index, SetupCommand command, SetupFault fault, int times)
{
    std::lock_guard<std::mutex> lock(mutex_);
    FaultRule& rule = gateways_.at(index)->faults[command];
    rule.fault = fault;
    rule.times = times;
}

// The given bytes go out exactly as given, with no CRC sealed on.
void SetupPortSim::SetCustomReply(int index, SetupCommand command, std::vector<std::uint8_t> reply, int times)
{
    std::lock_guard<std::mutex> lock(mutex_);
    FaultRule& rule = gateways_.at(index)->faults[command];
    rule.fault = SetupFault::Custom;
    rule.times = times;
    rule.custom = std::move(reply);
}

SetupUploadRecord SetupPortSim::Upload(int index) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return gateways_.at(index)->upload;
}

int SetupPortSim::NetParamPackets(int index) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return gateways_.at(index)->netParams;
}

int SetupPortSim::Probes(int index) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return gateways_.at(index)->probes;
}

std::vector<std::vector<std::uint8_t>> SetupPortSim::Frames(int index) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return gateways_.at(index)->frames;
}

// The gateway count is read once per datagram, so a gateway added meanwhile first sees the next
// broadcast.
void SetupPortSim::BroadcastLoop()
{
    std::vector<std::uint8_t> buffer(MAX_DATAGRAM);
    while (running_) {
        auto r = broadcastSocket_.Receive(buffer.data(), buffer.size());
        if (r.status == platform::UdpReceiveStatus::Closed)
            break;
        if (r.status != platform::UdpReceiveStatus::Ok)
            continue;
        std::size_t count;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            count = gateways_.size();
        }
        for (std::size_t i = 0; i < count; ++i)
            Handle(static_cast<int>(i), buffer.data(), r.length, r.sourceAddress, r.sourcePort);
    }
}

// The socket is fetched anew on each pass because a network-parameter packet may swap it. After
// Closed, the short sleep stops the loop from spinning until it picks up the new socket or Stop's
// running_ false ends it.
void SetupPortSim::GatewayLoop(int index)
{
    std::vector<std::uint8_t> buffer(MAX_DATAGRAM);
    while (running_) {
        std::shared_ptr<platform::UdpSocket> socket;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            socket = gateways_[index]->socket;
        }
        auto r = socket->Receive(buffer.data(), buffer.size());
        if (r.status == platform::UdpReceiveStatus::Closed) {
            // Closed by Stop, or the gateway moved to a new address (a new socket).
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        if (r.status == platform::UdpReceiveStatus::Ok)
            Handle(index, buffer.data(), r.length, r.sourceAddress, r.sourcePort);
    }
}

// Called with the mutex held. With no rule, a None rule or times 0, the result is None. A positive
// count drops by one per use, so times 2 affects two answers and then none, while -1 stays -1.
SetupFault SetupPortSim::TakeFault(Gw& g, SetupCommand command, std::vector<std::uint8_t>& custom)
{
    auto it = g.faults.find(command);
    if (it == g.faults.end() || it->second.fault == SetupFault::None || it->second.times == 0)
        return SetupFault::None;
    if (it->second.times > 0)
        --it->second.times;
    custom = it->second.custom;
    return it->second.fault;
}

// The fault is taken before the loopback check, so an answer to a non-loopback target is dropped
// but still uses up one count.
void SetupPortSim::Reply(int index, SetupCommand command, std::vector<std::uint8_t> reply, std::uint32_t toIp,
                         std::uint16_t toPort)
{
    std::shared_ptr<platform::UdpSocket> socket;
    SetupFault fault;
    std::vector<std::uint8_t> custom;
    std::uint32_t ip;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Gw& g = *gateways_[index];
        socket = g.socket;
        ip = g.info.ip;
        fault = TakeFault(g, command, custom);
    }
    if ((toIp >> 24) != 127)
        return;  // answers stay on the loopback network
    const bool frame = command != SetupCommand::Probe;
    switch (fault) {
    case SetupFault::None: break;
    case SetupFault::Silent: return;
    case SetupFault::Refuse:
        // Only upload answers carry the 'Y'/'N' byte at index 2, so a probe answer goes out
        // unchanged.
        if (frame && reply.size() >= 5) {
            reply[2] = 'N';
            SealCrc(reply);
        }
        break;
    case SetupFault::WrongCrc: reply.back() ^= 0x5A; break;
    // For a frame, n becomes three larger than its data with a matching CRC: n 1 turns into 4 in a
    // 5-byte frame. A probe answer instead loses its last byte.
    case SetupFault::WrongLength:
        if (frame) {
            reply[1] = static_cast<std::uint8_t>(reply[1] + 3);
            SealCrc(reply);
        } else {
            reply.pop_back();
        }
        break;
    case SetupFault::WrongSource: {
        platform::UdpSocket other;
        if (other.Open(ip ^ 0x1u, port_, SocketOptions()) == platform::UdpOpenStatus::Ok)
            other.SendTo(toIp, toPort, reply.data(), reply.size());
        return;
    }
    case SetupFault::Custom: reply = custom; break;
    }
    socket->SendTo(toIp, toPort, reply.data(), reply.size());
}

// Every datagram, broadcast or direct, is logged before any test. Probe leading bytes are checked
// first, then a 't' packet; only what is left is parsed as an upload frame.
void SetupPortSim::Handle(int index, const std::uint8_t* data, std::size_t length, std::uint32_t fromIp,
                          std::uint16_t fromPort)
{
    if (length == 0)
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        gateways_[index]->frames.emplace_back(data, data + length);
    }

    // Discovery probe.
    if (length >= PROBE_SIZE && std::memcmp(data, "quorvanel", 9) == 0) {
        std::vector<std::uint8_t> reply(REPLY_SIZE, 0);
        std::uint32_t target = fromIp;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            Gw& g = *gateways_[index];
            ++g.probes;
            const SetupGateway& i = g.info;
            std::memcpy(reply.data(), i.mac.data(), 6);
            reply[6] = i.version;
            PutAddress(&reply[7], i.pcIp);
            reply[11] = static_cast<std::uint8_t>(i.pcPort);
            reply[12] = static_cast<std::uint8_t>(i.pcPort >> 8);
            PutAddress(&reply[13], i.ip);
            reply[17] = static_cast<std::uint8_t>(i.port);
            reply[18] = static_cast<std::uint8_t>(i.port >> 8);
            PutAddress(&reply[19], i.defaultGateway);
            reply[23] = i.deviceType;
            std::memcpy(&reply[24], i.name.data(), std::min<std::size_t>(i.name.size(), 16));
            PutAddress(&reply[40], i.mask);
            if (data[19] == '0') // answer by broadcast to the gateway's own network
                target = (i.ip >> 24) == 127 ? 0x7FFFFFFFu : ((i.ip & i.mask) | ~i.mask);
        }
        Reply(index, SetupCommand::Probe, std::move(reply), target, fromPort);
        return;
    }

    // Network parameters: taken only by the gateway whose MAC the packet names.
    if (data[0] == 't' && length >= NET_PARAM_SIZE) {
        std::shared_ptr<platform::UdpSocket> old;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            Gw& g = *gateways_[index];
            if (std::memcmp(data + 1, g.info.mac.data(), 6) != 0)
                return;
            ++g.netParams;
            SetupGateway& i = g.info;
            i.pcIp = GetAddress(data + 8);
            i.pcPort = static_cast<std::uint16_t>(data[12] | (data[13] << 8));
            const std::uint32_t newIp = GetAddress(data + 14);
            i.port = static_cast<std::uint16_t>(data[18] | (data[19] << 8));
            i.defaultGateway = GetAddress(data + 20);
            std::size_t n = 0;
            while (n < 16 && data[25 + n] != 0)
                ++n;
            i.name.assign(reinterpret_cast<const char*>(data + 25), n);
            i.mask = GetAddress(data + 41);
            // The new address is taken only if a socket binds there; otherwise the old address and
            // socket stay, while the other settings still change. old keeps the replaced socket so
            // that it can be closed after the lock is released.
            if (newIp != i.ip) {
                auto moved = std::make_shared<platform::UdpSocket>();
                if (moved->Open(newIp, port_, SocketOptions()) == platform::UdpOpenStatus::Ok) {
                    i.ip = newIp;
                    old = g.socket;
                    g.socket = moved;
                }
            }
        }
        // Wakes the gateway's loop, which then takes the new socket.
        if (old)
            old->Close();
        return;
    }

    // Upload frames: [command, n, data, CRC high, CRC low].
    if (length < 4 || length != static_cast<std::size_t>(data[1]) + 4u)
        return;
    // A frame whose length is not n + 4 or whose CRC fails gets no answer and changes no counter.
    const std::uint16_t crc = Crc16(data, length - 2);
    if (crc != ((static_cast<std::uint16_t>(data[length - 2]) << 8) | data[length - 1]))
        return;
    const std::uint8_t command = data[0];
    const std::uint8_t n = data[1];
    const std::uint8_t* d = data + 2;
    std::vector<std::uint8_t> reply;
    SetupCommand kind;
    std::optional<std::uint8_t> newVersion;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Gw& g = *gateways_[index];
        SetupUploadRecord& u = g.upload;
        bool ok = false;
        // A well-formed frame with an unexpected n or an unknown command returns without an answer
        // and without counting.
        switch (command) {
        // Start carries a type byte and a 24-bit length. A zeroed image is made only when the type
        // matches the gateway and the length is within UPGRADE_IMAGE_MAX. Each start clears
        // checkPassed and reset, so an earlier pass never carries over.
        case '0':
            kind = SetupCommand::UploadStart;
            if (n != 4)
                return;
            ++u.startFrames;
            u.startType = d[0];
            u.length = Get24(d + 1);
            ok = d[0] == g.info.deviceType && u.length <= UPGRADE_IMAGE_MAX;
            u.image.assign(ok ? u.length : 0, 0);
            u.checkPassed = false;
            u.reset = false;
            reply = Ack('0', {static_cast<std::uint8_t>(ok ? 'Y' : 'N')});
            break;
        // The offset is recorded even when the block is refused. A block is stored only if it lies
        // wholly inside the image, and a repeated offset overwrites the earlier block. The answer
        // echoes the three offset bytes.
        case '1': {
            kind = SetupCommand::UploadData;
            if (n != 35)
                return;
            ++u.dataFrames;
            const std::uint32_t offset = Get24(d);
            u.offsets.push_back(offset);
            ok = static_cast<std::size_t>(offset) + UPGRADE_BLOCK_SIZE <= u.image.size();
            if (ok)
                DescrambleUpgradeBlock(g.info.deviceType, offset, d + 3, UPGRADE_BLOCK_SIZE, u.image.data() + offset);
            reply = Ack('1', {static_cast<std::uint8_t>(ok ? 'Y' : 'N'), d[0], d[1], d[2]});
            break;
        }
        // The data are the 24-bit length and the CRC16 (high byte first) of the whole image. A
        // refused start leaves the image empty, so any check after it fails.
        case '2': {
            kind = SetupCommand::UploadCheck;
            if (n != 5)
                return;
            ++u.checkFrames;
            const std::uint16_t want = static_cast<std::uint16_t>((d[3] << 8) | d[4]);
            ok = Get24(d) == u.length && !u.image.empty() && Crc16(u.image.data(), u.image.size()) == want;
            u.checkPassed = ok;
            reply = Ack('2', {static_cast<std::uint8_t>(ok ? 'Y' : 'N')});
            break;
        }
        // Reset always answers 'Y'; only a reset after a passed check raises the gateway's version
        // by one.
        case '3':
            kind = SetupCommand::UploadReset;
            if (n != 1)
                return;
            ++u.resetFrames;
            u.reset = true;
            if (u.checkPassed) {
                ++g.info.version;
                newVersion = g.info.version;
            }
            reply = Ack('3', {'Y'});
            break;
        default: return;
        }
    }
    // The answer goes out first. Then upgraded is called outside the lock, on this receiving
    // thread, so the callback can take its own locks without holding the set-up port's state.
    Reply(index, kind, std::move(reply), fromIp, fromPort);
    if (newVersion && upgraded)
        upgraded(index, *newVersion);
}

SetupGateway SetupGatewayOf(const Scenario& scenario, std::size_t gateway, std::uint16_t linkPort)
{
    const GatewaySpec& spec = scenario.gateways.at(gateway);
    SetupGateway g;
    std::copy_n(spec.mac.begin(), std::min<std::size_t>(spec.mac.size(), g.mac.size()), g.mac.begin());
    g.version = spec.device.version;
    g.deviceType = spec.device.deviceType;
    g.name = spec.name;
    g.ip = platform::ParseIpv4(spec.address).value_or(0);
    g.port = linkPort;
    g.mask = spec.mask;
    g.defaultGateway = spec.defaultGateway.empty() ? (g.ip & g.mask) | 1u
                                                   : platform::ParseIpv4(spec.defaultGateway).value_or(0);
    g.pcIp = 0x7F000001u;
    g.pcPort = linkPort;
    const auto colon = scenario.pcAddress.rfind(':');
    if (colon != std::string::npos) {
        if (auto pc = platform::ParseIpv4(scenario.pcAddress.substr(0, colon))) {
            g.pcIp = *pc;
            g.pcPort = static_cast<std::uint16_t>(std::atoi(scenario.pcAddress.c_str() + colon + 1));
        }
    }
    return g;
}

// The callback is set before Start and writes the new version into the simulator's installation;
// an index outside its gateways is ignored. Each AddGateway must return the scenario index, so
// that set-up and installation indices match; at the first failure the port is stopped again.
bool PlaySetupPort(SetupPortSim& setup, Simulator& simulator, const Scenario& scenario, std::string* error)
{
    setup.upgraded = [&simulator](int index, std::uint8_t version) {
        simulator.WithInstallation([index, version](Installation& installation) {
            if (index >= 0 && index < static_cast<int>(installation.Gateways().size()))
                installation.Gateways()[static_cast<std::size_t>(index)].spec.device.version = version;
        });
    };
    if (!setup.Start()) {
        if (error)
            *error = "cannot take the set-up port " + std::to_string(setup.Port());
        return false;
    }
    for (std::size_t g = 0; g < scenario.gateways.size(); ++g)
        if (setup.AddGateway(SetupGatewayOf(scenario, g, simulator.Port())) != static_cast<int>(g)) {
            if (error)
                *error = "cannot take the set-up port " + std::to_string(setup.Port()) + " on " +
                         scenario.gateways[g].address;
            setup.Stop();
            return false;
        }
    return true;
}

std::vector<std::uint8_t> SetupPortSim::MakeFirmwareFile(std::uint8_t deviceType, const std::vector<std::uint8_t>& image)
{
    return BuildUpgradeFile(deviceType, image);
}

// A xorshift generator (shifts 13, 17, 5) keeps the low byte of each step, so the same seed and
// length always give the same image.
std::vector<std::uint8_t> SetupPortSim::MakeImage(std::size_t imageLength, std::uint32_t seed)
{
    std::vector<std::uint8_t> image(imageLength);
    std::uint32_t x = seed * 2654435761u + 1u;
    for (auto& b : image) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<std::uint8_t>(x);
    }
    return image;
}

// True only if the file opened and the whole write succeeded.
bool SetupPortSim::WriteFirmwareFile(const std::string& path, std::uint8_t deviceType,
                                     const std::vector<std::uint8_t>& image)
{
    const auto file = MakeFirmwareFile(deviceType, image);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return static_cast<bool>(out);
}

} // namespace devsim
