// The whole start-up and shut-down with a program folder as an installation ships it: in this
// process (the start-up's result and the windows it leaves), and as the real program started
// through its test seam (log in, close, cancel at the login, Brivane closed at the exit).
#include "app/LightingApp.h"
#include "app/commands/DocTemplate.h"
#include "app/commands/TestSeam.h"
#include "common/db/Database.h"
#include "common/db/ProjectDatabase.h"
#include "common/db/Schema.h"
#include "app/mainframe/AppRegistry.h"
#include "app/mainframe/ChildFrame.h"
#include "app/mainframe/MainFrame.h"
#include "common/controls/PropertySheet.h"
#include "common/frame/CommandIds.h"
#include "project/ProjectShell.h"
#include "app/output/OutputWnd.h"
#include "project/FileView.h"
#include "project/PorjectView.h"
#include "project/FromViewList.h"
#include "dali/DaliControlWnd.h"
#include "dali/DaliGroupShow.h"
#include "project/PropertiesWnd.h"
#include "timecontrol/TimeControlView.h"
#include "common/output/XListBox.h"
#include "app/users/Passwords.h"
#include "app/users/UserLogin.h"
#include "common/controls/ViewTree.h"
#include "devices/ClassView.h"
#include "devices/DriverListView.h"
#include "link/Link.h"
#include "platform/Dispatcher.h"
#include "platform/Language.h"
#include "platform/MessageBox.h"
#include "platform/ProfileFile.h"
#include "platform/WindowLookup.h"

#include "ProgramFolderFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QListWidget>
#include <QMdiArea>
#include <QProcess>
#include <QTabBar>
#include <QTreeWidget>
#include <QTemporaryDir>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

using namespace e2e;

// Reads a whole file at once; a file that cannot be opened, such as a day log never written,
// yields an empty array, so the contains() checks on it simply fail.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A program folder as "make run" prepares it, with ports of its own.
class ProgramFolderTest : public ProgramFolderFixture {
protected:
    // The shipped folder: catalogues, settings, secrets and a new database (of version).
    void Prepare(int version = db::SCHEMA_VERSION)
    {
        // At the current schema version the fixture's own run-folder preparation does everything;
        // any other version builds the folder by hand: the shipped files copied one by one, then a
        // database made by the dbcreate tool at exactly that version.
        if (version == db::SCHEMA_VERSION) {
            ASSERT_NO_FATAL_FAILURE(PrepareRunFolder());
        } else {
            QDir().mkpath(folder_);
            const QDir shipped(kSource + QStringLiteral("/resources/ovelta/programfolder"));
            // QFile::copy does not overwrite an existing target, so this copy expects folder_ to
            // hold none of the shipped files yet.
            for (const QString& f : shipped.entryList(QDir::Files))
                ASSERT_TRUE(QFile::copy(shipped.filePath(f), folder_ + QLatin1Char('/') + f));
            QProcess p;
            p.start(kBinary + QStringLiteral("/tools/dbcreate/ovelta-dbcreate"),
                    {QStringLiteral("--version"), QString::number(version), folder_});
            ASSERT_TRUE(p.waitForFinished(60000));
            // The tool's standard error is attached to the failure so a failed creation shows its
            // reason.
            ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        }
        // Written in both branches, after the folder exists, so every prepared folder gets its own
        // ports whatever the database version.
        WritePorts();
    }

