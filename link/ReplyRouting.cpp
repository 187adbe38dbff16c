/*
 * Holds the purpose registry and the scan collectors under one lock, and the observer and the
 * start-up first look under another. DispatchReply and OnReplyTimeout both read the pending
 * request, then find their handler through Reachable, which returns the newest registration for a
 * purpose id. DispatchReply decodes the frame and writes its Capture line. It then finds the
 * sender's gateway under g_linkLock and gives the frame, in this order, to liveness, to a scan
 * collector, to the pending request's handler, or to the report observer. Handles release their
 * registrations when destroyed.
 */
#include "link/ReplyRouting.h"

#include "link/LinkShell.h"
#include "link/LinkTexts.h"
#include "link/Purposes.h"
#include "link/core/Capture.h"
#include "link/core/Commands.h"
#include "link/core/Frame.h"
#include "link/ReplyEvents.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// id 0 is never handed out, so a handle whose id is 0 holds nothing.
struct Registration {
    std::uint64_t id = 0;
    DeviceReplyHandler reply;
    DeviceTimeoutHandler timeout;
    PurposePath path;
};

std::mutex g_registryLock;
// Each purpose keeps its registrations in the order they were made, so back() is the newest; a
// purpose whose list becomes empty is erased from the map.
std::map<int, std::vector<std::shared_ptr<Registration>>> g_registry;
// Shared by purpose registrations and scan collectors, so no two handles ever hold the same id.
std::uint64_t g_nextRegistration = 1;

// Erases only the entry with this id, so an older registration becomes reachable again. Example:
// windows register purpose 340 as id 3, then id 5; releasing id 5 leaves id 3 as the newest.
void Unregister(int purposeId, std::uint64_t id)
{
    std::lock_guard<std::mutex> lock(g_registryLock);
    auto it = g_registry.find(purposeId);
    if (it == g_registry.end())
        return;
    auto& list = it->second;
    for (auto r = list.begin(); r != list.end(); ++r)
        if ((*r)->id == id) {
            list.erase(r);
            break;
        }
    if (list.empty())
        g_registry.erase(it);
}

// The registration a purpose reaches now, or null. Taken out of the registry, so a handler
// may end its own registration while it runs.
std::shared_ptr<Registration> Reachable(int purposeId)
{
    std::shared_ptr<Registration> r;
    {
        std::lock_guard<std::mutex> lock(g_registryLock);
        auto it = g_registry.find(purposeId);
        if (it == g_registry.end() || it->second.empty())
            return nullptr;
        // Copying the shared_ptr keeps the registration alive after the lock is released, even if
        // the handler's own window unregisters it meanwhile.
        r = it->second.back();
    }
    // The path test runs outside the lock, so it may call registry functions without deadlocking.
    // A failing path makes the purpose unreachable; it does not fall back to an older
    // registration.
    if (r->path && !r->path())
        return nullptr;
    return r;
}

bool SameSender(const GatewayEntry& e, const std::string& ip, int port)
{
    // An unconfigured entry never matches; both the port and the address text must be equal.
    return e.configured && static_cast<int>(e.port) == port && ip == e.ip;
}

struct ScanCollector {
    std::uint64_t id = 0;
    int bus = 0;
    DeviceReplyHandler handler;
};
std::vector<std::shared_ptr<ScanCollector>> g_scanCollectors;  // guarded by g_registryLock

std::shared_ptr<ScanCollector> NewestScanCollector()
{
    std::lock_guard<std::mutex> lock(g_registryLock);
    return g_scanCollectors.empty() ? nullptr : g_scanCollectors.back();
}

// Clears the pending purpose when the request it belongs to is still the one in flight.
std::mutex g_observerLock;
std::shared_ptr<ReplyObserver> g_observer;                // guarded by g_observerLock
std::shared_ptr<const DeviceReplyHandler> g_firstLook;    // guarded by g_observerLock

std::shared_ptr<ReplyObserver> Observer()
{
    std::lock_guard<std::mutex> lock(g_observerLock);
    return g_observer;
}

std::shared_ptr<const DeviceReplyHandler> FirstLook()
{
    std::lock_guard<std::mutex> lock(g_observerLock);
    return g_firstLook;
}

// The sequence check keeps this from clearing the purpose of a newer request that the sender took
// out of the queue in the meantime.
void ClearPendingPurpose(std::uint64_t sequence)
{
    std::lock_guard<std::mutex> lock(g_linkLock);
    if (g_pendingRequest.sequence == sequence)
        g_pendingRequest.purposeId = 0;
}

} // namespace

PurposeRegistration::PurposeRegistration(PurposeRegistration&& other) noexcept
    : purposeId_(other.purposeId_), id_(other.id_)
{
    // Zeroing the source's id leaves only one handle able to unregister.
    other.id_ = 0;
}

