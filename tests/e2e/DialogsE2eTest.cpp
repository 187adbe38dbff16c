// The dialogs of the program on the demo installation, opened where the user opens them: the
// scene names dialog from the output control pane's menu, every dialog with its set-up run,
// and the main window closed while a dialog, a sheet or a floating control panel is open
// (everything ends, the frame goes and no window is left that would keep the program running).
#include "app/LightingApp.h"
#include "app/commands/AboutDlg.h"
#include "app/commands/ShellHooks.h"
#include "app/importexport/Import.h"
#include "app/users/SetUser.h"
#include "common/frame/CommandIds.h"
#include "dali/ColorPickerDlg.h"
#include "dali/SceneControl.h"
#include "devices/gateway/GatewayView.h"
#include "devices/mastscan/ScanMaster.h"
#include "devices/port/SetUdpPort.h"
#include "devices/slavescan/ScanSlave.h"
#include "devices/wifi/WifiMacControl.h"
#include "link/upgrade/DeviceUpdataDlg.h"
#include "project/AddResouce.h"
#include "project/FromViewList.h"
#include "project/ResourceEdit.h"
#include "timecontrol/SquCtrlSet.h"
#include "timecontrol/SquCtrlView.h"
#include "timecontrol/TimeControlView.h"
#include "timecontrol/TimeDownload.h"
#include "app/commands/TestSeam.h"
#include "app/mainframe/MainFrame.h"
#include "common/controls/MyComboBox.h"
#include "common/controls/PropertySheet.h"
#include "common/controls/SlaveSliderCon.h"
#include "common/db/Database.h"
#include "common/frame/OpenWindows.h"
#include "dali/DT8Tc.h"
#include "dali/DaliControlWnd.h"
#include "dali/DaliShellHooks.h"
#include "dali/DaliSensor.h"
#include "link/Link.h"
#include "link/model/DeviceModel.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "project/EditSenceName.h"
#include "project/FileView.h"
#include "project/LinkView.h"
#include "project/ListLinkDlg.h"
#include "project/PorjectView.h"
#include "project/ProjectShellHooks.h"
#include "timecontrol/AddTime.h"
#include "timecontrol/TimeListTab.h"
#include "timecontrol/TimeShell.h"

#include "PaneWalk.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using namespace e2e;

class DialogWalk : public PaneWalkFixture {
protected:
    // The demo, an administrator logged in, the link up and the device tree filled.
    void Start()
    {
        ASSERT_NO_FATAL_FAILURE(StartDemo([](devsim::Scenario& s) { s.reports.clear(); }));
        ASSERT_NO_FATAL_FAILURE(LogIn());
    }

    // The project node `name` selected in the project tree and shown in the project view; its id.
    static int SelectNode(const QString& name)
    {
        CFileView* pane = ProjectShell().projectTree ? ProjectShell().projectTree() : nullptr;
        if (!pane || !pane->rootItem)
            return 0;
        for (int i = 0; i < pane->rootItem->childCount(); ++i)
            if (pane->rootItem->child(i)->text(0) == name) {
                pane->tree->setCurrentItem(pane->rootItem->child(i));
                const int node = pane->rootItem->child(i)->data(0, CFileView::NodeIdRole).toInt();
                Shell().setProjectNode(node);
                return node;
            }
        return 0;
    }

    static CDaliOutCtrl* OutputPane()
    {
        return g_mainFrame && g_mainFrame->daliControlWnd ? g_mainFrame->daliControlWnd->outCtrl : nullptr;
    }

    // Chooses a command of the output control pane's menu as the user does.
    static void ChooseInOutputPane(int command)
    {
        CDaliOutCtrl* pane = OutputPane();
        ASSERT_NE(pane, nullptr);
        pane->findChild<QCheckBox*>(QStringLiteral("check1038"))->setChecked(true);
        std::unique_ptr<QMenu> menu(pane->BuildContextMenu());
        ASSERT_TRUE(menu);
        for (QAction* action : menu->actions())
            if (action->data().toInt() == command) {
                action->trigger();
                return;
            }
        ADD_FAILURE() << "no command " << command << " in the menu";
    }

