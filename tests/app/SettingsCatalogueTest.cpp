// The catalogue files and the settings file that a program folder is given: they must suit
// the cache parser and agree with what the program's readers expect of them.
#include "common/CfgData.h"
#include "common/Settings.h"
#include "platform/ProfileFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringDecoder>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

std::string Folder()
{
    // The trailing slash lets the file names be appended directly.
    return std::string(OVELTA_SOURCE_DIR) + "/resources/ovelta/programfolder/";
}

std::string ReadBytes(const std::string& path)
{
    // A file that cannot be opened yields an empty string, which the callers treat as a failure.
    // The binary read keeps the CR bytes that the line-ending checks look for.
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray b = f.readAll();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

// Section names in file order (each header alone on its line).
std::vector<std::string> Sections(const std::string& bytes)
{
    // Lines are split only on CRLF. For "[A]\r\nk=1\r\n[B]" the result is {"A", "B"}. Past the
    // last line, pos becomes size+2 and the loop ends. "[]" is not taken as a header, because a
    // header needs more than two characters.
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find("\r\n", pos);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(pos, end - pos);
        if (line.size() > 2 && line.front() == '[' && line.back() == ']')
            out.push_back(line.substr(1, line.size() - 2));
        pos = end + 2;
    }
    return out;
}

QString Value(const CCfgData& cache, const std::string& section, const std::string& key)
{
    // A key that is missing yields an empty QString.
    QString out;
    cache.Get(section, key, out, QString());
    return out;
}

bool Has(const CCfgData& cache, const std::string& section, const std::string& key)
{
    // A non-null raw entry means the key exists, even when its value is empty.
    return cache.FindRaw(section, key) != nullptr;
}

// The number before an entry's first '|', as the readers take it; -1 when it is not a
// plain number.
int EntryId(const QString& entry)
{
    // "3|Off" gives 3. "|x" gives -1 because the bar is at 0, a string with no bar gives -1
    // because indexOf returns -1, and "a|b" gives -1 because toInt fails.
    qsizetype bar = entry.indexOf(u'|');
    if (bar <= 0)
        return -1;
    bool ok = false;
    int id = entry.left(bar).toInt(&ok);
    return ok ? id : -1;
}

int TypeByte(const std::string& section)
{
    // Everything after "DEV-" is read as hex, so "DEV-A1" gives 0xA1 = 161. Callers check the
    // section name against the DEV-XX pattern first, so std::stoi sees two hex digits.
    return std::stoi(section.substr(4), nullptr, 16);
}

// How many resources the device's type table and the resource lists hold for a type.
int ResourceLimit(int type)
{
    if (type == 0xA0 || type == 0xB0)
        return 16;
    if ((type >= 0xA1 && type <= 0xA4) || type == 0xB1)
        return 32;
    return 16; // gear tables, and the controller types the mapping puts there
}

TEST(ShippedCatalogues, EveryLineEndedWithCrLf)
{
    // Each file must end in CRLF, and every LF in it must follow a CR. The check i > 0 avoids
    // reading before the first byte.
    for (const char* name : {"DeviceType.ini", "ResourceEvent-En.ini", "ResourceEvent.ini", "softset.ini"}) {
        SCOPED_TRACE(name);
        const std::string bytes = ReadBytes(Folder() + name);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\n') {
                ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare line feed at " << i;
            }
        }
    }
}

class ShippedCatalogueContents : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(devices_.Load(Folder() + "DeviceType.ini"));
        ASSERT_TRUE(english_.Load(Folder() + "ResourceEvent-En.ini"));
        ASSERT_TRUE(chinese_.Load(Folder() + "ResourceEvent.ini"));
        // The section lists are taken from the raw bytes as well, because the order and duplicate
        // checks need the file as written, not the loaded cache.
        deviceSections_ = Sections(ReadBytes(Folder() + "DeviceType.ini"));
        eventSections_ = Sections(ReadBytes(Folder() + "ResourceEvent-En.ini"));
    }

    CCfgData devices_, english_, chinese_;
    std::vector<std::string> deviceSections_, eventSections_;
};

