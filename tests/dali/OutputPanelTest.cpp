// The output control panel against a recording link: the level paths, the DALI commands and
// their targets, scenes, the rights of the scene menu, bus-controller resources, closing
// (one panel and all of them) and the colour dialogs it owns.
#include "support/FakeDaliShell.h"
#include "dali/SceneControl.h"
#include "dali/SlaveSliderPanel.h"
#include "link/Purposes.h"
#include "link/core/Commands.h"
#include "link/core/Levels.h"
#include "link/model/DeviceModel.h"
#include "support/FakeLink.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSlider>

#include <array>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// No live link here: each test builds a testlink::FakeLink whose Sent() lists the panel's
// requests, while the shell hooks record list updates, freed slots and picker purposes.
class OutputPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        daliShell_.outputListExists = [] { return true; };
        daliShell_.updateResourceValue = [this](int b, int m, int s, int r, int v) {
            updates_.push_back({b, m, s, r, v});
        };
        daliShell_.isAdministrator = [this] { return admin_; };
        daliShell_.checkAdministrator = [this] { return admin_; };
        daliShell_.freePanelSlot = [this](int slot) { freed_.push_back(slot); };
        savedPicker_ = PanelScenePicker();
        // The picker records each purpose it is asked for and answers with answer_; an empty
        // answer makes the panel send nothing, as the third store call in the scenes test shows.
        PanelScenePicker() = [this](const QString&, int purpose) {
            purposes_.push_back(purpose);
            return answer_;
        };
        ResetDeviceModelState();
    }
    void TearDown() override
    {
        CloseAllOutputPanels();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PanelScenePicker() = savedPicker_;
        ResetDeviceModelState();
    }
    // A panel has three possible homes: a gear below 64 is a slave's resource, otherwise a master
    // of 0–31 means a controller's resource, and any higher master the bus's own resource. For
    // example, Open(0, 40, 255, 3, 1) gives the title "B0R3".
    static CDaliSlaveSliderCon* Open(std::uint8_t bus, std::uint8_t master, std::uint8_t gear, std::uint8_t resource,
                                     std::uint8_t level)
    {
        auto* p = new CDaliSlaveSliderCon(OutputPanelTarget{bus, master, gear, resource, level});
        ResourceState* r = gear < 64 ? &g_deviceModel.buses[bus].masters[master].slaves[gear].resources[resource]
                           : master <= 31 ? &g_deviceModel.buses[bus].masters[master].resources[resource]
                                          : &g_deviceModel.buses[bus].resources[resource];
        r->controlWindow = p;
        p->ToggleMinimized();
        return p;
    }
    // Buttons are found by the object name "button<id>", so 1065 becomes "button1065".
    static void Click(CDaliSlaveSliderCon* p, int id)
    {
        p->findChild<QPushButton*>(QStringLiteral("button%1").arg(id))->click();
    }

    using Update = std::array<int, 5>;
    std::vector<Update> updates_;
    std::vector<int> freed_;
    std::vector<int> purposes_;
    QString answer_;
    bool admin_ = true;
    testshell::FakeDaliShell daliShell_;
    std::function<QString(const QString&, int)> savedPicker_;
};

TEST_F(OutputPanelTest, OpensWithTheResourcesLevelAndIdentity)
{
    // 0x1C8 is stored, yet the list selects 0xC8 = 200, so only the low eight bits choose the
    // entry.
    g_deviceModel.buses[0].masters[1].slaves[7].resources[0].level.store(0x1C8);
    CDaliSlaveSliderCon* p = Open(0, 1, 7, 0, 3);
    EXPECT_EQ(p->windowTitle(), QStringLiteral("B0M1A7R0"));
    // The list has 255 entries, 0 to 254: entry 0 reads "OFF" and each other entry carries its
    // percentage.
    EXPECT_EQ(p->LevelList()->count(), 255);
    EXPECT_EQ(p->LevelList()->currentIndex(), 0xC8);
    EXPECT_EQ(p->LevelList()->itemText(1), QStringLiteral("1 (0.100%)"));
    EXPECT_EQ(p->LevelList()->itemText(254), QStringLiteral("254 (100.000%)"));
    EXPECT_EQ(p->LevelList()->itemText(0), QStringLiteral("0 (OFF)"));
    EXPECT_TRUE(p->isVisible());
    CDaliSlaveSliderCon* controller = Open(0, 1, 255, 5, 2);
    EXPECT_EQ(controller->windowTitle(), QStringLiteral("B0M1R5"));
    EXPECT_EQ(controller->LevelList()->currentIndex(), 254) << "a controller's resource starts at 254";
    CDaliSlaveSliderCon* bus = Open(0, 40, 255, 3, 1);
    EXPECT_EQ(bus->windowTitle(), QStringLiteral("B0R3"));
}