    static QString StoredSceneName(int node, int scene)
    {
        db::Recordset rs;
        EXPECT_TRUE(rs.Open(QStringLiteral("SELECT * FROM ProjectNodeTab WHERE NodeId=?"), {QString::number(node)}));
        if (rs.IsEOF())
            return QStringLiteral("<no row>");
        const std::optional<QString> name = rs.GetText(QStringLiteral("NodeSence%1").arg(scene));
        return name ? *name : QStringLiteral("<null>");
    }
};

TEST_F(DialogWalk, SceneNamesFromTheOutputPaneMenuAreShownSavedAndThereAgain)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    g_chineseUi = 0;
    const int node = SelectNode(QStringLiteral("Demo links"));
    ASSERT_GT(node, 0);
    ASSERT_EQ(StoredSceneName(node, 2), QStringLiteral("<null>"));

    bool shown = false;
    platform::QueueDialogAnswer<CEditSenceName>([&](CEditSenceName& d) {
        shown = true;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Edit Sence Name"));
        EXPECT_EQ(d.sceneLabels[0]->text(), QStringLiteral("Scene 0"));
        EXPECT_EQ(d.saveButton->text(), QStringLiteral("Save"));
        EXPECT_EQ(d.nodeId, node);
        for (int n = 0; n < CEditSenceName::SCENE_COUNT; ++n)
            EXPECT_EQ(d.sceneEdits[n]->text(), QStringLiteral("Sence %1").arg(n));
        d.sceneEdits[2]->setText(QStringLiteral("Hall"));
        d.saveButton->click();
        EXPECT_TRUE(d.isVisible()) << "the dialog stays open after a save";
        d.cancelButton->click();
    });
    ASSERT_NO_FATAL_FAILURE(ChooseInOutputPane(ID_EDIT_SCENE_NAME));
    EXPECT_TRUE(shown);
    EXPECT_EQ(StoredSceneName(node, 2), QStringLiteral("Hall"));
    EXPECT_EQ(StoredSceneName(node, 3), QStringLiteral("Sence 3"));
    EXPECT_EQ(OutputPane()->sceneButtons[2]->text(), QStringLiteral("Hall"));

    shown = false;
    platform::QueueDialogAnswer<CEditSenceName>([&](CEditSenceName& d) {
        shown = true;
        EXPECT_EQ(d.sceneEdits[2]->text(), QStringLiteral("Hall"));
        EXPECT_EQ(d.sceneEdits[1]->text(), QStringLiteral("Sence 1"));
        d.cancelButton->click();
    });
    ASSERT_NO_FATAL_FAILURE(ChooseInOutputPane(ID_EDIT_SCENE_NAME));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());
}

