// The group membership page: its combo and lists from the project, single moves with their
// replies, Save with its steps, and the page as the properties pane's sheet makes it.
#include "app/DbTestSupport.h"

#include "app/Wiring.h"
#include "common/AppSettings.h"
#include "common/controls/XListctrl.h"
#include "common/db/QueryHelpers.h"
#include "dali/AddGroupDlg.h"
#include "support/FakeDaliShell.h"
#include "link/Purposes.h"
#include "link/core/Commands.h"
#include "link/model/DeviceModel.h"
#include "dali/DaliGroupShow.h"
#include "platform/Dispatcher.h"
#include "platform/Language.h"
#include "platform/MessageBox.h"
#include "project/PropertiesWnd.h"
#include "project/ResourcePages.h"
#include "support/FakeLink.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Polls the predicate and pumps UI events in 5 ms slices between checks. It returns false once the
// deadline passes (10 s by default) without the predicate turning true. Callers wrap it in
// ASSERT_TRUE, so a stuck worker or lost reply fails the test instead of hanging it.
bool WaitUntil(const std::function<bool()>& done, int ms = 10000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        // Pumping events here lets queued replies, timers and worker signals reach the page while
        // the test thread waits.
        platform::ProcessUiEvents(5);
    }
    return true;
}

// Each test gets a fresh test database from DbTest, a written and loaded catalogue, and one A1
// controller at bus 0 master 1 with a fixed set of gear rows. It also gets a fake link and a fake
// shell whose hooks record every log line and every row refresh request.
class GroupPageTest : public dbtest::DbTest {
protected:
    void SetUp() override
    {
        dbtest::DbTest::SetUp();
        // Message boxes are recorded instead of blocking, so TakeShownMessageBoxes can check
        // timeout boxes later. TearDown switches this back.
        platform::SetMessageBoxScripted(true);
        WriteCatalogue();
        ClearDeviceModel();
        // The single-move test expects this 40 ms value to come back as the sent request's
        // timeoutMs.
        g_comTimeout.store(40);
        // Each log call is stored as "newLine:text:back:line", so tests compare whole entries such
        // as "0:0:1:OK.".
        daliShell_.logOutput = [this](int newLine, int text, int back, const QString& line) {
            log << QStringLiteral("%1:%2:%3:%4").arg(newLine).arg(text).arg(back).arg(line);
        };
        // Counts how often the page asks the shell to refresh device rows. Only accepted single
        // moves are expected to raise it; saves and refused replies leave it at 0.
        daliShell_.startDeviceRowRefresh = [this] { ++rowRefreshes; };
        // Controller B0M1 (0xA1) with its row and the name of group 2.
        Controller(1, 0xA1);
        // Resources R3 to R19 are DALI_GROUP0 to DALI_GROUP16 in the catalogue below, so R5Name
        // names group 2. The combo must then show "Hall (DALI_GROUP2)" for it.
        ASSERT_TRUE(g_connection.Execute(QStringLiteral("UPDATE Tab_A1 SET R5Name='Hall' WHERE CtrId='B0M1'")));
        // Gear 0 and 2 in group 3, 1 not, 5 NULL; 3 is no DALI gear (no ballast row); the
        // ballast row of 4 has no gear (it must hide nothing after it).
        Gear(0, "06", QStringLiteral("1"));
        // Non-member gear of model 06.
        Gear(1, "06", QStringLiteral("0"));
        // Model 08 resolves to "Colour 8" in the member list's model column.
        Gear(2, "08", QStringLiteral("1"));
        // A machine row with no ballast row: it must appear in neither list.
        Machine(3, "06");
        // A ballast row with no machine row behind it.
        Ballast(4, QStringLiteral("1"));
        // The ballast value is the literal SQL NULL, which the page still lists as a non-member.
        Gear(5, "06", QStringLiteral("NULL"));
        // Master 2 gear that is also in group 3; it must never show in master 1's lists.
        Gear(9, "06", QStringLiteral("1"), 2);  // another controller's gear
    }
    void TearDown() override
    {
        // The page goes first, before the device model and the database it reads are cleared.
        page.reset();
        ClearDeviceModel();
        platform::SetMessageBoxScripted(false);
        dbtest::DbTest::TearDown();
    }

