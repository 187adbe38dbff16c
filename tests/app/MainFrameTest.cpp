// The main frame: panes, bars and captions in both languages, command routing and update
// handlers, the tree commands, the status bar, the looks, and the close sequence.
#include "MainFrameFixture.h"

#include "common/controls/ViewTree.h"
#include "app/mainframe/AppLook.h"
#include "app/mainframe/ChildFrame.h"
#include "common/frame/CommandIds.h"
#include "app/output/OutputWnd.h"
#include "common/output/XListBox.h"
#include "dali/DaliControlWnd.h"
#include "dali/DaliGroupShow.h"
#include "devices/ClassView.h"
#include "platform/Language.h"
#include "platform/LookColours.h"
#include "project/FileView.h"
#include "project/PropertiesWnd.h"
#include "timecontrol/TimeControl.h"
#include "timecontrol/TimeControlView.h"
#include "devices/port/SetUdpPort.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// One expected dock pane: the object name the frame gives it, the control id it must report, and
// the dock area it must start in.
struct PaneExpectation {
    const char* name;
    int controlId;
    Qt::DockWidgetArea area;
};

// The seven panes in the order Captions reads them, so the caption lists in the tests match this
// table row by row; moving a row changes which caption each test expects where.
const PaneExpectation kPanes[] = {
    {"daliControlWnd", 552, Qt::RightDockWidgetArea}, {"classView", 134, Qt::LeftDockWidgetArea},
    {"fileView", 133, Qt::LeftDockWidgetArea},        {"outputWnd", 551, Qt::BottomDockWidgetArea},
    {"propertiesWnd", 150, Qt::LeftDockWidgetArea},   {"daliGroupShow", 553, Qt::BottomDockWidgetArea},
    {"timeControlView", 185, Qt::LeftDockWidgetArea},
};

// Reads each pane's caption in kPanes order. It dereferences each findChild result directly, so
// every pane in kPanes must exist under the frame, as BuildsPanesBarsAndStatusPanes checks one by
// one.
QStringList Captions(CMainFrame* f)
{
    QStringList out;
    for (const PaneExpectation& p : kPanes)
        out << f->findChild<CDockablePane*>(p.name)->GetCaption();
    return out;
}

// Returns the texts of the top-level menu bar entries in bar order, taken from whichever menu the
// frame currently shows.
QStringList MenuTitles(CMainFrame* f)
{
    QStringList out;
    for (QAction* a : f->frameMenuBar->actions())
        out << a->text();
    return out;
}

} // namespace

