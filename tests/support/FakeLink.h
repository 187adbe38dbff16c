#pragma once
// A device link for tests: records every request, answers a command with the reply scripted
// for its code (or stays silent), and delivers replies and time-outs on the user-interface
// thread to the newest reachable registration of the request's purpose, as the live link's
// routing does. Installed for its lifetime (the link in force before it comes back after).
// Time-outs come only when the test says so (Expire), so nothing here races the clock. A
// reply its handler hands back (another device's frame) leaves the request awaiting its
// time-out, as the live link keeps it pending.
#include "link/DeviceLink.h"
#include "platform/Dispatcher.h"

#include <cstring>
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace testlink {

struct HandedBackReply {
    int purpose = 0;
    int command = 0;
    std::uint32_t source = 0;
    bool operator==(const HandedBackReply&) const = default;
};

struct SentRequest {
    int bus = 0;
    int command = 0;
    int requestKind = 0;
    int purpose = 0;
    std::uint32_t destination = 0;
    std::uint32_t source = 0;
    std::vector<std::uint8_t> data;
    int timeoutMs = 0;
    std::string log;
};

class FakeLink final : public DeviceLink {
public:
    FakeLink() : previous_(&Link()) { SetDeviceLink(this); }
    ~FakeLink() override { SetDeviceLink(previous_); }
    FakeLink(const FakeLink&) = delete;
    FakeLink& operator=(const FakeLink&) = delete;

    // ---- the script
    // Every request of this command code is answered with data (posted to the UI thread).
    void Answer(int command, std::vector<std::uint8_t> data)
    {
        std::lock_guard lock(mutex_);
        answers_[command] = std::move(data);
    }
    // No answer for this command code (the default for every code).
    void Silence(int command)
    {
        std::lock_guard lock(mutex_);
        answers_.erase(command);
    }

    // ---- what was sent
    std::vector<SentRequest> Sent() const
    {
        std::lock_guard lock(mutex_);
        return sent_;
    }
    void ClearSent()
    {
        std::lock_guard lock(mutex_);
        sent_.clear();
    }

    // ---- delivery (user-interface thread)
    // A reply to purposeId as the link would route it; false when no registration was reached.
    bool Deliver(int purposeId, int command, const std::vector<std::uint8_t>& data, std::uint32_t source = 0,
                 int requestKind = 0)
    {
        ReplyRecord r = Record(command, data, source, requestKind);
        return Deliver(purposeId, &r);
    }
    // A reply record of the test's own making to purposeId.
    bool Deliver(int purposeId, ReplyRecord* reply)
    {
        const Entry* entry = Reachable(purposeId);
        if (!entry || !entry->reply)
            return false;
        DeviceReplyHandler handler = entry->reply;
        handler(reply);
        if (reply->HandedBack()) {
            std::lock_guard lock(mutex_);
            handedBack_.push_back({purposeId, reply->command, reply->source});
        }
        return true;
    }
    // The replies handlers handed back, oldest first.
    std::vector<HandedBackReply> HandedBack() const
    {
        std::lock_guard lock(mutex_);
        return handedBack_;
    }
    // The time-out of every awaited request that got no scripted answer, oldest first;
    // returns how many handlers were reached.
    int Expire()
    {
        std::deque<int> purposes;
        {
            std::lock_guard lock(mutex_);
            purposes.swap(awaiting_);
        }
        int reached = 0;
        for (int purpose : purposes) {
            const Entry* entry = Reachable(purpose);
            if (entry && entry->timeout) {
                DeviceTimeoutHandler timeout = entry->timeout;
                timeout();
                ++reached;
            }
        }
        return reached;
    }
    bool Registered(int purposeId) { return Reachable(purposeId) != nullptr; }
    // The 0x34 hook a window holds, empty when none.
    DeviceReplyHandler VersionHook() const
    {
        std::lock_guard lock(mutex_);
        return versionHook_;
    }

    // Sees every request as sent, on the sending thread (a test's own record, with its clock).
    std::function<void(const SendRequest&)> onSend;
    // Sees every registration's purpose id (user-interface thread).
    std::function<void(int purposeId)> onRegister;
    // Every request also goes on to this link (a test of the real link recording what it sent).
    DeviceLink* forwardTo = nullptr;
    // What Send returns; 0 is a send operation that did not take the request: it is recorded,
    // but neither answered nor awaited.
    std::atomic<int> sendResult{1};

    // ---- port state the test sets
    std::atomic<bool> portOpen{true};
    std::atomic<bool> portConfigured{true};
    std::atomic<int> gatewayPort{0};
    std::uint8_t pcMac[6] = {};
    void SetEntryConfigured(int bus, bool configured)
    {
        std::lock_guard lock(mutex_);
        entries_[bus] = configured;
    }
    // "set BUS PORT IP" and "reset BUS", in order.
    std::vector<std::string> GatewayCalls() const
    {
        std::lock_guard lock(mutex_);
        return gatewayCalls_;
    }

    // ---- DeviceLink
    int Send(const SendRequest& request) override
    {
        const CommandRecord* c = request.command;
        if (!c)
            return 1;
        SentRequest s;
        s.bus = c->bus;
        s.command = c->command;
        s.requestKind = request.requestKind;
        s.purpose = request.purposeId;
        s.destination = c->destination;
        s.source = c->source;
        if (c->data && c->length > 0)
            s.data.assign(c->data, c->data + c->length);
        s.timeoutMs = request.timeoutMs;
        s.log = request.logText;
        std::optional<std::vector<std::uint8_t>> answer;
        const int result = sendResult.load();
        {
            std::lock_guard lock(mutex_);
            sent_.push_back(s);
            if (result == 0)
                return 0;
            if (auto it = answers_.find(s.command); it != answers_.end())
                answer = it->second;
            else if (s.timeoutMs > 0)
                awaiting_.push_back(s.purpose);
        }
        if (onSend)
            onSend(request);
        if (forwardTo)
            forwardTo->Send(request);
        if (answer) {
            const std::uint32_t from = (static_cast<std::uint32_t>(s.bus) << 8) | (s.destination & 0xFF);
            platform::Post([this, purpose = s.purpose, command = s.command, data = *answer, from,
                            kind = s.requestKind, wait = s.timeoutMs] {
                ReplyRecord r = Record(command, data, from, kind);
                // Handed back, the request awaits its time-out as an unanswered one does.
                if (Deliver(purpose, &r) && r.HandedBack() && wait > 0) {
                    std::lock_guard lock(mutex_);
                    awaiting_.push_back(purpose);
                }
            });
        }
        return result;
    }
    LinkRegistration RegisterPurpose(int purposeId, DeviceReplyHandler reply, DeviceTimeoutHandler timeout,
                                     PurposePath path) override
    {
        if (onRegister)
            onRegister(purposeId);
        std::lock_guard lock(registry_->mutex);
        const std::uint64_t id = ++registry_->nextId;
        registry_->entries[purposeId].push_back(Entry{id, std::move(reply), std::move(timeout), std::move(path)});
        // The handle may outlive the fake link: it then releases nothing.
        auto token = std::make_shared<std::uint64_t>(id);
        std::weak_ptr<Registry> registry = registry_;
        return std::shared_ptr<void>(token.get(), [registry, purposeId, token](void*) {
            if (auto r = registry.lock()) {
                std::lock_guard lock(r->mutex);
                auto& list = r->entries[purposeId];
                for (auto it = list.begin(); it != list.end(); ++it)
                    if (it->id == *token) {
                        list.erase(it);
                        break;
                    }
            }
        });
    }
    void SetVersionHook(DeviceReplyHandler hook) override
    {
        std::lock_guard lock(mutex_);
        versionHook_ = std::move(hook);
    }
    bool PortOpen() override { return portOpen; }
    bool PortConfigured() override { return portConfigured; }
    void PcMac(std::uint8_t mac[6]) override { std::memcpy(mac, pcMac, 6); }
    int GatewayPort() override { return gatewayPort; }
    bool GatewayConfigured(int bus) override
    {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(bus);
        return it != entries_.end() && it->second;
    }
    int SetGateway(int bus, std::uint32_t port, const std::string& ip) override
    {
        if (bus < 0 || bus >= BUS_COUNT)
            return 0;
        std::lock_guard lock(mutex_);
        gatewayCalls_.push_back("set " + std::to_string(bus) + " " + std::to_string(port) + " " + ip);
        entries_[bus] = true;
        return 1;
    }
    int ResetGateway(int bus) override
    {
        if (bus < 0 || bus >= BUS_COUNT)
            return 0;
        std::lock_guard lock(mutex_);
        gatewayCalls_.push_back("reset " + std::to_string(bus));
        entries_[bus] = false;
        return 1;
    }

private:
    // A reply record over data (which must outlive it).
    static ReplyRecord Record(int command, const std::vector<std::uint8_t>& data, std::uint32_t source,
                              int requestKind)
    {
        ReplyRecord r;
        r.command = static_cast<std::uint8_t>(command);
        r.source = source;
        r.bus = AddressBus(source);
        r.length = static_cast<std::uint8_t>(data.size());
        r.data = data.empty() ? nullptr : data.data();
        r.requestKind = requestKind;
        return r;
    }
    struct Entry {
        std::uint64_t id = 0;
        DeviceReplyHandler reply;
        DeviceTimeoutHandler timeout;
        PurposePath path;
    };
    // The newest registration of the purpose whose path test passes (a copy's handlers are
    // called without the lock, so a handler may register or release).
    const Entry* Reachable(int purposeId)
    {
        Entry newest;
        {
            std::lock_guard lock(registry_->mutex);
            auto it = registry_->entries.find(purposeId);
            if (it == registry_->entries.end() || it->second.empty())
                return nullptr;
            newest = it->second.back();
        }
        if (newest.path && !newest.path())
            return nullptr;
        reached_ = std::move(newest);
        return &reached_;
    }
    struct Registry {
        std::mutex mutex;
        std::map<int, std::vector<Entry>> entries;
        std::uint64_t nextId = 0;
    };

    DeviceLink* previous_;
    mutable std::mutex mutex_;
    std::map<int, std::vector<std::uint8_t>> answers_;
    std::vector<SentRequest> sent_;
    std::deque<int> awaiting_;
    std::vector<HandedBackReply> handedBack_;
    std::shared_ptr<Registry> registry_ = std::make_shared<Registry>();
    std::map<int, bool> entries_;
    std::vector<std::string> gatewayCalls_;
    DeviceReplyHandler versionHook_;
    Entry reached_{};  // user-interface thread only
};

} // namespace testlink