TEST_F(ShippedCatalogueContents, DeviceTypesTheProgramNames)
{
    std::set<std::string> names(deviceSections_.begin(), deviceSections_.end());
    // A set smaller than the list means some section name appears twice.
    EXPECT_EQ(names.size(), deviceSections_.size()) << "a section is duplicated";
    for (const char* s : {"DEV-A0", "DEV-B0", "DEV-A1", "DEV-A2", "DEV-A3", "DEV-A4", "DEV-B1", "DEV-B2",
                          "DEV-B3", "DEV-B4", "DEV-00", "DEV-06", "DEV-08", "DEV-FF", "DEV-E0", "DEV-E4",
                          "DEV-E7", "DEV-E8"})
        EXPECT_TRUE(names.count(s)) << s;
    EXPECT_EQ(Value(devices_, "DEV-B1", "MODEL"), "PQ-DA2");
    EXPECT_EQ(Value(devices_, "DEV-B2", "MODEL"), "PQ-RL6");
    EXPECT_EQ(Value(devices_, "DEV-B3", "MODEL"), "PQ-RL3");
    EXPECT_EQ(Value(devices_, "DEV-B4", "MODEL"), "PQ-AV7");
    // Brivane reads the model through the ordinary profile rules: the same answer.
    EXPECT_EQ(platform::ReadProfileString("DEV-B1", "MODEL", "", Folder() + "DeviceType.ini"), "PQ-DA2");
}

TEST_F(ShippedCatalogueContents, EveryDescriptorComplete)
{
    const QRegularExpression sectionName("^DEV-[0-9A-F]{2}$");
    const std::set<QString> kinds = {"AO", "DO", "COM", "AI", "DI"};
    for (const std::string& s : deviceSections_) {
        SCOPED_TRACE(s);
        ASSERT_TRUE(sectionName.match(QString::fromStdString(s)).hasMatch());
        EXPECT_FALSE(Value(devices_, s, "MODEL").isEmpty());
        bool ok = false;
        // RESCOURE holds the number of descriptors. It must be at least 1 and no more than the
        // limit for the section's type byte.
        const int count = Value(devices_, s, "RESCOURE").toInt(&ok);
        ASSERT_TRUE(ok);
        EXPECT_GE(count, 1);
        EXPECT_LE(count, ResourceLimit(TypeByte(s)));
        for (int r = 0; r < count; ++r) {
            const std::string key = "R" + std::to_string(r);
            const QString d = Value(devices_, s, key);
            SCOPED_TRACE(key + "=" + d.toStdString());
            // Seven bars with a trailing bar give seven fields. Field 0 is one of the five kinds,
            // and field 1 must begin with that kind and an underscore, as "AO_DALI_GROUP" begins
            // with "AO_".
            EXPECT_EQ(d.count(u'|'), 7);
            EXPECT_TRUE(d.endsWith(u'|'));
            EXPECT_TRUE(kinds.count(DescriptorField(d, 0)));
            const QString type = DescriptorField(d, 1);
            EXPECT_TRUE(type.startsWith(DescriptorField(d, 0) + "_"));
            // The type names a section of both event files.
            EXPECT_TRUE(Has(english_, type.toStdString(), "RESTYPE"));
            EXPECT_TRUE(Has(chinese_, type.toStdString(), "RESTYPE"));
            EXPECT_FALSE(DescriptorField(d, 2).isEmpty());
            EXPECT_FALSE(DescriptorField(d, 4).isEmpty());
        }
        // No key R<count> may exist, so no descriptor sits just past the declared count.
        EXPECT_FALSE(Has(devices_, s, "R" + std::to_string(count)));
    }
}