// Every dialog of the program opened where the program opens it: a menu command of the frame,
// a pane's command or the wiring's call. Each comes on screen with its set-up run: its caption
// in English (the language of the demo) and its first field loaded.
TEST_F(DialogWalk, EveryDialogOpensWithItsSetUpRun)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    g_chineseUi = 0;
    const int node = SelectNode(QStringLiteral("Demo links"));
    ASSERT_GT(node, 0);
    auto command = [](int id) { return [id] { g_mainFrame->OnCommand(id); }; };
    struct Case {
        const char* className;
        QString caption;  // the caption starts with it
        std::function<void()> open;
        std::function<void(QDialog&)> loaded;
    };
    const QString nodeText = QStringLiteral("Demo links-%1").arg(node);
    const Case cases[] = {
        {"CAboutDlg", QStringLiteral("About"), command(ID_APP_ABOUT),
         [](QDialog& d) { EXPECT_TRUE(static_cast<CAboutDlg&>(d).versionLabel->text().startsWith(QLatin1Char('V'))); }},
        {"CSetUser", QStringLiteral("User"), command(ID_USER),
         [](QDialog& d) { EXPECT_GE(static_cast<CSetUser&>(d).userList->count(), 1); }},
        {"CPropertySheet", QStringLiteral("Properties"), command(ID_PROPERTIES),
         [](QDialog& d) { EXPECT_TRUE(static_cast<CPropertySheet&>(d).Page(0)->Initialised()); }},
        {"CGatewayView", QStringLiteral("Setting Manager"), command(ID_SETTING_MANAGER),
         [](QDialog& d) { EXPECT_GE(static_cast<CGatewayView&>(d).list->GetItemCount(), 2); }},
        {"CScanMaster", QStringLiteral("Scan Master Controller"), command(ID_SCAN_CONTROLLER), {}},
        {"CScanSlave", QStringLiteral("Scan Slave Gear"), command(ID_SCAN_SLAVE),
         [](QDialog& d) { EXPECT_GT(static_cast<CScanSlave&>(d).controllerBox->count(), 0); }},
        {"CSetUdpPort", QStringLiteral("Setting Port"), command(ID_SETTING_PORT),
         [](QDialog& d) { EXPECT_GT(static_cast<CSetUdpPort&>(d).adapterCombo->count(), 0); }},
        {"CWifiMacControl", QStringLiteral("Wifi Management Control"), command(ID_WIFI_MANAGEMENT), {}},
        {"CDeviceUpdataDlg", QStringLiteral("The controller online upgrade"), command(ID_CONTROLLER_UPDATE), {}},
        {"CImport", QStringLiteral("Export project data"), command(ID_EXPORT_PROJECT_DATA), {}},
        {"CEditSenceName", QStringLiteral("Edit Sence Name"), [] { ChooseInOutputPane(ID_EDIT_SCENE_NAME); },
         [](QDialog& d) { EXPECT_EQ(static_cast<CEditSenceName&>(d).sceneEdits[0]->text(), QStringLiteral("Sence 0")); }},
        {"CSceneControl", QStringLiteral("Store the actual level as sence"), [] { ChooseInOutputPane(ID_STORE_SCENE); }, {}},
        {"CListLinkDlg", QStringLiteral("Add Resource Management Information -") + nodeText,
         [] { Windows().projectView->linkView->OnAddLink(); },
         [](QDialog& d) { EXPECT_TRUE(static_cast<CListLinkDlg&>(d).outputRadio->isChecked()); }},
        {"CAddResouce", QStringLiteral("Adding output resources-") + nodeText,
         [] { Windows().projectView->outputList->OnAdd(); }, {}},
        {"CAddTime", QStringLiteral("Add time control information - "), [] { theApp.timeListTab->OnAddEntry(); },
         [](QDialog& d) { EXPECT_TRUE(static_cast<CAddTime&>(d).outputRadio->isChecked()); }},
        {"CDT8Tc", QStringLiteral("DT8 colour temperature control"),
         [] {
             TimeEntryTcCall call;
             TimeShell().RunTcDialog(call);
         },
         {}},
        {"CColorPickerDlg", QStringLiteral("RGBW colour control"),
         [] {
             TimeEntryRgbwCall call;
             TimeShell().RunRgbwDialog(call);
         },
         {}},
        {"CSquCtrlSet", QStringLiteral("Add Controller Sequence"), [] { Windows().sequenceView->OnAddSequence(); },
         [](QDialog& d) { EXPECT_GT(static_cast<CSquCtrlSet&>(d).model->count(), 0); }},
        {"CTimeDownload", QStringLiteral("Time information  send to the device - "),
         [] { CTimeControlView::Current()->OnSendToDevice(); }, {}},
        {"CResourceEdit", QStringLiteral("Edit"),
         [] {
             Select(QStringLiteral("Light 0-0-2#A2"));
             ASSERT_GE(Anchor(0, QStringLiteral("B0M0A2R0")), 0);
             Pane()->OnEdit();
         },
         [](QDialog& d) { EXPECT_FALSE(static_cast<CResourceEdit&>(d).nameEdit->text().isEmpty()); }},
        {"CPropertySheet", QStringLiteral("Resource Parameters - "),
         [] {
             Select(QStringLiteral("Sensor 0-1-12#A12"));
             ASSERT_GE(Anchor(4, QStringLiteral("AI_DALI_SENSOR")), 0);
             Choose(32844);
         },
         [](QDialog& d) { EXPECT_TRUE(static_cast<CPropertySheet&>(d).Page(0)->Initialised()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        bool shown = false;
        platform::QueueDialogAnswer([&](QDialog& d) {
            shown = true;
            EXPECT_STREQ(d.metaObject()->className(), c.className);
            if (auto* own = qobject_cast<platform::Dialog*>(&d))
                EXPECT_TRUE(own->InitDialogRan());
            EXPECT_TRUE(d.windowTitle().startsWith(c.caption)) << d.windowTitle().toStdString();
            if (c.loaded && QLatin1String(d.metaObject()->className()) == QLatin1String(c.className))
                c.loaded(d);
            d.reject();
            if (d.isVisible())
                d.QDialog::done(QDialog::Rejected);
        });
        ASSERT_NO_FATAL_FAILURE(c.open());
        EXPECT_TRUE(shown);
        platform::ClearDialogAnswers();
        platform::TakeShownMessageBoxes();
    }
}

// The main window closed (its exit question answered Yes) while each kind of window is open.
enum class OpenWindow { LinkEditor, ColourTemperature, EntryEditor, SensorSheet, ControlPanels };

class ClosingTheMainWindow : public DialogWalk, public ::testing::WithParamInterface<OpenWindow> {
protected:
    // Opens the window of the case; close() closes the main window while it is open.
    void Open(const std::function<void()>& close)
    {
        auto closeWhenShown = [&close] { platform::QueueDialogAnswer([close](QDialog&) { close(); }); };
        switch (GetParam()) {
        case OpenWindow::LinkEditor: {
            ASSERT_GT(SelectNode(QStringLiteral("Demo links")), 0);
            CPorjectView* view = Windows().projectView;
            ASSERT_NE(view, nullptr);
            closeWhenShown();
            view->linkView->OnAddLink();
            break;
        }
        case OpenWindow::ColourTemperature: {
            TimeEntryTcCall call;
            closeWhenShown();
            EXPECT_FALSE(TimeShell().RunTcDialog(call)) << "nothing handed back";
            break;
        }
        case OpenWindow::EntryEditor:
            ASSERT_NE(theApp.timeListTab, nullptr);
            closeWhenShown();
            theApp.timeListTab->OnAddEntry();
            break;
        case OpenWindow::SensorSheet:
            ASSERT_NO_FATAL_FAILURE(Select(QStringLiteral("Sensor 0-1-12#A12")));
            ASSERT_GE(Anchor(4, QStringLiteral("AI_DALI_SENSOR")), 0);
            platform::QueueDialogAnswer<CPropertySheet>([close](CPropertySheet& sheet) {
                EXPECT_NE(qobject_cast<CDALI_Sensor*>(sheet.Page(0)), nullptr);
                close();
            });
            Choose(32844);
            break;
        case OpenWindow::ControlPanels: {
            // Two of B0M0's lamps: one panel shown, one minimised (its second toggle).
            ASSERT_TRUE(DaliShell().openControlPanel);
            DaliShell().openControlPanel(0, 0, 1, 0, 3);
            DaliShell().openControlPanel(0, 0, 0, 0, 3);
            DaliShell().openControlPanel(0, 0, 0, 0, 3);
            ResourceState& shown = g_deviceModel.buses[0].masters[0].slaves[1].resources[0];
            ResourceState& hidden = g_deviceModel.buses[0].masters[0].slaves[0].resources[0];
            ASSERT_TRUE(shown.controlWindow && hidden.controlWindow);
            EXPECT_TRUE(shown.controlWindow->isVisible());
            EXPECT_FALSE(hidden.controlWindow->isVisible());
            close();
            EXPECT_EQ(shown.controlWindow, nullptr);
            EXPECT_EQ(hidden.controlWindow, nullptr);
            break;
        }
        }
    }
};

TEST_P(ClosingTheMainWindow, EndsItAndLeavesNothingOnScreen)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    QPointer<CMainFrame> frame(g_mainFrame);
    bool closed = false;
    ASSERT_NO_FATAL_FAILURE(Open([&] {
        platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
        closed = frame->close();
    }));
    EXPECT_TRUE(closed);
    EXPECT_EQ(platform::PendingDialogAnswers(), 0) << "the window never came on screen";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame.isNull());
    EXPECT_EQ(g_mainFrame, nullptr);
    // Nothing left on screen: the program's loop ends with its last window.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << w->metaObject()->className() << " \"" << w->windowTitle().toStdString() << "\"";
    for (QWidget* w : QApplication::allWidgets())
        EXPECT_EQ(qobject_cast<CSlaveSliderCon*>(w), nullptr) << "a control panel outlived the frame";
}

std::string KindName(const ::testing::TestParamInfo<OpenWindow>& info)
{
    static const char* const names[] = {"LinkEditor", "ColourTemperatureDialog", "EntryEditor", "SensorSheet",
                                        "ControlPanels"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(EachKind, ClosingTheMainWindow,
                         ::testing::Values(OpenWindow::LinkEditor, OpenWindow::ColourTemperature,
                                           OpenWindow::EntryEditor, OpenWindow::SensorSheet,
                                           OpenWindow::ControlPanels),
                         KindName);

} // namespace
