#pragma once
// The gateways' set-up port as the simulator plays it: answers the discovery probe, takes
// the network-parameter packet (a new address moves the gateway) and a firmware upload
// (start, data, check, reset, each acknowledged), with fault injection per command.
//
// Each gateway listens on its own address and the set-up port; broadcasts are taken on
// the wildcard address of the same port and handed to every gateway. The port is 1500 on
// a real network; tests give 0 and take the free port the system chose.
#include "platform/UdpSocket.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace devsim {

struct Scenario;
class Simulator;

struct SetupGateway {
    std::array<std::uint8_t, 6> mac{};
    std::uint8_t version = 1;
    std::uint32_t pcIp = 0;            // the PC address configured in the gateway
    std::uint16_t pcPort = 51168;
    std::uint32_t ip = 0;              // the gateway's own address (first octet high)
    std::uint16_t port = 51168;        // its link port
    std::uint32_t defaultGateway = 0;
    std::uint8_t deviceType = 0xB1;
    std::string name;                  // bytes, at most 16 go out
    std::uint32_t mask = 0xFFFFFF00u;
};

enum class SetupCommand { Probe, NetParam, UploadStart, UploadData, UploadCheck, UploadReset };

enum class SetupFault {
    None,
    Silent,       // no answer
    Refuse,       // 'N' in place of 'Y'
    WrongCrc,     // the CRC of the answer is spoilt
    WrongLength,  // the length byte n of the answer is wrong (CRC made to match)
    WrongSource,  // the answer comes from another loopback address
    Custom,       // the bytes given with SetCustomReply
};

struct SetupUploadRecord {
    int startFrames = 0;
    int dataFrames = 0;
    int checkFrames = 0;
    int resetFrames = 0;
    std::uint8_t startType = 0;
    std::uint32_t length = 0;
    std::vector<std::uint8_t> image;     // de-scrambled, as received
    std::vector<std::uint32_t> offsets;  // offset of every data frame taken, repeats included
    bool checkPassed = false;
    bool reset = false;
};

class SetupPortSim {
public:
    explicit SetupPortSim(std::uint16_t port = 1500);
    ~SetupPortSim();
    SetupPortSim(const SetupPortSim&) = delete;
    SetupPortSim& operator=(const SetupPortSim&) = delete;

    // Takes the port (on the wildcard address, for broadcasts). False when it is taken.
    bool Start();
    void Stop();
    std::uint16_t Port() const { return port_; }

    // The gateway's socket binds to its address and the port; -1 when that fails.
    int AddGateway(const SetupGateway& gateway);
    SetupGateway Gateway(int index) const;

    // The next `times` frames of the command (-1: all) meet the fault.
    void SetFault(int index, SetupCommand command, SetupFault fault, int times = -1);
    void SetCustomReply(int index, SetupCommand command, std::vector<std::uint8_t> reply, int times = -1);

    // Told (on the gateway's thread) the new version of a gateway that took an upload: a
    // reset after a passed check. Set before Start.
    std::function<void(int index, std::uint8_t version)> upgraded;

    SetupUploadRecord Upload(int index) const;
    int NetParamPackets(int index) const;
    int Probes(int index) const;
    // Every datagram the gateway took, in order.
    std::vector<std::vector<std::uint8_t>> Frames(int index) const;

    // A firmware file for a device type and its image (normally a multiple of 32 bytes).
    static std::vector<std::uint8_t> MakeFirmwareFile(std::uint8_t deviceType, const std::vector<std::uint8_t>& image);
    // A deterministic image of imageLength bytes for the seed.
    static std::vector<std::uint8_t> MakeImage(std::size_t imageLength, std::uint32_t seed);
    static bool WriteFirmwareFile(const std::string& path, std::uint8_t deviceType,
                                  const std::vector<std::uint8_t>& image);

private:
    struct FaultRule {
        SetupFault fault = SetupFault::None;
        int times = 0;
        std::vector<std::uint8_t> custom;
    };
    struct Gw {
        SetupGateway info;
        std::shared_ptr<platform::UdpSocket> socket;
        std::thread thread;
        std::map<SetupCommand, FaultRule> faults;
        SetupUploadRecord upload;
        int netParams = 0;
        int probes = 0;
        std::vector<std::vector<std::uint8_t>> frames;
    };

    void GatewayLoop(int index);
    void BroadcastLoop();
    void Handle(int index, const std::uint8_t* data, std::size_t length, std::uint32_t fromIp, std::uint16_t fromPort);
    SetupFault TakeFault(Gw& g, SetupCommand command, std::vector<std::uint8_t>& custom);
    void Reply(int index, SetupCommand command, std::vector<std::uint8_t> reply, std::uint32_t toIp,
               std::uint16_t toPort);

    std::uint16_t port_;
    std::atomic<bool> running_{false};
    mutable std::mutex mutex_;
    platform::UdpSocket broadcastSocket_;
    std::thread broadcastThread_;
    std::vector<std::unique_ptr<Gw>> gateways_;
};

// The set-up port's view of gateway `gateway` of a scenario whose link port is `linkPort`: its
// MAC, name, address, mask and default gateway from the scenario; the PC it is set to (the
// scenario's PC, else 127.0.0.1 on the link port); the device type and version of its bus
// controller.
SetupGateway SetupGatewayOf(const Scenario& scenario, std::size_t gateway, std::uint16_t linkPort);

// Plays the set-up port for every gateway of the scenario that the started simulator plays,
// in the scenario's order; false with a message when the port or a gateway's address cannot
// be taken. A gateway that takes an upload runs the new version on the link too, so `setup`
// must be stopped before `simulator` goes.
bool PlaySetupPort(SetupPortSim& setup, Simulator& simulator, const Scenario& scenario, std::string* error);

} // namespace devsim
