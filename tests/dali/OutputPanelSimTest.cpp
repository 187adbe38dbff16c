// The output control panel through the live link against the simulated installation: the
// slider's level, the spin at its ends, the DALI commands by the controller's type, a stored
// and a deleted scene, and the two colour dialogs reach the gear; the Output lines end as the
// replies say.
#include "link/LiveLinkFixture.h"

#include "dali/ColorPickerDlg.h"
#include "dali/DT8Tc.h"
#include "support/FakeDaliShell.h"
#include "dali/SlaveSliderPanel.h"
#include "link/DeviceLink.h"
#include "link/core/Commands.h"
#include "link/core/DaliRegisters.h"
#include "link/model/DeviceModel.h"
#include "tools/devsim/Installation.h"
#include "tools/devsim/Simulator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include <memory>

namespace {

// B0M0 (0xA1): a lamp and a colour-temperature lamp; B0M1 (0xB1): a lamp in group 2.
const char* const kScenario = R"({
  "name": "output panel",
  "paceMs": 2,
  "gateways": [
    {"address": "127.0.0.2", "bus": 0, "deviceType": "0xA0", "version": 12,
     "controllers": [
       {"address": 0, "deviceType": "0xA1", "version": 7,
        "gear": [
          {"shortAddress": 0, "deviceType": 6, "groups": "0x0001", "level": 100},
          {"shortAddress": 1, "deviceType": 8, "groups": "0x0001", "level": 100,
           "gearInfo": [0, 8, 2, 0, 0, 0, 0], "registers": {"114": "0x0020", "116": 370}}
        ]},
       {"address": 1, "deviceType": "0xB1", "version": 3,
        "gear": [
          {"shortAddress": 0, "deviceType": 6, "groups": "0x0004", "level": 0}
        ]}
     ]}
  ]
})";

class OutputPanelSimTest : public LinkFolderTest {
protected:
    void SetUp() override
    {
        LinkFolderTest::SetUp();
        g_comTimeout.store(3000);
        std::string error;
        auto scenario = devsim::ParseScenario(kScenario, &error);
        ASSERT_TRUE(scenario) << error;
        sim_ = std::make_unique<devsim::Simulator>(*scenario);
        ASSERT_TRUE(sim_->Start(0, &error)) << error;
        WriteLoopbackSettings(FreeLoopbackPort(), sim_->Port());
        SetGateway(0, sim_->Port(), "127.0.0.2");
        StartSenderThread();
        ASSERT_EQ(OpenPort(0), 1);
        SetDeviceLink(&LiveDeviceLink());
        // The device model is cleared and given the controllers' types from the scenario, 0xA1 for
        // master 0 and 0xB1 for master 1, because the panel's DALI command target depends on that
        // type, as the Min./Max. checks below show.
        ResetDeviceModelState();
        g_deviceModel.buses[0].masters[0].deviceType = 0xA1;
        g_deviceModel.buses[0].masters[1].deviceType = 0xB1;

        testshell::FakeDaliShell& h = daliShell_;
        h.outputListExists = [] { return true; };
        h.updateResourceValue = [this](int, int, int slave, int, int value) { shown_[slave] = value; };
        h.isAdministrator = [] { return true; };
        h.checkAdministrator = [] { return true; };
        // Slot release is ignored; no panel in these tests is given a slot.
        h.freePanelSlot = [](int) {};
        // The global scene picker is saved because the test replaces it, and TearDown puts it
        // back.
        savedPicker_ = PanelScenePicker();
    }
    void TearDown() override
    {
        // Every panel is closed and deferred deletes are flushed before the picker is restored and
        // the model reset, so no panel outlives the model entries that point at it.
        CloseAllOutputPanels();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PanelScenePicker() = savedPicker_;
        ResetDeviceModelState();
        SetDeviceLink(nullptr);
        sim_->Stop();
        LinkFolderTest::TearDown();
    }

    // Creates a panel for bus 0 and records it in the model: a gear below 64 uses that slave's
    // resource, and any other value (255 here) uses the controller's own resource. The panel is
    // allocated with new and left to CloseAllOutputPanels in TearDown.
    static CDaliSlaveSliderCon* Open(std::uint8_t master, std::uint8_t gear, std::uint8_t resource, std::uint8_t level)
    {
        auto* p = new CDaliSlaveSliderCon(OutputPanelTarget{0, master, gear, resource, level});
        ResourceState& r = gear < 64 ? g_deviceModel.buses[0].masters[master].slaves[gear].resources[resource]
                                     : g_deviceModel.buses[0].masters[master].resources[resource];
        r.controlWindow = p;
        p->ToggleMinimized();
        return p;
    }

