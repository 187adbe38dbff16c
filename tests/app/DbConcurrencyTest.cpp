// One connection shared by the user-interface thread and worker threads.
#include "DbTestSupport.h"

#include "platform/Dispatcher.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace dbtest;

class DbThreads : public DbTest {};

TEST_F(DbThreads, WorkersAndTheUiThreadNeverLoseOrMixRows)
{
    // Each worker adds ROWS rows, and the UI thread adds 40.
    constexpr int ROWS = 100;
    // Workers count their failures here instead of asserting. The count is checked after the
    // joins.
    std::atomic<int> failures{0};

    // Worker 1: single statements. Worker 2: rows added through recordsets, five per
    // transaction. UI thread: reads and a row of its own now and then.
    std::thread plain([&] {
        // i/64 and i%64 give MasterId and SlaveId. For i = 70 that is MasterId 1, SlaveId 6 and
        // CtrId "B1M1A6".
        for (int i = 0; i < ROWS; ++i)
            if (!theApp.ExecuteSql(QStringLiteral("INSERT INTO MachineTab (BusId, MasterId, SlaveId, CtrId, CtrlName) "
                                                  "VALUES (1, ?, ?, ?, ?)"),
                                   {i / 64, i % 64, QStringLiteral("B1M%1A%2").arg(i / 64).arg(i % 64),
                                    QStringLiteral("plain %1").arg(i)}))
                ++failures;
    });
    std::thread batched([&] {
        for (int i = 0; i < ROWS; i += 5) {
            db::Transaction tx;
            for (int k = i; k < i + 5; ++k) {
                db::Recordset rs;
                // The query finds no row for the new CtrId, so AddNew starts from an empty
                // recordset. The || chain stops at the first step that fails and counts it once.
                if (!rs.Open(QStringLiteral("SELECT * FROM MachineTab WHERE CtrId=?"), {QStringLiteral("B2M%1").arg(k)}) ||
                    !rs.AddNew() || !rs.SetField("CtrId", QStringLiteral("B2M%1").arg(k)) || !rs.SetField("BusId", 2) ||
                    !rs.SetField("CtrlName", QStringLiteral("batch %1").arg(k)) || !rs.Update())
                    ++failures;
            }
            if (!tx.Commit())
                ++failures;
        }
    });
    int uiRows = 0;
    // Only inserts that succeed count, so the loop runs until the UI thread has added 40 rows of
    // its own.
    while (uiRows < 40) {
        // Every batch is seen whole or not at all.
        int batch = Scalar(QStringLiteral("SELECT count(*) FROM MachineTab WHERE BusId=2")).toInt();
        // A count that is not a multiple of five would mean a reader saw part of a batch
        // transaction.
        EXPECT_EQ(batch % 5, 0);
        if (theApp.ExecuteSql(QStringLiteral("INSERT INTO MachineTab (CtrId, BusId, CtrlName) VALUES (?, 3, ?)"),
                              {QStringLiteral("B3M%1").arg(uiRows), QStringLiteral("ui %1").arg(uiRows)}))
            ++uiRows;
        // UI events are processed between rounds, as the UI thread would do.
        platform::ProcessUiEvents(1);
    }
    plain.join();
    batched.join();

    EXPECT_EQ(failures.load(), 0);
    EXPECT_TRUE(TakeBoxTexts().empty());
    db::Recordset rs;
    ASSERT_TRUE(rs.Open(QStringLiteral("SELECT * FROM MachineTab ORDER BY BusId, CtrId")));
    // 100 + 100 + 40 = 240 rows.
    EXPECT_EQ(rs.RecordCount(), 2 * ROWS + 40);
    // The array is indexed by BusId 1 to 3; index 0 stays unused.
    int perBus[4] = {};
    for (; !rs.IsEOF(); rs.MoveNext()) {
        const int bus = static_cast<int>(rs.GetInt("BusId"));
        ASSERT_TRUE(bus >= 1 && bus <= 3);
        ++perBus[bus];
        const QString name = rs.GetString("CtrlName");
        const QString id = rs.GetString("CtrId");
        if (bus == 2) {
            // "batch 12".mid(6) is "12", so the name must match CtrId "B2M12". This shows that no
            // row took another row's fields.
            EXPECT_EQ(QStringLiteral("B2M") + name.mid(6), id);
        } else if (bus == 3) {
            // "ui 7".mid(3) is "7", which matches CtrId "B3M7".
            EXPECT_EQ(QStringLiteral("B3M") + name.mid(3), id);
        }
    }
    EXPECT_EQ(perBus[1], ROWS);
    EXPECT_EQ(perBus[2], ROWS);
    EXPECT_EQ(perBus[3], 40);
}