// Checks a freshly loaded frame: its title, the id and dock area of each pane, the captions, the
// tab group, the tree ids, the status panes' texts, colour and widths, and the toolbar's command
// order. It then checks the menu switch that a first child view causes and the timer precision.
TEST(MainFrame, BuildsPanesBarsAndStatusPanes)
{
    FrameEnv env;
    CMainFrame* f = env.MakeFrame();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Ovelta Control Software"));

    // SCOPED_TRACE tags any failure with the pane's name. The ASSERT ends the whole test on a
    // missing pane, since the lines after it dereference that pane.
    for (const PaneExpectation& p : kPanes) {
        SCOPED_TRACE(p.name);
        auto* pane = f->findChild<CDockablePane*>(p.name);
        ASSERT_TRUE(pane);
        EXPECT_EQ(pane->GetControlId(), p.controlId);
        EXPECT_EQ(f->dockWidgetArea(pane), p.area);
    }
    EXPECT_EQ(Captions(f), QStringList({"Control-Project", "Devices List", "Project View", "Output",
                                        "Resources-Devices", "Group Devices", "Timing Control"}));
    // The project, device and timing panes share one tab group with the file view.
    const auto group = f->tabifiedDockWidgets(f->fileView);
    EXPECT_TRUE(group.contains(f->classView));
    EXPECT_TRUE(group.contains(f->timeControlView));
    EXPECT_EQ(f->fileView->tree->GetControlId(), PROJECT_TREE_ID);
    EXPECT_EQ(f->classView->tree->GetControlId(), DEVICE_TREE_ID);
    EXPECT_EQ(f->timeControlView->tree->GetControlId(), TIME_TREE_ID);

    EXPECT_EQ(f->GetPaneText(0), QStringLiteral("Ready"));
    EXPECT_EQ(f->GetPaneText(1), QString());
    // While the port is closed, pane 2 reads "Port close" in pure red.
    EXPECT_EQ(f->GetPaneText(2), QStringLiteral("Port close"));
    EXPECT_EQ(f->StatusPane(2)->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(f->GetPaneText(3), QString());
    EXPECT_EQ(f->GetPaneText(4), QString());
    EXPECT_EQ(f->StatusPane(0)->sizeHint().width(), 350);
    EXPECT_EQ(f->StatusPane(4)->sizeHint().width(), 800);

    // Separators are recorded as 0, so the expected list pins down where each separator sits as
    // well as each command.
    QList<int> buttons;
    for (QAction* a : f->toolBar->actions())
        buttons << (a->isSeparator() ? 0 : a->property("commandId").toInt());
    EXPECT_EQ(buttons, QList<int>({32783, 32880, 32881, 0, 32780, 32781, 32782, 0, 32940, 32941, 32944, 32873, 0,
                                   33161, 33163, 0, 57664}));
    EXPECT_EQ(f->CommandAction(ID_SCAN_SLAVE)->toolTip(), QStringLiteral("Scan Slave"));
    EXPECT_EQ(f->toolBar->windowTitle(), QStringLiteral("Toolbar"));

    // No view yet: the frame menu; with a view: the document menu.
    EXPECT_EQ(f->CurrentMenuResource(), IDR_MAINFRAME);
    EXPECT_TRUE(f->findChild<QMenu*>("frameMenuApplicationStyle")->actions().contains(f->CommandAction(209)));
    // Opening a first child view switches the menu to IDR_LIGHTING_MENU. Command 209 appears in
    // the frame menu's style submenu but not in the document menu's.
    f->CreateChildFrame(new QWidget, "ListView");
    EXPECT_EQ(f->CurrentMenuResource(), IDR_LIGHTING_MENU);
    EXPECT_EQ(MenuTitles(f), QStringList({"Project", "Tools", "View", "Help"}));
    EXPECT_FALSE(f->findChild<QMenu*>("menuApplicationStyle")->actions().contains(f->CommandAction(209)));
    EXPECT_TRUE(f->mdiArea->activeSubWindow()->isMaximized());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Ovelta Control Software"));
    // Timers 1 and 3 exist once the frame is loaded. The fixture keeps them off the wall clock, so
    // they never fire on their own here.
    EXPECT_TRUE(f->IsTimerActive(1));
    EXPECT_TRUE(f->IsTimerActive(3));
    // Frame timers keep their intervals to the millisecond, not rounded to whole seconds.
    f->SetTimer(7, 5900);
    // Each frame timer is a QTimer named "timer<id>". A coarse or very coarse Qt timer could fire
    // a 5900 ms interval early or late, so each one must be precise.
    for (int id : {1, 3, 7}) {
        auto* t = f->findChild<QTimer*>(QStringLiteral("timer%1").arg(id));
        ASSERT_TRUE(t) << id;
        EXPECT_EQ(t->timerType(), Qt::PreciseTimer) << id;
    }
    // Kills timer 7 so it does not outlive the test.
    f->KillTimer(7);
}

// Everything is read into locals first, then the frame is destroyed and both language globals are
// put back, so the comparisons at the end run with the English state already restored.
TEST(MainFrame, ChineseCaptionsAndMenus)
{
    FrameEnv env;
    g_chineseUi = 1;
    ASSERT_TRUE(platform::SetChineseTranslator(true));
    CMainFrame* f = env.MakeFrame();
    f->CreateChildFrame(new QWidget, "ListView");
    // Reapplies the pane captions after the child view exists, in the Chinese that is now set.
    f->UpdatePaneCaptions();
    const QStringList captions = Captions(f);
    const QStringList titles = MenuTitles(f);
    const QString title = f->windowTitle();
    const QString ready = f->GetPaneText(0);
    const int menu = f->CurrentMenuResource();
    // Label of the output window's tab 1 in the current language.
    const QString tab = COutputWnd::TabLabel(1);
    env.frame.reset();
    g_chineseUi = 0;
    platform::SetChineseTranslator(false);

    EXPECT_EQ(menu, IDR_LIGHTING_MENU_CN);
    EXPECT_EQ(captions, QStringList({QString::fromUtf8("控制-项目"), QString::fromUtf8("设备列表"),
                                     QString::fromUtf8("项目视图"), QString::fromUtf8("输出"),
                                     QString::fromUtf8("资源-设备"), QString::fromUtf8("灯组设备"),
                                     QString::fromUtf8("时间控制")}));
    EXPECT_EQ(titles, QStringList({QString::fromUtf8("工程"), QString::fromUtf8("工具"), QString::fromUtf8("视图"),
                                   QString::fromUtf8("帮助")}));
    EXPECT_EQ(title, QString::fromUtf8("Ovelta 控制软件"));
    EXPECT_EQ(ready, QString::fromUtf8("就绪"));
    EXPECT_EQ(tab, QString::fromUtf8("日志"));
}

// Opening a menu runs an update pass. A command with no handler is greyed, and a command with an
// update handler gets that handler's decision through CCmdUI.
TEST(MainFrame, UpdateHandlersGreyAndEnableEntries)
{
    FrameEnv env;
    CMainFrame* f = env.MakeFrame();
    f->CreateChildFrame(new QWidget, "ListView");
    QMenu* project = f->findChild<QMenu*>("menuProject");
    QAction* user = f->CommandAction(ID_USER);
    QAction* import = f->CommandAction(ID_IMPORT_PROJECT_DATA);

    // Emitting aboutToShow stands in for the user opening the Project menu.
    emit project->aboutToShow();
    EXPECT_FALSE(user->isEnabled()); // no handler yet: greyed

    int users = 0;
    int imports = 0;
    f->SetCommandHandler(ID_USER, [&] { ++users; });
    f->SetCommandHandler(ID_IMPORT_PROJECT_DATA, [&] { ++imports; });
    bool admin = false;
    // The handler reads admin by reference each time the menu opens, so setting admin later and
    // reopening the menu re-enables the entry.
    f->SetUpdateHandler(ID_IMPORT_PROJECT_DATA, [&](CCmdUI& ui) { ui.Enable(admin); });
    emit project->aboutToShow();
    EXPECT_TRUE(user->isEnabled());
    EXPECT_FALSE(import->isEnabled());
    import->trigger();
    EXPECT_EQ(imports, 0); // a greyed command does not run
    user->trigger();
    EXPECT_EQ(users, 1);

    admin = true;
    emit project->aboutToShow();
    EXPECT_TRUE(import->isEnabled());
    import->trigger();
    EXPECT_EQ(imports, 1);

    // Commands sent by the trees run without a menu.
    int opened = 0;
    f->SetCommandHandler(ID_PROJECT_VIEW_OPEN, [&] { ++opened; });
    // OnCommand returns whether a handler ran. ID_SCAN_SLAVE has none in this test, so it gives
    // false.
    EXPECT_TRUE(f->OnCommand(ID_PROJECT_VIEW_OPEN));
    EXPECT_FALSE(f->OnCommand(ID_SCAN_SLAVE));
    // An accelerator.
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    QTest::keyClick(f, Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(opened, 2);

    // The looks: a radio check on the current one.
    theApp.appLook = 215;
    emit f->findChild<QMenu*>("menuApplicationStyle")->aboutToShow();
    EXPECT_TRUE(f->CommandAction(215)->isChecked());
    EXPECT_FALSE(f->CommandAction(216)->isChecked());
}

// Each handler appends its own id to sent, so the test checks both which tree commands arrive and
// their order.
TEST(MainFrame, TreesSendTheirCommands)
{
    FrameEnv env;
    CMainFrame* f = env.MakeFrame();
    QList<int> sent;
    for (int id : {ID_DEVICE_SEL_CHANGED, ID_DEVICE_VIEW_OPEN, ID_PROJECT_SEL_CHANGED, ID_PROJECT_VIEW_OPEN,
                   ID_EXPAND_PROJECT_NODE, ID_TIME_SEL_CHANGED, ID_TIME_VIEW_OPEN})
        f->SetCommandHandler(id, [&sent, id] { sent << id; });

    CViewTree* project = f->fileView->tree;
    auto* root = new QTreeWidgetItem(project, {"Project#0"});
    auto* leaf = new QTreeWidgetItem(root, {"Hall#7"});
    // Node id 7 is stored in NodeIdRole, and GetSelectedNodeId reads it back after the click.
    leaf->setData(0, CFileView::NodeIdRole, 7);
    root->setExpanded(true);
    // The pane is shown and the event loop runs once so the tree is laid out. visualItemRect needs
    // that geometry to find a click point.
    f->fileView->ShowPane(true, false, true);
    QTest::qWait(1);
    // In the project tree, a node with children sends nothing when selected. Clicking the leaf
    // sends selection-changed and then expand, in that order.
    project->setCurrentItem(root); // has a child: no command
    EXPECT_TRUE(sent.isEmpty());
    const QPoint leafPos = project->visualItemRect(leaf).center();
    QTest::mouseClick(project->viewport(), Qt::LeftButton, {}, leafPos);
    EXPECT_EQ(sent, QList<int>({ID_PROJECT_SEL_CHANGED, ID_EXPAND_PROJECT_NODE}));
    EXPECT_EQ(f->fileView->GetSelectedNodeId(), 7);
    EXPECT_EQ(f->fileView->selectedNodeName, QStringLiteral("Hall#7"));
    sent.clear();
    // Only contains() is checked, because the presses that make up a double click can send the
    // selection commands again.
    QTest::mouseDClick(project->viewport(), Qt::LeftButton, {}, leafPos);
    EXPECT_TRUE(sent.contains(ID_PROJECT_VIEW_OPEN));

    sent.clear();
    CViewTree* time = f->timeControlView->tree;
    auto* timing = new QTreeWidgetItem(time, {"TimingControl"});
    new QTreeWidgetItem(timing, {"Table 1#T1"});
    f->timeControlView->ShowPane(true, false, true);
    QTest::qWait(1);
    // Unlike the project tree, the time tree reports selecting its top node even though that node
    // has a child.
    time->setCurrentItem(timing);
    EXPECT_EQ(sent, QList<int>({ID_TIME_SEL_CHANGED}));
    QTest::mouseDClick(time->viewport(), Qt::LeftButton, {}, time->visualItemRect(timing).center());
    EXPECT_TRUE(sent.contains(ID_TIME_VIEW_OPEN));
    // A plain QTreeWidget would expand the node on a double click; it stays collapsed here.
    EXPECT_FALSE(timing->isExpanded()); // the time tree's own double-click is suppressed
    QString id;
    // Writes the current item's text, "TimingControl", through the pointer.
    f->timeControlView->GetSelectedTableId(&id);
    EXPECT_EQ(id, QStringLiteral("TimingControl"));

    // Without a main window nothing is sent.
    sent.clear();
    // Trees send their commands through g_mainFrame. The fixture's destructor nulls it too, so
    // nothing needs restoring.
    g_mainFrame = nullptr;
    f->classView->tree->addTopLevelItem(new QTreeWidgetItem({"Devices"}));
    f->classView->tree->setCurrentItem(f->classView->tree->topLevelItem(0));
    EXPECT_TRUE(sent.isEmpty());
}

// Only a double click on status pane 2, the port pane, sends ID_SETTING_PORT; pane 3 is inert.
TEST(MainFrame, DoubleClickOnPortPaneOpensPortSettings)
{
    FrameEnv env;
    CMainFrame* f = env.MakeFrame();
    int opened = 0;
    f->SetCommandHandler(ID_SETTING_PORT, [&] { ++opened; });
    QTest::mouseDClick(f->StatusPane(3), Qt::LeftButton);
    EXPECT_EQ(opened, 0);
    QTest::mouseDClick(f->StatusPane(2), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
}

// A frame's constructor loads the stored look into theApp.appLook, and OnApplicationLook stores
// each new choice. After appLook is zeroed, a second frame still comes up with 208.
TEST(MainFrame, LookIsRememberedForTheNextStart)
{
    FrameEnv env;
    // A temporary frame is built only to load the look; it is destroyed at the end of the
    // statement.
    EXPECT_EQ(CMainFrame().objectName(), QStringLiteral("mainFrame"));
    EXPECT_EQ(theApp.appLook, 216); // no stored value: Fashion Black
    CMainFrame* f = env.MakeFrame();
    f->OnApplicationLook(208);
    EXPECT_EQ(theApp.appLook, 208);
    EXPECT_EQ(CurrentLookScheme(), LookScheme::Office2003);
    env.frame.reset();
    theApp.appLook = 0;
    CMainFrame again;
    EXPECT_EQ(theApp.appLook, 208);

    // LookSchemeFor(212, s) keeps s unless s is Native, in which case it gives Office2007Blue.
    EXPECT_EQ(LookSchemeFor(212, LookScheme::Office2007Silver), LookScheme::Office2007Silver);
    EXPECT_EQ(LookSchemeFor(212, LookScheme::Native), LookScheme::Office2007Blue);
    EXPECT_EQ(LookStyleName(LookScheme::Native), QStringLiteral("Windows"));
}

// The pixels of an icon, drawn at the toolbar's size over the bar's ground, that a user can
// tell from that ground.
int VisiblePixels(const QIcon& icon, const QSize& size, const QColor& ground)
{
    // The image is filled with the ground first, so transparent parts of the icon count as ground
    // and are not visible.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(ground);
    {
        QPainter p(&image);
        icon.paint(&p, QRect(QPoint(0, 0), size));
    }
    int visible = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Sum of per-channel differences. For example, (200,200,200) on a (240,240,240) ground
            // gives 120 and counts as visible, while 30 per channel gives 90 and does not.
            const int distance = std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) +
                                 std::abs(c.blue() - ground.blue());
            if (distance >= 96)
                ++visible;
        }
    }
    return visible;
}

