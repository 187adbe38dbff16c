// The program on a full disk and on a read-only project folder: the log lists keep their
// lines until the day file can take them (whole lines only, bounded meanwhile), a provider
// error that repeats shows one box, and a database that cannot be written ends the start.
// Each test makes a small file system of its own and skips where it cannot mount one.
#include "DbTestSupport.h"
#include "MainFrameFixture.h"
#include "SettingsFixture.h"
#include "SmallFileSystem.h"

#include "app/output/OutputWnd.h"
#include "app/users/Passwords.h"
#include "common/output/XListBox.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <mutex>

namespace {

#define REQUIRE_SMALL_FILE_SYSTEM(fs)                                                                  \
    if (!(fs).Mounted())                                                                               \
    GTEST_SKIP() << "needs a small tmpfs of its own, and " << (fs).Why()

const QString kStamp = QStringLiteral("2014-03-05 09:07:41");
const QString kNoSpace = QString::fromLocal8Bit(std::strerror(ENOSPC));

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The lines of a day file; every line must end in CR LF.
QStringList DayFileLines(const QString& path)
{
    const QByteArray all = ReadBytes(path);
    EXPECT_TRUE(all.isEmpty() || all.endsWith("\r\n")) << "a day file ends in the middle of a line";
    QStringList lines = QString::fromUtf8(all).split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
}

} // namespace

TEST(FullDisk, CaptureLinesWaitOnScreenForTheDiskAndReachTheFileWhole)
{
    SmallFileSystem fs("64k");
    REQUIRE_SMALL_FILE_SYSTEM(fs);
    FrameEnv env("1");
    CMainFrame* f = env.MakeFrame();
    ASSERT_TRUE(f);
    theApp.basePath = fs.Path();
    CXListBox* capture = f->outputWnd->captureList;
    CXListBox* output = f->outputWnd->outputList;
    auto frame = [](int i) { return QStringLiteral("A5 %1 00 11 22 33 44 55 66 77 88 99").arg(i, 4, 10, QLatin1Char('0')); };
    int next = 0;
    for (; next < 251; ++next)
        f->LogCapture(frame(next)); // the first flush: 241 lines to the file
    const QString path = fs.File(output::DayFileName(output::LogKind::Capture, QDate(2014, 3, 5)));
    const QByteArray before = ReadBytes(path);
    ASSERT_EQ(before.count("\r\n"), 241);

    fs.Fill();
    for (; next < 700; ++next)
        f->LogCapture(frame(next)); // every line past 250 wants a flush; the disk is full
    EXPECT_EQ(ReadBytes(path), before) << "a failed flush left part of its lines in the file";
    EXPECT_EQ(capture->GetCount(), 700 - 241);
    ASSERT_EQ(output->GetCount(), 1); // said once, with the system's reason
    EXPECT_EQ(output->GetLineText(0),
              kStamp + " > Log file " + QDir::toNativeSeparators(path) + " cannot be written: " + kNoSpace);

    fs.Free();
    f->LogCapture(frame(next++)); // within the minute of the failure: not tried again
    EXPECT_EQ(ReadBytes(path), before);
    env.SetNow(QDateTime(QDate(2014, 3, 5), QTime(9, 8, 41)));
    f->LogCapture(frame(next++));
    const QStringList lines = DayFileLines(path);
    ASSERT_EQ(lines.size(), next - 10);
    for (int i = 0; i < lines.size(); ++i)
        ASSERT_EQ(lines[i], kStamp + " " + frame(i)) << "line " << i;
    EXPECT_EQ(capture->GetCount(), 10);
    EXPECT_EQ(output->GetCount(), 1);

    // A failure after the file worked again is told again.
    fs.Fill();
    for (int i = 0; i < 250; ++i)
        f->LogCapture(frame(next++));
    EXPECT_EQ(output->GetCount(), 2);
    fs.Free();
    f->outputWnd->FlushCaptureLog(0); // the exit's flush tries at once and writes everything
    EXPECT_EQ(DayFileLines(path).size(), next);
    EXPECT_EQ(capture->GetCount(), 0);
}

