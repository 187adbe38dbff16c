#pragma once
// The simulated installation on the network: every gateway on its own loopback address, all
// on one UDP port (the program's DESPORT) and, when the scenario names one, on a second port
// too; the gateways that hear directed broadcasts also on 127.255.255.255. It answers from the devices' state (Installation), applies the faults of
// the scenario or of a test, sends the scheduled reports and paces bursts so that the PC's
// receiver (about 100 datagrams a second) keeps up.
//
// Datagrams are only ever sent to 127.x.x.x addresses.
#include "tools/devsim/Installation.h"
#include "tools/devsim/ReportSchedule.h"
#include "tools/devsim/Scenario.h"
#include "tools/devsim/UpgradeSim.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <deque>
#include <thread>
#include <vector>

namespace devsim {

// A frame one gateway received from the PC.
struct ReceivedRequest {
    int gateway = 0;
    bool viaBroadcast = false;
    std::string fromAddress;
    std::uint16_t fromPort = 0;
    std::uint16_t toPort = 0;  // the simulator's port it came to
    SimFrame frame;
    std::vector<std::uint8_t> trailer;  // the six bytes after the frame (the PC's MAC)
    std::vector<std::uint8_t> datagram; // the whole datagram as it arrived
};

// A datagram the simulator sent: from which of its addresses, and when it was due (the
// time its schedule gave it; the send follows as soon as the simulator's thread runs).
struct SentDatagram {
    std::string fromAddress;
    SimClock::time_point due;
};

class Simulator {
public:
    explicit Simulator(Scenario scenario);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Binds every gateway on `port` (0: the scenario's port; when that is 0 too, a free port
    // chosen by the system) and starts answering. False with a message when a bind fails.
    bool Start(std::uint16_t port = 0, std::string* error = nullptr);
    void Stop();
    bool Running() const { return running_; }

    std::uint16_t Port() const { return port_; }
    // The scenario's second port once bound; 0 when it has none.
    std::uint16_t SecondPort() const { return secondPort_; }
    std::string GatewayAddress(int gateway) const;
    int GatewayCount() const;

    // Faults beside the scenario's (same rules; the newest matching fault acts).
    void AddFault(const FaultSpec& fault);
    void ClearFaults();

    // An unsolicited datagram now: through `gateway` from `source`, to the PC last heard on
    // that gateway (or the scenario's PC address). False when no PC is known.
    bool SendReport(int gateway, std::uint16_t source, std::uint8_t command,
                    const std::vector<std::uint8_t>& data);
    // A datagram from any loopback address and port to any loopback address and port, as it
    // stands (tests of malformed traffic). False when the address is not loopback.
    bool SendRaw(const std::string& fromAddress, std::uint16_t fromPort, const std::string& toAddress,
                 std::uint16_t toPort, const std::vector<std::uint8_t>& datagram);
    // A whole datagram coding a frame (FRAME_START, text, FRAME_END, six trailer bytes).
    static std::vector<std::uint8_t> Datagram(std::uint16_t destination, std::uint16_t source,
                                              std::uint8_t command, const std::vector<std::uint8_t>& data,
                                              const std::vector<std::uint8_t>& trailer, bool badCrc = false);

    // What the gateways received, oldest first.
    std::vector<ReceivedRequest> Requests() const;
    void ClearRequests();
    // Waits until `count` requests with this command arrived (any command for -1).
    bool WaitForRequests(int command, std::size_t count, int timeoutMs) const;
    // The devices' state, under the simulator's lock.
    void WithInstallation(const std::function<void(Installation&)>& fn);

    // Datagrams sent so far.
    std::size_t SentCount() const { return sent_; }
    // The newest datagrams sent (at most SENT_LOG_SIZE), oldest first, with their scheduled
    // times: how bursts are paced, whatever the load on the machine did to their delivery.
    static constexpr std::size_t SENT_LOG_SIZE = 4096;
    std::vector<SentDatagram> SentLog() const;

    // The controllers' firmware uploads (its own lock).
    UpgradeSim& Upgrades() { return upgrades_; }

    // Time seam for tests: the clock of the schedule, the answers and the devices (the
    // simulator's thread looks at it at least every 100 ms).
    void SetClock(SimClock::time_point (*now)());

private:
    struct Socket {
        int fd = -1;
        std::string address;
        std::uint16_t port = 0;
        int gateway = -1;  // the gateway it receives for; -1 the broadcast socket or an extra one
        bool broadcast = false;
    };
    struct Outgoing {
        SimClock::time_point due;
        std::size_t socket = 0;  // index into sockets_
        std::uint32_t toAddress = 0;
        std::uint16_t toPort = 0;
        std::vector<std::uint8_t> datagram;
    };

    void Loop();
    void OnDatagram(const Socket& socket, const std::uint8_t* bytes, std::size_t length,
                    std::uint32_t fromAddress, std::uint16_t fromPort);
    void ScheduleAnswers(const ReceivedRequest& request, std::vector<Answer> answers);
    // The silent or refusing fault a controller meets taking an upload frame (UpgradeSim).
    std::optional<FaultMode> TakeControllerFault(std::uint8_t command, std::uint16_t controller,
                                                 std::uint16_t destination);
    // A refusing fault for a command the devices refuse themselves (Installation::RefusesItself),
    // taken: the device then carries out nothing.
    bool TakeDeviceRefusal(const SimFrame& request);
    bool Target(int gateway, std::uint32_t& address, std::uint16_t& port) const;
    // The gateway's socket on the port (its first one when it has none there).
    std::size_t GatewaySocket(int gateway, std::uint16_t port) const;
    bool OpenPortSockets(std::uint16_t& port, std::string* error);
    bool portInUse_ = false;  // the last failed bind found its address and port taken
    int OpenSocket(const std::string& address, std::uint16_t port, int gateway, bool broadcast,
                   std::string* error);
    std::size_t SocketFor(const std::string& address, std::uint16_t port);
    void Wake();
    void SendDue(SimClock::time_point now);

    Scenario scenario_;
    std::unique_ptr<Installation> installation_;
    UpgradeSim upgrades_;
    mutable std::mutex mutex_;
    mutable std::condition_variable requestsChanged_;
    // The gateways' in gateway order, then the broadcast socket, then those of the second port
    // (gateways, broadcast), then extras.
    std::vector<Socket> sockets_;
    std::vector<FaultSpec> faults_;
    std::vector<ReceivedRequest> requests_;
    std::vector<Outgoing> queue_;
    std::deque<SentDatagram> sentLog_;  // the newest SENT_LOG_SIZE
    ReportSchedule reports_;
    SimClock::time_point (*now_)() = &SimClock::now;
    std::vector<std::pair<std::uint32_t, std::uint16_t>> pcOf_;  // per gateway; {0, 0} unknown
    std::vector<std::uint16_t> pcSpokeTo_;  // per gateway: the port of ours the PC last used
    std::uint16_t port_ = 0;
    std::uint16_t secondPort_ = 0;
    int wakeFd_ = -1;
    std::atomic<bool> running_{false};
    std::atomic<std::size_t> sent_{0};
    std::thread thread_;
};

} // namespace devsim
