// The shared query functions and name mappings of the application object.
#include "DbTestSupport.h"

#include "common/db/QueryHelpers.h"

#include <QTextStream>

#include <algorithm>

using namespace dbtest;

// The expectations show how the three numbers become an identifier: (3, 4, 5) gives "B3M4A5". A
// master of 40 or 126 leaves only the bus part ("B3", "B31"). A slave of 64 stops after the master
// part ("B3M4"). Bus 32 gives an empty string.
TEST(DbNames, CtrIdsAndTableNames)
{
    EXPECT_EQ(theApp.MakeCtrId(3, 40, 5), QStringLiteral("B3"));
    EXPECT_EQ(theApp.MakeCtrId(3, 4, 64), QStringLiteral("B3M4"));
    EXPECT_EQ(theApp.MakeCtrId(3, 4, 5), QStringLiteral("B3M4A5"));
    EXPECT_EQ(theApp.MakeCtrId(32, 0, 0), QString());
    EXPECT_EQ(theApp.MakeCtrId(31, 126, 255), QStringLiteral("B31"));

    // Several type bytes share one table, as 0xA1, 0xA2 and 0xA4 all give Tab_A1. A byte not
    // listed elsewhere, such as 0x08, falls back to Tab_DALI_BALLAST.
    struct TypeCase {
        std::uint8_t type;
        const char* table;
    } types[] = {
        {0xA0, "Tab_A0"}, {0xA1, "Tab_A1"}, {0xA2, "Tab_A1"}, {0xA4, "Tab_A1"}, {0xA5, "Tab_DALI_BALLAST"},
        {0xB0, "Tab_B0"}, {0xB1, "Tab_B1"}, {0xB2, "Tab_DALI_BALLAST"}, {0xB4, "Tab_DALI_BALLAST"},
        {0xE0, "Tab_DALI_KEY"}, {0xE4, "Tab_DALI_KEY"}, {0xE8, "Tab_DALI_SENSOR"}, {0x08, "Tab_DALI_BALLAST"},
    };
    // Streaming the byte into the failure message shows which type went wrong when one expectation
    // in the loop fails.
    for (const TypeCase& c : types)
        EXPECT_EQ(theApp.GetTypeTableName(c.type), QLatin1String(c.table)) << int(c.type);

    // Per these cases, leading spaces and letter case don't matter (" B0", "a1"), and text after
    // the two characters is ignored ("E4 00"). An empty model, a lone letter, the unknown pair
    // "G0" or a space inside the pair ("A 0") all fall back to Tab_DALI_BALLAST.
    struct ModelCase {
        const char* model;
        const char* table;
    } models[] = {
        {"A0", "Tab_A0"}, {"a1", "Tab_A1"}, {" B0", "Tab_B0"}, {"E8", "Tab_DALI_SENSOR"}, {"E4 00", "Tab_DALI_KEY"},
        {"", "Tab_DALI_BALLAST"}, {"A", "Tab_DALI_BALLAST"}, {"G0", "Tab_DALI_BALLAST"}, {"A 0", "Tab_DALI_BALLAST"},
    };
    for (const ModelCase& c : models)
        EXPECT_EQ(theApp.GetTypeTableNameFromModel(QString::fromLatin1(c.model)), QLatin1String(c.table)) << c.model;

    // Sensor inputs have their own table, while 0-10V, 4-20mA, key and voltage inputs share
    // ResVer_AI_DI_INPUT. Both RS485 directions share one table. The lowercase "do_relay" falls
    // back to ResVer_DALI_BALLAST, so this lookup, unlike the model lookup, is case sensitive.
    struct VarCase {
        const char* keyword;
        const char* table;
    } vars[] = {
        {"AI_DALI_SENSOR", "ResVer_DALI_SENSOR"}, {"DI_DALI_SENSOR", "ResVer_DALI_SENSOR"},
        {"AI_0-10V", "ResVer_AI_DI_INPUT"},       {"DI_KEY", "ResVer_AI_DI_INPUT"},
        {"AI_4-20MA", "ResVer_AI_DI_INPUT"},      {"DI_VOLTAGE", "ResVer_AI_DI_INPUT"},
        {"DI_DALI_KEY", "ResVer_DI_DALI_KEY"},    {"DO_RELAY", "ResVer_DO_RELAY"},
        {"COM_MASTER_RS485", "ResVer_COM__RS485"}, {"COM_SLAVE_RS485", "ResVer_COM__RS485"},
        {"AO_DALI_GROUP", "ResVer_DALI_BALLAST"}, {"do_relay", "ResVer_DALI_BALLAST"},
    };
    for (const VarCase& c : vars)
        EXPECT_EQ(theApp.GetResourceVarTableName(QString::fromLatin1(c.keyword)), QLatin1String(c.table)) << c.keyword;

    // Only a few types are pinned: 0xE4 gives 6, 0xE0 gives 5, 0xE7 and 0xE8 both give 4, and the
    // fallback type 0x08 gives 3.
    EXPECT_EQ(theApp.GetSlaveImageIndex(0xE4), 6);
    EXPECT_EQ(theApp.GetSlaveImageIndex(0xE7), 4);
    EXPECT_EQ(theApp.GetSlaveImageIndex(0xE8), 4);
    EXPECT_EQ(theApp.GetSlaveImageIndex(0xE0), 5);
    EXPECT_EQ(theApp.GetSlaveImageIndex(0x08), 3);
}