// For each look, every non-separator toolbar action must have an icon whose visible pixels cover
// at least a fifth of the 16×16 square: 256 / 5 = 51 pixels in integer division.
TEST(MainFrame, EveryToolbarPictureStandsOutOnEveryLook)
{
    FrameEnv env;
    CMainFrame* f = env.MakeFrame();
    ASSERT_TRUE(f);
    const QSize size = f->toolBar->iconSize();
    ASSERT_EQ(size, QSize(16, 16));
    // The dark default look and the light ones.
    for (int look : {216, 207, 208, 209, 210, 215, 217, 218}) {
        f->OnApplicationLook(look);
        // The ground is the toolbar's window colour from the application palette, which the look
        // just set.
        const QColor ground = QApplication::palette(f->toolBar).color(QPalette::Window);
        for (QAction* a : f->toolBar->actions()) {
            if (a->isSeparator())
                continue;
            SCOPED_TRACE(testing::Message() << "look " << look << ", command " << a->property("commandId").toInt());
            ASSERT_FALSE(a->icon().isNull());
            // At least a fifth of the button's square carries the picture.
            EXPECT_GE(VisiblePixels(a->icon(), size, ground), size.width() * size.height() / 5);
        }
    }
    // Looks change the whole application's palette and style, so the default 216 is set back
    // before later tests run.
    f->OnApplicationLook(216);
}