    // Today's log path for a prefix: DayFile("log") gives folder_ + "/log" + the current date as
    // yyyy-MM-dd + ".log", the name the day-log checks read.
    QString DayFile(const char* prefix) const
    {
        return folder_ + QLatin1Char('/') + QLatin1String(prefix) +
               QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".log");
    }

    // Starts from the system environment, then forces the offscreen platform so no display is
    // needed and points the runtime and config directories into this test's temporary directories,
    // so the child's files land there.
    QProcessEnvironment ProcessEnvironment(const QString& login) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.path() + QStringLiteral("/config"));
        // The login variable is removed first so a value inherited from this process never reaches
        // the child; only a non-null login puts it back, and the Brivane start passes a null
        // string to leave it unset.
        env.remove(QLatin1String(TEST_LOGIN_VARIABLE));
        if (!login.isNull())
            env.insert(QLatin1String(TEST_LOGIN_VARIABLE), login);
        return env;
    }

    // Ovelta in the program folder, through its test seam.
    void StartOvelta(QProcess& p, const QString& login) const
    {
        // The program runs with the program folder as its working directory, the folder where
        // DayFile and the other checks look for its files.
        p.setWorkingDirectory(folder_);
        p.setProcessEnvironment(ProcessEnvironment(login));
        p.start(kBinary + QStringLiteral("/app/Ovelta"), {});
        // Only the process start is awaited here; readiness comes later as "ready" on standard
        // output, read with WaitForOutput.
        ASSERT_TRUE(p.waitForStarted(10000));
    }

    // Polls in steps of up to 100 ms, appending whatever arrives on the channel to collected,
    // until wanted appears, ms has passed or the process has ended. Because collected is kept
    // across calls, text read earlier still counts: "ready\n" split over two reads matches once
    // both halves are appended.
    static bool WaitForOutput(QProcess& p, QByteArray& collected, QProcess::ProcessChannel channel,
                              const QByteArray& wanted, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (!collected.contains(wanted)) {
            if (t.elapsed() > ms || p.state() == QProcess::NotRunning)
                break;
            p.waitForReadyRead(100);
            // readAll reads only the current read channel, and waitForReadyRead may have returned
            // for the other one, so the channel is set before each read.
            p.setReadChannel(channel);
            collected += p.readAll();
        }
        // One last read after the loop takes in output written just before the process ended or
        // the time ran out.
        p.setReadChannel(channel);
        collected += p.readAll();
        return collected.contains(wanted);
    }

};

// ---- in this process

TEST_F(ProgramFolderTest, StartUpWithTheShippedDatabase)
{
    Prepare();
    ASSERT_TRUE(QDir::setCurrent(folder_));
    // The seam's login is "name:password"; the name given in capitals must still log in as
    // "admin", as checked below.
    qputenv(TEST_LOGIN_VARIABLE, "ADMIN:vurlo");  // the name in another case
    ASSERT_EQ(theApp.StartUp(), StartResult::Continue);

    ASSERT_NE(g_mainFrame, nullptr);
    EXPECT_TRUE(g_mainFrame->isVisible());
    EXPECT_EQ(theApp.userName, "admin");
    EXPECT_EQ(theApp.userRights, 0);
    // Five MDI children, the same five frames checked for null just below.
    EXPECT_EQ(g_mainFrame->mdiArea->subWindowList().size(), 5);
    for (CChildFrame* f : {theApp.deviceListFrame, theApp.projectFrame, theApp.timeControlFrame,
                           theApp.timeListFrame, theApp.sequenceFrame})
        ASSERT_NE(f, nullptr);
    EXPECT_EQ(g_mainFrame->mdiArea->activeSubWindow(), theApp.projectFrame);
    EXPECT_EQ(theApp.activeViewKind, 1);
    EXPECT_NE(theApp.projectView, nullptr);
    EXPECT_NE(theApp.deviceListView, nullptr);
    // The sender thread is running although no port has been opened.
    ASSERT_NE(g_senderThread, nullptr);  // started, the port still closed
    EXPECT_TRUE(g_senderThread->IsActive());
    EXPECT_FALSE(LinkSocket().IsOpen());
    CXListBox* logs = g_mainFrame->outputWnd->eventList;
    ASSERT_GE(logs->GetCount(), 3);
    // The newest event line is the login message, which also reaches the day log checked after the
    // exit.
    EXPECT_TRUE(logs->GetLineText(logs->GetCount() - 1).endsWith("Software open success.Login user:admin"));
    EXPECT_EQ(g_mainFrame->GetPaneText(1), "User:admin");
    EXPECT_EQ(db::ReadSchemaVersion(g_connection), db::SCHEMA_VERSION);
    // The shipped access code is kept as its hash from the first start on.
    const QByteArray secrets = ReadAll(folder_ + QStringLiteral("/secrets.ini"));
    // After the first start secrets.ini no longer holds the access code in plain text, the stored
    // value is a password hash, and AccessCodeMatches still accepts the code against it.
    EXPECT_FALSE(secrets.contains("BRCTVELGM7305"));
    EXPECT_TRUE(users::IsPasswordHash(QString::fromStdString(*db::ReadSecret(folder_, users::ACCESS_CODE_KEY))));
    EXPECT_TRUE(users::AccessCodeMatches(folder_, "BRCTVELGM7305"));

    // Exit: the question (answered Yes by script), the logs written, the database closed.
    QPointer<CMainFrame> frame = g_mainFrame;
    // close() runs the exit question; the scripted answer is Yes, so the frame goes on to be
    // destroyed.
    EXPECT_TRUE(frame->close());
    // The QPointer turns null only once the frame object is deleted, so this waits for its
    // destruction, not just its hiding.
    EXPECT_TRUE(WaitFor([&] { return frame.isNull(); }, 5000));
    // No event loop returns here, so ExitInstance is called directly; it must leave the database
    // connection closed, checked next.
    EXPECT_EQ(theApp.ExitInstance(), 0);
    EXPECT_FALSE(g_connection.IsOpen());
    const QByteArray day = ReadAll(DayFile("log"));
    EXPECT_TRUE(day.contains("Initiliaze ok :"));
    EXPECT_TRUE(day.contains("Software open success.Login user:admin"));
    EXPECT_TRUE(day.contains("Ovelta close success."));
    std::vector<QString> texts;
    // Collects the texts of the message boxes recorded during this run; the exit question must be
    // the only one.
    for (const auto& b : platform::TakeShownMessageBoxes())
        texts.push_back(b.text);
    EXPECT_EQ(texts, std::vector<QString>{"Are you sure to exit?"});
}

