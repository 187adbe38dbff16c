// The upgrade worker against fake controllers that rebuild the image from the data frames.
#include "link/upgrade/UpgradeWorker.h"

#include "link/core/Address.h"
#include "link/core/Commands.h"
#include "link/core/Crc16.h"
#include "link/core/Firmware.h"
#include "platform/AutoResetEvent.h"
#include "support/FakeLink.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <functional>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

namespace {

// The worker's view as a test records it: a call the test did not set does nothing.
struct RecordingView final : UpgradeView {
    // Each hook is optional; the overrides below call it only when it is set, so a test sets just
    // the calls it checks.
    std::function<void(int state, const QString& status, const QString& percentText, int percent)> state;
    std::function<void(int row, std::uint32_t colour)> cell;
    std::function<void(const QString& line)> logEvent;
    std::function<void(const QString& text)> message;
    // Maps each wait the worker asks for to the milliseconds it really waits; when unset, the wait
    // is used unchanged.
    std::function<int(int ms)> scale;

    void State(int s, const QString& status, const QString& percentText, int percent) override
    {
        if (state)
            state(s, status, percentText, percent);
    }
    void Cell(int row, std::uint32_t colour) override
    {
        if (cell)
            cell(row, colour);
    }
    void LogEvent(const QString& line) override
    {
        if (logEvent)
            logEvent(line);
    }
    void Message(const QString& text) override
    {
        if (message)
            message(text);
    }
    int Scale(int ms) override { return scale ? scale(ms) : ms; }
};

// Device type byte the fake controllers accept: it leads the upgrade file and the detect data, and
// a detect frame with any other first byte gets no reply.
constexpr std::uint8_t TYPE_DA2 = 0xB1;
// Bus number used in every job and in every fake reply address.
constexpr std::uint8_t BUS = 2;

// Byte i is (i × 7 + 3) mod 256, giving 3, 10, 17 and so on; neighbours always differ, so a block
// written at the wrong offset shows when the rebuilt image is compared.
std::vector<std::uint8_t> TestImage(std::size_t n)
{
    std::vector<std::uint8_t> image(n);
    for (std::size_t i = 0; i < n; ++i)
        image[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return image;
}

// One request as it was sent, with its data bytes kept by value for the checks after the run.
struct SentFrame {
    std::uint16_t destination;
    std::uint8_t command;
    std::vector<std::uint8_t> data;
    int timeoutMs;
};

// Controllers of one bus as the worker sees them through its send hook.
class FakeBus {
public:
    // State of one fake controller: image and expected are set by the detect frame, and checked is
    // set by the check frame.
    struct Controller {
        // Ignores the detect frame, so the worker never gets the 'Y' it waits for.
        bool silentAtDetect = false;
        // Whether a checked controller sends its startup report after the reboot frame.
        bool reports = true;
        std::uint8_t newVersion = 7;
        // Third byte of that report; the default 0xC0 lets a run complete, while the test that
        // uses 0x80 ends without counting it.
        std::uint8_t reportKind = 0xC0;
        std::vector<std::uint8_t> image;
        bool checked = false;
        // Image length announced by the detect frame; the check frame must name the same length.
        std::uint32_t expected = 0;
    };

    explicit FakeBus(UpgradeReplies& replies) : replies_(replies) {}
    // Joins every reporter thread, so no report reaches replies_ after the bus is gone.
    ~FakeBus()
    {
        for (auto& t : reporters_)
            t.join();
    }

    std::map<std::uint8_t, Controller> controllers;
    std::vector<SentFrame> sent;
    // Milliseconds a reporter thread sleeps after the reboot frame before it reports.
    int reportDelayMs = 20;

    // Records the frame, then hands it to the controller it addresses, or to every controller when
    // the device part is DEVICE_ALL_MASTERS; only a directly addressed controller replies.
    void Send(const SendRequest& request)
    {
        const CommandRecord& r = *request.command;
        SentFrame frame{static_cast<std::uint16_t>(r.destination), r.command,
                        std::vector<std::uint8_t>(r.data, r.data + r.length), request.timeoutMs};
        {
            // Sent takes the same mutex, so reading the list never overlaps an append.
            std::lock_guard lock(mutex_);
            sent.push_back(frame);
        }
        const std::uint8_t device = AddressDevice(r.destination);
        for (auto& [master, c] : controllers) {
            if (device != master && device != DEVICE_ALL_MASTERS)
                continue;
            Handle(master, c, frame, device == master);
        }
    }

    // Frames with one command byte, in send order, copied under the mutex.
    std::vector<SentFrame> Sent(std::uint8_t command)
    {
        std::lock_guard lock(mutex_);
        std::vector<SentFrame> out;
        for (const auto& f : sent)
            if (f.command == command)
                out.push_back(f);
        return out;
    }

    // Builds the three-byte startup report (type, version, kind) from the master to ADDRESS_ALL
    // and feeds it to OnVersionReport; reporter threads and the repeat test call it.
    void Report(std::uint8_t master, std::uint8_t version, std::uint8_t kind)
    {
        const std::uint8_t data[3] = {TYPE_DA2, version, kind};
        ReplyRecord reply;
        reply.bus = BUS;
        reply.source = MakeDeviceAddress(BUS, master);
        reply.destination = ADDRESS_ALL;
        reply.command = CMD_STARTUP_REPORT;
        reply.length = 3;
        reply.data = data;
        replies_.OnVersionReport(&reply);
    }

private:
    // reply.data points into the local vector, which lives only until this call returns.
    void Reply(std::uint8_t master, std::uint8_t command, std::vector<std::uint8_t> data)
    {
        ReplyRecord reply;
        reply.bus = BUS;
        reply.source = MakeDeviceAddress(BUS, master);
        reply.destination = ADDRESS_PC;
        reply.command = command;
        reply.length = static_cast<std::uint8_t>(data.size());
        reply.data = data.data();
        replies_.OnDeviceReply(&reply);
    }

    void Handle(std::uint8_t master, Controller& c, const SentFrame& f, bool direct)
    {
        switch (f.command) {
        case CMD_UPGRADE_START:
            // Detect: four bytes, the type and then a 24-bit big-endian image length, so {0xB1, 0,
            // 0, 96} gives 96.
            if (c.silentAtDetect || f.data.size() != 4 || f.data[0] != TYPE_DA2)
                return;
            c.expected = (f.data[1] << 16) | (f.data[2] << 8) | f.data[3];
            // The image starts as zeros of that length, so a block that never arrives leaves zeros
            // and fails the comparison.
            c.image.assign(c.expected, 0);
            Reply(master, f.command, {'Y'});
            return;
        case CMD_UPGRADE_DATA: {
            // Data: a 3-byte offset and 32 scrambled bytes, 35 bytes in all.
            if (f.data.size() != 35)
                return;
            const std::uint32_t offset = (f.data[0] << 16) | (f.data[1] << 8) | f.data[2];
            // A block that would run past the announced length is dropped without a reply.
            if (offset + 32 > c.image.size())
                return;
            // Descrambling needs the device type and the offset, and writes the 32 plain bytes at
            // that offset.
            DescrambleUpgradeBlock(TYPE_DA2, offset, f.data.data() + 3, 32, c.image.data() + offset);
            // The reply repeats the offset; frames sent to all masters get none.
            if (direct)
                Reply(master, f.command, {'Y', f.data[0], f.data[1], f.data[2]});
            return;
        }
        case CMD_UPGRADE_CHECK: {
            // Check: a 3-byte length and a 2-byte CRC, both big-endian, compared with the
            // announced length and with the CRC of the rebuilt image.
            if (f.data.size() != 5)
                return;
            const std::uint32_t n = (f.data[0] << 16) | (f.data[1] << 8) | f.data[2];
            const std::uint16_t crc = Crc16(c.image.data(), c.image.size());
            c.checked = n == c.expected && crc == ((f.data[3] << 8) | f.data[4]);
            if (c.checked && direct)
                Reply(master, f.command, {'Y'});
            return;
        }
        case CMD_UPGRADE_REBOOT:
            if (direct)
                Reply(master, f.command, {'Y'});
            // Only a controller that passed the check and reports starts a reporter; version, kind
            // and delay are copied, so later edits to the controller do not change this report.
            if (c.checked && c.reports) {
                const std::uint8_t version = c.newVersion, kind = c.reportKind;
                const int delay = reportDelayMs;
                reporters_.emplace_back([this, master, version, kind, delay] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
                    Report(master, version, kind);
                });
            }
            return;
        default:
            return;
        }
    }

    UpgradeReplies& replies_;
    std::mutex mutex_;
    std::vector<std::thread> reporters_;
};

class UpgradeWorkerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // Version reports are ignored until replies_ is active.
        replies_.SetActive(true);
        // The worker's requests reach the stand-in bus through the fake link.
        link_.onSend = [this](const SendRequest& r) { bus_.Send(r); };
    }

    std::string WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        const std::string path = dir_.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // A valid file for TYPE_DA2 built around TestImage(n); the default 96 bytes make three 32-byte
    // data frames.
    std::string GoodFile(std::size_t n = 96) { return WriteFile("fw.upda", BuildUpgradeFile(TYPE_DA2, TestImage(n))); }

    // Builds the job with one target per master, rows numbered from 0 in list order, records what
    // the view reports, and runs the worker with an empty run-flag function; returns its final
    // state.
    int Run(const std::string& path, std::vector<std::uint8_t> masters)
    {
        UpgradeJob job;
        job.path = path;
        job.deviceType = TYPE_DA2;
        job.bus = BUS;
        job.comTimeoutMs = 1000;
        int row = 0;
        for (std::uint8_t m : masters)
            job.targets.push_back({row++, m, QStringLiteral("B%1M%2").arg(BUS).arg(m)});
        RecordingView view;
        view.state = [this](int state, const QString& status, const QString&, int) {
            states_.push_back(state);
            lastStatus_ = status;
        };
        view.cell = [this](int row, std::uint32_t colour) { cells_[row] = colour; };
        view.logEvent = [this](const QString& line) { logs_.push_back(line); };
        view.message = [this](const QString& text) { messages_.push_back(text); };
        view.scale = scale_;
        UpgradeWorker worker(job, replies_, view, {});
        return worker.Run();
    }

    // The worker's waits and pauses as the test runs them.
    std::function<int(int ms)> scale_ = [](int ms) { return ms / 100; };  // 100 s final wait -> 1 s
    // Every pause short, the final wait a minute: a run that waits it out cannot pass for one
    // that the reports ended, however slow the machine.
    static int LongFinalWait(int ms) { return ms >= UPGRADE_FINAL_WAIT_MS ? 60000 : ms / 100; }

    QTemporaryDir dir_;
    // Shared with replies_; the run-flag test sets it to wake the final wait.
    platform::AutoResetEvent event_;
    // Declared after event_ and before bus_, so each member is built after what it refers to, and
    // bus_ is destroyed first, joining its reporters while replies_ still exists.
    UpgradeReplies replies_{event_};
    FakeBus bus_{replies_};
    testlink::FakeLink link_;
    std::vector<int> states_;
    QString lastStatus_;
    std::map<int, std::uint32_t> cells_;
    std::vector<QString> logs_;
    std::vector<QString> messages_;
};

