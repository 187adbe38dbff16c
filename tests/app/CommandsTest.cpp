// The application's commands and view switches: the main window as the start-up leaves it,
// the switches between the five views, the rights of the administrator commands with the
// menu bypassed, the language switch, the About box, the context menus and the close request
// to Brivane at exit.
#include "CommandsFixture.h"

#include "app/commands/AboutDlg.h"
#include "app/commands/ContextMenus.h"
#include "common/db/Database.h"
#include "common/controls/ViewTree.h"
#include "dali/DaliControlWnd.h"
#include "dali/DaliGroupShow.h"
#include "devices/ClassView.h"
#include "devices/DriverListView.h"
#include "platform/WindowLookup.h"
#include "project/FileView.h"
#include "project/PorjectView.h"
#include "project/PropertiesWnd.h"
#include "timecontrol/SquCtrlView.h"
#include "timecontrol/TimeControl.h"
#include "timecontrol/TimeControlView.h"
#include "timecontrol/TimeListTab.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidgetItem>

#include <string>

namespace {

// Each refused administrator command below must show this exact text in a warning box, so a change
// to the handler's wording has to be made here as well.
const char* kNoPrivileges = "No operation privileges, please to administrator login.";

// With no parent the item goes in at the tree's top level. The data is stored in column 0 under
// Qt::UserRole, and the project switch reads it from there: the item made with data 5 reaches
// setProjectNode as 5.
QTreeWidgetItem* AddItem(CViewTree* tree, const QString& text, int data = 0, QTreeWidgetItem* parent = nullptr)
{
    auto* item = parent ? new QTreeWidgetItem(parent, {text}) : new QTreeWidgetItem(tree, {text});
    item->setData(0, Qt::UserRole, data);
    return item;
}

TEST_F(ShellTest, StartUpLeavesTheProjectViewInFront)
{
    std::vector<std::string> calls;
    // Each fake records its name together with the number of log lines present when it ran. The
    // expected list therefore pins both the order of the calls and where each one falls among the
    // lines. For example, "tree@1" means the tree was filled after the first line and before the
    // second.
    auto note = [&calls](const char* what) { calls.push_back(std::string(what) + "@" + std::to_string(LogsLines().size())); };
    parts.clearSendQueue = [&] { note("queue"); };
    parts.resetDeviceModel = [&] { note("model"); };
    parts.fillDeviceTree = [&] { note("tree"); };
    // This replaces the fixture's empty sender start so the test can look at the application's
    // state at the very moment the sender starts.
    parts.startSenderThread = [&] {
        // The sender starts once every view exists and the project view is in front.
        EXPECT_EQ(theApp.activeViewKind, 1);
        EXPECT_NE(theApp.sequenceFrame, nullptr);
        note("sender");
    };
    CMainFrame* frame = StartMainWindow();
    ASSERT_NE(frame, nullptr);

    // Tree between the two "Initiliaze" lines, the sender before the last line.
    EXPECT_EQ(calls, (std::vector<std::string>{"queue@0", "model@0", "tree@1", "sender@2"}));
    const QStringList logs = LogsLines();
    // Start-up writes exactly three lines. A fourth line would shift the positions the call order
    // above was checked against.
    ASSERT_EQ(logs.size(), 3);
    EXPECT_EQ(logs[0], "2014-03-05 09:07:41 > Initiliaze : 09:07:41");
    EXPECT_EQ(logs[1], "2014-03-05 09:07:41 > Initiliaze ok : 09:07:41");
    EXPECT_EQ(logs[2], "2014-03-05 09:07:41 > Software open success.Login user:admin");
    EXPECT_EQ(frame->GetPaneText(1), "User:admin");
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_EQ(frame->CurrentMenuResource(), IDR_LIGHTING_MENU);

    // Five frames, each maximised, with Close greyed; the project view in front.
    const QList<QMdiSubWindow*> windows = frame->mdiArea->subWindowList();
    // There are five sub-windows: the four in the list below plus the device list. The device list
    // is checked on its own because its title depends on the device tree's path.
    ASSERT_EQ(windows.size(), 5);
    const std::vector<std::pair<CChildFrame*, QString>> titles = {
        {theApp.projectFrame, "Project View-Project"},  // the project tree's root is selected
        // The time tree starts with its timing root selected, so the start-up's time view
        // switch titles the calendar's frame.
        {theApp.timeListFrame, "Time List"},        {theApp.timeControlFrame, "Time Control"},
        {theApp.sequenceFrame, "Sequence Control"},
    };
    // The same frame rules apply to the four fixed views: an icon, no minimise button, and a close
    // that is refused.
    for (const auto& [f, title] : titles) {
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->GetTitle(), title);
        EXPECT_FALSE(f->windowIcon().isNull());
        EXPECT_FALSE(f->windowFlags() & Qt::WindowMinimizeButtonHint);
        ASSERT_NE(f->systemMenu(), nullptr);
        // The system menu's last action is taken to be Close. It is disabled, and close() returns
        // false, so a view frame cannot be dismissed by the user.
        EXPECT_FALSE(f->systemMenu()->actions().last()->isEnabled()) << title.toStdString();
        EXPECT_FALSE(f->close());  // a view frame stays
    }
    // The device list was switched to once: its title follows the device tree's path.
    ASSERT_NE(theApp.deviceListFrame, nullptr);
    // Only the prefix is fixed here; the part after it comes from the device tree's path, which
    // these tests do not set.
    EXPECT_TRUE(theApp.deviceListFrame->GetTitle().startsWith("Device View-"));
    EXPECT_FALSE(theApp.deviceListFrame->systemMenu()->actions().last()->isEnabled());
    EXPECT_EQ(static_cast<QWidget*>(theApp.deviceListView), theApp.deviceListFrame->widget());
    EXPECT_EQ(ActiveFrame(), theApp.projectFrame);
    EXPECT_TRUE(theApp.projectFrame->isMaximized());
    EXPECT_EQ(theApp.activeViewKind, 1);
    // The start-up switch to the device list leaves the flag at 0; only a selection change sets
    // it, as the next test shows.
    EXPECT_EQ(g_deviceViewShown, 0);
    EXPECT_TRUE(frame->fileView->isVisible());

