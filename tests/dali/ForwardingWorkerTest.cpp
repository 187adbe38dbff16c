// The forwarding pages' worker against a scripted link: the frames of one operation (bytes,
// kinds, the one log line, the pauses), a wait that runs out, a new operation stopping the
// running one, the page closing while its worker waits, and the sorting of replies.
#include "common/AppSettings.h"
#include "dali/ForwardingWorker.h"
#include "link/ReplyEvents.h"
#include "link/core/Commands.h"
#include "link/model/DeviceModel.h"
#include "platform/Dispatcher.h"
#include "support/FakeLink.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <atomic>
#include <memory>
#include <mutex>

using namespace dali;

namespace {

// Purpose id the worker is built with; every request it sends must carry it.
constexpr int PURPOSE = 495;

// Runs Qt events and the dispatcher's posted invokes until done holds, returning false once the
// bound in milliseconds has passed.
bool PumpUntil(const std::function<bool()>& done, int boundMs = 20000)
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

// A widget that owns its worker and passes itself as the worker's first argument, together with
// the purpose and a name.
class Page : public QWidget {
public:
    Page() : worker(this, &g_daliKeyEvent, PURPOSE, "ForwardingTest") {}
    ForwardingWorker worker;
};

} // namespace

class ForwardingWorkerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old timeout is kept for TearDown; the value set here shows up as each request's
        // timeoutMs.
        savedTimeout_ = g_comTimeout.load();
        g_comTimeout = 20000;  // waits end by releases or the seam, never by the clock
        // Device type 0xE4 at bus 0, master 1, address 5 becomes byte 1 of each frame; the old
        // value is restored in TearDown.
        savedType_ = g_deviceModel.buses[0].masters[1].slaves[5].deviceType;
        g_deviceModel.buses[0].masters[1].slaves[5].deviceType = 0xE4;
        savedTiming_ = ForwardTiming();
        // The wait seam counts its calls and returns false at once for call number silentAt,
        // acting as a wait that runs out; otherwise it records its bound and waits for real. The
        // pause seam only records its length, under the mutex because the worker thread calls it.
        ForwardTiming() = {
            [this](const platform::RunToken& token, int ms) {
                const int n = waits++;
                if (n == silentAt)
                    return false;
                waitMs = ms;
                return token.Wait(ms);
            },
            [this](int ms) {
                std::lock_guard lock(mutex_);
                pauses.push_back(ms);
            },
        };
        // The page exists before link.onSend is set; the posted release checks it again, since it
        // may run after TearDown has reset it.
        page = std::make_unique<Page>();
        // With autoRelease on, each send posts a Release to the user-interface thread, so the
        // worker's wait ends on the next pump of invokes.
        link.onSend = [this](const SendRequest&) {
            if (autoRelease)
                platform::Post([this] {
                    if (page)
                        page->worker.Release();
                });
        };
        target.bus = 0;
        target.master = 1;
        target.address = 5;
        target.resource = 0;
        target.idText = QStringLiteral("B0M1A5R0");
    }
    void TearDown() override
    {
        page.reset();
        ForwardTiming() = savedTiming_;
        g_deviceModel.buses[0].masters[1].slaves[5].deviceType = savedType_;
        g_comTimeout = savedTimeout_;
    }
    // Copies under the lock because the worker thread appends pauses.
    std::vector<int> Pauses()
    {
        std::lock_guard lock(mutex_);
        return pauses;
    }

    testlink::FakeLink link;
    std::unique_ptr<Page> page;
    InputPageTarget target;
    // Atomics, because the wait seam reads and writes them on the worker thread while the test
    // sets and reads them.
    std::atomic<int> waits{0};
    std::atomic<int> silentAt{-1};
    std::atomic<int> waitMs{0};
    std::atomic<bool> autoRelease{true};
    std::vector<int> pauses;

private:
    std::mutex mutex_;
    int savedTimeout_ = 0;
    std::uint8_t savedType_ = 0;
    ForwardingTiming savedTiming_;
};