TEST_F(UpgradeWorkerTest, FileChecksInTheirOrderStopBeforeAnythingIsSent)
{
    const auto good = BuildUpgradeFile(TYPE_DA2, TestImage(96));
    auto otherType = good;
    // Only the type byte changes, so length and CRC still match.
    otherType[0] = 0xB2;
    auto badCrc = good;
    // Flips the low bit of header byte 3 and leaves the image as built; this is the CRC mismatch
    // case.
    badCrc[3] ^= 0x01;
    // Wrong type and a bad length at once: the type is reported first.
    auto otherTypeOddLength = BuildUpgradeFile(0xB2, TestImage(96));
    otherTypeOddLength.pop_back();
    // The type is right, but the image is 996 bytes, not a whole number of 32-byte blocks.
    std::vector<std::uint8_t> odd(4 + 996, 0);
    odd[0] = TYPE_DA2;
    // A four-byte header with no image bytes after it.
    std::vector<std::uint8_t> headerOnly = {TYPE_DA2, 0, 0xFF, 0xFF};

    struct Case { const char* name; std::string path; const char* message; };
    const std::vector<Case> cases = {
        {"upper-case extension", WriteFile("fw.UPDA", good), "file eeror!"},
        {"no file", dir_.filePath("missing.upda").toStdString(), "Read file eeror!"},
        {"three bytes", WriteFile("short.upda", {TYPE_DA2, 0, 0}), "Read file eeror!"},
        {"other device type", WriteFile("b2.upda", otherType), "Error ! Upgrade file is not the device."},
        {"type before length", WriteFile("b2odd.upda", otherTypeOddLength), "Error ! Upgrade file is not the device."},
        {"no image", WriteFile("empty.upda", headerOnly), "Read file eeror!"},
        {"996 bytes", WriteFile("odd.upda", odd), "Read file eeror!"},
        {"CRC mismatch", WriteFile("crc.upda", badCrc), "File eeror!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages_.clear();
        states_.clear();
        EXPECT_EQ(Run(c.path, {3}), UPGRADE_STATE_FILE_ERROR);
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0], QString::fromUtf8(c.message));
        EXPECT_EQ(states_, std::vector<int>{UPGRADE_STATE_FILE_ERROR});
    }
    // None of the eight runs sent a single frame.
    EXPECT_TRUE(bus_.sent.empty());
}

