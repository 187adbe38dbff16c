#pragma once
// The device link as a window or a worker reaches it: the send operation, the registration of
// a purpose's reply and time-out handlers, the port state and the report hooks a window may
// hold. The program sets the live link at start-up (app/Wiring.cpp); tests set a fake of their
// own. Until one is set, Link() is a link that sends nothing and answers nothing.
#include "link/ReplyRouting.h"
#include "link/core/Records.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

// Ends its purpose registration when the last copy is dropped.
using LinkRegistration = std::shared_ptr<void>;

class DeviceLink {
public:
    virtual ~DeviceLink() = default;

    // ---- requests and replies
    // Queues the request (any thread, never waits); 1 in every case, as the send operation.
    virtual int Send(const SendRequest& request) = 0;
    // The purpose's reply and time-out handlers, reached on the user-interface thread while the
    // returned handle lives and `path` (when given) passes. `timeout` may be empty. A reply
    // handler that finds another device's frame hands it back (ReplyRecord::HandBack): the
    // request stays pending with its wait and time-out running.
    [[nodiscard]] virtual LinkRegistration RegisterPurpose(int purposeId, DeviceReplyHandler reply,
                                                           DeviceTimeoutHandler timeout = {},
                                                           PurposePath path = {}) = 0;
    // Every 0x34 report is handed to this hook first while it is set (an empty one removes it).
    virtual void SetVersionHook(DeviceReplyHandler hook) = 0;

    // ---- port state
    virtual bool PortOpen() = 0;
    virtual bool PortConfigured() = 0;
    virtual void PcMac(std::uint8_t mac[6]) = 0;
    // The gateway port of the open link (DESPORT as last read).
    virtual int GatewayPort() = 0;
    // The configured flag of the gateway entry of bus (false for a bus out of range).
    virtual bool GatewayConfigured(int bus) = 0;
    // Bus 0..31: the entry configured with port and IP; 1. Otherwise 0.
    virtual int SetGateway(int bus, std::uint32_t port, const std::string& ip) = 0;
    // Bus 0..31: the entry back to unconfigured; 1. Otherwise 0.
    virtual int ResetGateway(int bus) = 0;
};

// The link in force (never null).
DeviceLink& Link();
// nullptr: back to the link that does nothing. The link must outlive its use.
void SetDeviceLink(DeviceLink* link);

// The live link over the send path, the reply routing and the port state.
DeviceLink& LiveDeviceLink();

// A request from the PC (source ADDRESS_PC) with the data's size as its length and requestKind
// as its request kind (without one, `command`); the request owns a copy of the data and its
// command record, so it may be kept, copied and sent later.
SendRequest MakeRequest(std::uint8_t bus, std::uint32_t destination, std::uint8_t command,
                        std::span<const std::uint8_t> data, int purposeId, int timeoutMs,
                        std::string logText = {}, std::optional<int> requestKind = std::nullopt);