    // One document under every view; each view registered itself.
    ASSERT_NE(theApp.document, nullptr);
    // SetUp resets the document count to 0, so a title ending in 0 and a count of 1 together mean
    // exactly one document was made.
    EXPECT_EQ(theApp.document->GetTitle(), "Ovelta0");
    EXPECT_EQ(theApp.newDocumentCount, 1);
    EXPECT_EQ(theApp.projectView, theApp.projectFrame->widget());
    EXPECT_EQ(theApp.timeControl, theApp.timeControlFrame->widget());
    EXPECT_EQ(theApp.timeListTab, theApp.timeListFrame->widget());
    EXPECT_EQ(theApp.sequenceView, theApp.sequenceFrame->widget());
    // A start-up that goes as expected shows no message box at all.
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());
}

TEST_F(ShellTest, ChineseStartTitlesAndLines)
{
    // SetLanguage sets the global flag and the translator together. It must run before the main
    // window exists, because the window picks the Chinese menu resource when it is made.
    SetLanguage(1);
    CMainFrame* frame = StartMainWindow();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->CurrentMenuResource(), IDR_LIGHTING_MENU_CN);
    const QStringList logs = LogsLines();
    ASSERT_EQ(logs.size(), 3);
    EXPECT_TRUE(logs[0].endsWith(QString::fromUtf8("初始化 : 09:07:41")));
    EXPECT_TRUE(logs[2].endsWith(QString::fromUtf8("软件打开成功.登录用户:admin")));
    EXPECT_EQ(frame->GetPaneText(1), QString::fromUtf8("用户:admin"));
    EXPECT_EQ(theApp.timeListFrame->GetTitle(), QString::fromUtf8("定时列表"));
    EXPECT_TRUE(theApp.deviceListFrame->GetTitle().startsWith(QString::fromUtf8("设备视图-")));
    // The start-up's project switch titles in English in both languages; the root selected.
    EXPECT_EQ(theApp.projectFrame->GetTitle(), QString::fromUtf8("Project View-项目"));
}

