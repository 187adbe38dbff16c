// Compaction of the project database and the command that runs it.
#include "DbTestSupport.h"

#include "support/FakeMainFrameShell.h"

#include <QDir>
#include <QFileInfo>

using namespace dbtest;

namespace {

// Every row of every table, as text, in a fixed order.
QStringList Dump(db::Connection& c)
{
    // Rows are collected as one string each, table after table, so two dumps compare as whole
    // lists.
    QStringList out;
    for (const QString& table : db::ProjectTables()) {
        db::Recordset rs(c);
        // Ordering by rowid makes the dump come out the same before and after compaction. A table
        // that cannot be read records a failure, and the loop moves on to the next table.
        EXPECT_TRUE(rs.Open(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table))) << table.toStdString();
        for (; !rs.IsEOF(); rs.MoveNext()) {
            QStringList fields;
            for (int i = 0; i < rs.FieldCount(); ++i)
                fields << (rs.GetValue(i).IsNull() ? QStringLiteral("<NULL>") : rs.GetString(i));
            // Each row becomes "Table:field|field|...".
            out << table + QLatin1Char(':') + fields.join(u'|');
        }
    }
    return out;
}

} // namespace

class DbCompaction : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Rows, and room to reclaim.
        db::Transaction tx;
        // i/32 and i%32 give BusId 0..12 and MasterId 0..31. For i = 37 the row is BusId 1,
        // MasterId 5, CtrId "B1M5", and a CtrlName of 200 'l' characters (37 % 26 = 11).
        for (int i = 0; i < 400; ++i)
            ASSERT_EQ(theApp.ExecuteSql(QStringLiteral("INSERT INTO MachineTab (BusId, MasterId, SlaveId, CtrId, CtrlName) "
                                                       "VALUES (?, ?, 255, ?, ?)"),
                                        {i / 32, i % 32, QStringLiteral("B%1M%2").arg(i / 32).arg(i % 32),
                                         QString(200, QChar(u'a' + i % 26))}),
                      1);
        // Only BusId 0, 1 and 2 stay, which is 3 × 32 = 96 rows. The 304 long rows removed leave
        // free space in the file. ExecuteSql still yields 1 here, so it reports success rather
        // than a row count.
        ASSERT_EQ(theApp.ExecuteSql(QStringLiteral("DELETE FROM MachineTab WHERE BusId > 2")), 1);
        // The five entries take IDs 1 to 5. Deleting ID 5 removes the highest ID given, which the
        // test later uses to check the identity counter.
        for (int i = 0; i < 5; ++i)
            ASSERT_EQ(theApp.ExecuteSql(QStringLiteral("INSERT INTO TimeMsgTab (TID, ActionStr) VALUES ('T1', ?)"), {"走廊"}), 1);
        ASSERT_EQ(theApp.ExecuteSql(QStringLiteral("DELETE FROM TimeMsgTab WHERE ID=5")), 1);
        ASSERT_TRUE(tx.Commit());
        // The snapshot is taken after the commit, from the shared connection, and every test
        // compares against it.
        before_ = Dump(g_connection);
        EXPECT_EQ(Count("MachineTab"), 96);
    }
    QString BackupCopy() const { return folder_.File("backtemp/qrdb.mdb"); }

    QStringList before_;
};

