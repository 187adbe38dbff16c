// The sensor page and the scene levels page over the live link against a simulated light and
// motion sensor: the settings read, a new mode saved, the calibration written and read back, a
// sensor that answers write frames, and the scene levels read and written.
#include "support/LiveSimFixture.h"

#include "dali/DaliPropertyScene.h"
#include "dali/DaliSensor.h"
#include "support/FakeDaliShell.h"
#include "link/DeviceLink.h"
#include "link/Purposes.h"
#include "link/core/Commands.h"
#include "link/model/DeviceModel.h"
#include "tools/devsim/Simulator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>

#include <memory>

namespace {

// Controller 1 has sensor gear 9 with known settings and scenes, and gear 10 that answers write
// frames. The fault silences device 0x0002 for command 0x04, and the last test relies on that.
const char* const kScenario = R"({
  "name": "sensor page",
  "paceMs": 5,
  "gateways": [
    {"address": "127.0.0.2", "bus": 0, "deviceType": "0xA0",
     "controllers": [
       {"address": 1, "deviceType": "0xB0", "gear": [
         {"shortAddress": 9, "deviceType": "0xE8",
          "scenes": [10, 20, 30, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 254],
          "input": {"sensor": {"mode": 5, "report": 1, "luxMin": 300, "trigger": -2, "controlAddress": 79,
                               "pirLevel": 117, "delay1": 15, "level1": 30, "delay2": 25, "level2": 101,
                               "k": 150, "b": -3}}},
         {"shortAddress": 10, "deviceType": "0xE8", "input": {"answerWrites": ["0xE9", "0xE3", "0xED"]}}
       ]},
       {"address": 2, "deviceType": "0xB0", "gear": [{"shortAddress": 9, "deviceType": "0xE8", "input": {}}]}
     ]}
  ],
  "faults": [{"command": "0x04", "device": "0x0002", "mode": "silent"}]
})";

// Waits scale with T. A whole read or save gets up to 200 × T = 80000 ms.
constexpr int T = 400;

class SensorSimTest : public LiveSimTest {
protected:
    void SetUp() override
    {
        LinkFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartLiveSim(kScenario));
        g_comTimeout = T;
        // The model marks the three simulated sensors with the scenario's type 0xE8; TearDown sets
        // them back to 0.
        for (int a : {9, 10})
            g_deviceModel.buses[0].masters[1].slaves[a].deviceType = 0xE8;
        g_deviceModel.buses[0].masters[2].slaves[9].deviceType = 0xE8;
        // Each log output line the page writes is collected in results.
        daliShell_.logOutput = [this](int, int, int, const QString& s) { results << s; };
    }
    void TearDown() override
    {
        sensor.reset();
        scenes.reset();
        registrations_.clear();
        for (int a : {9, 10})
            g_deviceModel.buses[0].masters[1].slaves[a].deviceType = 0;
        g_deviceModel.buses[0].masters[2].slaves[9].deviceType = 0;
        LiveSimTest::TearDown();
    }
    void OpenSensor(std::uint8_t address, std::uint8_t master = 1)
    {
        dali::InputPageTarget t;
        t.bus = 0;
        t.master = master;
        t.address = address;
        // The id text takes the form "B0M2A9R0", as it appears in the timeout line of the last
        // test.
        t.idText = QStringLiteral("B0M%1A%2R0").arg(master).arg(address);
        sensor = std::make_unique<CDALI_Sensor>(t);
        sensor->show();
        CDALI_Sensor* page = sensor.get();
        // Replies for PURPOSE_DALI_SENSOR are routed to this page for as long as the registration
        // is kept.
        registrations_.push_back(
            Link().RegisterPurpose(PURPOSE_DALI_SENSOR, [page](ReplyRecord* r) { page->OnDeviceReply(r); }));
    }
    bool Finished()
    {
        // The page must stop being busy first; after that, the link must be idle too.
        return PumpUntil([this] { return !sensor->Busy(); }, 200 * T) && PumpUntil([] {
                   std::lock_guard<std::mutex> lock(g_linkLock);
                   return g_sendQueue.count == 0 && g_pendingRequest.purposeId == 0;
               }, 20 * T);
    }
    // The count covers the whole test, so after a read of 22 frames and a save of 31 it is 53.
    int Forwarded() const
    {
        int n = 0;
        for (const auto& r : sim_->Requests())
            n += r.frame.command == CMD_FORWARD_DALI_FRAME;
        return n;
    }
    devsim::SensorSettings Settings(int i)
    {
        devsim::SensorSettings s;
        sim_->WithInstallation([&](devsim::Installation& in) {
            // i indexes the gear of controller 1: 0 is short address 9 and 1 is short address 10.
            // The settings are copied out of WithInstallation.
            s = in.Gateways()[0].controllers[0].gear[static_cast<std::size_t>(i)].input->sensor;
        });
        return s;
    }

    std::unique_ptr<CDALI_Sensor> sensor;
    std::unique_ptr<CDaliPropertyScene> scenes;
    QStringList results;
    std::vector<LinkRegistration> registrations_;
    testshell::FakeDaliShell daliShell_;
};

} // namespace

