// The DALI variables of a colour-temperature lamp as a new user meets them on the demo
// installation: "Setting Resource..." on Light 0-0-2, Scene 3 read with its colour, set to
// level 200 with 3000 K through "Get Colour Value", kept when the sheet opens again; on "DT8"
// Tc Coolest read, and set through the converter with 6500 K.
#include "app/LightingApp.h"
#include "app/commands/TestSeam.h"
#include "app/mainframe/MainFrame.h"
#include "app/output/OutputWnd.h"
#include "common/controls/MyEdit.h"
#include "common/controls/PropertySheet.h"
#include "common/controls/ViewTree.h"
#include "common/controls/XListctrl.h"
#include "common/output/XListBox.h"
#include "dali/DT8Tc.h"
#include "dali/GearVariablesRow.h"
#include "dali/ProperSlaveDt8Ver.h"
#include "dali/SettingComVariable.h"
#include "dali/SlaveVerDT8Sence.h"
#include "dali/TcKelvinToMirek.h"
#include "devices/ClassView.h"
#include "link/Link.h"
#include "platform/MessageBox.h"
#include "project/PropertiesWnd.h"
#include "support/FakeProjectShell.h"
#include "tools/devsim/Installation.h"

#include "support/WindowOpeners.h"

#include "DemoFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace e2e;

// Walks a lamp's resource sheets on the demo installation; the helpers reach the main frame's tree
// and properties pane and read gear short address 2 on the simulator's first gateway and
// controller.
class GearVariablesWalk : public DemoFixture {
protected:
    // Both return null until StartUp has made the main frame, so the helpers below are used only
    // after it.
    static CClassView* Tree() { return g_mainFrame ? g_mainFrame->classView : nullptr; }
    static CPropertiesWnd* Pane() { return g_mainFrame ? g_mainFrame->propertiesWnd : nullptr; }

    // Exactly one item anywhere in the tree must carry the text; processing events afterwards lets
    // the selection reach the properties pane before the caller reads it.
    static void Select(const QString& text)
    {
        const auto items = Tree()->tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        Tree()->tree->setCurrentItem(items.first());
        QCoreApplication::processEvents();
    }
    // The action is looked up by object name, so the command number must match the one the pane
    // gave its menu entry. Triggering runs the whole sheet before returning, and the menu is
    // deleted only afterwards.
    static void ChooseInPane(int command)
    {
        std::unique_ptr<QMenu> menu(Pane()->MakeContextMenu());
        ASSERT_TRUE(menu);
        QAction* action = menu->findChild<QAction*>(QStringLiteral("resourceCommand%1").arg(command));
        ASSERT_TRUE(action && action->isEnabled());
        action->trigger();
    }
    // A command of a page's "Variable" menu on a row, as the user picks it.
    static void ChooseOnRow(dali::CGearListPage* page, int row, int command)
    {
        openers::ChooseOnPageRow(page, row, command);
    }
    static bool OutputHas(const QString& line)
    {
        CXListBox* output = g_mainFrame->outputWnd->outputList;
        for (int i = 0; i < output->GetCount(); ++i)
            if (output->GetLineText(i).endsWith(line))
                return true;
        return false;
    }
    // Returns 0 both when the gear at short address 2 has no value stored under the selector and
    // when no such gear exists.
    std::uint16_t SimulatorDt8Variable(std::uint16_t selector)
    {
        std::uint16_t value = 0;
        simulator_->WithInstallation([&](devsim::Installation& in) {
            for (const devsim::GearState& g : in.Gateways()[0].controllers[0].gear)
                if (g.shortAddress == 2)
                    value = g.dt8Variables.count(selector) ? g.dt8Variables.at(selector) : 0;
        });
        return value;
    }
    // Returns -1 when no gear has short address 2, so a wrong address cannot pass for a scene
    // level.
    int SimulatorScene(int scene)
    {
        int level = -1;
        simulator_->WithInstallation([&](devsim::Installation& in) {
            for (const devsim::GearState& g : in.Gateways()[0].controllers[0].gear)
                if (g.shortAddress == 2)
                    level = g.scenes[static_cast<std::size_t>(scene)];
        });
        return level;
    }
};