TEST_F(UpgradeWorkerTest, OneControllerRunsEveryPhaseOnceAndSucceedsOnItsReport)
{
    bus_.controllers[3] = {};
    EXPECT_EQ(Run(GoodFile(96), {3}), UPGRADE_STATE_COMPLETE);

    const auto detect = bus_.Sent(CMD_UPGRADE_START);
    ASSERT_EQ(detect.size(), 1u);
    EXPECT_EQ(detect[0].destination, MakeDeviceAddress(BUS, 3));
    // The type, then the image length 96 as three bytes.
    EXPECT_EQ(detect[0].data, (std::vector<std::uint8_t>{TYPE_DA2, 0, 0, 96}));
    EXPECT_EQ(detect[0].timeoutMs, 4000);
    const auto data = bus_.Sent(CMD_UPGRADE_DATA);
    ASSERT_EQ(data.size(), 3u);
    for (std::size_t i = 0; i < data.size(); ++i) {
        EXPECT_EQ(data[i].destination, MakeDeviceAddress(BUS, 3));
        // The offsets 0, 32 and 64 fit in the offset's low byte.
        EXPECT_EQ(data[i].data[2], i * 32);
    }
    EXPECT_EQ(bus_.Sent(CMD_UPGRADE_CHECK).size(), 1u);
    EXPECT_EQ(bus_.Sent(CMD_UPGRADE_REBOOT).size(), 1u);
    EXPECT_TRUE(bus_.controllers[3].checked);
    // The descrambled blocks rebuild the image exactly.
    EXPECT_EQ(bus_.controllers[3].image, TestImage(96));
    EXPECT_EQ(cells_[0], UPGRADE_CELL_DETECTED);
    ASSERT_EQ(logs_.size(), 1u);
    EXPECT_EQ(logs_[0], QStringLiteral("B2M3 Online Upgrade."));
    EXPECT_EQ(lastStatus_, QStringLiteral("The upgrade is complete ,response 1,if successful , please view "
                                          "the log and device version number ."));
}