TEST_F(OutputPanelTest, LevelPathsAndTheListUpdate)
{
    // The panel's requests appear in link.Sent(), which each block below clears before it acts.
    testlink::FakeLink link;
    CDaliSlaveSliderCon* p = Open(0, 1, 7, 0, 3);
    p->OnSliderMoving(37);
    EXPECT_EQ(p->LevelList()->currentIndex(), 217);
    EXPECT_TRUE(link.Sent().empty()) << "moving only moves the list";
    p->OnSliderMoved(37);
    ASSERT_EQ(link.Sent().size(), 1u);
    const auto s = link.Sent()[0];
    EXPECT_EQ(s.command, CMD_OUTPUT_CONTROL);
    EXPECT_EQ(s.requestKind, OUTPUT_PANEL_KIND);
    EXPECT_EQ(s.purpose, PURPOSE_OUTPUT_PANEL);
    // Byte 0 is the gear (7), byte 2 is 255 for a plain level and byte 4 is the level 217; a scene
    // instead puts 1 in byte 2 and the scene number in byte 4, as checked below.
    EXPECT_EQ(s.data, (Bytes{7, 0, 255, 0, 217, 0}));
    EXPECT_EQ(s.log, "B0M1A7R0 > Set output 217 ...");
    EXPECT_GT(s.timeoutMs, 0);
    EXPECT_EQ(updates_, (std::vector<Update>{{0, 1, 7, 0, 217}}));

    link.ClearSent();
    p->LevelList()->setCurrentIndex(0);
    p->OnSpin(1);
    p->LevelList()->setCurrentIndex(254);
    // OnSpin(1) at index 0 and OnSpin(-1) at index 254 each resend the level the list already
    // shows.
    p->OnSpin(-1);
    ASSERT_EQ(link.Sent().size(), 2u);
    EXPECT_EQ(link.Sent()[0].data[4], 0) << "at either end the level is sent again";
    EXPECT_EQ(link.Sent()[1].data[4], 254);

    link.ClearSent();
    Click(p, 1021);
    // 1021 sends 229 and 1002 sends 0; the slider follows the last level sent.
    Click(p, 1002);
    ASSERT_EQ(link.Sent().size(), 2u);
    EXPECT_EQ(link.Sent()[0].data[4], 229);
    EXPECT_EQ(link.Sent()[1].data[4], 0);
    EXPECT_EQ(p->Slider()->value(), 0);

    updates_.clear();
    // Button 1001 recalls scene 1 as {7, 0, 1, 0, 1, 0}, and updates_ stays empty.
    Click(p, 1000 + 1);  // scene 1
    EXPECT_EQ(link.Sent().back().data, (Bytes{7, 0, 1, 0, 1, 0}));
    EXPECT_TRUE(updates_.empty()) << "a scene does not update the list";
}

TEST_F(OutputPanelTest, DaliCommandTargets)
{
    // type is written to master 1, resource is the panel's resource, and target is the expected
    // first data byte; 0xB2 with resource 5 sends nothing.
    struct Case {
        std::uint8_t type, resource;
        int target;  // -1: nothing
    };
    const Case cases[] = {{0xB1, 5, 66}, {0xB2, 5, -1}, {0xA1, 20, 80}};
    for (const Case& c : cases) {
        // Model and link are fresh for each case, so no earlier case's type or requests carry
        // over; reject() closes the case's panel.
        ResetDeviceModelState();
        testlink::FakeLink link;
        g_deviceModel.buses[0].masters[1].deviceType = c.type;
        CDaliSlaveSliderCon* p = Open(0, 1, 255, c.resource, 2);
        Click(p, 1065);
        if (c.target < 0) {
            EXPECT_TRUE(link.Sent().empty());
        } else {
            ASSERT_EQ(link.Sent().size(), 1u);
            EXPECT_EQ(link.Sent()[0].command, CMD_DALI_COMMAND);
            EXPECT_EQ(link.Sent()[0].data, (Bytes{std::uint8_t(c.target), 0, 0, 5}));
            EXPECT_NE(link.Sent()[0].log.find("> Max. ... "), std::string::npos);
        }
        p->reject();
    }
}

TEST_F(OutputPanelTest, AControllersResourceCarries255)
{
    testlink::FakeLink link;
    g_deviceModel.buses[0].masters[1].deviceType = 0xA1;
    CDaliSlaveSliderCon* p = Open(0, 1, 255, 5, 2);
    // For a controller's resource, byte 0 is 255 and byte 1 the resource number (5), in front of
    // the same level or scene fields a gear uses: 100 as a level, 15 as a scene.
    p->OnLevelSelChange(100);
    Click(p, 1018);  // scene 15
    ASSERT_EQ(link.Sent().size(), 2u);
    EXPECT_EQ(link.Sent()[0].data, (Bytes{255, 5, 255, 0, 100, 0}));
    EXPECT_EQ(link.Sent()[1].data, (Bytes{255, 5, 1, 0, 15, 0}));
}

