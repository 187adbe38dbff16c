// The dialogs of the program on the demo installation, opened where the user opens them: the
// scene names dialog from the output control pane's menu, every dialog with its set-up run,
// and the main window closed while a dialog, a sheet or a floating control panel is open
// (everything ends, the frame goes and no window is left that would keep the program running).
#include "app/LightingApp.h"
#include "app/commands/AboutDlg.h"
#include "app/importexport/Import.h"
#include "app/users/SetUser.h"
#include "common/frame/CommandIds.h"
#include "dali/ColorPickerDlg.h"
#include "dali/SceneControl.h"
#include "dali/SlaveSliderPanel.h"
#include "devices/gateway/GatewayView.h"
#include "devices/mastscan/ScanMaster.h"
#include "devices/port/SetUdpPort.h"
#include "devices/slavescan/ScanSlave.h"
#include "devices/wifi/WifiMacControl.h"
#include "link/upgrade/DeviceUpdataDlg.h"
#include "project/AddResouce.h"
#include "project/FromViewList.h"
#include "project/ProjectWindowsOpen.h"
#include "project/ResourceEdit.h"
#include "timecontrol/SquCtrlSet.h"
#include "timecontrol/SquCtrlView.h"
#include "timecontrol/TimeControlView.h"
#include "timecontrol/TimeDownload.h"
#include "app/commands/TestSeam.h"
#include "app/mainframe/MainFrame.h"
#include "common/controls/MyComboBox.h"
#include "common/controls/MyEdit.h"
#include "common/controls/PropertySheet.h"
#include "common/controls/SlaveSliderCon.h"
#include "common/db/Database.h"
#include "dali/DT8Tc.h"
#include "dali/DaliControlWnd.h"
#include "dali/DaliShell.h"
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
#include "project/ProjectShell.h"
#include "timecontrol/AddTime.h"
#include "timecontrol/TimeListTab.h"
#include "timecontrol/TimeShell.h"
#include "timecontrol/TimeWindowsOpen.h"

#include "app/users/SerialNumberPassword.h"
#include "app/users/UserLogin.h"
#include "common/print/PreGoto.h"
#include "common/print/PreParent.h"
#include "companion/BrivaneApp.h"
#include "companion/SetupProtocol.h"
#include "companion/UploadDlg.h"
#include "dali/RgbwafControlType.h"
#include "dali/SettingComVariable.h"
#include "dali/TcKelvinToMirek.h"
#include "dali/ValueListDialog.h"
#include "devices/gateway/GatewaySetting.h"
#include "devices/mastscan/AddingMaster.h"
#include "devices/mastscan/MasterChangeID.h"
#include "devices/mastscan/SerialNumbarWrite.h"
#include "devices/slavescan/AddSlave.h"
#include "devices/slavescan/SlaveChangeID.h"
#include "link/testdlg/TestDialog.h"
#include "platform/Language.h"
#include "support/WindowOpeners.h"
#include "tools/devsim/SetupPortSim.h"

#include "PaneWalk.h"
#include "support/BrivaneBeside.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace e2e;

// Starts the demo with an administrator logged in, and gives the tests around it small helpers for
// the project tree, the output control pane and the stored scene names.
class DialogWalk : public PaneWalkFixture {
protected:
    // Runs the base clean-up first, then puts the three language switches back to English. Tests
    // share one process, so a Chinese walk would otherwise leave the next test on the Chinese
    // screens.
    void TearDown() override
    {
        PaneWalkFixture::TearDown();
        g_chineseUi = 0;
        brivane::g_languageFlag = 0;
        platform::SetChineseTranslator(false);
    }

    // The demo, an administrator logged in, the link up and the device tree filled; the
    // Chinese screens when `chinese`.
    void Start(bool chinese = false)
    {
        // Clears the scenario's reports before the simulator is built from it. The demo project is
        // still made from the unchanged scenario file.
        ASSERT_NO_FATAL_FAILURE(StartDemo([](devsim::Scenario& s) { s.reports.clear(); }));
        // The setting is written before LogIn so that the program's start-up reads it.
        // ChineseScreensShowTheChineseCaptions then asserts that g_chineseUi is 1.
        if (chinese)
            WriteSetting("LANGUAGE", "1");
        ASSERT_NO_FATAL_FAILURE(LogIn());
    }

    // Returns the node's id. The tests treat any value above zero as found.
    static int SelectNode(const QString& name) { return openers::SelectProjectNode(name); }

