// The output control panels as a new user meets them on the demo installation: the
// administrator adds B0M0's colour-temperature lamp, its RGBW lamp and a plain lamp to a node,
// opens the colour lamp's panel with "Control...", drags its slider and sees the list follow,
// sets 4000K through TC and its preset (Check then reads Tc:4000K back), sets red through
// RGB/W on the RGBW lamp's panel, opens a third panel and closes all three with "Close Control
// Dialog".
#include "app/LightingApp.h"
#include "app/commands/TestSeam.h"
#include "app/mainframe/MainFrame.h"
#include "app/output/OutputWnd.h"
#include "common/controls/XListctrl.h"
#include "common/db/Database.h"
#include "common/output/XListBox.h"
#include "dali/ColorPickerDlg.h"
#include "dali/DT8Tc.h"
#include "dali/SlaveSliderPanel.h"
#include "link/DeviceLink.h"
#include "link/core/DaliRegisters.h"
#include "link/model/DeviceModel.h"
#include "project/AddResouce.h"
#include "project/FromViewList.h"
#include "project/PorjectView.h"
#include "project/ProjectWindowsOpen.h"
#include "project/ResourceListLogic.h"
#include "tools/devsim/Installation.h"
#include "tools/devsim/Scenario.h"
#include "tools/devsim/Simulator.h"

#include "DemoFixture.h"

#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using namespace e2e;

class ColourPanelsWalk : public DemoFixture {
protected:
    // Destroys the add-resource dialog if a fatal assertion ended the walk before it is reset at
    // 164, so the dialog does not outlive the walk.
    void BeforeDemoCleanUp() override { dialog_.reset(); }

    // Without the scenario's reports; the colour lamp starts at 370 mirek (2702K), so that
    // 4000K read back is the walk's own write.
    void StartDemo()
    {
        // Edits the scenario before the simulator starts. Every report is dropped. Of all
        // gateways, controllers and gear, only the gear at bus 0, controller 0, short address 2
        // (the B0M0A2 lamp) gets its colour register set.
        DemoFixture::StartDemo([](devsim::Scenario& s) {
            s.reports.clear();
            for (devsim::GatewaySpec& gw : s.gateways)
                for (devsim::ControllerSpec& c : gw.controllers)
                    for (devsim::GearSpec& g : c.gear)
                        if (gw.bus == 0 && c.address == 0 && g.shortAddress == 2)
                            g.registers[dali::REG_COLOUR_VALUE] = 370;
        });
    }

    // A fatal ASSERT in this void helper only returns from the helper, so each call site wraps it
    // in ASSERT_NO_FATAL_FAILURE to stop the walk as well.
    void Add(const QString& device, const QString& resId)
    {
        const auto items = dialog_->tree->findItems(device, Qt::MatchExactly | Qt::MatchRecursive);
        // The device name must match exactly one tree item, anywhere in the tree; none or
        // duplicates fail here.
        ASSERT_EQ(items.size(), 1) << device.toStdString();
        dialog_->tree->setCurrentItem(items.first());
        // If the resource id appears on several rows, the last one wins; -1 means it was not
        // listed for the chosen device.
        int row = -1;
        for (int r = 0; r < dialog_->list->GetItemCount(); ++r)
            if (dialog_->list->GetItemText(r, 0) == resId)
                row = r;
        ASSERT_GE(row, 0) << resId.toStdString();
        dialog_->list->SetSelectionMark(row);
        dialog_->list->selectRow(row);
        // The row click comes before Add, as a user would click, so OnAddResource acts on the row
        // just marked.
        dialog_->OnResourceClick();
        dialog_->OnAddResource();
    }

    // Returns the first row whose COL_RES_ID cell equals resId, or -1 when none does.
    static int RowOf(const CFromViewList& list, const QString& resId)
    {
        for (int row = 0; row < list.list->GetItemCount(); ++row)
            if (list.list->GetItemText(row, COL_RES_ID) == resId)
                return row;
        return -1;
    }

    // "Control..." on the row; the panel the model then records for the lamp.
    static CDaliSlaveSliderCon* Control(CFromViewList& list, const QString& resId, std::uint8_t gear)
    {
        const int row = RowOf(list, resId);
        if (row < 0)
            return nullptr;
        // Clearing first leaves only this row selected when OnControl runs, whatever an earlier
        // call selected.
        list.list->clearSelection();
        list.list->selectRow(row);
        list.list->SetSelectionMark(row);
        list.OnControl();
        // The gear argument indexes the slaves of bus 0, master 0 directly. The result is null
        // when the model holds no window for that lamp's first resource, or when the window is not
        // a slider panel.
        return qobject_cast<CDaliSlaveSliderCon*>(g_deviceModel.buses[0].masters[0].slaves[gear].resources[0].controlWindow);
    }