// OnSettingChange copies the project tree's font to the output lists. The capture list's line
// height follows that font's metrics.
TEST(MainFrame, SettingChangeGivesTheListsTheTreeFont)
{
    FrameEnv env;
    CMainFrame* f = env.MakeFrame();
    QFont big = f->fileView->tree->font();
    // Adding 7 points makes sure the new font differs from whatever the lists had before.
    big.setPointSize(big.pointSize() + 7);
    f->fileView->tree->setFont(big);
    f->OnSettingChange();
    EXPECT_EQ(f->outputWnd->eventList->font(), big);
    EXPECT_EQ(f->outputWnd->captureList->LineHeight(), QFontMetrics(big).height());
}

// The close sequence, step by step, through the shell of the parts it stops.
class MainFrameClose : public ::testing::Test {
protected:
    // Replaces each shell hook with a recorder that appends to steps, so each test compares the
    // exact order of the close steps. env, a member, is already built when SetUp runs.
    void SetUp() override
    {
        frame = env.MakeFrame();
        testshell::FakeMainFrameShell& h = env.frameShell;
        h.beginLinkStop = [this] { steps << "linkStopping"; };
        h.stopWorkerThreads = [this] { steps << "stopWorkers"; };
        // The port state is read at call time, so a test may change portOpen before calling
        // close().
        h.isPortOpen = [this] { return portOpen; };
        h.closePort = [this] { steps << "closePort"; };
        h.stopLinkThreads = [this] { steps << "stopLinkThreads"; };
        // Records the step and captures the event list's last line at that moment, to show what
        // the user sees during the save.
        h.saveCalendar = [this] {
            steps << "saveCalendar";
            // The "Saving" line is on screen while the calendar is saved.
            lastLineWhileSaving = frame->outputWnd->eventList->GetLineText(frame->outputWnd->eventList->GetCount() - 1);
        };
        // Records the program and folder and reports success without starting any process.
        h.startProcess = [this](const QString& program, const QString& folder) {
            started << program << folder;
            return true;
        };
    }