    // Runs what sends and waits (bounded) for `count` answered lines; the lines it added.
    std::vector<QString> Run(const std::function<void()>& press, std::size_t count)
    {
        // Both the output log and the simulator's request list are cleared first, so the returned
        // lines and DataOf cover only this press.
        host_.Clear();
        sim_->ClearRequests();
        press();
        // A line counts as answered when it ends in "OK." or "Timeout."; the wait is bounded at
        // 30000 and only EXPECTed, so after a timeout the lines gathered so far are still
        // returned.
        EXPECT_TRUE(PumpUntil([&] {
            std::size_t answered = 0;
            for (const LoggedLine& l : host_.Output())
                answered += l.text.endsWith(QLatin1String("OK.")) || l.text.endsWith(QLatin1String("Timeout.")) ? 1 : 0;
            return answered >= count;
        }, 30000));
        std::vector<QString> lines;
        for (const LoggedLine& l : host_.Output())
            lines.push_back(l.text);
        return lines;
    }
    // Returns the simulated level of the gear with that short address on the given controller, or
    // -1 when no gear matches.
    int Level(std::uint8_t master, std::uint8_t gear)
    {
        int level = -1;
        sim_->WithInstallation([&](devsim::Installation& in) {
            for (const devsim::GearState& g : in.Gateways()[0].controllers[master].gear)
                if (g.shortAddress == gear)
                    level = g.level;
        });
        return level;
    }
    // Reads a register of a gear on controller 0 only; returns 0 when no gear has that address.
    std::uint16_t Register(std::uint8_t gear, std::uint8_t reg)
    {
        std::uint16_t value = 0;
        sim_->WithInstallation([&](devsim::Installation& in) {
            for (const devsim::GearState& g : in.Gateways()[0].controllers[0].gear)
                if (g.shortAddress == gear)
                    value = g.Register(reg);
        });
        return value;
    }
    // Payloads of the requests carrying command since the last ClearRequests, in the order the
    // simulator recorded them.
    std::vector<std::vector<std::uint8_t>> DataOf(std::uint8_t command) const
    {
        std::vector<std::vector<std::uint8_t>> out;
        for (const devsim::ReceivedRequest& r : sim_->Requests())
            if (r.frame.command == command)
                out.push_back(r.frame.data);
        return out;
    }

    std::unique_ptr<devsim::Simulator> sim_;
    std::map<int, int> shown_;
    testshell::FakeDaliShell daliShell_;
    std::function<QString(const QString&, int)> savedPicker_;
};

} // namespace