// What the user sees first after the login, in both languages: the project view in front with
// its tabs, the panes the view switches leave shown, the tabbed trees' captions whole in a
// main window 1280 pixels wide, and the device tree's buses and controllers with their expand
// indicators drawn before anything was opened.
struct FirstViewCase {
    // The value written to the LANGUAGE setting: "0" for the English case, "1" for the Chinese
    // case.
    const char* language;
    QStringList treeCaptions;     // project, device and timing panes
    QStringList projectTabs;      // the project view's tabs
};

// Lets gtest name a failing parameter by its language instead of printing the raw bytes of the
// struct.
void PrintTo(const FirstViewCase& c, std::ostream* os)
{
    *os << "LANGUAGE " << c.language;
}

class FirstViewTest : public ProgramFolderTest, public testing::WithParamInterface<FirstViewCase> {
protected:
    // The Chinese case switches a global flag and translator that outlive the test, so both are
    // reset after the base tear-down for the tests that follow in this process.
    void TearDown() override
    {
        ProgramFolderTest::TearDown();
        g_chineseUi = 0;
        platform::SetChineseTranslator(false);
    }
};

// The pixels of the tree's branch column on an item's row that differ from the tree's ground.
int DrawnBranchPixels(QTreeWidget* tree, QTreeWidgetItem* item)
{
    // The branch column is the indentation-wide strip left of the item's rect; the viewport is
    // rendered and every pixel there whose summed RGB distance from the Base colour reaches 96
    // counts. With ground (30,30,30), a pixel (80,80,80) is 150 away and counts, (50,50,50) is 60
    // away and does not. std::max keeps x from going below 0.
    const QRect row = tree->visualItemRect(item);
    const QImage image = tree->viewport()->grab().toImage();
    const QColor ground = tree->palette().color(QPalette::Base);
    int drawn = 0;
    for (int y = row.top(); y <= row.bottom(); ++y) {
        for (int x = std::max(0, row.left() - tree->indentation()); x < row.left(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) +
                    std::abs(c.blue() - ground.blue()) >= 96)
                ++drawn;
        }
    }
    return drawn;
}

