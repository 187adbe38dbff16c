#pragma once
// A program folder of the test's own, as "make run" prepares it, and the clean-up of
// everything a start-up in this process leaves behind (main frame, documents, database,
// workers, login, registry file and window-lookup folder).
#include "app/LightingApp.h"
#include "app/commands/DocTemplate.h"
#include "app/commands/TestSeam.h"
#include "common/db/Database.h"
#include "app/mainframe/AppRegistry.h"
#include "app/mainframe/MainFrame.h"
#include "common/frame/MainFrameShell.h"
#include "platform/MessageBox.h"
#include "platform/ProfileFile.h"
#include "platform/WindowLookup.h"
#include "link/timers/LinkTimers.h"
#include "project/ResourceListLogic.h"
#include "timecontrol/TimeListTab.h"
#include "tools/bench/BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace e2e {

inline const QString kBinary = QStringLiteral(OVELTA_BINARY_DIR);
inline const QString kSource = QStringLiteral(OVELTA_SOURCE_DIR);

// Serves the event loop until the condition holds; false after ms.
inline bool WaitFor(const std::function<bool()>& condition, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Runs a tool to its end; false with its command line and error output when it fails.
inline bool RunTool(const QString& program, const QStringList& arguments, std::string* error)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = (program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '))).toStdString() + ": " +
                 p.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

// A UDP port on 127.0.0.1 that was free a moment ago (the benchmarks' helper), so that tests
// and the copies of this program that ctest runs side by side never share a port.
inline std::uint16_t FreePort()
{
    return bench::FreePort();
}

class ProgramFolderFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(runtime_.isValid());
        folder_ = dir_.path() + QStringLiteral("/run");
        savedCwd_ = QDir::currentPath();
        platform::SetWindowLookupDirectory(runtime_.path());
        appreg::SetRegistryFile(dir_.path() + QStringLiteral("/user/Ovelta.ini"));
        platform::TakeShownMessageBoxes();
        // Each test is a program start of its own: the start-up's two status polls (spent once
        // in a program's life) and the link's timers as a new process has them, whatever an
        // earlier start-up in this process spent.
        ResetLinkTimersForTests();
        // The time list of a new process holds no table yet (an earlier start-up's list showed
        // one, and a new list would take the first selection of that table as no change).
        g_timeListTableId.clear();
        // No output control panel slot taken: a panel an earlier start-up left open went with
        // its main window without closing, so its slot was never given back.
        ResetPanelSlots();
    }

    void TearDown() override
    {
        BeforeCleanUp();
        qunsetenv(TEST_LOGIN_VARIABLE);
        // The link ended as the program's close ends it (its port closed, its threads
        // stopped), so that the next start-up in this process opens its own port pair.
        MainFrameShell().ClosePort();
        MainFrameShell().StopLinkThreads();
        delete g_mainFrame;
        ReleaseDocTemplates();
        if (g_connection.IsOpen())
            g_connection.Close();
        theApp.StopWorkerThreads();
        theApp.userRights = 255;
        theApp.userName.clear();
        theApp.userPassword.clear();
        theApp.activeViewKind = 5;
        theApp.newDocumentCount = 0;
        QDir::setCurrent(savedCwd_);
        platform::SetWindowLookupDirectory({});
        appreg::SetRegistryFile({});
        platform::TakeShownMessageBoxes();
    }

    // What a test adds to the clean-up, before the main frame goes.
    virtual void BeforeCleanUp() {}

    // The folder of "make run": catalogues, settings, secrets and a new database.
    void PrepareRunFolder()
    {
        std::string error;
        ASSERT_TRUE(RunTool(QStringLiteral("bash"), {kSource + QStringLiteral("/scripts/prepare-run.sh"), kBinary, folder_},
                            &error))
            << error;
    }

    void WriteSetting(const char* key, const std::string& value) const
    {
        platform::WritePrivateProfileString("SOFTWARE", key, value.c_str(), Softset());
    }
    // The program's own port (SRCPORT) and the one it sends to (DESPORT: a simulator's, or
    // another free one), ports of the test's own.
    void WritePorts(std::uint16_t desPort = 0) const
    {
        const std::uint16_t src = FreePort();
        while (desPort == 0 || desPort == src)
            desPort = FreePort();
        WriteSetting("SRCPORT", std::to_string(src));
        WriteSetting("DESPORT", std::to_string(desPort));
    }
    std::string ReadSetting(const char* key) const { return platform::ReadProfileString("SOFTWARE", key, "", Softset()); }
    std::string Softset() const { return QFile::encodeName(folder_ + QStringLiteral("/softset.ini")).toStdString(); }

    QTemporaryDir dir_;
    QTemporaryDir runtime_;  // the window-lookup folder of this test's programs
    QString folder_;
    QString savedCwd_;
};

} // namespace e2e
