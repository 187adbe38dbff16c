// The output control pane through the live link against the simulated installation: levels,
// DALI commands and stored scenes reach the gear, and the Output lines end as the replies say.
#include "link/LiveLinkFixture.h"

#include "dali/DaliControlWnd.h"
#include "support/FakeDaliShell.h"
#include "dali/SceneControl.h"
#include "link/DeviceLink.h"
#include "link/core/Commands.h"
#include "tools/devsim/Installation.h"
#include "tools/devsim/Simulator.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <memory>

namespace {

// One gateway with one controller and three gear at short addresses 0, 1 and 2, all with groups
// mask 0x0001; Levels() reads the gear in this order, so every expected vector lists addresses 0,
// 1, 2.
const char* const kScenario = R"({
  "name": "output control",
  "paceMs": 2,
  "gateways": [
    {"address": "127.0.0.2", "bus": 0, "deviceType": "0xA0", "version": 12,
     "controllers": [
       {"address": 0, "deviceType": "0xA1", "version": 7,
        "gear": [
          {"shortAddress": 0, "deviceType": 6, "groups": "0x0001"},
          {"shortAddress": 1, "deviceType": 6, "groups": "0x0001"},
          {"shortAddress": 2, "deviceType": 6, "groups": "0x0001"}
        ]}
     ]}
  ]
})";

// One row of the output list as the fake shell serves it; SetUp's outputCellText maps id, name,
// slave, rid and resource to columns 0, 1, 11, 12 and 17.
struct SimRow {
    bool checked;
    QString id, name, slave, rid, resource;
};

class OutputControlSimTest : public LinkFolderTest {
protected:
    void SetUp() override
    {
        LinkFolderTest::SetUp();
        // The shared communication timeout is stored before the port is opened and the sender
        // thread is started.
        g_comTimeout.store(3000);
        std::string error;
        auto scenario = devsim::ParseScenario(kScenario, &error);
        ASSERT_TRUE(scenario) << error;
        sim_ = std::make_unique<devsim::Simulator>(*scenario);
        // Start is given port 0 and Port() is read back afterwards, so the loopback settings and
        // the gateway below point at the port the simulator actually holds.
        ASSERT_TRUE(sim_->Start(0, &error)) << error;
        WriteLoopbackSettings(FreeLoopbackPort(), sim_->Port());
        SetGateway(0, sim_->Port(), "127.0.0.2");
        StartSenderThread();
        // OpenPort must return 1; a fatal failure here stops SetUp, and gtest then skips the test
        // body.
        ASSERT_EQ(OpenPort(0), 1);
        SetDeviceLink(&LiveDeviceLink());

        testshell::FakeDaliShell& h = daliShell_;
        h.outputListExists = [] { return true; };
        h.outputRowCount = [this] { return static_cast<int>(rows.size()); };
        h.outputRowChecked = [this](int r) { return rows[static_cast<size_t>(r)].checked; };
        h.outputCellText = [this](int r, int col) {
            const SimRow& row = rows[static_cast<size_t>(r)];
            switch (col) {
            case 0: return row.id;
            case 1: return row.name;
            // Columns 9 and 10 read "0" and column 15 reads "AO" for every row; any column not
            // listed comes back empty.
            case 9: case 10: return QStringLiteral("0");
            case 11: return row.slave;
            case 12: return row.rid;
            case 15: return QStringLiteral("AO");
            case 17: return row.resource;
            default: return QString();
            }
        };
        h.outputCheckedCount = [this] {
            int n = 0;
            for (const SimRow& r : rows)
                n += r.checked;
            return n;
        };
        // Keyed by the slave column, so lamp rows land on 0–2 and the group row on 255; only the
        // last value for each slave is kept.
        h.updateResourceValue = [this](int, int, int slave, int, int value) { shown[slave] = value; };
        h.isAdministrator = [] { return true; };
        h.checkAdministrator = [] { return true; };
        // Output lines are passed on to the link shell's LogOutput; Lines() later reads what host_
        // recorded.
        h.logOutput = [](int n, int t, int b, const QString& s) {
            LinkShell()->LogOutput(n, t, b, s);
        };
        pane = std::make_unique<CDaliOutCtrl>();
        pane->show();
        // Three lamps and the group.
        rows = {{true, "1", "LAMP", "0", "2", "LAMP"},
                {true, "2", "LAMP", "1", "2", "LAMP"},
                {true, "3", "LAMP", "2", "2", "LAMP"},
                {true, "4", "DALI_GROUP0", "255", "3", "DALI_GROUP0"}};
    }
    void TearDown() override
    {
        // The pane goes first, then the link is detached and the simulator stopped, the reverse of
        // the order SetUp built them in.
        pane.reset();
        SetDeviceLink(nullptr);
        sim_->Stop();
        LinkFolderTest::TearDown();
    }