TEST_F(ShippedCatalogueContents, GroupResourcesOfTheDaliControllers)
{
    for (const char* s : {"DEV-A1", "DEV-B1"}) {
        SCOPED_TRACE(s);
        const int count = Value(devices_, s, "RESCOURE").toInt();
        ASSERT_GE(count, 20);
        for (int r = 0; r < count; ++r) {
            const QString text = DescriptorField(Value(devices_, s, "R" + std::to_string(r)), 2);
            // Resources 3 to 18 are DALI groups 0 to 15. For example, R3 is "DALI_GROUP0", and 3 +
            // 61 = 64 + 0.
            if (r >= 3 && r <= 18) {
                EXPECT_EQ(text, QString("DALI_GROUP%1").arg(r - 3));
                // resource + 61 = 64 + group; the group is the text after its first ten characters
                EXPECT_EQ(r + 61, 64 + text.mid(10).toInt());
                EXPECT_EQ(DescriptorField(Value(devices_, s, "R" + std::to_string(r)), 1), "AO_DALI_GROUP");
            } else {
                EXPECT_FALSE(text.contains("DALI_GROUP")) << r;
            }
        }
    }
    // No other type names DALI groups.
    for (const std::string& s : deviceSections_) {
        // The two DALI controllers were checked above; every other section must have no group text
        // in any descriptor.
        if (s == "DEV-A1" || s == "DEV-B1")
            continue;
        const int count = Value(devices_, s, "RESCOURE").toInt();
        for (int r = 0; r < count; ++r)
            EXPECT_FALSE(DescriptorField(Value(devices_, s, "R" + std::to_string(r)), 2).contains("DALI_GROUP")) << s;
    }
}

TEST_F(ShippedCatalogueContents, ResourceTypeKeywordsOfTheProgram)
{
    std::set<std::string> used;
    // Every type field that any descriptor uses is collected, so the check below can require each
    // keyword to be both used and defined as an event section.
    for (const std::string& s : deviceSections_) {
        const int count = Value(devices_, s, "RESCOURE").toInt();
        for (int r = 0; r < count; ++r)
            used.insert(DescriptorField(Value(devices_, s, "R" + std::to_string(r)), 1).toStdString());
    }
    for (const char* k : {"AO_DALI_LIGHTING", "AO_DALI_GROUP", "AO_DALI_COLOUR", "AO_CONTROL", "DO_RELAY",
                          "DI_DALI_KEY", "DI_DALI_PIR", "AI_DALI_SENSOR", "DI_DALI_SENSOR", "DI_KEY",
                          "DI_VOLTAGE", "AI_0-10V", "AI_4-20MA", "DI_AI_0-10V", "COM_WIFI",
                          "COM_MASTER_RS485", "COM_SLAVE_RS485"}) {
        EXPECT_TRUE(used.count(k)) << k;
        EXPECT_TRUE(std::find(eventSections_.begin(), eventSections_.end(), k) != eventSections_.end()) << k;
    }
    EXPECT_EQ(DescriptorField(Value(devices_, "DEV-08", "R0"), 1), "AO_DALI_COLOUR");
    EXPECT_EQ(DescriptorField(Value(devices_, "DEV-E0", "R0"), 1), "DI_DALI_KEY");
    EXPECT_EQ(DescriptorField(Value(devices_, "DEV-E7", "R0"), 1), "DI_DALI_PIR");
    EXPECT_EQ(DescriptorField(Value(devices_, "DEV-E8", "R0"), 1), "AI_DALI_SENSOR");
    EXPECT_EQ(DescriptorField(Value(devices_, "DEV-A0", "R0"), 1), "COM_WIFI");
}