TEST_F(SensorSimTest, ReadSwitchToModelTwoAndSave)
{
    OpenSensor(9);
    sensor->readButton->click();
    ASSERT_TRUE(Finished());
    EXPECT_EQ(results, QStringList{QStringLiteral("OK.")});
    EXPECT_EQ(Forwarded(), 22);
    // Mode 5 is shown as "Model 6", and index 1 below saves mode 1; the combo index is the mode.
    EXPECT_EQ(sensor->modeCombo->currentText(), QStringLiteral("Model 6"));
    EXPECT_EQ(sensor->luxMinLabel->text(), QStringLiteral("LuxConstant:"));
    EXPECT_EQ(sensor->luxMinEdit->text(), QStringLiteral("300"));
    EXPECT_EQ(sensor->triggerEdit->text(), QStringLiteral("-2"));
    EXPECT_EQ(sensor->addressCombo->currentText(), QStringLiteral("Group 15"));
    EXPECT_EQ(sensor->pirCombo->currentText(), QStringLiteral("Auto"));
    EXPECT_EQ(sensor->delay1Edit->text(), QStringLiteral("15"));
    EXPECT_EQ(sensor->level2Combo->currentText(), QStringLiteral("Goto Scene 0"));
    ASSERT_FALSE(host_.Output().empty());

    // Model 2 opens the fields of its row; the save writes them.
    sensor->modeCombo->setCurrentIndex(1);
    // After changing the index, the test calls OnModeChange itself.
    sensor->OnModeChange();
    EXPECT_TRUE(sensor->luxMaxEdit->isEnabled());
    EXPECT_FALSE(sensor->pirCombo->isEnabled());
    EXPECT_TRUE(sensor->delay2Edit->isEnabled());
    sensor->luxMaxEdit->setText(QStringLiteral("900"));
    results.clear();
    sensor->saveButton->click();
    ASSERT_TRUE(Finished());
    EXPECT_EQ(results, QStringList{QStringLiteral("OK.")});
    EXPECT_EQ(Forwarded(), 22 + 31);
    const devsim::SensorSettings& s = Settings(0);
    // Only the mode and luxMax were edited; the other fields are saved as they were read.
    EXPECT_EQ(s.mode, 1);
    EXPECT_EQ(s.luxMax, 900);
    EXPECT_EQ(s.trigger, -2);
    EXPECT_EQ(s.controlAddress, 79);
    EXPECT_EQ(s.pirLevel, 117);
    EXPECT_EQ(s.level2, 101);
}

TEST_F(SensorSimTest, CalibrationWrittenAndReadBack)
{
    OpenSensor(9);
    sensor->calibrationCheck->click();
    sensor->queryButton->click();
    ASSERT_TRUE(Finished());
    // k is stored in hundredths, so 150 is shown as 1.5, and the 1.25 written below is stored as
    // 125.
    EXPECT_EQ(sensor->kEdit->text(), QStringLiteral("1.5"));
    EXPECT_EQ(sensor->bEdit->text(), QStringLiteral("-3"));
    sensor->kEdit->setText(QStringLiteral("1.25"));
    sensor->bEdit->setText(QStringLiteral("-5"));
    sensor->settingButton->click();
    ASSERT_TRUE(Finished());
    EXPECT_EQ(Settings(0).k, 125);
    EXPECT_EQ(Settings(0).b, -5);
    sensor->queryButton->click();
    ASSERT_TRUE(Finished());
    EXPECT_EQ(sensor->kEdit->text(), QStringLiteral("1.25"));
    EXPECT_EQ(sensor->bEdit->text(), QStringLiteral("-5"));
    // One "OK." each for the query, the setting and the second query.
    EXPECT_EQ(results, (QStringList{QStringLiteral("OK."), QStringLiteral("OK."), QStringLiteral("OK.")}));
}