TEST_F(ShellTest, DeviceTreeSwitches)
{
    ASSERT_NE(StartMainWindow(), nullptr);
    int selections = 0, refreshes = 0, resourceShown = 0;
    parts.updateDeviceSelection = [&] { ++selections; };
    parts.refreshDeviceList = [&] { ++refreshes; };
    parts.deviceViewPath = [] { return QStringLiteral("B1M2"); };
    parts.showDeviceResource = [&] { ++resourceShown; };
    CMainFrame* f = g_mainFrame;
    // The panes are shown first so the test can see the device switch hide them.
    f->daliControlWnd->ShowPane(true, false, false);
    f->daliGroupShow->ShowPane(true, false, false);

    // A double-click: first the selection change, then the open, which shows the resources.
    EXPECT_TRUE(f->OnCommand(ID_DEVICE_SEL_CHANGED));
    // The selection change sets the shown flag but does not yet show the resources; only the open
    // that follows does.
    EXPECT_EQ(g_deviceViewShown, 1);
    EXPECT_EQ(resourceShown, 0);
    EXPECT_TRUE(f->OnCommand(ID_DEVICE_VIEW_OPEN));
    EXPECT_EQ(resourceShown, 1);
    EXPECT_EQ(ActiveFrame(), theApp.deviceListFrame);
    EXPECT_EQ(theApp.deviceListFrame->GetTitle(), "Device View-B1M2");
    EXPECT_EQ(theApp.activeViewKind, 0);
    // The comment says the selection change updates twice per change, so four updates mean both
    // commands went through one selection change each; the two refreshes agree with that.
    EXPECT_EQ(selections, 4);  // twice per selection change
    EXPECT_EQ(refreshes, 2);
    EXPECT_FALSE(f->daliControlWnd->isVisible());
    EXPECT_FALSE(f->daliGroupShow->isVisible());

    // The project switch hides the resources again and clears the flag.
    f->propertiesWnd->ShowPane(true, false, false);
    EXPECT_TRUE(f->OnCommand(ID_PROJECT_VIEW_OPEN));
    EXPECT_EQ(g_deviceViewShown, 0);
    EXPECT_FALSE(f->propertiesWnd->isVisible());
    EXPECT_EQ(ActiveFrame(), theApp.projectFrame);
    EXPECT_TRUE(f->OnCommand(ID_DEVICE_VIEW_OPEN));
    // The count stays at 1 because the project switch cleared the flag, and the device open shows
    // resources only while the flag is set.
    EXPECT_EQ(resourceShown, 1);  // flag was 0
}

TEST_F(ShellTest, DefaultResourcePaneAndDeviceListWithoutAFrame)
{
    ASSERT_NE(MakeMainWindow(), nullptr);
    CMainFrame* f = g_mainFrame;
    f->propertiesWnd->ShowPane(false, false, false);
    g_deviceViewShown = 1;
    CChildFrame* deviceFrame = theApp.deviceListFrame;
    // Without the device list's frame, the open only shows the properties pane. No view switch
    // happens, so activeViewKind keeps the 5 that SetUp gave it.
    theApp.deviceListFrame = nullptr;  // before the first frame exists: nothing but the panes
    EXPECT_TRUE(f->OnCommand(ID_DEVICE_VIEW_OPEN));
    EXPECT_TRUE(f->propertiesWnd->isVisible());
    EXPECT_EQ(theApp.activeViewKind, 5);
    // The frame is put back so that theApp again points at the frame, which the main window's
    // deletion in TearDown takes with it.
    theApp.deviceListFrame = deviceFrame;
}