TEST_F(ShippedCatalogueContents, EventFilesAgreeAndFollowTheEntryFormat)
{
    // The Chinese file must list the same sections as the English one, in the same order.
    EXPECT_EQ(Sections(ReadBytes(Folder() + "ResourceEvent.ini")), eventSections_);
    std::set<int> codes;
    for (const std::string& s : eventSections_) {
        SCOPED_TRACE(s);
        bool ok = false;
        // Each RESTYPE must be a number from 1 to 255, used by only one section, and the same in
        // both languages.
        const int code = Value(english_, s, "RESTYPE").toInt(&ok);
        ASSERT_TRUE(ok);
        EXPECT_TRUE(code >= 1 && code <= 255);
        EXPECT_TRUE(codes.insert(code).second) << "code used twice";
        EXPECT_EQ(Value(chinese_, s, "RESTYPE"), Value(english_, s, "RESTYPE"));
        std::set<int> inputIds, actionIds;
        for (const char* list : {"INEVENT", "OUTEVENT"}) {
            const std::string total = std::string(list) + "TOTAL";
            // The totals give how many numbered entries each list holds. Entries run from 1 to n,
            // each with an id from 1 to 255 and some text after its first bar, and each must carry
            // the same id in both languages.
            const int n = Value(english_, s, total).toInt(&ok);
            ASSERT_TRUE(ok) << total;
            EXPECT_EQ(Value(chinese_, s, total).toInt(), n);
            for (int i = 1; i <= n; ++i) {
                const std::string key = list + std::to_string(i);
                const QString en = Value(english_, s, key), zh = Value(chinese_, s, key);
                SCOPED_TRACE(key + "=" + en.toStdString());
                const int id = EntryId(en);
                EXPECT_TRUE(id >= 1 && id <= 255);
                EXPECT_EQ(EntryId(zh), id);
                EXPECT_FALSE(en.mid(en.indexOf(u'|') + 1).isEmpty());
                // U+FFFD in the Chinese text would mean a byte sequence that the code page 936
                // decoding could not map.
                EXPECT_FALSE(zh.contains(QChar(0xFFFD)));
                (std::string(list) == "INEVENT" ? inputIds : actionIds).insert(id);
            }
            // No entry may exist after the declared total.
            EXPECT_FALSE(Has(english_, s, list + std::to_string(n + 1)));
        }
        // The ids the link editor pairs: event 1 with action 1, event 6 with action 10;
        // colour actions only where colours are sent.
        if (!actionIds.empty()) {
            EXPECT_TRUE(actionIds.count(1));
        }
        // Both directions are checked: a section offers action 18 or 19 exactly when it is
        // AO_DALI_COLOUR.
        EXPECT_EQ(actionIds.count(18) + actionIds.count(19) > 0, s == "AO_DALI_COLOUR");
        // Every input event a device reports has its name.
        for (int id : inputIds) {
            const std::string key = "EVENT" + std::to_string(id);
            // Each input id collected above must have an EVENT entry that starts with the same id,
            // in both files.
            EXPECT_EQ(EntryId(Value(english_, s, key)), id) << key;
            EXPECT_EQ(EntryId(Value(chinese_, s, key)), id) << key;
        }
    }
}

TEST_F(ShippedCatalogueContents, ChineseFileIsCodePage936)
{
    const std::string bytes = ReadBytes(Folder() + "ResourceEvent.ini");
    // Not UTF-8: the file holds code page 936 bytes.
    QStringDecoder utf8(QStringConverter::Utf8);
    // The whole buffer is decoded in one call, so that hasError reports any invalid UTF-8 sequence
    // anywhere in the file.
    QString asUtf8 = utf8(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    EXPECT_TRUE(utf8.hasError());
    // GbkToUnicode must decode the same bytes without any replacement characters, and the decoded
    // text must contain known Chinese text.
    const QString text = GbkToUnicode(bytes);
    EXPECT_FALSE(text.contains(QChar(0xFFFD)));
    EXPECT_TRUE(text.contains(QString::fromUtf8("开启场景")));
    // The loaded cache must hold the same entry in both languages, with the same id before the
    // bar.
    EXPECT_EQ(Value(chinese_, "AO_DALI_LIGHTING", "OUTEVENT3"), QString::fromUtf8("3|关闭"));
    EXPECT_EQ(Value(english_, "AO_DALI_LIGHTING", "OUTEVENT3"), "3|Off");
}

TEST(ShippedSettings, KnownKeysForALoopbackTrial)
{
    const std::string path = Folder() + "softset.ini";
    // Every key in the SOFTWARE section must appear in settings::SOFTWARE_KEYS; an unknown key is
    // reported by name.
    const std::vector<std::string> keys = platform::ReadProfileKeys("SOFTWARE", path);
    ASSERT_FALSE(keys.empty());
    for (const std::string& k : keys) {
        bool known = false;
        for (const settings::KeyInfo& info : settings::SOFTWARE_KEYS)
            known = known || info.key == k;
        EXPECT_TRUE(known) << k;
    }
    EXPECT_EQ(platform::ReadProfileString("SOFTWARE", "LANGUAGE", "", path), "0");
    // The address is the loopback one, so a trial run talks only to this machine.
    EXPECT_EQ(platform::ReadProfileString("SOFTWARE", "NETIP", "", path), "127.0.0.1");
    // A MAC is needed, or the port never opens; the loopback adapter's is all zeros.
    EXPECT_EQ(platform::ReadProfileString("SOFTWARE", "NETMAC", "", path), "00-00-00-00-00-00");
}

} // namespace