    // Destroys the frame while env, with its clock and folder, is still alive.
    void TearDown() override { env.frame.reset(); }

    FrameEnv env;
    // Not owning: env.frame holds the frame.
    CMainFrame* frame = nullptr;
    QStringList steps;
    QStringList started;
    QString lastLineWhileSaving;
    // The port starts open, so the full sequence includes closePort.
    bool portOpen = true;
};

TEST_F(MainFrameClose, NoKeepsEverythingRunning)
{
    // The queued answer is given to the next message box shown.
    platform::QueueMessageBoxAnswer(platform::MbAnswer::No);
    // Answering No makes close() refuse: no hook runs, the frame stays visible, and exactly one
    // warning box was shown.
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_TRUE(frame->isVisible());
    const auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Are you sure to exit?"));
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Ovelta"));
    EXPECT_EQ(boxes[0].icon, platform::MbIcon::Warning);
    EXPECT_EQ(boxes[0].buttons, platform::MbButtons::YesNo);
}

TEST_F(MainFrameClose, YesStopsInOrderAndWritesTheLogs)
{
    // With the clock fixed at 2014-03-05 09:07:41, the file names and line stamps below come from
    // that date and time.
    frame->AddOutputLine(1, 0, 1, "request");
    frame->LogCapture("frame"); // Capture tab hidden: never written
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    EXPECT_TRUE(frame->close());
    // Repeated names are expected: each call to a hook is recorded, and the list fixes both how
    // many calls there are and their order.
    EXPECT_EQ(steps, QStringList({"linkStopping", "stopWorkers", "stopWorkers", "closePort", "stopLinkThreads",
                                  "stopLinkThreads", "saveCalendar", "stopLinkThreads", "stopLinkThreads"}));
    // On screen the line has no "finish."; the log file gets it appended once the save is done,
    // followed by an empty line, as is the close message.
    EXPECT_EQ(lastLineWhileSaving, QStringLiteral("2014-03-05 09:07:41 > Saving project data , please wait..."));
    EXPECT_EQ(env.FileLines("log2014-03-05.log"),
              QList<QByteArray>({"2014-03-05 09:07:41 > Saving project data , please wait...finish. ", "",
                                 "2014-03-05 09:07:41 > Ovelta close success. ", ""}));
    // The output log holds only the one request line, and both lists are empty once the logs are
    // written.
    EXPECT_EQ(env.FileLines("out2014-03-05.log"), QList<QByteArray>({"2014-03-05 09:07:41 > request"}));
    EXPECT_FALSE(QFile::exists(env.FilePath("cap2014-03-05.log")));
    for (CXListBox* l : {frame->outputWnd->outputList, frame->outputWnd->eventList})
        EXPECT_EQ(l->GetCount(), 0);
}