TEST_F(SensorSimTest, ASensorThatAnswersWriteFramesStillGetsTheWholeSave)
{
    OpenSensor(10);
    sensor->modeCombo->setCurrentIndex(3);
    sensor->OnModeChange();
    sensor->luxMinEdit->setText(QStringLiteral("250"));
    sensor->delay2Edit->setText(QStringLiteral("40"));
    sensor->saveButton->click();
    ASSERT_TRUE(Finished());
    // All 31 frames of a save are sent even though the sensor answers write frames, the same count
    // as the save in the first test.
    EXPECT_EQ(Forwarded(), 31);
    EXPECT_EQ(results, QStringList{QStringLiteral("OK.")});
    EXPECT_EQ(Settings(1).mode, 3);
    EXPECT_EQ(Settings(1).luxMin, 250);
    EXPECT_EQ(Settings(1).delay2, 40);
}

TEST_F(SensorSimTest, SceneLevelsOfTheSensor)
{
    ScenePageTarget t;
    t.bus = 0;
    t.master = 1;
    t.gear = 9;
    t.idText = QStringLiteral("B0M1A9R0");
    scenes = std::make_unique<CDaliPropertyScene>(t);
    scenes->show();
    CDaliPropertyScene* page = scenes.get();
    registrations_.push_back(
        Link().RegisterPurpose(PURPOSE_DALI_SCENES, [page](ReplyRecord* r) { page->OnDeviceReply(r); }));
    // Each step waits for the link to be idle, so the next button press does not queue behind a
    // pending request.
    auto idle = [] {
        return PumpUntil([] {
            std::lock_guard<std::mutex> lock(g_linkLock);
            return g_sendQueue.count == 0 && g_pendingRequest.purposeId == 0;
        }, 20 * T);
    };
    scenes->readButton->click();
    ASSERT_TRUE(PumpUntil([this] { return !results.isEmpty(); }, 20 * T));
    EXPECT_EQ(results, QStringList{QStringLiteral("OK.")});
    // Each scene list's index equals the stored level: scene 0 is 10, scene 2 is 30 and scene 15
    // is 254; 255 is shown as "255 (MASK)".
    EXPECT_EQ(scenes->SceneList(0)->currentIndex(), 10);
    EXPECT_EQ(scenes->SceneList(2)->currentIndex(), 30);
    EXPECT_EQ(scenes->SceneList(3)->currentText(), QStringLiteral("255 (MASK)"));
    EXPECT_EQ(scenes->SceneList(15)->currentIndex(), 254);
    ASSERT_TRUE(idle());
    // Scene 1 is saved as 128 and then read back from the simulator.
    scenes->SceneList(1)->setCurrentIndex(128);
    scenes->saveButton->click();
    ASSERT_TRUE(PumpUntil([this] { return results.size() == 2; }, 20 * T));
    EXPECT_EQ(results[1], QStringLiteral("OK."));
    ASSERT_TRUE(idle());
    scenes->readButton->click();
    ASSERT_TRUE(PumpUntil([this] { return results.size() == 3; }, 20 * T));
    EXPECT_EQ(scenes->SceneList(1)->currentIndex(), 128);
}

TEST_F(SensorSimTest, AMasterSilentAtTheFirstFrameEndsTheReadWithTimeout)
{
    OpenSensor(9, 2);
    sensor->readButton->click();
    ASSERT_TRUE(Finished());
    // Only the first frame is sent before the time-out ends the read, and no "OK." is logged.
    EXPECT_EQ(Forwarded(), 1);
    EXPECT_TRUE(results.isEmpty());
    const auto output = host_.Output();
    ASSERT_FALSE(output.empty());
    EXPECT_EQ(output.back().text, QStringLiteral("B0M2A9R0>Read the DALI Sensor Variables ...Timeout."));
    // The fields stay unfilled: luxMax shows 0 and the mode combo has no selection.
    EXPECT_EQ(sensor->luxMaxEdit->text(), QStringLiteral("0"));
    EXPECT_EQ(sensor->modeCombo->currentIndex(), -1);
}