    // Gives null while there is no main frame or no control window, so a caller can test the pane
    // before it touches the scene buttons.
    static CDaliOutCtrl* OutputPane()
    {
        return g_mainFrame && g_mainFrame->daliControlWnd ? g_mainFrame->daliControlWnd->outCtrl : nullptr;
    }

    static void ChooseInOutputPane(int command) { openers::ChooseInOutputPane(command); }

    // Reads column NodeSence<scene> of the node's row, so scene 2 reads NodeSence2. The results
    // "<no row>" and "<null>" keep a missing row and a NULL column apart from any stored text.
    static QString StoredSceneName(int node, int scene)
    {
        db::Recordset rs;
        // EXPECT and not ASSERT: gtest's fatal assertions can only be used in functions that
        // return void.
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
    // Set again after the start so that the English captions and labels checked below apply.
    g_chineseUi = 0;
    const int node = SelectNode(QStringLiteral("Demo links"));
    ASSERT_GT(node, 0);
    // Before the walk, scene 2 is stored as NULL, yet the dialog below shows "Sence 2". The dialog
    // therefore fills a NULL column with its default name.
    ASSERT_EQ(StoredSceneName(node, 2), QStringLiteral("<null>"));

    bool shown = false;
    // The queued answer runs when a CEditSenceName comes on screen and drives it. It has to be
    // queued before the menu command that opens the dialog.
    platform::QueueDialogAnswer<CEditSenceName>([&](CEditSenceName& d) {
        shown = true;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Edit Sence Name"));
        EXPECT_EQ(d.sceneLabels[0]->text(), QStringLiteral("Scene 0"));
        EXPECT_EQ(d.saveButton->text(), QStringLiteral("Save"));
        EXPECT_EQ(d.nodeId, node);
        for (int n = 0; n < CEditSenceName::SCENE_COUNT; ++n)
            EXPECT_EQ(d.sceneEdits[n]->text(), QStringLiteral("Sence %1").arg(n));
        d.sceneEdits[2]->setText(QStringLiteral("Hall"));
        // Save writes the names while the dialog stays open. The Cancel that follows closes it
        // without undoing them, as the stored names checked afterwards show.
        d.saveButton->click();
        EXPECT_TRUE(d.isVisible()) << "the dialog stays open after a save";
        d.cancelButton->click();
    });
    ASSERT_NO_FATAL_FAILURE(ChooseInOutputPane(ID_EDIT_SCENE_NAME));
    EXPECT_TRUE(shown);
    EXPECT_EQ(StoredSceneName(node, 2), QStringLiteral("Hall"));
    // Scene 3 was never edited, yet its default name is now stored. Save writes every edit field,
    // not just the changed one.
    EXPECT_EQ(StoredSceneName(node, 3), QStringLiteral("Sence 3"));
    // The output pane's scene button takes the new name at once, without a reopening.
    EXPECT_EQ(OutputPane()->sceneButtons[2]->text(), QStringLiteral("Hall"));

    // The second opening has to load the name from the database: scene 2 shows "Hall", and the
    // untouched scene 1 keeps its default.
    shown = false;
    platform::QueueDialogAnswer<CEditSenceName>([&](CEditSenceName& d) {
        shown = true;
        EXPECT_EQ(d.sceneEdits[2]->text(), QStringLiteral("Hall"));
        EXPECT_EQ(d.sceneEdits[1]->text(), QStringLiteral("Sence 1"));
        d.cancelButton->click();
    });
    ASSERT_NO_FATAL_FAILURE(ChooseInOutputPane(ID_EDIT_SCENE_NAME));
    EXPECT_TRUE(shown);
    // Neither opening, the save nor the cancel may show any message box.
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());
}

// What each dialog of the walk shows once its set-up ran: its caption (the caption starts with
// it) in English, in Chinese where a Chinese walk opens it, and its first field loaded.
struct SetUpShown {
    // The caption the dialog's title must start with on the English screens.
    QString english;
    // ChineseScreensShowTheChineseCaptions skips an entry whose Chinese caption is empty.
    QString chinese; // empty: not opened on the Chinese screens
    // The check of the dialog's first loaded field. OpenAndCheck runs it only when it is set.
    std::function<void(QDialog&)> loaded;
};

// Wraps a check written for one dialog class into the single function type the table holds. If the
// dialog is not a D, the check is skipped; OpenAndCheck tests the class name by itself.
template <class D> std::function<void(QDialog&)> Loaded(std::function<void(D&)> check)
{
    return [check = std::move(check)](QDialog& d) {
        if (auto* own = qobject_cast<D*>(&d))
            check(*own);
    };
}

