// The catalogue cache parser, the settings readers and writers, and the two start-up settings.
#include "SettingsFixture.h"

#include "common/AppSettings.h"
#include "common/CfgData.h"
#include "common/Settings.h"
#include "platform/ProfileFile.h"

#include <QCoreApplication>
#include <QDir>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// "中文" in code page 936.
const std::string kZhongWen = "\xD6\xD0\xCE\xC4";

// One parser case: the exact bytes of the file, the section and key looked up, and the raw value
// expected.
struct ParseCase {
    const char* name;
    std::string file;
    std::string section;
    std::string key;
    std::optional<std::string> value; // nullopt: the key does not exist
};

// Lets gtest print a case by its name only, instead of dumping its fields into failure messages.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.name;
}

class CfgDataParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CfgDataParse, ValueAsTheCacheSeesIt)
{
    const ParseCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The cache gets the path as local-encoded bytes, the form its Load takes.
    const std::string path = QFile::encodeName(dir.path() + "/c.ini").toStdString();
    {
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is opened without text mode, so CR LF endings and bytes of 0x80 and above reach
        // the parser exactly as written.
        f.write(c.file.data(), static_cast<qint64>(c.file.size()));
    }
    CCfgData cache;
    ASSERT_TRUE(cache.Load(path));
    // FindRaw gives the stored bytes before any code page conversion, or null when the section or
    // the key is absent.
    const std::string* raw = cache.FindRaw(c.section, c.key);
    if (!c.value) {
        // On failure the stray value is printed, to show what the parser kept.
        EXPECT_EQ(raw, nullptr) << "value: " << (raw ? *raw : std::string());
    } else {
        ASSERT_NE(raw, nullptr);
        EXPECT_EQ(*raw, *c.value);
    }
}