TEST(DbNames, ColourFeatures)
{
    // Traced bit by bit, the cases fit this layout: 0x01 sets only xy; 0x22 sets bit 1 for Tc and
    // bit 5 for an RGBWAF count of 1; 0x0C has bits 2 and 3 set for PN=3. 0xFF gives xy, Tc and
    // counts of 7 for both PN and RGBWAF.
    struct Case {
        std::uint8_t flags;
        const char* text;
        std::uint8_t out[4];
    } cases[] = {
        {0x22, ".Tc.RGBWAF=1", {0, 1, 0, 1}},
        {0x0C, ".PN=3", {0, 0, 3, 0}},
        {0x00, "", {0, 0, 0, 0}},
        {0xFF, ".xy.Tc.PN=7.RGBWAF=7", {1, 1, 7, 7}},
        {0x01, ".xy", {1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Prefilling with 9 proves every one of the four bytes is written, including the zeros for
        // a flag byte of 0x00, whose text is empty.
        std::uint8_t out[4] = {9, 9, 9, 9};
        EXPECT_EQ(theApp.DescribeColourFeatures(c.flags, out), QLatin1String(c.text)) << int(c.flags);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(out[i], c.out[i]) << int(c.flags) << " out " << i;
    }
}

// The fixture writes a small device catalogue and replaces the presence lookup. The replacement
// records every call. It reports only two addresses as present: slave 3 of master 2 on bus 1 at
// level 3, with type 0xE0, and master 2 of bus 1 at level 2, with type 0xA1.
class DbHelpers : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The catalogue path is set before the file is written, so the helpers under test read
        // this catalogue. DEV-E0 names resources 0 to 2 in the third '|' field, with R2 ending
        // right after its name. DEV-A1 names resource 4 DALI_GROUP1.
        g_deviceTypePath = folder_.File("DeviceType.ini");
        QFile f(g_deviceTypePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[DEV-E0]\nMODEL=Key\nRESCOURE=3\nR0=DI|DI_DALI_KEY|Key 1|ico|1||LINEAR|\n"
                "R1=DI|DI_DALI_KEY|Key 2|\nR2=DI|DI_DALI_KEY|Key 3\n"
                "[DEV-A1]\nR4=AO|AO_DALI_GROUP|DALI_GROUP1|x|\n");
        f.close();
        // Capturing this lets each call be appended to lookups_. Any other address gets a
        // default-constructed DevicePresence.
        db::SetDevicePresenceLookup([this](std::uint8_t bus, std::uint8_t master, std::uint8_t slave, int level) {
            lookups_.push_back({bus, master, slave, level});
            db::DevicePresence p;
            if (level == 3 && bus == 1 && master == 2 && slave == 3)
                p = {true, 0xE0};
            if (level == 2 && bus == 1 && master == 2)
                p = {true, 0xA1};
            return p;
        });
    }
    void TearDown() override
    {
        // The lambda captures this fixture, so it is removed before the fixture goes away. A later
        // test that calls the lookup would otherwise reach a destroyed object.
        db::SetDevicePresenceLookup(nullptr);
        DbTest::TearDown();
    }
    struct Lookup {
        int bus, master, slave, level;
        // Field-by-field equality lets EXPECT_EQ compare a recorded call with an expected one.
        bool operator==(const Lookup& o) const
        {
            return bus == o.bus && master == o.master && slave == o.slave && level == o.level;
        }
    };
    std::vector<Lookup> lookups_;
};

