// The links view on a fake device link: the list of a node, the send and delete walks one
// request at a time, the replies, the database-only delete and the users' rights.
#include "LinkFixture.h"

#include "common/AppSettings.h"
#include "link/Purposes.h"
#include "link/core/Commands.h"
#include "link/core/Levels.h"
#include "common/db/ProjectDatabase.h"

#include "platform/Language.h"
#include "project/ProjectWindowsOpen.h"
#include "support/FakeProjectShell.h"

#include <QAction>
#include <QTest>
#include <QLabel>
#include <QPushButton>

namespace {

using linktest::InsertLink;
using linktest::LinkRow;
using linktest::PumpUntil;

// Replies delivered with this source are taken as coming from the controller of links 1 to 3; the
// destinations of sent requests are compared with it after masking to the low 16 bits.
constexpr std::uint32_t CTRL_0_0 = 0x0000;  // (bus 0 << 8) | controller 0

// The fixture that LinkViewTest provides supplies `view`, the fake link `link_` and the selection
// and wait helpers. SetUp adds nodes 1 to 4 and puts links 1, 2 and 3 on node 1 and link 20 on
// node 2. It records all four link numbers and shows node 1, so every test starts from the same
// database and list.
class LinkView : public linktest::LinkViewTest {
protected:
    void SetUp() override
    {
        linktest::LinkViewTest::SetUp();
        ASSERT_TRUE(linktest::AddNode(1));
        // Node 2 holds only link 20, so switching to it shows a list that is disjoint from node
        // 1's.
        ASSERT_TRUE(linktest::AddNode(2));
        ASSERT_TRUE(linktest::AddNode(3));
        ASSERT_TRUE(linktest::AddNode(4, 3));  // node 3 is a branch
        // Apart from id and node, the rows keep LinkRow's defaults, which the first test reads
        // back as source B0M0R21 and destination type AO_DALI_LIGHTING.
        for (int n : {1, 2, 3})
            ASSERT_TRUE(InsertLink({n, 1}));
        ASSERT_TRUE(InsertLink({20, 2}));
        // Each number n sets bit (n-1)%16 of word (n-1)/16. Links 1, 2 and 3 give word 0 the mask
        // 7, and link 20 sets bit 3 of word 1, so Masks() starts as "0=7 1=8".
        for (int n : {1, 2, 3, 20})
            ASSERT_TRUE(UpdateLinkNumber(n, true));
        // This shows node 1, so row indexes 0, 1 and 2 stand for links 1, 2 and 3 in every test.
        view->SetNode(1);
    }

    // Gives one string of Num=LinkNumBit pairs separated by spaces, "0=7 1=8" right after SetUp.
    QString Masks() { return Scalar(QStringLiteral("SELECT group_concat(Num || '=' || LinkNumBit, ' ') FROM LinkNumTab")); }
    // The inner ORDER BY gives the ids in ascending order, for example "1 2 3 20".
    QString LinkIds() { return Scalar(QStringLiteral("SELECT group_concat(LId, ' ') FROM (SELECT LId FROM LinkTab ORDER BY LId)")); }
    // Serves the user-interface thread for a while (only to show that nothing more happens).
    void Idle(int ms = 150)
    {
        // The loop runs for the whole span even when nothing is pending. A caller uses it to show
        // that no second request follows, not to wait for one.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            // Each pass handles Qt events for at most 5 ms. ProcessInvokes then runs the calls
            // that workers queued for this thread.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            platform::ProcessInvokes();
        }
    }
    // Looks an action up by its objectName and returns nullptr when no action in the menu has that
    // name.
    QAction* MenuAction(QMenu& menu, const char* name)
    {
        for (QAction* a : menu.actions())
            if (a->objectName() == QLatin1String(name))
                return a;
        return nullptr;
    }
};

