// The schema: the limits the provider enforces, the upgrade from every older version, and
// the database an installation ships with.
#include "DbTestSupport.h"

#include <QFileInfo>
#include <QProcess>

#include <sodium.h>

using namespace dbtest;

namespace {

// This is the text expected as the last box whenever UpgradeDatabase refuses a database.
const QString WRONG_DATABASE = QStringLiteral("使用的数据库错误!");

} // namespace

// ---- Limits the provider enforces: a refused value stores nothing --------------------------

class DbLimits : public DbTest {};

TEST_F(DbLimits, RefusedValuesShowTheProviderErrorAndStoreNothing)
{
    ErrorBoxesFarApart spaced; // whatever boxes earlier tests of this program showed
    // Fifty such characters take 150 bytes in UTF-8. The "text(50) full" case is accepted, so the
    // limit counts characters, not bytes.
    const QString fifty = QString(50, u'中');
    struct Case {
        const char* what;
        const char* table;
        QString sql;
        db::Params params;
        bool accepted;
    } cases[] = {
        {"text(50) full", "WifiMacTab", "INSERT INTO WifiMacTab (Enabel, WifiMac, Remark) VALUES (1, ?, '')", {fifty}, true},
        {"text(50) over", "WifiMacTab", "INSERT INTO WifiMacTab (Enabel, WifiMac, Remark) VALUES (1, ?, '')", {fifty + "x"}, false},
        {"NOT NULL text", "WifiMacTab", "INSERT INTO WifiMacTab (Enabel, WifiMac, Remark) VALUES (1, 'AA', ?)", {db::Value()}, false},
        {"NOT NULL Yes/No", "WifiMacTab", "INSERT INTO WifiMacTab (Enabel, WifiMac, Remark) VALUES (?, 'AA', '')", {db::Value()}, false},
        {"Yes/No 2", "WifiMacTab", "INSERT INTO WifiMacTab (Enabel, WifiMac, Remark) VALUES (2, 'AA', '')", {}, false},
        {"Yes/No TRUE", "WifiMacTab", "INSERT INTO WifiMacTab (Enabel, WifiMac, Remark) VALUES (TRUE, 'AA', '')", {}, true},
        {"Byte 255", "ModbusMasterCodeTab",
         "INSERT INTO ModbusMasterCodeTab (ResourceNum,SendCodeLink,SendCodeCon,SendCodeSta,SendCodeNum,SendCodeHex,Remark) "
         "VALUES ('1', ?, 0, 0, 0, '01', '')", {255}, true},
        {"Byte 256", "ModbusMasterCodeTab",
         "INSERT INTO ModbusMasterCodeTab (ResourceNum,SendCodeLink,SendCodeCon,SendCodeSta,SendCodeNum,SendCodeHex,Remark) "
         "VALUES ('1', ?, 0, 0, 0, '01', '')", {256}, false},
        {"Byte -1", "ModbusMasterCodeTab",
         "INSERT INTO ModbusMasterCodeTab (ResourceNum,SendCodeLink,SendCodeCon,SendCodeSta,SendCodeNum,SendCodeHex,Remark) "
         "VALUES ('1', 0, ?, 0, 0, '01', '')", {-1}, false},
        {"text(150) over", "ModbusMasterCodeTab",
         "INSERT INTO ModbusMasterCodeTab (ResourceNum,SendCodeLink,SendCodeCon,SendCodeSta,SendCodeNum,SendCodeHex,Remark) "
         "VALUES ('1', 0, 0, 0, 0, ?, '')", {QString(151, u'F')}, false},
        {"text(16) over", "ModbusMasterCodeTab",
         "INSERT INTO ModbusMasterCodeTab (ResourceNum,SendCodeLink,SendCodeCon,SendCodeSta,SendCodeNum,SendCodeHex,Remark) "
         "VALUES (?, 0, 0, 0, 0, '01', '')", {QString(17, u'1')}, false},
        {"R name over 50", "Tab_DALI_KEY", "INSERT INTO Tab_DALI_KEY (CtrId, R15Name) VALUES ('B0M0A1', ?)", {QString(51, u'n')}, false},
        {"plain text over 255", "MachineTab", "INSERT INTO MachineTab (CtrId, CtrlName) VALUES ('B0', ?)", {QString(256, u'n')}, false},
        {"key missing", "MachineTab", "INSERT INTO MachineTab (CtrlName) VALUES ('x')", {}, false},
        {"ActionStr over 50", "TimeMsgTab", "INSERT INTO TimeMsgTab (TID, ActionStr) VALUES ('T1', ?)", {QString(51, u'a')}, false},
    };
    // Each case runs one statement. On acceptance, the row count rises by exactly one and no box
    // appears. On refusal, nothing is stored and one box shows the provider's "constraint failed"
    // text.
    for (const Case& c : cases) {
        const QString table = QString::fromLatin1(c.table);
        // The count is taken per case, so rows that earlier cases added don't disturb the
        // comparison.
        const int before = Count(table);
        EXPECT_EQ(theApp.ExecuteSql(c.sql, c.params), c.accepted ? 1 : 0) << c.what;
        EXPECT_EQ(Count(table), before + (c.accepted ? 1 : 0)) << c.what;
        std::vector<QString> boxes = TakeBoxTexts();
        EXPECT_EQ(boxes.size(), c.accepted ? 0u : 1u) << c.what;
        // The box text is read only when a box exists, so a missing box is reported by the size
        // check above instead of by indexing an empty list.
        if (!c.accepted && !boxes.empty()) {
            EXPECT_TRUE(boxes[0].contains(QLatin1String("constraint failed"))) << c.what << boxes[0].toStdString();
        }
    }
}

