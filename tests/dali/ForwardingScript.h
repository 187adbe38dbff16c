#pragma once
// A scripted input device behind a fake link for the forwarding pages' tests. Each forwarded
// frame is answered by the test's script (on the user-interface thread, before the worker's
// wait decides), so a wait's outcome is decided by what the page's reply handler did, never
// by the clock:
//  - a reply: delivered; the wait then reports whether the handler released it;
//  - no reply (silent): the wait runs out at once;
//  - held: the wait is the real one (bounded by 2 T), for a stop or a close to end it; the
//    held reply can be delivered later by the test.
#include "common/AppSettings.h"
#include "common/output/LogPalette.h"
#include "support/FakeDaliShell.h"
#include "dali/ForwardingWorker.h"
#include "link/model/DeviceModel.h"
#include "platform/Dispatcher.h"
#include "support/FakeLink.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace fwdtest {

using Bytes = std::vector<std::uint8_t>;

// One frame as sent: the five data bytes, the kind and the log text.
struct Frame {
    Bytes data;
    int kind = 0;
    std::string log;
};

struct Reply {
    enum class Mode { Deliver, Silent, Hold } mode = Mode::Deliver;
    Bytes data;
    std::uint32_t source = 0xFFFFFFFFu;  // default: the controller the request went to
    static Reply Status(std::uint8_t s) { return {Mode::Deliver, {'Y', s}}; }
    static Reply Answer(std::uint8_t v) { return {Mode::Deliver, {'Y', 0xA5, v}}; }
    static Reply Data(Bytes d) { return {Mode::Deliver, std::move(d)}; }
    static Reply Silent() { return {Mode::Silent, {}}; }
    static Reply Hold(Bytes d) { return {Mode::Hold, std::move(d)}; }
};

inline bool PumpUntil(const std::function<bool()>& done, int boundMs = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > boundMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        platform::ProcessInvokes();
    }
    return true;
}

// The Output log as the pages write it: each request's log line, then what replies append.
struct OutputLog {
    std::vector<std::string> lines;
    void Line(const std::string& text)
    {
        if (!text.empty())
            lines.push_back(text);
    }
    void Append(const QString& text, int back)
    {
        const std::string t = text.toStdString() + (back == LOG_YELLOW ? "[yellow]" : "");
        if (lines.empty())
            lines.push_back(t);
        else
            lines.back() += t;
    }
};

class ForwardingFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedTimeout_ = g_comTimeout.load();
        g_comTimeout = 20000;
        daliShell_.logOutput = [this](int, int, int back, const QString& text) { log.Append(text, back); };
        savedTiming_ = dali::ForwardTiming();
        dali::ForwardTiming() = {
            [this](const platform::RunToken& token, int ms) {
                std::shared_ptr<std::promise<void>> handled;
                Reply::Mode mode;
                {
                    std::lock_guard lock(mutex_);
                    handled = std::move(handled_);
                    mode = lastMode_;
                }
                if (mode == Reply::Mode::Silent)
                    return false;
                if (mode == Reply::Mode::Hold)
                    return token.Wait(ms);
                if (handled && handled->get_future().wait_for(std::chrono::seconds(30)) != std::future_status::ready)
                    return false;
                return token.Wait(0);
            },
            [](int) {},
        };
        link.onSend = [this](const SendRequest& request) { OnSend(request); };
    }
    void TearDown() override
    {
        dali::ForwardTiming() = savedTiming_;
        g_comTimeout = savedTimeout_;
        for (auto& [slot, type] : savedTypes_)
            *slot = type;
    }

    void SetDeviceType(std::uint8_t bus, std::uint8_t master, std::uint8_t address, std::uint8_t type)
    {
        std::uint8_t* slot = &g_deviceModel.buses[bus].masters[master].slaves[address].deviceType;
        savedTypes_.emplace_back(slot, *slot);
        *slot = type;
    }

    // The frames sent so far (command 4 only).
    std::vector<Frame> Frames() const
    {
        std::vector<Frame> out;
        for (const auto& s : link.Sent())
            if (s.command == 4)
                out.push_back({s.data, s.requestKind, s.log});
        return out;
    }
    // The frames' data bytes 0, 2 and 3 (mode, frame) with the kind: "80 A3 00/A3".
    std::vector<std::string> FrameTexts() const
    {
        std::vector<std::string> out;
        for (const Frame& f : Frames()) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%02X %02X %02X/%02X", f.data.at(0), f.data.at(2), f.data.at(3), f.kind);
            out.push_back(buf);
        }
        return out;
    }
    // Delivers a held reply now (user-interface thread); false when nothing was reached.
    bool DeliverHeld()
    {
        std::optional<Held> taken;
        {
            std::lock_guard lock(mutex_);
            taken.swap(held_);
        }
        if (!taken)
            return false;
        const Held h = *taken;
        return link.Deliver(h.purpose, 4, h.data, h.source, h.kind);
    }

    // The device's answer to one request; the default script answers 0xFF.
    std::function<Reply(const testlink::SentRequest& request, const Frame& frame)> script;
    testlink::FakeLink link;
    OutputLog log;

private:
    struct Held {
        int purpose, kind;
        Bytes data;
        std::uint32_t source;
    };
    void OnSend(const SendRequest& request)
    {
        const CommandRecord* c = request.command;
        testlink::SentRequest s;
        s.bus = c->bus;
        s.destination = c->destination;
        s.purpose = request.purposeId;
        s.requestKind = request.requestKind;
        s.data.assign(c->data, c->data + c->length);
        Frame f{s.data, s.requestKind, request.logText};
        Reply r = script ? script(s, f) : Reply::Status(0xFF);
        const std::uint32_t from =
            r.source != 0xFFFFFFFFu ? r.source : ((static_cast<std::uint32_t>(s.bus) << 8) | (s.destination & 0xFF));
        const std::string line = request.logText;
        auto handled = std::make_shared<std::promise<void>>();
        {
            std::lock_guard lock(mutex_);
            lastMode_ = r.mode;
            handled_ = r.mode == Reply::Mode::Deliver ? handled : nullptr;
            if (r.mode == Reply::Mode::Hold)
                held_ = Held{s.purpose, s.requestKind, r.data, from};
        }
        platform::Post([this, line, r, from, s, handled] {
            log.Line(line);
            if (r.mode == Reply::Mode::Deliver)
                link.Deliver(s.purpose, 4, r.data, from, s.requestKind);
            handled->set_value();
        });
    }

    std::mutex mutex_;
    std::shared_ptr<std::promise<void>> handled_;
    Reply::Mode lastMode_ = Reply::Mode::Deliver;
    std::optional<Held> held_;
    int savedTimeout_ = 0;
    dali::ForwardingTiming savedTiming_;
    std::vector<std::pair<std::uint8_t*, std::uint8_t>> savedTypes_;

protected:
    testshell::FakeDaliShell daliShell_;
};

} // namespace fwdtest
