#pragma once
// The devices of the simulated installation and how they answer: the bus controllers (one
// per gateway), the controllers on each gateway's line and the DALI gear behind them. No
// sockets here: a frame goes in, the answers come out.
//
// Every command the devices know is one entry of the handler table in Installation.cpp;
// request fields are read and reply data laid out through the command catalogue's layouts.
#include "link/core/Commands.h"
#include "tools/devsim/Scenario.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <map>
#include <vector>

namespace devsim {

using SimClock = std::chrono::steady_clock;

// A frame as the devices see it.
struct SimFrame {
    std::uint16_t destination = 0;
    std::uint16_t source = 0;
    std::uint8_t command = 0;
    std::vector<std::uint8_t> data;
};

// A datagram the installation wants to send to the PC.
struct Answer {
    int gateway = 0;           // through which gateway
    std::uint16_t source = 0;  // the answering device's address
    std::uint8_t command = 0;
    std::vector<std::uint8_t> data;
    int delayMs = 0;           // how long the device takes (a reboot, a reset)
    bool reply = true;         // the answer to the request (false: a report it caused)
    bool faultApplied = false; // a fault already shaped it: the network leaves it as it is
};

struct GearState : GearSpec {
    std::uint16_t Register(std::uint8_t number) const;
    // DT8 colour registers 112..126 as written, held until ACTIVATE (0xE2 in 128) makes them
    // the gear's colour.
    std::map<std::uint8_t, std::uint16_t> pendingColour;
};

struct ControllerState {
    ControllerSpec spec;
    std::vector<GearState> gear;
    // The gear search.
    bool searching = false;
    SimClock::time_point searchEnds{};
    std::vector<std::uint8_t> scanResults;  // short addresses found, in order
    // The firmware upgrade.
    std::uint32_t upgradeLength = 0;
    std::uint32_t upgradeReceived = 0;
    // The data transfer registers of the controller's DALI line (forwarded DTR writes reach
    // every device on it).
    std::uint8_t dtr0 = 0, dtr1 = 0, dtr2 = 0;
};

struct GatewayState {
    GatewaySpec spec;
    std::uint8_t bus = 0;  // the bus number (set-up command 0x01 may change it)
    std::vector<std::uint8_t> pcMac;
    std::vector<ControllerState> controllers;
    bool wifiFilterOn = false;
    std::vector<std::vector<std::uint8_t>> wifiMacs;
    // The clock: the time set, and when.
    std::vector<std::uint8_t> clock;  // year % 100, month, day, hour, minute, second, weekday
    SimClock::time_point clockSetAt{};
    std::uint32_t upgradeLength = 0;
};

class Installation {
public:
    explicit Installation(const Scenario& scenario);

    // A frame that gateway `gateway` received (viaBroadcast: on the broadcast address).
    // refuse: the devices it reaches refuse it as they do themselves (RefusesItself): they
    // carry out nothing and answer their command's refusal.
    std::vector<Answer> Handle(int gateway, const SimFrame& frame, bool viaBroadcast, bool refuse = false);
    // Whether the devices have a refusal of their own for the command (one that the network
    // cannot make by changing the answer, since the device must also leave its state alone).
    static bool RefusesItself(std::uint8_t command);

    std::vector<GatewayState>& Gateways() { return gateways_; }
    const std::vector<GatewayState>& Gateways() const { return gateways_; }
    // The controller with this bus number and address on the gateway's line, or null.
    ControllerState* FindController(int gateway, std::uint8_t bus, std::uint8_t address);
    // A scheduled report sent: what it reports becomes the device's state. A resource event
    // report (0x3A) or a value report (0x37) of a device's own resource changes the value that
    // device answers for it; a value report of a gear (its short address, resource 0) is that
    // gear's level.
    void NoteReport(int gateway, std::uint16_t source, std::uint8_t command, const std::vector<std::uint8_t>& data);
    std::uint16_t BusControllerAddress(int gateway) const;
    std::uint16_t ControllerAddress(int gateway, const ControllerState& c) const;

    // The data of a start-up report (0x34): kind 0x80 reset, 0xC0 new firmware running.
    static std::vector<std::uint8_t> StartupReportData(std::uint8_t version, std::uint8_t kind);

    SimClock::time_point (*now)() = &SimClock::now;  // time seam for tests
    // Told every change of a gear's level ("B0M1A2 level 254"), when set.
    std::function<void(const std::string&)> levelLog;

private:
    std::vector<GatewayState> gateways_;
};

// Sets a gear's level and tells the installation's level log.
void ChangeGearLevel(Installation& installation, int gateway, const ControllerState& controller, GearState& gear,
                     std::uint8_t level);

// Lays out data after a catalogue layout: the head's fields in order (fixed values filled in,
// the others from Set/SetBytes or 0), then the groups; count fields are filled in from the
// groups.
class LayoutWriter {
public:
    explicit LayoutWriter(const ::DataLayout& layout);
    LayoutWriter& Set(const char* field, std::uint32_t value);
    LayoutWriter& SetBytes(const char* field, const std::vector<std::uint8_t>& bytes);
    LayoutWriter& AddGroup(const std::vector<std::uint32_t>& values);  // one value per group field
    LayoutWriter& Append(const std::vector<std::uint8_t>& bytes);      // open-ended tail
    std::vector<std::uint8_t> Bytes() const;

private:
    const ::DataLayout& layout_;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> raw_;
    std::vector<std::pair<std::string, std::uint32_t>> values_;
    std::vector<std::vector<std::uint32_t>> groups_;
    std::vector<std::uint8_t> tail_;
};

// A request field by name through the layout; 0 when the data are too short or the field unknown.
std::uint32_t RequestField(const CommandInfo& info, const SimFrame& frame, const char* field);

} // namespace devsim