TEST_F(UpgradeWorkerTest, ThreeControllersGetTheDataFramesOnTheBusWithoutWaiting)
{
    for (std::uint8_t m : {1, 4, 9})
        bus_.controllers[m] = {};
    EXPECT_EQ(Run(GoodFile(96), {1, 4, 9}), UPGRADE_STATE_COMPLETE);
    EXPECT_EQ(bus_.Sent(CMD_UPGRADE_START).size(), 3u);
    for (std::uint8_t cmd : {CMD_UPGRADE_DATA, CMD_UPGRADE_CHECK, CMD_UPGRADE_REBOOT}) {
        for (const auto& f : bus_.Sent(cmd)) {
            // Data, check and reboot each go once to all masters with no reply awaited, so three
            // data frames serve all three controllers rather than nine.
            EXPECT_EQ(f.destination, MakeDeviceAddress(BUS, DEVICE_ALL_MASTERS));
            EXPECT_EQ(f.timeoutMs, 0);
        }
    }
    EXPECT_EQ(bus_.Sent(CMD_UPGRADE_DATA).size(), 3u);
    for (std::uint8_t m : {1, 4, 9})
        EXPECT_EQ(bus_.controllers[m].image, TestImage(96));
    // The reports of all three controllers count.
    EXPECT_TRUE(lastStatus_.contains(QStringLiteral("response 3,")));
}