// Slave 3 is reported as type 0xE0, so its names come from Tab_DALI_KEY. Slave 64 addresses the
// master itself, whose type 0xA1 leads to the B1M2 row of Tab_A1.
TEST_F(DbHelpers, ResourceNamesComeFromTheTypeTableOrTheCatalogue)
{
    ASSERT_EQ(theApp.ExecuteSql(QStringLiteral("INSERT INTO Tab_DALI_KEY (CtrId,BusId,MasterId,SlaveID) VALUES ('B1M2A3',1,2,3)")), 1);
    // The name is bound as a parameter, so its quotes are stored as typed. R2Name is set to an
    // empty string, not left NULL.
    ASSERT_EQ(theApp.ExecuteSql(QStringLiteral("UPDATE Tab_DALI_KEY SET R1Name=?, R2Name='' WHERE CtrId='B1M2A3'"),
                                {"Door 'left'"}),
              1);
    ASSERT_EQ(theApp.ExecuteSql(QStringLiteral("INSERT INTO Tab_A1 (CtrId,BusId,MasterId,R32Name) VALUES ('B1M2',1,2,'own')")), 1);

    EXPECT_EQ(theApp.GetResourceName(1, 2, 3, 1), QStringLiteral("Door 'left'"));
    EXPECT_EQ(theApp.GetResourceName(1, 2, 3, 0), QStringLiteral("Key 1"));  // NULL: the catalogue's text
    EXPECT_EQ(theApp.GetResourceName(1, 2, 3, 2), QString());  // empty, and no '|' after field 2
    EXPECT_EQ(theApp.GetResourceName(1, 2, 64, 32), QStringLiteral("own"));
    // The B1M2 row sets only R32Name, so resource 4 falls back to the DEV-A1 catalogue entry.
    EXPECT_EQ(theApp.GetResourceName(1, 2, 64, 4), QStringLiteral("DALI_GROUP1"));
    // Not present in the device model: empty, whatever the database holds.
    EXPECT_EQ(theApp.GetResourceName(1, 2, 4, 1), QString());
    EXPECT_EQ(theApp.GetResourceName(1, 40, 3, 1), QString());
    EXPECT_EQ(lookups_.back(), (Lookup{1, 40, 3, 1}));
    // No read here shows an error box, including the reads of absent devices.
    EXPECT_TRUE(TakeBoxTexts().empty());

    db::SetDevicePresenceLookup(nullptr);
    // With no lookup installed, the address that gave "Door 'left'" above now gives an empty
    // string. The name therefore depends on a device being reported present.
    EXPECT_EQ(theApp.GetResourceName(1, 2, 3, 1), QString());
}