TEST_F(ShellTest, ProjectTreeSwitchesAndTheirTitles)
{
    ASSERT_NE(StartMainWindow(), nullptr);
    CMainFrame* f = g_mainFrame;
    std::vector<int> nodes;
    parts.setProjectNode = [&](int node) { nodes.push_back(node); };
    CViewTree* tree = f->fileView->tree;
    // The root carries data 0 and is a branch; only its children are leaves that report a node.
    QTreeWidgetItem* root = AddItem(tree, "Project", 0);
    QTreeWidgetItem* lobby = AddItem(tree, "5#Lobby", 5, root);
    QTreeWidgetItem* hall = AddItem(tree, "Hall", 9, root);

    // A selection sends 32791.
    tree->setCurrentItem(lobby);
    // The frame's title takes the text after '#', so "5#Lobby" gives "Lobby". The control pane's
    // caption keeps the whole item text.
    EXPECT_EQ(theApp.projectFrame->GetTitle(), "Project View-Lobby");
    EXPECT_EQ(nodes, std::vector<int>{5});
    EXPECT_EQ(f->daliControlWnd->GetCaption(), "Control -5#Lobby");
    tree->setCurrentItem(hall);
    EXPECT_EQ(theApp.projectFrame->GetTitle(), "Project View-Hall");
    EXPECT_EQ(nodes, (std::vector<int>{5, 9}));
    EXPECT_EQ(theApp.activeViewKind, 1);

    // In Chinese 32791 titles in Chinese, 32772 still in English.
    SetLanguage(1);
    tree->setCurrentItem(lobby);
    EXPECT_EQ(theApp.projectFrame->GetTitle(), QString::fromUtf8("项目视图-Lobby"));
    EXPECT_TRUE(f->OnCommand(ID_PROJECT_VIEW_OPEN));
    EXPECT_EQ(theApp.projectFrame->GetTitle(), "Project View-Lobby");
    // The branch sends nothing.
    const int before = static_cast<int>(nodes.size());
    // Selecting the root, which is a branch, calls setProjectNode zero times.
    tree->setCurrentItem(root);
    EXPECT_EQ(static_cast<int>(nodes.size()), before);
}

TEST_F(ShellTest, ProjectFrameIsMadeOnFirstUseAndOnlyActivatedAfterwards)
{
    ASSERT_NE(MakeMainWindow(), nullptr);
    // Only the main window exists here. The project frame is made by the first project command,
    // not by the window itself.
    EXPECT_EQ(theApp.projectFrame, nullptr);
    EXPECT_TRUE(g_mainFrame->OnCommand(ID_PROJECT_SEL_CHANGED));
    ASSERT_NE(theApp.projectFrame, nullptr);
    CChildFrame* made = theApp.projectFrame;
    EXPECT_NE(theApp.projectView, nullptr);
    EXPECT_TRUE(g_mainFrame->OnCommand(ID_DEVICE_VIEW_OPEN));
    EXPECT_TRUE(g_mainFrame->OnCommand(ID_PROJECT_VIEW_OPEN));
    EXPECT_EQ(theApp.projectFrame, made);
    // Only two sub-windows exist: the main window's first view and the project frame. The second
    // project open reused that frame instead of making another one.
    EXPECT_EQ(g_mainFrame->mdiArea->subWindowList().size(), 2);
    EXPECT_EQ(ActiveFrame(), made);
}