TEST_F(DbLimits, TextIsComparedWithoutRegardToCase)
{
    ASSERT_EQ(theApp.ExecuteSql(QStringLiteral("INSERT INTO UserTab (UserName, Sex, Properties) VALUES ('Admin', 0, 0)")), 1);
    EXPECT_EQ(theApp.RecordExists(QStringLiteral("SELECT * FROM UserTab WHERE UserName=?"), {"aDMIN"}), 1);
    // The second name differs from 'Admin' only in case, and it is refused with one box. UserName
    // uniqueness therefore ignores case.
    EXPECT_EQ(theApp.ExecuteSql(QStringLiteral("INSERT INTO UserTab (UserName) VALUES ('ADMIN')")), 0);
    EXPECT_EQ(TakeBoxTexts().size(), 1u);
    ASSERT_EQ(theApp.ExecuteSql(QStringLiteral("INSERT INTO UserTab (UserName) VALUES ('bob')")), 1);
    // Both rows keep the spelling they were inserted with.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT group_concat(UserName) FROM (SELECT UserName FROM UserTab ORDER BY UserName)")),
              QStringLiteral("Admin,bob"));
}

// ---- The upgrade ------------------------------------------------------------------------

class DbUpgrade : public DbTest {
protected:
    // Starting at version 1 makes the fixture's database pass through every step.
    int InitialVersion() const override { return 1; }
    static QString Version()
    {
        // The version is held as text in the 'Ovelta' row, so comparisons below use strings.
        return Scalar(QStringLiteral("SELECT DatabaseVersion FROM SoftwazeTab WHERE SoftwazeUse='Ovelta'"));
    }
    // Every finished upgrade must show version "5" and the columns the steps add, including R0 to
    // R15 Name and Use on Tab_DALI_KEY.
    static void ExpectVersion5Schema()
    {
        EXPECT_EQ(Version(), QStringLiteral("5"));
        EXPECT_TRUE(HasColumn("WifiMacTab", "WifiMac"));
        EXPECT_TRUE(HasColumn("SoftwazeTab", "WIfiMacFilteEn"));
        EXPECT_TRUE(HasColumn("TimeMsgTab", "ActionStr"));
        EXPECT_TRUE(HasColumn("TimeMsgTab", "ValueStr"));
        EXPECT_TRUE(HasColumn("ModbusMasterCodeTab", "SendCodeHex"));
        for (int n = 0; n < 16; ++n) {
            EXPECT_TRUE(HasColumn("Tab_DALI_KEY", QStringLiteral("R%1Name").arg(n))) << n;
            EXPECT_TRUE(HasColumn("Tab_DALI_KEY", QStringLiteral("R%1Use").arg(n))) << n;
        }
    }
};

