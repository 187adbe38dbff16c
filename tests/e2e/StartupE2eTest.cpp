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
#include "app/output/OutputWnd.h"
#include "common/output/XListBox.h"
#include "app/users/Passwords.h"
#include "app/users/UserLogin.h"
#include "devices/DriverListView.h"
#include "link/Link.h"
#include "platform/Dispatcher.h"
#include "platform/MessageBox.h"
#include "platform/ProfileFile.h"
#include "platform/WindowLookup.h"

#include "ProgramFolderFixture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace e2e;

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
        if (version == db::SCHEMA_VERSION) {
            ASSERT_NO_FATAL_FAILURE(PrepareRunFolder());
        } else {
            QDir().mkpath(folder_);
            const QDir shipped(kSource + QStringLiteral("/resources/ovelta/programfolder"));
            for (const QString& f : shipped.entryList(QDir::Files))
                ASSERT_TRUE(QFile::copy(shipped.filePath(f), folder_ + QLatin1Char('/') + f));
            QProcess p;
            p.start(kBinary + QStringLiteral("/tools/dbcreate/ovelta-dbcreate"),
                    {QStringLiteral("--version"), QString::number(version), folder_});
            ASSERT_TRUE(p.waitForFinished(60000));
            ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        }
        const int port = RandomPort();
        WriteSetting("SRCPORT", std::to_string(port));
        WriteSetting("DESPORT", std::to_string(port + 1));
    }

    QString DayFile(const char* prefix) const
    {
        return folder_ + QLatin1Char('/') + QLatin1String(prefix) +
               QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".log");
    }

    QProcessEnvironment ProcessEnvironment(const QString& login) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.path() + QStringLiteral("/config"));
        env.remove(QLatin1String(TEST_LOGIN_VARIABLE));
        if (!login.isNull())
            env.insert(QLatin1String(TEST_LOGIN_VARIABLE), login);
        return env;
    }

    // Ovelta in the program folder, through its test seam.
    void StartOvelta(QProcess& p, const QString& login) const
    {
        p.setWorkingDirectory(folder_);
        p.setProcessEnvironment(ProcessEnvironment(login));
        p.start(kBinary + QStringLiteral("/app/Ovelta"), {});
        ASSERT_TRUE(p.waitForStarted(10000));
    }

    static bool WaitForOutput(QProcess& p, QByteArray& collected, QProcess::ProcessChannel channel,
                              const QByteArray& wanted, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (!collected.contains(wanted)) {
            if (t.elapsed() > ms || p.state() == QProcess::NotRunning)
                break;
            p.waitForReadyRead(100);
            p.setReadChannel(channel);
            collected += p.readAll();
        }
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
    qputenv(TEST_LOGIN_VARIABLE, "ADMIN:vurlo");  // the name in another case
    ASSERT_EQ(theApp.StartUp(), StartResult::Continue);

    ASSERT_NE(g_mainFrame, nullptr);
    EXPECT_TRUE(g_mainFrame->isVisible());
    EXPECT_EQ(theApp.userName, "admin");
    EXPECT_EQ(theApp.userRights, 0);
    EXPECT_EQ(g_mainFrame->mdiArea->subWindowList().size(), 5);
    for (CChildFrame* f : {theApp.deviceListFrame, theApp.projectFrame, theApp.timeControlFrame,
                           theApp.timeListFrame, theApp.sequenceFrame})
        ASSERT_NE(f, nullptr);
    EXPECT_EQ(g_mainFrame->mdiArea->activeSubWindow(), theApp.projectFrame);
    EXPECT_EQ(theApp.activeViewKind, 1);
    EXPECT_NE(theApp.projectView, nullptr);
    EXPECT_NE(theApp.deviceListView, nullptr);
    ASSERT_NE(g_senderThread, nullptr);  // started, the port still closed
    EXPECT_TRUE(g_senderThread->IsActive());
    EXPECT_FALSE(LinkSocket().IsOpen());
    CXListBox* logs = g_mainFrame->outputWnd->eventList;
    ASSERT_GE(logs->GetCount(), 3);
    EXPECT_TRUE(logs->GetLineText(logs->GetCount() - 1).endsWith("Software open success.Login user:admin"));
    EXPECT_EQ(g_mainFrame->GetPaneText(1), "User:admin");
    EXPECT_EQ(db::ReadSchemaVersion(g_connection), db::SCHEMA_VERSION);
    // The shipped access code is kept as its hash from the first start on.
    const QByteArray secrets = ReadAll(folder_ + QStringLiteral("/secrets.ini"));
    EXPECT_FALSE(secrets.contains("BRCTVELGM7305"));
    EXPECT_TRUE(users::IsPasswordHash(QString::fromStdString(*db::ReadSecret(folder_, users::ACCESS_CODE_KEY))));
    EXPECT_TRUE(users::AccessCodeMatches(folder_, "BRCTVELGM7305"));

    // Exit: the question (answered Yes by script), the logs written, the database closed.
    QPointer<CMainFrame> frame = g_mainFrame;
    EXPECT_TRUE(frame->close());
    EXPECT_TRUE(WaitFor([&] { return frame.isNull(); }, 5000));
    EXPECT_EQ(theApp.ExitInstance(), 0);
    EXPECT_FALSE(g_connection.IsOpen());
    const QByteArray day = ReadAll(DayFile("log"));
    EXPECT_TRUE(day.contains("Initiliaze ok :"));
    EXPECT_TRUE(day.contains("Software open success.Login user:admin"));
    EXPECT_TRUE(day.contains("Ovelta close success."));
    std::vector<QString> texts;
    for (const auto& b : platform::TakeShownMessageBoxes())
        texts.push_back(b.text);
    EXPECT_EQ(texts, std::vector<QString>{"Are you sure to exit?"});
}