TEST_F(DbHelpers, ResourceNamesInOneBatchAreTheNamesOneByOne)
{
    // The row is stored as 'b1m2a3' in lowercase and still matches the address (1,2,3).
    ASSERT_EQ(theApp.ExecuteSql(QStringLiteral("INSERT INTO Tab_DALI_KEY (CtrId,BusId,MasterId,SlaveID,R1Name,R2Name) "
                                               "VALUES ('b1m2a3',1,2,3,?,'')"),
                                {"Door 'left'"}),
              1);  // the key compares without regard to case
    ASSERT_EQ(theApp.ExecuteSql(QStringLiteral("INSERT INTO Tab_A1 (CtrId,BusId,MasterId,R32Name) VALUES ('B1M2',1,2,'own')")), 1);
    // The keys include a repeat of (1,2,3,1), absent devices, bus 32 and resource 200. Each must
    // come back in the same place as its single-key result.
    const std::vector<projectdb::ResourceAddressKey> keys = {
        {1, 2, 3, 1}, {1, 2, 64, 32}, {1, 2, 3, 0}, {1, 2, 3, 2}, {1, 2, 64, 4}, {1, 2, 4, 1},
        {1, 40, 3, 1}, {1, 2, 3, 1}, {32, 2, 3, 1}, {1, 2, 64, 200},
    };
    std::vector<QString> oneByOne;
    for (const auto& k : keys)
        oneByOne.push_back(theApp.GetResourceName(k.bus, k.master, k.slave, k.resource));
    // Pinning the one-by-one results first keeps the batch comparison below from passing when both
    // paths are wrong in the same way.
    EXPECT_EQ(oneByOne, (std::vector<QString>{"Door 'left'", "own", "Key 1", "", "DALI_GROUP1", "", "", "Door 'left'", "", ""}));
    EXPECT_EQ(projectdb::GetResourceNames(keys), oneByOne);
    EXPECT_TRUE(projectdb::GetResourceNames({}).empty());
    EXPECT_TRUE(TakeBoxTexts().empty());
}

TEST_F(DbHelpers, ResourceNamesOfMoreDevicesThanOneQueryTakes)
{
    // Gear 0..63 of controllers 0..9 of bus 1, every one with a name of its own.
    db::SetDevicePresenceLookup([](std::uint8_t, std::uint8_t, std::uint8_t, int) { return db::DevicePresence{true, 0x08}; });
    std::vector<projectdb::ResourceAddressKey> keys;
    std::vector<QString> expected;
    {
        // The 640 inserts run in one transaction, and the commit must succeed before the keys are
        // used.
        db::Transaction tx;
        for (int m = 0; m < 10; ++m)
            for (int s = 0; s < 64; ++s) {
                const QString name = QStringLiteral("Lamp %1.%2").arg(m).arg(s);
                ASSERT_EQ(theApp.ExecuteSql(QStringLiteral("INSERT INTO Tab_DALI_BALLAST (CtrId,BusId,MasterId,SlaveID,R0Name) "
                                                           "VALUES (?,1,?,?,?)"),
                                            {QStringLiteral("B1M%1A%2").arg(m).arg(s), m, s, name}),
                          1);
                keys.push_back({1, std::uint8_t(m), std::uint8_t(s), 0});
                expected.push_back(name);
            }
        ASSERT_TRUE(tx.Commit());
    }
    // Ten masters of 64 slaves make 640 keys. This assertion ensures the batch needs more than one
    // query.
    ASSERT_GT(keys.size(), projectdb::RESOURCE_NAMES_PER_QUERY);
    // Reversing both lists checks that results follow key order, not the order of rows or query
    // chunks.
    std::reverse(keys.begin(), keys.end());
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(projectdb::GetResourceNames(keys), expected);
}

