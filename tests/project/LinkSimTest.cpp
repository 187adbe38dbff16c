// The links view on the live link against the simulated installation: the records the
// controllers keep, their results, deletes that find a link or none, silent and strange
// answers.
#include "LinkFixture.h"

#include "link/DeviceLink.h"
#include "link/LiveLinkFixture.h"
#include "link/Purposes.h"
#include "support/LiveSimFixture.h"
#include "tools/devsim/Simulator.h"

namespace {

using linktest::InsertLink;
using linktest::LinkRow;

// Controller 0 keeps 3 links and holds 1 of its own; controller 1 keeps many.
const char* const kScenario = R"({
  "paceMs": 5,
  "gateways": [
    {"address": "127.0.0.2", "bus": 0, "version": 12,
     "controllers": [{"address": 0, "deviceType": "0xA1", "linkStore": {"maximum": 3, "used": 1}},
                     {"address": 1, "deviceType": "0xA1"}]}
  ]
})";

// The reply time-out: an answer beats it however busy the machine. A step that only its
// time-out ends (nothing answers it, or only a stranger) takes a short one, which no answer
// has to beat.
constexpr int T = 1000;
constexpr int UNANSWERED_T = 200;

class LinkSimTest : public LinkFolderTest {
protected:
    void SetUp() override
    {
        LinkFolderTest::SetUp();
        g_comTimeout = T;
        platform::TakeShownMessageBoxes();
        folder_.MakeDatabase();
        ASSERT_EQ(g_connection.Open(folder_.DatabasePath(), dbtest::KEY), db::OpenStatus::Ok);
        settings::CatalogueCaches& caches = settings::Catalogues();
        caches.events.Set("AO_DALI_LIGHTING", "RESTYPE", "1");
        caches.eventsLoaded = 1;
        Login().userRights = 0;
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
        SetDeviceLink(&LiveDeviceLink());
        for (int n : {1, 2, 3}) {
            LinkRow r{n, 1};
            r.value1 = 100 * n;
            ASSERT_TRUE(InsertLink(r));
            ASSERT_TRUE(UpdateLinkNumber(n, true));
        }
        LinkRow other{4, 1};
        other.srcMaster = 1;
        ASSERT_TRUE(InsertLink(other));
        ASSERT_TRUE(UpdateLinkNumber(4, true));
        projectView_ = std::make_unique<CPorjectView>();
        projectView_->OnInitialUpdate();
        view = projectView_->linkView;
        view->SetNode(1);
    }

    void TearDown() override
    {
        if (view)
            view->StopWorkers();
        projectView_.reset();
        SetDeviceLink(nullptr);
        LinkFolderTest::TearDown();
        sim_->Stop();
        g_connection.Close();
        Login().userRights = 255;
        platform::TakeShownMessageBoxes();
    }

    void Select(std::initializer_list<int> rows)
    {
        view->list->clearSelection();
        for (int r : rows)
            view->list->selectionModel()->select(view->list->model()->index(r, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    bool Idle() { return linktest::PumpUntil([&] { return !view->OperationRunning(); }); }
    QStringList Lines() const
    {
        QStringList out;
        for (const LoggedLine& l : host_.Output())
            out << l.text;
        return out;
    }
    std::map<std::uint32_t, std::vector<std::uint8_t>> Records(int controller)
    {
        std::map<std::uint32_t, std::vector<std::uint8_t>> records;
        sim_->WithInstallation([&](devsim::Installation& i) {
            records = i.FindController(0, 0, static_cast<std::uint8_t>(controller))->spec.device.linkStore.records;
        });
        return records;
    }
    QStringList Column0() const
    {
        QStringList ids;
        for (int r = 0; r < view->list->GetItemCount(); ++r)
            ids << view->list->GetItemText(r, 0);
        return ids;
    }
    QString LinkIds()
    {
        db::Recordset rs;
        QStringList ids;
        if (rs.Open(QStringLiteral("SELECT LId FROM LinkTab ORDER BY LId")))
            for (; !rs.IsEOF(); rs.MoveNext())
                ids << rs.GetString(0);
        return ids.join(QLatin1Char(' '));
    }

    dbtest::ProgramFolder folder_;
    std::unique_ptr<devsim::Simulator> sim_;
    std::unique_ptr<CPorjectView> projectView_;
    CLinkView* view = nullptr;
};

TEST_F(LinkSimTest, SendAddsThenEditsUntilTheStoreIsFull)
{
    Select({0, 1, 2, 3});
    view->OnSendToController();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Lines(), (QStringList{"B0M0R21>Send message No.1 ... OK.Result = Add.",
                                    "B0M0R21>Send message No.2 ... OK.Result = Add.",
                                    "B0M0R21>Send message No.3 ... OK.Result = overflow storage space is full.",
                                    "B0M1R21>Send message No.4 ... OK.Result = Add."}));
    EXPECT_EQ(view->list->GetSelectedRows(), (QVector<int>{0, 1, 2, 3}));
    const auto kept = Records(0);
    ASSERT_EQ(kept.size(), 2u);
    ASSERT_EQ(kept.at(2).size(), 35u);
    EXPECT_EQ(kept.at(2)[6], 200);  // value 1 of link 2, low byte first
    EXPECT_EQ(kept.at(2)[16], 1);   // RESTYPE
    EXPECT_EQ(Records(1).size(), 1u);
    host_.Clear();
    Select({1});
    view->OnSendToController();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Lines(), (QStringList{"B0M0R21>Send message No.2 ... OK.Result = Edit."}));
}

TEST_F(LinkSimTest, DeleteFromControllerRemovesWhatItFindsAndKeepsTheRest)
{
    Select({0});
    view->OnSendToController();
    ASSERT_TRUE(Idle());
    host_.Clear();
    Select({0, 1});  // link 1 is on its controller, link 2 is not
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    view->OnDeleteFromController();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Lines(), (QStringList{"B0M0R21>Delete message No.1 ... OK.",
                                    "B0M0R21>Delete message No.2 ... Failure!Result = Do not find the information."}));
    EXPECT_EQ(Column0(), (QStringList{"2", "3", "4"}));
    EXPECT_TRUE(view->list->GetSelectedRows().isEmpty());
    EXPECT_EQ(LinkIds(), "2 3 4");
    EXPECT_TRUE(Records(0).empty());
    ASSERT_TRUE(LoadLinkNumbers());
    EXPECT_EQ(FindFreeLinkNumber(), 1);  // its number is free again
}

