// The group page and the group member pane through the live link against the simulated
// installation: single moves and Save change the gear's group bits, refused and silent steps end
// the save, a stranger's answer moves nothing, and Check reads a colour gear's register 114.
#include "link/LiveLinkFixture.h"

#include "app/DbTestSupport.h"
#include "common/controls/XListctrl.h"
#include "dali/AddGroupDlg.h"
#include "dali/DaliGroupShow.h"
#include "support/FakeDaliShell.h"
#include "link/DeviceLink.h"
#include "link/Purposes.h"
#include "link/core/Commands.h"
#include "link/model/DeviceModel.h"
#include "tools/devsim/Installation.h"
#include "tools/devsim/Simulator.h"

#include <memory>

namespace {

// Group 3 is bit 0x0008. The gears hold the opposite of the project: gear 1 has the bit set and
// gear 0 does not. Gear 2's registers 114 and 116 give Check its colour temperature.
const char* const kScenario = R"({
  "name": "group page",
  "paceMs": 2,
  "gateways": [
    {"address": "127.0.0.2", "bus": 0, "deviceType": "0xA0",
     "controllers": [
       {"address": 1, "deviceType": "0xA1",
        "gear": [
          {"shortAddress": 0, "deviceType": 6, "groups": "0x0000", "level": 120},
          {"shortAddress": 1, "deviceType": 6, "groups": "0x0008", "level": 0},
          {"shortAddress": 2, "deviceType": 8, "groups": "0x0000", "level": 200,
           "registers": {"114": 32, "116": 250}}
        ]}
     ]}
  ]
})";

// The reply time-out: long enough that an answer of the simulator is never late on a loaded
// machine (the silent step, which nothing answers, sets a short one of its own).
constexpr int T = 1500;