TEST_F(DbThreads, ATransactionHoldsTheConnectionUntilItEnds)
{
    std::atomic<bool> inside{false};
    std::atomic<bool> committing{false};
    std::atomic<bool> otherWorkerDone{false};

    std::thread holder([&] {
        db::Transaction tx;
        ASSERT_TRUE(tx.IsActive());
        ASSERT_EQ(theApp.ExecuteSql(QStringLiteral("INSERT INTO MachineTab (CtrId) VALUES ('B1')")), 1);
        inside = true;
        // The pause keeps the transaction open while the other threads try to use the connection.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_EQ(theApp.ExecuteSql(QStringLiteral("INSERT INTO MachineTab (CtrId) VALUES ('B2')")), 1);
        // This flag is set before Commit, so a thread that gets the connection only after the
        // transaction ends reads true.
        committing = true;
        EXPECT_TRUE(tx.Commit());
    });
    while (!inside)
        std::this_thread::yield();
    // A second worker and the UI thread wait for the transaction, then see it whole.
    std::thread other([&] {
        // The second worker waits for the connection and then sees both rows at once.
        EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM MachineTab")), QStringLiteral("2"));
        EXPECT_TRUE(committing.load());
        otherWorkerDone = true;
    });
    // The UI thread waits in the same way and sees the whole transaction.
    EXPECT_EQ(Count("MachineTab"), 2);
    EXPECT_TRUE(committing.load());
    holder.join();
    other.join();
    EXPECT_TRUE(otherWorkerDone.load());
}

TEST_F(DbThreads, AWorkersProviderErrorIsShownAfterItsTransactionWithoutTheLock)
{
    ErrorBoxesFarApart spaced; // whatever boxes earlier tests of this program showed
    std::atomic<bool> heldAtBox{true};
    std::atomic<int> rowsAtBox{-1};
    // The observer runs when a box is shown. If the worker still held the connection, the probe
    // thread would have to wait for it, and the join here would not return.
    platform::SetMessageBoxObserver([&](const platform::MessageBoxRecord&) {
        heldAtBox = g_connection.IsHeldByThisThread();
        // Another thread gets the connection while the box is up.
        std::thread probe([&] { rowsAtBox = Count("MachineTab"); });
        probe.join();
    });
    std::thread worker([&] {
        db::Transaction tx;
        // The first row goes in. The 300-character CtrlName in the next statement is refused, and
        // the transaction then ends without Commit, which rolls it back.
        theApp.ExecuteSql(QStringLiteral("INSERT INTO MachineTab (CtrId) VALUES ('B1')"));
        theApp.ExecuteSql(QStringLiteral("INSERT INTO MachineTab (CtrId, CtrlName) VALUES ('B2', ?)"), {QString(300, u'x')});
    });
    worker.join();
    EXPECT_FALSE(heldAtBox.load());
    // The probe counted 0 rows, so the rollback had happened before the box was shown.
    EXPECT_EQ(rowsAtBox.load(), 0);
    EXPECT_EQ(TakeBoxTexts().size(), 1u);
    EXPECT_EQ(Count("MachineTab"), 0);
}

TEST_F(DbThreads, CloseWaitsForAWorkersTransaction)
{
    std::atomic<bool> inside{false};
    std::thread worker([&] {
        db::Transaction tx;
        theApp.ExecuteSql(QStringLiteral("INSERT INTO MachineTab (CtrId) VALUES ('B1')"));
        inside = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_TRUE(tx.Commit());
    });
    while (!inside)
        std::this_thread::yield();
    // Close is called while the worker's transaction is still open; the join follows.
    g_connection.Close();
    worker.join();
    // After Close, statements fail and return 0.
    EXPECT_EQ(theApp.ExecuteSql(QStringLiteral("INSERT INTO MachineTab (CtrId) VALUES ('B2')")), 0);
    ASSERT_EQ(g_connection.Open(folder_.DatabasePath(), KEY), db::OpenStatus::Ok);
    // Only the worker's committed row is there, so Close did not cut its transaction short.
    EXPECT_EQ(Count("MachineTab"), 1);
    EXPECT_TRUE(TakeBoxTexts().empty());
}