// Checks the header texts, the column count and the rows of node 1. It then shows what node 0,
// node 2 and a negative node do to the list.
TEST_F(LinkView, ListsTheNodesLinksAndKeepsThemForTheRoot)
{
    EXPECT_EQ(view->titleLabel->text(), "ResourceManagement ");
    EXPECT_EQ(view->list->toolTip(), "Can be used with the Shift or\nCtrl key to select multiple rows.Ctrl+A select all.");
    ASSERT_EQ(view->list->GetColumnCount(), LINK_COLUMN_COUNT);
    EXPECT_EQ(view->list->GetColumnHeading(26), "Action Value 1 ");
    EXPECT_EQ(Column0(), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(view->list->GetItemText(0, LC_SRC_ID), "B0M0R21");
    EXPECT_EQ(view->list->GetItemText(0, LC_DES_TYPE), "AO_DALI_LIGHTING");
    EXPECT_EQ(view->list->GetItemText(0, LC_SRC_NAME), "");  // the names worker's
    // The root changes nodeId but keeps node 1's rows in the list.
    view->SetNode(0);
    EXPECT_EQ(view->nodeId, 0);
    EXPECT_EQ(Column0(), (QStringList{"1", "2", "3"}));
    view->SetNode(2);
    EXPECT_EQ(Column0(), (QStringList{"20"}));
    // A negative node leaves the list empty.
    view->SetNode(-1);
    EXPECT_TRUE(Column0().isEmpty());
}

TEST_F(LinkView, TheNamesFollowForPresentDevices)
{
    // These rows hold the names that the names worker finds for the controller and for its gear at
    // slave 1.
    ASSERT_TRUE(g_connection.Execute(QStringLiteral("INSERT INTO Tab_A1 (CtrId, BusId, MasterId, R21Name) VALUES ('B0M0', 0, 0, 'Door key')")));
    ASSERT_TRUE(g_connection.Execute(
        QStringLiteral("INSERT INTO Tab_DALI_BALLAST (CtrId, BusId, MasterId, SlaveID, R0Name) VALUES ('B0M0A1', 0, 0, 1, 'Desk lamp')")));
    // The lookup reports the controller at level 2 (type 0xA1) and slave 1 at level 3 (type 0x06)
    // as present, and every other device as absent.
    db::SetDevicePresenceLookup([](std::uint8_t bus, std::uint8_t master, std::uint8_t slave, int level) {
        if (bus == 0 && master == 0 && level == 2)
            return db::DevicePresence{true, 0xA1};
        if (bus == 0 && master == 0 && slave == 1 && level == 3)
            return db::DevicePresence{true, 0x06};
        return db::DevicePresence{};
    });
    // Link 7 becomes row 3 of node 1. Its slave 9 is absent in the lookup, so only its source gets
    // a name.
    LinkRow absent{7, 1};
    absent.desSlave = 9;  // no such gear: no name
    ASSERT_TRUE(InsertLink(absent));
    view->SetNode(1);
    // Names arrive from a worker, so the test pumps until row 3 is filled. It restores the lookup
    // before asserting, so a failure cannot leave the lookup installed for later tests.
    const bool named = PumpUntil([&] { return view->list->GetItemText(3, LC_SRC_NAME) == "Door key"; });
    db::SetDevicePresenceLookup({});
    ASSERT_TRUE(named);
    // This waits for the worker to finish before the test reads every row, so no name is still
    // pending.
    ASSERT_TRUE(PumpUntil([&] { return !view->NamesRunning(); }));
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(view->list->GetItemText(row, LC_SRC_NAME), "Door key") << row;
        EXPECT_EQ(view->list->GetItemText(row, LC_DES_NAME), "Desk lamp") << row;
    }
    EXPECT_EQ(view->list->GetItemText(3, LC_DES_NAME), "");
}

