// The DALI input devices as a new user meets them on the demo installation: the key device on
// B0M1 read and its target changed to Group 3; the light and motion sensor read, switched to
// Model 2 and saved; its scene levels read, scene 1 changed and saved.
#include "app/LightingApp.h"
#include "app/commands/TestSeam.h"
#include "app/mainframe/MainFrame.h"
#include "app/output/OutputWnd.h"
#include "common/controls/PropertySheet.h"
#include "common/controls/ViewTree.h"
#include "common/controls/XListctrl.h"
#include "common/output/XListBox.h"
#include "dali/DaliKeyPage.h"
#include "dali/DaliPropertyScene.h"
#include "dali/DaliSensor.h"
#include "devices/ClassView.h"
#include "link/Link.h"
#include "project/PropertiesWnd.h"
#include "support/FakeProjectShell.h"
#include "tools/devsim/Installation.h"

#include "PaneWalk.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace e2e;

class DaliInputsWalkTest : public PaneWalkFixture {
protected:
    // The simulator's gear at B0M1A<address>, as a copy.
    devsim::GearState Gear(std::uint8_t address)
    {
        devsim::GearState found;
        // The copy is made inside the callback, so it can still be examined after WithInstallation
        // returns.
        simulator_->WithInstallation([&](devsim::Installation& in) {
            for (const auto& c : in.Gateways()[0].controllers)
                if (c.spec.address == 1)
                    for (const auto& g : c.gear)
                        if (g.shortAddress == address)
                            found = g;
        });
        return found;
    }

};

