// The link on the real main frame: request lines and results in the Output list, frames in the
// Capture list, the port's lines in the Logs list, the status bar and the frame's link options.
#include "app/MainFrameFixture.h"
#include "app/output/OutputWnd.h"
#include "common/output/XListBox.h"
#include "link/LiveLinkFixture.h"
#include "tools/devsim/Simulator.h"

#include <QLabel>

namespace {

TEST(LiveLinkFrame, LogsStatusAndOptionsReachTheFrame)
{
    FrameEnv env;
    // Clears the link's shared state before anything is built; the same call runs again at the
    // end, once the frame has been reset.
    ResetLink();
    auto scenario = devsim::ParseScenario(R"({"gateways": [{"address": "127.0.0.2", "bus": 0, "version": 9}]})");
    ASSERT_TRUE(scenario);
    devsim::Simulator sim(*scenario);
    ASSERT_TRUE(sim.Start());
    // A fault on CMD_READ_STATUS with the mode left at its default; the test expects that
    // request's Output line to end in "Timeout.".
    devsim::FaultSpec silent;
    silent.command = CMD_READ_STATUS;
    sim.AddFault(silent);

    CMainFrame* f = env.MakeFrame();
    ASSERT_TRUE(f);
    const std::string port = std::to_string(sim.Port());
    // These settings go in before OpenPort(1), which must carry them into the frame:
    // logInputEvents must be 1 and resourceReportMinutes 4 afterwards.
    env.SetSetting("SRCPORT", std::to_string(FreeLoopbackPort()).c_str());
    env.SetSetting("DESPORT", port.c_str());
    env.SetSetting("NETIP", "127.0.0.1");
    env.SetSetting("NETGATEWAY", "2130706433");
    env.SetSetting("NETMASK", "4278190080");
    env.SetSetting("NETMAC", "00-00-00-00-00-00");
    env.SetSetting("LOGDISPLAYINPUTLOG", "1");
    env.SetSetting("RESOURSREPORTEVENTIME", "4");
    f->SetGateway(0, sim.Port(), "127.0.0.2");
    StartSenderThread();
    ASSERT_EQ(f->OpenPort(1), 1);
    EXPECT_TRUE(f->udpSocket.IsOpen());
    EXPECT_EQ(f->logInputEvents, 1);
    EXPECT_EQ(f->resourceReportMinutes, 4);

    int replies = 0;
    // Only the version reply reaches this handler, so replies ends at 1; it appends "OK." to the
    // request's own Output line.
    PurposeRegistration reg = RegisterPurpose(PURPOSE_DEVICE_LIST, [&](ReplyRecord* r) {
        ++replies;
        f->LogOutput(0, LOG_BLACK, LOG_WHITE, QStringLiteral("OK."));
    });
    CommandRecord version{0, 0x007E, ADDRESS_PC, CMD_READ_VERSION, 0, nullptr};
    f->SendCommand({CMD_READ_VERSION, PURPOSE_DEVICE_LIST, &version, 500, "B0 >Read version..."});
    CommandRecord status{0, 0x007E, ADDRESS_PC, CMD_READ_STATUS, 0, nullptr};
    f->SendCommand({CMD_READ_STATUS, PURPOSE_DEVICE_LIST, &status, 200, "B0 >Read status..."});
    CXListBox* output = f->outputWnd->outputList;
    // Bounded at 3000 ms. The status request's 200 ms time-out produces the second line, and that
    // line is shown red.
    ASSERT_TRUE(PumpUntil([&] { return output->GetCount() == 2 && output->GetLineText(1).endsWith("Timeout."); }, 3000));
    EXPECT_EQ(replies, 1);
    EXPECT_TRUE(output->GetLineText(0).endsWith(QStringLiteral("> B0 >Read version...OK.")));
    EXPECT_EQ(output->GetLineBackColour(1), LOG_RED);
    // The status request goes out but gets no answer, which makes the count 3 and not 4.
    EXPECT_EQ(f->outputWnd->captureList->GetCount(), 3);  // two requests, one answer
    EXPECT_TRUE(f->outputWnd->captureList->GetLineText(0).contains(
        QStringLiteral("> 127.0.0.2: %1  7E 00 70 3F 26 00 3A A9").arg(sim.Port())));

    f->ClosePort();
    CXListBox* logs = f->outputWnd->eventList;
    ASSERT_GE(logs->GetCount(), 1);
    EXPECT_TRUE(logs->GetLineText(logs->GetCount() - 1).endsWith(QStringLiteral("Port close success. ")));
    EXPECT_EQ(f->GetPaneText(2), QStringLiteral("Port close"));

    // The stop flag is raised before the threads are stopped, in the same order as the link's own
    // shut-down test.
    g_linkStopping = 1;
    StopLinkThreads();
    // The frame goes before ResetLink, so no later link step writes into a destroyed frame.
    env.frame.reset();  // detaches: the link reaches no frame any more
    ResetLink();
    sim.Stop();
}

} // namespace