    void WriteCatalogue()
    {
        // Type A1 gets a key input at R0, a DALI lighting output at R2 and seventeen AO_DALI_GROUP
        // resources at R3 to R19. Type A2 has only two group resources. Types 06 and 08 carry only
        // model names.
        std::string ini = "[DEV-A1]\nRESCOURE=20\nR0=DI|DI_KEY|KEY1|KEY|1||LINEAR|\nR2=AO|AO_DALI_LIGHTING|LIGHT|x|254|Arc|LOGARITHMIC|\n";
        for (int n = 3; n < 20; ++n)
            ini += "R" + std::to_string(n) + "=AO|AO_DALI_GROUP|DALI_GROUP" + std::to_string(n - 3) +
                   "|GROUP|254|Arc|LOGARITHMIC|\n";
        ini += "[DEV-A2]\nRESCOURE=4\nR0=AO|AO_DALI_GROUP|DALI_GROUP0|G|254|Arc|LOGARITHMIC|\n"
               "R1=AO|AO_DALI_GROUP|DALI_GROUP1|G|254|Arc|LOGARITHMIC|\n"
               "[DEV-06]\nMODEL=Ballast 6\n[DEV-08]\nMODEL=Colour 8\n";
        // The file goes into the fixture's temp folder and the global path is pointed at it. It is
        // then loaded into the shared catalogue cache and flagged as loaded.
        QFile f(folder_.File(QStringLiteral("DeviceType.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(ini.data(), static_cast<qint64>(ini.size()));
        f.close();
        g_deviceTypePath = folder_.File(QStringLiteral("DeviceType.ini"));
        settings::CatalogueCaches& caches = settings::Catalogues();
        ASSERT_TRUE(caches.deviceType.Load(QFile::encodeName(g_deviceTypePath).toStdString()));
        caches.deviceTypeLoaded = 1;
    }
    // Sets the master's type in the in-memory device model and inserts its controller row, id
    // "B0M<master>", into that type's table. For 0xA1 this is Tab_A1, the table the other
    // statements update and delete.
    static void Controller(int master, std::uint8_t type)
    {
        g_deviceModel.buses[0].masters[master].deviceType = type;
        const QString id = QStringLiteral("B0M%1").arg(master);
        ASSERT_TRUE(g_connection.Execute(QStringLiteral("INSERT INTO ") + projectdb::GetTypeTableName(type) +
                                             QStringLiteral(" (CtrId, BusId, MasterId) VALUES (?,0,?)"),
                                         {id, master}));
    }
    // Inserts a MachineTab row with id "B0M<master>A<slave>", the given model code and the display
    // name "Light <slave>".
    static void Machine(int slave, const char* model, int master = 1)
    {
        ASSERT_TRUE(g_connection.Execute(
            QStringLiteral("INSERT INTO MachineTab (BusId,MasterId,SlaveId,CtrId,CtrlModel,CtrlTree,CtrlName) "
                           "VALUES (0,?,?,?,?,3,?)"),
            {master, slave, QStringLiteral("B0M%1A%2").arg(master).arg(slave), QString::fromLatin1(model),
             QStringLiteral("Light %1").arg(slave)}));
    }
    // SG3Use is pasted into the SQL text instead of bound. That way the string NULL becomes a real
    // SQL NULL, and "1" or "0" become numbers.
    static void Ballast(int slave, const QString& sg3, int master = 1)
    {
        ASSERT_TRUE(g_connection.Execute(
            QStringLiteral("INSERT INTO Tab_DALI_BALLAST (CtrId,BusId,MasterId,SlaveID,SG3Use) VALUES (?,0,?,?,%1)").arg(sg3),
            {QStringLiteral("B0M%1A%2").arg(master).arg(slave), master, slave}));
    }
    // A listed gear needs both rows: the machine row supplies name and model, the ballast row
    // supplies group membership.
    static void Gear(int slave, const char* model, const QString& sg3, int master = 1)
    {
        Machine(slave, model, master);
        Ballast(slave, sg3, master);
    }

    // The page is shown at once because every test reads the combo and lists right after opening.
    // The defaults match the fixture's controller (master 1) and group 3.
    void Open(std::uint8_t group = 3, std::uint8_t master = 1)
    {
        GroupPageTarget t;
        t.master = master;
        t.group = group;
        page = std::make_unique<CAddGroupDlg>(t);
        page->show();
    }
    // Returns ids in display order, so list comparisons also check row order and where moved rows
    // land.
    static QStringList Ids(const CXListctrl* list)
    {
        QStringList out;
        for (int row = 0; row < list->GetItemCount(); ++row)
            out << list->GetItemText(row, CAddGroupDlg::COL_ID);
        return out;
    }
    static int RowOf(const CXListctrl* list, const QString& id) { return Ids(list).indexOf(id); }
    // Fails the test if the id is not listed, instead of clicking with a stale selection mark.
    void Select(CXListctrl* list, const QString& id)
    {
        const int row = RowOf(list, id);
        ASSERT_GE(row, 0) << id.toStdString();
        list->SetSelectionMark(row);
    }
    // Reads SG<group>Use of one ballast row as text. A NULL column reads back as an empty QString,
    // as the save test expects for B0M1A5.
    static QString Sg(const QString& id, int group = 3)
    {
        return Scalar(QStringLiteral("SELECT SG%1Use FROM Tab_DALI_BALLAST WHERE CtrId=?").arg(group), {id});
    }
    // Feeds a fake reply to whatever handles PURPOSE_ADD_GROUP. Source 0x0001 is the page's
    // destination for master 1; the refused cases use 0x0002 for another controller and 0x0101 for
    // another bus.
    bool Deliver(const Bytes& data, int kind, std::uint32_t source = 0x0001, int command = CMD_DALI_COMMAND)
    {
        return link.Deliver(PURPOSE_ADD_GROUP, command, data, source, kind);
    }
    testlink::FakeLink link;
    LinkRegistration registration;
    std::unique_ptr<CAddGroupDlg> page;
    QStringList log;
    int rowRefreshes = 0;

    // Routes the link's replies and timeouts for PURPOSE_ADD_GROUP to the open page. It captures
    // the raw page pointer, so it must be called after Open and before anything is sent.
    void Register()
    {
        CAddGroupDlg* p = page.get();
        registration = link.RegisterPurpose(
            PURPOSE_ADD_GROUP, [p](ReplyRecord* r) { p->OnDeviceReply(r); }, [p] { p->OnDeviceTimeout(); }, PurposePath{});
    }
    testshell::FakeDaliShell daliShell_;
};

// ---------------------------------------------------------------- combo and lists

TEST_F(GroupPageTest, TheComboAndTheListsFromTheProject)
{
    Open();
    // Group items come only from AO_DALI_GROUP resources. R0 (the key) and R2 (the lamp) of type
    // A1 add nothing.
    ASSERT_EQ(page->groupCombo->count(), 16) << "at most 16 items; the key and the lamp are no groups";
    EXPECT_EQ(page->groupCombo->itemText(0), QStringLiteral("DALI_GROUP0 (DALI_GROUP0)"));
    EXPECT_EQ(page->groupCombo->itemText(2), QStringLiteral("Hall (DALI_GROUP2)"));
    // Group 3 selects index 3. The page keeps the group's resource name and publishes the group
    // number in g_groupPageGroup.
    EXPECT_EQ(page->groupCombo->currentIndex(), 3);
    EXPECT_EQ(page->groupName, QStringLiteral("DALI_GROUP3"));
    EXPECT_EQ(page->groupNameLabel->text(), QStringLiteral("DALI_GROUP3"));
    EXPECT_EQ(g_groupPageGroup.load(), 3);
    // 5 (NULL) is a non-member; 3 (no ballast row) is in neither; the orphan row of 4 hides nothing.
    EXPECT_EQ(Ids(page->nonMemberList), (QStringList{"B0M1A1", "B0M1A5"}));
    EXPECT_EQ(Ids(page->memberList), (QStringList{"B0M1A0", "B0M1A2"}));
    // Row 1 of the member list is gear 2. Its name comes from MachineTab, and its model code 08
    // maps to the catalogue's MODEL text.
    EXPECT_EQ(page->memberList->GetItemText(1, CAddGroupDlg::COL_NAME), QStringLiteral("Light 2"));
    EXPECT_EQ(page->memberList->GetItemText(1, CAddGroupDlg::COL_MODEL), QStringLiteral("Colour 8"));
    EXPECT_EQ(page->memberList->GetItemText(1, CAddGroupDlg::COL_MODEL_CODE), QStringLiteral("08"));
    EXPECT_EQ(page->memberList->GetColumnCount(), 4);
    EXPECT_EQ(page->Caption(), QStringLiteral("Group"));
}

// The combo only shows the page's group. Picking another index is reverted, and the lists stay
// those of group 3.
TEST_F(GroupPageTest, ChoosingAnotherGroupSnapsBack)
{
    Open();
    page->groupCombo->setCurrentIndex(5);
    EXPECT_EQ(page->groupCombo->currentIndex(), 3);
    EXPECT_EQ(g_groupPageGroup.load(), 3);
    EXPECT_EQ(Ids(page->memberList), (QStringList{"B0M1A0", "B0M1A2"}));
    EXPECT_EQ(Ids(page->nonMemberList), (QStringList{"B0M1A1", "B0M1A5"}));
}

// Type A2 has only two group resources, so group 3 has no combo item. The page then has no current
// index, publishes 255, and lists nothing for master 2. Add, remove and save all send nothing.
TEST_F(GroupPageTest, AGroupOutsideTheComboShowsNothingAndSendsNothing)
{
    // B0M2's type lists two group resources: group 3 has no item.
    Controller(2, 0xA2);
    Gear(0, "06", QStringLiteral("1"), 2);
    Open(3, 2);
    Register();
    EXPECT_EQ(page->groupCombo->count(), 2);
    EXPECT_EQ(page->groupCombo->currentIndex(), -1);
    EXPECT_EQ(g_groupPageGroup.load(), 255);
    EXPECT_EQ(page->memberList->GetItemCount(), 0);
    EXPECT_EQ(page->nonMemberList->GetItemCount(), 0);
    page->OnAddToGroup();
    page->OnRemoveFromGroup();
    page->OnSave();
    // Save still finishes, so Saving() turns false even when there is no step to send.
    ASSERT_TRUE(WaitUntil([this] { return !page->Saving(); }));
    EXPECT_TRUE(link.Sent().empty());
    // Even a reply that looks like an accepted add writes nothing.
    Deliver({'Y'}, 0x63, 0x0002);
    EXPECT_EQ(Sg(QStringLiteral("B0M2A0")), QStringLiteral("1"));
    EXPECT_EQ(rowRefreshes, 0);
}

// Without the controller row there are no group names, so neither the combo nor the lists get any
// entries.
TEST_F(GroupPageTest, AMissingControllerRowLeavesTheComboAndListsEmpty)
{
    ASSERT_TRUE(g_connection.Execute(QStringLiteral("DELETE FROM Tab_A1 WHERE CtrId='B0M1'")));
    Open();
    EXPECT_EQ(page->groupCombo->count(), 0);
    EXPECT_EQ(page->memberList->GetItemCount() + page->nonMemberList->GetItemCount(), 0);
}

// ShortAddressOfId takes the number after "A" only in the range 0 to 63 and gives nothing when
// there is no "A" part. GroupCommandData builds the short address, two zeros, then 0x60 plus the
// group for an add or 0x70 plus the group for a remove. For example, (5, add, 3) gives 0x63 and
// (63, remove, 15) gives 0x7F. GroupNameOfItem returns the text inside the parentheses.
TEST(GroupPageLogic, ShortAddressesAndCommandBytes)
{
    EXPECT_EQ(ShortAddressOfId(QStringLiteral("B0M1A5")), std::optional<std::uint8_t>(5));
    EXPECT_EQ(ShortAddressOfId(QStringLiteral("B12M31A63")), std::optional<std::uint8_t>(63));
    EXPECT_EQ(ShortAddressOfId(QStringLiteral("B0M1")), std::nullopt);
    EXPECT_EQ(ShortAddressOfId(QStringLiteral("B0M1A64")), std::nullopt);
    EXPECT_EQ(GroupCommandData(5, true, 3), (Bytes{5, 0, 0, 0x63}));
    EXPECT_EQ(GroupCommandData(63, false, 15), (Bytes{63, 0, 0, 0x7F}));
    EXPECT_EQ(GroupNameOfItem(QStringLiteral("Hall (DALI_GROUP2)")), QStringLiteral("DALI_GROUP2"));
}

// ---------------------------------------------------------------- single moves

TEST_F(GroupPageTest, ASingleAddMovesTheRowItWasSentForAndStoresIt)
{
    Open();
    Register();
    // B0M1A1 has short address 1, so the add sends {1,0,0,0x63}. The request kind equals that last
    // byte, and the destination is master 1's address.
    Select(page->nonMemberList, QStringLiteral("B0M1A1"));
    page->OnAddToGroup();
    ASSERT_EQ(link.Sent().size(), 1u);
    const testlink::SentRequest s = link.Sent()[0];
    EXPECT_EQ(s.command, CMD_DALI_COMMAND);
    EXPECT_EQ(s.data, (Bytes{1, 0, 0, 0x63}));
    EXPECT_EQ(s.requestKind, 0x63);
    EXPECT_EQ(s.purpose, PURPOSE_ADD_GROUP);
    EXPECT_EQ(s.destination, 0x0001u);
    EXPECT_EQ(s.timeoutMs, 40);
    EXPECT_EQ(s.log, "B0M1A1>Add to group 3 ... ");
    // One move is in flight at a time: until its reply or timeout, the page ignores further add
    // and remove clicks.
    EXPECT_TRUE(page->WaitingForMove());

    // While it waits, further clicks do nothing; then the user selects another row.
    Select(page->nonMemberList, QStringLiteral("B0M1A5"));
    page->OnAddToGroup();
    Select(page->memberList, QStringLiteral("B0M1A0"));
    page->OnRemoveFromGroup();
    EXPECT_EQ(link.Sent().size(), 1u);

    // A 'Y' reply with the add's kind accepts the move. It logs "OK.", appends the row to the end
    // of the member list with its model name, stores SG3Use=1 and asks for one row refresh.
    ASSERT_TRUE(Deliver({'Y'}, 0x63));
    EXPECT_EQ(log, (QStringList{"0:0:1:OK."}));
    EXPECT_EQ(Ids(page->nonMemberList), (QStringList{"B0M1A5"}));
    EXPECT_EQ(Ids(page->memberList), (QStringList{"B0M1A0", "B0M1A2", "B0M1A1"}));
    EXPECT_EQ(page->memberList->GetItemText(2, CAddGroupDlg::COL_MODEL), QStringLiteral("Ballast 6"));
    EXPECT_EQ(Sg(QStringLiteral("B0M1A1")), QStringLiteral("1"));
    EXPECT_EQ(rowRefreshes, 1);
    EXPECT_FALSE(page->WaitingForMove());

    // A remove by double-click's handler: the member row goes back, stored as 0.
    Select(page->memberList, QStringLiteral("B0M1A0"));
    page->OnRemoveFromGroup();
    ASSERT_EQ(link.Sent().size(), 2u);
    EXPECT_EQ(link.Sent()[1].data, (Bytes{0, 0, 0, 0x73}));
    EXPECT_EQ(link.Sent()[1].requestKind, 0x73);
    EXPECT_EQ(link.Sent()[1].log, "B0M1A0>Remove from group 3 ... ");
    ASSERT_TRUE(Deliver({'Y'}, 0x73));
    EXPECT_EQ(Ids(page->nonMemberList), (QStringList{"B0M1A5", "B0M1A0"}));
    EXPECT_EQ(Sg(QStringLiteral("B0M1A0")), QStringLiteral("0"));
    EXPECT_EQ(rowRefreshes, 2);
}

// One reply to a pending add of B0M1A1, the log lines it must produce, and whether the page should
// still be waiting afterwards.
struct RefusedCase {
    const char* name;
    Bytes data;
    std::uint32_t source;
    int command;
    QStringList log;
    bool stillWaiting;
};

class GroupPageRefused : public GroupPageTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(GroupPageRefused, ChangesNothing)
{
    const RefusedCase& c = GetParam();
    Open();
    Register();
    Select(page->nonMemberList, QStringLiteral("B0M1A1"));
    page->OnAddToGroup();
    // Every case is accepted by the fake link; only the page decides whether the reply counts.
    ASSERT_TRUE(Deliver(c.data, 0x63, c.source, c.command));
    EXPECT_EQ(log, c.log);
    EXPECT_EQ(Ids(page->nonMemberList), (QStringList{"B0M1A1", "B0M1A5"}));
    EXPECT_EQ(Ids(page->memberList), (QStringList{"B0M1A0", "B0M1A2"}));
    EXPECT_EQ(Sg(QStringLiteral("B0M1A1")), QStringLiteral("0"));
    EXPECT_EQ(rowRefreshes, 0);
    // Replies from another controller or bus are ignored completely: no log line, and the wait
    // goes on. A 'N', empty data or another command all end the wait as a failure. In every case
    // no row moves and nothing is stored.
    EXPECT_EQ(page->WaitingForMove(), c.stillWaiting);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, GroupPageRefused,
    ::testing::Values(RefusedCase{"Refused", {'N'}, 0x0001, CMD_DALI_COMMAND, {"0:0:1:Failure."}, false},
                      RefusedCase{"Empty", {}, 0x0001, CMD_DALI_COMMAND, {"0:0:1:Failure."}, false},
                      RefusedCase{"AnotherCommand", {'Y'}, 0x0001, CMD_READ_GEAR_REGISTERS, {"0:0:1:Failure."}, false},
                      RefusedCase{"AnotherController", {'Y'}, 0x0002, CMD_DALI_COMMAND, {}, true},
                      RefusedCase{"AnotherBus", {'Y'}, 0x0101, CMD_DALI_COMMAND, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Expire fires the pending request's timeout. The page shows exactly one box with the timeout
// text, stops waiting and leaves the rows as they were. A later add is sent again.
TEST_F(GroupPageTest, ATimeOutShowsTheBoxAndEndsTheWait)
{
    Open();
    Register();
    Select(page->nonMemberList, QStringLiteral("B0M1A1"));
    page->OnAddToGroup();
    // One request was pending, so one expires.
    EXPECT_EQ(link.Expire(), 1);
    const auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Response timeout , failed !"));
    EXPECT_FALSE(page->WaitingForMove());
    EXPECT_EQ(Ids(page->nonMemberList), (QStringList{"B0M1A1", "B0M1A5"}));
    page->OnAddToGroup();
    EXPECT_EQ(link.Sent().size(), 2u);
}

// Neither a reply nor Expire comes here. With a 5 ms timeout the page still stops waiting on its
// own, shows no box and accepts a new add.
TEST_F(GroupPageTest, ARequestTheLinkDroppedStopsWaitingAfterTenT)
{
    g_comTimeout.store(5);
    Open();
    Register();
    Select(page->nonMemberList, QStringLiteral("B0M1A1"));
    page->OnAddToGroup();
    EXPECT_TRUE(page->WaitingForMove());
    ASSERT_TRUE(WaitUntil([this] { return !page->WaitingForMove(); }));
    page->OnAddToGroup();
    EXPECT_EQ(link.Sent().size(), 2u);
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());
}

// ---------------------------------------------------------------- save

struct SaveCase {
    const char* name;
    int group;
    std::vector<std::string> logs;
    std::vector<Bytes> data;
};

class GroupPageSave : public GroupPageTest, public ::testing::WithParamInterface<SaveCase> {};

// Save runs in the background while Saving() is true and sends one step per listed gear: every
// non-member is removed first, then every member is added. Every step uses KIND_SAVE_STEP and goes
// to master 1.
TEST_P(GroupPageSave, RemovesNonMembersThenAddsMembers)
{
    const SaveCase& c = GetParam();
    Open(static_cast<std::uint8_t>(c.group));
    Register();
    // The fake link answers each CMD_DALI_COMMAND with 'Y' by itself, so the save runs through
    // without help from the test.
    link.Answer(CMD_DALI_COMMAND, {'Y'});
    page->OnSave();
    ASSERT_TRUE(WaitUntil([this] { return !page->Saving(); }));
    const auto sent = link.Sent();
    ASSERT_EQ(sent.size(), c.logs.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].log, c.logs[i]);
        EXPECT_EQ(sent[i].data, c.data[i]);
        EXPECT_EQ(sent[i].requestKind, CAddGroupDlg::KIND_SAVE_STEP);
        EXPECT_EQ(sent[i].destination, 0x0001u);
    }
    // One log line per step, so no step is silent.
    EXPECT_EQ(log.size(), static_cast<qsizetype>(c.logs.size()));
    // Nothing moves and nothing is stored during a save.
    EXPECT_EQ(Sg(QStringLiteral("B0M1A1")), QStringLiteral("0"));
    EXPECT_EQ(Sg(QStringLiteral("B0M1A5")), QString());
    EXPECT_EQ(rowRefreshes, 0);
}

// For group 3, gears 1 and 5 are removed with 0x73, then gears 0 and 2 are added with 0x63. Group
// 7 has no member rows, so all four gears are removed with 0x70+7=0x77, in slave order.
INSTANTIATE_TEST_SUITE_P(
    Groups, GroupPageSave,
    ::testing::Values(
        SaveCase{"Group3",
                 3,
                 {"B0M1A1>Remove from group 3 ... ", "B0M1A5>Remove from group 3 ... ", "B0M1A0>Add to group 3 ... ",
                  "B0M1A2>Add to group 3 ... "},
                 {{1, 0, 0, 0x73}, {5, 0, 0, 0x73}, {0, 0, 0, 0x63}, {2, 0, 0, 0x63}}},
        SaveCase{"NoMembersOnlyRemoves",
                 7,
                 {"B0M1A0>Remove from group 7 ... ", "B0M1A1>Remove from group 7 ... ", "B0M1A2>Remove from group 7 ... ",
                  "B0M1A5>Remove from group 7 ... "},
                 {{0, 0, 0, 0x77}, {1, 0, 0, 0x77}, {2, 0, 0, 0x77}, {5, 0, 0, 0x77}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Master 3 has a controller row but no gear of its own, so both lists are empty.
TEST_F(GroupPageTest, SaveWithBothListsEmptySendsNothing)
{
    Controller(3, 0xA1);
    Open(3, 3);
    Register();
    page->OnSave();
    ASSERT_TRUE(WaitUntil([this] { return !page->Saving(); }));
    EXPECT_TRUE(link.Sent().empty());
}

// The first step gets 'N'. The save stops there, logs a failure and shows no box.
TEST_F(GroupPageTest, ARefusedStepEndsTheSaveWithoutABox)
{
    Open();
    Register();
    link.Answer(CMD_DALI_COMMAND, {'N'});
    page->OnSave();
    ASSERT_TRUE(WaitUntil([this] { return !page->Saving(); }));
    EXPECT_EQ(link.Sent().size(), 1u);
    EXPECT_EQ(log, (QStringList{"0:0:1:Failure."}));
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());
}

// With no automatic answer, the first step hangs until Expire. The save then shows the timeout box
// once and sends no further step.
TEST_F(GroupPageTest, ASilentStepShowsTheTimeOutBoxAndEndsTheSave)
{
    Open();
    Register();
    page->OnSave();
    ASSERT_TRUE(WaitUntil([this] { return link.Sent().size() == 1; }));
    EXPECT_EQ(link.Expire(), 1);
    ASSERT_TRUE(WaitUntil([this] { return !page->Saving(); }));
    EXPECT_EQ(link.Sent().size(), 1u);
    const auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Response timeout , failed !"));
}

// The second OnSave stops the first save while its first step still waits. Once that wait runs
// out, the second save sends all four steps: 1 + 4 = 5 requests.
TEST_F(GroupPageTest, ASecondSaveStopsTheFirstAndStoppingEndsIt)
{
    Open();
    Register();
    page->OnSave();
    ASSERT_TRUE(WaitUntil([this] { return link.Sent().size() == 1; }));
    link.Answer(CMD_DALI_COMMAND, {'Y'});
    page->OnSave();  // the first is stopped (its wait runs out), the second runs whole
    ASSERT_TRUE(WaitUntil([this] { return !page->Saving(); }));
    EXPECT_EQ(link.Sent().size(), 5u);
    page->OnSave();
    // StopSaveThread ends a save that has just started, and Saving() is false as soon as it
    // returns.
    page->StopSaveThread();
    EXPECT_FALSE(page->Saving());
}

// ---------------------------------------------------------------- Chinese

TEST_F(GroupPageTest, ChineseTextsOfThePageAndThePane)
{
    // Both the UI flag and the translator are switched on, and both are switched back at the end.
    g_chineseUi = 1;
    platform::SetChineseTranslator(true);
    Open();
    Register();
    EXPECT_EQ(page->Caption(), QString::fromUtf8("灯组"));
    EXPECT_EQ(page->memberList->GetColumnHeading(1), QString::fromUtf8("名称"));
    EXPECT_EQ(page->memberList->GetColumnHeading(2), QString::fromUtf8("型号"));
    Select(page->nonMemberList, QStringLiteral("B0M1A1"));
    page->OnAddToGroup();
    ASSERT_EQ(link.Sent().size(), 1u);
    EXPECT_EQ(QString::fromStdString(link.Sent()[0].log), QString::fromUtf8("B0M1A1>添加到灯组3 ... "));
    ASSERT_TRUE(Deliver({'Y'}, 0x63));
    Select(page->memberList, QStringLiteral("B0M1A0"));
    page->OnRemoveFromGroup();
    EXPECT_EQ(QString::fromStdString(link.Sent()[1].log), QString::fromUtf8("B0M1A0>从灯组3删除 ... "));
    ASSERT_TRUE(Deliver({'N'}, 0x73));
    EXPECT_EQ(log, (QStringList{QString::fromUtf8("0:0:1:成功."), QString::fromUtf8("0:0:1:失败.")}));
    link.Expire();  // the fake link still counts the three requests as awaited
    const auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].text, QString::fromUtf8("设备响应超时，失败!"));

    // The group pane reads the same language setting. Its caption changes from a plain title to
    // "show group - <title>" once SetTitle is called.
    CDaliGroupShow pane;
    pane.Create();
    EXPECT_EQ(pane.GetCaption(), QString::fromUtf8("灯组设备"));
    pane.SetTitle(QStringLiteral("B0M1R6 - Hall"));
    EXPECT_EQ(pane.GetCaption(), QString::fromUtf8("显示组 - B0M1R6 - Hall"));
    EXPECT_EQ(pane.list->GetColumnHeading(2), QString::fromUtf8("输出值"));
    EXPECT_EQ(pane.list->GetColumnHeading(18), QString::fromUtf8("数值"));
    platform::SetChineseTranslator(false);
    g_chineseUi = 0;
}

// ---------------------------------------------------------------- in the sheet

TEST_F(GroupPageTest, ThePaneMakesTheGroupPageOnItsTargetAndGroup)
{
    // Fills the table of resource pages that the properties pane uses to build the page for a
    // purpose.
    RegisterDeviceResourcePages();
    CPropertiesWnd pane;
    pane.sheetTarget.bus = 0;
    pane.sheetTarget.master = 1;
    // The sheet target names master 1 and group 3. Address 255 is what the pane passes here; the
    // page reads only master and group from it.
    pane.sheetTarget.address = 255;
    pane.sheetTarget.groupNumber = 3;
    const ResourcePageKind kind = ResourcePageOf(PURPOSE_ADD_GROUP);
    // make, reply, timeout and closing are all set for the group page.
    ASSERT_TRUE(kind.make && kind.reply && kind.timeout && kind.closing);
    std::unique_ptr<CPropertyPage> made(kind.make(pane));
    auto* p = qobject_cast<CAddGroupDlg*>(made.get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->master, 1);
    EXPECT_EQ(p->group, 3);
    p->show();
    EXPECT_EQ(Ids(p->memberList), (QStringList{"B0M1A0", "B0M1A2"}));
    p->nonMemberList->SetSelectionMark(0);
    p->OnAddToGroup();
    // A hand-built reply equal to what Deliver would pass: bus 0, master 1's address, a one-byte
    // 'Y' and the add's request kind. It goes through kind.reply instead of the link.
    ReplyRecord r;
    const std::uint8_t yes[] = {'Y'};
    r.bus = 0;
    r.source = 0x0001;
    r.command = CMD_DALI_COMMAND;
    r.length = 1;
    r.data = yes;
    r.requestKind = 0x63;
    kind.reply(p, &r);
    EXPECT_EQ(Ids(p->memberList), (QStringList{"B0M1A0", "B0M1A2", "B0M1A1"}));
    kind.timeout(p);
    EXPECT_EQ(platform::TakeShownMessageBoxes().size(), 1u);
    // closing and ResetResourcePages undo the setup, so later tests start with an empty page
    // table.
    kind.closing(p);
    ResetResourcePages();
}

} // namespace