TEST_F(ShellTest, TimeTreeSwitches)
{
    ASSERT_NE(StartMainWindow(), nullptr);
    CMainFrame* f = g_mainFrame;
    CViewTree* tree = f->timeControlView->tree;
    QTreeWidgetItem* timing = AddItem(tree, "TimingControl");
    QTreeWidgetItem* weekly = AddItem(tree, "Weekly#T3", 0, timing);
    QTreeWidgetItem* sequences = AddItem(tree, "SequenceControl");
    QTreeWidgetItem* first = AddItem(tree, "Scenes#S1", 0, sequences);
    QTreeWidgetItem* other = AddItem(tree, "Other#X1");

    struct Case {
        QTreeWidgetItem* item;
        CChildFrame* frame;
        QString title;
        int kind;
    };
    // A leaf's id after '#' decides the switch: T or S open the time list titled with that id, at
    // kind 3. A top-level branch opens its own frame titled with its text: the sequences branch
    // gives kind 4 and the timing branch gives kind 2.
    const std::vector<Case> selections = {
        {weekly, theApp.timeListFrame, "Time List-T3", 3},
        {sequences, theApp.sequenceFrame, "SequenceControl", 4},
        {timing, theApp.timeControlFrame, "TimingControl", 2},
        {first, theApp.timeListFrame, "Time List-S1", 3},
    };
    for (const Case& c : selections) {
        SCOPED_TRACE(c.title.toStdString());
        // Each case is taken in order, so every expectation also depends on the frame left in
        // front by the case before it.
        tree->setCurrentItem(c.item);  // sends 32931
        EXPECT_EQ(ActiveFrame(), c.frame);
        EXPECT_EQ(c.frame->GetTitle(), c.title);
        EXPECT_EQ(theApp.activeViewKind, c.kind);
    }
    // An id beginning with neither T nor S changes nothing.
    tree->setCurrentItem(other);
    EXPECT_EQ(ActiveFrame(), theApp.timeListFrame);
    EXPECT_EQ(theApp.activeViewKind, 3);

    // The double-click's switch (32773) titles its frames its own way and acts.
    tree->setCurrentItem(sequences);
    // The branch is collapsed first so the test can see the double-click switch expand it.
    sequences->setExpanded(false);
    EXPECT_TRUE(f->OnCommand(ID_TIME_VIEW_OPEN));
    // For branches the double-click switch uses fixed titles rather than the branch's text.
    EXPECT_EQ(theApp.sequenceFrame->GetTitle(), "Sequence Control");
    EXPECT_TRUE(sequences->isExpanded());
    tree->setCurrentItem(timing);
    EXPECT_TRUE(f->OnCommand(ID_TIME_VIEW_OPEN));
    EXPECT_EQ(theApp.timeControlFrame->GetTitle(), "Time Control");
    EXPECT_EQ(theApp.activeViewKind, 2);
    tree->setCurrentItem(weekly);
    EXPECT_TRUE(f->OnCommand(ID_TIME_VIEW_OPEN));
    // For a leaf, the double-click switch titles the frame the same way the selection does.
    EXPECT_EQ(theApp.timeListFrame->GetTitle(), "Time List-T3");
}

TEST_F(ShellTest, CalendarSaveOnlyWhenTheCalendarExists)
{
    ASSERT_NE(MakeMainWindow(), nullptr);
    EXPECT_EQ(theApp.timeControl, nullptr);
    // With no calendar, the command still reports itself handled but schedules no save.
    EXPECT_TRUE(g_mainFrame->OnCommand(ID_SCHEDULE_CALENDAR_SAVE));  // nothing to do
    theApp.BuildViewsAndStartLink();
    ASSERT_NE(theApp.timeControl, nullptr);
    EXPECT_FALSE(theApp.timeControl->SavePending());
    EXPECT_TRUE(g_mainFrame->OnCommand(ID_SCHEDULE_CALENDAR_SAVE));
    // A save is pending only after the command. SetUp zeroes the global countdown so that a save
    // scheduled by another test is not counted here.
    EXPECT_TRUE(theApp.timeControl->SavePending());
}