TEST_F(LinkView, ColourCellsByTheirActions)
{
    // Action 18 colours a cell from the Kelvin presets. The test expects the preset for 4000 K
    // behind the stored text "250", and the text drawn in the inverted colour.
    LinkRow ct{30, 5};
    ct.act1 = 18;
    ct.actValue1 = "200";
    ct.colour1 = "250";
    ct.act2 = 18;
    // With action 18, a colour of "0" leaves the cell at the list's default background with text
    // colour 0.
    ct.colour2 = "0";
    LinkRow rgb{31, 5};
    // Action 19 colours a cell with MakeColorRef(ArcLevelToLinear(255), 0, 0) and shows the stored
    // string unchanged.
    rgb.act1 = 19;
    rgb.colour1 = "-2147483393";
    ASSERT_TRUE(InsertLink(ct));
    ASSERT_TRUE(InsertLink(rgb));
    view->SetNode(5);
    ASSERT_EQ(view->list->GetItemCount(), 2);
    const COLORREF preset = g_kelvinPresetColours[KelvinToIndex(4000)];
    EXPECT_EQ(view->list->CellData(0, LC_COLOUR1)->backColour, preset);
    EXPECT_EQ(view->list->CellData(0, LC_COLOUR1)->textColour, InvertColorRef(preset));
    EXPECT_EQ(view->list->GetItemText(0, LC_COLOUR1), "250");
    EXPECT_EQ(view->list->CellData(0, LC_COLOUR2)->backColour, view->list->DefaultBackColour());  // 0: none
    EXPECT_EQ(view->list->CellData(0, LC_COLOUR2)->textColour, 0u);
    EXPECT_EQ(view->list->CellData(1, LC_COLOUR1)->backColour, MakeColorRef(ArcLevelToLinear(255), 0, 0));
    EXPECT_EQ(view->list->GetItemText(1, LC_COLOUR1), "-2147483393");
}

TEST_F(LinkView, SendsTheSelectedRowsOneAfterAnotherAndKeepsThemSelected)
{
    SelectRows({0, 1, 2});
    view->OnSendToController();
    // After the first request goes out, pumping for a while shows that no second one is sent
    // before its answer.
    ASSERT_TRUE(WaitSent(1));
    Idle();
    EXPECT_EQ(link_->Sent().size(), 1u);  // waits for its answer
    const testlink::SentRequest first = link_->Sent()[0];
    EXPECT_EQ(first.command, CMD_WRITE_LINK);
    EXPECT_EQ(first.requestKind, CMD_WRITE_LINK);
    EXPECT_EQ(first.purpose, PURPOSE_LINKS);
    EXPECT_EQ(first.bus, 0);
    EXPECT_EQ(first.destination, CTRL_0_0);
    // A send waits twice the reply time-out.
    EXPECT_EQ(first.timeoutMs, 2 * g_comTimeout.load());
    EXPECT_EQ(first.log, "B0M0R21>Send message No.1 ... ");
    ASSERT_EQ(first.data.size(), 35u);
    EXPECT_EQ(first.data[0], 1);
    EXPECT_EQ(first.data[16], 1);  // RESTYPE of AO_DALI_LIGHTING
    ASSERT_TRUE(link_->Deliver(PURPOSE_LINKS, CMD_WRITE_LINK, {'Y', 2}, CTRL_0_0, CMD_WRITE_LINK));
    ASSERT_TRUE(WaitSent(2));
    Idle();
    EXPECT_EQ(link_->Sent().size(), 2u);
    EXPECT_EQ(link_->Sent()[1].data[0], 2);
    ASSERT_TRUE(link_->Deliver(PURPOSE_LINKS, CMD_WRITE_LINK, {'Y', 1}, CTRL_0_0, CMD_WRITE_LINK));
    ASSERT_TRUE(WaitSent(3));
    ASSERT_TRUE(link_->Deliver(PURPOSE_LINKS, CMD_WRITE_LINK, {'Y', 3}, CTRL_0_0, CMD_WRITE_LINK));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(link_->Sent().size(), 3u);
    EXPECT_EQ(Selected(), (QVector<int>{0, 1, 2}));
    const auto lines = AppendedLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].line, "OK.Result = Add.");
    EXPECT_EQ(lines[1].line, "OK.Result = Edit.");
    EXPECT_EQ(lines[2].line, "OK.Result = overflow storage space is full.");
    // All three successful replies append their text with the same flags.
    for (const auto& l : lines) {
        EXPECT_EQ(l.newLine, 0);
        EXPECT_EQ(l.text, 0);
        EXPECT_EQ(l.back, 1);
    }
    EXPECT_EQ(LinkIds(), "1 2 3 20");  // a send changes nothing in the project
}