// The Chinese captions are written as UTF-8 literals, and QString::fromUtf8 turns them into the
// right characters.
QString Zh(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// The table is built once, on the first call, as a function-local static. It is keyed by the
// openers' entry names. DialogTable asserts that each entry has exactly one row here.
const std::map<std::string, SetUpShown>& Expected()
{
    static const std::map<std::string, SetUpShown> expected = {
        {"About",
         {"About", Zh("关于"),
          Loaded<CAboutDlg>([](CAboutDlg& d) { EXPECT_TRUE(d.versionLabel->text().startsWith('V')); })}},
        {"Users", {"User", Zh("用户"), Loaded<CSetUser>([](CSetUser& d) { EXPECT_GE(d.userList->count(), 1); })}},
        {"AddUser",
         {"Add User", Zh("添加用户"), Loaded<CAddUser>([](CAddUser& d) { EXPECT_TRUE(d.adminMr->isChecked()); })}},
        {"ChangePassword",
         {"Change PassWord", {},
          Loaded<CUserChangePw>([](CUserChangePw& d) { EXPECT_TRUE(d.oldEdit->text().isEmpty()); })}},
        {"Login", {"Ovelta Login", {}, Loaded<CUserLogin>([](CUserLogin& d) {
             EXPECT_EQ(d.footer->text(), QStringLiteral("Ovelta Control Software"));
             EXPECT_TRUE(d.nameEdit->text().isEmpty());
         })}},
        {"Properties",
         {"Properties", {}, Loaded<CPropertySheet>([](CPropertySheet& d) { EXPECT_TRUE(d.Page(0)->Initialised()); })}},
        {"GatewayManager",
         {"Setting Manager", {}, Loaded<CGatewayView>([](CGatewayView& d) { EXPECT_GE(d.list->GetItemCount(), 2); })}},
        {"AddGateway", {"Add Manager", {}, Loaded<CGatewaySetting>([](CGatewaySetting& d) {
             EXPECT_GT(d.busCombo->count(), 0);
             // A new gateway's name field comes filled with "Link", and its bus list must not be
             // empty.
             EXPECT_EQ(d.nameEdit->text(), QStringLiteral("Link"));
         })}},
        {"EditGateway", {"Edit Manager", {}, Loaded<CGatewaySetting>([](CGatewaySetting& d) {
             EXPECT_FALSE(d.nameEdit->text().isEmpty());
             EXPECT_FALSE(d.busCombo->currentText().isEmpty());
             // When a gateway is edited, its bus cannot be changed.
             EXPECT_FALSE(d.busCombo->isEnabled());
         })}},
        {"ScanControllers",
         {"Scan Master Controller", {},
          Loaded<CScanMaster>([](CScanMaster& d) { EXPECT_GT(d.busCombo->count(), 0); })}},
        {"AddController", {"Edit", {}, Loaded<CAddingMaster>([](CAddingMaster& d) {
             // The proposed controller id has to lie on bus B1, and a MAC has to be filled in.
             EXPECT_TRUE(d.idEdit->text().startsWith(QStringLiteral("B1M")));
             EXPECT_FALSE(d.macEdit->text().isEmpty());
         })}},
        {"ChangeControllerId", {"Change", {}, Loaded<CMasterChangeID>([](CMasterChangeID& d) {
             EXPECT_EQ(d.busEdit->text(), QStringLiteral("B1"));
             EXPECT_GT(d.numberList->count(), 0);
         })}},
        {"AccessCode", {"Password", {}, Loaded<CSerialNumberPassword>([](CSerialNumberPassword& d) {
             EXPECT_EQ(d.prompt->text(), QStringLiteral("Please input password:"));
         })}},
        {"WriteSerialNumber", {"Write serial number", {}, Loaded<CSerialNumbarWrite>([](CSerialNumbarWrite& d) {
             EXPECT_TRUE(d.logText.startsWith(QStringLiteral("Note.This function")));
         })}},
        {"ScanGear",
         {"Scan Slave Gear", {}, Loaded<CScanSlave>([](CScanSlave& d) { EXPECT_GT(d.controllerBox->count(), 0); })}},
        {"OwnPassword", {"Password", {}, Loaded<CSerialNumberPassword>([](CSerialNumberPassword& d) {
             // Same class as AccessCode; only the prompt tells the two openings apart.
             EXPECT_EQ(d.prompt->text(), QStringLiteral("Please input the user password:"));
         })}},
        {"AddGear",
         {"Edit", {},
          Loaded<CAddSlave>([](CAddSlave& d) { EXPECT_TRUE(d.idEdit->text().startsWith(QStringLiteral("B0M1A"))); })}},
        {"ChangeGearAddress", {"Edit Slave ID", {}, Loaded<CSlaveChangeID>([](CSlaveChangeID& d) {
             // Gear addresses are changed under controller B0M1, with at least one free address
             // offered.
             EXPECT_EQ(d.controllerEdit->text(), QStringLiteral("B0M1"));
             EXPECT_GT(d.addressList->count(), 0);
         })}},
        {"SettingPort",
         {"Setting Port", {}, Loaded<CSetUdpPort>([](CSetUdpPort& d) { EXPECT_GT(d.adapterCombo->count(), 0); })}},
        {"WifiManagement", {"Wifi Management Control", {}, Loaded<CWifiMacControl>([](CWifiMacControl& d) {
             EXPECT_FALSE(d.hintText->text().isEmpty());
         })}},
        {"AddMac",
         {"Add Mac", Zh("添加MAC"),
          Loaded<CAddWifiMac>([](CAddWifiMac& d) { EXPECT_TRUE(d.macEdit->text().isEmpty()); })}},
        {"ControllerUpgrade", {"The controller online upgrade", {}, Loaded<CDeviceUpdataDlg>([](CDeviceUpdataDlg& d) {
             EXPECT_GT(d.ModelCombo()->count(), 0);
         })}},
        {"ExportProject",
         {"Export project data", {},
          Loaded<CImport>([](CImport& d) { EXPECT_FALSE(d.ActionButton()->text().isEmpty()); })}},
        {"ImportProject",
         {"Import project data", {},
          Loaded<CImport>([](CImport& d) { EXPECT_FALSE(d.ActionButton()->text().isEmpty()); })}},
        {"TestCommand",
         {"Test", {}, Loaded<CTestDialog>([](CTestDialog& d) { EXPECT_TRUE(d.BusEdit()->isEnabled()); })}},
        {"WindowList", {"Windows", Zh("窗口"), [](QDialog& d) {
             EXPECT_EQ(d.objectName(), QStringLiteral("windowManager"));
             auto* list = d.findChild<QListWidget*>();
             ASSERT_NE(list, nullptr);
             EXPECT_GE(list->count(), 1);
             EXPECT_GE(list->currentRow(), 0);
         }}},
        {"PrintPreview", {"Print Preview", {}, Loaded<CPreParent>([](CPreParent& d) { EXPECT_GE(d.PageCount(), 1); })}},
        {"GoToPage", {"Go to page", {}, Loaded<CPreGoto>([](CPreGoto& d) { EXPECT_EQ(d.PageEdit()->value(), 1); })}},
        {"SceneNames", {"Edit Sence Name", {}, Loaded<CEditSenceName>([](CEditSenceName& d) {
             EXPECT_EQ(d.sceneEdits[0]->text(), QStringLiteral("Sence 0"));
         })}},
        {"StoreScene", {"Store the actual level as sence", {}, Loaded<CSceneControl>([](CSceneControl& d) {
             EXPECT_FALSE(d.prompt->text().isEmpty());
         })}},
        {"LinkEditor", {"Add Resource Management Information -", {}, Loaded<CListLinkDlg>([](CListLinkDlg& d) {
             EXPECT_TRUE(d.outputRadio->isChecked());
         })}},
        {"AddOutputResources", {"Adding output resources-Demo links-", {}, Loaded<CAddResouce>([](CAddResouce& d) {
             // The device tree comes a moment after the dialog.
             EXPECT_TRUE(WaitFor([&d] { return d.rootItem && d.rootItem->childCount() > 0; }, 5000));
         })}},
        {"TimeEntry",
         {"Add time control information - ", {},
          Loaded<CAddTime>([](CAddTime& d) { EXPECT_TRUE(d.outputRadio->isChecked()); })}},
        {"ColourTemperature", {"DT8 colour temperature control", {}, Loaded<CDT8Tc>([](CDT8Tc& d) {
             EXPECT_EQ(d.Mirek(), 500u) << "the entry's colour temperature";
             EXPECT_FALSE(d.PresetButton(0)->text().isEmpty());
         })}},
        {"RgbwColour", {"RGBW colour control", {}, Loaded<CColorPickerDlg>([](CColorPickerDlg& d) {
             EXPECT_GT(d.ArcValueList()->count(), 0);
             EXPECT_FALSE(d.ControlTypeButton()->text().isEmpty());
         })}},
        {"RgbwafControlType",
         {"Setting rgbwaf control type", {}, Loaded<CRGBWAF_ControlType>([](CRGBWAF_ControlType& d) {
             EXPECT_GE(d.TypeList()->currentIndex(), 0);
         })}},
        {"AddSequence",
         {"Add Controller Sequence", {}, Loaded<CSquCtrlSet>([](CSquCtrlSet& d) { EXPECT_GT(d.model->count(), 0); })}},
        {"TimeDownload", {"Time information  send to the device - ", {}, Loaded<CTimeDownload>([](CTimeDownload& d) {
             ASSERT_NE(d.rootItem, nullptr);
             EXPECT_GT(d.rootItem->childCount(), 0);
         })}},
        {"EditResource",
         {"Edit", {}, Loaded<CResourceEdit>([](CResourceEdit& d) { EXPECT_FALSE(d.nameEdit->text().isEmpty()); })}},
        {"SensorSheet",
         {"Resource Parameters - ", {},
          Loaded<CPropertySheet>([](CPropertySheet& d) { EXPECT_TRUE(d.Page(0)->Initialised()); })}},
        {"LightSheet",
         {"Resource Parameters - ", {}, Loaded<CPropertySheet>([](CPropertySheet& d) {
             EXPECT_TRUE(d.Page(0)->Initialised());
             EXPECT_GE(d.PageCount(), 2);  // the gear variables and the DT8 page
         })}},
        {"GearVariable", {"B0M0A2 setting variables", {}, Loaded<SettingComVariable>([](SettingComVariable& d) {
             EXPECT_GT(d.ValueList()->count(), 0);
             // Exactly three colour types are offered.
             EXPECT_EQ(d.ColourTypeList()->count(), 3);
         })}},
        {"KelvinToMirek", {" Mirek and Kelvin conversion", {}, Loaded<TcKelvinToMirek>([](TcKelvinToMirek& d) {
             EXPECT_FALSE(d.MirekEdit()->text().isEmpty());
             EXPECT_FALSE(d.KelvinEdit()->text().isEmpty());
         })}},
        {"AutoActive",
         {"Setting Auto Active ", {},
          Loaded<ValueListDialog>([](ValueListDialog& d) { EXPECT_EQ(d.List()->count(), 2); })}},
        {"ChannelColour",
         {"Setting RGBW cnannel colour", {},
          Loaded<ValueListDialog>([](ValueListDialog& d) { EXPECT_EQ(d.List()->count(), 7); })}},
        {"ControlPanel", {"B0M0A0R0", {}, Loaded<CDaliSlaveSliderCon>([](CDaliSlaveSliderCon& d) {
             EXPECT_EQ(d.ResId(), QStringLiteral("B0M0A0R0"));
             EXPECT_GT(d.LevelList()->count(), 0);
         })}},
        {"BrivaneMain", {"Brivane", "Brivane", [](QDialog& d) {
             auto* port = d.findChild<QLabel*>(QStringLiteral("portText"));
             ASSERT_NE(port, nullptr);
             EXPECT_TRUE(port->text().startsWith(QStringLiteral("Port:")));
             EXPECT_TRUE(d.findChild<QLabel*>(QStringLiteral("greenLamp"))->isVisible()) << "the socket is open";
         }}},
        {"BrivaneSetting", {"Setting", Zh("设置"), [](QDialog& d) {
             EXPECT_FALSE(d.findChild<QLineEdit*>(QStringLiteral("name"))->text().isEmpty());
             EXPECT_FALSE(d.findChild<QLineEdit*>(QStringLiteral("mac"))->text().isEmpty());
         }}},
        {"BrivaneSettingByDoubleClick", {"Setting", {}, [](QDialog& d) {
             EXPECT_FALSE(d.findChild<QLineEdit*>(QStringLiteral("name"))->text().isEmpty());
         }}},
        {"BrivaneUpdate", {"Update", Zh("升级"), Loaded<CUploadDlg>([](CUploadDlg& d) {
             // The simulated device answers on the loopback range, so its IP starts with 127.0.0.
             EXPECT_TRUE(d.DeviceIp().startsWith(QStringLiteral("127.0.0.")));
             EXPECT_NE(d.DeviceType(), 0);
         })}},
    };
    return expected;
}

// Opens the entry and checks what the dialog shows: its class, its set-up run, its caption in
// the language of the screens and its first field loaded.
void OpenAndCheck(const openers::WindowOpener& entry, bool chinese)
{
    // Labels every failure below with the entry's name, since the callers loop over many entries
    // in one test.
    SCOPED_TRACE(entry.name);
    const auto it = Expected().find(entry.name);
    // A fatal failure here returns from OpenAndCheck only. The caller's loop goes on with the next
    // entry, and the test is still marked failed.
    ASSERT_NE(it, Expected().end()) << "nothing expected of " << entry.name;
    const SetUpShown& shown = it->second;
    bool looked = false;
    // The opener calls the lambda while the dialog is on screen. A fatal failure inside it ends
    // this function here.
    ASSERT_NO_FATAL_FAILURE(entry.open([&](QDialog& d) {
        looked = true;
        // The exact class name is compared, so a subclass or a base does not pass for the class
        // the table names.
        ASSERT_STREQ(d.metaObject()->className(), entry.className);
        auto* own = qobject_cast<platform::Dialog*>(&d);
        ASSERT_NE(own, nullptr) << "not on the dialog base";
        // The dialog base records whether its set-up ran. Without the base, this check could not
        // be made.
        EXPECT_TRUE(own->InitDialogRan());
        // A prefix match lets captions that carry a name after them pass, such as "Resource
        // Parameters - " followed by the resource.
        const QString& caption = chinese ? shown.chinese : shown.english;
        EXPECT_TRUE(d.windowTitle().startsWith(caption))
            << "\"" << d.windowTitle().toStdString() << "\", not \"" << caption.toStdString() << "\"";
        if (shown.loaded)
            shown.loaded(d);
    }));
    // The opener returned without the dialog ever being shown.
    EXPECT_TRUE(looked) << "never came on screen";
    // Leftover queued answers and message boxes are dropped so that the next entry starts clean.
    platform::ClearDialogAnswers();
    platform::TakeShownMessageBoxes();
}

// Every dialog of both programs opened where the program opens it (the openers' table), on the
// English screens of the demo.
TEST_F(DialogWalk, EveryDialogOpensWithItsSetUpRun)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // Entries opened at start-up are left to the login test, since the program is already running
    // here.
    for (const openers::WindowOpener& entry : openers::OveltaDialogs())
        if (entry.when == openers::When::Running)
            OpenAndCheck(entry, false);
    // BrivaneBeside is built from the simulator before the companion's entries are opened. Those
    // entries run while it is in scope.
    BrivaneBeside brivane(*simulator_);
    for (const openers::WindowOpener& entry : openers::BrivaneDialogs())
        OpenAndCheck(entry, false);
}