TEST_F(DaliInputsWalkTest, KeySensorAndSceneLevels)
{
    StartDemo();
    ASSERT_TRUE(QDir::setCurrent(folder_));
    qputenv(TEST_LOGIN_VARIABLE, "admin:vurlo");
    ASSERT_EQ(theApp.StartUp(), StartResult::Continue);
    ASSERT_NE(Pane(), nullptr);
    ASSERT_TRUE(WaitFor([] { return LinkSocket().IsOpen(); }, 10000));

    // The key: read, its target changed to Group 3, saved.
    Select(QStringLiteral("Key 0-1-10#A10"));
    ASSERT_GE(Anchor(0, QStringLiteral("B0M1A10R0")), 0);
    bool keyRan = false;
    testshell::FakeProjectShell shell;
    shell.runSheet = [&](CPropertySheet& sheet) {
        sheet.show();
        auto* key = qobject_cast<CDALIKey*>(sheet.Page(0));
        if (!key)
            return 0;
        keyRan = true;
        key->readButton->click();
        EXPECT_TRUE(WaitFor([] { return OutputHas(QStringLiteral("B0M1A10R0>Read Key1 Variables ... OK.")); }, 20000));
        EXPECT_EQ(key->targetTypeCombo->currentText(), QStringLiteral("Group"));
        // Each combo gets its index and an explicit activated signal, since setCurrentIndex alone
        // does not run the page's handlers.
        key->targetTypeCombo->setCurrentIndex(dali::KEY_TARGET_GROUP);
        emit key->targetTypeCombo->activated(dali::KEY_TARGET_GROUP);
        key->targetNumberCombo->setCurrentIndex(3);
        emit key->targetNumberCombo->activated(3);
        key->saveButton->click();
        EXPECT_TRUE(WaitFor([] { return OutputHas(QStringLiteral("B0M1A10R0>Save Key1 Variables ... OK.")); }, 20000));
        sheet.accept();
        return 1;
    };
    Choose(32844);
    EXPECT_TRUE(keyRan);
    const devsim::GearState keyGear = Gear(10);
    ASSERT_TRUE(keyGear.input);
    // Group 3 is stored as 64 + 3.
    EXPECT_EQ(keyGear.input->keys.at(0).target, 64 + 3);

    // The sensor: read, Model 2 with the fields of its row, saved.
    Select(QStringLiteral("Sensor 0-1-12#A12"));
    ASSERT_GE(Anchor(4, QStringLiteral("AI_DALI_SENSOR")), 0);
    bool ran = false;
    shell.runSheet = [&](CPropertySheet& sheet) {
        sheet.show();
        auto* sensor = qobject_cast<CDALI_Sensor*>(sheet.Page(0));
        auto* scenes = qobject_cast<CDaliPropertyScene*>(sheet.Page(1));
        // Both pages are required; otherwise the callback returns 0 and ran stays false.
        if (!sensor || !scenes)
            return 0;
        ran = true;
        EXPECT_EQ(sheet.Tabs()->tabText(0), QStringLiteral("Parameters"));
        EXPECT_EQ(sheet.Tabs()->tabText(1), QStringLiteral("Scene"));
        sensor->readButton->click();
        EXPECT_TRUE(WaitFor([] { return OutputHas(QStringLiteral("B0M1A12R0>Read the DALI Sensor Variables ...OK.")); },
                            20000));
        // The page must also go idle before its fields are checked.
        EXPECT_TRUE(WaitFor([sensor] { return !sensor->Busy(); }, 20000));
        EXPECT_EQ(sensor->modeCombo->currentText(), QStringLiteral("Model 1"));
        EXPECT_EQ(sensor->luxMaxEdit->text(), QStringLiteral("300"));
        EXPECT_EQ(sensor->addressCombo->currentText(), QStringLiteral("Broadcast"));
        // Under Model 1 the lux maximum cannot be edited.
        EXPECT_FALSE(sensor->luxMaxEdit->isEnabled());

        // Index 1 is Model 2. It enables the lux, trigger, delay and level fields, while the PIR
        // combo stays disabled on Auto.
        sensor->modeCombo->setCurrentIndex(1);
        emit sensor->modeCombo->activated(1);
        EXPECT_TRUE(sensor->luxMinEdit->isEnabled());
        EXPECT_TRUE(sensor->luxMaxEdit->isEnabled());
        EXPECT_TRUE(sensor->triggerEdit->isEnabled());
        EXPECT_FALSE(sensor->pirCombo->isEnabled());
        EXPECT_TRUE(sensor->delay1Edit->isEnabled());
        EXPECT_TRUE(sensor->level2Combo->isEnabled());
        EXPECT_EQ(sensor->luxMinLabel->text(), QStringLiteral("LuxMin:"));
        EXPECT_EQ(sensor->pirCombo->currentText(), QStringLiteral("Auto"));
        sensor->luxMaxEdit->setText(QStringLiteral("800"));
        sensor->saveButton->click();
        EXPECT_TRUE(WaitFor([] { return OutputHas(QStringLiteral("B0M1A12R0>Save DALI Sensor Variables...OK.")); },
                            20000));
        EXPECT_TRUE(WaitFor([sensor] { return !sensor->Busy(); }, 20000));

        // The "Scene" page: the levels read, scene 1 changed and saved.
        sheet.Tabs()->setCurrentIndex(1);
        EXPECT_TRUE(scenes->readButton->isEnabled());
        scenes->readButton->click();
        EXPECT_TRUE(WaitFor([] { return OutputHas(QStringLiteral("B0M1A12R0>Read Scene ... OK.")); }, 20000));
        EXPECT_EQ(scenes->SceneList(0)->currentIndex(), 254);
        EXPECT_EQ(scenes->SceneList(1)->currentIndex(), 200);
        // Only the index is changed here, with no activated signal; the save that follows is
        // expected to store it.
        scenes->SceneList(1)->setCurrentIndex(180);
        scenes->saveButton->click();
        EXPECT_TRUE(WaitFor([] { return OutputHas(QStringLiteral("B0M1A12R0>Save Scene ... OK.")); }, 20000));
        sheet.accept();
        return 1;
    };
    Choose(32844);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(Pane()->openPages.AllNull());
    const devsim::GearState sensorGear = Gear(12);
    ASSERT_TRUE(sensorGear.input);
    // Mode 1 is combo index 1, Model 2.
    EXPECT_EQ(sensorGear.input->sensor.mode, 1);
    EXPECT_EQ(sensorGear.input->sensor.luxMax, 800);
    EXPECT_EQ(sensorGear.input->sensor.pirLevel, 117);
    // Scene 1's level is expected at register 14 and scene 0's at register 12.
    EXPECT_EQ(sensorGear.Register(12 + 2), 180);
    EXPECT_EQ(sensorGear.Register(12), 254);
}

} // namespace