TEST_F(MainFrameClose, PortClosedSkipsThePortSteps)
{
    // With the port closed, closePort is skipped. Clearing the calendar hook lets the frame's own
    // step save the real calendar, so the pending save made by ScheduleSave is gone after close.
    portOpen = false;
    CTimeControl calendar;
    calendar.OnInitialUpdate();
    calendar.ScheduleSave();
    env.frameShell.saveCalendar = nullptr; // the program's calendar step: SaveIfDirty on the calendar view
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    EXPECT_TRUE(frame->close());
    EXPECT_FALSE(calendar.SavePending());
    // The event log still gets its four lines.
    EXPECT_EQ(env.FileLines("log2014-03-05.log").size(), 4);
}

TEST_F(MainFrameClose, RestartClosesWithoutTheQuestion)
{
    // With a restart pending, closing asks nothing. RestartProgram starts this executable with the
    // base folder, then posts the close.
    theApp.restartPending = 1;
    frame->LogEvent(1, 0, 1, "Import done", 0);
    frame->RestartProgram();
    ASSERT_EQ(started.size(), 2);
    EXPECT_EQ(started[0], QCoreApplication::applicationFilePath());
    EXPECT_EQ(started[1], theApp.basePath);
    EXPECT_TRUE(frame->isVisible()); // the close is posted
    // Running the event loop delivers the posted close, which hides the frame.
    QTest::qWait(20);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());
    // The event logged before the restart is written first in the day's log.
    EXPECT_EQ(env.FileLines("log2014-03-05.log").first(), QByteArray("2014-03-05 09:07:41 > Import done"));
}