TEST_F(OutputPanelTest, StoreAndDeleteScenesAndTheirRights)
{
    testlink::FakeLink link;
    CDaliSlaveSliderCon* p = Open(0, 1, 7, 0, 3);
    answer_ = QStringLiteral("15");
    // Delete asks the picker, gets "15" and sends {7, 42, 1, 0}; store gets "3" and sends {7, 4,
    // 0, 3}; the store with an empty answer still asks but sends nothing, so there are three
    // purposes and two requests.
    p->OnDeleteScene();
    answer_ = QStringLiteral("3");
    p->OnStoreScene();
    answer_.clear();
    p->OnStoreScene();
    ASSERT_EQ(link.Sent().size(), 2u);
    EXPECT_EQ(link.Sent()[0].data, (Bytes{7, 42, 1, 0}));
    EXPECT_EQ(link.Sent()[1].data, (Bytes{7, 4, 0, 3}));
    EXPECT_EQ(purposes_, (std::vector<int>{SCENE_PURPOSE_DELETE, SCENE_PURPOSE_STORE, SCENE_PURPOSE_STORE}));

    // The context menu is built only once MenuCheck is ticked, and its first action stays
    // disabled.
    EXPECT_EQ(p->BuildContextMenu(), nullptr) << "no menu until the box is ticked";
    p->MenuCheck()->setChecked(true);
    QMenu* menu = p->BuildContextMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->actions().at(0)->isEnabled()) << "Edit Scene Name is always disabled";

    // Without administrator rights the new panel's menu box is disabled, and store and delete stop
    // before the picker is even asked, while button 1066 still sends.
    admin_ = false;
    CDaliSlaveSliderCon* operatorPanel = Open(0, 1, 8, 0, 3);
    EXPECT_FALSE(operatorPanel->MenuCheck()->isEnabled());
    link.ClearSent();
    answer_ = QStringLiteral("3");
    purposes_.clear();
    operatorPanel->OnStoreScene();
    operatorPanel->OnDeleteScene();
    EXPECT_TRUE(link.Sent().empty()) << "an operator's direct store is refused";
    EXPECT_TRUE(purposes_.empty());
    Click(operatorPanel, 1066);
    EXPECT_EQ(link.Sent().size(), 1u) << "DALI commands stay open to everyone";
}

TEST_F(OutputPanelTest, ABusControllersResourceAwaitsNoReply)
{
    testlink::FakeLink link;
    // The type is set on the bus, not on a master, and master 40 selects the bus's own resource.
    // Its requests go out with timeout 0, so their logs end in "Sent." or "Send OK." instead of
    // waiting for a reply, and no colour dialog opens.
    g_deviceModel.buses[0].deviceType = 0xA1;
    CDaliSlaveSliderCon* p = Open(0, 40, 255, 5, 1);
    Click(p, 1053);
    Click(p, 1066);
    ASSERT_EQ(link.Sent().size(), 2u);
    EXPECT_EQ(link.Sent()[0].timeoutMs, 0);
    EXPECT_EQ(link.Sent()[0].log, "B0R5 > Set output 254 ... Sent.");
    EXPECT_EQ(link.Sent()[1].timeoutMs, 0);
    EXPECT_NE(link.Sent()[1].log.find(" Send OK."), std::string::npos);
    p->OnTcButton();
    p->OnRgbwButton();
    EXPECT_EQ(p->TcDialog(), nullptr) << "no colour dialogs for a bus controller's resource";
    EXPECT_EQ(p->ColourDialog(), nullptr);
}