TEST_F(GearVariablesWalk, SceneThreeWithItsColourAndTcCoolestThroughTheConverter)
{
    StartDemo();
    ASSERT_TRUE(QDir::setCurrent(folder_));
    qputenv(TEST_LOGIN_VARIABLE, "admin:vurlo");
    ASSERT_EQ(theApp.StartUp(), StartResult::Continue);
    ASSERT_NE(Pane(), nullptr);
    ASSERT_TRUE(WaitFor([] { return LinkSocket().IsOpen(); }, 10000));

    // Row 0 of the pane must be the colour resource, and its selection mark tells the pane command
    // which resource to open.
    Select(QStringLiteral("Light 0-0-2#A2"));
    CXListctrl* resources = Pane()->resourceList;
    ASSERT_EQ(resources->GetItemText(0, 0), QStringLiteral("B0M0A2R0"));
    ASSERT_EQ(resources->GetItemText(0, 4), QStringLiteral("AO_DALI_COLOUR"));
    resources->SetSelectionMark(0);

    // First sheet: read Scene 3, then set it.
    int sheets = 0;
    // The fake shell hands each sheet to runSheet instead of a modal loop; its return value
    // becomes the sheet's result. Returning 0 when the pages are not the expected types ends the
    // sheet instead of letting the walk run on a wrong page.
    testshell::FakeProjectShell shell;
    shell.runSheet = [&](CPropertySheet& sheet) {
        ++sheets;
        sheet.show();
        auto* general = qobject_cast<CSlaveVerDT8Sence*>(sheet.Page(0));
        EXPECT_NE(qobject_cast<ProperSlaveDt8Ver*>(sheet.Page(1)), nullptr);
        if (!general)
            return 0;
        EXPECT_EQ(sheet.Tabs()->tabText(0), QStringLiteral("General"));
        EXPECT_EQ(sheet.Tabs()->tabText(1), QStringLiteral("DT8"));
        ChooseOnRow(general, 3, dali::ID_VARIABLE_READ);
        EXPECT_TRUE(WaitFor([] { return OutputHas(QStringLiteral(
                                     "B0M0A2R0>Read colour level Scene 3... TC,250(4000K) ...OK.")); },
                            15000));
        EXPECT_EQ(general->List()->GetItemText(3, dali::COL_VALUE), QStringLiteral("180"));
        EXPECT_EQ(general->List()->GetItemText(3, dali::COL_COLOUR), QStringLiteral("TC,250(4000K)"));

        // Setting: "Get Colour Value" picks 3000 K, the value list 200, OK.
        bool picked = false;
        // Queued timers fire inside the modal loop that the next click opens: the outer one once
        // the setting dialog is up, the inner one once the colour dialog opened by "Get Colour
        // Value" is up. Each timer must be queued before the click that blocks.
        QTimer::singleShot(0, [&picked] {
            auto* dialog = qobject_cast<SettingComVariable*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->ColourTypeList()->currentText(), QStringLiteral("TC"));
            QTimer::singleShot(0, [&picked] {
                auto* tc = qobject_cast<CDT8Tc*>(QApplication::activeModalWidget());
                ASSERT_NE(tc, nullptr);
                tc->findChild<QPushButton*>(QStringLiteral("button60503"))->click();  // 3000K
                picked = true;
                tc->close();
            });
            dialog->GetColourButton()->click();
            // The user picks "200 (...)" in the value list.
            dialog->ValueList()->setCurrentIndex(200);
            // setCurrentIndex alone does not emit activated, which Qt sends only for user picks,
            // so it is emitted by hand to run the dialog's pick handler.
            emit dialog->ValueList()->activated(200);
            dialog->OkButton()->click();
        });
        ChooseOnRow(general, 3, dali::ID_VARIABLE_SETTING);
        EXPECT_TRUE(picked);
        EXPECT_TRUE(WaitFor([] { return OutputHas(QStringLiteral(
                                     "B0M0A2R0>Setting resource variables value Scene 3 =200...  ...OK.")); },
                            15000));
        // The 3000 K pick is stored in mirek: 1000000 / 3000 = 333.3, kept as 333, which reads
        // back as 1000000 / 333 ≈ 3003 K.
        EXPECT_TRUE(OutputHas(QStringLiteral("B0M0A2R0>Setting resource variables colour Scene 3 =TC,333...  ...OK.")));
        sheet.accept();
        return 1;
    };
    // The same pane command opens the sheet each time; the shell's current runSheet decides what
    // happens inside it.
    ChooseInPane(32844);
    EXPECT_EQ(sheets, 1);
    // Closing the sheet must clear every page the pane keeps open, or the next command would find
    // stale pages.
    EXPECT_TRUE(Pane()->openPages.AllNull());
    // The scene level is checked in the simulator, not just in the list, so the value really
    // reached the gear.
    EXPECT_EQ(SimulatorScene(3), 200);

    // Second sheet: the values kept; on "DT8" Tc Coolest read and set with 6500 K.
    resources->SetSelectionMark(0);
    // A fresh sheet reads back from storage, so 200 and 333 mirek must reappear without a new
    // read.
    shell.runSheet = [&](CPropertySheet& sheet) {
        ++sheets;
        sheet.show();
        auto* general = qobject_cast<CSlaveVerDT8Sence*>(sheet.Page(0));
        auto* dt8 = qobject_cast<ProperSlaveDt8Ver*>(sheet.Page(1));
        if (!general || !dt8)
            return 0;
        EXPECT_EQ(general->List()->GetItemText(3, dali::COL_VALUE), QStringLiteral("200"));
        EXPECT_EQ(general->List()->GetItemText(3, dali::COL_COLOUR), QStringLiteral("TC,333(3003K)"));
        sheet.Tabs()->setCurrentIndex(1);
        EXPECT_TRUE(dt8->TcBox()->isChecked());
        EXPECT_FALSE(dt8->RgbwBox()->isChecked());
        EXPECT_EQ(dt8->List()->GetItemText(0, dali::COL_VARIABLE), QStringLiteral("Tc Coolest"));
        ChooseOnRow(dt8, 0, dali::ID_VARIABLE_READ);
        EXPECT_TRUE(WaitFor([] { return OutputHas(QStringLiteral(
                                     "B0M0A2R0>Read colour variables Tc Coolest... 166 ...OK.")); },
                            15000));
        EXPECT_EQ(dt8->List()->GetItemText(0, dali::COL_VALUE), QStringLiteral("166"));
        // Queued before the Setting choice, so it runs inside the converter's modal loop.
        QTimer::singleShot(0, [] {
            auto* converter = qobject_cast<TcKelvinToMirek*>(QApplication::activeModalWidget());
            ASSERT_NE(converter, nullptr);
            // 1000000 / 6500 = 153.8; the expected 153 shows the converter drops the fraction
            // rather than rounding, which would give 154.
            converter->KelvinEdit()->setText(QStringLiteral("6500"));
            converter->OkButton()->click();
        });
        ChooseOnRow(dt8, 0, dali::ID_VARIABLE_SETTING);
        EXPECT_TRUE(WaitFor([] { return OutputHas(QStringLiteral(
                                     "B0M0A2R0>Setting resource colour Tc Coolest =153...  ...OK.")); },
                            15000));
        sheet.accept();
        return 1;
    };
    ChooseInPane(32844);
    EXPECT_EQ(sheets, 2);
    // The simulated gear must hold 153 under that selector, proving the frame left the gateway.
    EXPECT_EQ(SimulatorDt8Variable(128), 153);
    // The stored gear variables, keyed by gear id, index and name, must agree with what the sheets
    // showed.
    EXPECT_EQ(dali::GearVariable(QStringLiteral("B0M0A2"), 0, QStringLiteral("Coolest")), 153);
    EXPECT_EQ(dali::GearVariable(QStringLiteral("B0M0A2"), 0, QStringLiteral("Scene3")), 200);
    EXPECT_EQ(dali::GearVariable(QStringLiteral("B0M0A2"), 0, QStringLiteral("Scene3Colour")), 333);

    // Third sheet: "DT8" shows the kept 153.
    resources->SetSelectionMark(0);
    // Only reopens to check that "DT8" loads the kept 153; this sheet is not counted.
    shell.runSheet = [&](CPropertySheet& sheet) {
        sheet.show();
        sheet.Tabs()->setCurrentIndex(1);
        auto* dt8 = qobject_cast<ProperSlaveDt8Ver*>(sheet.Page(1));
        EXPECT_NE(dt8, nullptr);
        if (dt8) {
            EXPECT_EQ(dt8->List()->GetItemText(0, dali::COL_VALUE), QStringLiteral("153"));
        }
        sheet.accept();
        return 1;
    };
    ChooseInPane(32844);
}

} // namespace