TEST_F(DbCompaction, KeepsEveryRowAndThePasswordAndTheCopy)
{
    // The connection is closed before compacting, and the test checks that compaction leaves it
    // closed.
    g_connection.Close();
    const QByteArray original = ReadAll(folder_.DatabasePath());
    ASSERT_TRUE(theApp.CompactProjectDatabase());
    EXPECT_TRUE(TakeBoxTexts().empty());
    EXPECT_FALSE(g_connection.IsOpen());

    // A smaller file shows that the space freed in SetUp was reclaimed.
    EXPECT_LT(QFileInfo(folder_.DatabasePath()).size(), original.size());
    // The copy in backtemp holds the database exactly as it was before compaction.
    EXPECT_EQ(ReadAll(BackupCopy()), original);
    // The working file of the compaction does not remain afterwards.
    EXPECT_FALSE(QFileInfo::exists(folder_.File("backtemp/qrdb.compact")));

    db::Connection wrong;
    // The compacted file is still encrypted with KEY, so a different key cannot read it.
    EXPECT_EQ(wrong.Open(folder_.DatabasePath(), QByteArrayLiteral("KBRVEDXQJ893046")), db::OpenStatus::NotADatabase);
    ASSERT_EQ(g_connection.Open(folder_.DatabasePath(), KEY), db::OpenStatus::Ok);
    EXPECT_EQ(Dump(g_connection), before_);
    // The identity counter goes on where it was (5 was given and deleted).
    ASSERT_EQ(theApp.ExecuteSql(QStringLiteral("INSERT INTO TimeMsgTab (TID) VALUES ('T2')")), 1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT max(ID) FROM TimeMsgTab")), QStringLiteral("6"));
    // CHECK constraints survive.
    EXPECT_EQ(theApp.ExecuteSql(QStringLiteral("UPDATE MachineTab SET CtrlName=?"), {QString(256, u'x')}), 0);
    EXPECT_EQ(TakeBoxTexts().size(), 1u);

    // A second compaction replaces the older copy.
    g_connection.Close();
    // The bytes of the compacted file are kept to check that the next backup replaces the first
    // one.
    const QByteArray compacted = ReadAll(folder_.DatabasePath());
    ASSERT_TRUE(theApp.CompactProjectDatabase());
    EXPECT_EQ(ReadAll(BackupCopy()), compacted);
}

TEST_F(DbCompaction, AFailureLeavesTheDatabaseUntouched)
{
    g_connection.Close();
    const QByteArray original = ReadAll(folder_.DatabasePath());

    // Each case damages one thing, runs the compaction and then undoes the damage, so the next
    // case sees only its own fault.
    struct Case {
        const char* what;
        std::function<void()> damage;
        std::function<void()> repair;
    } cases[] = {
        {"backtemp is a file",
         [&] {
             // A plain file named backtemp keeps the backup folder from being made.
             QFile f(folder_.File("backtemp"));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         },
         [&] { QFile::remove(folder_.File("backtemp")); }},
        {"the new file cannot be made",
         [&] { ASSERT_TRUE(QDir().mkpath(folder_.File("backtemp/qrdb.compact/x"))); },
         [&] { QDir(folder_.File("backtemp/qrdb.compact")).removeRecursively(); }},
        {"another password in the secrets",
         [&] { ASSERT_TRUE(db::WriteSecret(folder_.Path(), db::DATABASE_PASSWORD_KEY, std::string("other"))); },
         [&] { ASSERT_TRUE(db::WriteSecret(folder_.Path(), db::DATABASE_PASSWORD_KEY, KEY.toStdString())); }},
    };
    for (const Case& c : cases) {
        c.damage();
        EXPECT_FALSE(theApp.CompactProjectDatabase()) << c.what;
        std::vector<platform::MessageBoxRecord> boxes = platform::TakeShownMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        EXPECT_EQ(boxes[0].caption, QString()) << c.what;  // an empty title
        EXPECT_FALSE(boxes[0].text.isEmpty()) << c.what;
        // The failure text never shows the database key.
        EXPECT_FALSE(boxes[0].text.contains(QString::fromUtf8(KEY))) << c.what;
        // The database file is byte for byte what it was before the attempt.
        EXPECT_EQ(ReadAll(folder_.DatabasePath()), original) << c.what;
        c.repair();
    }
    // After all the repairs, the database opens with KEY and holds the rows made in SetUp.
    ASSERT_EQ(g_connection.Open(folder_.DatabasePath(), KEY), db::OpenStatus::Ok);
    EXPECT_EQ(Dump(g_connection), before_);
}

TEST_F(DbCompaction, AMissingDatabaseCopiesNothingAndFails)
{
    g_connection.Close();
    ASSERT_TRUE(QFile::remove(folder_.DatabasePath()));
    EXPECT_FALSE(theApp.CompactProjectDatabase());
    std::vector<platform::MessageBoxRecord> boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, QString());
    // With nothing to copy, no backup appears and no database file is created.
    EXPECT_FALSE(QFileInfo::exists(BackupCopy()));
    EXPECT_FALSE(QFileInfo::exists(folder_.DatabasePath()));
}

TEST_F(DbCompaction, TheCommandSavesFirstSaysOkAndRestartsEitherWay)
{
    int restarts = 0;
    bool openAtSave = false;
    // The hook counts restarts instead of restarting the program.
    db::SetRestartProgramHook([&] { ++restarts; });
    testshell::FakeMainFrameShell frameShell;
    // Saving the calendar runs inside the command. It records whether the connection was open at
    // that moment and writes a value that must survive the compaction.
    frameShell.saveCalendar = [&] {
        openAtSave = g_connection.IsOpen();
        theApp.ExecuteSql(QStringLiteral("UPDATE TimeControlTab SET MonthDate=? WHERE MonthId=1"),
                          {QStringLiteral("1|").repeated(31)});
    };
    // restartPending is shared application state. It is cleared so the check below sees only what
    // this command sets.
    theApp.restartPending = 0;
    theApp.OnCompactDatabase();
    // The save happened before compaction closed the connection.
    EXPECT_TRUE(openAtSave);
    EXPECT_EQ(TakeBoxTexts(), std::vector<QString>{QStringLiteral("Compactdatabase OK ,restart softwaze.")});
    EXPECT_EQ(theApp.restartPending, 1);
    EXPECT_EQ(restarts, 1);
    EXPECT_FALSE(g_connection.IsOpen());
    ASSERT_EQ(g_connection.Open(folder_.DatabasePath(), KEY), db::OpenStatus::Ok);
    // The value written during the save is present in the compacted database.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT MonthDate FROM TimeControlTab WHERE MonthId=1")),
              QStringLiteral("1|").repeated(31));

    // A failed compaction: no success message, the restart all the same.
    g_connection.Close();
    // There is no save this time, and the database file is removed so that compaction fails.
    frameShell.saveCalendar = nullptr;
    ASSERT_TRUE(QFile::remove(folder_.DatabasePath()));
    theApp.restartPending = 0;
    theApp.OnCompactDatabase();
    std::vector<QString> boxes = TakeBoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    // Exactly one box is shown, and it is not the success message.
    EXPECT_NE(boxes[0], QStringLiteral("Compactdatabase OK ,restart softwaze."));
    EXPECT_EQ(theApp.restartPending, 1);
    // The restart is requested even after the failure.
    EXPECT_EQ(restarts, 2);
    db::SetRestartProgramHook(nullptr);
    theApp.restartPending = 0; // the tests after this one in the same program start without it
}
