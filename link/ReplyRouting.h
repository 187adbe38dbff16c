#pragma once
// Reply and time-out routing, on the user-interface thread.
//
// Routing goes by the pending request's purpose id to the handlers registered for it. A window
// registers its OnDeviceReply (and, where it has one, its OnDeviceTimeout) for its purpose id
// when it opens and keeps the registration while it exists; the registration ends with the
// window. A window reached through others (a dialog of a dialog, a page of the properties
// sheet) passes a path test that tells whether every window on its path still exists. A
// purpose without a reachable registration is consumed without effect.
//
// A reply is matched by its command alone; a handler that compares the source and finds
// another device's frame hands it back (ReplyRecord::HandBack), and the request stays pending
// with its wait and time-out running.
#include "link/LinkState.h"
#include "link/core/Records.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

using DeviceReplyHandler = std::function<void(ReplyRecord* reply)>;
using DeviceTimeoutHandler = std::function<void()>;
using PurposePath = std::function<bool()>;

// Ends its registration when destroyed or released. Move-only.
class PurposeRegistration {
public:
    PurposeRegistration() = default;
    PurposeRegistration(int purposeId, std::uint64_t id) : purposeId_(purposeId), id_(id) {}
    ~PurposeRegistration() { Release(); }
    PurposeRegistration(PurposeRegistration&& other) noexcept;
    PurposeRegistration& operator=(PurposeRegistration&& other) noexcept;
    PurposeRegistration(const PurposeRegistration&) = delete;
    PurposeRegistration& operator=(const PurposeRegistration&) = delete;

    void Release();
    bool Active() const { return id_ != 0; }
    int PurposeId() const { return purposeId_; }

private:
    int purposeId_ = 0;
    std::uint64_t id_ = 0;
};

// The newest registration of a purpose is the one reached. `timeout` may be empty (the
// window has no OnDeviceTimeout), `path` too (the window is reached directly).
[[nodiscard]] PurposeRegistration RegisterPurpose(int purposeId, DeviceReplyHandler reply,
                                                  DeviceTimeoutHandler timeout = {},
                                                  PurposePath path = {});
// True while a registration of the purpose exists and its path test passes.
bool PurposeReachable(int purposeId);
// Drops every registration (tests).
void ClearPurposeRegistry();

// A controller scan's collector: while it lives, every 0x20 frame of 3 data bytes from the
// configured gateway of its bus reaches its handler and nowhere else, so the request in flight
// keeps its own reply and wait. The newest collector is the one reached. Move-only.
class ScanCollectorRegistration {
public:
    ScanCollectorRegistration() = default;
    explicit ScanCollectorRegistration(std::uint64_t id) : id_(id) {}
    ~ScanCollectorRegistration() { Release(); }
    ScanCollectorRegistration(ScanCollectorRegistration&& other) noexcept : id_(other.id_) { other.id_ = 0; }
    ScanCollectorRegistration& operator=(ScanCollectorRegistration&& other) noexcept;
    ScanCollectorRegistration(const ScanCollectorRegistration&) = delete;
    ScanCollectorRegistration& operator=(const ScanCollectorRegistration&) = delete;

    void Release();
    bool Active() const { return id_ != 0; }

private:
    std::uint64_t id_ = 0;
};
[[nodiscard]] ScanCollectorRegistration RegisterScanCollector(int bus, DeviceReplyHandler handler);

// A datagram arrived: drops the PC's own datagrams (sender = NETIP), dispatches the rest.
void OnDatagramReceived(const ReceivedDatagram& datagram);
// Decodes and checks a received datagram (trailer already cut), refreshes liveness, and routes
// it as the pending request's reply or as a report. A reply its handler hands back leaves the
// request pending: no purpose cleared, no reply event set.
void DispatchReply(const std::string& senderIp, int senderPort, std::size_t length,
                   const std::uint8_t* bytes);
// No reply came within the request's time-out: "Timeout." on the request's line (logged
// requests except purposes 338 and 373), the purpose's time-out handler, then the pending
// purpose cleared.
void OnReplyTimeout(int logged);
// A request's datagram went out: refreshes the frame's data exchange.
void OnRequestSent();

// What the reply path sees besides the replies to requests: a device that spoke through its
// own bus's gateway (its liveness) and its unsolicited reports. The device model observes
// them (ConnectDeviceModelToLink, at its reset); a test may put an observer of its own in its
// place. Called on the user-interface thread.
class ReplyObserver {
public:
    virtual ~ReplyObserver() = default;
    // A bus controller (0x7E) or a controller (0..31) spoke.
    virtual void RefreshLiveness(std::uint8_t bus, std::uint8_t device) = 0;
    virtual void OnStartupReport(const ReplyRecord& reply) = 0;        // 0x34
    virtual void OnSlavePresenceReport(const ReplyRecord& reply) = 0;  // 0x35
    virtual void OnResourceEventReport(const ReplyRecord& reply) = 0;  // 0x3A
    virtual void OnResourceValuesReport(const ReplyRecord& reply) = 0; // 0x37
};
// nullptr: nothing observes. Returns the observer before.
std::shared_ptr<ReplyObserver> SetReplyObserver(std::shared_ptr<ReplyObserver> observer);

// The firmware upgrade dialog's first look at every start-up report (0x34), before the
// observer's; empty: none.
void SetStartupReportFirstLook(DeviceReplyHandler look);
bool StartupReportFirstLookSet();