TEST(FullDisk, LogsListStaysBoundedWhileFullAndCountsWhatItGaveUp)
{
    SmallFileSystem fs("2m");
    REQUIRE_SMALL_FILE_SYSTEM(fs);
    FrameEnv env;
    CMainFrame* f = env.MakeFrame();
    ASSERT_TRUE(f);
    theApp.basePath = fs.Path();
    CXListBox* events = f->outputWnd->eventList;
    fs.Fill();
    constexpr int kLines = output::MAX_LINES_WHILE_FAILING + 50;
    int most = 0;
    for (int i = 0; i < kLines; ++i) {
        f->LogEvent(1, 0, 1, QStringLiteral("event %1").arg(i), 0);
        f->LogEvent(0, 0, 1, " OK.", 0);
        most = std::max(most, events->GetCount());
    }
    EXPECT_EQ(most, output::MAX_LINES_WHILE_FAILING);
    EXPECT_EQ(events->GetLineText(0), kStamp + " > event 50 OK.");
    const QString path = fs.File(output::DayFileName(output::LogKind::Event, QDate(2014, 3, 5)));
    EXPECT_TRUE(ReadBytes(path).isEmpty());

    fs.Free();
    env.SetNow(QDateTime(QDate(2014, 3, 5), QTime(9, 9, 0)));
    f->LogEvent(1, 0, 1, "last", 0);
    f->LogEvent(0, 0, 1, " OK.", 0);
    const QStringList lines = DayFileLines(path);
    ASSERT_EQ(lines.size(), 1 + output::MAX_LINES_WHILE_FAILING + 1 - 10);
    EXPECT_EQ(lines[0], "2014-03-05 09:09:00 > 50 lines were given up while the log file could not be written");
    EXPECT_EQ(lines[1], kStamp + " > event 50 OK.");
    EXPECT_EQ(lines.last(), kStamp + QStringLiteral(" > event %1 OK.").arg(kLines - 10));
    EXPECT_EQ(events->GetCount(), 10);

    // Given-up lines are told once: the next flush writes only lines.
    f->outputWnd->FlushEventLog(0);
    EXPECT_EQ(DayFileLines(path).size(), lines.size() + 10);
}

namespace {

// The program's connection on a copy of a fresh database in a small file system.
class FullDiskDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs_.Mounted())
            return;
        folder_.MakeDatabase();
        ASSERT_TRUE(QFile::copy(folder_.DatabasePath(), fs_.File(db::DATABASE_FILE_NAME)));
        ASSERT_EQ(g_connection.Open(fs_.File(db::DATABASE_FILE_NAME), dbtest::KEY), db::OpenStatus::Ok);
        db::SetErrorBoxClock([this] {
            std::lock_guard<std::mutex> lock(clockMutex_);
            return now_;
        });
        platform::TakeShownMessageBoxes();
    }
    void TearDown() override
    {
        g_connection.Close();
        db::SetErrorBoxClock({});
        platform::SetMessageBoxObserver(nullptr);
        platform::TakeShownMessageBoxes();
    }
    void Advance(int seconds)
    {
        std::lock_guard<std::mutex> lock(clockMutex_);
        now_ += std::chrono::seconds(seconds);
    }

    SmallFileSystem fs_{"4m"};
    dbtest::ProgramFolder folder_;

private:
    std::mutex clockMutex_;
    std::chrono::steady_clock::time_point now_{};
};

} // namespace

TEST_F(FullDiskDatabase, ARepeatedProviderErrorShowsOneBoxAndCountsTheRestInTheLogs)
{
    REQUIRE_SMALL_FILE_SYSTEM(fs_);
    FrameEnv env;
    CMainFrame* f = env.MakeFrame();
    ASSERT_TRUE(f);
    CXListBox* events = f->outputWnd->eventList;
    const QString insert = QStringLiteral("INSERT INTO MachineTab (CtrId, CtrlName) VALUES (?, ?)");
    int row = 0;
    auto write = [&] { return theApp.ExecuteSql(insert, {QStringLiteral("B%1").arg(row++), QString(200, u'x')}); };
    fs_.Fill();

    // The same failure of another caller while the box is still open.
    bool inBox = false;
    platform::SetMessageBoxObserver([&](const platform::MessageBoxRecord&) {
        if (!inBox) {
            inBox = true;
            EXPECT_EQ(write(), 0);
        }
    });
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(write(), 0);
    auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains("database or disk is full")) << boxes[0].text.toStdString();
    ASSERT_EQ(events->GetCount(), 20);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(events->GetLineText(i), kStamp + " > " + boxes[0].text + QStringLiteral(" (repeated %1 times)").arg(i + 1));

    // Quiet for 10 s after the box was closed, then a box again; another text has its own box.
    Advance(9);
    EXPECT_EQ(write(), 0);
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());
    EXPECT_EQ(theApp.ExecuteSql(QStringLiteral("UPDATE NoSuchTab SET x = 1")), 0);
    EXPECT_EQ(platform::TakeShownMessageBoxes().size(), 1u);
    Advance(1);
    EXPECT_EQ(write(), 0);
    boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains("database or disk is full"));
    EXPECT_EQ(events->GetCount(), 21);

    fs_.Free();
    EXPECT_EQ(write(), 1);
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());
}

