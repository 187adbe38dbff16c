// The sensor's settings sheet as the properties pane opens it: the sensor page and the scene
// levels page made by the page registry on the pane's target, replies routed to them while the
// sheet is open, and nothing reaching them after it closed.
#include "project/PaneFixture.h"

#include "app/Wiring.h"
#include "dali/DaliPropertyScene.h"
#include "dali/DaliSensor.h"
#include "support/FakeDaliShell.h"
#include "link/Purposes.h"
#include "link/core/Commands.h"
#include "platform/Dispatcher.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTabWidget>

namespace {

class SensorSheetTest : public PaneTest {
protected:
    void SetUp() override
    {
        PaneTest::SetUp();
        RegisterDeviceResourcePages();
        daliShell_.logOutput = [this](int n, int t, int b, const QString& s) { output.push_back({n, t, b, s}); };
        g_deviceModel.buses[0].masters[1].slaves[7].deviceType = 0xE8;
        selection.target = SlaveTarget(0, 1, 7);
        selection.path = QStringLiteral("B0M1A7");
        pane->FillResourceList();
    }
    void TearDown() override
    {
        g_deviceModel.buses[0].masters[1].slaves[7].deviceType = 0;
        PaneTest::TearDown();
    }
    long Forwarded() const
    {
        const auto sent = link.Sent();
        return std::count_if(sent.begin(), sent.end(), [](const auto& s) { return s.command == CMD_FORWARD_DALI_FRAME; });
    }
    testshell::FakeDaliShell daliShell_;
};

TEST_F(SensorSheetTest, ThePagesOfASensorWhileTheSheetIsOpenAndNothingAfter)
{
    const int row = AddRow(QStringLiteral("B0M1A7R0"), 0, QStringLiteral("Sensor"), QStringLiteral("AI"),
                           QStringLiteral("AI_DALI_SENSOR"), QStringLiteral("LUX"));
    Anchor(row);
    bool ran = false;
    shell.runSheet = [&](CPropertySheet& sheet) {
        ran = true;
        auto* sensor = qobject_cast<CDALI_Sensor*>(pane->openPages.sensor497);
        auto* scenes = qobject_cast<CDaliPropertyScene*>(pane->openPages.scenes415);
        EXPECT_NE(sensor, nullptr);
        EXPECT_NE(scenes, nullptr);
        if (!sensor || !scenes)
            return 0;
        EXPECT_EQ(sheet.Page(0), sensor);
        EXPECT_EQ(sheet.Page(1), scenes);
        sheet.show();
        EXPECT_EQ(sensor->target.address, 7);
        EXPECT_EQ(sensor->target.master, 1);
        EXPECT_EQ(sensor->target.idText, QStringLiteral("B0M1A7R0"));
        EXPECT_EQ(sheet.Tabs()->tabText(0), QStringLiteral("Parameters"));
        EXPECT_EQ(sheet.OkButton()->text(), QStringLiteral("OK"));
        // The sensor page's reply goes to it: a refusal is "Failure.".
        EXPECT_TRUE(link.Deliver(PURPOSE_DALI_SENSOR, CMD_FORWARD_DALI_FRAME, {'N'}, 0x0001));
        // The scene page, once shown, fills from its reply; the gear is addressed by itself.
        sheet.Tabs()->setCurrentIndex(1);
        EXPECT_EQ(sheet.Tabs()->tabText(1), QStringLiteral("Scene"));
        scenes->readButton->click();
        const auto sent = link.Sent();
        EXPECT_FALSE(sent.empty());
        if (!sent.empty())
            EXPECT_EQ(sent.back().data, (std::vector<std::uint8_t>{7, 12, 0, 16}));
        std::vector<std::uint8_t> reply = {'Y', 32};
        for (int k = 0; k < 16; ++k) {
            reply.push_back(0);
            reply.push_back(static_cast<std::uint8_t>(k));
        }
        EXPECT_TRUE(link.Deliver(PURPOSE_DALI_SCENES, CMD_READ_GEAR_REGISTERS, reply, 0x0001, 12));
        EXPECT_EQ(scenes->SceneList(5)->currentIndex(), 5);
        // The sensor's read is waiting for its first frame's reply when the sheet closes.
        sensor->readButton->click();
        QElapsedTimer t;
        t.start();
        while (Forwarded() == 0 && t.elapsed() < 20000) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            platform::ProcessInvokes();
        }
        EXPECT_TRUE(sensor->Busy());
        sheet.reject();
        return 0;
    };
    pane->OnSettingResource();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(pane->openPages.AllNull());
    ASSERT_EQ(output.size(), 2u);
    EXPECT_EQ(output[0].line, QStringLiteral("Failure."));
    EXPECT_EQ(output[1].line, QStringLiteral("OK."));
    // Late replies reach nothing.
    EXPECT_FALSE(link.Deliver(PURPOSE_DALI_SENSOR, CMD_FORWARD_DALI_FRAME, {'Y', 0xA5, 0x0B}, 0x0001, 0xF0));
    EXPECT_FALSE(link.Deliver(PURPOSE_DALI_SCENES, CMD_READ_GEAR_REGISTERS, {'Y', 32}, 0x0001, 12));
    EXPECT_EQ(output.size(), 2u);
    EXPECT_EQ(Forwarded(), 1);
}

} // namespace
