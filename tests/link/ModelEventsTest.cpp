// The device model's change signals: what the reports and the liveness changes tell, that a
// window's connection ends with the window, and that every signal arrives on the
// user-interface thread.
#include "ModelTestSupport.h"

#include <QCoreApplication>
#include <QThread>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using Value = std::tuple<int, int, int, int, int>;  // bus, device, gear, resource, value
using Online = std::tuple<int, int, int, bool>;     // bus, device, gear, online

// Handles events until pred holds; the bound is only a guard against a hang.
bool PumpUntil(const std::function<bool()>& pred)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        platform::ProcessUiEvents(5);
    }
    return true;
}

bool OnUiThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

class ModelEventsTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        AddBus(1, QStringLiteral("Gate"));
        AddMaster(1, 3, QStringLiteral("Hall"));
        AddSlave(1, 3, 10, QStringLiteral("Lamp"));
    }

    // A window that records the values and the liveness changes it is told, and on which
    // thread; what it recorded outlives it.
    struct Recorder {
        std::vector<Value> values;
        std::vector<Online> online;
        std::vector<std::tuple<int, int, int, int>> startups;
        std::vector<std::tuple<int, int, int>> presences;
        std::string order;  // v(alue), o(nline), s(tart-up), p(resence), as told
        int offUiThread = 0;
    };
    static std::unique_ptr<QWidget> MakeWindow(Recorder& r)
    {
        auto window = std::make_unique<QWidget>();
        DeviceModelEvents* events = &ModelEvents();
        auto seen = [&r](char kind) {
            r.order += kind;
            if (!OnUiThread())
                ++r.offUiThread;
        };
        // Direct connections: a signal emitted on another thread would run the slot there.
        QObject::connect(
            events, &DeviceModelEvents::valueChanged, window.get(),
            [&r, seen](int b, int d, int s, int res, int v) {
                seen('v');
                r.values.emplace_back(b, d, s, res, v);
            },
            Qt::DirectConnection);
        QObject::connect(
            events, &DeviceModelEvents::onlineChanged, window.get(),
            [&r, seen](int b, int d, int s, bool online) {
                seen('o');
                r.online.emplace_back(b, d, s, online);
            },
            Qt::DirectConnection);
        QObject::connect(
            events, &DeviceModelEvents::startupReported, window.get(),
            [&r, seen](int b, int d, int version, int kind) {
                seen('s');
                r.startups.emplace_back(b, d, version, kind);
            },
            Qt::DirectConnection);
        QObject::connect(
            events, &DeviceModelEvents::presenceReported, window.get(),
            [&r, seen](int b, int d, int s) {
                seen('p');
                r.presences.emplace_back(b, d, s);
            },
            Qt::DirectConnection);
        return window;
    }
};