// The login comes first, with its set-up run, and the program starts behind it.
TEST_F(DialogWalk, TheLoginOpensWithItsSetUpRunAtTheStart)
{
    // The demo is started without LogIn, so that the start-up entries meet the login themselves.
    ASSERT_NO_FATAL_FAILURE(StartDemo([](devsim::Scenario& s) { s.reports.clear(); }));
    ASSERT_TRUE(QDir::setCurrent(folder_));
    // Holds the administrator's name and password, as the other demo tests pass them.
    qputenv(TEST_LOGIN_VARIABLE, "admin:vurlo");
    for (const openers::WindowOpener& entry : openers::OveltaDialogs())
        if (entry.when == openers::When::AtStartUp)
            OpenAndCheck(entry, false);
    // After the start-up entries ran, a main frame exists and the user is admin. The program
    // therefore went on past the login.
    EXPECT_NE(g_mainFrame, nullptr);
    EXPECT_EQ(theApp.userName, QStringLiteral("admin"));
}

// On the Chinese screens the dialogs whose caption has a Chinese twin show it, in both programs.
TEST_F(DialogWalk, ChineseScreensShowTheChineseCaptions)
{
    ASSERT_NO_FATAL_FAILURE(Start(true));
    ASSERT_EQ(g_chineseUi, 1);
    // Entries of both tables go into one list, which is filtered by the table row below.
    std::vector<const openers::WindowOpener*> entries;
    for (const openers::WindowOpener& entry : openers::OveltaDialogs())
        entries.push_back(&entry);
    for (const openers::WindowOpener& entry : openers::BrivaneDialogs())
        entries.push_back(&entry);
    int opened = 0;
    // Built before the loop, because the companion's entries are mixed into the list.
    BrivaneBeside brivane(*simulator_);
    for (const openers::WindowOpener* entry : entries) {
        const auto it = Expected().find(entry->name);
        // Only running-time entries whose row has a Chinese caption are opened.
        if (it == Expected().end() || it->second.chinese.isEmpty() || entry->when != openers::When::Running)
            continue;
        OpenAndCheck(*entry, true);
        ++opened;
    }
    // Guards against a filter that skips every entry and so checks nothing.
    EXPECT_GE(opened, 2);
}