    static QStringList Lines()
    {
        // Takes a fresh snapshot of every line in the main frame's output list on each call.
        QStringList lines;
        CXListBox* output = g_mainFrame->outputWnd->outputList;
        for (int i = 0; i < output->GetCount(); ++i)
            lines << output->GetLineText(i);
        return lines;
    }
    static bool HasLine(const QString& part, const QString& end)
    {
        // A line matches when it holds the command text anywhere and ends with the result, for
        // example a "... 4000K ..." line ending in "OK.".
        for (const QString& l : Lines())
            if (l.contains(part) && l.endsWith(end))
                return true;
        return false;
    }

    int Level(std::uint8_t gear)
    {
        // -1 means no gear with that short address on gateway 0, controller 0.
        int level = -1;
        // The level is copied out inside the callback, so nothing from the installation is kept
        // once WithInstallation returns.
        simulator_->WithInstallation([&](devsim::Installation& in) {
            for (const devsim::GearState& g : in.Gateways()[0].controllers[0].gear)
                if (g.shortAddress == gear)
                    level = g.level;
        });
        return level;
    }

    std::uint16_t Register(std::uint8_t gear, std::uint8_t reg)
    {
        // Returns 0 when no gear has that short address.
        std::uint16_t value = 0;
        simulator_->WithInstallation([&](devsim::Installation& in) {
            for (const devsim::GearState& g : in.Gateways()[0].controllers[0].gear)
                if (g.shortAddress == gear)
                    value = g.Register(reg);
        });
        return value;
    }

    // Owned here; non-null only between its creation at 157 and its reset at 164, or until
    // BeforeDemoCleanUp.
    std::unique_ptr<CAddResouce> dialog_;
};