TEST_F(OutputPanelTest, ClosingWithBothColourDialogsOpenHandsNothingBack)
{
    testlink::FakeLink link;
    g_deviceModel.buses[0].masters[1].deviceType = 0xA1;
    ResourceState& r = g_deviceModel.buses[0].masters[1].slaves[7].resources[0];
    // The model's level, colour temperature and red are set so the dialogs' parameters can be
    // traced: red 200 is handed out as ArcLevelToLinear(200), and the temperature as mirek 250.
    r.level.store(200);
    r.colourTemperature.store(250);
    r.red.store(200);
    CDaliSlaveSliderCon* p = Open(0, 1, 7, 0, 3);
    p->SetPanelSlot(4);
    p->OnTcButton();
    p->OnRgbwButton();
    QPointer<CDT8Tc> tc = p->TcDialog();
    QPointer<CColorPickerDlg> rgbw = p->ColourDialog();
    ASSERT_TRUE(tc && rgbw);
    EXPECT_EQ(tc->windowTitle(), QStringLiteral("B0M1A7R0-DT8 TC -"));
    EXPECT_EQ(g_rgbwDialogParams.red, ArcLevelToLinear(200)) << "each channel from its own field";
    EXPECT_EQ(g_tcDialogParams.mirek, 250u);
    p->OnTcButton();
    EXPECT_EQ(p->TcDialog(), tc.data()) << "no second dialog while one is open";
    // Both shared parameter sets are overwritten with 1 before closing; they still read 1
    // afterwards, so closing the panel writes nothing back into them.
    g_tcDialogParams.mirek = 1;
    g_rgbwDialogParams.red = 1;
    QPointer<CDaliSlaveSliderCon> guard(p);
    p->reject();
    // Deferred deletes are flushed so the QPointer checks can tell whether the panel and both
    // dialogs are gone; the model pointer and slot 4 are checked after that.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(tc.isNull());
    EXPECT_TRUE(rgbw.isNull());
    EXPECT_EQ(g_tcDialogParams.mirek, 1u) << "nothing handed back";
    EXPECT_EQ(g_rgbwDialogParams.red, 1);
    EXPECT_EQ(r.controlWindow, nullptr);
    EXPECT_EQ(freed_, std::vector<int>{4});
}

TEST_F(OutputPanelTest, TheTcDialogsBrightnessGoesThroughThePanel)
{
    testlink::FakeLink link;
    CDaliSlaveSliderCon* p = Open(0, 1, 7, 0, 3);
    p->OnTcButton();
    ASSERT_TRUE(p->TcDialog());
    // Moving the dialog's level to 50 % and releasing sends one panel request carrying
    // g_percentToArc[50], and the panel's slider moves to 50.
    p->TcDialog()->OnLevelMoving(50);
    p->TcDialog()->OnLevelMoved();
    ASSERT_EQ(link.Sent().size(), 1u);
    EXPECT_EQ(link.Sent()[0].data, (Bytes{7, 0, 255, 0, g_percentToArc[50], 0}));
    EXPECT_EQ(p->Slider()->value(), 50);
    // Closing the dialog itself clears the pointer the panel holds.
    p->TcDialog()->close();
    EXPECT_EQ(p->TcDialog(), nullptr) << "the dialog's end clears the panel's pointer";
}

TEST_F(OutputPanelTest, CloseControlDialogsClosesEveryPanel)
{
    CDaliSlaveSliderCon* gear = Open(0, 1, 7, 0, 3);
    CDaliSlaveSliderCon* controller = Open(1, 2, 255, 32, 2);
    CDaliSlaveSliderCon* bus = Open(2, 40, 255, 15, 1);
    gear->SetPanelSlot(0);
    controller->SetPanelSlot(1);
    bus->SetPanelSlot(2);
    QPointer<CDaliSlaveSliderCon> a(gear), b(controller), c(bus);
    // One call closes the gear, controller and bus panels on three different buses; every model
    // pointer is cleared and each slot is freed once.
    CloseAllOutputPanels();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(a.isNull() && b.isNull() && c.isNull());
    EXPECT_EQ(g_deviceModel.buses[0].masters[1].slaves[7].resources[0].controlWindow, nullptr);
    EXPECT_EQ(g_deviceModel.buses[1].masters[2].resources[32].controlWindow, nullptr);
    EXPECT_EQ(g_deviceModel.buses[2].resources[15].controlWindow, nullptr);
    // Sorted so the check does not depend on the order in which the slots were freed.
    std::sort(freed_.begin(), freed_.end());
    EXPECT_EQ(freed_, (std::vector<int>{0, 1, 2}));
}

}  // namespace

// Given the collapsed size its opener takes from the guide, the panel shows its level buttons
// whole, the 25/50/75 % row below the guide too; expanded, the scene group as well.
TEST_F(OutputPanelTest, TheCollapsedPanelShowsEveryLevelButtonWhole)
{
    CDaliSlaveSliderCon* p = Open(0, 1, 7, 0, 3);
    const QRect guide = p->GuideRect();
    // The panel is resized so its bottom-right corner matches the guide's, the collapsed size an
    // opener would give it.
    p->resize(guide.x() + guide.width(), guide.y() + guide.height());
    for (int id : {1002, 1020, 1021, 1022, 1053, 1355}) {
        SCOPED_TRACE(id);
        const auto* b = p->findChild<QPushButton*>(QStringLiteral("button%1").arg(id));
        ASSERT_TRUE(b);
        EXPECT_TRUE(p->rect().contains(b->geometry()));
    }
    // Button 1355 expands the panel, after which the scene group group1356 must also lie inside
    // it.
    Click(p, 1355);
    const QWidget* scenes = p->findChild<QWidget*>(QStringLiteral("group1356"));
    ASSERT_TRUE(scenes);
    EXPECT_TRUE(p->rect().contains(scenes->geometry()));
}
