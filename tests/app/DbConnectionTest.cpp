// The connection, recordsets and statements of the database layer.
#include "DbTestSupport.h"

#include <QFileInfo>

using namespace dbtest;

// ---- Opening ---------------------------------------------------------------------------

TEST(DbOpen, MissingFileFailsAndIsNotCreated)
{
    // This is a fresh program folder with no database file in it.
    ProgramFolder folder;
    db::Connection c;
    QString error;
    // Open reports Missing and fills in the error text.
    EXPECT_EQ(c.Open(folder.DatabasePath(), KEY, &error), db::OpenStatus::Missing);
    EXPECT_FALSE(c.IsOpen());
    EXPECT_FALSE(error.isEmpty());
    // Opening does not create the database.
    EXPECT_FALSE(QFileInfo::exists(folder.DatabasePath()));
}

TEST(DbOpen, WrongKeyNoDatabaseAndNoKeyFail)
{
    ProgramFolder folder;
    folder.MakeDatabase();
    // 8192 bytes of 'x' give a file that is not a database.
    QFile junk(folder.File("junk.mdb"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(8192, 'x'));
    junk.close();

    struct Case {
        const char* what;
        QString path;
        QByteArray key;
        db::OpenStatus expected;
    } cases[] = {
        {"wrong key", folder.DatabasePath(), QByteArrayLiteral("KBRVEDXQJ893046"), db::OpenStatus::NotADatabase},
        {"key of another case", folder.DatabasePath(), KEY.toUpper(), db::OpenStatus::NotADatabase},
        {"not a database", folder.File("junk.mdb"), KEY, db::OpenStatus::NotADatabase},
        {"empty key", folder.DatabasePath(), QByteArray(), db::OpenStatus::Failed},
        {"a folder", folder.Path(), KEY, db::OpenStatus::Failed},
    };
    // Each case uses a new connection, and every case must fail and leave that connection closed.
    for (const Case& c : cases) {
        db::Connection conn;
        QString error;
        // Wrong keys, including KEY in upper case, give NotADatabase. An empty key or a folder
        // path gives Failed.
        EXPECT_EQ(conn.Open(c.path, c.key, &error), c.expected) << c.what;
        EXPECT_FALSE(conn.IsOpen()) << c.what;
        // The key never shows in a description.
        EXPECT_FALSE(error.contains(QString::fromUtf8(KEY))) << c.what;
    }
    // The real database still opens with KEY after all the failed attempts.
    db::Connection good;
    EXPECT_EQ(good.Open(folder.DatabasePath(), KEY), db::OpenStatus::Ok);
}

TEST(DbOpen, ProjectDatabaseOpenFailuresShowTheConnectionMessage)
{
    settings::ScopedSettingsReset savedSettings; // the program folder changes below
    // Every failure below shows this same text.
    const QString message = QStringLiteral("Database connection fails, verify that the current path of the database !");
    struct Case {
        const char* what;
        bool makeDatabase;
        std::optional<std::string> password;
    } cases[] = {
        {"missing database", false, KEY.toStdString()},
        {"wrong password", true, std::string("KBRVEDXQJ893046")},
        {"no secrets", true, std::nullopt},
    };
    // The cases are: the database is missing though the password is right, the password is wrong,
    // or the secrets file is gone.
    for (const Case& c : cases) {
        ProgramFolder folder;
        if (c.makeDatabase)
            folder.MakeDatabase();
        // The password is written, or the secrets file removed, before OpenProjectDatabase reads
        // it from basePath.
        if (c.password)
            ASSERT_TRUE(db::WriteSecret(folder.Path(), db::DATABASE_PASSWORD_KEY, c.password));
        else
            ASSERT_TRUE(QFile::remove(db::SecretsFilePath(folder.Path())));
        theApp.basePath = folder.Path();
        // Boxes left over from earlier are cleared, so each case counts only its own.
        platform::TakeShownMessageBoxes();
        EXPECT_FALSE(theApp.OpenProjectDatabase()) << c.what;
        EXPECT_FALSE(g_connection.IsOpen()) << c.what;
        // Each case shows exactly one box, with the connection message.
        EXPECT_EQ(TakeBoxTexts(), std::vector<QString>{message}) << c.what;
        // The database file exists only when the case made it; a failed open never creates it.
        EXPECT_EQ(QFileInfo::exists(folder.DatabasePath()), c.makeDatabase) << c.what;
    }
    // With a database and the password ProgramFolder wrote, opening succeeds and shows no boxes.
    ProgramFolder folder;
    folder.MakeDatabase();
    theApp.basePath = folder.Path();
    EXPECT_TRUE(theApp.OpenProjectDatabase());
    EXPECT_TRUE(TakeBoxTexts().empty());
    // The shared connection is closed again for the tests that follow.
    g_connection.Close();
}

TEST(DbOpen, SecretsFileIsPrivateAndKeepsOtherLines)
{
    ProgramFolder folder;
    const QString path = db::SecretsFilePath(folder.Path());
    // Another key is written first, to check that writing the password keeps it.
    ASSERT_TRUE(db::WriteSecret(folder.Path(), "OTHER", std::string("x")));
    ASSERT_TRUE(db::WriteSecret(folder.Path(), db::DATABASE_PASSWORD_KEY, std::string("new")));
    // Group and others have neither read nor write permission on the secrets file.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                               QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    EXPECT_EQ(db::ReadSecret(folder.Path(), "OTHER"), std::string("x"));
    EXPECT_EQ(db::ReadDatabasePassword(folder.Path()), QByteArray("new"));
    // Writing nullopt removes the OTHER line and leaves the password in place.
    ASSERT_TRUE(db::WriteSecret(folder.Path(), "OTHER", std::nullopt));
    EXPECT_EQ(db::ReadSecret(folder.Path(), "OTHER"), std::nullopt);
    EXPECT_EQ(db::ReadDatabasePassword(folder.Path()), QByteArray("new"));
}

// ---- Statements and values -------------------------------------------------------------

class DbStatements : public DbTest {};

TEST_F(DbStatements, TypedValuesAreStoredExactlyAsBoundParameters)
{
    // Quotes, SQL fragments and '?' must be stored exactly as they are, because values go in as
    // bound parameters, not as statement text.
    const QString values[] = {
        QStringLiteral("O'Brien\"; DROP TABLE MachineTab; --"),
        QStringLiteral("100% #1 ' OR '1'='1"),
        QStringLiteral("走廊灯 第二层 ？"),
        QStringLiteral("?"),
        QString(255, u'é'),
        QString(),  // empty, not NULL
    };
    int n = 0;
    for (const QString& v : values) {
        const QString id = QStringLiteral("B1M%1").arg(n++);
        // A null QString is bound as explicit empty text, so the row holds "" and not NULL.
        ASSERT_EQ(theApp.ExecuteSql(QStringLiteral("INSERT INTO MachineTab (CtrId, CtrlName) VALUES (?, ?)"),
                                    {id, v.isNull() ? db::Value(QStringLiteral("")) : db::Value(v)}),
                  1);
        db::Recordset rs;
        ASSERT_TRUE(rs.Open(QStringLiteral("SELECT * FROM MachineTab WHERE CtrId=?"), {id}));
        ASSERT_FALSE(rs.IsEOF());
        // The stored value reads back unchanged; the null case reads back as "".
        EXPECT_EQ(rs.GetString("CtrlName"), v.isNull() ? QString("") : v);
        // A value that has text, even empty text, is not NULL.
        EXPECT_TRUE(rs.GetText("CtrlName").has_value());
    }
    // All six rows went in, and MachineTab still has its CtrId column despite the DROP TABLE
    // inside the first value.
    EXPECT_EQ(Count("MachineTab"), n);
    EXPECT_TRUE(HasColumn("MachineTab", "CtrId"));
    EXPECT_TRUE(TakeBoxTexts().empty());
}

TEST_F(DbStatements, NullReadsAsEmptyTextOrAsNull)
{
    // BusId is NULL in the statement itself, and CtrlName is NULL through an empty db::Value.
    ASSERT_EQ(theApp.ExecuteSql(QStringLiteral("INSERT INTO MachineTab (CtrId, BusId, CtrlName) VALUES (?, NULL, ?)"),
                                {"B3", db::Value()}),
              1);
    db::Recordset rs;
    ASSERT_TRUE(rs.Open(QStringLiteral("SELECT * FROM MachineTab")));
    ASSERT_EQ(rs.RecordCount(), 1);
    // GetString turns NULL into empty text, while GetText gives no value at all.
    EXPECT_EQ(rs.GetString("CtrlName"), QString());
    EXPECT_FALSE(rs.GetText("CtrlName").has_value());
    // Field names match without regard to case.
    EXPECT_TRUE(rs.IsNull("ctrlname"));
    // A NULL number reads as 0.
    EXPECT_EQ(rs.GetInt("BusId"), 0);
    EXPECT_TRUE(rs.GetValue("BUSID").IsNull());
    EXPECT_EQ(rs.GetString("ctrid"), QStringLiteral("B3"));
    EXPECT_FALSE(rs.IsNull("CtrId"));
}

TEST_F(DbStatements, ManyRowsAndACellLongerThanABlockReadWholeAgainAndAgain)
{
    // Names that fill many blocks of cells and text, and in one row a cell of 100,000
    // characters between them; read by two recordsets open at once, then by a later one that
    // reuses what the first two held.
    auto name = [](int n) { return QStringLiteral("Light %1 ").arg(n).repeated(n % 7 + 1); };
    // name(n) repeats "Light n " n % 7 + 1 times; for n = 9 that is three copies.
    constexpr int ROWS = 3000, LONG_ROW = 700;
    {
        db::Transaction tx;
        // All 3000 inserts run in one transaction.
        for (int n = 0; n < ROWS; ++n)
            ASSERT_EQ(theApp.ExecuteSql(QStringLiteral("INSERT INTO MachineTab (CtrId, BusId, CtrlName) VALUES (?, ?, ?)"),
                                        {QStringLiteral("B%1").arg(n), n, name(n)}),
                      1);
        ASSERT_TRUE(tx.Commit());
    }
    auto expectAll = [&](db::Recordset& rs) {
        // Every row the query returns must be there.
        ASSERT_EQ(rs.RecordCount(), ROWS);
        int n = 0;
        // MoveFirst lets the same recordset be read again from the start.
        for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext(), ++n) {
            ASSERT_EQ(rs.GetInt("BusId"), n);
            ASSERT_EQ(rs.GetString("CtrlName"), name(n)) << "row " << n;
            // hex(zeroblob(50000)) gives two '0' characters per zero byte, 100,000 in all, and
            // only for BusId = LONG_ROW. Other rows hold NULL, which reads as empty.
            ASSERT_EQ(rs.GetString("Long"), n == LONG_ROW ? QString(100000, u'0') : QString()) << "row " << n;
        }
    };
    const QString query = QStringLiteral("SELECT BusId, CtrlName, CASE WHEN BusId=? THEN hex(zeroblob(50000)) END AS Long "
                                         "FROM MachineTab ORDER BY BusId");
    {
        // Both recordsets stay open together while each one is read through.
        db::Recordset first, second;
        ASSERT_TRUE(first.Open(query, {LONG_ROW}));
        ASSERT_TRUE(second.Open(query, {LONG_ROW}));
        expectAll(first);
        expectAll(second);
    }
    // This recordset is opened after the first two were destroyed at the end of the block above.
    db::Recordset again;
    ASSERT_TRUE(again.Open(query, {LONG_ROW}));
    expectAll(again);
}