// Each case's name becomes its test name through the lambda at the end, so names must stay unique
// and valid identifiers. Traced rules: "K=abc;def=x" is cut at ';' before any '=' is sought,
// leaving "K=abc" and the value "abc". In "K=first=second" the value is what follows the last '='.
// The key runs up to the first '='. An '=' that is the second byte of a pair counts as neither.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, CfgDataParse,
    ::testing::Values(
        ParseCase{"PlainValue", "[S]\r\nK=v\r\n", "S", "K", "v"},
        ParseCase{"TwoEqualSigns", "[S]\r\nK=first=second\r\n", "S", "K", "second"},
        ParseCase{"SemicolonCutsValue", "[S]\r\nK=abc;def=x\r\n", "S", "K", "abc"},
        ParseCase{"SemicolonCommentLine", "[S]\r\n;K=hidden\r\n", "S", "K", std::nullopt},
        ParseCase{"LowerCaseSectionNotFoundUpper", "[dev-a0]\r\nMODEL=X\r\n", "DEV-A0", "MODEL", std::nullopt},
        ParseCase{"LowerCaseSectionFoundAsWritten", "[dev-a0]\r\nMODEL=X\r\n", "dev-a0", "MODEL", "X"},
        ParseCase{"KeyNamesCaseSensitive", "[S]\r\nmodel=X\r\n", "S", "MODEL", std::nullopt},
        ParseCase{"DuplicatedSectionDropsFirstKeys", "[S]\r\nA=1\r\n[S]\r\nB=2\r\n", "S", "A", std::nullopt},
        ParseCase{"DuplicatedSectionKeepsSecondKeys", "[S]\r\nA=1\r\n[S]\r\nB=2\r\n", "S", "B", "2"},
        ParseCase{"DuplicatedKeyKeepsLater", "[S]\r\nA=1\r\nA=2\r\n", "S", "A", "2"},
        ParseCase{"LastLineWithoutEndIsLost", "[S]\r\nA=1\r\nB=2", "S", "B", std::nullopt},
        ParseCase{"LineBeforeLastLineKept", "[S]\r\nA=1\r\nB=2", "S", "A", "1"},
        ParseCase{"LinesBeforeFirstSectionIgnored", "A=1\r\n[S]\r\n", "S", "A", std::nullopt},
        ParseCase{"BlanksTrimmed", "[ S ]\r\n  K \t=  v w \r\n", "S", "K", "v w"},
        ParseCase{"QuotesStay", "[S]\r\nK=\"q\"\r\n", "S", "K", "\"q\""},
        ParseCase{"BracketsInsideValue", "[S]\r\nK=a[b]c\r\n", "S", "K", "a[b]c"},
        ParseCase{"LineFeedOnly", "[S]\nK=v\n", "S", "K", "v"},
        ParseCase{"EmptyValue", "[S]\r\nK=\r\n", "S", "K", ""},
        // A byte of 0x81 or above takes the next byte with it, whatever that byte is.
        ParseCase{"DoubleByteSecondByteEquals", "[S]\r\nK=\x81=X\r\n", "S", "K", "\x81=X"},
        ParseCase{"DoubleByteSecondByteSemicolon", "[S]\r\nK=\xB0;rest\r\n", "S", "K", "\xB0;rest"},
        ParseCase{"DoubleByteInKey", "[S]\r\n\x81=K=v\r\n", "S", "\x81=K", "v"},
        ParseCase{"DoubleByteSecondByteBracket", "[S\x81]]\r\nK=v\r\n", "S\x81]", "K", "v"},
        ParseCase{"DoubleByteSecondByteLineFeed", "[S]\r\nK=\x81\nX\r\n", "S", "K", "\x81\nX"},
        // 0x80 is a single character: the '=' after it splits as usual.
        ParseCase{"Byte80IsSingle", "[S]\r\nK=\x80=X\r\n", "S", "K", "X"},
        ParseCase{"ChineseValue", "[S]\r\nK=" + kZhongWen + "\r\n", "S", "K", kZhongWen}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// Load fails both for a missing path and for a folder bearing the file's name, and a failed load
// leaves no sections behind.
TEST(CfgData, LoadRefusesWhatCannotBeRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CCfgData cache;
    EXPECT_FALSE(cache.Load(QFile::encodeName(dir.path() + "/missing.ini").toStdString()));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.ini"));
    EXPECT_FALSE(cache.Load(QFile::encodeName(dir.path() + "/folder.ini").toStdString()));
    EXPECT_EQ(cache.SectionCount(), 0u);
}

// On an empty cache a null key or value has nothing to act on, so Set reports false. Once the
// section exists, a null value drops one key and a null key drops the whole section.
TEST(CfgData, SetFollowsItsRules)
{
    CCfgData cache;
    EXPECT_FALSE(cache.Set("S", nullptr, "v")); // no section: null key does nothing
    EXPECT_FALSE(cache.Set("S", "K", nullptr)); // no section: null value does nothing
    EXPECT_EQ(cache.SectionCount(), 0u);
    EXPECT_TRUE(cache.Set("S", "K", "v"));
    EXPECT_TRUE(cache.Set("S", "L", "w"));
    QString out;
    EXPECT_TRUE(cache.Get("S", "K", out, "d"));
    EXPECT_EQ(out, "v");
    EXPECT_TRUE(cache.Set("S", "K", nullptr)); // null value removes the key
    // A missing key makes Get return false and write the given default into out.
    EXPECT_FALSE(cache.Get("S", "K", out, "d"));
    EXPECT_EQ(out, "d");
    EXPECT_TRUE(cache.Get("S", "L", out, "d"));
    EXPECT_TRUE(cache.Set("S", nullptr, nullptr)); // null key removes the section
    EXPECT_EQ(cache.SectionCount(), 0u);
}

// GetString converts the stored code page 936 bytes to Unicode. GetInt reads a leading decimal
// number, skipping a blank and stopping at the first non-digit, so " 42x" gives 42.
TEST(CfgData, GetConvertsFromCodePage936)
{
    CCfgData cache;
    cache.Set("S", "K", kZhongWen.c_str());
    QString out;
    ASSERT_TRUE(cache.GetString("S", "K", out));
    EXPECT_EQ(out, QString::fromUtf8("中文"));
    int n = 0;
    cache.Set("S", "N", " 42x");
    ASSERT_TRUE(cache.GetInt("S", "N", n));
    EXPECT_EQ(n, 42);
}

// CutGbk keeps at most n bytes and never ends inside a pair. kZhongWen is two 2-byte characters.
// With n=4 both are kept. With n=3 only the first is kept, since the second would end at byte 4.
// With n=1 nothing is kept. For "a" plus the two characters, n=2 keeps "a", since the first pair
// would end at byte 3.
TEST(CfgData, GbkCutNeverSplitsACharacter)
{
    EXPECT_EQ(CutGbk(kZhongWen, 4), kZhongWen);
    EXPECT_EQ(CutGbk(kZhongWen, 3), kZhongWen.substr(0, 2));
    EXPECT_EQ(CutGbk(kZhongWen, 1), "");
    EXPECT_EQ(CutGbk("a" + kZhongWen, 2), "a");
    EXPECT_EQ(CutGbk("ab\xD6", 10), "ab"); // a lead byte without its second byte
    // An invalid pair is one replacement, not a lead byte plus a '|' of its own.
    EXPECT_EQ(GbkToUnicode("a\xFF|b"), QString::fromUtf8("a\xEF\xBF\xBD" "b"));
    // Converting back gives the same four bytes.
    EXPECT_EQ(UnicodeToGbk(QString::fromUtf8("中文")), kZhongWen);
}

// DescriptorField(d, n) returns the text between the n-th and the (n+1)-th '|'. A field with no
// bar after it comes back empty. So "AO" yields seven empty fields, and a descriptor without its
// final bar loses its last field.
TEST(DescriptorFields, SplitAtEachClosingBar)
{
    struct Case {
        QString descriptor;
        std::vector<QString> fields; // fields 0..6
    };
    const std::vector<Case> cases = {
        {"AO|AO_DALI_LIGHTING|LAMP|ICON|254|Arc|LOGARITHMIC|",
         {"AO", "AO_DALI_LIGHTING", "LAMP", "ICON", "254", "Arc", "LOGARITHMIC"}},
        {"AO|AO_DALI_LIGHTING|LAMP|ICON|254|Arc|LOGARITHMIC",
         {"AO", "AO_DALI_LIGHTING", "LAMP", "ICON", "254", "Arc", ""}},
        {"AO|AO_DALI_GROUP|DALI_GROUP3", {"AO", "AO_DALI_GROUP", "", "", "", "", ""}},
        {"AO", {"", "", "", "", "", "", ""}},
        {"", {"", "", "", "", "", "", ""}},
        {"||x||", {"", "", "x", "", "", "", ""}},
    };
    // Every descriptor is checked at all seven field numbers, with the descriptor and the number
    // in the failure message.
    for (const Case& c : cases)
        for (int n = 0; n < 7; ++n)
            EXPECT_EQ(DescriptorField(c.descriptor, n), c.fields[static_cast<size_t>(n)])
                << c.descriptor.toStdString() << " field " << n;
    // A negative field number gives a null QString.
    EXPECT_EQ(DescriptorField("a|b|", -1), QString());
}

// Splitting happens on the converted text. A pair whose second byte is the code of '|' therefore
// stays one character inside field 2 and does not end the field.
TEST(DescriptorFields, SplitAfterConversion)
{
    // 0x81 0x7C is one character whose second byte is the code of '|'.
    const std::string pair = "\x81\x7C";
    const QString ch = GbkToUnicode(pair);
    ASSERT_EQ(ch.size(), 1);
    ASSERT_NE(ch, QString("|"));
    CCfgData cache;
    // The descriptor is stored as raw code page 936 bytes, as a catalogue file holds it.
    cache.Set("DEV-E0", "R0", ("DI|DI_DALI_KEY|" + pair + "KEY|K|1||LINEAR|").c_str());
    QString descriptor;
    ASSERT_TRUE(cache.GetString("DEV-E0", "R0", descriptor));
    EXPECT_EQ(DescriptorField(descriptor, 2), ch + "KEY");
    EXPECT_EQ(DescriptorField(descriptor, 3), "K");
}

// The application's members name the settings unit's values and forward to its reads.
TEST_F(SettingsFolderTest, ApplicationMembersAreTheSettingsUnit)
{
    // The application's path and catalogue members are the settings unit's own objects, so their
    // addresses match.
    EXPECT_EQ(&app_->basePath, &g_basePath);
    EXPECT_EQ(&app_->deviceTypeCache, &settings::Catalogues().deviceType);
    EXPECT_EQ(&app_->eventCache, &settings::Catalogues().events);
    EXPECT_EQ(&app_->deviceTypeCacheLoaded, &settings::Catalogues().deviceTypeLoaded);
    EXPECT_EQ(&app_->eventCacheLoaded, &settings::Catalogues().eventsLoaded);
    EXPECT_EQ(&app_->catalogueLoadFailed, &settings::Catalogues().loadFailed);

    // Both sides read and write the same store, so a write through either one is seen by the
    // other.
    app_->WriteSetting("LOGDAYCLR", "30");
    EXPECT_EQ(settings::ReadSetting("LOGDAYCLR"), "30");
    settings::WriteSetting("LOGDAYCLR", "31");
    EXPECT_EQ(app_->ReadSetting("LOGDAYCLR"), "31");
    EXPECT_EQ(app_->ReadSettingInt("LOGDAYCLR", 0), 31);
    app_->WriteIniString("SOFTWARE", "NAME", QString::fromUtf8("灯光"), g_softsetPath);
    QString out;
    // The count 6 equals the UTF-8 length of the two characters, 3 bytes each.
    EXPECT_EQ(app_->ReadIniString("SOFTWARE", "NAME", "", out, 256, g_softsetPath), 6);
    EXPECT_EQ(out, QString::fromUtf8("灯光"));
    // The 4-byte buffer holds the first character's 3 bytes plus the terminator. The second
    // character does not fit and is left out whole rather than cut.
    char buffer[4];
    app_->ReadIniString("SOFTWARE", "NAME", "", buffer, sizeof buffer, g_softsetPath);
    EXPECT_STREQ(buffer, "灯");
    // Only catalogue files count as catalogue paths; the softset file does not.
    EXPECT_TRUE(CLightingApp::IsCataloguePath(g_deviceTypePath));
    EXPECT_FALSE(CLightingApp::IsCataloguePath(g_softsetPath));
}

using LoadSettingsTest = SettingsFolderTest;

// Each LoadSettings reads LANGUAGE again and switches g_chineseUi and the installed translation
// with it.
TEST_F(LoadSettingsTest, LanguageSwitchAtReRead)
{
    const char* text = "Missing files, failure!";
    Write("softset.ini", "[SOFTWARE]\r\nLANGUAGE=1\r\n");
    app_->LoadSettings();
    EXPECT_EQ(g_chineseUi.load(), 1);
    EXPECT_EQ(QCoreApplication::translate("CLightingApp", text), QString::fromUtf8("文件丢失，失败！"));

    // Only the value 1 selects Chinese. The values 0 and 2, a leading zero and an empty value all
    // give English.
    for (const char* other : {"0", "2", "01", ""}) {
        Write("softset.ini", std::string("[SOFTWARE]\r\nLANGUAGE=") + other + "\r\n");
        app_->LoadSettings();
        EXPECT_EQ(g_chineseUi.load(), 0) << other;
        EXPECT_EQ(QCoreApplication::translate("CLightingApp", text), QString(text)) << other;
    }

    Write("softset.ini", "[SOFTWARE]\r\nlanguage = 1 \r\n"); // file rules: any case, trimmed
    app_->LoadSettings();
    EXPECT_EQ(g_chineseUi.load(), 1);
    EXPECT_EQ(QCoreApplication::translate("CLightingApp", text), QString::fromUtf8("文件丢失，失败！"));
}

// There are two default tables: DefaultOf for the general reader, and PortDialogDefaultOf for the
// port dialog. They differ for the same key, such as NETIP, and an unknown key has an empty
// default.
TEST(SettingsTable, DefaultsPerReader)
{
    EXPECT_EQ(settings::DefaultOf("COMTIMEOUT"), "1500");
    EXPECT_EQ(settings::DefaultOf("LOGDAYCLR"), "180");
    EXPECT_EQ(settings::DefaultOf("TIMECHECKRESOURENABLE"), "1");
    EXPECT_EQ(settings::DefaultOf("NETIP"), "192.168.0.6");
    EXPECT_EQ(settings::PortDialogDefaultOf("NETIP"), "0.0.0.0");
    EXPECT_EQ(settings::PortDialogDefaultOf("NETGATEWAY"), "0.0.0.0");
    EXPECT_EQ(settings::PortDialogDefaultOf("SRCPORT"), "51168");
    EXPECT_EQ(settings::DefaultOf("NOSUCHKEY"), "");
    // DecimalValue skips leading blanks, takes a sign and digits, and stops at the first other
    // character. With no leading digit it gives 0.
    EXPECT_EQ(settings::DecimalValue(" -12abc"), -12);
    EXPECT_EQ(settings::DecimalValue("x1"), 0);
}

} // namespace