namespace {

const char* kConnectionFails = "Database connection fails, verify that the current path of the database !";

// A whole program folder (catalogues, settings, secrets, database) in a small file system
// that is the current directory, as for the program's start.
class StartOnSmallFileSystem : public SettingsFolderTest {
protected:
    void SetUp() override
    {
        SettingsFolderTest::SetUp();
        if (!fs_.Mounted())
            return;
        ASSERT_TRUE(QDir::setCurrent(fs_.Path()));
        auto put = [&](const char* name, const QByteArray& bytes) {
            QFile f(fs_.File(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(bytes), bytes.size());
        };
        put("DeviceType.ini", "[DEV-A0]\r\nMODEL=PQ-GW1\r\nRESCOURE=1\r\n");
        put("ResourceEvent-En.ini", "[COM_WIFI]\r\nRESTYPE=32\r\nEVENT0=0|Value report\r\n");
        put("softset.ini", "[SOFTWARE]\r\nLANGUAGE=0\r\n");
        folder_.MakeDatabase();
        ASSERT_TRUE(QFile::copy(folder_.DatabasePath(), fs_.File(db::DATABASE_FILE_NAME)));
        ASSERT_TRUE(db::WriteSecret(fs_.Path(), db::DATABASE_PASSWORD_KEY, dbtest::KEY.toStdString()));
        users::SetCheapHashesForTests(true);
        // A start that went past its checks would wait in the login dialog: end it instead,
        // so that such a fault fails the test rather than hanging it.
        loginGuard_.setInterval(50);
        QObject::connect(&loginGuard_, &QTimer::timeout, [] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        loginGuard_.start();
    }
    void TearDown() override
    {
        users::SetCheapHashesForTests(false);
        g_connection.Close();
        SettingsFolderTest::TearDown();
    }

    SmallFileSystem fs_{"4m"};
    dbtest::ProgramFolder folder_;
    QTimer loginGuard_;
};

} // namespace

TEST_F(StartOnSmallFileSystem, ADatabaseThatCannotBeWrittenEndsTheStart)
{
    REQUIRE_SMALL_FILE_SYSTEM(fs_);
    ASSERT_TRUE(fs_.MakeReadOnly());
    EXPECT_EQ(app_->StartUp(), StartResult::Fail);
    auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kConnectionFails);
    EXPECT_FALSE(g_connection.IsOpen());
}

TEST_F(StartOnSmallFileSystem, AClearAccessCodeThatCannotBeHashedInPlaceEndsTheStart)
{
    REQUIRE_SMALL_FILE_SYSTEM(fs_);
    ASSERT_TRUE(db::WriteSecret(fs_.Path(), users::ACCESS_CODE_KEY, std::string("1234")));
    fs_.Fill();
    EXPECT_EQ(app_->StartUp(), StartResult::Fail);
    auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kConnectionFails);
    EXPECT_FALSE(g_connection.IsOpen());
    EXPECT_EQ(db::ReadSecret(fs_.Path(), users::ACCESS_CODE_KEY), std::string("1234"));

    // With room for the hash the start goes on past the check (up to the login, not run here).
    fs_.Free();
    EXPECT_TRUE(users::SecureAccessCode(fs_.Path()));
    EXPECT_TRUE(users::IsPasswordHash(QString::fromStdString(*db::ReadSecret(fs_.Path(), users::ACCESS_CODE_KEY))));
}