TEST_F(ShellTest, AdministratorCommandsRefuseOthersEvenWithTheMenuBypassed)
{
    ASSERT_NE(MakeMainWindow(), nullptr);
    CMainFrame* f = g_mainFrame;
    // The windows of these commands are counted instead of shown; the import's own dialog
    // is the import's (it is only ever refused here).
    const int withDialog[] = {ID_SETTING_MANAGER, ID_SCAN_CONTROLLER, ID_SCAN_SLAVE, ID_WIFI_MANAGEMENT,
                              ID_CONTROLLER_UPDATE};
    // The import has no counted dialog. The other two greyed commands are also in withDialog, so
    // they are covered both ways.
    const int greyed[] = {ID_IMPORT_PROJECT_DATA, ID_WIFI_MANAGEMENT, ID_CONTROLLER_UPDATE};
    std::map<int, int*> counts;
    for (int id : withDialog)
        counts[id] = CountDialog(id);
    int* port = CountDialog(ID_SETTING_PORT);

    // Both nonzero rights values are refused; 0, set further down, is the value that opens every
    // dialog.
    for (int rights : {1, 255}) {
        SCOPED_TRACE(rights);
        theApp.userRights = static_cast<std::uint8_t>(rights);
        std::vector<int> refused(std::begin(withDialog), std::end(withDialog));
        refused.push_back(ID_IMPORT_PROJECT_DATA);
        for (int id : refused) {
            SCOPED_TRACE(id);
            // OnCommand goes straight to the handler without consulting UpdateCommandUi, so the
            // refusal must come from the handler itself.
            EXPECT_TRUE(f->OnCommand(id));  // straight to the handler, past any greying
            // Taking the boxes also clears them, so each command is checked against its own single
            // box.
            const auto boxes = platform::TakeShownMessageBoxes();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, kNoPrivileges);
            EXPECT_EQ(boxes[0].caption, "Warning");
            EXPECT_EQ(boxes[0].icon, platform::MbIcon::Warning);
            if (counts.count(id)) {
                EXPECT_EQ(*counts[id], 0);
            }
        }
        for (int id : greyed) {
            EXPECT_FALSE(f->UpdateCommandUi(id).enabled) << id;
            // Triggering through the greyed action is meant to do nothing. The empty box list
            // after the loop confirms that neither a box nor a dialog appeared.
            f->CommandAction(id)->trigger();  // the menu's way: greyed, nothing happens
        }
        EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());
        // Operators may set the port, export, compact and manage their own password.
        EXPECT_TRUE(f->UpdateCommandUi(ID_USER).enabled);
        EXPECT_TRUE(f->UpdateCommandUi(ID_EXPORT_PROJECT_DATA).enabled);
        EXPECT_TRUE(f->UpdateCommandUi(ID_COMPACT_DATABASE).enabled);
        EXPECT_TRUE(f->UpdateCommandUi(ID_SETTING_PORT).enabled);
    }
    // The loop ended with rights 255, so the port dialog opens for a non-administrator.
    EXPECT_TRUE(f->OnCommand(ID_SETTING_PORT));
    EXPECT_EQ(*port, 1);

    theApp.userRights = 0;
    // Each dialog runs exactly once with rights 0, and the empty box list afterwards shows that
    // nothing was refused.
    for (int id : withDialog) {
        EXPECT_TRUE(f->OnCommand(id));
        EXPECT_EQ(*counts[id], 1) << id;
    }
    for (int id : greyed)
        EXPECT_TRUE(f->UpdateCommandUi(id).enabled) << id;
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());
}

TEST_F(ShellTest, LanguageSwitchWritesTheSettingAndChecksTheLanguageInUse)
{
    ASSERT_NE(MakeMainWindow(), nullptr);
    CMainFrame* f = g_mainFrame;
    const struct {
        int command;
        const char* stored;
        QString text;
    } switches[] = {
        {ID_LANGUAGE_CHINESE, "1", QString::fromUtf8("设置成功，下一次打开软件后生效.")},
        {ID_LANGUAGE_ENGLISH, "0", QStringLiteral("Setting OK,Effect after next time you open the software.")},
    };
    // Each switch is tried under both languages in use. The stored value and the box text depend
    // only on the command chosen, never on the current language.
    for (int inUse : {0, 1}) {
        SetLanguage(inUse);
        for (const auto& s : switches) {
            SCOPED_TRACE(s.command);
            EXPECT_TRUE(f->OnCommand(s.command));
            EXPECT_EQ(theApp.ReadSetting("LANGUAGE"), s.stored);
            const auto boxes = platform::TakeShownMessageBoxes();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, s.text);  // the same in both languages
            // Nothing changes before the next start: the checks show the language in use.
            EXPECT_EQ(g_chineseUi, inUse);
            EXPECT_EQ(f->UpdateCommandUi(ID_LANGUAGE_CHINESE).check, inUse);
            EXPECT_EQ(f->UpdateCommandUi(ID_LANGUAGE_ENGLISH).check, 1 - inUse);
        }
    }
}