TEST_P(FirstViewTest, ProjectViewInFrontWithItsPanes)
{
    const FirstViewCase& c = GetParam();
    Prepare();
    std::string error;
    // The demo project is written into the program folder from the scenario file before the
    // start-up reads the folder.
    ASSERT_TRUE(RunTool(kBinary + QStringLiteral("/tools/devsim/ovelta-demo-project"),
                        {QStringLiteral("--scenario"), kSource + QStringLiteral("/tools/devsim/scenarios/demo.json"), folder_},
                        &error))
        << error;
    // Written before StartUp so the start-up comes up in the case's language.
    WriteSetting("LANGUAGE", c.language);
    ASSERT_TRUE(QDir::setCurrent(folder_));
    qputenv(TEST_LOGIN_VARIABLE, "admin:vurlo");
    ASSERT_EQ(theApp.StartUp(), StartResult::Continue);
    CMainFrame* frame = g_mainFrame;
    ASSERT_NE(frame, nullptr);
    // A normal window 1280 pixels wide gives the caption checks a known width; the width is
    // awaited because the resize need not be applied at once.
    frame->showNormal();
    frame->resize(1280, 900);
    ASSERT_TRUE(WaitFor([&] { return frame->width() == 1280; }, 5000));

    // The project view in front: its tabs, each with its (still empty) list.
    ASSERT_NE(theApp.projectFrame, nullptr);
    EXPECT_EQ(frame->mdiArea->activeSubWindow(), theApp.projectFrame);
    ASSERT_EQ(theApp.projectFrame->widget(), static_cast<QWidget*>(theApp.projectView));
    EXPECT_TRUE(theApp.projectView->isVisible());
    QStringList tabs;
    for (int i = 0; i < theApp.projectView->count(); ++i)
        tabs << theApp.projectView->tabText(i);
    EXPECT_EQ(tabs, c.projectTabs);
    // The view in front must be the output list, the same object as the view's outputList.
    auto* list = qobject_cast<CFromViewList*>(theApp.projectView->GetActiveView());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list, theApp.projectView->outputList);
    EXPECT_TRUE(list->isVisible());

    // Docked where they belong; the trees and the output shown. The view switches of the
    // start-up hide the resource, group and output-control panes.
    struct Pane {
        CDockablePane* pane;
        Qt::DockWidgetArea area;
        bool shown;
    };
    // Each pane's expected dock area and shown state; the last three are the ones the start-up
    // view switches hide.
    const Pane panes[] = {
        {frame->fileView, Qt::LeftDockWidgetArea, true},         {frame->classView, Qt::LeftDockWidgetArea, true},
        {frame->timeControlView, Qt::LeftDockWidgetArea, true},  {frame->outputWnd, Qt::BottomDockWidgetArea, true},
        {frame->propertiesWnd, Qt::LeftDockWidgetArea, false},   {frame->daliGroupShow, Qt::BottomDockWidgetArea, false},
        {frame->daliControlWnd, Qt::RightDockWidgetArea, false},
    };
    for (const Pane& p : panes) {
        SCOPED_TRACE(p.pane->objectName().toStdString());
        EXPECT_EQ(frame->dockWidgetArea(p.pane), p.area);
        EXPECT_EQ(p.pane->IsPaneVisible(), p.shown);
        EXPECT_FALSE(p.pane->isFloating());
    }
    EXPECT_TRUE(frame->outputWnd->isVisible());
    // Of the three tabbed trees only the front tab's widget is visible, which here is the project
    // tree.
    EXPECT_TRUE(frame->fileView->isVisible());  // the front tab of its group

    // The tabbed trees' captions drawn whole.
    QTabBar* trees = nullptr;
    // The tree tab bar is the visible pane tab bar with three tabs; if several matched, the last
    // one would be used.
    for (QTabBar* bar : frame->PaneTabBars())
        if (bar->isVisible() && bar->count() == 3)
            trees = bar;
    ASSERT_NE(trees, nullptr);
    QStringList captions;
    for (int i = 0; i < trees->count(); ++i) {
        captions << trees->tabText(i);
        // A tab at least as wide as its text and ending inside the bar shows its caption uncut;
        // ElideNone and a bar no narrower than its size hint are checked along with it.
        EXPECT_GE(trees->tabRect(i).width(), trees->fontMetrics().horizontalAdvance(trees->tabText(i)))
            << trees->tabText(i).toStdString();
        EXPECT_LE(trees->tabRect(i).right(), trees->width()) << trees->tabText(i).toStdString();
    }
    EXPECT_EQ(captions, c.treeCaptions);
    EXPECT_EQ(trees->elideMode(), Qt::ElideNone);
    EXPECT_GE(trees->width(), trees->sizeHint().width());

    // The buses and controllers of the demo have children; their indicators show unopened.
    frame->classView->ShowPane(true, false, false);
    ASSERT_TRUE(WaitFor([&] { return frame->classView->tree->isVisible(); }, 5000));
    QTreeWidget* tree = frame->classView->tree;
    // Drawn in the look's colours (the dark default look: white window text).
    tree->setPalette(QApplication::palette(tree));
    ASSERT_EQ(theApp.appLook, 216);
    ASSERT_NE(frame->classView->rootItem, nullptr);
    int checked = 0;
    // Every bus must have children, be closed and still show an indicator with at least four
    // branch pixels drawn; each of its controllers must allow an indicator too. The demo's two
    // buses are counted.
    for (int b = 0; b < frame->classView->rootItem->childCount(); ++b) {
        QTreeWidgetItem* bus = frame->classView->rootItem->child(b);
        SCOPED_TRACE(bus->text(0).toStdString());
        ASSERT_GT(bus->childCount(), 0);
        EXPECT_FALSE(bus->isExpanded());
        EXPECT_NE(bus->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
        for (int m = 0; m < bus->childCount(); ++m)
            EXPECT_NE(bus->child(m)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
        EXPECT_GE(DrawnBranchPixels(tree, bus), 4);
        ++checked;
    }
    EXPECT_EQ(checked, 2);
    // A controller with gear, once its bus is open, shows its indicator too.
    QTreeWidgetItem* bus = frame->classView->rootItem->child(0);
    // Opening the first bus gives its controllers rows of their own, so the first controller with
    // children can be grabbed while still closed.
    bus->setExpanded(true);
    QTreeWidgetItem* withGear = nullptr;
    for (int m = 0; m < bus->childCount() && !withGear; ++m)
        if (bus->child(m)->childCount() > 0)
            withGear = bus->child(m);
    ASSERT_NE(withGear, nullptr);
    EXPECT_FALSE(withGear->isExpanded());
    EXPECT_GE(DrawnBranchPixels(tree, withGear), 4);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, FirstViewTest,
    testing::Values(FirstViewCase{"0",
                                  {"Project View", "Devices List", "Timing Control"},
                                  {"Output Resource", "Input Resource", "Resource Management"}},
                    FirstViewCase{"1",
                                  {QString::fromUtf8("项目视图"), QString::fromUtf8("设备列表"),
                                   QString::fromUtf8("时间控制")},
                                  {QString::fromUtf8("输出资源"), QString::fromUtf8("输入资源"),
                                   QString::fromUtf8("资源管理")}}),
    [](const testing::TestParamInfo<FirstViewCase>& info) {
        // Names the two instances Chinese and English instead of by index.
        return std::string(info.param.language) == "1" ? "Chinese" : "English";
    });

// "Displays auto query resource status results" of the Properties sheet takes effect when
// the sheet's OK is pressed, on and off again, in the running program.
TEST_F(ProgramFolderTest, TimedReadLoggingFollowsThePropertiesOk)
{
    Prepare();
    ASSERT_TRUE(QDir::setCurrent(folder_));
    qputenv(TEST_LOGIN_VARIABLE, "admin:vurlo");
    ASSERT_EQ(theApp.StartUp(), StartResult::Continue);
    ASSERT_NE(g_mainFrame, nullptr);
    ASSERT_EQ(g_mainFrame->logTimedReads, 0);
    ASSERT_FALSE(ProjectShell().LogTimedReads());
    // On, off, on: the option is switched from both states, and back on again.
    for (const bool on : {true, false, true}) {
        SCOPED_TRACE(on);
        bool pressed = false;
        // The zero timer fires inside the modal loop OnCommand starts, so the sheet is the active
        // modal widget; an ASSERT here leaves only the lambda, which is why pressed is checked
        // after OnCommand returns.
        QTimer::singleShot(0, [&] {
            auto* sheet = qobject_cast<CPropertySheet*>(QApplication::activeModalWidget());
            ASSERT_NE(sheet, nullptr);
            auto* check = sheet->findChild<QCheckBox*>(QStringLiteral("queryLogCheck"));
            ASSERT_NE(check, nullptr);
            // The box must be in the opposite state before the click, so one click sets it to on.
            ASSERT_NE(check->isChecked(), on);
            check->click();
            sheet->OkButton()->click();
            pressed = true;
        });
        ASSERT_TRUE(g_mainFrame->OnCommand(ID_PROPERTIES));
        ASSERT_TRUE(pressed);
        // Both the main frame's flag and the project shell's stored value must follow the OK.
        EXPECT_EQ(g_mainFrame->logTimedReads, on ? 1 : 0);
        EXPECT_EQ(ProjectShell().LogTimedReads(), on);
    }
    QPointer<CMainFrame> frame = g_mainFrame;
    EXPECT_TRUE(frame->close());
    EXPECT_TRUE(WaitFor([&] { return frame.isNull(); }, 5000));
    EXPECT_EQ(theApp.ExitInstance(), 0);
    // Clears the recorded exit question so it does not carry over into a later test.
    platform::TakeShownMessageBoxes();
}

TEST_F(ProgramFolderTest, CancelAtTheLoginEndsBeforeAnyWindow)
{
    Prepare();
    ASSERT_TRUE(QDir::setCurrent(folder_));
    // Fires inside the login dialog's modal loop and rejects it; with no dialog open nothing
    // happens.
    QTimer::singleShot(0, [] {
        if (theApp.loginDialog)
            theApp.loginDialog->reject();
    });
    // The start-up asks for the process to end: no main frame was made and the login dialog
    // pointer is cleared.
    EXPECT_EQ(theApp.StartUp(), StartResult::ExitProcess);  // the process ends with code 0
    EXPECT_EQ(g_mainFrame, nullptr);
    EXPECT_EQ(theApp.loginDialog, nullptr);
    EXPECT_EQ(theApp.userRights, 255);
    EXPECT_TRUE(g_connection.IsOpen());  // not closed on purpose: the process exit releases it
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());
}