// B0M0 answers after its time-out, while B0M1's link waits and before B0M1's own answer:
// each line keeps its own result.
TEST_F(LinkSimTest, ALateControllerEndsNoOtherControllersSend)
{
    g_comTimeout = 500;  // a send waits 2 T for its answer
    sim_->AddFault(LateAnswers(CMD_WRITE_LINK, 0x0000, 1500));
    sim_->AddFault(LateAnswers(CMD_WRITE_LINK, 0x0001, 600));
    Select({2, 3});
    view->OnSendToController();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Lines(), (QStringList{"B0M0R21>Send message No.3 ... Timeout.",
                                    "B0M1R21>Send message No.4 ... OK.Result = Add."}));
}

// A reply the view does not take still ends its row: another controller's frame goes back to
// the link and the time-out ends the request; an acceptance without its result is a failure.
TEST_F(LinkSimTest, RepliesFromAnotherSourceOrOfAWrongLengthEachEndTheirLine)
{
    struct Case {
        const char* name;
        devsim::FaultMode mode;
        const char* line;
    };
    const Case cases[] = {
        {"another source", devsim::FaultMode::WrongSource, "B0M0R21>Send message No.1 ... Timeout."},
        {"no result byte", devsim::FaultMode::WrongLength, "B0M0R21>Send message No.1 ... Failure!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_comTimeout = c.mode == devsim::FaultMode::WrongSource ? UNANSWERED_T : T;
        sim_->ClearFaults();
        sim_->AddFault(OddAnswers(CMD_WRITE_LINK, c.mode, 0x0001, 1));
        host_.Clear();
        Select({0});
        view->OnSendToController();
        ASSERT_TRUE(Idle());
        EXPECT_EQ(Lines(), (QStringList{QString::fromLatin1(c.line)}));
    }
}

TEST_F(LinkSimTest, ASilentControllerOrAStrangersAnswerChangesNothing)
{
    devsim::FaultSpec silent;
    silent.command = CMD_DELETE_LINK;
    silent.mode = devsim::FaultMode::Silent;
    sim_->AddFault(silent);
    g_comTimeout = UNANSWERED_T;
    Select({0, 1});
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    view->OnDeleteFromController();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Lines(), (QStringList{"B0M0R21>Delete message No.1 ... Timeout.", "B0M0R21>Delete message No.2 ... Timeout."}));
    EXPECT_EQ(LinkIds(), "1 2 3 4");
    EXPECT_EQ(Column0(), (QStringList{"1", "2", "3", "4"}));
    // a 'Y' that names another controller as its source
    sim_->ClearFaults();
    g_comTimeout = T;
    Select({0});
    view->OnSendToController();
    ASSERT_TRUE(Idle());
    g_comTimeout = UNANSWERED_T;
    devsim::FaultSpec stranger;
    stranger.command = CMD_DELETE_LINK;
    stranger.mode = devsim::FaultMode::WrongSource;
    stranger.source = (0 << 8) | 1;
    sim_->AddFault(stranger);
    host_.Clear();
    Select({0});
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    view->OnDeleteFromController();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(LinkIds(), "1 2 3 4");
    EXPECT_EQ(Column0(), (QStringList{"1", "2", "3", "4"}));
}

} // namespace