TEST_F(ColourPanelsWalk, DimSetColoursAndCloseAllPanels)
{
    StartDemo();
    ASSERT_TRUE(QDir::setCurrent(folder_));
    qputenv(TEST_LOGIN_VARIABLE, "admin:vurlo");
    // The login variable is set before StartUp, which then continues with administrator rights
    // (userRights 0).
    ASSERT_EQ(theApp.StartUp(), StartResult::Continue);
    ASSERT_EQ(theApp.userRights, 0);
    // Confirms the scenario edit reached the simulator before the walk writes anything.
    ASSERT_EQ(Register(2, dali::REG_COLOUR_VALUE), 370);

    // Node 20 is written straight into the project database, so SetNode(20) has a node to show.
    ASSERT_TRUE(g_connection.Execute(
        QStringLiteral("INSERT INTO ProjectNodeTab (NodeId,NodeName,NodeMainId) VALUES ('20','Room 2','0')")));
    theApp.OnProjectViewOpen();
    CPorjectView* view = ProjectWindowsOpen().projectView;
    ASSERT_NE(view, nullptr);
    view->SetNode(20);
    CFromViewList& list = *view->outputList;
    // The request names node "20", the one just inserted, and must be set before the dialog is
    // constructed.
    g_addResourceRequest = {QStringLiteral("20"), 338};
    dialog_ = std::make_unique<CAddResouce>();
    dialog_->show();
    ASSERT_TRUE(dialog_->isVisible());
    // The dialog fills its device tree after it is shown, so the walk waits up to 5 s for the root
    // item.
    ASSERT_TRUE(WaitFor([&] { return dialog_->rootItem != nullptr; }, 5000));
    ASSERT_NO_FATAL_FAILURE(Add(QStringLiteral("Light 0-0-2#A2"), QStringLiteral("B0M0A2R0")));
    ASSERT_NO_FATAL_FAILURE(Add(QStringLiteral("Light 0-0-3#A3"), QStringLiteral("B0M0A3R0")));
    ASSERT_NO_FATAL_FAILURE(Add(QStringLiteral("Light 0-0-0#A0"), QStringLiteral("B0M0A0R0")));
    // Closing the dialog leaves the three added rows in the node's output list.
    dialog_.reset();
    ASSERT_EQ(list.list->GetItemCount(), 3);
    // The panels send commands over the link, so the port must be open first.
    ASSERT_TRUE(WaitFor([] { return Link().PortOpen(); }, 15000));

    // The colour lamp's panel: the slider dragged to 37 % and released sends arc 217, and the
    // list follows.
    QPointer<CDaliSlaveSliderCon> tcPanel = Control(list, QStringLiteral("B0M0A2R0"), 2);
    // A QPointer turns null when its panel is deleted, which the close-all checks at the end rely
    // on.
    ASSERT_FALSE(tcPanel.isNull());
    EXPECT_TRUE(tcPanel->isVisible());
    EXPECT_EQ(tcPanel->ResId(), QStringLiteral("B0M0A2R0"));
    // A second "Control..." minimises the same panel, a third shows it again.
    EXPECT_EQ(Control(list, QStringLiteral("B0M0A2R0"), 2), tcPanel.data());
    EXPECT_FALSE(tcPanel->isVisible());
    EXPECT_EQ(Control(list, QStringLiteral("B0M0A2R0"), 2), tcPanel.data());
    EXPECT_TRUE(tcPanel->isVisible());
    QSlider* slider = tcPanel->Slider();
    // The position is moved while the slider is held down and then released, in a user's order;
    // the checks below expect the value only after the release.
    slider->setSliderDown(true);
    slider->setSliderPosition(37);
    slider->setSliderDown(false);
    const int tcRow = RowOf(list, QStringLiteral("B0M0A2R0"));
    EXPECT_TRUE(WaitFor([&] { return list.list->GetItemText(tcRow, COL_VALUE_NUM).startsWith(QLatin1String("Arc:217")); },
                        10000))
        << list.list->GetItemText(tcRow, COL_VALUE_NUM).toStdString();
    // Checks the bus as well as the list: the simulated lamp's level must reach 217 too.
    EXPECT_TRUE(WaitFor([&] { return Level(2) == 217; }, 10000)) << Level(2);

    // TC and its 4000K preset.
    tcPanel->findChild<QPushButton*>(QStringLiteral("button1071"))->click();
    // The TC button opens the colour-temperature dialog, which the panel then exposes.
    QPointer<CDT8Tc> tc = tcPanel->TcDialog();
    ASSERT_FALSE(tc.isNull());
    EXPECT_TRUE(tc->isVisible());
    tc->PresetButton(4)->click();
    EXPECT_TRUE(WaitFor([] { return HasLine(QStringLiteral("B0M0A2R0 Dimming colour temperature Tc to 4000K ..."),
                                            QStringLiteral("OK.")); }, 15000))
        << Lines().join('\n').toStdString();
    // 4000K is 1,000,000 / 4000 = 250 mirek, replacing the 370 mirek (about 2702K) set at
    // start-up.
    EXPECT_EQ(Register(2, dali::REG_COLOUR_VALUE), 250);

    // Check reads the colour back.
    list.list->clearSelection();
    list.list->selectRow(tcRow);
    list.OnCheck();
    EXPECT_TRUE(WaitFor([] { return HasLine(QStringLiteral("B0M0A2R0>Read recource colour... OK."),
                                            QStringLiteral("Resource colour=TC:4000K")); }, 15000))
        << Lines().join('\n').toStdString();
    // Check runs on a worker; the walk waits for it to go idle before opening the next panel.
    ASSERT_TRUE(WaitFor([&] { return !list.checkWorker.IsActive(); }, 15000));

    // The RGBW lamp's panel: RGB/W and the red preset.
    QPointer<CDaliSlaveSliderCon> rgbwPanel = Control(list, QStringLiteral("B0M0A3R0"), 3);
    ASSERT_FALSE(rgbwPanel.isNull());
    // A different lamp gets its own panel.
    EXPECT_NE(rgbwPanel.data(), tcPanel.data());
    rgbwPanel->findChild<QPushButton*>(QStringLiteral("button1070"))->click();
    QPointer<CColorPickerDlg> rgbw = rgbwPanel->ColourDialog();
    ASSERT_FALSE(rgbw.isNull());
    // Preset 0 sends 254,0,0,0, the red the output line names.
    rgbw->PresetButton(0)->click();
    EXPECT_TRUE(WaitFor([] { return HasLine(QStringLiteral("B0M0A3R0 Dimming colour to 254,0,0,0"),
                                            QStringLiteral("OK.")); }, 15000))
        << Lines().join('\n').toStdString();
    EXPECT_EQ(Register(3, dali::REG_COLOUR_TYPE), 0x80);
    // The first channel lands at REG_COLOUR_VALUE as 254; the next one, two registers on, stays 0.
    EXPECT_EQ(Register(3, dali::REG_COLOUR_VALUE), 254);
    EXPECT_EQ(Register(3, dali::REG_COLOUR_VALUE + 2), 0);

    // A third panel, then "Close Control Dialog" closes all three with their colour dialogs.
    QPointer<CDaliSlaveSliderCon> lampPanel = Control(list, QStringLiteral("B0M0A0R0"), 0);
    ASSERT_FALSE(lampPanel.isNull());
    int used = 0;
    // Each open panel holds one slot, so three panels use three slots.
    for (const PanelSlot& s : g_panelSlots)
        used += s.used ? 1 : 0;
    EXPECT_EQ(used, 3);
    theApp.OnCloseControlDialogs();
    // Runs deletions queued with deleteLater now, so the QPointers below are null if the panels
    // were deleted that way.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tcPanel.isNull());
    EXPECT_TRUE(rgbwPanel.isNull());
    EXPECT_TRUE(lampPanel.isNull());
    EXPECT_TRUE(tc.isNull());
    EXPECT_TRUE(rgbw.isNull());
    // Closing must also clear each lamp's controlWindow in the model, not only delete the widgets.
    for (std::uint8_t gear : {0, 2, 3})
        EXPECT_EQ(g_deviceModel.buses[0].masters[0].slaves[gear].resources[0].controlWindow, nullptr) << int(gear);
    used = 0;
    // Every slot is released once all panels are closed.
    for (const PanelSlot& s : g_panelSlots)
        used += s.used ? 1 : 0;
    EXPECT_EQ(used, 0);
}

} // namespace
