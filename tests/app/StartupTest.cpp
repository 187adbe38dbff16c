// The start's paths, settings and catalogue loader, and the wait for the catalogue caches: the
// checks for the two catalogue files, the language's event file, and catalogues that exist but
// cannot be read.
#include "SettingsFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <string>
#include <vector>

namespace {

// The message for a missing or unusable device type catalogue, as passed to the translation.
const char* kMissingFiles = "Missing files, failure!";
// The message for a missing or unusable event catalogue.
const char* kDataLoss = "Project data loss or damage, open failed!";

// Every start here runs with the fixture's temporary folder as the current directory, since the
// start builds all its paths from that directory.
class StartupTest : public SettingsFolderTest {
protected:
    void SetUp() override
    {
        SettingsFolderTest::SetUp();
        ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    }

    // Writes the device type catalogue and, unless left out, the English and the Chinese event
    // files. The Chinese file holds code page 936 bytes.
    void WriteCatalogues(bool english = true, bool chinese = true)
    {
        Write("DeviceType.ini", "[DEV-A0]\r\nMODEL=PQ-GW1\r\nRESCOURE=1\r\n");
        if (english)
            Write("ResourceEvent-En.ini", "[COM_WIFI]\r\nRESTYPE=32\r\nEVENT0=0|Value report\r\n");
        if (chinese)
            Write("ResourceEvent.ini", "[COM_WIFI]\r\nRESTYPE=32\r\nEVENT0=0|\xCA\xFD\xD6\xB5\r\n");
    }

    // Replaces softset.ini with a file holding only the given LANGUAGE entry.
    void Language(const char* value) { Write("softset.ini", std::string("[SOFTWARE]\r\nLANGUAGE=") + value + "\r\n"); }

    // The one box the start showed, with the program's caption.
    void ExpectOneBox(const QString& text)
    {
        // Taking the boxes also empties the list, so each check sees only the boxes shown since
        // the previous take.
        auto boxes = platform::TakeShownMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, text);
        EXPECT_EQ(boxes[0].caption, "Ovelta");
    }

    // A path that opens as a regular file but whose first read fails.
    bool LinkToUnreadable(const QString& name)
    {
        // Where /proc/self/mem is not there, the helper reports false and the caller skips.
        if (!QFileInfo(QStringLiteral("/proc/self/mem")).isFile())
            return false;
        return QFile::link(QStringLiteral("/proc/self/mem"), Path(name));
    }
};

TEST_F(StartupTest, PathsFromTheProgramFolder)
{
    WriteCatalogues();
    Language("0");
    // StartCatalogues checks the files and starts the loader. WaitForCatalogues then waits for
    // both caches and sets their loaded flags.
    ASSERT_EQ(app_->StartCatalogues(), StartResult::Continue);
    const QString base = QDir::currentPath() + QLatin1Char('/');
    EXPECT_EQ(app_->basePath, base);
    EXPECT_EQ(g_softsetPath, base + "softset.ini");
    EXPECT_EQ(g_deviceTypePath, base + "DeviceType.ini");
    // With LANGUAGE=0 the English event file is chosen.
    EXPECT_EQ(g_resourceEventPath, base + "ResourceEvent-En.ini");
    ASSERT_EQ(app_->WaitForCatalogues(), StartResult::Continue);
    EXPECT_EQ(app_->deviceTypeCacheLoaded.load(), 1);
    EXPECT_EQ(app_->eventCacheLoaded.load(), 1);
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());
    QString out;
    // Reads return the number of characters written: 6 for PQ-GW1, 2 for 32.
    EXPECT_EQ(app_->ReadIniString("DEV-A0", "MODEL", "", out, 256, g_deviceTypePath), 6);
    EXPECT_EQ(out, "PQ-GW1");
    EXPECT_EQ(app_->ReadIniString("COM_WIFI", "RESTYPE", "0", out, 256, g_resourceEventPath), 2);
    EXPECT_EQ(out, "32");
}

TEST_F(StartupTest, ChineseChoosesTheChineseEventFile)
{
    WriteCatalogues();
    Language("1");
    ASSERT_EQ(app_->StartCatalogues(), StartResult::Continue);
    EXPECT_EQ(g_resourceEventPath, QDir::currentPath() + "/ResourceEvent.ini");
    ASSERT_EQ(app_->WaitForCatalogues(), StartResult::Continue);
    QString out;
    app_->ReadIniString("COM_WIFI", "EVENT0", "", out, 256, g_resourceEventPath);
    EXPECT_EQ(out, QString::fromUtf8("0|数值"));
}

