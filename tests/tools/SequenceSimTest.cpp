// The sequence view on the live link against the simulated installation: a controller's slots
// started in a loop and once, stopped, queried and cleared, as the controller keeps them.
#include "app/DbTestSupport.h"
#include "common/Login.h"
#include "common/controls/XListctrl.h"
#include "link/DeviceLink.h"
#include "link/core/Commands.h"
#include "link/model/DeviceModel.h"
#include "platform/MessageBox.h"
#include "support/LiveSimFixture.h"
#include "timecontrol/SquCtrlView.h"
#include "timecontrol/TimeControlView.h"
#include "tools/devsim/Simulator.h"

namespace {

// Slot states as the simulator starts them: slot 1 off with 30 of its 40 entries available, slot 2
// on, and slots 3 and 4 off. The query and clear lines below are checked against these numbers and
// the maximum of 20.
const char* const kScenario = R"({
  "paceMs": 5,
  "gateways": [
    {"address": "127.0.0.2", "bus": 0, "version": 12,
     "controllers": [{"address": 1, "deviceType": "0xB1", "sequenceMaximum": 20,
                      "sequences": [{"space": 40, "available": 30, "state": 0}, {"space": 40, "available": 40, "state": 1},
                                    {"space": 40, "available": 40, "state": 0}, {"space": 40, "available": 40, "state": 0}]}]}
  ]
})";

