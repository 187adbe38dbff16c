/*
 * Chooses the link through which device requests are sent. Link() returns whatever SetDeviceLink
 * last stored, or, while nothing is stored, a link that sends and answers nothing. LiveDeviceLink
 * forwards to the port, gateway and purpose functions. MakeRequest builds a SendRequest that owns
 * its command record and a copy of its data.
 */
#include "link/DeviceLink.h"

#include "link/GatewayTable.h"
#include "link/LinkState.h"
#include "link/SendPath.h"

#include <atomic>
#include <cstring>
#include <vector>

namespace {

// Sends nothing, answers nothing, reports a closed port.
class SilentLink final : public DeviceLink {
public:
    // Send reports 1 and registrations come back empty, so callers run without a port and no
    // handler is ever called.
    int Send(const SendRequest&) override { return 1; }
    LinkRegistration RegisterPurpose(int, DeviceReplyHandler, DeviceTimeoutHandler, PurposePath) override
    {
        return {};
    }
    void SetVersionHook(DeviceReplyHandler) override {}
    bool PortOpen() override { return false; }
    bool PortConfigured() override { return false; }
    void PcMac(std::uint8_t mac[6]) override { std::memset(mac, 0, 6); }
    int GatewayPort() override { return 0; }
    bool GatewayConfigured(int) override { return false; }
    int SetGateway(int, std::uint32_t, const std::string&) override { return 0; }
    int ResetGateway(int) override { return 0; }
};

class LiveLink final : public DeviceLink {
public:
    int Send(const SendRequest& request) override { return SendCommand(request); }
    LinkRegistration RegisterPurpose(int purposeId, DeviceReplyHandler reply, DeviceTimeoutHandler timeout,
                                     PurposePath path) override
    {
        return std::make_shared<PurposeRegistration>(
            ::RegisterPurpose(purposeId, std::move(reply), std::move(timeout), std::move(path)));
    }
    void SetVersionHook(DeviceReplyHandler hook) override
    {
        SetStartupReportFirstLook(std::move(hook));
    }
    bool PortOpen() override { return PortIsOpen(); }
    bool PortConfigured() override { return PortStateNow().configured != 0; }
    void PcMac(std::uint8_t mac[6]) override
    {
        const PortState state = PortStateNow();
        std::memcpy(mac, state.pcMac, 6);
    }
    int GatewayPort() override { return g_desPort.load(); }
    bool GatewayConfigured(int bus) override
    {
        // A bus number out of range reports not configured before the gateway table is indexed.
        return bus >= 0 && bus < BUS_COUNT && GatewayEntryOf(bus).configured != 0;
    }
    int SetGateway(int bus, std::uint32_t port, const std::string& ip) override
    {
        return ::SetGateway(bus, port, ip);
    }
    int ResetGateway(int bus) override { return ::ResetGateway(bus); }
};

SilentLink g_silentLink;
// Atomic, so a worker thread calling Link() sees the pointer stored by SetDeviceLink as a whole
// value.
std::atomic<DeviceLink*> g_link{nullptr};

// A request's own command record and data.
struct OwnedCommand {
    CommandRecord record;
    std::vector<std::uint8_t> data;
};

} // namespace

DeviceLink& Link()
{
    DeviceLink* link = g_link.load();
    return link ? *link : g_silentLink;
}

void SetDeviceLink(DeviceLink* link) { g_link.store(link); }

DeviceLink& LiveDeviceLink()
{
    // A function-local static, built on the first call and kept until the program ends.
    static LiveLink link;
    return link;
}

SendRequest MakeRequest(std::uint8_t bus, std::uint32_t destination, std::uint8_t command,
                        std::span<const std::uint8_t> data, int purposeId, int timeoutMs, std::string logText,
                        std::optional<int> requestKind)
{
    // Record and data share one block held by request.storage, so record.data stays valid while
    // any copy of the request keeps that storage.
    auto owned = std::make_shared<OwnedCommand>();
    owned->data.assign(data.begin(), data.end());
    CommandRecord& record = owned->record;
    record.bus = bus;
    record.destination = destination;
    record.source = ADDRESS_PC;
    record.command = command;
    record.length = static_cast<std::uint8_t>(owned->data.size());
    // An empty span gives length 0 and a null data pointer.
    record.data = owned->data.empty() ? nullptr : owned->data.data();
    SendRequest request;
    // Without an explicit kind the command byte is used, e.g. a CMD_WIFI_MAC_FILTER request gets
    // that code as its kind.
    request.requestKind = requestKind.value_or(command);
    request.purposeId = purposeId;
    request.command = &owned->record;
    request.timeoutMs = timeoutMs;
    request.logText = std::move(logText);
    request.storage = std::move(owned);
    return request;
}