TEST_F(ShellTest, TestCommandFollowsTheSetting)
{
    ASSERT_NE(MakeMainWindow(), nullptr);
    int* dialog = CountDialog(ID_TEST_COMMAND);
    // The values "0", "-1" and "x" all keep the command greyed; only "1" enables it.
    for (const char* value : {"0", "-1", "x"}) {
        env_->SetSetting("TESTCMD", value);
        EXPECT_FALSE(g_mainFrame->UpdateCommandUi(ID_TEST_COMMAND).enabled) << value;
        // The handler is called even while the command is greyed. The dialog count stays at 0, so
        // the handler checks the setting too.
        g_mainFrame->OnCommand(ID_TEST_COMMAND);
    }
    EXPECT_EQ(*dialog, 0);
    env_->SetSetting("TESTCMD", "1");
    EXPECT_TRUE(g_mainFrame->UpdateCommandUi(ID_TEST_COMMAND).enabled);
    g_mainFrame->OnCommand(ID_TEST_COMMAND);
    EXPECT_EQ(*dialog, 1);
}

TEST_F(ShellTest, PaneCommandsAndCloseControlDialogs)
{
    ASSERT_NE(MakeMainWindow(), nullptr);
    CMainFrame* f = g_mainFrame;
    const std::pair<int, CDockablePane*> panes[] = {{ID_SHOW_DEVICE_TREE_PANE, f->classView},
                                                    {ID_SHOW_PROJECT_TREE_PANE, f->fileView},
                                                    {ID_SHOW_TIME_TREE_PANE, f->timeControlView},
                                                    {ID_SHOW_OUTPUT_PANE, f->outputWnd}};
    for (const auto& [id, pane] : panes) {
        // Each pane is hidden first, so being visible afterwards proves its command showed it.
        pane->ShowPane(false, false, false);
        EXPECT_TRUE(f->OnCommand(id));
        EXPECT_TRUE(pane->isVisible()) << id;
    }
    int closed = 0;
    parts.closeControlDialogs = [&] { ++closed; };
    EXPECT_TRUE(f->OnCommand(ID_CLOSE_CONTROL_DIALOGS));
    EXPECT_EQ(closed, 1);
}

TEST_F(ShellTest, AboutBoxShowsTheVersionAndTheLicence)
{
    // The dialog is made after the current folder is set to the environment's folder, and the
    // licence file is then written there. The folder is restored at the end.
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(env_->dir.path()));
    {
        CAboutDlg about;
        about.show();
        EXPECT_EQ(about.windowTitle(), "About");
        EXPECT_EQ(about.versionLabel->text(), "V1.1");
        EXPECT_EQ(about.licenseEdit->toPlainText(), "Not found licensed file!");
        EXPECT_TRUE(about.licenseEdit->isReadOnly());
    }
    QByteArray bytes;
    // A fixed non-ASCII byte alternates with letters, for 12000 bytes in all. Comparing the text's
    // size with the byte count shows that each byte became one character.
    for (int i = 0; i < 12000; ++i)
        bytes.append(static_cast<char>(i % 2 ? 'a' + i % 26 : 0xE9));
    QFile file(env_->FilePath(LICENSE_FILE_NAME));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    {
        CAboutDlg about;
        about.show();
        const QString text = about.licenseEdit->toPlainText();
        // Of the 12000 bytes, only the first 10000 reach the edit.
        EXPECT_EQ(text.size(), 10000);  // one character per byte
        EXPECT_EQ(text, QString::fromLatin1(bytes.left(10000)));
    }
    SetLanguage(1);
    {
        CAboutDlg about;
        about.show();
        EXPECT_EQ(about.windowTitle(), QString::fromUtf8("关于"));
        EXPECT_EQ(about.okButton->text(), QString::fromUtf8("确定"));
        // LicenseText can be called directly. For a path with no file, it returns the not-found
        // text in the language in use.
        EXPECT_EQ(CAboutDlg::LicenseText(env_->dir.path() + "/none"), QString::fromUtf8("没有找到许可文件!"));
    }
    QDir::setCurrent(saved);
}