TEST_F(UpgradeWorkerTest, SilentControllerAtDetectIsTriedThreeTimes)
{
    bus_.controllers[3].silentAtDetect = true;
    EXPECT_EQ(Run(GoodFile(96), {3}), UPGRADE_STATE_ENDED);
    // One detect attempt and two retries; nothing more is sent to a controller that never
    // answered.
    EXPECT_EQ(bus_.Sent(CMD_UPGRADE_START).size(), 3u);
    EXPECT_TRUE(bus_.Sent(CMD_UPGRADE_DATA).empty());
    EXPECT_EQ(cells_[0], UPGRADE_CELL_SILENT);
    EXPECT_EQ(lastStatus_, QStringLiteral("Detecting Device...B2M3The device does not respond ,timeout!"));
    EXPECT_EQ(states_.back(), UPGRADE_STATE_ENDED);
}

TEST_F(UpgradeWorkerTest, ResetReportAndMissingReportEndInTheWaitTimeout)
{
    bus_.controllers[1] = {};
    bus_.controllers[4] = {};
    bus_.controllers[4].reportKind = 0x80;  // a plain reset
    bus_.controllers[9] = {};
    bus_.controllers[9].reports = false;
    // Controller 4's reset report and controller 9's silence leave one response, so the final
    // wait, scaled to 1 s, runs out and the run ends instead of completing.
    EXPECT_EQ(Run(GoodFile(96), {1, 4, 9}), UPGRADE_STATE_ENDED);
    EXPECT_EQ(lastStatus_, QString::fromUtf8("Wait timeout\xEF\xBC\x8Cresponse 1,if successful , please view "
                                             "the log and device version number ."));
}

TEST_F(UpgradeWorkerTest, RepeatedAndEarlyReportsCountOnce)
{
    bus_.controllers[1] = {};
    bus_.controllers[4] = {};
    bus_.controllers[4].reports = false;
    bus_.reportDelayMs = 0;  // controller 1 reports before the final wait begins
    std::thread repeater([this] {
        // Controller 1 reports over and over; controller 4 never does.
        for (int i = 0; i < 50; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            bus_.Report(1, 7, 0xC0);
        }
    });
    // Two blocks; controller 1's many reports count as one response, and controller 4's silence
    // keeps the run from completing.
    EXPECT_EQ(Run(GoodFile(64), {1, 4}), UPGRADE_STATE_ENDED);
    repeater.join();
    EXPECT_TRUE(lastStatus_.contains(QStringLiteral("response 1,")));
}