// The frame, deleted when it closes as at start-up, closed while one of its modal dialogs
// runs: the dialog ends first and nothing is freed twice.
TEST(MainFrameModal, ClosingTheFrameDuringAModalDialogEndsTheDialogFirst)
{
    // Pairs a trace name with a call that runs one modal dialog.
    struct Runner {
        const char* name;
        std::function<void()> run;
    };
    const Runner runners[] = {
        {"port settings", [] { RunPortDialog(); }},
        {"about", [] { theApp.OnAbout(); }},
        {"users", [] { theApp.OnUser(); }},
        {"options", [] { theApp.OnProperties(); }},
    };
    for (const Runner& r : runners) {
        SCOPED_TRACE(r.name);
        // Each dialog gets a fresh folder and frame. The frame lives on the heap with
        // WA_DeleteOnClose, and the QPointer shows whether it was deleted.
        FrameEnv env;
        auto* frame = new CMainFrame;
        ASSERT_TRUE(frame->LoadFrame());
        frame->setAttribute(Qt::WA_DeleteOnClose);
        g_mainFrame = frame;
        frame->show();
        QPointer<CMainFrame> alive(frame);
        bool closedDuringDialog = false;
        // A zero-time single shot fires inside the dialog's own event loop, so a modal widget is
        // active when it runs. The ASSERT there leaves only the lambda.
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(QApplication::activeModalWidget());
            platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
            closedDuringDialog = frame->close();
        });
        r.run();
        EXPECT_TRUE(closedDuringDialog);
        // Runs the deferred deletes now, so a frame deleted on close is gone and the QPointer
        // reads null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull());
        EXPECT_FALSE(QApplication::activeModalWidget());
    }
}