// A real simulator runs behind the live link, and the project database is built by hand in SetUp.
class GroupPageSimTest : public LinkFolderTest {
protected:
    void SetUp() override
    {
        LinkFolderTest::SetUp();
        // Boxes are recorded instead of waiting for a user, and the tests take them with
        // TakeShownMessageBoxes.
        platform::SetMessageBoxScripted(true);
        folder_.MakeDatabase();
        ASSERT_EQ(g_connection.Open(folder_.DatabasePath(), dbtest::KEY), db::OpenStatus::Ok);
        QFile f(folder_.File(QStringLiteral("DeviceType.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Resources R3 to R18 of DEV-A1 map to DALI_GROUP0 to DALI_GROUP15 through n - 3; for
        // example, R6 is group 3. DEV-06 and DEV-08 each have one lamp resource.
        std::string ini = "[DEV-A1]\nRESCOURE=19\n";
        for (int n = 3; n < 19; ++n)
            ini += "R" + std::to_string(n) + "=AO|AO_DALI_GROUP|DALI_GROUP" + std::to_string(n - 3) +
                   "|GROUP|254|Arc|LOGARITHMIC|\n";
        ini += "[DEV-06]\nMODEL=Ballast\nRESCOURE=1\nR0=AO|AO_DALI_LIGHTING|LAMP|x|254|Arc|LOGARITHMIC|\n"
               "[DEV-08]\nMODEL=Colour\nRESCOURE=1\nR0=AO|AO_DALI_COLOUR|LAMP|x|254|Arc|LOGARITHMIC|\n";
        f.write(ini.data(), static_cast<qint64>(ini.size()));
        f.close();
        g_deviceTypePath = folder_.File(QStringLiteral("DeviceType.ini"));
        // Clears any catalogues loaded earlier, so the DeviceType.ini just written is the one
        // used.
        settings::ScopedSettingsReset::ClearCatalogues();

        ClearDeviceModel();
        g_deviceModel.buses[0].masters[1].deviceType = 0xA1;
        ASSERT_TRUE(g_connection.Execute(QStringLiteral("INSERT INTO Tab_A1 (CtrId,BusId,MasterId) VALUES ('B0M1',0,1)")));
        // The project: gear 0 in group 3, 1 and 2 not (the gear think otherwise).
        for (int s = 0; s < 3; ++s) {
            const QString id = QStringLiteral("B0M1A%1").arg(s);
            ASSERT_TRUE(g_connection.Execute(
                QStringLiteral("INSERT INTO MachineTab (BusId,MasterId,SlaveId,CtrId,CtrlModel,CtrlTree,CtrlName) "
                               "VALUES (0,1,?,?,?,3,?)"),
                {s, id, s == 2 ? QStringLiteral("08") : QStringLiteral("06"), QStringLiteral("Light %1").arg(s)}));
            ASSERT_TRUE(g_connection.Execute(
                QStringLiteral("INSERT INTO Tab_DALI_BALLAST (CtrId,BusId,MasterId,SlaveID,SG3Use) VALUES (?,0,1,?,?)"),
                {id, s, s == 0 ? 1 : 0}));
            SlaveState& gear = g_deviceModel.buses[0].masters[1].slaves[s];
            gear.flags.store(FLAG_PRESENT);
            gear.deviceType = s == 2 ? 0x08 : 0x06;
        }
        // This gives gear 2 colour-temperature features, so Check reads its colour as well as its
        // level.
        g_deviceModel.buses[0].masters[1].slaves[2].dt8Features = 0x02;

        std::string error;
        auto scenario = devsim::ParseScenario(kScenario, &error);
        ASSERT_TRUE(scenario) << error;
        sim_ = std::make_unique<devsim::Simulator>(*scenario);
        ASSERT_TRUE(sim_->Start(0, &error)) << error;
        WriteLoopbackSettings(FreeLoopbackPort(), sim_->Port());
        SetGateway(0, sim_->Port(), "127.0.0.2");
        StartSenderThread();
        ASSERT_EQ(OpenPort(0), 1);
        host_.Clear();
        // The pages' requests go to the live link; TearDown sets it back to null.
        SetDeviceLink(&LiveDeviceLink());
        g_comTimeout = T;

        daliShell_.logOutput = [](int n, int t, int b, const QString& s) {
            LinkShell()->LogOutput(n, t, b, s);
        };
        // updateResourceValue records each shown value by slave in shown, and
        // startDeviceRowRefresh counts refreshes. The tests check both.
        daliShell_.outputListExists = [] { return true; };
        daliShell_.updateResourceValue = [this](int, int, int slave, int, int value) { shown[slave] = value; };
        daliShell_.startDeviceRowRefresh = [this] { ++rowRefreshes; };
    }
    void TearDown() override
    {
        // The page and pane go before their registration and the device link they use. The link is
        // unset before the base fixture tears down.
        page.reset();
        groupPane.reset();
        registration.reset();
        SetDeviceLink(nullptr);
        LinkFolderTest::TearDown();
        sim_->Stop();
        g_connection.Close();
        ClearDeviceModel();
        platform::SetMessageBoxScripted(false);
    }

    // Opens the page for group 3 of controller 1. The registration stands in for the routing an
    // open, shown page would have.
    void Open()
    {
        GroupPageTarget t;
        t.master = 1;
        t.group = 3;
        page = std::make_unique<CAddGroupDlg>(t);
        page->show();
        CAddGroupDlg* p = page.get();
        // The pane's routing, as for an open and shown page.
        registration = Link().RegisterPurpose(
            PURPOSE_ADD_GROUP, [p](ReplyRecord* r) { p->OnDeviceReply(r); }, [p] { p->OnDeviceTimeout(); });
    }
    // Reads a gear's group bits straight from the simulator inside WithInstallation. This shows
    // what the gear itself holds, not what the project says.
    std::uint16_t Groups(int gear)
    {
        std::uint16_t g = 0;
        sim_->WithInstallation([&](devsim::Installation& inst) {
            g = inst.FindController(0, 0, 1)->gear[static_cast<std::size_t>(gear)].groups;
        });
        return g;
    }
    // The link is idle once its send queue is empty and no request is pending. Both are read under
    // g_linkLock, waiting at most 20 T.
    bool Idle()
    {
        return PumpUntil([] {
            std::lock_guard<std::mutex> lock(g_linkLock);
            return g_sendQueue.count == 0 && g_pendingRequest.purposeId == 0;
        }, 20 * T);
    }
    static QString Sg(const QString& id)
    {
        db::Recordset rs;
        if (!rs.Open(QStringLiteral("SELECT SG3Use FROM Tab_DALI_BALLAST WHERE CtrId=?"), {id}) || rs.IsEOF())
            return QStringLiteral("<none>");
        return rs.GetString(0);
    }
    QStringList OutputTexts() const
    {
        QStringList out;
        for (const LoggedLine& l : host_.Output())
            out << l.text;
        return out;
    }
    // Column 0 of each row holds the gear's CtrId.
    static QStringList Ids(const CXListctrl* list)
    {
        QStringList out;
        for (int row = 0; row < list->GetItemCount(); ++row)
            out << list->GetItemText(row, 0);
        return out;
    }

    dbtest::ProgramFolder folder_;
    std::unique_ptr<devsim::Simulator> sim_;
    std::unique_ptr<CAddGroupDlg> page;
    std::unique_ptr<CDaliGroupShow> groupPane;
    LinkRegistration registration;
    std::map<int, int> shown;
    int rowRefreshes = 0;
    testshell::FakeDaliShell daliShell_;
};

TEST_F(GroupPageSimTest, SingleMovesChangeTheGearsGroupBits)
{
    Open();
    // Gear 0 is the project's member, so only A1 and A2 are listed as non-members.
    ASSERT_EQ(Ids(page->nonMemberList), (QStringList{"B0M1A1", "B0M1A2"}));
    page->nonMemberList->SetSelectionMark(1);  // Light 0-1-2
    page->OnAddToGroup();
    ASSERT_TRUE(PumpUntil([this] { return !page->WaitingForMove(); }, 20 * T));
    // Adding gear 2 sets bit 0x0008 in the gear, writes SG3Use 1 and starts one row refresh.
    EXPECT_EQ(Groups(2), 0x0008);
    EXPECT_EQ(Ids(page->memberList), (QStringList{"B0M1A0", "B0M1A2"}));
    EXPECT_EQ(Sg(QStringLiteral("B0M1A2")), QStringLiteral("1"));
    EXPECT_EQ(rowRefreshes, 1);
    ASSERT_FALSE(OutputTexts().isEmpty());
    EXPECT_TRUE(OutputTexts().back().endsWith(QStringLiteral("B0M1A2>Add to group 3 ... OK.")))
        << OutputTexts().back().toStdString();

    page->memberList->SetSelectionMark(0);
    page->OnRemoveFromGroup();
    ASSERT_TRUE(PumpUntil([this] { return !page->WaitingForMove(); }, 20 * T));
    EXPECT_EQ(Groups(0), 0x0000);
    EXPECT_EQ(Sg(QStringLiteral("B0M1A0")), QStringLiteral("0"));
    // A removed gear is appended after the gears already in the non-member list.
    EXPECT_EQ(Ids(page->nonMemberList), (QStringList{"B0M1A1", "B0M1A0"}));
}

TEST_F(GroupPageSimTest, SaveSendsTheProjectsMembershipToTheGear)
{
    Open();
    page->OnSave();
    ASSERT_TRUE(PumpUntil([this] { return !page->Saving(); }, 40 * T));
    ASSERT_TRUE(Idle());
    // Save sends the project to every gear, even gear 2, whose bits already matched. The removals
    // for A1 and A2 come before the add for A0, and Save starts no row refresh.
    EXPECT_EQ(Groups(0), 0x0008);
    EXPECT_EQ(Groups(1), 0x0000);
    EXPECT_EQ(Groups(2), 0x0000);
    const QStringList out = OutputTexts();
    ASSERT_EQ(out.size(), 3);
    EXPECT_TRUE(out[0].endsWith(QStringLiteral("B0M1A1>Remove from group 3 ... OK.")));
    EXPECT_TRUE(out[1].endsWith(QStringLiteral("B0M1A2>Remove from group 3 ... OK.")));
    EXPECT_TRUE(out[2].endsWith(QStringLiteral("B0M1A0>Add to group 3 ... OK.")));
    EXPECT_EQ(rowRefreshes, 0);
}

TEST_F(GroupPageSimTest, ARefusedOrSilentStepEndsTheSave)
{
    Open();
    devsim::FaultSpec refuse;
    refuse.command = CMD_DALI_COMMAND;
    refuse.mode = devsim::FaultMode::Refuse;
    // With count 1 only the first DALI command is refused. Save stops there, after one request,
    // with a Failure line and no box.
    refuse.count = 1;
    sim_->AddFault(refuse);
    page->OnSave();
    ASSERT_TRUE(PumpUntil([this] { return !page->Saving(); }, 40 * T));
    EXPECT_EQ(sim_->Requests().size(), 1u);
    EXPECT_TRUE(OutputTexts().back().endsWith(QStringLiteral("B0M1A1>Remove from group 3 ... Failure.")));
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());

    // Nothing answers this step: its wait is all time-out, which no answer has to beat.
    g_comTimeout = 200;
    // The next Save sends one request, for two in all. Nothing answers it, so the time-out ends
    // the save with one box and a "Timeout." line.
    devsim::FaultSpec silent;
    silent.command = CMD_DALI_COMMAND;
    silent.mode = devsim::FaultMode::Silent;
    silent.count = 1;
    sim_->AddFault(silent);
    page->OnSave();
    ASSERT_TRUE(PumpUntil([this] { return !page->Saving(); }, 40 * T));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(sim_->Requests().size(), 2u);
    const auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Response timeout , failed !"));
    EXPECT_TRUE(OutputTexts().back().endsWith(QStringLiteral("Timeout.")));
}

TEST_F(GroupPageSimTest, AnAnswerFromAnotherControllerMovesNothing)
{
    g_comTimeout = 100;  // the page stops waiting after 10 T: the link took the answer
    Open();
    devsim::FaultSpec stranger;
    stranger.command = CMD_DALI_COMMAND;
    stranger.mode = devsim::FaultMode::WrongSource;
    // The answer claims source 0x0002. The link accepts it, but the page must not move the gear,
    // write SG3Use or refresh rows.
    stranger.source = 0x0002;
    stranger.count = 1;
    sim_->AddFault(stranger);
    page->nonMemberList->SetSelectionMark(0);
    page->OnAddToGroup();
    // The link takes the answer (right gateway and command); the page does not.
    ASSERT_TRUE(PumpUntil([this] { return !page->WaitingForMove(); }, 40 * T));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Ids(page->nonMemberList), (QStringList{"B0M1A1", "B0M1A2"}));
    EXPECT_EQ(Sg(QStringLiteral("B0M1A1")), QStringLiteral("0"));
    EXPECT_EQ(rowRefreshes, 0);
    EXPECT_FALSE(OutputTexts().back().endsWith(QStringLiteral("OK.")));
}

TEST_F(GroupPageSimTest, CheckReadsTheLevelsAndTheColourTemperature)
{
    // The model's level of 200 for gear 2 is given here for the pane to show before Check runs.
    g_deviceModel.buses[0].masters[1].slaves[2].resources[0].level.store(200);
    groupPane = std::make_unique<CDaliGroupShow>();
    groupPane->Create();
    // Names the resources for the pane without a project lookup. The hook is nulled before the
    // checks, so later tests do not see it.
    CDaliGroupShow::resourceNameSource = [](std::uint8_t, std::uint8_t, std::uint8_t s, std::uint8_t) {
        return QStringLiteral("Lamp %1").arg(s);
    };
    groupPane->ShowGroup(0, 1, 16, 0);
    ASSERT_EQ(groupPane->list->GetItemCount(), 3);
    groupPane->OnSelectAll();
    groupPane->StartCheck();
    ASSERT_TRUE(PumpUntil([this] { return !groupPane->checkWorker.IsActive(); }, 60 * T));
    ASSERT_TRUE(Idle());
    CDaliGroupShow::resourceNameSource = nullptr;
    const QStringList out = OutputTexts();
    // There are three level lines and one colour line, and only gear 2 gets a colour read.
    // Register 116 holds 250, which shows as 4000K (1,000,000 / 250) and is stored as
    // colourTemperature.
    ASSERT_EQ(out.size(), 4);
    EXPECT_TRUE(out[0].endsWith(QStringLiteral("B0M1A0R0>Read recource volue... OK.Resource Status=OK; Resource values = 120.")))
        << out[0].toStdString();
    EXPECT_TRUE(out[3].endsWith(QStringLiteral("B0M1A2R0>Read recource colour... OK.Resource colour=TC:4000K")))
        << out[3].toStdString();
    EXPECT_EQ(shown[0], 120);
    EXPECT_EQ(g_deviceModel.buses[0].masters[1].slaves[2].resources[0].colourTemperature.load(), 250);
}

} // namespace