// Each missing file ends the start before any loader thread exists. Exactly one box is shown, and
// its text follows the language setting.
TEST_F(StartupTest, MissingCatalogueEndsTheStart)
{
    struct Case {
        const char* name;
        bool deviceTypes, english, chinese;
        const char* language;
        QString message;
    };
    const std::vector<Case> cases = {
        {"no DeviceType.ini", false, true, true, "0", kMissingFiles},
        {"no DeviceType.ini, Chinese", false, true, true, "1", QString::fromUtf8("文件丢失，失败！")},
        {"no English event file", true, false, true, "0", kDataLoss},
        // Chinese needs its own event file: the English one is not enough.
        {"Chinese with only the English event file", true, true, false, "1",
         QString::fromUtf8("工程数据丢失或损坏，打开失败！")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's catalogues, so each case starts from just the files it
        // names.
        for (const char* f : {"DeviceType.ini", "ResourceEvent-En.ini", "ResourceEvent.ini"})
            QFile::remove(Path(f));
        WriteCatalogues(c.english, c.chinese);
        if (!c.deviceTypes)
            QFile::remove(Path("DeviceType.ini"));
        Language(c.language);
        EXPECT_EQ(app_->StartCatalogues(), StartResult::ExitProcess);
        ExpectOneBox(c.message);
        EXPECT_EQ(g_iniLoaderThread, nullptr); // the loader never started
        EXPECT_EQ(app_->deviceTypeCacheLoaded.load(), 0);
    }
}

// A folder named like a catalogue is refused by the start itself, with the same message as a
// missing file of that kind.
TEST_F(StartupTest, CatalogueThatIsNoFileEndsTheStartWithItsOwnMessage)
{
    Language("0");
    WriteCatalogues();
    QFile::remove(Path("DeviceType.ini"));
    ASSERT_TRUE(QDir(dir_.path()).mkdir("DeviceType.ini"));
    EXPECT_EQ(app_->StartCatalogues(), StartResult::ExitProcess);
    ExpectOneBox(kMissingFiles);

    // The folder has to go before the device type file can be written again.
    ASSERT_TRUE(QDir(dir_.path()).rmdir("DeviceType.ini"));
    WriteCatalogues();
    QFile::remove(Path("ResourceEvent-En.ini"));
    ASSERT_TRUE(QDir(dir_.path()).mkdir("ResourceEvent-En.ini"));
    EXPECT_EQ(app_->StartCatalogues(), StartResult::ExitProcess);
    ExpectOneBox(kDataLoss);
}

// An unreadable catalogue passes the start's checks but makes the loader fail, so the wait reports
// ExitProcess. The device type cache is loaded only when the event file is the one that fails. The
// device type file is therefore read first, and a failure stops the loader before the event cache.
TEST_F(StartupTest, LoaderFailureEndsTheWaitWithTheFilesMessage)
{
    struct Case {
        const char* unreadable;
        const char* message;
        int deviceTypeLoaded;
    };
    for (const Case& c : {Case{"DeviceType.ini", kMissingFiles, 0}, Case{"ResourceEvent-En.ini", kDataLoss, 1}}) {
        SCOPED_TRACE(c.unreadable);
        Language("0");
        WriteCatalogues();
        QFile::remove(Path(c.unreadable));
        if (!LinkToUnreadable(c.unreadable))
            GTEST_SKIP() << "no file here whose read fails";
        ASSERT_EQ(app_->StartCatalogues(), StartResult::Continue); // it exists and looks readable
        EXPECT_EQ(app_->WaitForCatalogues(), StartResult::ExitProcess);
        ExpectOneBox(c.message);
        EXPECT_EQ(app_->deviceTypeCacheLoaded.load(), c.deviceTypeLoaded);
        EXPECT_EQ(app_->eventCacheLoaded.load(), 0);
        // Joins and drops the loader thread, so the next case starts with none.
        app_->StopWorkerThreads();
        EXPECT_EQ(g_iniLoaderThread, nullptr);
        QFile::remove(Path(c.unreadable));
    }
}

// A second start and wait read the catalogue files anew rather than keeping the first caches.
TEST_F(StartupTest, SecondStartReloadsTheCaches)
{
    WriteCatalogues();
    Language("0");
    ASSERT_EQ(app_->StartCatalogues(), StartResult::Continue);
    ASSERT_EQ(app_->WaitForCatalogues(), StartResult::Continue);
    Write("DeviceType.ini", "[DEV-A0]\r\nMODEL=PQ-GW2\r\n");
    ASSERT_EQ(app_->StartCatalogues(), StartResult::Continue);
    ASSERT_EQ(app_->WaitForCatalogues(), StartResult::Continue);
    QString out;
    app_->ReadIniString("DEV-A0", "MODEL", "", out, 256, g_deviceTypePath);
    EXPECT_EQ(out, "PQ-GW2");
    app_->StopWorkerThreads();
}

} // namespace