TEST_F(DbHelpers, DeviceFeaturesAndResourceFields)
{
    // CtrlFeatures1 holds 300, more than a byte, and CtrlFeatures3 is NULL. These values exercise
    // truncation and NULL handling below.
    ASSERT_EQ(theApp.ExecuteSql(QStringLiteral("INSERT INTO MachineTab (CtrId, CtrlResource, CtrlSubModel1, CtrlFeatures1, "
                                               "CtrlSubModel2, CtrlFeatures3) VALUES ('B0M1A2', 3, 8, 300, 6, NULL)")),
              1);
    std::uint8_t values[7] = {9, 9, 9, 9, 9, 9, 9};
    // Type 0xE4 returns 0 even though the row exists, and the values stay untouched.
    EXPECT_EQ(theApp.ReadDeviceFeatures(QStringLiteral("B0M1A2"), 0xE4, values), 0);  // the row exists
    EXPECT_EQ(values[0], 9);
    EXPECT_EQ(theApp.ReadDeviceFeatures(QStringLiteral("B0M1A9"), 0xE0, values), 0);
    EXPECT_EQ(values[0], 9);
    // The lowercase CtrId still finds the row, and type 0x08 returns 1.
    ASSERT_EQ(theApp.ReadDeviceFeatures(QStringLiteral("b0m1a2"), 0x08, values), 1);
    // Only the low byte of 300 arrives, which is 44. The remaining three slots read 0:
    // CtrlFeatures3 was NULL and the other columns were not inserted.
    const std::uint8_t expected[7] = {3, 8, 300 & 0xFF, 6, 0, 0, 0};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(values[i], expected[i]) << i;
    int wide[7] = {};
    // An int array is accepted too. wide[1] receives the sub-model value 8.
    EXPECT_EQ(theApp.ReadDeviceFeatures(QStringLiteral("B0M1A2"), 0xFF, wide), 1);
    EXPECT_EQ(wide[1], 8);

    ASSERT_EQ(theApp.ExecuteSql(QStringLiteral("INSERT INTO ResVer_DALI_BALLAST (CtrId, ResourceId, Scene3, MaxLevel) "
                                               "VALUES ('B0M1A2', 2, 200, NULL)")),
              1);
    // The field name matches without regard to case, so "scene3" reads Scene3. A NULL field gives
    // an empty string, and so does a ResourceId with no row.
    EXPECT_EQ(theApp.ReadResourceField(QStringLiteral("ResVer_DALI_BALLAST"), QStringLiteral("B0M1A2"), 2,
                                       QStringLiteral("scene3")),
              QStringLiteral("200"));
    EXPECT_EQ(theApp.ReadResourceField(QStringLiteral("ResVer_DALI_BALLAST"), QStringLiteral("B0M1A2"), 2,
                                       QStringLiteral("MaxLevel")),
              QString());
    EXPECT_EQ(theApp.ReadResourceField(QStringLiteral("ResVer_DALI_BALLAST"), QStringLiteral("B0M1A2"), 3,
                                       QStringLiteral("Scene3")),
              QString());
    EXPECT_TRUE(TakeBoxTexts().empty());
    // Table names come only from the schema's list.
    EXPECT_EQ(theApp.ReadResourceField(QStringLiteral("MachineTab; DROP TABLE UserTab"), QStringLiteral("B0M1A2"), 2,
                                       QStringLiteral("Scene3")),
              QString());
    // The refused table name shows one box. UserTab can still be counted, so the appended DROP
    // never ran.
    EXPECT_EQ(TakeBoxTexts().size(), 1u);
    EXPECT_EQ(Count("UserTab"), 0);
    // RecordExists binds its parameter, so a quote-laden value is compared as plain text and
    // matches no row.
    EXPECT_EQ(theApp.RecordExists(QStringLiteral("SELECT * FROM MachineTab WHERE CtrId=?"), {"B0M1A2"}), 1);
    EXPECT_EQ(theApp.RecordExists(QStringLiteral("SELECT * FROM MachineTab WHERE CtrId=?"), {"' OR ''='"}), 0);
}
