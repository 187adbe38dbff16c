#pragma once
// A fixture for the device model and the link timers: the model cleared, every call of the
// link's shell answered by a recorder, recorders connected to the model's events as the windows are,
// the frame's timers on a virtual clock that a test advances, and a program folder of its
// own for settings and catalogues.
#include "app/DbTestSupport.h"
#include "app/LightingApp.h"
#include "common/AppSettings.h"
#include "common/output/LogPalette.h"
#include "link/LinkWindowsOpen.h"
#include "link/core/Commands.h"
#include "link/core/Frame.h"
#include "link/model/DeviceModel.h"
#include "link/model/DeviceModelEvents.h"
#include "link/model/DeviceReports.h"
#include "link/model/LivenessSweep.h"
#include "link/timers/LinkTimers.h"
#include "link/timers/SoftTimers.h"
#include "link/upgrade/DeviceUpdataDlg.h"
#include "platform/Dispatcher.h"
#include "support/FakeLinkShell.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include "support/FakeLink.h"

#include <mutex>
#include <string>
#include <vector>

struct ModelLogLine {
    int text = 0;
    int back = 0;
    int show = 0;
    QString line;
};

// A broadcast or request as the send operation saw it.
struct SentRequest {
    std::int64_t atMs = 0;  // virtual time of the send
    int requestKind = 0;
    int purposeId = 0;
    int timeoutMs = 0;
    std::string logText;
    CommandRecord record;
    std::vector<std::uint8_t> data;
};

struct ResourceUpdate {
    bool output = false;  // CFromViewList (true) or CInputViewList
    int bus, master, slave, resource, value;
    friend bool operator==(const ResourceUpdate&, const ResourceUpdate&) = default;
};

// The frame's timers on a virtual clock: periodic until killed; setting a running timer
// restarts it. A soft-timer tick that started a sweep waits for the sweep to end, so that a
// test sees every sweep that the schedule starts.
class VirtualFrameClock {
public:
    std::int64_t Now() const { return now_; }
    void Set(int id, int ms)
    {
        timers_[id] = Timer{now_ + ms, ms, seq_++};
    }
    void Kill(int id) { timers_.erase(id); }
    bool IsActive(int id) const { return timers_.count(id) != 0; }
    std::int64_t Due(int id) const { return timers_.at(id).due; }
    int Period(int id) const { return timers_.at(id).period; }

    // Runs every timer falling due within ms, in time order.
    void Advance(std::int64_t ms)
    {
        const std::int64_t end = now_ + ms;
        for (;;) {
            int id = -1;
            Timer next{};
            for (const auto& [tid, t] : timers_) {
                if (t.due > end || t.period <= 0)
                    continue;
                if (id < 0 || t.due < next.due || (t.due == next.due && t.seq < next.seq)) {
                    id = tid;
                    next = t;
                }
            }
            if (id < 0)
                break;
            now_ = next.due;
            timers_[id] = Timer{next.due + next.period, next.period, next.seq};
            OnLinkTimer(id);
            if (id == TIMER_SOFT_TICK)
                WaitForSweep();
        }
        now_ = end;
    }