TEST_F(ForwardingWorkerTest, FramesOfOneOperation)
{
    std::atomic<bool> done{false};
    std::vector<bool> results;
    page->worker.Start(target, QStringLiteral("B0M1A5R0>Read ... "), [&](ForwardingRun& run) {
        // DtrStep sends the DTR frame byte with its value and uses that byte as the kind.
        // OpcodeStep sends the opcode with mode 0xC2 for FWD_APP_QUERY and 0x82 for FWD_QUERY, and
        // its kind is the opcode unless a fourth argument gives one, as the expected bytes below
        // show.
        results.push_back(run.Send(DtrStep(FRAME_DTR0, 2)));
        results.push_back(run.Send(OpcodeStep(FWD_APP_QUERY, 5, 0xF1)));
        results.push_back(run.Send(OpcodeStep(FWD_QUERY, 5, 0x9D, 0xF4)));
        results.push_back(run.Send(DtrStep(FRAME_DTR2, 0x01, 0xF4)));
        done = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
    EXPECT_EQ(results, (std::vector<bool>{true, true, true, true}));
    const auto sent = link.Sent();
    ASSERT_EQ(sent.size(), 4u);
    const std::vector<std::vector<std::uint8_t>> data = {
        {0x80, 0xE4, 0xA3, 2, 0}, {0xC2, 0xE4, 0x0B, 0xF1, 0}, {0x82, 0xE4, 0x0B, 0x9D, 0}, {0x80, 0xE4, 0xC5, 1, 0}};
    const std::vector<int> kinds = {0xA3, 0xF1, 0xF4, 0xF4};
    for (std::size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sent[i].command, CMD_FORWARD_DALI_FRAME);
        EXPECT_EQ(sent[i].bus, 0);
        // The destination is the master's number; the bus travels in its own field.
        EXPECT_EQ(sent[i].destination, 0x0001u);
        EXPECT_EQ(sent[i].source, 0x3F70u);
        EXPECT_EQ(sent[i].purpose, PURPOSE);
        EXPECT_EQ(sent[i].timeoutMs, 20000);
        EXPECT_EQ(sent[i].data, data[i]);
        EXPECT_EQ(sent[i].requestKind, kinds[i]);
        // Only an operation's first frame carries the log line given to Start.
        EXPECT_EQ(sent[i].log, i == 0 ? "B0M1A5R0>Read ... " : "");
    }
    // The last wait's bound: twice the 20000 ms timeout.
    EXPECT_EQ(waitMs.load(), 40000);
    // One 10 ms pause follows each frame whose wait was released.
    EXPECT_EQ(Pauses(), (std::vector<int>{10, 10, 10, 10}));
}

TEST_F(ForwardingWorkerTest, AWaitThatRunsOutEndsTheOperation)
{
    // The second wait (call index 1) runs out, so the loop stops after two frames.
    silentAt = 1;
    std::atomic<bool> done{false};
    std::vector<bool> results;
    page->worker.Start(target, QStringLiteral("x"), [&](ForwardingRun& run) {
        for (int i = 0; i < 4; ++i) {
            const bool ok = run.Send(OpcodeStep(FWD_APP_QUERY, 5, static_cast<std::uint8_t>(0xF0 + i)));
            results.push_back(ok);
            if (!ok)
                break;
        }
        done = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
    EXPECT_EQ(results, (std::vector<bool>{true, false}));
    EXPECT_EQ(link.Sent().size(), 2u);
    EXPECT_EQ(Pauses().size(), 1u);  // no pause after the wait that ran out
}

TEST_F(ForwardingWorkerTest, ANewOperationStopsTheRunningOneFirst)
{
    // The first operation's wait is left unreleased, so it blocks on its first frame until the
    // second Start stops it; releases resume for the second operation.
    autoRelease = false;
    std::atomic<int> firstSent{0};
    std::atomic<bool> firstDone{false}, secondDone{false};
    page->worker.Start(target, QStringLiteral("first"), [&](ForwardingRun& run) {
        while (run.Send(OpcodeStep(FWD_APP_QUERY, 5, 0xF0)))
            ++firstSent;
        firstDone = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return link.Sent().size() == 1; }));
    autoRelease = true;
    // The running operation waits for its reply; the new one stops it (its wait released).
    page->worker.Start(target, QStringLiteral("second"), [&](ForwardingRun& run) {
        run.Send(OpcodeStep(FWD_APP_QUERY, 5, 0xF1));
        run.Send(OpcodeStep(FWD_APP_QUERY, 5, 0xF2));
        secondDone = true;
    });
    EXPECT_TRUE(firstDone.load());  // stopped before the new one began
    ASSERT_TRUE(PumpUntil([&] { return secondDone.load(); }));
    // The first operation sent one frame and the second sent two, with its log text on its first
    // frame only.
    const auto sent = link.Sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].log, "first");
    EXPECT_EQ(sent[1].log, "second");
    EXPECT_EQ(sent[1].requestKind, 0xF1);
    EXPECT_EQ(sent[2].log, "");
    EXPECT_EQ(firstSent.load(), 1);  // released by the stop, then ended before another frame
}