namespace {

double Luminance(const QColor& c)
{
    // Values up to 0.03928 use the linear segment (v / 12.92); above that, the 2.4 power curve.
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Ratio of lighter to darker luminance, each plus 0.05. It runs from 1 for equal colours to 21 for
// white on black: 1.05 / 0.05.
double Contrast(const QColor& a, const QColor& b)
{
    const double x = Luminance(a), y = Luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

} // namespace

// On every look, the dark default first, the output control pane's white form shows its check
// box and group-box titles in a colour that stands out from it, and the trees and menus are
// drawn by the style that gives their arrows the text colour.
TEST(MainFrame, TheOutputControlFormIsReadableOnEveryLook)
{
    FrameEnv env;
    CMainFrame* f = env.MakeFrame();
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->daliControlWnd && f->daliControlWnd->outCtrl);
    CDaliOutCtrl* form = f->daliControlWnd->outCtrl;
    for (int look : {216, 207, 208, 209, 210, 215, 217, 218}) {
        SCOPED_TRACE(look);
        f->OnApplicationLook(look);
        QCoreApplication::processEvents();  // the new palette reaches the windows by posted events
        EXPECT_FALSE(platform::ReadableStyleName(QApplication::style()).isEmpty());
        // The element type is spelled out so that pointers to the three different widget members
        // form one list.
        for (const QWidget* w : std::initializer_list<const QWidget*>{form->enableMenu, form->sceneBox, form->controlBox}) {
            // As they are for an administrator (the check box is disabled for anyone else).
            const QColor text = w->palette().color(QPalette::Active, QPalette::WindowText);
            const QColor ground = form->palette().color(QPalette::Active, QPalette::Window);
            // 4.5 is the least contrast the test accepts between each title and the form's ground.
            EXPECT_GE(Contrast(text, ground), 4.5) << w->objectName().toStdString();
        }
    }
    f->OnApplicationLook(216);
}

// Set back to its normal colour (as when the port opens), the port pane follows the look as the
// other panes of the bar do: dark text on the light bar of a light look, not the colour of the
// look it was set on; a colour of its own stays.
TEST(MainFrame, TheStatusPaneInItsNormalColourFollowsTheLook)
{
    FrameEnv env;
    CMainFrame* f = env.MakeFrame();
    ASSERT_TRUE(f);
    // An invalid QColor clears the pane's own colour, putting it back to the normal text colour.
    f->SetPaneTextColour(2, QColor());
    // Dark, then light, then dark again shows the pane follows the look both ways and is not stuck
    // on the first colour.
    for (int look : {ID_VIEW_APPLOOK_OFF_2007_BLACK, ID_VIEW_APPLOOK_OFF_2007_SILVER, ID_VIEW_APPLOOK_OFF_2007_BLACK}) {
        SCOPED_TRACE(look);
        f->OnApplicationLook(look);
        QCoreApplication::processEvents();
        // Pane 0 never gets a colour of its own, so its text colour is the look's.
        EXPECT_EQ(f->StatusPane(2)->palette().color(QPalette::WindowText),
                  f->StatusPane(0)->palette().color(QPalette::WindowText));
    }
    // A colour set on the pane stays through a later change of look.
    f->SetPaneTextColour(2, QColor(255, 0, 0));
    f->OnApplicationLook(ID_VIEW_APPLOOK_OFF_2007_SILVER);
    QCoreApplication::processEvents();
    EXPECT_EQ(f->StatusPane(2)->palette().color(QPalette::WindowText), QColor(255, 0, 0));
}