TEST_F(DbStatements, NumbersAreTheDecimalValueOfTheirText)
{
    ASSERT_EQ(theApp.ExecuteSql(QStringLiteral("INSERT INTO MachineTab (CtrId, BusId, CtrlModel, CtrlVersion) "
                                               "VALUES ('B1', 7, ?, ?)"),
                                {"12abc", "x9"}),
              1);
    db::Recordset rs;
    ASSERT_TRUE(rs.Open(QStringLiteral("SELECT BusId, CtrlModel, CtrlVersion FROM MachineTab")));
    // An integer column reads as its decimal text.
    EXPECT_EQ(rs.GetString("BusId"), QStringLiteral("7"));
    EXPECT_EQ(rs.GetInt("BusId"), 7);
    // GetInt takes the leading digits of text: "12abc" gives 12, and "x9", which has no leading
    // digits, gives 0.
    EXPECT_EQ(rs.GetInt("CtrlModel"), 12);
    EXPECT_EQ(rs.GetInt("CtrlVersion"), 0);
}

TEST_F(DbStatements, YesNoWordsAreTakenAsOneAndZero)
{
    ASSERT_EQ(theApp.ExecuteSql(QStringLiteral("INSERT INTO Tab_DALI_BALLAST (CtrId,BusId,MasterId,SlaveID) VALUES ('B0M1A2',0,1,2)")), 1);
    // TRUE in the statement is stored as 1.
    EXPECT_EQ(theApp.ExecuteSql(QStringLiteral("update Tab_DALI_BALLAST set SG3Use=TRUE where CtrId=?"), {"B0M1A2"}), 1);
    // RecordExists yields 1 when the query finds a row and 0 when it does not.
    EXPECT_EQ(theApp.RecordExists(QStringLiteral("SELECT * FROM Tab_DALI_BALLAST WHERE BusID=0 AND MasterID=1 AND SG3Use=TRUE")), 1);
    EXPECT_EQ(theApp.RecordExists(QStringLiteral("SELECT * FROM Tab_DALI_BALLAST WHERE SG4Use=true")), 0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT SG3Use FROM Tab_DALI_BALLAST")), QStringLiteral("1"));
    // The words match in any case, as with "False" here.
    EXPECT_EQ(theApp.ExecuteSql(QStringLiteral("update Tab_DALI_BALLAST set SG3Use = False")), 1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT SG3Use FROM Tab_DALI_BALLAST")), QStringLiteral("0"));

    // Only the bare words change.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"SET a=TRUE,b=false", "SET a=1,b=0"},
        {"WHERE x='TRUE' AND \"FALSE\"=1", "WHERE x='TRUE' AND \"FALSE\"=1"},
        {"WHERE TrueColour=1 AND t.TRUE=2 AND [FALSE]=3", "WHERE TrueColour=1 AND t.TRUE=2 AND [FALSE]=3"},
        {"SET a='it''s TRUE' -- TRUE\n, b=TRUE /* FALSE */", "SET a='it''s TRUE' -- TRUE\n, b=1 /* FALSE */"},
        {"SET a=:TRUE", "SET a=:TRUE"},
    };
    // Quoted strings, double-quoted and bracketed names, longer identifiers, names after a dot,
    // comments and the named parameter ":TRUE" keep their words. Only bare TRUE and FALSE become 1
    // and 0.
    for (const Case& c : cases)
        EXPECT_EQ(db::TranslateStatement(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST_F(DbStatements, FailuresShowTheProviderDescriptionAndStoreNothing)
{
    ErrorBoxesFarApart spaced; // each failure below is its own box
    struct Case {
        const char* what;
        QString sql;
        db::Params params;
        const char* description;
    } cases[] = {
        {"two statements", QStringLiteral("INSERT INTO MachineTab (CtrId) VALUES ('B1'); DROP TABLE UserTab"), {},
         "after the end"},
        {"too few values", QStringLiteral("INSERT INTO MachineTab (CtrId, BusId) VALUES (?, ?)"), {"B1"}, "parameters"},
        {"too many values", QStringLiteral("INSERT INTO MachineTab (CtrId) VALUES (?)"), {"B1", 2}, "parameters"},
        {"no such table", QStringLiteral("INSERT INTO NoSuchTab (CtrId) VALUES ('B1')"), {}, "no such table"},
        {"no such column", QStringLiteral("UPDATE MachineTab SET Nope = 1"), {}, "no such column"},
    };
    for (const Case& c : cases) {
        // Each statement fails before storing anything, and ExecuteSql returns 0.
        EXPECT_EQ(theApp.ExecuteSql(c.sql, c.params), 0) << c.what;
        std::vector<QString> boxes = TakeBoxTexts();
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        // The box carries the database's own description of the error.
        EXPECT_TRUE(boxes[0].contains(QLatin1String(c.description))) << c.what << ": " << boxes[0].toStdString();
    }
    // Even the INSERT before the DROP TABLE in the two-statement case stored nothing.
    EXPECT_EQ(Count("MachineTab"), 0);
    // UserTab and its columns remain.
    EXPECT_TRUE(HasColumn("UserTab", "UserName"));

    // A query that fails counts as giving no rows.
    db::Recordset rs;
    EXPECT_FALSE(rs.Open(QStringLiteral("SELECT * FROM NoSuchTab")));
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_EQ(rs.RecordCount(), 0);
    EXPECT_EQ(theApp.RecordExists(QStringLiteral("SELECT * FROM NoSuchTab")), 0);
    // Two boxes appear: one from the failed Open and one from RecordExists.
    EXPECT_EQ(TakeBoxTexts().size(), 2u);

    // A field the recordset does not have.
    ASSERT_EQ(theApp.ExecuteSql(QStringLiteral("INSERT INTO MachineTab (CtrId) VALUES ('B1')")), 1);
    ASSERT_TRUE(rs.Open(QStringLiteral("SELECT CtrId FROM MachineTab")));
    // A field the query did not select reads as empty text and shows a box.
    EXPECT_EQ(rs.GetString("CtrlName"), QString());
    EXPECT_EQ(TakeBoxTexts().size(), 1u);
}

TEST_F(DbStatements, WhileClosedEveryQueryFailsQuietly)
{
    // This row is stored before closing and is found again after reopening.
    ASSERT_EQ(theApp.ExecuteSql(QStringLiteral("INSERT INTO MachineTab (CtrId, BusId) VALUES ('B1', 1)")), 1);
    g_connection.Close();
    EXPECT_EQ(theApp.ExecuteSql(QStringLiteral("INSERT INTO MachineTab (CtrId) VALUES ('B2')")), 0);
    EXPECT_EQ(theApp.RecordExists(QStringLiteral("SELECT * FROM MachineTab")), 0);
    db::Recordset rs;
    EXPECT_FALSE(rs.Open(QStringLiteral("SELECT * FROM MachineTab")));
    EXPECT_TRUE(rs.IsEOF());
    std::uint8_t values[7] = {9, 9, 9, 9, 9, 9, 9};
    // With the connection closed, reading device features gives 0.
    EXPECT_EQ(theApp.ReadDeviceFeatures(QStringLiteral("B1"), 0xE0, values), 0);
    EXPECT_EQ(theApp.ReadResourceField(QStringLiteral("NoSuchTab"), QStringLiteral("B1"), 0, QStringLiteral("x")), QString());
    {
        db::Transaction tx;
        // A transaction begun while the connection is closed is not active and cannot commit.
        EXPECT_FALSE(tx.IsActive());
        EXPECT_FALSE(tx.Commit());
    }
    // None of these failures shows a box.
    EXPECT_TRUE(TakeBoxTexts().empty());
    EXPECT_FALSE(theApp.UpgradeDatabase());  // it says so: the program's row cannot be read
    // The box from UpgradeDatabase is discarded.
    TakeBoxTexts();

    ASSERT_EQ(g_connection.Open(folder_.DatabasePath(), KEY), db::OpenStatus::Ok);
    // The INSERT made while closed stored nothing.
    EXPECT_EQ(Count("MachineTab"), 1);
}

// ---- Recordsets that add and change rows ------------------------------------------------

TEST_F(DbStatements, RowsAreAddedAndChangedThroughTheRecordset)
{
    db::Recordset rs;
    ASSERT_TRUE(rs.Open(QStringLiteral("SELECT * FROM MachineTab WHERE CtrId=?"), {"B2M3"}));
    ASSERT_TRUE(rs.IsEOF());
    // AddNew works on a recordset that found no rows.
    ASSERT_TRUE(rs.AddNew());
    // Field names in SetField also match without regard to case.
    EXPECT_TRUE(rs.SetField("busid", 2));
    EXPECT_TRUE(rs.SetField("MasterId", 3));
    EXPECT_TRUE(rs.SetField("SlaveId", 255));
    EXPECT_TRUE(rs.SetField("CtrId", QStringLiteral("B2M3")));
    EXPECT_TRUE(rs.SetField("CtrlName", QStringLiteral("Hall 'A'")));
    // After Update, the recordset holds the new row as its current one.
    ASSERT_TRUE(rs.Update());
    EXPECT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.GetString("CtrlName"), QStringLiteral("Hall 'A'"));
    // A field that was never set reads as NULL.
    EXPECT_TRUE(rs.IsNull("CtrlModel"));

    // Change the row just added, then a row of a fresh query.
    ASSERT_TRUE(rs.SetField("CtrlLocation", QStringLiteral("2F")));
    ASSERT_TRUE(rs.Update());
    db::Recordset again;
    ASSERT_TRUE(again.Open(QStringLiteral("SELECT * FROM MachineTab")));
    ASSERT_EQ(again.RecordCount(), 1);
    EXPECT_EQ(again.GetInt("MasterId"), 3);
    EXPECT_EQ(again.GetString("CtrlLocation"), QStringLiteral("2F"));
    // A row read by a fresh query can be changed in the same way.
    ASSERT_TRUE(again.SetField("CtrlName", QStringLiteral("Hall B")));
    ASSERT_TRUE(again.Update());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT CtrlName FROM MachineTab")), QStringLiteral("Hall B"));

    // An identity column reads back the value the database gave it.
    db::Recordset entries;
    ASSERT_TRUE(entries.Open(QStringLiteral("SELECT * FROM TimeMsgTab WHERE TID=?"), {"T1"}));
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(entries.AddNew());
        ASSERT_TRUE(entries.SetField("TID", "T1"));
        ASSERT_TRUE(entries.SetField("ActionStr", "Dimming"));
        ASSERT_TRUE(entries.Update());
        // The database gives ID 1 and then 2, and the recordset reads each back after its Update.
        EXPECT_EQ(entries.GetInt("ID"), i + 1);
    }
    EXPECT_TRUE(TakeBoxTexts().empty());
}

TEST_F(DbStatements, ARefusedRecordsetUpdateStoresNothing)
{
    db::Recordset rs;
    ASSERT_TRUE(rs.Open(QStringLiteral("SELECT * FROM WifiMacTab")));
    ASSERT_TRUE(rs.AddNew());
    rs.SetField("Enabel", 1);
    // 51 characters is one over the limit the box text names.
    rs.SetField("WifiMac", QString(51, u'A'));
    rs.SetField("Remark", "");
    EXPECT_FALSE(rs.Update());
    // The refused row is not added to the recordset either.
    EXPECT_EQ(rs.RecordCount(), 0);
    EXPECT_EQ(Count("WifiMacTab"), 0);
    std::vector<QString> boxes = TakeBoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].contains(QLatin1String("WifiMac: at most 50 characters")));

    // A change the row refuses leaves the row as it was, in the database and in the recordset.
    ASSERT_EQ(theApp.ExecuteSql(QStringLiteral("INSERT INTO WifiMacTab (Enabel, WifiMac, Remark) VALUES (1, 'AA', 'r')")), 1);
    ASSERT_TRUE(rs.Open(QStringLiteral("SELECT * FROM WifiMacTab")));
    // The row refuses Enabel 2.
    ASSERT_TRUE(rs.SetField("Enabel", 2));
    EXPECT_FALSE(rs.Update());
    // The recordset keeps the old value after the refusal.
    EXPECT_EQ(rs.GetInt("Enabel"), 1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Enabel FROM WifiMacTab")), QStringLiteral("1"));
    EXPECT_EQ(TakeBoxTexts().size(), 1u);

    // A row changed by someone else since it was read is not overwritten.
    ASSERT_EQ(theApp.ExecuteSql(QStringLiteral("UPDATE WifiMacTab SET Remark='other'")), 1);
    ASSERT_TRUE(rs.SetField("Remark", "mine"));
    // Update refuses because the row no longer matches what the recordset read.
    EXPECT_FALSE(rs.Update());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Remark FROM WifiMacTab")), QStringLiteral("other"));
    EXPECT_EQ(TakeBoxTexts().size(), 1u);
}

TEST_F(DbStatements, ProviderBoxComesAfterTheRollbackWithTheConnectionFree)
{
    bool heldAtBox = true;
    QString rowsAtBox;
    // The observer runs as a box is shown. It records whether this thread still holds the
    // connection and how many rows a query sees at that moment.
    platform::SetMessageBoxObserver([&](const platform::MessageBoxRecord&) {
        heldAtBox = g_connection.IsHeldByThisThread();
        rowsAtBox = Scalar(QStringLiteral("SELECT count(*) FROM MachineTab"));
    });
    {
        db::Transaction tx;
        ASSERT_TRUE(tx.IsActive());
        ASSERT_EQ(theApp.ExecuteSql(QStringLiteral("INSERT INTO MachineTab (CtrId) VALUES ('B1')")), 1);
        // 'b1' collides with 'B1', so the unique check on CtrId ignores case and this insert
        // fails.
        EXPECT_EQ(theApp.ExecuteSql(QStringLiteral("INSERT INTO MachineTab (CtrId) VALUES ('b1')")), 0);
        EXPECT_TRUE(TakeBoxTexts().empty());  // not while the transaction holds the connection
        // tx ends without Commit: rolled back
    }
    // The box appears only after the transaction ends.
    std::vector<QString> boxes = TakeBoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].contains(QLatin1String("UNIQUE constraint failed: MachineTab.CtrId")));
    EXPECT_FALSE(heldAtBox);
    // The count of 0 shows that the rollback had already happened.
    EXPECT_EQ(rowsAtBox, QStringLiteral("0"));

    // Nested transactions are savepoints of the outer one.
    {
        db::Transaction outer;
        ASSERT_EQ(theApp.ExecuteSql(QStringLiteral("INSERT INTO MachineTab (CtrId) VALUES ('B1')")), 1);
        {
            // An inner transaction that ends without Commit rolls back only its own row, B2.
            db::Transaction inner;
            ASSERT_TRUE(inner.IsActive());
            ASSERT_EQ(theApp.ExecuteSql(QStringLiteral("INSERT INTO MachineTab (CtrId) VALUES ('B2')")), 1);
        }
        {
            db::Transaction inner;
            ASSERT_EQ(theApp.ExecuteSql(QStringLiteral("INSERT INTO MachineTab (CtrId) VALUES ('B3')")), 1);
            // The inner commit keeps B3, which the outer commit then stores together with B1.
            EXPECT_TRUE(inner.Commit());
        }
        EXPECT_TRUE(outer.Commit());
    }
    EXPECT_EQ(Scalar(QStringLiteral("SELECT group_concat(CtrId) FROM (SELECT CtrId FROM MachineTab ORDER BY CtrId)")),
              QStringLiteral("B1,B3"));
    // Once every transaction has ended, this thread no longer holds the connection.
    EXPECT_FALSE(g_connection.IsHeldByThisThread());
}