// The table holds every dialog class of both programs: each class that derives from a dialog
// is opened by some entry, or is the base of one that is.
TEST(DialogTable, CoversEveryDialogClassOfBothPrograms)
{
    // class name -> its base, from every header of the programs' folders.
    std::map<std::string, std::string> baseOf;
    // Captures a declared class and its first public base, with an optional final. Example: "class
    // CAboutDlg : public platform::Dialog" gives CAboutDlg → platform::Dialog.
    const QRegularExpression declaration(QStringLiteral(R"(\bclass\s+(\w+)\s*(?:final\s*)?:\s*public\s+([\w:]+))"));
    for (const char* folder :
         {"app", "common", "companion", "dali", "devices", "link", "platform", "project", "timecontrol"}) {
        // Every .h file under each program folder of the source tree, searched recursively.
        QDirIterator files(kSource + QLatin1Char('/') + QLatin1String(folder), {QStringLiteral("*.h")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            for (auto match = declaration.globalMatch(text); match.hasNext();) {
                const auto m = match.next();
                // A class name declared twice keeps the base of the last match read.
                baseOf[m.captured(1).toStdString()] = m.captured(2).toStdString();
            }
        }
    }
    // The platform's dialog base is captured as plain "Dialog". It is renamed here and bound to
    // QDialog, and the bases that name it as "Dialog" are rewritten to match.
    baseOf["platform::Dialog"] = "QDialog";
    baseOf.erase("Dialog");
    for (auto& [name, base] : baseOf)
        if (base == "Dialog")
            base = "platform::Dialog";
    // Follows the base chain until it reaches QDialog or an unknown name. The depth cap of 10 ends
    // the walk if the map holds a cycle. Example: CAboutDlg → platform::Dialog → QDialog, true
    // after two steps.
    auto isDialog = [&baseOf](std::string name) {
        for (int depth = 0; depth < 10 && !name.empty(); ++depth) {
            if (name == "QDialog")
                return true;
            const auto it = baseOf.find(name);
            name = it == baseOf.end() ? std::string() : it->second;
        }
        return false;
    };
    std::set<std::string> covered;
    std::set<std::string> names;
    std::vector<const openers::WindowOpener*> entries;
    for (const openers::WindowOpener& entry : openers::OveltaDialogs())
        entries.push_back(&entry);
    for (const openers::WindowOpener& entry : openers::BrivaneDialogs())
        entries.push_back(&entry);
    for (const openers::WindowOpener* entry : entries) {
        // Entry names have to be unique, because Expected() and the test traces are keyed by them.
        EXPECT_TRUE(names.insert(entry->name).second) << "two entries named " << entry->name;
        EXPECT_EQ(Expected().count(entry->name), 1u) << "nothing expected of " << entry->name;
        // The class and every base it has.
        for (std::string name = entry->className; !name.empty();) {
            covered.insert(name);
            const auto it = baseOf.find(name);
            name = it == baseOf.end() ? std::string() : it->second;
        }
    }
    int dialogs = 0;
    // Every class that reaches QDialog has to be covered, including the platform base itself.
    for (const auto& [name, base] : baseOf)
        if (isDialog(name)) {
            ++dialogs;
            EXPECT_EQ(covered.count(name), 1u) << name << " is opened by no entry of the table";
        }
    // Fewer than 40 dialog classes means the headers were not found, and the check above would
    // pass on nothing.
    EXPECT_GE(dialogs, 40) << "the headers were not read";
}

// The main window closed (its exit question answered Yes) while each kind of window is open.
enum class OpenWindow { LinkEditor, ColourTemperature, EntryEditor, SensorSheet, ControlPanels };

// Each parameter opens one kind of window and closes the main window while that window is still
// open.
class ClosingTheMainWindow : public DialogWalk, public ::testing::WithParamInterface<OpenWindow> {
protected:
    // Opens the window of the case; close() closes the main window while it is open.
    void Open(const std::function<void()>& close)
    {
        // The queued answer keeps its own copy of close. The reference captured by closeWhenShown
        // is used only while Open runs.
        auto closeWhenShown = [&close] { platform::QueueDialogAnswer([close](QDialog&) { close(); }); };
        switch (GetParam()) {
        case OpenWindow::LinkEditor: {
            ASSERT_GT(SelectNode(QStringLiteral("Demo links")), 0);
            CPorjectView* view = ProjectWindowsOpen().projectView;
            ASSERT_NE(view, nullptr);
            closeWhenShown();
            // The link view's add button opens the link editor; the queued answer closes the main
            // window from inside it.
            view->linkView->addButton->click();
            break;
        }
        case OpenWindow::ColourTemperature: {
            TimeEntryTcCall call;
            closeWhenShown();
            // Closing the main window ends the dialog, so RunTcDialog hands nothing back and
            // returns false.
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
            // The sensor's row is found by the text in column 4 before the command is chosen on
            // it.
            ASSERT_GE(Anchor(4, QStringLiteral("AI_DALI_SENSOR")), 0);
            platform::QueueDialogAnswer<CPropertySheet>([close](CPropertySheet& sheet) {
                // Page 0 has to be the sensor page, so that the right sheet is open when the frame
                // closes.
                EXPECT_NE(qobject_cast<CDALI_Sensor*>(sheet.Page(0)), nullptr);
                close();
            });
            Choose(32844);
            break;
        case OpenWindow::ControlPanels: {
            // Two of B0M0's lamps: one panel shown, one minimised (its second toggle).
            DaliShell().OpenControlPanel(0, 0, 1, 0, 3);
            DaliShell().OpenControlPanel(0, 0, 0, 0, 3);
            DaliShell().OpenControlPanel(0, 0, 0, 0, 3);
            ResourceState& shown = g_deviceModel.buses[0].masters[0].slaves[1].resources[0];
            ResourceState& hidden = g_deviceModel.buses[0].masters[0].slaves[0].resources[0];
            ASSERT_TRUE(shown.controlWindow && hidden.controlWindow);
            EXPECT_TRUE(shown.controlWindow->isVisible());
            EXPECT_FALSE(hidden.controlWindow->isVisible());
            // No dialog is open here, so the main window is closed directly. Both panel pointers
            // have to be cleared by the frame's closing.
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
    // QPointer turns null once the frame is deleted; frame.isNull() below reads that.
    QPointer<CMainFrame> frame(g_mainFrame);
    bool closed = false;
    ASSERT_NO_FATAL_FAILURE(Open([&] {
        // The exit question's Yes is queued just before close(), which returns whether the close
        // was accepted.
        platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
        closed = frame->close();
    }));
    EXPECT_TRUE(closed);
    // No answer may be left over. A queued dialog answer that was never taken means its window
    // never opened.
    EXPECT_EQ(platform::PendingDialogAnswers(), 0) << "the window never came on screen";
    // Runs the deleteLater deletions now, without an event loop, so that the frame's deletion can
    // be checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame.isNull());
    EXPECT_EQ(g_mainFrame, nullptr);
    // Nothing left on screen: the program's loop ends with its last window.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << w->metaObject()->className() << " \"" << w->windowTitle().toStdString() << "\"";
    // Every widget is searched, hidden ones too: no control panel may remain at all.
    for (QWidget* w : QApplication::allWidgets())
        EXPECT_EQ(qobject_cast<CSlaveSliderCon*>(w), nullptr) << "a control panel outlived the frame";
}

// The names are indexed by the enum's order and become the test names' suffixes, so they have to
// follow OpenWindow and stay unique.
std::string KindName(const ::testing::TestParamInfo<OpenWindow>& info)
{
    static const char* const names[] = {"LinkEditor", "ColourTemperatureDialog", "EntryEditor", "SensorSheet",
                                        "ControlPanels"};
    return names[static_cast<int>(info.param)];
}

// One test per kind of window, named by KindName.
INSTANTIATE_TEST_SUITE_P(EachKind, ClosingTheMainWindow,
                         ::testing::Values(OpenWindow::LinkEditor, OpenWindow::ColourTemperature,
                                           OpenWindow::EntryEditor, OpenWindow::SensorSheet,
                                           OpenWindow::ControlPanels),
                         KindName);

} // namespace