// The delete asks once for all rows. It deselects each row before its request, and removes a row
// from the list, LinkTab and LinkNumTab only when the controller answers 'Y'.
TEST_F(LinkView, DeleteFromControllerRemovesOnYesAndKeepsARefusedRowDeselected)
{
    SelectRows({0, 2});
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    view->OnDeleteFromController();
    EXPECT_EQ(dbtest::TakeBoxTexts(), (std::vector<QString>{"Are you sure to delete?"}));
    ASSERT_TRUE(WaitSent(1));
    const testlink::SentRequest first = link_->Sent()[0];
    EXPECT_EQ(first.command, CMD_DELETE_LINK);
    EXPECT_EQ(first.requestKind, CMD_WRITE_LINK);  // sent as request kind 0x50
    // For these small numbers, the link number is in the second of the four data bytes.
    EXPECT_EQ(first.data, (std::vector<std::uint8_t>{0, 1, 0, 0}));
    EXPECT_EQ(first.log, "B0M0R21>Delete message No.1 ... ");
    EXPECT_EQ(Selected(), (QVector<int>{2}));  // deselected before its request
    // Link 1 is removed at once. Clearing bit 0 turns word 0's mask from 7 to 6, and word 1 keeps
    // 8.
    ASSERT_TRUE(link_->Deliver(PURPOSE_LINKS, CMD_DELETE_LINK, {'Y'}, CTRL_0_0, CMD_WRITE_LINK));
    EXPECT_EQ(Column0(), (QStringList{"2", "3"}));
    EXPECT_EQ(LinkIds(), "2 3 20");
    EXPECT_EQ(Masks(), "0=6 1=8");
    ASSERT_TRUE(WaitSent(2));
    EXPECT_EQ(link_->Sent()[1].data, (std::vector<std::uint8_t>{0, 3, 0, 0}));
    // 'N' with result 2 is reported as not found. Link 3 stays in the list and the table, and
    // because it was deselected before its request the selection ends up empty.
    ASSERT_TRUE(link_->Deliver(PURPOSE_LINKS, CMD_DELETE_LINK, {'N', 2}, CTRL_0_0, CMD_WRITE_LINK));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Column0(), (QStringList{"2", "3"}));
    EXPECT_TRUE(Selected().isEmpty());
    EXPECT_EQ(LinkIds(), "2 3 20");
    const auto lines = AppendedLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].line, "OK.");
    EXPECT_EQ(lines[0].back, 1);
    EXPECT_EQ(lines[1].line, "Failure!Result = Do not find the information.");
    // The failure line uses a different back value from the OK line.
    EXPECT_EQ(lines[1].back, 12);
    EXPECT_EQ(link_->Sent()[1].log + lines[1].line.toStdString(),
              "B0M0R21>Delete message No.3 ... Failure!Result = Do not find the information.");
}

