// The settings unit: the typed reads and writes of softset.ini and of the catalogues, the two
// start-up settings, and the scoped reset of every value.
#include "common/SettingsFolder.h"

#include "common/AppSettings.h"
#include "common/CfgData.h"
#include "common/Settings.h"
#include "platform/ProfileFile.h"

#include <QFile>

#include <climits>
#include <optional>
#include <string>
#include <vector>

namespace {

// "中文" in code page 936.
const std::string kZhongWen = "\xD6\xD0\xCE\xC4";

// The shorthands of section SOFTWARE on one key with a default of its own in the table
// (LOGDAYCLR, "180").
struct TypedReadCase {
    const char* name;
    std::optional<std::string> line; // the key's line in softset.ini; nullopt: no such line
    const char* def;                 // ReadSetting's default; nullptr: the table's
    QString text;                    // what ReadSetting gives
    int number;                      // what ReadSettingInt(key, 42) gives
};

TEST_F(SettingsFolder, TypedReadsOfTheSettingsFile)
{
    const QString zhong = QString::fromUtf8("中");
    std::string longChinese;
    QString longChineseCut;
    for (int i = 0; i < 86; ++i) // 258 bytes: the read keeps 255, never half a character
        longChinese += "中";
    for (int i = 0; i < 85; ++i)
        longChineseCut += zhong;

    const std::vector<TypedReadCase> cases = {
        {"missing key, the table's default", std::nullopt, nullptr, "180", 42},
        {"missing key, the caller's default", std::nullopt, "7", "7", 42},
        {"a commented-out line is missing", ";LOGDAYCLR=30", nullptr, "180", 42},
        {"empty value", "LOGDAYCLR=", nullptr, "", 0},
        {"blanks only", "LOGDAYCLR=   ", nullptr, "", 0},
        {"value with ';' is kept whole", "LOGDAYCLR=30;days", nullptr, "30;days", 30},
        {"value with ';' first", "LOGDAYCLR=;30", nullptr, ";30", 0},
        {"key in any case, blanks trimmed", "logdayclr = 45 ", nullptr, "45", 45},
        {"sign and trailing text", "LOGDAYCLR=-12abc", nullptr, "-12abc", -12},
        {"number above the int range", "LOGDAYCLR=99999999999", nullptr, "99999999999", INT_MAX},
        {"number below the int range", "LOGDAYCLR=-99999999999", nullptr, "-99999999999", INT_MIN},
        {"text longer than the read", "LOGDAYCLR=" + longChinese, nullptr, longChineseCut, 0},
    };
    for (const TypedReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        Write("softset.ini", "[SOFTWARE]\r\n" + (c.line ? *c.line + "\r\n" : std::string()));
        EXPECT_EQ(settings::ReadSetting("LOGDAYCLR", c.def), c.text);
        EXPECT_EQ(settings::ReadSettingInt("LOGDAYCLR", 42), c.number);
    }
}

// The link's reads of the ports, the network keys and the broadcast options.
TEST_F(SettingsFolder, LinkReadsOfTheSettingsFile)
{
    struct Case {
        const char* name;
        std::optional<std::string> line; // SRCPORT's line; nullopt: no such line
        std::string text;                // ReadLinkSetting("SRCPORT", "51168")
        int number;                      // ReadLinkSettingNumber("SRCPORT", "51168")
    };
    const std::vector<Case> cases = {
        {"missing key", std::nullopt, "51168", 51168},
        {"empty value", "SRCPORT=", "", 0},
        {"value with ';'", "SRCPORT=5000;old 51168", "5000;old 51168", 5000},
        {"blanks and sign", "SRCPORT = -7x", "-7x", -7},
        {"not a number", "SRCPORT=port", "port", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write("softset.ini", "[SOFTWARE]\r\n" + (c.line ? *c.line + "\r\n" : std::string()));
        EXPECT_EQ(settings::ReadLinkSetting("SRCPORT", "51168"), c.text);
        EXPECT_EQ(settings::ReadLinkSettingNumber("SRCPORT", "51168"), c.number);
    }
}

// The same cases through the general read, from each place a value can come from: the
// settings file and a catalogue not loaded yet follow the file's rules, a loaded catalogue
// cache its parser's (a ';' ends the value there).
struct SourceCase {
    const char* name;
    std::optional<std::string> line; // the line of key K in section S
    const char* fileText;            // what a read from a file gives (default "d")
    int fileCount;                   // and its return value
    const char* cacheText;           // what a read from the loaded cache gives
    int cacheCount;                  // and its return value
};

TEST_F(SettingsFolder, GeneralReadFromFileCatalogueAndCache)
{
    const std::vector<SourceCase> cases = {
        {"missing key", std::nullopt, "d", 1, "d", 0},
        {"empty value", "K=", "", 0, "", 0},
        {"value with ';'", "K=a;b", "a;b", 3, "a", 1},
        {"number out of range", "K=99999999999", "99999999999", 11, "99999999999", 11},
    };
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = "[S]\r\n" + (c.line ? *c.line + "\r\n" : std::string());
        Write("softset.ini", file);
        Write("DeviceType.ini", file);
        settings::ScopedSettingsReset::ClearCatalogues();
        QString out;
        EXPECT_EQ(settings::ReadIniString("S", "K", "d", out, 256, g_softsetPath), c.fileCount);
        EXPECT_EQ(out, c.fileText);
        EXPECT_EQ(settings::ReadIniString("S", "K", "d", out, 256, g_deviceTypePath), c.fileCount);
        EXPECT_EQ(out, c.fileText);
        LoadDeviceTypeCache();
        EXPECT_EQ(settings::ReadIniString("S", "K", "d", out, 256, g_deviceTypePath), c.cacheCount);
        EXPECT_EQ(out, c.cacheText);
    }
}

using ReadIniStringTest = SettingsFolder;

TEST_F(ReadIniStringTest, MissingKeyGivesZeroFromCacheAndDefaultLengthFromFile)
{
    Write("DeviceType.ini", "[DEV-A0]\r\nMODEL=PQ-GW1\r\n");
    Write("softset.ini", "[SOFTWARE]\r\nLANGUAGE=0\r\n");
    QString out;
    // Before the cache is loaded the catalogue is read from the file.
    EXPECT_EQ(settings::ReadIniString("DEV-A0", "NONE", "unknown", out, 256, g_deviceTypePath), 7);
    EXPECT_EQ(out, "unknown");
    EXPECT_EQ(settings::ReadIniString("DEV-A0", "MODEL", "unknown", out, 256, g_deviceTypePath), 6);
    EXPECT_EQ(out, "PQ-GW1");
    EXPECT_EQ(settings::ReadIniString("SOFTWARE", "NONE", "abc", out, 256, g_softsetPath), 3);
    EXPECT_EQ(out, "abc");

    LoadDeviceTypeCache();
    EXPECT_EQ(settings::ReadIniString("DEV-A0", "NONE", "unknown", out, 256, g_deviceTypePath), 0);
    EXPECT_EQ(out, "unknown");
    EXPECT_EQ(settings::ReadIniString("NOSECTION", "MODEL", "", out, 256, g_deviceTypePath), 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(settings::ReadIniString("DEV-A0", "MODEL", "unknown", out, 256, g_deviceTypePath), 6);
    EXPECT_EQ(out, "PQ-GW1");
    // A default longer than the buffer is cut like a value.
    EXPECT_EQ(settings::ReadIniString("DEV-A0", "NONE", "unknown", out, 4, g_deviceTypePath), 0);
    EXPECT_EQ(out, "unk");
}

TEST_F(ReadIniStringTest, CacheOnceLoadedFileBefore)
{
    // The file's rules ignore case; the cache's do not.
    Write("DeviceType.ini", "[dev-b1]\r\nmodel=PQ-DA2\r\n");
    QString out;
    EXPECT_EQ(settings::ReadIniString("DEV-B1", "MODEL", "unknown", out, 256, g_deviceTypePath), 6);
    EXPECT_EQ(out, "PQ-DA2");
    LoadDeviceTypeCache();
    EXPECT_EQ(settings::ReadIniString("DEV-B1", "MODEL", "unknown", out, 256, g_deviceTypePath), 0);
    EXPECT_EQ(out, "unknown");
    // Once loaded, a change of the file is not seen.
    Write("DeviceType.ini", "[dev-b1]\r\nmodel=other\r\n");
    EXPECT_EQ(settings::ReadIniString("dev-b1", "model", "", out, 256, g_deviceTypePath), 6);
    EXPECT_EQ(out, "PQ-DA2");
}

TEST_F(ReadIniStringTest, ChineseTextsAreConvertedAndCutWhole)
{
    Write("DeviceType.ini", "[S]\r\nK=" + kZhongWen + "\r\n");
    const QString zhongwen = QString::fromUtf8("中文");
    for (int loaded = 0; loaded < 2; ++loaded) {
        if (loaded)
            LoadDeviceTypeCache();
        SCOPED_TRACE(loaded ? "cache" : "file");
        QString out;
        settings::ReadIniString("S", "K", "", out, 256, g_deviceTypePath);
        EXPECT_EQ(out, zhongwen);
        // The size counts the file's bytes: 4 bytes need a buffer of 5.
        EXPECT_EQ(settings::ReadIniString("S", "K", "", out, 5, g_deviceTypePath), 4);
        EXPECT_EQ(out, zhongwen);
        settings::ReadIniString("S", "K", "", out, 4, g_deviceTypePath);
        EXPECT_EQ(out, QString::fromUtf8("中"));
        // The byte form hands on UTF-8, cut to the buffer without splitting a character.
        char buffer[5];
        settings::ReadIniString("S", "K", "", buffer, sizeof buffer, g_deviceTypePath);
        EXPECT_STREQ(buffer, "中");
        // A default is the program's own text.
        settings::ReadIniString("S", "NONE", "默认", out, 256, g_deviceTypePath);
        EXPECT_EQ(out, QString::fromUtf8("默认"));
    }
}

TEST_F(ReadIniStringTest, SettingsFileIsUtf8AndWrittenThrough)
{
    settings::WriteIniString("SOFTWARE", "NAME", QString::fromUtf8("灯光"), g_softsetPath);
    QString out;
    EXPECT_EQ(settings::ReadIniString("SOFTWARE", "NAME", "", out, 256, g_softsetPath), 6);
    EXPECT_EQ(out, QString::fromUtf8("灯光"));
    settings::ReadIniString("SOFTWARE", "NAME", "", out, 6, g_softsetPath); // 5 bytes fit
    EXPECT_EQ(out, QString::fromUtf8("灯"));
    settings::WriteSetting("COMTIMEOUT", "2000");
    EXPECT_EQ(settings::ReadSettingInt("COMTIMEOUT", 1500), 2000);
    settings::WriteIniString("SOFTWARE", "COMTIMEOUT", static_cast<const char*>(nullptr), g_softsetPath);
    EXPECT_EQ(settings::ReadSetting("COMTIMEOUT"), "1500"); // the table's default
    settings::WriteIniString("SOFTWARE", nullptr, static_cast<const char*>(nullptr), g_softsetPath);
    EXPECT_TRUE(platform::ReadProfileKeys("SOFTWARE", QFile::encodeName(g_softsetPath).toStdString()).empty());
}

TEST_F(ReadIniStringTest, CatalogueWriteReachesCacheAndFileInCodePage936)
{
    Write("DeviceType.ini", "[DEV-A0]\r\nMODEL=PQ-GW1\r\n");
    LoadDeviceTypeCache();
    settings::WriteIniString("DEV-A0", "NOTE", QString::fromUtf8("中文"), g_deviceTypePath);
    QString out;
    EXPECT_EQ(settings::ReadIniString("DEV-A0", "NOTE", "", out, 256, g_deviceTypePath), 4);
    EXPECT_EQ(out, QString::fromUtf8("中文"));
    EXPECT_EQ(platform::ReadProfileString("DEV-A0", "NOTE", "", QFile::encodeName(g_deviceTypePath).toStdString()),
              kZhongWen);
    settings::WriteIniString("DEV-A0", nullptr, static_cast<const char*>(nullptr), g_deviceTypePath);
    EXPECT_EQ(settings::ReadIniString("DEV-A0", "MODEL", "gone", out, 256, g_deviceTypePath), 0);
    EXPECT_EQ(out, "gone");
}

using LoadSettingsTest = SettingsFolder;

TEST_F(LoadSettingsTest, ReplyTimeOutTakenOnlyInRange)
{
    struct Case {
        std::optional<std::string> text;
        int expected;
    };
    const std::vector<Case> cases = {
        {"499", 1500}, {"500", 500}, {"5000", 5000}, {"5001", 1500}, {"abc", 1500},
        {"", 1500},    {"-500", 1500}, {" 2500", 2500}, {"3000ms", 3000}, {"99999999999", 1500},
        {std::nullopt, 1500},
    };
    for (const Case& c : cases) {
        std::string file = "[SOFTWARE]\r\n";
        if (c.text)
            file += "COMTIMEOUT=" + *c.text + "\r\n";
        Write("softset.ini", file);
        g_comTimeout = 777;
        settings::LoadSettings();
        EXPECT_EQ(g_comTimeout.load(), c.expected) << (c.text ? *c.text : "(missing)");
    }
}

TEST(ScopedSettingsReset, PutsBackEveryValue)
{
    settings::ScopedSettingsReset whole;
    settings::ScopedSettingsReset::ClearCatalogues();
    g_basePath = "/base/";
    g_softsetPath = "/base/softset.ini";
    g_deviceTypePath = "/base/DeviceType.ini";
    g_resourceEventPath = "/base/ResourceEvent-En.ini";
    g_chineseUi = 0;
    g_comTimeout = 1500;
    settings::CatalogueCaches& caches = settings::Catalogues();
    {
        settings::ScopedSettingsReset outer;
        settings::ScopedSettingsReset::ClearCatalogues();
        caches.deviceType.Set("DEV-A0", "MODEL", "PQ-GW1");
        caches.deviceTypeLoaded = 1;
        caches.loadFailed = 0;
        {
            settings::ScopedSettingsReset reset;
            settings::SetProgramFolder("/elsewhere");
            settings::ChooseEventCatalogue(true);
            g_chineseUi = 1;
            g_comTimeout = 700;
            caches.deviceType.Set("DEV-A0", "MODEL", "changed");
            caches.events.Set("DI_KEY", "EVENT1", "1|Press");
            caches.eventsLoaded = 1;
            caches.loadFailed = 2;
            EXPECT_EQ(g_resourceEventPath, "/elsewhere/ResourceEvent.ini");
        }
        EXPECT_EQ(g_basePath, "/base/");
        EXPECT_EQ(g_softsetPath, "/base/softset.ini");
        EXPECT_EQ(g_deviceTypePath, "/base/DeviceType.ini");
        EXPECT_EQ(g_resourceEventPath, "/base/ResourceEvent-En.ini");
        EXPECT_EQ(g_chineseUi.load(), 0);
        EXPECT_EQ(g_comTimeout.load(), 1500);
        ASSERT_NE(caches.deviceType.FindRaw("DEV-A0", "MODEL"), nullptr);
        EXPECT_EQ(*caches.deviceType.FindRaw("DEV-A0", "MODEL"), "PQ-GW1");
        EXPECT_EQ(caches.events.SectionCount(), 0u);
        EXPECT_EQ(caches.deviceTypeLoaded.load(), 1);
        EXPECT_EQ(caches.eventsLoaded.load(), 0);
        EXPECT_EQ(caches.loadFailed.load(), 0);
    }
    EXPECT_EQ(caches.deviceType.SectionCount(), 0u);
    EXPECT_EQ(caches.deviceTypeLoaded.load(), 0);
}

TEST(ProgramFolder, PathsFromTheCurrentDirectory)
{
    settings::ScopedSettingsReset reset;
    settings::SetProgramFolder("/opt/site");
    EXPECT_EQ(g_basePath, "/opt/site/");
    EXPECT_EQ(g_softsetPath, "/opt/site/softset.ini");
    EXPECT_EQ(g_deviceTypePath, "/opt/site/DeviceType.ini");
    EXPECT_EQ(g_resourceEventPath, "/opt/site/ResourceEvent-En.ini");
    settings::ChooseEventCatalogue(false);
    EXPECT_EQ(g_resourceEventPath, "/opt/site/ResourceEvent-En.ini");
    settings::ChooseEventCatalogue(true);
    EXPECT_EQ(g_resourceEventPath, "/opt/site/ResourceEvent.ini");
    EXPECT_TRUE(settings::IsCataloguePath("/opt/site/DeviceType.ini"));
    EXPECT_TRUE(settings::IsCataloguePath("/opt/site/ResourceEvent.ini"));
    EXPECT_FALSE(settings::IsCataloguePath("/opt/site/softset.ini"));
    // No usable name: the relative folder.
    settings::SetProgramFolder(QString());
    EXPECT_EQ(g_basePath, "./");
    settings::SetProgramFolder(QString(256, QLatin1Char('a')));
    EXPECT_EQ(g_basePath, "./");
}

} // namespace
