// The model and the link timers with the live link: the real port opening behind timers 3
// and 5, and frames through the reply path reaching the model.
#include "ModelTestSupport.h"
#include "link/LiveLinkFixture.h"
#include "link/core/SixBitText.h"

namespace {

class ModelLinkTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        ResetLink();
        UseTheLinksPort();
        shell_->runPortDialog = [this] { ++portDialogs_; };
        ConnectDeviceModelToLink();
        platform::TakeShownMessageBoxes();
    }
    void TearDown() override
    {
        ClosePort();
        g_linkStopping = 1;
        StopLinkThreads();
        Pump(20);
        ResetLink();
        platform::TakeShownMessageBoxes();
        ModelTest::TearDown();
    }

    // A frame from source as the receiver keeps it (no trailer).
    static std::vector<std::uint8_t> Kept(std::uint16_t source, std::uint8_t command, std::vector<std::uint8_t> data)
    {
        CommandRecord r;
        r.destination = ADDRESS_PC;
        r.source = source;
        r.command = command;
        r.length = static_cast<std::uint8_t>(data.size());
        r.data = data.data();
        std::vector<std::uint8_t> frame = BuildFrame(r);
        std::vector<std::uint8_t> out(2 + SixBitTextLength(frame.size()));
        out[0] = FRAME_START;
        const std::size_t n = EncodePayloadText(frame.data(), static_cast<std::uint8_t>(frame.size()), out.data() + 1,
                                                out.size() - 2);
        out[1 + n] = FRAME_END;
        return out;
    }

    int portDialogs_ = 0;
};

TEST_F(ModelLinkTest, TimerThreeFailsWithMessagesOnceTimerFiveRetriesSilently)
{
    // softset.ini without NETMAC: every opening fails.
    StartLinkTimers();
    clock_.Advance(1000);
    const auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Network port parameter error , please set the port."));
    EXPECT_EQ(portDialogs_, 1);
    const auto first = TakeLogTexts();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.back(), QStringLiteral(" Open  port failed. Network port parameter error , please set the port."));

    clock_.Advance(20000);  // four silent retries
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());
    EXPECT_EQ(portDialogs_, 1);
    for (const QString& line : TakeLogTexts())
        EXPECT_FALSE(line.contains(QStringLiteral("Open  port"))) << line.toStdString();
    EXPECT_TRUE(clock_.IsActive(TIMER_RETRY_PORT));
    EXPECT_FALSE(clock_.IsActive(TIMER_OPEN_PORT));
}

TEST_F(ModelLinkTest, FramesThroughTheReplyPathReachTheModel)
{
    SetGateway(0, 51168, "127.0.0.2");
    AddMaster(0, 1, QStringLiteral("Hall"));
    AddSlave(0, 1, 4, QStringLiteral("Lamp"));
    g_deviceModel.buses[0].status = 0;

    // Any frame from the controller: online.
    auto status = Kept(MakeDeviceAddress(0, 1), 0x27, {'Y'});
    DispatchReply("127.0.0.2", 51168, status.size(), status.data());
    // Its presence report: the gear online with failure class 2.
    auto presence = Kept(MakeDeviceAddress(0, 1), CMD_GEAR_PRESENCE_REPORT, {4, 1, 0, 0, 2});
    DispatchReply("127.0.0.2", 51168, presence.size(), presence.data());
    // The same report from a sender that is not the bus's gateway changes nothing.
    auto stranger = Kept(MakeDeviceAddress(0, 1), CMD_GEAR_PRESENCE_REPORT, {4, 1, 0xFF, 0xFF, 0xFF});
    DispatchReply("127.0.0.9", 51168, stranger.size(), stranger.data());

    EXPECT_EQ(TakeLogTexts(), (std::vector<QString>{QStringLiteral("B0M1 Hall online."),
                                                    QStringLiteral("B0M1A4 Lamp online.")}));
    EXPECT_EQ(g_deviceModel.buses[0].masters[1].liveCountdown, LIVENESS_FRESH);
    EXPECT_EQ(g_deviceModel.buses[0].masters[1].slaves[4].status, 0x02);
}

} // namespace