TEST_F(ForwardingWorkerTest, APageClosedWhileItsWorkerWaitsEndsTheOperationCleanly)
{
    // No releases: the operation stays in its first wait until StopClosing.
    autoRelease = false;
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    page->worker.Start(target, QStringLiteral("x"), [&](ForwardingRun& run) {
        while (run.Send(OpcodeStep(FWD_APP_QUERY, 5, 0xF0)))
            reads += run.Read([] {}) ? 1 : 0;
        reads += run.Read([] {}) ? 10 : 0;
        done = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return link.Sent().size() == 1; }));
    // StopClosing returns only once the body has finished, so done is already set when it returns.
    page->worker.StopClosing();
    EXPECT_TRUE(done.load());
    EXPECT_FALSE(page->worker.IsActive());
    page.reset();
    EXPECT_EQ(reads.load(), 0);  // nothing reached the page after the stop
    EXPECT_EQ(link.Sent().size(), 1u);
}

// ReadForwardReply is asked about a reply to bus 0, master 1: source 0x0001 is ours, while 0x0002
// and 0x0101 are not. A first byte other than 'Y', another command, or fewer than two bytes is a
// refusal, and the second byte sorts the rest. The answer is taken from the third byte only for
// Answered.
TEST(ForwardReplyTest, RepliesAreSortedBySourceStatusAndLength)
{
    struct Case {
        const char* what;
        std::uint32_t source;
        std::uint8_t command;
        std::vector<std::uint8_t> data;
        ForwardReplyKind kind;
        std::uint8_t answer;
    };
    const Case cases[] = {
        {"answered", 0x0001, 4, {'Y', 0xA5, 70}, ForwardReplyKind::Answered, 70},
        {"from another controller", 0x0002, 4, {'Y', 0xA5, 70}, ForwardReplyKind::NotOurs, 0},
        {"from another bus", 0x0101, 4, {'Y', 0xA5, 70}, ForwardReplyKind::NotOurs, 0},
        {"refused", 0x0001, 4, {'N', 0xA5, 70}, ForwardReplyKind::Refused, 0},
        {"another command", 0x0001, 3, {'Y', 0xA5, 70}, ForwardReplyKind::Refused, 0},
        {"no status byte", 0x0001, 4, {'Y'}, ForwardReplyKind::Refused, 0},
        {"empty", 0x0001, 4, {}, ForwardReplyKind::Refused, 0},
        {"answered without its byte", 0x0001, 4, {'Y', 0xA5}, ForwardReplyKind::AnsweredWithoutByte, 0},
        {"done", 0x0001, 4, {'Y', 0xFF}, ForwardReplyKind::Done, 0},
        {"no answer", 0x0001, 4, {'Y', 0x55, 3}, ForwardReplyKind::NoAnswer, 0},
        {"still waiting", 0x0001, 4, {'Y', 0x00}, ForwardReplyKind::Waiting, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReplyRecord r;
        r.source = c.source;
        r.command = c.command;
        r.length = static_cast<std::uint8_t>(c.data.size());
        // An empty case passes a null data pointer with length 0.
        r.data = c.data.empty() ? nullptr : c.data.data();
        r.requestKind = 0xF1;
        const ForwardReply got = ReadForwardReply(&r, 0, 1);
        EXPECT_EQ(got.kind, c.kind);
        EXPECT_EQ(got.answer, c.answer);
        // The request kind is checked for every reply sorted as ours; a NotOurs result is not
        // checked for it.
        if (c.kind != ForwardReplyKind::NotOurs)
            EXPECT_EQ(got.requestKind, 0xF1);
    }
    // A null record is sorted as not ours.
    EXPECT_EQ(ReadForwardReply(nullptr, 0, 1).kind, ForwardReplyKind::NotOurs);
}