PurposeRegistration& PurposeRegistration::operator=(PurposeRegistration&& other) noexcept
{
    if (this != &other) {
        // Ends whatever this handle held before it takes over the other's registration.
        Release();
        purposeId_ = other.purposeId_;
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

void PurposeRegistration::Release()
{
    if (id_ != 0) {
        Unregister(purposeId_, id_);
        id_ = 0;
    }
}

PurposeRegistration RegisterPurpose(int purposeId, DeviceReplyHandler reply,
                                    DeviceTimeoutHandler timeout, PurposePath path)
{
    // The handlers are moved in before the lock is taken; only the id and the insertion happen
    // under the lock.
    auto r = std::make_shared<Registration>();
    r->reply = std::move(reply);
    r->timeout = std::move(timeout);
    r->path = std::move(path);
    std::lock_guard<std::mutex> lock(g_registryLock);
    r->id = g_nextRegistration++;
    g_registry[purposeId].push_back(r);
    return PurposeRegistration(purposeId, r->id);
}

bool PurposeReachable(int purposeId)
{
    return Reachable(purposeId) != nullptr;
}

void ClearPurposeRegistry()
{
    std::lock_guard<std::mutex> lock(g_registryLock);
    // Handles still hold their ids; their later Release finds nothing and returns. Scan collectors
    // are not touched.
    g_registry.clear();
}

ScanCollectorRegistration& ScanCollectorRegistration::operator=(ScanCollectorRegistration&& other) noexcept
{
    if (this != &other) {
        Release();
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

void ScanCollectorRegistration::Release()
{
    if (id_ == 0)
        return;
    std::lock_guard<std::mutex> lock(g_registryLock);
    for (auto c = g_scanCollectors.begin(); c != g_scanCollectors.end(); ++c)
        if ((*c)->id == id_) {
            g_scanCollectors.erase(c);
            break;
        }
    id_ = 0;
}

ScanCollectorRegistration RegisterScanCollector(int bus, DeviceReplyHandler handler)
{
    auto c = std::make_shared<ScanCollector>();
    c->bus = bus;
    c->handler = std::move(handler);
    std::lock_guard<std::mutex> lock(g_registryLock);
    c->id = g_nextRegistration++;
    g_scanCollectors.push_back(c);
    return ScanCollectorRegistration(c->id);
}

void OnDatagramReceived(const ReceivedDatagram& datagram)
{
    const std::string ip = Ipv4Text(datagram.address);
    if (ip == LocalIpText())
        return;  // the PC's own broadcast coming back
    DispatchReply(ip, datagram.port, datagram.length, datagram.bytes);
}

void DispatchReply(const std::string& senderIp, int senderPort, std::size_t length,
                   const std::uint8_t* bytes)
{
    const std::shared_ptr<class LinkShell> shell = LinkShell();
    const std::shared_ptr<ReplyObserver> observer = Observer();

    // Decode, Capture line, parse and check.
    ReceivedFrame frame;
    // A null or undecodable datagram is dropped before any Capture line is written.
    if (!bytes || !DecodeKeptDatagram(bytes, length, frame))
        return;
    // Logged before parsing, so a frame that fails ParseFrame still shows in the capture.
    shell->LogCapture(QString::fromStdString(CaptureReceivedLine(senderIp, senderPort, frame.bytes, frame.length)));
    ReplyRecord reply;
    if (ParseFrame(frame.bytes, frame.length, reply) != FrameStatus::Ok)
        return;
    const std::uint8_t sourceBus = reply.SourceBus();
    const std::uint8_t sourceDevice = reply.SourceDevice();

    // Gateway lookup (the last matching configured entry wins), and whether the datagram
    // came from the gateway of the source's own bus and of the pending request's bus.
    std::uint8_t bus = BUS_ALL;
    bool fromSourceBusGateway = false;
    bool fromPendingBusGateway = false;
    PendingRequest pending;
    {
        std::lock_guard<std::mutex> lock(g_linkLock);
        // There is no break, so the last matching index wins. Example: entries 2 and 5 both match
        // the sender, so bus becomes 5. With no match, bus stays BUS_ALL.
        for (int i = 0; i < BUS_COUNT; ++i)
            if (SameSender(g_gatewayTable[i], senderIp, senderPort))
                bus = static_cast<std::uint8_t>(i);
        if (sourceBus < BUS_COUNT)
            fromSourceBusGateway = SameSender(g_gatewayTable[sourceBus], senderIp, senderPort);
        // The pending request is copied under the same lock as the table reads, so the match below
        // works on one consistent snapshot.
        pending = g_pendingRequest;
        if (pending.bus < BUS_COUNT)
            fromPendingBusGateway = SameSender(g_gatewayTable[pending.bus], senderIp, senderPort);
    }
    reply.bus = bus;

    // Liveness: only for a frame that came through its own bus's gateway.
    if (fromSourceBusGateway && (sourceDevice < MASTER_COUNT || sourceDevice == DEVICE_BUS_CONTROLLER) && observer)
        observer->RefreshLiveness(sourceBus, sourceDevice);

    // Scan answers of a collecting controller scan: to the collector only.
    if (reply.command == CMD_MASTER_SCAN && reply.length == 3) {
        if (auto c = NewestScanCollector()) {
            bool fromScannedBus = false;
            if (c->bus >= 0 && c->bus < BUS_COUNT) {
                std::lock_guard<std::mutex> lock(g_linkLock);
                fromScannedBus = SameSender(g_gatewayTable[c->bus], senderIp, senderPort);
            }
            // From another sender the scan frame is not diverted and falls through to the normal
            // matching below.
            if (fromScannedBus) {
                if (c->handler)
                    c->handler(&reply);
                return;
            }
        }
    }

    // The reply: the pending command, from the pending bus's own gateway (a request to a
    // bus of 32 or more went to the broadcast address: from any configured gateway).
    const bool fromRightGateway = pending.bus < BUS_COUNT ? fromPendingBusGateway : bus < BUS_COUNT;
    // A sender that fails to match here still goes on to the report handling, even when the
    // command is the pending one.
    if (reply.command == pending.command && fromRightGateway) {
        reply.requestKind = pending.requestKind;
        // The handler runs before the hand-back check, since it is the handler that calls
        // HandBack.
        if (auto r = Reachable(pending.purposeId); r && r->reply)
            r->reply(&reply);
        if (reply.HandedBack())
            return;  // another device's frame: the request waits on for its own reply or time-out
        if (PurposeAppendsOk(pending.purposeId))
            shell->LogOutput(0, LINK_BLACK, LINK_WHITE, LinkText::tr("OK."));
        // A controller scan asked by the scan-master window keeps its purpose set, so later scan
        // answers still reach that window.
        if (!(pending.requestKind == CMD_MASTER_SCAN && pending.purposeId == PURPOSE_SCAN_MASTER))
            ClearPendingPurpose(pending.sequence);
        // Wakes the sender's WaitForReply so it stops waiting for this request.
        g_replyEvent.Set();
        return;
    }

    // Reports, from a device that spoke through its own bus's gateway.
    if (!fromSourceBusGateway)
        return;
    // The first look sees a start-up report even when no observer is set, and always before the
    // observer does.
    if (reply.command == CMD_STARTUP_REPORT)
        if (const auto look = FirstLook())
            (*look)(&reply);
    if (!observer)
        return;
    switch (reply.command) {
    case CMD_STARTUP_REPORT:
        observer->OnStartupReport(reply);
        break;
    case CMD_GEAR_PRESENCE_REPORT:
        observer->OnSlavePresenceReport(reply);
        break;
    case CMD_RESOURCE_EVENT_REPORT:
        observer->OnResourceEventReport(reply);
        break;
    case CMD_RESOURCE_VALUES_REPORT:
        observer->OnResourceValuesReport(reply);
        break;
    default:
        break;
    }
}

void OnReplyTimeout(int logged)
{
    const std::shared_ptr<class LinkShell> shell = LinkShell();
    const PendingRequest pending = PendingRequestNow();
    // logged is 1 only when the sender wrote an Output line for the request, so "Timeout." has a
    // line to follow.
    if (logged == 1 && !PurposeWritesOwnTimeout(pending.purposeId))
        shell->LogOutput(0, LINK_BLACK, LINK_RED, LinkText::tr("Timeout."));
    if (auto r = Reachable(pending.purposeId); r && r->timeout)
        r->timeout();
    // Clears the purpose only if the same request is still pending, for the same reason as in
    // DispatchReply.
    ClearPendingPurpose(pending.sequence);
    shell->RefreshDataExchange();
}

void OnRequestSent()
{
    LinkShell()->RefreshDataExchange();
}

std::shared_ptr<ReplyObserver> SetReplyObserver(std::shared_ptr<ReplyObserver> observer)
{
    std::lock_guard<std::mutex> lock(g_observerLock);
    // The swap leaves the previous observer in the parameter, which is then returned.
    std::swap(g_observer, observer);
    return observer;
}

void SetStartupReportFirstLook(DeviceReplyHandler look)
{
    // An empty function is stored as null, so StartupReportFirstLookSet returns false. Storing the
    // handler in a shared_ptr lets a dispatch that already holds the old handler keep it alive
    // while it is replaced.
    auto next = look ? std::make_shared<const DeviceReplyHandler>(std::move(look)) : nullptr;
    std::lock_guard<std::mutex> lock(g_observerLock);
    g_firstLook = std::move(next);
}

bool StartupReportFirstLookSet()
{
    return FirstLook() != nullptr;
}