TEST_F(ModelEventsTest, AWindowGetsReportedValuesUntilItIsDestroyed)
{
    const struct {
        const char* name;
        std::uint8_t command;
        int device;
        std::vector<std::uint8_t> data;
        void (*apply)(const ReplyRecord&);
        std::vector<Value> told;
    } cases[] = {
        {"resource event", CMD_RESOURCE_EVENT_REPORT, 3, {10, 1, 3, 0x01, 0x02}, OnResourceEventReport,
         {{1, 3, 10, 1, 258}}},
        {"resource event of the bus controller", CMD_RESOURCE_EVENT_REPORT, DEVICE_BUS_CONTROLLER,
         {0, 4, 1, 0, 5}, OnResourceEventReport, {{1, DEVICE_BUS_CONTROLLER, 0, 4, 5}}},
        {"resource values", CMD_RESOURCE_VALUES_REPORT, 3, {10, 2, 0xEE, 0x00, 0x10, 64, 7, 0xEE, 0x12, 0x34},
         OnResourceValuesReport, {{1, 3, 10, 2, 16}, {1, 3, 64, 7, 0x1234}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder recorder;
        auto window = MakeWindow(recorder);
        auto r = MakeReport(1, c.device, c.command, c.data);
        c.apply(r.reply);
        EXPECT_EQ(recorder.values, c.told);

        window.reset();
        updates_.clear();
        c.apply(r.reply);
        EXPECT_EQ(recorder.values, c.told);        // nothing more for the destroyed window
        EXPECT_EQ(updates_.size(), 2 * c.told.size());  // while the others are still told
        EXPECT_EQ(recorder.offUiThread, 0);
    }
}

TEST_F(ModelEventsTest, ReportsAndTheLivenessRefreshTellWhatChanged)
{
    Recorder recorder;
    auto window = MakeWindow(recorder);
    MasterState& hall = g_deviceModel.buses[1].masters[3];

    // Heard while offline: online; heard again: no change.
    RefreshLiveness(1, 3);
    RefreshLiveness(1, 3);
    RefreshLiveness(1, DEVICE_BUS_CONTROLLER);
    EXPECT_EQ(recorder.online, (std::vector<Online>{{1, 3, SLAVE_NONE, true},
                                                    {1, DEVICE_BUS_CONTROLLER, SLAVE_NONE, true}}));
    EXPECT_FALSE(hall.IsOffline());

    // Gear 10 online, again online, offline; gear 11 (not in the project) reported only.
    recorder.online.clear();
    for (const std::vector<std::uint8_t>& data : std::vector<std::vector<std::uint8_t>>{
             {10, 2, 0, 0, 0, 0, 0, 0}, {10, 1, 0, 0, 0}, {10, 1, 0xFF, 0xFF, 0xFF}}) {
        auto r = MakeReport(1, 3, CMD_GEAR_PRESENCE_REPORT, data);
        OnSlavePresenceReport(r.reply);
    }
    EXPECT_EQ(recorder.online, (std::vector<Online>{{1, 3, 10, true}, {1, 3, 10, false}}));
    EXPECT_EQ(recorder.presences,
              (std::vector<std::tuple<int, int, int>>{{1, 3, 10}, {1, 3, 11}, {1, 3, 10}, {1, 3, 10}}));

    auto startup = MakeReport(1, 3, CMD_STARTUP_REPORT, {0, 7, 0xC0});
    OnStartupReport(startup.reply);
    EXPECT_EQ(recorder.startups, (std::vector<std::tuple<int, int, int, int>>{{1, 3, 7, 0xC0}}));
    EXPECT_EQ(recorder.offUiThread, 0);
}

TEST_F(ModelEventsTest, TheSweepsOfflineChangesArriveOnTheUserInterfaceThread)
{
    BusState& bus = g_deviceModel.buses[1];
    MasterState& hall = bus.masters[3];
    SlaveState& lamp = hall.slaves[10];
    for (auto* device : {&bus.status, &hall.status, &lamp.status})
        device->store(0);
    for (auto* countdown : {&bus.liveCountdown, &hall.liveCountdown, &lamp.liveCountdown})
        countdown->store(1);

    Recorder recorder;
    auto window = MakeWindow(recorder);
    Sweep();
    ASSERT_TRUE(PumpUntil([&] { return recorder.online.size() >= 3; }));
    EXPECT_EQ(recorder.online, (std::vector<Online>{{1, DEVICE_BUS_CONTROLLER, SLAVE_NONE, false},
                                                    {1, 3, SLAVE_NONE, false},
                                                    {1, 3, 10, false}}));
    EXPECT_EQ(recorder.offUiThread, 0);
    EXPECT_TRUE(lamp.IsOffline());
}

TEST_F(ModelEventsTest, ChangesOfAWorkerAreQueuedToTheUserInterfaceThreadInTheirOrder)
{
    Recorder kept, gone;
    auto window = MakeWindow(kept);
    auto closed = MakeWindow(gone);
    std::thread worker([] {
        DeviceModelEvents& events = ModelEvents();
        events.NotifyValueChanged(1, 3, 10, 1, 258);
        events.NotifyOnlineChanged(1, 3, 10, false);
        events.NotifyStartupReport(1, 3, 7, 0x80);
        events.NotifyPresenceReport(1, 3, 10);
        events.NotifyValueChanged(1, 3, 10, 1, 259);
    });
    worker.join();
    // Nothing is told on the worker: it waits for the user-interface thread.
    EXPECT_TRUE(kept.order.empty());
    // A window closed before the queue is handled is not told.
    closed.reset();

    ASSERT_TRUE(PumpUntil([&] { return kept.values.size() >= 2; }));
    EXPECT_EQ(kept.order, "vospv");
    EXPECT_EQ(kept.values, (std::vector<Value>{{1, 3, 10, 1, 258}, {1, 3, 10, 1, 259}}));
    EXPECT_EQ(kept.online, (std::vector<Online>{{1, 3, 10, false}}));
    EXPECT_EQ(kept.startups, (std::vector<std::tuple<int, int, int, int>>{{1, 3, 7, 0x80}}));
    EXPECT_EQ(kept.presences, (std::vector<std::tuple<int, int, int>>{{1, 3, 10}}));
    EXPECT_EQ(kept.offUiThread, 0);
    EXPECT_TRUE(gone.order.empty());
    // The fixture's windows had the values too, on the user-interface thread.
    EXPECT_EQ(updates_.size(), 4u);
}

} // namespace
