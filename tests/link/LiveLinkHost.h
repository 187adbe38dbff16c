#pragma once
// A stand-in for the main frame and the device model that records what the link hands them,
// for its own lifetime: the three logs (the Output list with the append rule of the log API),
// the liveness refreshes, the reports, the port dialog and the status bar.
#include "link/Link.h"
#include "link/ReplyRouting.h"
#include "support/FakeLinkShell.h"

#include <QString>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct LoggedLine {
    QString text;
    int textColour = 0;
    int backColour = 1;
};

struct RecordedReply {
    std::uint8_t bus = 0;
    std::uint32_t destination = 0;
    std::uint32_t source = 0;
    std::uint8_t command = 0;
    std::vector<std::uint8_t> data;
    int requestKind = 0;
};

inline RecordedReply Record(const ReplyRecord* r)
{
    return {r->bus, r->destination, r->source, r->command,
            std::vector<std::uint8_t>(r->data, r->data + r->length), r->requestKind};
}

class RecordingHost {
public:
    RecordingHost() : observer_(std::make_shared<Observer>(*this)), observerBefore_(SetReplyObserver(observer_))
    {
        Install();
    }
    ~RecordingHost() { SetReplyObserver(observerBefore_); }
    RecordingHost(const RecordingHost&) = delete;
    RecordingHost& operator=(const RecordingHost&) = delete;

    // The recorders in place of the frame's calls and of the reply path's observer.
    void Install()
    {
        testshell::FakeLinkShell::Calls& h = *shell_;
        h.logOutput = [this](int n, int t, int b, const QString& s) { AddTo(output_, n, t, b, s); };
        h.addOutputLine = [this](int n, int t, int b, const QString& s) { AddTo(output_, n, t, b, s); };
        h.logEvent = [this](int n, int t, int b, const QString& s, int) { AddTo(logs_, n, t, b, s); };
        h.logCapture = [this](const QString& s) {
            std::lock_guard<std::mutex> lock(mutex_);
            capture_.push_back(s);
        };
        h.showPortClosed = [this] {
            std::lock_guard<std::mutex> lock(mutex_);
            ++portClosedShown_;
        };
        h.runPortDialog = [this] {
            std::lock_guard<std::mutex> lock(mutex_);
            ++portDialogs_;
        };
        SetReplyObserver(observer_);
    }
    // The frame's calls, for a test to answer more of them.
    testshell::FakeLinkShell::Calls& Shell() { return *shell_; }

    std::vector<LoggedLine> Output() const { return Copy(output_); }
    std::vector<LoggedLine> Logs() const { return Copy(logs_); }
    std::vector<QString> Capture() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return capture_;
    }
    std::vector<std::uint16_t> Liveness() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return liveness_;
    }
    std::vector<RecordedReply> Reports() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return reports_;
    }
    int PortDialogs() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return portDialogs_;
    }
    int PortClosedShown() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return portClosedShown_;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        output_.clear();
        logs_.clear();
        capture_.clear();
        liveness_.clear();
        reports_.clear();
        portDialogs_ = 0;
        portClosedShown_ = 0;
    }

private:
    // newLine 0 appends to the last line, which takes the colours of the append.
    void AddTo(std::vector<LoggedLine>& list, int newLine, int text, int back, const QString& s)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (newLine) {
            list.push_back({s, text, back});
        } else if (!list.empty()) {
            list.back().text += s;
            list.back().textColour = text;
            list.back().backColour = back;
        }
    }
    std::vector<LoggedLine> Copy(const std::vector<LoggedLine>& list) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return list;
    }

    mutable std::mutex mutex_;
    std::vector<LoggedLine> output_, logs_;
    std::vector<QString> capture_;
    std::vector<std::uint16_t> liveness_;
    std::vector<RecordedReply> reports_;
    int portDialogs_ = 0;
    int portClosedShown_ = 0;

    // Liveness and reports recorded as the reply path hands them on.
    struct Observer final : public ReplyObserver {
        explicit Observer(RecordingHost& host) : host(host) {}
        void RefreshLiveness(std::uint8_t bus, std::uint8_t device) override
        {
            std::lock_guard<std::mutex> lock(host.mutex_);
            host.liveness_.push_back(MakeDeviceAddress(bus, device));
        }
        void OnStartupReport(const ReplyRecord& r) override { Add(r); }
        void OnSlavePresenceReport(const ReplyRecord& r) override { Add(r); }
        void OnResourceEventReport(const ReplyRecord& r) override { Add(r); }
        void OnResourceValuesReport(const ReplyRecord& r) override { Add(r); }
        void Add(const ReplyRecord& r)
        {
            std::lock_guard<std::mutex> lock(host.mutex_);
            host.reports_.push_back(Record(&r));
        }
        RecordingHost& host;
    };
    testshell::FakeLinkShell shell_;
    std::shared_ptr<Observer> observer_;
    std::shared_ptr<ReplyObserver> observerBefore_;
};