TEST_F(ProgramFolderTest, CancelAtTheLoginEndsBeforeAnyWindow)
{
    Prepare();
    ASSERT_TRUE(QDir::setCurrent(folder_));
    QTimer::singleShot(0, [] {
        if (theApp.loginDialog)
            theApp.loginDialog->reject();
    });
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
    EXPECT_EQ(db::ReadSchemaVersion(g_connection), db::SCHEMA_VERSION);
    EXPECT_EQ(theApp.userRights, 0);
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());
}

// ---- the real program

TEST_F(ProgramFolderTest, RealProgramLogsInAndCloses)
{
    Prepare();
    QProcess ovelta;
    StartOvelta(ovelta, QStringLiteral("admin:vurlo"));
    QByteArray out, err;
    ASSERT_TRUE(WaitForOutput(ovelta, out, QProcess::StandardOutput, "ready\n", 60000))
        << out.toStdString() << ovelta.readAllStandardError().toStdString();
    ovelta.write("close\n");
    ASSERT_TRUE(ovelta.waitForFinished(30000));
    EXPECT_EQ(ovelta.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(ovelta.exitCode(), 0);
    err = ovelta.readAllStandardError();
    EXPECT_TRUE(err.contains("messagebox: Ovelta: Are you sure to exit?")) << err.toStdString();
    EXPECT_FALSE(err.contains("eeror")) << err.toStdString();
    const QByteArray day = ReadAll(DayFile("log"));
    EXPECT_TRUE(day.contains("Initiliaze :"));
    EXPECT_TRUE(day.contains("Software open success.Login user:admin"));
    EXPECT_TRUE(day.contains("Ovelta close success."));
}

TEST_F(ProgramFolderTest, RealProgramCancelledAtTheLoginEndsWithCodeZero)
{
    Prepare();
    QProcess ovelta;
    StartOvelta(ovelta, QStringLiteral("admin:wrong"));
    QByteArray out, err;
    ASSERT_TRUE(WaitForOutput(ovelta, err, QProcess::StandardError, "User name or password eeror!", 60000))
        << err.toStdString();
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
    while (!found && t.elapsed() < 30000 && brivane.state() == QProcess::Running)
        found = platform::FindWindowByCaption(QStringLiteral("Brivane"), 500) || (QThread::msleep(100), false);
    ASSERT_TRUE(found) << brivane.readAllStandardError().toStdString();

    QProcess ovelta;
    StartOvelta(ovelta, QStringLiteral("admin:vurlo"));
    QByteArray out;
    ASSERT_TRUE(WaitForOutput(ovelta, out, QProcess::StandardOutput, "ready\n", 60000));
    EXPECT_EQ(brivane.state(), QProcess::Running);
    ovelta.write("close\n");
    ASSERT_TRUE(ovelta.waitForFinished(30000));
    EXPECT_EQ(ovelta.exitCode(), 0);
    // Brivane went with it.
    EXPECT_TRUE(brivane.waitForFinished(15000));
    EXPECT_EQ(brivane.exitStatus(), QProcess::NormalExit);
    EXPECT_FALSE(platform::FindWindowByCaption(QStringLiteral("Brivane"), 500));
    if (brivane.state() != QProcess::NotRunning) {
        brivane.kill();
        brivane.waitForFinished(5000);
    }
}

} // namespace