class SequenceSimTest : public LiveSimTest {
protected:
    void SetUp() override
    {
        LinkFolderTest::SetUp();
        // A reply time-out that an answer of the simulator never outruns on a loaded machine.
        g_comTimeout = 1500;
        folder_.MakeDatabase();
        ASSERT_EQ(g_connection.Open(folder_.DatabasePath(), dbtest::KEY), db::OpenStatus::Ok);
        // Rights are cleared for the test and set back to 255 in TearDown.
        Login().userRights = 0;
        ASSERT_NO_FATAL_FAILURE(StartLiveSim(kScenario));
        // One SequenceCtrlTab row for B0M1, so the view's list shows exactly one controller to
        // select.
        ASSERT_TRUE(g_connection.Execute(
            QStringLiteral("INSERT INTO SequenceCtrlTab (CtrId, BusId, MasterId, S1Set, S2Set, S3Set, S4Set) VALUES "
                           "('B0M1', 0, 1, 'S1', 'S0', 'S0', 'S0')")));
        view_ = std::make_unique<CSquCtrlView>();
        view_->OnInitialUpdate();
        ASSERT_EQ(view_->list->GetItemCount(), 1);
    }
    void TearDown() override
    {
        // The worker is stopped before the view is destroyed, and the live simulator is torn down
        // only after that.
        if (view_)
            view_->StopWorker();
        view_.reset();
        LiveSimTest::TearDown();
        g_connection.Close();
        Login().userRights = 255;
        platform::TakeShownMessageBoxes();
        ClearDeviceModel();
    }
    void SelectRow0()
    {
        // Clearing first makes row 0 the only selection, whatever an earlier action left selected.
        view_->list->clearSelection();
        view_->list->selectionModel()->select(view_->list->model()->index(0, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Pumps events until the view's worker has finished, for at most 20000 ms; false means it
    // never went idle.
    bool Idle() { return PumpUntil([&] { return !view_->WorkerRunning(); }, 20000); }
    std::vector<int> States()
    {
        std::vector<int> states;
        // Reads the slot states inside the simulator's own access, so they are not read while its
        // thread changes them; the order is slot 1 to slot 4.
        sim_->WithInstallation([&](devsim::Installation& i) {
            for (const devsim::TableSlot& s : i.FindController(0, 0, 1)->spec.device.sequences)
                states.push_back(s.state);
        });
        return states;
    }
    QString LastLine() const
    {
        const auto lines = host_.Output();
        // An empty output gives an empty string, so the endsWith checks fail instead of reading
        // past an empty list.
        return lines.empty() ? QString() : lines.back().text;
    }

    dbtest::ProgramFolder folder_;
    std::unique_ptr<CSquCtrlView> view_;
};

} // namespace

TEST_F(SequenceSimTest, SlotsStartStopQueryAndClearInTheController)
{
    struct Step {
        int slot, mode;
        std::vector<int> states;
        const char* line;
    };
    // Each step runs a slot in a mode and expects all four slot states afterwards. Slot 3 in mode
    // 1 becomes 1, slot 4 in mode 2 becomes 2, and slot 2 in mode 0 goes back to 0. Slots that are
    // not named keep their state.
    const Step steps[] = {
        {3, 1, {0, 1, 1, 0}, "B0M1>ON sequence3(Loop)...OK."},
        {4, 2, {0, 1, 1, 2}, "B0M1>ON sequence4OK."},
        {2, 0, {0, 0, 1, 2}, "B0M1>OFF sequence2...OK."},
    };
    for (const Step& s : steps) {
        SelectRow0();
        view_->OnRun(s.slot, s.mode);
        ASSERT_TRUE(Idle());
        EXPECT_EQ(States(), s.states) << s.line;
        EXPECT_TRUE(LastLine().endsWith(QString::fromLatin1(s.line))) << LastLine().toStdString();
    }
    SelectRow0();
    view_->OnQuery();
    ASSERT_TRUE(Idle());
    // Slot 1 still has the 30 available from the scenario. Slot 4, left at state 2, is reported as
    // ON like slot 3.
    EXPECT_TRUE(LastLine().endsWith(QStringLiteral(
        "B0M1>Query sequence table status...OK.Sequence 1Space 40,Available 30,State = OFF; Sequence 2Space 40,"
        "Available 40,State = OFF; Sequence 3Space 40,Available 40,State = ON; Sequence 4Space 40,Available "
        "40,State = ON; ")))
        << LastLine().toStdString();

    SelectRow0();
    // Two Yes answers are queued before the clear, so the message boxes it shows do not stop it.
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    view_->OnDeleteSequence();
    ASSERT_TRUE(Idle());
    EXPECT_TRUE(LastLine().endsWith(QStringLiteral("B0M1>Clear all sequence ...OK. The maximum=20.")))
        << LastLine().toStdString();
    // After the clear every slot is 0, and the view's row, its SequenceCtrlTab row and the model's
    // sequence-tables flag for B0M1 are all expected gone.
    EXPECT_EQ(States(), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(view_->list->GetItemCount(), 0);
    db::Recordset rs;
    ASSERT_TRUE(rs.Open(QStringLiteral("SELECT count(*) FROM SequenceCtrlTab")));
    EXPECT_EQ(rs.GetString(0), QStringLiteral("0"));
    EXPECT_FALSE(g_deviceModel.buses[0].masters[1].flags.load() & FLAG_SEQUENCE_TABLES);
}

TEST_F(SequenceSimTest, ASlotTheControllerLacksIsAFailure)
{
    // Cutting the controller down to two slots puts slot 3 out of range, so the run of slot 3
    // below must end as a failure.
    sim_->WithInstallation([&](devsim::Installation& i) { i.FindController(0, 0, 1)->spec.device.sequences.resize(2); });
    SelectRow0();
    view_->OnRun(3, 1);
    ASSERT_TRUE(Idle());
    EXPECT_TRUE(LastLine().endsWith(QStringLiteral("Failure."))) << LastLine().toStdString();
    EXPECT_EQ(host_.Output().back().backColour, 12);
}

// A reply the view does not take still ends its row: another controller's frame goes back to
// the link and the time-out ends the request; a short answer is a failure.
TEST_F(SequenceSimTest, RepliesFromAnotherSourceOrOfAWrongLengthEachEndTheirLine)
{
    struct Case {
        const char* name;
        devsim::FaultMode mode;
        const char* result;
    };
    const Case cases[] = {
        {"another source", devsim::FaultMode::WrongSource, "Timeout."},
        {"short", devsim::FaultMode::WrongLength, "Failure."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Faults are cleared for each case, so the previous case's fault does not act on this
        // query.
        sim_->ClearFaults();
        sim_->AddFault(OddAnswers(CMD_QUERY_TABLE, c.mode, 0x0002, 3));  // the sequence query
        // Clearing the output first lets the size check require exactly one line for this query.
        host_.Clear();
        SelectRow0();
        view_->OnQuery();
        ASSERT_TRUE(Idle());
        ASSERT_EQ(host_.Output().size(), 1u);
        EXPECT_EQ(host_.Output()[0].text.toStdString(),
                  std::string("B0M1>Query sequence table status...") + c.result);
    }
}