TEST_F(ProgramFolderTest, OldDatabaseIsUpgradedAtStart)
{
    Prepare(1);
    ASSERT_TRUE(QDir::setCurrent(folder_));
    {
        db::Connection c;
        ASSERT_EQ(c.Open(folder_ + QStringLiteral("/qrdb.mdb"), *db::ReadDatabasePassword(folder_)), db::OpenStatus::Ok);
        EXPECT_EQ(db::ReadSchemaVersion(c), 1);
    }
    qputenv(TEST_LOGIN_VARIABLE, "admin:vurlo");
    ASSERT_EQ(theApp.StartUp(), StartResult::Continue);
    // The start-up moved the version-1 database to the current schema, without a message box, and
    // the login still gives rights 0.
    EXPECT_EQ(db::ReadSchemaVersion(g_connection), db::SCHEMA_VERSION);
    EXPECT_EQ(theApp.userRights, 0);
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());
}

// ---- the real program

TEST_F(ProgramFolderTest, RealProgramLogsInAndCloses)
{
    Prepare();
    QProcess ovelta;
    // The real program gets the login through the environment variable and reports "ready" on
    // standard output once it is up.
    StartOvelta(ovelta, QStringLiteral("admin:vurlo"));
    QByteArray out, err;
    ASSERT_TRUE(WaitForOutput(ovelta, out, QProcess::StandardOutput, "ready\n", 60000))
        << out.toStdString() << ovelta.readAllStandardError().toStdString();
    // "close" on standard input asks the seam to close the main window; the exit question is
    // answered and written to standard error with the "messagebox:" prefix.
    ovelta.write("close\n");
    ASSERT_TRUE(ovelta.waitForFinished(30000));
    EXPECT_EQ(ovelta.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(ovelta.exitCode(), 0);
    err = ovelta.readAllStandardError();
    EXPECT_TRUE(err.contains("messagebox: Ovelta: Are you sure to exit?")) << err.toStdString();
    // The login error message must not appear in standard error.
    EXPECT_FALSE(err.contains("eeror")) << err.toStdString();
    const QByteArray day = ReadAll(DayFile("log"));
    EXPECT_TRUE(day.contains("Initiliaze :"));
    EXPECT_TRUE(day.contains("Software open success.Login user:admin"));
    EXPECT_TRUE(day.contains("Ovelta close success."));
}

// The main window closed while a dialog or a sheet that one of its menus opened is on screen:
// the whole shut-down runs and the process ends with 0.
TEST_F(ProgramFolderTest, RealProgramClosedWithADialogOpenEndsWithCodeZero)
{
    Prepare();
    // One menu command per case and the class name the seam reports when the dialog or sheet it
    // opens is shown.
    const struct {
        int command;
        const char* shown;
    } cases[] = {
        {ID_APP_ABOUT, "CAboutDlg"},
        {ID_USER, "CSetUser"},
        {ID_PROPERTIES, "CPropertySheet"},
        {ID_SETTING_PORT, "CSetUdpPort"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // The day log is removed first so the final check sees only this run's close line.
        QFile::remove(DayFile("log"));
        QProcess ovelta;
        StartOvelta(ovelta, QStringLiteral("admin:vurlo"));
        QByteArray out;
        ASSERT_TRUE(WaitForOutput(ovelta, out, QProcess::StandardOutput, "ready\n", 60000))
            << out.toStdString() << ovelta.readAllStandardError().toStdString();
        // "open <command id>" runs the menu command in the program; the seam answers "shown
        // <class>" once the window is up.
        ovelta.write(QByteArray("open ") + QByteArray::number(c.command) + '\n');
        const QByteArray shown = QByteArray("shown ") + c.shown + '\n';
        ASSERT_TRUE(WaitForOutput(ovelta, out, QProcess::StandardOutput, shown, 30000))
            << out.toStdString() << ovelta.readAllStandardError().toStdString();
        ovelta.write("close\n");
        const bool ended = ovelta.waitForFinished(30000);
        // A process that does not end is killed so none is left behind, and then the assertion
        // fails.
        if (!ended) {
            ovelta.kill();
            ovelta.waitForFinished(5000);
        }
        ASSERT_TRUE(ended) << "the process outlived its main window";
        EXPECT_EQ(ovelta.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(ovelta.exitCode(), 0);
        const QByteArray err = ovelta.readAllStandardError();
        EXPECT_TRUE(err.contains("messagebox: Ovelta: Are you sure to exit?")) << err.toStdString();
        EXPECT_TRUE(ReadAll(DayFile("log")).contains("Ovelta close success."));
    }
}

TEST_F(ProgramFolderTest, RealProgramCancelledAtTheLoginEndsWithCodeZero)
{
    Prepare();
    QProcess ovelta;
    // A wrong password keeps the login dialog up; the seam reports the error on standard error.
    StartOvelta(ovelta, QStringLiteral("admin:wrong"));
    QByteArray out, err;
    ASSERT_TRUE(WaitForOutput(ovelta, err, QProcess::StandardError, "User name or password eeror!", 60000))
        << err.toStdString();
    // At the login, "close" cancels the dialog, and the program must end with code 0 without ever
    // printing "ready".
    ovelta.write("close\n");  // Cancel of the login dialog
    ASSERT_TRUE(ovelta.waitForFinished(30000));
    EXPECT_EQ(ovelta.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(ovelta.exitCode(), 0);
    EXPECT_FALSE(ovelta.readAllStandardOutput().contains("ready"));
    EXPECT_FALSE(QFileInfo::exists(DayFile("log")));  // no main window ever existed
}

TEST_F(ProgramFolderTest, ExitClosesARunningBrivane)
{
    Prepare();
    const QString brivaneProgram = kBinary + QStringLiteral("/companion/Brivane");
    // The companion program is optional; without its binary the test is skipped.
    if (!QFileInfo::exists(brivaneProgram))
        GTEST_SKIP() << "Brivane is not built";
    QProcess brivane;
    brivane.setWorkingDirectory(folder_);
    brivane.setProcessEnvironment(ProcessEnvironment(QString()));
    brivane.start(brivaneProgram, {});
    ASSERT_TRUE(brivane.waitForStarted(10000));
    QElapsedTimer t;
    t.start();
    bool found = false;
    // Looks for Brivane's window by caption for up to 30 seconds while the process runs: each try
    // waits up to 500 ms, and a miss sleeps 100 ms through the comma expression, which then yields
    // false.
    while (!found && t.elapsed() < 30000 && brivane.state() == QProcess::Running)
        found = platform::FindWindowByCaption(QStringLiteral("Brivane"), 500) || (QThread::msleep(100), false);
    ASSERT_TRUE(found) << brivane.readAllStandardError().toStdString();

    QProcess ovelta;
    StartOvelta(ovelta, QStringLiteral("admin:vurlo"));
    QByteArray out;
    ASSERT_TRUE(WaitForOutput(ovelta, out, QProcess::StandardOutput, "ready\n", 60000));
    // Brivane must still be running while Ovelta is up, so its end afterwards comes from Ovelta's
    // exit.
    EXPECT_EQ(brivane.state(), QProcess::Running);
    ovelta.write("close\n");
    ASSERT_TRUE(ovelta.waitForFinished(30000));
    EXPECT_EQ(ovelta.exitCode(), 0);
    // Brivane went with it.
    EXPECT_TRUE(brivane.waitForFinished(15000));
    EXPECT_EQ(brivane.exitStatus(), QProcess::NormalExit);
    EXPECT_FALSE(platform::FindWindowByCaption(QStringLiteral("Brivane"), 500));
    // A Brivane that did not go is killed so no process outlives the test.
    if (brivane.state() != QProcess::NotRunning) {
        brivane.kill();
        brivane.waitForFinished(5000);
    }
}

} // namespace