    static void WaitForSweep()
    {
        if (g_sweepThread && g_sweepThread->IsStarted()) {
            while (!g_sweepThread->IsFinished())
                platform::ProcessUiEvents(1);
        }
    }

private:
    struct Timer {
        std::int64_t due = 0;
        int period = 0;
        std::uint64_t seq = 0;
    };
    std::map<int, Timer> timers_;
    std::int64_t now_ = 0;
    std::uint64_t seq_ = 0;
};

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        g_softsetPath = Path("softset.ini");
        g_deviceTypePath = Path("DeviceType.ini");
        g_resourceEventPath = Path("ResourceEvent-En.ini");

        StopLivenessSweep(5000);
        g_sweepBusy = 0;
        g_sweepRun = 0;
        ClearDeviceModel();
        ResetLinkTimersForTests();
        testshell::FakeLinkShell::Calls& h = *shell_;
        h.logEvent = [this](int, int text, int back, const QString& line, int show) {
            std::lock_guard<std::mutex> lock(logMutex_);
            log_.push_back({text, back, show, line});
        };
        h.setPaneText = [this](int pane, const QString& text) { panes_[pane] = text; };
        h.logInputEvents = [this] { return logInputEvents_; };
        h.resourceReportMinutes = [this] { return reportMinutes_; };
        h.setCorrectionTime = [this](const QString& t) { frameCorrectionTime_ = t; };
        h.setTimer = [this](int id, int ms) { clock_.Set(id, ms); };
        h.killTimer = [this](int id) { clock_.Kill(id); };
        link_.onSend = [this](const SendRequest& r) {
            SentRequest s;
            s.atMs = clock_.Now();
            s.requestKind = r.requestKind;
            s.purposeId = r.purposeId;
            s.timeoutMs = r.timeoutMs;
            s.logText = r.logText;
            s.record = *r.command;
            s.data.assign(r.command->data, r.command->data + r.command->length);
            s.record.data = nullptr;
            sent_.push_back(s);
        };
        h.openPort = [this](int showMessages) {
            openCalls_.push_back(showMessages);
            portOpen_ = openResult_ != 0;
            return openResult_;
        };
        h.closePort = [this] {
            ++closeCalls_;
            portOpen_ = false;
        };
        h.isPortOpen = [this] { return portOpen_; };
        h.isPortConfigured = [this] { return portOpen_; };
        h.portText = [] { return QStringLiteral("127.0.0.1:51168"); };
        h.storeVersion = [this](const QString& id, const QString& v) { versions_.push_back({id, v}); };
        h.resourceName = [](std::uint8_t b, std::uint8_t m, std::uint8_t s, std::uint8_t r) {
            return QStringLiteral("Res%1.%2.%3.%4").arg(b).arg(m).arg(s).arg(r);
        };
        h.random = [this] { return randomValue_; };

        // The windows: the device list's row refresh and the project view's two lists.
        windows_ = std::make_unique<QObject>();
        DeviceModelEvents* events = &ModelEvents();
        auto refresh = [this] { ++rowRefreshes_; };
        QObject::connect(events, &DeviceModelEvents::startupReported, windows_.get(), refresh);
        QObject::connect(events, &DeviceModelEvents::presenceReported, windows_.get(), refresh);
        QObject::connect(events, &DeviceModelEvents::valueChanged, windows_.get(),
                         [this](int b, int m, int s, int r, int v) { updates_.push_back({true, b, m, s, r, v}); });
        QObject::connect(events, &DeviceModelEvents::valueChanged, windows_.get(),
                         [this](int b, int m, int s, int r, int v) { updates_.push_back({false, b, m, s, r, v}); });
    }

    void TearDown() override
    {
        StopLivenessSweep(5000);
        g_sweepBusy = 0;
        SetUpgradeDialogOpen(false);
        windows_.reset();
        ResetLinkTimersForTests();
        ClearDeviceModel();
    }

    // The firmware upgrade dialog made and registered as the program's, or gone.
    void SetUpgradeDialogOpen(bool open)
    {
        if (open) {
            upgradeDialog_ = std::make_unique<CDeviceUpdataDlg>();
            LinkWindowsOpen().updateDialog = upgradeDialog_.get();
        } else {
            LinkWindowsOpen().updateDialog = nullptr;
            upgradeDialog_.reset();
        }
    }

    QString Path(const QString& name) const { return dir_.path() + QLatin1Char('/') + name; }
    void Write(const QString& name, const std::string& text) const
    {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.data(), static_cast<qint64>(text.size()));
    }

    // Devices in the project, as the device tree enters them.
    static void AddBus(int b, const QString& name)
    {
        g_deviceModel.buses[b].flags |= FLAG_PRESENT;
        SetBusItemText(b, name + QStringLiteral("#B%1").arg(b));
    }
    static void AddMaster(int b, int m, const QString& name)
    {
        g_deviceModel.buses[b].masters[m].flags |= FLAG_PRESENT;
        SetMasterItemText(b, m, name + QStringLiteral("#M%1").arg(m));
    }
    static void AddSlave(int b, int m, int s, const QString& name)
    {
        g_deviceModel.buses[b].masters[m].slaves[s].flags |= FLAG_PRESENT;
        SetSlaveItemText(b, m, s, name + QStringLiteral("#A%1").arg(s));
    }

    // A frame from (bus, device) as the reply path hands it on.
    struct Report {
        std::vector<std::uint8_t> bytes;
        ReplyRecord reply;
    };
    static Report MakeReport(int bus, int device, std::uint8_t command, std::vector<std::uint8_t> data)
    {
        Report r;
        r.bytes = std::move(data);
        r.reply.bus = static_cast<std::uint8_t>(bus);
        r.reply.source = MakeDeviceAddress(bus, device);
        r.reply.destination = ADDRESS_PC;
        r.reply.command = command;
        r.reply.length = static_cast<std::uint8_t>(r.bytes.size());
        r.reply.data = r.bytes.empty() ? nullptr : r.bytes.data();
        return r;
    }

    std::vector<ModelLogLine> TakeLog()
    {
        std::lock_guard<std::mutex> lock(logMutex_);
        std::vector<ModelLogLine> out;
        out.swap(log_);
        return out;
    }
    std::vector<QString> TakeLogTexts()
    {
        std::vector<QString> out;
        for (const ModelLogLine& l : TakeLog())
            out.push_back(l.line);
        return out;
    }

    // The link's own port behind the timers, in place of the recorded one.
    void UseTheLinksPort()
    {
        testshell::FakeLinkShell::Calls& h = *shell_;
        h.openPort = nullptr;
        h.closePort = nullptr;
        h.isPortOpen = nullptr;
        h.isPortConfigured = nullptr;
        h.portText = nullptr;
    }

    // One sweep on its thread, as soft timer 1 starts it, waited for.
    static void Sweep(int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            StartLivenessSweep();
            VirtualFrameClock::WaitForSweep();
        }
    }

    QTemporaryDir dir_;
    testshell::FakeLinkShell shell_;  // the frame's and the database's calls
    VirtualFrameClock clock_;
    std::mutex logMutex_;
    std::vector<ModelLogLine> log_;
    std::map<int, QString> panes_;
    bool logInputEvents_ = false;
    int reportMinutes_ = 1;
    QString frameCorrectionTime_;
    testlink::FakeLink link_;
    std::vector<SentRequest> sent_;
    std::vector<int> openCalls_;
    int openResult_ = 1;
    int closeCalls_ = 0;
    bool portOpen_ = false;
    std::vector<std::pair<QString, QString>> versions_;
    int rowRefreshes_ = 0;
    std::vector<ResourceUpdate> updates_;
    std::unique_ptr<QObject> windows_;  // context of the windows' connections
    std::unique_ptr<CDeviceUpdataDlg> upgradeDialog_;
    int randomValue_ = 0;

private:
    settings::ScopedSettingsReset savedSettings_;
};
