// The demo project: the devices of the demo scenario in a fresh program folder's database.
#include "common/db/Database.h"
#include "common/db/ProjectDatabase.h"
#include "common/db/Schema.h"

#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace {

int RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000))
        return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

TEST(DemoProject, EntersTheScenariosDevices)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString bin = QStringLiteral(OVELTA_BINARY_DIR);
    const QString scenario = QStringLiteral(OVELTA_SOURCE_DIR "/tools/devsim/scenarios/demo.json");
    ASSERT_EQ(RunTool(bin + "/tools/dbcreate/ovelta-dbcreate", {dir.path()}), 0);
    const QString tool = bin + "/tools/devsim/ovelta-demo-project";
    ASSERT_EQ(RunTool(tool, {"--scenario", scenario, dir.path()}), 0);
    ASSERT_EQ(RunTool(tool, {"--scenario", scenario, dir.path()}), 0);  // again: the same rows replaced

    db::Connection c;
    auto key = db::ReadDatabasePassword(dir.path());
    ASSERT_TRUE(key);
    ASSERT_EQ(c.Open(QDir(dir.path()).filePath(QLatin1String(db::DATABASE_FILE_NAME)), *key), db::OpenStatus::Ok);
    db::Recordset all(c);
    ASSERT_TRUE(all.Open(QStringLiteral("SELECT CtrId, CtrlMAC, CtrlTree FROM MachineTab ORDER BY CtrId")));
    std::map<QString, QString> mac;
    while (!all.IsEOF()) {
        mac[all.GetString("CtrId")] = all.GetString("CtrlMAC");
        all.MoveNext();
    }
    EXPECT_EQ(mac.size(), 21u);  // 2 gateways, 8 controllers, 8 gear, a key, a PIR detector, a sensor
    // Bus 1: the controller answering at 5 is entered under 3, the one not in the project is not.
    EXPECT_EQ(mac[QStringLiteral("B1M3")], QStringLiteral("2A0005"));
    EXPECT_EQ(mac.count(QStringLiteral("B1M5")), 0u);
    EXPECT_EQ(mac.count(QStringLiteral("B1M9")), 0u);
    EXPECT_EQ(mac[QStringLiteral("B1M4")], QStringLiteral("2A0007"));  // the analogue input controller
    EXPECT_EQ(mac[QStringLiteral("B0")], QStringLiteral("127.0.0.2"));
    EXPECT_EQ(mac[QStringLiteral("B1")], QStringLiteral("127.0.0.3"));
    EXPECT_EQ(mac[QStringLiteral("B0M0")], QStringLiteral("2A0001"));
    EXPECT_EQ(mac[QStringLiteral("B0M0A2")], QStringLiteral("2B3C4D"));
    EXPECT_EQ(mac[QStringLiteral("B0M0A3")], QStringLiteral("2B3C4E"));  // the RGBW lamp
    // the two sequence controllers of bus 0
    EXPECT_EQ(mac[QStringLiteral("B0M2")], QStringLiteral("2B0001"));
    EXPECT_EQ(mac[QStringLiteral("B0M3")], QStringLiteral("2B0002"));
    db::Recordset gear(c);
    ASSERT_TRUE(gear.Open(QStringLiteral("SELECT CtrId FROM Tab_DALI_BALLAST")));
    int n = 0;
    while (!gear.IsEOF()) {
        ++n;
        gear.MoveNext();
    }
    EXPECT_EQ(n, 9);  // with the PIR detector
    // The DALI input devices on B0M1 in their own tables.
    for (const char* row : {"Tab_DALI_KEY:B0M1A10", "Tab_DALI_SENSOR:B0M1A12"}) {
        const QStringList parts = QString::fromLatin1(row).split(QLatin1Char(':'));
        db::Recordset input(c);
        ASSERT_TRUE(input.Open(QStringLiteral("SELECT CtrId FROM ") + parts[0] + QStringLiteral(" WHERE CtrId=?"),
                               {parts[1]}));
        EXPECT_FALSE(input.IsEOF()) << row;
    }
    // Timing table T1 holds a few entries on bus 0, written once whatever the runs.
    db::Recordset entries(c);
    ASSERT_TRUE(entries.Open(QStringLiteral("SELECT TimeClock, CtrlId, ActionId FROM TimeMsgTab WHERE TID='T1' "
                                            "ORDER BY TimeClockId, ID")));
    QStringList rows;
    for (; !entries.IsEOF(); entries.MoveNext())
        rows << entries.GetString("TimeClock") + QLatin1Char(' ') + entries.GetString("CtrlId") + QLatin1Char(' ') +
                    entries.GetString("ActionId");
    EXPECT_EQ(rows, (QStringList{"07:30:00 B0M0A0R0 0", "08:00:00 B0M0A2R0 8", "12:00:00 B0M0A2R0 9",
                                 "18:00:00 B0M1R3 1", "23:00:00 B0R0 0"}));
    // Sequence table S1 with three entries on B0M2, its number marked in use, once whatever the runs.
    db::Recordset sequence(c);
    ASSERT_TRUE(sequence.Open(QStringLiteral(
        "SELECT (SELECT group_concat(TID || ':' || TimeName || ':' || TimeType) FROM TimeNameTab WHERE TID='S1') AS t, "
        "(SELECT group_concat(TimeClockId || ' ' || CtrlId, ',') FROM (SELECT * FROM TimeMsgTab WHERE TID='S1' "
        "ORDER BY ID)) AS e, (SELECT SeqNumBit FROM SequenceNumTab WHERE SeqNum=0) AS n")));
    EXPECT_EQ(sequence.GetString("t"), QStringLiteral("S1:Sequence:S"));
    EXPECT_EQ(sequence.GetString("e"), QStringLiteral("10 B0M2A0R0,25 B0M2A0R0,40 B0M2R2"));
    EXPECT_EQ(sequence.GetInt("n") & 1, 1);
    // the node "Demo links" once, with KEY2 of Controller 0-0, Light 0-0-1 and links 1 and 2
    auto scalar = [&c](const QString& sql) {
        db::Recordset rs(c);
        return rs.Open(sql) && !rs.IsEOF() ? rs.GetString(0) : QStringLiteral("<none>");
    };
    const QString node = scalar(QStringLiteral("SELECT NodeId FROM ProjectNodeTab WHERE NodeName='Demo links'"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM ProjectNodeTab WHERE NodeName='Demo links'")), "1");
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(LId || ':' || NodeId || ':' || SrcId || '>' || DesId, ' ') "
                                    "FROM (SELECT * FROM LinkTab ORDER BY LId)")),
              QStringLiteral("1:%1:B0M0R21>B0M0A1R0 2:%1:B0M0R21>B0M0A1R0").arg(node));
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(Num || '=' || LinkNumBit) FROM LinkNumTab")), "0=3");
    // the node "Time entries" once, with a lamp, a colour-temperature lamp and the sequence
    // output of the PQ-DA2 controller, each flagged as used
    const QString timeNode = scalar(QStringLiteral("SELECT NodeId FROM ProjectNodeTab WHERE NodeName='Time entries'"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM ProjectNodeTab WHERE NodeName='Time entries'")), "1");
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(ResId || ':' || CtrlTree, ' ') FROM (SELECT * FROM "
                                    "OutResourceTab WHERE NodeId=") + timeNode + QStringLiteral(" ORDER BY ResId)")),
              QStringLiteral("B0M1A0R0:3 B0M2A0R0:3 B0M2R2:2"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT CtrlModel FROM MachineTab WHERE CtrId='B0M2'")), "B1");
    // the RGBW lamp of B0M0: DT8 gear with four RGBWAF channels
    EXPECT_EQ(scalar(QStringLiteral("SELECT CtrlModel || '/' || CtrlSubModel1 || '/' || CtrlFeatures1 FROM MachineTab "
                                    "WHERE CtrId='B0M0A3'")),
              QStringLiteral("08/8/128"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT R2Use FROM Tab_B1 WHERE CtrId='B0M2'")), "1");
    EXPECT_EQ(scalar(QStringLiteral("SELECT R0Use FROM Tab_DALI_BALLAST WHERE CtrId='B0M2A0'")), "1");
    EXPECT_EQ(scalar(QStringLiteral("SELECT NodeId FROM InResourceTab WHERE ResId='B0M0R21'")), node);
    EXPECT_EQ(scalar(QStringLiteral("SELECT NodeId FROM OutResourceTab WHERE ResId='B0M0A1R0'")), node);
    EXPECT_EQ(scalar(QStringLiteral("SELECT R21Use FROM Tab_A1 WHERE CtrId='B0M0'")), "1");
    EXPECT_EQ(scalar(QStringLiteral("SELECT R0Use FROM Tab_DALI_BALLAST WHERE CtrId='B0M0A1'")), "1");
    c.Close();
}

} // namespace