    // Clears host_'s output, runs start, then waits up to 60000 for the pane to stop running and
    // fails the test if it does not; Pump(20) gives pending events a short further run before the
    // lines are read.
    void Run(const std::function<void()>& start)
    {
        host_.Clear();
        start();
        ASSERT_TRUE(PumpUntil([this] { return !pane->IsRunning(); }, 60000));
        Pump(20);
    }
    // Reads the simulator's current gear levels inside WithInstallation, for controller 0 of
    // gateway 0, in scenario order.
    std::vector<int> Levels()
    {
        std::vector<int> levels;
        sim_->WithInstallation([&](devsim::Installation& in) {
            for (const devsim::GearState& g : in.Gateways()[0].controllers[0].gear)
                levels.push_back(g.level);
        });
        return levels;
    }
    std::vector<QString> Lines() const
    {
        std::vector<QString> out;
        for (const LoggedLine& l : host_.Output())
            out.push_back(l.text);
        return out;
    }

    std::unique_ptr<devsim::Simulator> sim_;
    std::unique_ptr<CDaliOutCtrl> pane;
    std::vector<SimRow> rows;
    std::map<int, int> shown;
    testshell::FakeDaliShell daliShell_;
};

} // namespace

TEST_F(OutputControlSimTest, LevelsCommandsAndAStoredScene)
{
    // With the group row unticked only the three lamp rows act, so three lines and three levels of
    // 229 are expected.
    rows[3].checked = false;
    Run([&] { pane->findChild<QPushButton*>(QStringLiteral("level50"))->click(); });
    std::vector<QString> lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    for (const QString& l : lines)
        EXPECT_TRUE(l.endsWith(QLatin1String("> Setting output 229 ... OK."))) << l.toStdString();
    EXPECT_EQ(Levels(), (std::vector<int>{229, 229, 229}));
    EXPECT_EQ(shown[0], 229);

    // Only the group row: Max reaches every member.
    for (SimRow& r : rows)
        r.checked = false;
    rows[3].checked = true;
    Run([&] { pane->findChild<QPushButton*>(QStringLiteral("daliMax"))->click(); });
    lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.back(), QStringLiteral("4 DALI_GROUP0> Max. ... OK."));
    EXPECT_EQ(Levels(), (std::vector<int>{254, 254, 254})) << "the group row reaches every member";
    for (SimRow& r : rows)
        r.checked = true;

    // Posted with zero delay, the lambda runs once the store command's modal scene picker is
    // showing and presses its button at index 3; if no CSceneControl is modal it does nothing.
    QTimer::singleShot(0, [] {
        if (auto* picker = qobject_cast<CSceneControl*>(QApplication::activeModalWidget()))
            picker->buttons[3]->click();
    });
    // Every row is ticked and each lamp is at 254 from Max, so scene 3 stores 254; dimming to 0
    // and then recalling 3 brings 254 back.
    Run([&] { pane->OnMenuCommand(ID_STORE_SCENE); });
    Run([&] { pane->findChild<QPushButton*>(QStringLiteral("level0"))->click(); });
    EXPECT_EQ(Levels(), (std::vector<int>{0, 0, 0}));
    Run([&] { pane->OnScene(3); });
    EXPECT_EQ(Levels(), (std::vector<int>{254, 254, 254}));
    EXPECT_TRUE(Lines().back().endsWith(QLatin1String("> Goto sence 3 ... OK.")));

    // Down steps once per request within min..max: each lamp gets its own and the group's.
    Run([&] { pane->findChild<QPushButton*>(QStringLiteral("daliDown"))->click(); });
    // Four rows are ticked, so each lamp receives one Down for its own row and one for the group
    // row: 254 − 2 = 252.
    EXPECT_EQ(Levels(), (std::vector<int>{252, 252, 252}));
    QTimer::singleShot(0, [] {
        if (auto* picker = qobject_cast<CSceneControl*>(QApplication::activeModalWidget()))
            picker->buttons[3]->click();
    });
    // The same picker trick chooses scene 3 for deletion, so the recall below leaves the levels at
    // 252.
    Run([&] { pane->OnMenuCommand(ID_DELETE_SCENE); });
    Run([&] { pane->OnScene(3); });
    EXPECT_EQ(Levels(), (std::vector<int>{252, 252, 252})) << "a deleted scene changes nothing";
}