TEST_F(DbUpgrade, EveryOlderVersionEndsAtFive)
{
    for (int version = 1; version <= 4; ++version) {
        // The fixture's connection is closed first so each version opens its own fresh file.
        g_connection.Close();
        ProgramFolder folder;
        folder.MakeDatabase(version);
        ASSERT_EQ(g_connection.Open(folder.DatabasePath(), KEY), db::OpenStatus::Ok);
        EXPECT_EQ(Version(), QString::number(version));
        // In this loop the version never reaches 5, so R8Name is expected to be absent before
        // every upgrade.
        EXPECT_EQ(HasColumn("Tab_DALI_KEY", "R8Name"), version == 5);
        EXPECT_TRUE(theApp.UpgradeDatabase()) << version;
        ExpectVersion5Schema();
        EXPECT_TRUE(TakeBoxTexts().empty()) << version;
        // A second start runs nothing.
        EXPECT_TRUE(theApp.UpgradeDatabase());
        EXPECT_TRUE(TakeBoxTexts().empty());
    }
}

TEST_F(DbUpgrade, TheStepsCarryTheRowsAlong)
{
    // These rows are written at version 1, before the upgrade. The checks below show the steps
    // copy Action and Value into ActionStr and ValueStr and keep Action itself. R7 survives, the
    // new R8Use reads 0, R15Name stays NULL and WIfiMacFilteEn starts at 0.
    ASSERT_EQ(theApp.ExecuteSql(QStringLiteral("INSERT INTO TimeMsgTab (TID, Action, Value) VALUES ('T1', ?, ?)"),
                                {"Dimming", "ON50%"}),
              1);
    ASSERT_EQ(theApp.ExecuteSql(QStringLiteral("INSERT INTO Tab_DALI_KEY (CtrId,BusId,MasterId,SlaveID,R7Name,R7Use) "
                                               "VALUES ('B0M1A2',0,1,2,'key 7',1)")),
              1);
    ASSERT_TRUE(theApp.UpgradeDatabase());
    ExpectVersion5Schema();
    db::Recordset rs;
    ASSERT_TRUE(rs.Open(QStringLiteral("SELECT * FROM TimeMsgTab")));
    EXPECT_EQ(rs.GetString("ActionStr"), QStringLiteral("Dimming"));
    EXPECT_EQ(rs.GetString("ValueStr"), QStringLiteral("ON50%"));
    EXPECT_EQ(rs.GetString("Action"), QStringLiteral("Dimming"));  // kept
    ASSERT_TRUE(rs.Open(QStringLiteral("SELECT * FROM Tab_DALI_KEY")));
    EXPECT_EQ(rs.GetString("R7Name"), QStringLiteral("key 7"));
    EXPECT_EQ(rs.GetString("R8Use"), QStringLiteral("0"));
    EXPECT_TRUE(rs.IsNull("R15Name"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT WIfiMacFilteEn FROM SoftwazeTab")), QStringLiteral("0"));
}

TEST_F(DbUpgrade, VersionFiveOrHigherRunsNothing)
{
    // Version 7 exceeds 5. UpgradeDatabase still reports success but adds none of the step columns
    // and leaves the version at "7".
    ASSERT_EQ(theApp.ExecuteSql(QStringLiteral("UPDATE SoftwazeTab SET DatabaseVersion='7'")), 1);
    EXPECT_TRUE(theApp.UpgradeDatabase());
    EXPECT_EQ(Version(), QStringLiteral("7"));
    EXPECT_FALSE(HasColumn("WifiMacTab", "ID"));
    EXPECT_FALSE(HasColumn("Tab_DALI_KEY", "R8Name"));
    EXPECT_TRUE(TakeBoxTexts().empty());
}

TEST_F(DbUpgrade, VersionThreeRunsStepsThreeAndFourOnly)
{
    g_connection.Close();
    ProgramFolder folder;
    folder.MakeDatabase(3);
    ASSERT_EQ(g_connection.Open(folder.DatabasePath(), KEY), db::OpenStatus::Ok);
    // Step 1 or 2 run again would fail on their table and columns, which exist.
    EXPECT_TRUE(HasColumn("WifiMacTab", "ID"));
    EXPECT_FALSE(HasColumn("ModbusMasterCodeTab", "ID"));
    EXPECT_TRUE(theApp.UpgradeDatabase());
    ExpectVersion5Schema();
    EXPECT_TRUE(TakeBoxTexts().empty());
}

TEST_F(DbUpgrade, AWrongDatabaseIsRefusedOnce)
{
    struct Case {
        const char* what;
        const char* statement;
        // A dropped table adds the provider's own box before the message, so that case counts 2.
        // The other cases show only the message.
        size_t boxes;  // the provider's box, then the wrong-database message
    } cases[] = {
        {"no row", "DELETE FROM SoftwazeTab", 1},
        {"another program's row", "UPDATE SoftwazeTab SET SoftwazeUse='Brivane'", 1},
        {"NULL version", "UPDATE SoftwazeTab SET DatabaseVersion=NULL", 1},
        {"empty version", "UPDATE SoftwazeTab SET DatabaseVersion=''", 1},
        {"version 0", "UPDATE SoftwazeTab SET DatabaseVersion='0'", 1},
        {"not a number", "UPDATE SoftwazeTab SET DatabaseVersion='abc'", 1},
        {"no table", "DROP TABLE SoftwazeTab", 2},
    };
    // Each case damages the SoftwazeTab row of a fresh version-1 file. The upgrade must then
    // return false, end with WRONG_DATABASE and add no column.
    for (const Case& c : cases) {
        g_connection.Close();
        ProgramFolder folder;
        folder.MakeDatabase(1);
        ASSERT_EQ(g_connection.Open(folder.DatabasePath(), KEY), db::OpenStatus::Ok);
        ASSERT_EQ(theApp.ExecuteSql(QString::fromLatin1(c.statement)), 1) << c.what;
        EXPECT_FALSE(theApp.UpgradeDatabase()) << c.what;
        std::vector<QString> boxes = TakeBoxTexts();
        ASSERT_EQ(boxes.size(), c.boxes) << c.what;
        EXPECT_EQ(boxes.back(), WRONG_DATABASE) << c.what;
        EXPECT_FALSE(HasColumn("WifiMacTab", "ID")) << c.what;
    }
}

TEST_F(DbUpgrade, AFailingStatementRollsItsStepBack)
{
    ErrorBoxesFarApart spaced; // each failure below is its own box
    struct Case {
        const char* what;
        int version;
        const char* damage;
        const char* description;
        const char* notAdded[2];  // table, column that the failed step would have added
    } cases[] = {
        // Step 4 fails half-way, at R12Name, after R8 to R11 were added.
        {"step 4", 4, "ALTER TABLE Tab_DALI_KEY ADD COLUMN R12Name TEXT", "duplicate column name: R12Name",
         {"Tab_DALI_KEY", "R8Name"}},
        // Step 2 fails at its first copy, after ActionStr was added.
        {"step 2", 2, "CREATE TABLE x (a)", "no such column: Action", {"TimeMsgTab", "ActionStr"}},
    };
    for (const Case& c : cases) {
        g_connection.Close();
        ProgramFolder folder;
        // Recreating TimeMsgTab without Action makes step 2's copy from that column fail after
        // ActionStr was added.
        if (c.version == 2) {
            // A version-2 database whose TimeMsgTab lacks the old Action column.
            folder.MakeDatabase(2);
            ASSERT_EQ(g_connection.Open(folder.DatabasePath(), KEY), db::OpenStatus::Ok);
            ASSERT_EQ(theApp.ExecuteSql(QStringLiteral("DROP TABLE TimeMsgTab")), 1);
            ASSERT_EQ(theApp.ExecuteSql(QStringLiteral("CREATE TABLE TimeMsgTab (ID INTEGER PRIMARY KEY AUTOINCREMENT, TID TEXT, Value TEXT)")), 1);
        } else {
            folder.MakeDatabase(c.version);
            ASSERT_EQ(g_connection.Open(folder.DatabasePath(), KEY), db::OpenStatus::Ok);
        }
        ASSERT_EQ(theApp.ExecuteSql(QString::fromLatin1(c.damage)), 1);
        const QString table = QString::fromLatin1(c.notAdded[0]);
        const QString column = QString::fromLatin1(c.notAdded[1]);

        // Both flags start true, so if no box is shown they stay true and the checks below fail.
        bool heldAtBox = true;
        bool addedAtBox = true;
        // The observer runs while the box is up. The checks below require that, by then, the step
        // is already rolled back and the connection is no longer held by this thread.
        platform::SetMessageBoxObserver([&](const platform::MessageBoxRecord&) {
            heldAtBox = g_connection.IsHeldByThisThread();
            addedAtBox = HasColumn(table, column);
        });
        EXPECT_FALSE(theApp.UpgradeDatabase()) << c.what;
        // The observer is cleared before the captured references to table and column go out of
        // scope.
        platform::SetMessageBoxObserver(nullptr);
        std::vector<QString> boxes = TakeBoxTexts();
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        EXPECT_TRUE(boxes[0].contains(QLatin1String(c.description))) << c.what << boxes[0].toStdString();
        EXPECT_FALSE(heldAtBox) << c.what;
        EXPECT_FALSE(addedAtBox) << c.what;
        EXPECT_EQ(Version(), QString::number(c.version)) << c.what;
        EXPECT_FALSE(HasColumn(table, column)) << c.what;
        // The next start repeats the whole step and fails the same way, never half-done.
        EXPECT_FALSE(theApp.UpgradeDatabase()) << c.what;
        EXPECT_EQ(TakeBoxTexts().size(), 1u) << c.what;
        EXPECT_EQ(Version(), QString::number(c.version)) << c.what;
    }
}

// ---- The shipped database ------------------------------------------------------------------

TEST(DbShipped, CarriesTheRowsTheProgramReadsButNeverInserts)
{
    ProgramFolder folder;
    QString error;
    // The database is created at SCHEMA_VERSION with a first user. The second call targets the
    // same path and must return false.
    ASSERT_TRUE(db::CreateProjectDatabase(folder.DatabasePath(), KEY, db::SCHEMA_VERSION,
                                          db::FirstUser{QStringLiteral("admin"), QStringLiteral("vurlo")}, &error))
        << error.toStdString();
    // An existing file is never replaced.
    EXPECT_FALSE(db::CreateProjectDatabase(folder.DatabasePath(), KEY, 1, std::nullopt, &error));

    ASSERT_EQ(g_connection.Open(folder.DatabasePath(), KEY), db::OpenStatus::Ok);
    db::Recordset rs;
    ASSERT_TRUE(rs.Open(QStringLiteral("SELECT * FROM SoftwazeTab")));
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.GetString("SoftwazeUse"), QStringLiteral("Ovelta"));
    EXPECT_EQ(rs.GetString("DatabaseVersion"), QStringLiteral("5"));

    ASSERT_TRUE(rs.Open(QStringLiteral("SELECT * FROM TimeControlTab ORDER BY MonthId")));
    ASSERT_EQ(rs.RecordCount(), 12);
    for (int m = 1; !rs.IsEOF(); rs.MoveNext(), ++m) {
        EXPECT_EQ(rs.GetInt("MonthId"), m);
        // Each month row starts as 31 "0|" entries.
        EXPECT_EQ(rs.GetString("MonthDate"), QStringLiteral("0|").repeated(31));
    }
    ASSERT_TRUE(rs.Open(QStringLiteral("SELECT * FROM TimeNameTab ORDER BY TimeId")));
    ASSERT_EQ(rs.RecordCount(), 7);
    for (int t = 1; !rs.IsEOF(); rs.MoveNext(), ++t) {
        EXPECT_EQ(rs.GetString("TID"), QStringLiteral("T%1").arg(t));
        EXPECT_EQ(rs.GetInt("TimeId"), t);
        EXPECT_EQ(rs.GetString("TimeType"), QStringLiteral("T"));
    }
    ASSERT_TRUE(rs.Open(QStringLiteral("SELECT * FROM UserTab")));
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.GetString("UserName"), QStringLiteral("admin"));
    EXPECT_EQ(rs.GetInt("Properties"), 0);
    const QByteArray hash = rs.GetString("UserPassWord").toLatin1();
    EXPECT_NE(hash, QByteArray("vurlo"));
    // crypto_pwhash_str_verify returns 0 on a match, and 5 is the length of "vurlo". The stored
    // hash accepts only the exact password, so "Vurlo" fails.
    EXPECT_EQ(crypto_pwhash_str_verify(hash.constData(), "vurlo", 5), 0);
    EXPECT_NE(crypto_pwhash_str_verify(hash.constData(), "Vurlo", 5), 0);

    // Every table in the schema list must open, even the ones the shipped file leaves empty.
    for (const QString& table : db::ProjectTables()) {
        db::Recordset probe;
        EXPECT_TRUE(probe.Open(QStringLiteral("SELECT * FROM ") + table)) << table.toStdString();
    }
    EXPECT_TRUE(TakeBoxTexts().empty());
    g_connection.Close();
}