TEST_F(OutputPanelSimTest, SliderSpinCommandsAndScenes)
{
    // The simulated gear starts at 100, but the list shows the model's level, and nothing has
    // reported that level yet.
    CDaliSlaveSliderCon* lamp = Open(0, 0, 0, 3);
    ASSERT_EQ(lamp->LevelList()->currentIndex(), 0) << "the model's level before any report";

    // The slider dragged to 37 % and released: 217 at the gear and in the list.
    QSlider* slider = lamp->Slider();
    // Position 37 while the slider is held only moves the list; releasing the slider sends, and 37
    // % becomes 217 at the gear, in the list hook and in the log.
    std::vector<QString> lines = Run([&] {
        slider->setSliderDown(true);
        slider->setSliderPosition(37);
        EXPECT_TRUE(sim_->Requests().empty()) << "moving only moves the list";
        slider->setSliderDown(false);
    }, 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], QStringLiteral("B0M0A0R0 > Set output 217 ...OK.")) << lines[0].toStdString();
    EXPECT_EQ(Level(0, 0), 217);
    EXPECT_EQ(shown_[0], 217);

    // The spin at either end sends its level again.
    lamp->LevelList()->setCurrentIndex(0);
    Run([&] { lamp->findChild<QToolButton*>(QStringLiteral("spin1052down"))->click(); }, 1);
    // Byte 0 is the gear's short address and byte 4 the level, as in OutputPanelTest, where gear 7
    // sends {7, 0, 255, 0, 217, 0}; here the lower end resends 0.
    EXPECT_EQ(DataOf(CMD_OUTPUT_CONTROL), (std::vector<std::vector<std::uint8_t>>{{0, 0, 255, 0, 0, 0}}));
    EXPECT_EQ(Level(0, 0), 0);
    lamp->LevelList()->setCurrentIndex(254);
    // At the top of the list the up spin resends 254 rather than stepping past it.
    Run([&] { lamp->findChild<QToolButton*>(QStringLiteral("spin1052up"))->click(); }, 1);
    EXPECT_EQ(DataOf(CMD_OUTPUT_CONTROL), (std::vector<std::vector<std::uint8_t>>{{0, 0, 255, 0, 254, 0}}));
    EXPECT_EQ(Level(0, 0), 254);

    // Store the actual level as scene 3, dim, recall it; delete scene 15.
    lamp->MenuCheck()->setChecked(true);
    // The picker's answer "3" becomes the last byte of the store request for gear 0.
    PanelScenePicker() = [](const QString&, int) { return QStringLiteral("3"); };
    lines = Run([&] { lamp->OnStoreScene(); }, 1);
    EXPECT_EQ(DataOf(CMD_DALI_COMMAND), (std::vector<std::vector<std::uint8_t>>{{0, 4, 0, 3}}));
    Run([&] { lamp->SendLevel(0); }, 1);
    EXPECT_EQ(Level(0, 0), 0);
    // Recalling scene 3 restores the 254 stored above, after SendLevel(0) had dimmed the lamp to
    // 0.
    Run([&] { lamp->SendScene(3); }, 1);
    EXPECT_EQ(Level(0, 0), 254);
    PanelScenePicker() = [](const QString&, int) { return QStringLiteral("15"); };
    Run([&] { lamp->OnDeleteScene(); }, 1);
    EXPECT_EQ(DataOf(CMD_DALI_COMMAND), (std::vector<std::vector<std::uint8_t>>{{0, 42, 1, 0}}));

    // "Min." and "Max." on controllers' resources: resource 5 of the 0xB1 controller reaches
    // its group 2 (target 66), resource 20 of the 0xA1 controller every gear (80).
    CDaliSlaveSliderCon* group = Open(1, 255, 5, 2);
    // button1065 sends the command logged as "Max."; the 0xB1 controller's only gear rises from 0
    // to 254.
    lines = Run([&] { group->findChild<QPushButton*>(QStringLiteral("button1065"))->click(); }, 1);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().endsWith(QLatin1String("OK."))) << lines.back().toStdString();
    EXPECT_EQ(DataOf(CMD_DALI_COMMAND), (std::vector<std::vector<std::uint8_t>>{{66, 0, 0, 5}}));
    EXPECT_EQ(Level(1, 0), 254);
    // Lamp 0 is first set to 10, so the 254 below shows that resource 20 of the 0xA1 controller
    // reached it.
    Run([&] { lamp->SendLevel(10); }, 1);
    CDaliSlaveSliderCon* all = Open(0, 255, 20, 2);
    Run([&] { all->findChild<QPushButton*>(QStringLiteral("button1065"))->click(); }, 1);
    EXPECT_EQ(DataOf(CMD_DALI_COMMAND), (std::vector<std::vector<std::uint8_t>>{{80, 0, 0, 5}}));
    EXPECT_EQ(Level(0, 0), 254);
    EXPECT_EQ(Level(0, 1), 254);
}

TEST_F(OutputPanelSimTest, TheColourDialogsReachTheGear)
{
    // Gear 1 of master 0 is the deviceType 8 lamp with gearInfo and registers in the scenario, the
    // gear the colour dialogs are tried on.
    CDaliSlaveSliderCon* colour = Open(0, 1, 0, 3);
    colour->OnTcButton();
    // OnTcButton opens the dialog and TcDialog returns it; the RGBW pair below works the same way.
    CDT8Tc* tc = colour->TcDialog();
    ASSERT_NE(tc, nullptr);
    std::vector<QString> lines = Run([&] { tc->OnPreset(4); }, 1);  // 4000K
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().contains(QLatin1String("Dimming colour temperature Tc to 4000K ...")));
    EXPECT_TRUE(lines.back().endsWith(QLatin1String("OK."))) << lines.back().toStdString();
    // The colour value holds 250, which is 1,000,000 / 4000, the preset's 4000K expressed in
    // mirek.
    EXPECT_EQ(Register(1, dali::REG_COLOUR_VALUE), 250);
    EXPECT_EQ(Register(1, dali::REG_COLOUR_TYPE), 0x20);

    colour->OnRgbwButton();
    CColorPickerDlg* rgbw = colour->ColourDialog();
    ASSERT_NE(rgbw, nullptr);
    lines = Run([&] { rgbw->OnPreset(0); }, 1);  // red
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().contains(QLatin1String("Dimming colour to 254,0,0,0"))) << lines.back().toStdString();
    EXPECT_TRUE(lines.back().endsWith(QLatin1String("OK.")));
    // After the red preset the colour type register reads 0x80 and the colour value reads 254, the
    // red level logged as 254,0,0,0.
    EXPECT_EQ(Register(1, dali::REG_COLOUR_TYPE), 0x80);
    EXPECT_EQ(Register(1, dali::REG_COLOUR_VALUE), 254);
}