TEST_F(ShellTest, ContextMenusAreRegisteredByName)
{
    // The registry is emptied first, so a lookup by name returns null until PreLoadState registers
    // the menus.
    ClearContextMenus();
    EXPECT_EQ(CreateContextMenu(CONTEXT_MENU_EXPLORER, nullptr), nullptr);
    theApp.PreLoadState();
    // Each menu is listed as "id text" per action, or "-" for a separator. A name with no
    // registered menu gives an empty list.
    auto items = [](const char* name) {
        std::unique_ptr<QMenu> menu(CreateContextMenu(QLatin1String(name), nullptr));
        QStringList out;
        for (QAction* a : menu ? menu->actions() : QList<QAction*>())
            out << (a->isSeparator() ? QStringLiteral("-") : QStringLiteral("%1 %2").arg(a->property("commandId").toInt()).arg(a->text()));
        return out;
    };
    EXPECT_EQ(items(CONTEXT_MENU_EDIT), (QStringList{"57635 Cu&t", "57634 &Copy", "57637 &Paste"}));
    EXPECT_EQ(items(CONTEXT_MENU_EXPLORER), (QStringList{"32871 Edit...", "-", "32846 Add", "32847 Delete"}));
    SetLanguage(1);
    // The explorer menu's texts follow the language at the time the menu is created. The edit menu
    // keeps its three entries.
    EXPECT_EQ(items(CONTEXT_MENU_EXPLORER),
              (QStringList{QString::fromUtf8("32871 编辑..."), "-", QString::fromUtf8("32846 添加"),
                           QString::fromUtf8("32847 删除")}));
    EXPECT_EQ(items(CONTEXT_MENU_EDIT).size(), 3);
}

// ExitInstance asks a window answering as "Brivane" to close; the answer may come from this
// very process, whose events go on while it waits.
TEST_F(ShellTest, ExitAsksBrivaneToClose)
{
    QTemporaryDir lookup;
    // A temporary lookup folder means only the endpoint this test registers can be found. It is
    // cleared again at the end.
    platform::SetWindowLookupDirectory(lookup.path());
    {
        // Nobody answers: the exit goes on at once.
        QElapsedTimer t;
        t.start();
        // With no endpoint, ExitInstance returns 0 within five seconds instead of waiting for an
        // answer.
        EXPECT_EQ(theApp.ExitInstance(), 0);
        EXPECT_LT(t.elapsed(), 5000);
    }
    QWidget standIn;
    standIn.setWindowTitle("Brivane 1.0");
    standIn.show();
    // This registers the widget under the name the exit looks for.
    platform::WindowEndpoint endpoint(&standIn, QStringLiteral("Brivane"));
    int closes = 0;
    endpoint.SetCloseHandler([&] {
        ++closes;
        standIn.close();
    });
    // The endpoint must be listening before the exit, otherwise nothing answers the close request.
    ASSERT_TRUE(endpoint.Listen());
    // The answer comes from this same thread, so the handler can only run because the exit keeps
    // processing events while it waits.
    EXPECT_EQ(theApp.ExitInstance(), 0);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(standIn.isVisible());
    // After the exit the global connection is no longer open.
    EXPECT_FALSE(g_connection.IsOpen());
    // An empty directory is passed here so that later tests do not look up windows in the
    // temporary folder.
    platform::SetWindowLookupDirectory({});
}

} // namespace