TEST_F(UpgradeWorkerTest, EarlyReportOfTheOnlyControllerEndsTheWaitAtOnce)
{
    bus_.controllers[3] = {};
    bus_.reportDelayMs = 0;
    // The final wait is stretched to 60 s, so finishing within 30 s shows that the report sent
    // before the wait began ended it.
    scale_ = LongFinalWait;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run(GoodFile(32), {3}), UPGRADE_STATE_COMPLETE);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST_F(UpgradeWorkerTest, ClearedRunFlagEndsTheFinalWaitWithoutAMessage)
{
    bus_.controllers[3] = {};
    bus_.controllers[3].reports = false;
    UpgradeJob job;
    job.path = GoodFile(32);
    job.deviceType = TYPE_DA2;
    job.bus = BUS;
    job.comTimeoutMs = 1000;
    job.targets.push_back({0, 3, QStringLiteral("B2M3")});
    std::atomic<bool> run{true};
    std::atomic<bool> waiting{false};
    std::vector<int> states;
    RecordingView view;
    view.state = [&](int state, const QString& status, const QString&, int) {
        states.push_back(state);
        if (status == QStringLiteral("The device is self-test, please wait..."))
            waiting = true;
    };
    view.scale = LongFinalWait;
    // The worker reads this run function; the stopper clears it once the final-wait status
    // appears.
    UpgradeWorker worker(job, replies_, view, [&] { return run.load(); });
    std::thread stopper([&] {
        while (!waiting)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The flag is cleared before the event is set, so the woken wait already sees false.
        run = false;
        event_.Set();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(worker.Run(), UPGRADE_STATE_ENDED);
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(states.back(), UPGRADE_STATE_PROGRESS);  // no final state, no text
}

TEST(UpgradeRepliesTest, RepliesCountOnlyFromTheAddressedControllerAndWithTheirLength)
{
    platform::AutoResetEvent event;
    UpgradeReplies replies(event);
    // From here only replies from master 3 on the bus count.
    replies.ExpectFrom(MakeDeviceAddress(BUS, 3));
    const std::uint8_t yes[4] = {'Y', 0, 0, 0};
    auto reply = [&](std::uint8_t master, std::uint8_t command, std::uint8_t length) {
        ReplyRecord r;
        r.source = MakeDeviceAddress(BUS, master);
        r.command = command;
        r.length = length;
        r.data = yes;
        return replies.OnDeviceReply(&r);
    };
    // Rejected: another master, START with length 2, DATA with length 1, START with length 0; none
    // of them is counted.
    EXPECT_FALSE(reply(4, CMD_UPGRADE_START, 1));
    EXPECT_FALSE(reply(3, CMD_UPGRADE_START, 2));
    EXPECT_FALSE(reply(3, CMD_UPGRADE_DATA, 1));
    EXPECT_FALSE(reply(3, CMD_UPGRADE_START, 0));
    EXPECT_EQ(replies.Responses(), 0);
    EXPECT_TRUE(reply(3, CMD_UPGRADE_START, 1));
    EXPECT_EQ(replies.Responses(), 1);
    // DATA is accepted with 4 bytes and REBOOT with 1.
    EXPECT_TRUE(reply(3, CMD_UPGRADE_DATA, 4));
    EXPECT_TRUE(reply(3, CMD_UPGRADE_REBOOT, 1));
}

TEST(UpgradeRepliesTest, VersionReportTurnsTheTickedRowGreenOnlyWhileActive)
{
    platform::AutoResetEvent event;
    UpgradeReplies replies(event);
    replies.SetTargets(BUS, {{5, 3, QStringLiteral("B2M3")}});
    const std::uint8_t data[3] = {TYPE_DA2, 8, 0xC0};
    ReplyRecord r;
    r.source = MakeDeviceAddress(BUS, 3);
    r.command = CMD_STARTUP_REPORT;
    r.length = 3;
    r.data = data;
    EXPECT_TRUE(replies.OnVersionReport(&r).empty());  // not active
    replies.SetActive(true);
    const auto cells = replies.OnVersionReport(&r);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].row, 5);
    // Version byte 8 is shown with two digits.
    EXPECT_EQ(cells[0].text, QStringLiteral("08"));
    // Accepting the report sets the event, so a zero wait returns at once.
    EXPECT_TRUE(event.Wait(0));
    // A report from the bus controller address is ignored, and so is one only two bytes long.
    r.source = MakeDeviceAddress(BUS, DEVICE_BUS_CONTROLLER);
    EXPECT_TRUE(replies.OnVersionReport(&r).empty());
    r.source = MakeDeviceAddress(BUS, 3);
    r.length = 2;
    EXPECT_TRUE(replies.OnVersionReport(&r).empty());
}

} // namespace
