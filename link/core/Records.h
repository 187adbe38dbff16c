#pragma once
// The records that cross the send operation and the reply routing.
#include "link/core/Address.h"

#include <cstdint>
#include <memory>
#include <string>

// Data byte 0 of a reply: the device accepted the request.
inline constexpr std::uint8_t REPLY_OK = 'Y';

// Purpose id of the periodic broadcasts, which have no handler.
inline constexpr int PURPOSE_BROADCAST = 128;

// What a caller hands to the send operation; read during the call only.
struct CommandRecord {
    std::uint8_t bus = 0;             // gateway index 0..31; larger (BUS_ALL): broadcast address
    std::uint32_t destination = 0;    // low 16 bits sent: (bus << 8) | device
    std::uint32_t source = ADDRESS_PC;  // low 16 bits sent
    std::uint8_t command = 0;
    std::uint8_t length = 0;          // data bytes; the send path codes at most MAX_FRAME_DATA
    const std::uint8_t* data = nullptr;  // `length` bytes; may be null only when length is 0
};

// The argument of the send operation, passed by value.
struct SendRequest {
    int requestKind = 0;     // echoed to the reply handler; as a rule the command code
    int purposeId = 0;       // routes the reply and the time-out
    const CommandRecord* command = nullptr;  // must stay valid until the send operation returns
    int timeoutMs = 0;       // 0 or less: no reply awaited
    std::string logText;     // line for the Output log when the request is sent; empty = none
    // Keeps `command` and its data alive for a request that owns them (MakeRequest).
    std::shared_ptr<const void> storage = {};
};

// What a reply handler receives; valid only during the call (data points into the decoded
// frame).
struct ReplyRecord {
    std::uint8_t bus = BUS_ALL;       // gateway index of the sender, BUS_ALL when none matches
    std::uint32_t destination = 0;    // first address of the frame
    std::uint32_t source = 0;         // second address: (bus << 8) | device of the sender
    std::uint8_t command = 0;
    std::uint8_t length = 0;          // data bytes
    const std::uint8_t* data = nullptr;  // data[0] == REPLY_OK: accepted
    int requestKind = 0;              // request kind of the pending request it answers

    std::uint8_t SourceBus() const { return AddressBus(source); }
    std::uint8_t SourceDevice() const { return AddressDevice(source); }
    // True when the reply has at least one data byte and it is REPLY_OK.
    bool Accepted() const { return length >= 1 && data != nullptr && data[0] == REPLY_OK; }

    // A handler that does not take the frame as its request's reply (another device answered,
    // late; or a reply its window waits past) hands it back: the request then stays pending,
    // its wait and time-out running, so that its own device's reply or the time-out ends it.
    // A handler that ends the request (a result, "Failure." included) does not hand it back.
    void HandBack() const { handedBack = true; }
    bool HandedBack() const { return handedBack; }
    mutable bool handedBack = false;
};