// The link accepts each of these three replies, but none matches bus 0 and controller 0, so the
// view neither deletes nor logs anything.
TEST_F(LinkView, ARepliesFromAnotherControllerOrBusDeleteNothing)
{
    SelectRows({0});
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    view->OnDeleteFromController();
    ASSERT_TRUE(WaitSent(1));
    // The first reply comes from controller 1 on bus 0 and the second from controller 0 on bus 1.
    EXPECT_TRUE(link_->Deliver(PURPOSE_LINKS, CMD_DELETE_LINK, {'Y'}, (0 << 8) | 1, CMD_WRITE_LINK));
    EXPECT_TRUE(link_->Deliver(PURPOSE_LINKS, CMD_DELETE_LINK, {'Y'}, (1 << 8) | 0, CMD_WRITE_LINK));
    ReplyRecord noBus;
    const std::uint8_t yes[] = {'Y'};
    noBus.command = CMD_DELETE_LINK;
    // A reply for every bus does not count as an answer from bus 0.
    noBus.bus = BUS_ALL;
    noBus.source = CTRL_0_0;
    noBus.length = 1;
    noBus.data = yes;
    EXPECT_TRUE(link_->Deliver(PURPOSE_LINKS, &noBus));
    EXPECT_EQ(Column0(), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(LinkIds(), "1 2 3 20");
    EXPECT_TRUE(AppendedLines().empty());
    EXPECT_TRUE(view->OperationRunning());  // still waiting: the event was not set
    // Expire reports the one pending request it ended.
    EXPECT_EQ(link_->Expire(), 1);           // the time-out ends the wait
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(LinkIds(), "1 2 3 20");
}

TEST_F(LinkView, ALateAnswerOfTheFirstControllerIsHandedBackWhileTheSecondWaits)
{
    LinkRow other{5, 1};
    other.srcMaster = 1;  // sent to B0M1
    ASSERT_TRUE(InsertLink(other));
    ASSERT_TRUE(UpdateLinkNumber(5, true));
    view->SetNode(1);
    ASSERT_EQ(Column0(), (QStringList{"1", "2", "3", "5"}));
    SelectRows({2, 3});
    view->OnSendToController();
    ASSERT_TRUE(WaitSent(1));
    // The first request goes to B0M0, the controller of link 3.
    EXPECT_EQ(link_->Sent()[0].destination & 0xFFFF, CTRL_0_0);
    EXPECT_EQ(link_->Expire(), 1);  // B0M0 is silent within its time-out
    ASSERT_TRUE(WaitSent(2));
    EXPECT_EQ(link_->Sent()[1].destination & 0xFFFF, 0x0001u);
    // B0M0's answer comes late, while B0M1's request waits; then B0M1's own.
    EXPECT_TRUE(link_->Deliver(PURPOSE_LINKS, CMD_WRITE_LINK, {'Y', 2}, CTRL_0_0, CMD_WRITE_LINK));
    // B0M0's late answer neither ends B0M1's wait nor adds a line.
    EXPECT_TRUE(view->OperationRunning());
    EXPECT_TRUE(AppendedLines().empty());
    EXPECT_TRUE(link_->Deliver(PURPOSE_LINKS, CMD_WRITE_LINK, {'Y', 2}, 0x0001, CMD_WRITE_LINK));
    ASSERT_TRUE(WaitIdle());
    // The view passes the unclaimed reply back to the link, which records its purpose, command and
    // source.
    EXPECT_EQ(link_->HandedBack(), (std::vector<testlink::HandedBackReply>{{PURPOSE_LINKS, CMD_WRITE_LINK, CTRL_0_0}}));
    const auto lines = AppendedLines();
    // The expired B0M0 request appended no line on the fake link, so the only line belongs to link
    // 5.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(link_->Sent()[1].log + lines[0].line.toStdString(), "B0M1R21>Send message No.5 ... OK.Result = Add.");
}

TEST_F(LinkView, ASilentControllerChangesNothingAfterThreeTimesT)
{
    g_comTimeout = 20;  // compressed: each wait ends after 3 T without any time-out
    SelectRows({0, 1});
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    view->OnDeleteFromController();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(link_->Sent().size(), 2u);
    EXPECT_EQ(Column0(), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(LinkIds(), "1 2 3 20");
    // The masks keep the SetUp values, so no number was freed.
    EXPECT_EQ(Masks(), "0=7 1=8");
    EXPECT_TRUE(AppendedLines().empty());
    // the send walk the same way
    link_->ClearSent();
    SelectRows({0, 1, 2});
    view->OnSendToController();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(link_->Sent().size(), 3u);
    // A send that gets no answers still keeps its rows selected.
    EXPECT_EQ(Selected(), (QVector<int>{0, 1, 2}));
}

TEST_F(LinkView, AReloadDuringADeleteWalkDeletesNothingOfTheNewNode)
{
    // Link 21 gives node 2 a second row to select after the switch.
    ASSERT_TRUE(InsertLink({21, 2}));
    SelectRows({0, 1});
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    view->OnDeleteFromController();
    ASSERT_TRUE(WaitSent(1));
    // Switching the node during the walk ends it after the pending request.
    view->SetNode(2);
    SelectRows({0, 1});
    // This answer still removes link 1 from LinkTab, but link 2 is never sent and node 2's
    // selected rows stay untouched.
    ASSERT_TRUE(link_->Deliver(PURPOSE_LINKS, CMD_DELETE_LINK, {'Y'}, CTRL_0_0, CMD_WRITE_LINK));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(link_->Sent().size(), 1u);  // the walk ended with the reload
    EXPECT_EQ(LinkIds(), "2 3 20 21");    // link 1, confirmed by its controller, went
    EXPECT_EQ(Column0(), (QStringList{"20", "21"}));
    EXPECT_EQ(Selected(), (QVector<int>{0, 1}));
}

TEST_F(LinkView, DatabaseOnlyDeleteFreesBothNumbersAndSendsNothing)
{
    SelectRows({0, 2});
    // Answering No leaves every link in place.
    platform::QueueMessageBoxAnswer(platform::MbAnswer::No);
    view->OnDeleteLinks();
    EXPECT_EQ(LinkIds(), "1 2 3 20");
    EXPECT_EQ(dbtest::TakeBoxTexts(),
              (std::vector<QString>{"This way you can not delete information from the controller,are you sure to delete?"}));
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    // Links 1 and 3 go without any request. Freeing bits 0 and 2 turns mask 7 into 2.
    view->OnDeleteLinks();
    EXPECT_EQ(Column0(), (QStringList{"2"}));
    EXPECT_EQ(LinkIds(), "2 20");
    EXPECT_EQ(Masks(), "0=2 1=8");
    // This gives any worker time to send something, showing that nothing is sent.
    Idle(50);
    EXPECT_TRUE(link_->Sent().empty());
}

TEST_F(LinkView, OperatorsMaySendOnly)
{
    // With rights 1 the menu allows Select All, Add and Send, but not the two deletes.
    Login().userRights = 1;
    {
        QMenu menu;
        view->FillContextMenu(menu);
        EXPECT_TRUE(MenuAction(menu, "linkSelectAll")->isEnabled());
        EXPECT_TRUE(MenuAction(menu, "linkAddLink")->isEnabled());
        EXPECT_FALSE(MenuAction(menu, "linkDelete")->isEnabled());
        EXPECT_FALSE(MenuAction(menu, "linkDeleteFromController")->isEnabled());
        EXPECT_TRUE(MenuAction(menu, "linkSendToController")->isEnabled());
        EXPECT_EQ(MenuAction(menu, "linkDeleteFromController")->text(), "Delete from Controller");
    }
    SelectRows({0});
    const QString refused = "No operation privileges, please to administrator login.";
    // Add and both deletes each answer with the same refusal box and leave LinkTab unchanged.
    view->OnAddLink();
    view->OnDeleteLinks();
    view->OnDeleteFromController();
    // only the refusals: the link editor did not open (its set-up would have said more)
    EXPECT_EQ(dbtest::TakeBoxTexts(), (std::vector<QString>{refused, refused, refused}));
    EXPECT_EQ(LinkIds(), "1 2 3 20");
    view->OnSendToController();
    ASSERT_TRUE(WaitSent(1));
    EXPECT_EQ(link_->Sent()[0].command, CMD_WRITE_LINK);
    // Ending the pending send lets the walk finish before the rights change.
    link_->Expire();
    ASSERT_TRUE(WaitIdle());
    // an administrator with an empty list: only Select All and Add
    Login().userRights = 0;
    // Node 6 has no links, so the list is empty.
    view->SetNode(6);
    QMenu menu;
    view->FillContextMenu(menu);
    EXPECT_FALSE(MenuAction(menu, "linkDelete")->isEnabled());
    EXPECT_FALSE(MenuAction(menu, "linkSendToController")->isEnabled());
    EXPECT_TRUE(MenuAction(menu, "linkAddLink")->isEnabled());
}

TEST_F(LinkView, AddRunsTheEditorOnALeafOnly)
{
    // With no devices in the tree the editor's set-up ends it at once with its own box, the
    // sign that Add opened it.
    testshell::FakeProjectShell shell;
    // With no devices in the tree, the editor's set-up stops with its own box. That box is how the
    // test sees that Add opened the editor.
    shell.deviceTreeItemCount = [] { return 0; };
    const QString editorOpened = "No devices found,Please add the devices first.";
    // Node 0 is the root and node 3 is a branch, so Add refuses on both.
    for (int node : {0, 3}) {
        view->SetNode(node);
        view->OnAddLink();
        EXPECT_EQ(dbtest::TakeBoxTexts(), (std::vector<QString>{"The node cannot add data."})) << node;
    }
    view->SetNode(4);
    // Node 4 is a leaf under node 3. The button takes the same path as OnAddLink.
    view->addButton->click();
    EXPECT_EQ(dbtest::TakeBoxTexts(), (std::vector<QString>{editorOpened}));
}

TEST_F(LinkView, SelectAllAndTheRegistrationPath)
{
    view->OnSelectAll();
    EXPECT_EQ(Selected(), (QVector<int>{0, 1, 2}));
    view->list->clearSelection();
    QTest::keyClick(view->list, Qt::Key_A, Qt::ControlModifier);  // Ctrl+A in the list
    EXPECT_EQ(Selected(), (QVector<int>{0, 1, 2}));
    // a double click sends the selected rows, without a question
    SelectRows({1});
    // A double click sends the selection at once, without the confirmation box that a delete
    // shows.
    emit view->list->doubleClicked(view->list->model()->index(1, 0));
    ASSERT_TRUE(WaitSent(1));
    EXPECT_EQ(link_->Sent()[0].command, CMD_WRITE_LINK);
    EXPECT_TRUE(dbtest::TakeBoxTexts().empty());
    link_->Expire();
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(link_->Registered(PURPOSE_LINKS));
    ProjectWindowsOpen().projectView = nullptr;  // no longer the application's project view: unreachable
    // Registration follows whether this view belongs to the application's project view.
    EXPECT_FALSE(link_->Registered(PURPOSE_LINKS));
    // Running the initial update again registers the links purpose once more.
    projectView_->OnInitialUpdate();
    EXPECT_TRUE(link_->Registered(PURPOSE_LINKS));
}

TEST_F(LinkView, ChineseTexts)
{
    ASSERT_TRUE(platform::SetChineseTranslator(true));
    {
        // A view created while the Chinese translator is active shows its title, headings and tool
        // tip in Chinese.
        CLinkView chinese;
        EXPECT_EQ(chinese.titleLabel->text(), QStringLiteral("资源管理"));
        EXPECT_EQ(chinese.list->GetColumnHeading(27), QStringLiteral("颜色值1"));
        EXPECT_EQ(chinese.list->toolTip(), QStringLiteral("可配合Shift或Ctrl键\n选中多行,Ctrl+A全选."));
    }
    {
        SelectRows({0});
        view->OnSendToController();
        ASSERT_TRUE(WaitSent(1));
        // The log prefix of a send is translated as well.
        EXPECT_EQ(link_->Sent()[0].log, "B0M0R21>发送管理信息 No.1 ... ");
        ASSERT_TRUE(link_->Deliver(PURPOSE_LINKS, CMD_WRITE_LINK, {'Y', 2}, CTRL_0_0, CMD_WRITE_LINK));
        ASSERT_TRUE(WaitIdle());
        ASSERT_EQ(AppendedLines().size(), 1u);
        // The reply text for 'Y' with result 2 is the Chinese form of "OK.Result = Add.".
        EXPECT_EQ(AppendedLines()[0].line, QStringLiteral("成功.结果=添加."));
    }
    // Switching the translator off keeps the English texts for the tests that follow.
    platform::SetChineseTranslator(false);
}

} // namespace
