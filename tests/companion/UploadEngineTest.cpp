// The upload worker's steps with scripted ports: which frames go out, how often, and
// what the dialog is told.
#include "companion/SetupProtocol.h"
#include "companion/UploadEngine.h"
#include "tools/devsim/SetupPortSim.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace brivane;

namespace {

// Scripted ports: every frame, report and message the engine produces is recorded, and acks and
// running decide the answers from the frames sent so far.
struct Script {
    std::vector<std::vector<std::uint8_t>> sent;
    std::vector<UploadReport> reports;
    std::vector<QString> messages;
    bool imagePresent = false;
    // Whether the frame just sent (the last of sent) is acknowledged.
    std::function<bool(const Script&)> acks = [](const Script&) { return true; };
    // Backs shouldRun; the engine keeps going only while it returns true.
    std::function<bool(const Script&)> running = [](const Script&) { return true; };

    // The ports capture this, so the Script must outlive RunUpload. Send always succeeds, and
    // sleep returns at once so retries take no time.
    UploadPorts Ports()
    {
        UploadPorts p;
        p.shouldRun = [this] { return running(*this); };
        p.send = [this](const std::vector<std::uint8_t>& f) {
            sent.push_back(f);
            return true;
        };
        // The wait length is ignored; whether an acknowledgement comes depends only on acks.
        p.waitAck = [this](int) { return acks(*this); };
        p.setImagePresent = [this](bool b) { imagePresent = b; };
        p.report = [this](const UploadReport& r) { reports.push_back(r); };
        p.message = [this](const QString& t) { messages.push_back(t); };
        p.sleep = [](int) {};
        return p;
    }
    // The first byte of each frame as a character: "01123" is one start, two data, one check and
    // one reset.
    std::string Commands() const
    {
        std::string s;
        for (const auto& f : sent)
            s += static_cast<char>(f[0]);
        return s;
    }
    // Counts the frames whose first byte is the given command.
    int SendsOf(char command) const
    {
        int n = 0;
        for (const auto& f : sent)
            n += f[0] == command;
        return n;
    }
};

class UploadEngineTest : public ::testing::Test {
protected:
    // The file name comes back even if the open failed, with that failure recorded by EXPECT.
    QString Write(const char* name, const std::vector<std::uint8_t>& bytes)
    {
        QFile f(dir_.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        return f.fileName();
    }
    // Always named fw.upda, so a second call in one test overwrites the first.
    QString Firmware(std::size_t imageLength, std::uint8_t type = 0xB1)
    {
        return Write("fw.upda", devsim::SetupPortSim::MakeFirmwareFile(type, devsim::SetupPortSim::MakeImage(imageLength, 5)));
    }

    QTemporaryDir dir_;
    UploadTiming timing_;
};

} // namespace

TEST_F(UploadEngineTest, HappyPathSendsEveryFrameOnceAndReportsTheSteps)
{
    Script s;
    RunUpload({Firmware(64), 0xB1}, s.Ports(), timing_);
    // With every frame acknowledged, each goes out once: two data frames for 64 bytes, and no
    // message at all.
    EXPECT_EQ(s.Commands(), "01123");
    EXPECT_TRUE(s.messages.empty());
    ASSERT_FALSE(s.reports.empty());
    const UploadReport& last = s.reports.back();
    EXPECT_EQ(last.state, UPLOAD_COMPLETE);
    EXPECT_EQ(last.status, "Upgrade is complete!");

    std::vector<QString> statuses, percents;
    bool timerStarted = false;
    // Every report but the last must be running; repeats in a row are collapsed and empty percent
    // texts skipped, so only the changes are compared.
    for (std::size_t i = 0; i + 1 < s.reports.size(); ++i) {
        EXPECT_EQ(s.reports[i].state, UPLOAD_RUNNING);
        if (statuses.empty() || statuses.back() != s.reports[i].status)
            statuses.push_back(s.reports[i].status);
        if (!s.reports[i].percentText.isEmpty() && (percents.empty() || percents.back() != s.reports[i].percentText))
            percents.push_back(s.reports[i].percentText);
        timerStarted |= s.reports[i].startSelfCheckTimer;
    }
    EXPECT_EQ(statuses, (std::vector<QString>{"Ready to upgrade...", " Upgrading, please wait...", "Checking...",
                                              "Reset...", "Device is self check, please wait..."}));
    // Two blocks give 0 %, then 50 % and 100 %.
    EXPECT_EQ(percents, (std::vector<QString>{"0%", "50%", "100%"}));
    EXPECT_TRUE(timerStarted);
    // setImagePresent(false) has been called by the end of the run.
    EXPECT_FALSE(s.imagePresent) << "the image is given up after the check";
}

TEST_F(UploadEngineTest, EachFrameGetsFourSendsAndAnAcknowledgementClearsTheCount)
{
    // Block 0 goes unanswered three times, then is taken; then block 32 four times.
    Script s;
    // Non-data frames are always acknowledged. For data frames byte 4 tells the blocks apart:
    // block 0 is taken only on its fourth send, and block 32 never is.
    s.acks = [](const Script& sc) {
        const auto& f = sc.sent.back();
        if (f[0] != '1')
            return true;
        const int sendsOfThisBlock = [&] {
            int n = 0;
            for (const auto& g : sc.sent)
                n += g[0] == '1' && g[4] == f[4];
            return n;
        }();
        return f[4] == 0 && sendsOfThisBlock == 4;
    };
    RunUpload({Firmware(96), 0xB1}, s.Ports(), timing_);
    // Block 0 uses all four sends before it is taken, and block 32 then gets four fresh ones, so
    // the count restarts after an acknowledgement; 96 bytes would need a third block, which is
    // never sent.
    EXPECT_EQ(s.Commands(), "0" "1111" "1111");
    EXPECT_EQ(s.reports.back().state, UPLOAD_FAILED);
    EXPECT_EQ(s.reports.back().status, "Device is not responding, timeout!");
    EXPECT_FALSE(s.imagePresent);
}

TEST_F(UploadEngineTest, ThreeMissesThenSuccessGoesOnWithTheNextBlock)
{
    Script s;
    int misses = 3;
    // Counts down three misses on block 0 and acknowledges everything after that.
    s.acks = [&](const Script& sc) {
        if (sc.sent.back()[0] == '1' && sc.sent.back()[4] == 0 && misses > 0) {
            --misses;
            return false;
        }
        return true;
    };
    RunUpload({Firmware(64), 0xB1}, s.Ports(), timing_);
    // The fourth send of block 0 is taken, and the upload goes on through block 32, check and
    // reset.
    EXPECT_EQ(s.Commands(), "0" "1111" "1" "2" "3");
    EXPECT_EQ(s.reports.back().state, UPLOAD_COMPLETE);
}

TEST_F(UploadEngineTest, SilentGatewayGetsTheStartFrameFourTimes)
{
    Script s;
    // Nothing is ever acknowledged, so the start frame is all that goes out.
    s.acks = [](const Script&) { return false; };
    RunUpload({Firmware(64), 0xB1}, s.Ports(), timing_);
    EXPECT_EQ(s.Commands(), "0000");
    EXPECT_EQ(s.reports.back().state, UPLOAD_FAILED);
    EXPECT_EQ(s.reports.back().status, "Device is not responding, timeout!");
}

TEST_F(UploadEngineTest, StoppedUploadSendsNothingMoreAndReportsNothing)
{
    Script s;
    // shouldRun turns false once two frames have gone out: no further frame is sent, and no report
    // says complete or failed.
    s.running = [](const Script& sc) { return sc.sent.size() < 2; };
    RunUpload({Firmware(64), 0xB1}, s.Ports(), timing_);
    EXPECT_EQ(s.Commands(), "01");
    for (const auto& r : s.reports)
        EXPECT_EQ(r.state, UPLOAD_RUNNING);
}

TEST_F(UploadEngineTest, FileFaultsEndBeforeAnyFrame)
{
    auto badCrc = devsim::SetupPortSim::MakeFirmwareFile(0xB1, devsim::SetupPortSim::MakeImage(64, 1));
    // Flipping the top bit of byte 2 makes the file's CRC fail.
    badCrc[2] ^= 0x80;
    struct Case {
        const char* what;
        QString path;
        const char* message;
    } cases[] = {
        {"upper-case extension", Write("fw.UPDA", devsim::SetupPortSim::MakeFirmwareFile(0xB1, {0, 1})), "File error!"},
        {"no file chosen", QString(), "File error!"},
        {"file gone", dir_.filePath("gone.upda"), "File error!"},
        {"other device type", Write("b2.upda", devsim::SetupPortSim::MakeFirmwareFile(0xB2, std::vector<std::uint8_t>(64))),
         "Error ! File is not the device."},
        {"1000-byte file", Write("odd.upda", devsim::SetupPortSim::MakeFirmwareFile(0xB1, std::vector<std::uint8_t>(996))),
         "File read error!"},
        {"header only", Write("empty.upda", devsim::SetupPortSim::MakeFirmwareFile(0xB1, {})), "File read error!"},
        {"two bytes", Write("two.upda", {0xB1, 0}), "File read error!"},
        {"CRC", Write("crc.upda", badCrc), "File error!"},
    };
    // Each case gets a fresh Script: no frame, exactly one message and exactly one failed report.
    for (const auto& c : cases) {
        Script s;
        RunUpload({c.path, 0xB1}, s.Ports(), timing_);
        EXPECT_TRUE(s.sent.empty()) << c.what;
        ASSERT_EQ(s.messages.size(), 1u) << c.what;
        EXPECT_EQ(s.messages[0], c.message) << c.what;
        ASSERT_EQ(s.reports.size(), 1u) << c.what;
        EXPECT_EQ(s.reports[0].state, UPLOAD_FAILED) << c.what;
    }
}