TEST(DbShipped, TheToolPreparesAFreshProgramFolder)
{
    settings::ScopedSettingsReset savedSettings; // the program folder changes below
    const QString tool = QStringLiteral(OVELTA_BINARY_DIR "/tools/dbcreate/ovelta-dbcreate");
    // The test is skipped, not failed, when the tool binary is absent.
    if (!QFileInfo::exists(tool))
        GTEST_SKIP() << "the database tool is not built";
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/run");
    auto run = [&](const QStringList& args) {
        QProcess p;
        p.start(tool, args);
        EXPECT_TRUE(p.waitForFinished(60000));
        return p.exitCode();
    };
    ASSERT_EQ(run({folder}), 0);
    const QString secrets = db::SecretsFilePath(folder);
    // The secrets file must not be readable by group or others.
    EXPECT_EQ(QFileInfo(secrets).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
    // Only the hash of the admin password is kept, so its plain text can no longer be read back.
    EXPECT_EQ(db::ReadSecret(folder, "ADMINPASSWORD"), std::nullopt);  // only its hash stays
    EXPECT_EQ(db::ReadSecret(folder, "ADMINNAME"), std::string("admin"));
    std::optional<QByteArray> key = db::ReadDatabasePassword(folder);
    ASSERT_TRUE(key.has_value());

    const QString database = folder + QStringLiteral("/qrdb.mdb");
    const QByteArray made = ReadAll(database);
    ASSERT_EQ(g_connection.Open(database, *key), db::OpenStatus::Ok);
    theApp.basePath = folder + QLatin1Char('/');
    EXPECT_TRUE(theApp.UpgradeDatabase());
    // The tool's admin user is found as "ADMIN" because text compares without regard to case.
    EXPECT_EQ(theApp.RecordExists(QStringLiteral("SELECT * FROM UserTab WHERE UserName=?"), {"ADMIN"}), 1);
    g_connection.Close();

    // A second run leaves everything as it is.
    ASSERT_EQ(run({folder}), 0);
    // A second run must leave the file byte for byte as the first run made it.
    EXPECT_EQ(ReadAll(database), made);

    // Older versions for tests, keyed with the folder's password.
    const QString old = dir.path() + QStringLiteral("/v2.mdb");
    // With --version 2 and --output, the tool writes an older database keyed with the folder's
    // password. ReadSchemaVersion then reports 2.
    ASSERT_EQ(run({QStringLiteral("--version"), QStringLiteral("2"), QStringLiteral("--output"), old, folder}), 0);
    ASSERT_EQ(g_connection.Open(old, *key), db::OpenStatus::Ok);
    EXPECT_EQ(db::ReadSchemaVersion(g_connection), 2);
    g_connection.Close();
    EXPECT_TRUE(TakeBoxTexts().empty());
}
