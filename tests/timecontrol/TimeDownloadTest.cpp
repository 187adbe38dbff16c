// The time download dialog over a fake link: the list of each mode, the buttons' refusals, the
// chains with their frames and lines, the replies that count and the closing in the middle of
// a chain.
#include "SequenceFixture.h"

#include "link/core/Commands.h"
#include "link/core/Levels.h"
#include "platform/MessageBox.h"
#include "timecontrol/CalendarGrid.h"
#include "timecontrol/TimeControl.h"
#include "timecontrol/TimeDownload.h"

#include <QCheckBox>
#include <QEvent>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Sets up two present buses, each with one machine at master 126, and builds the list through the
// base fixture; dialog holds the dialog under test so that a later Open replaces it.
class DownloadTest : public SequenceTest {
protected:
    void SetUp() override
    {
        SequenceTest::SetUp();
        // Message boxes are scripted so they return at once, and boxes left over from earlier
        // setup are discarded, so each test counts only its own.
        platform::SetMessageBoxScripted(true);
        platform::TakeShownMessageBoxes();
        for (int b = 0; b < 2; ++b) {
            g_deviceModel.buses[b].flags = FLAG_PRESENT;
            // masterCount 3 and 4 are what the timing-table list shows as "Control total 3" and
            // "Control total 4".
            g_deviceModel.buses[b].masterCount = static_cast<std::uint8_t>(3 + b);
            SetBusItemText(b, QStringLiteral("Bus %1#B%1").arg(b));
            AddMachine(QStringLiteral("B%1").arg(b), b, 126, 1, QStringLiteral("Gate %1").arg(b));
        }
        // Status 0 lists as "OK" and 0x40 as "Failure" on the failure colour, as the first test
        // checks.
        g_deviceModel.buses[0].status = 0;
        g_deviceModel.buses[1].status = 0x40;
        MakeList();
    }
    void TearDown() override
    {
        // The dialog is destroyed before the base fixture tears down the link and the pane it
        // uses.
        dialog.reset();
        SequenceTest::TearDown();
        platform::TakeShownMessageBoxes();
    }

    // Adds a MachineTab row for one controller with SlaveId 255; the bus, master, id, name and
    // tree number are bound in that order to the ? marks.
    static void AddMachine(const QString& id, int bus, int master, int tree, const QString& name)
    {
        Exec(QStringLiteral("INSERT INTO MachineTab (BusId, MasterId, SlaveId, CtrId, CtrlName, CtrlModel, CtrlTree, "
                            "CtrlMAC, CtrlLocation, CtrlVersion) VALUES (?, ?, 255, ?, ?, 'B1', ?, 'MAC', 'Hall', '12')"),
             {bus, master, id, name, tree});
    }
    // An entry row of the list: bus, master, time key, level.
    void AddEntryRow(int bus, int master, int clockId, int value = 40)
    {
        // A row gets fixed values except for its clock id (column 5), bus (6), master (7) and
        // value (11); column 0 is left untouched because the loop starts at 1.
        const int r = list->list->InsertItem(list->list->GetItemCount(), QString());
        const QStringList cells = {"", "", "", "3", "Dimming", QString::number(clockId), QString::number(bus),
                                   QString::number(master), "5", "3", "0", QString::number(value), "", "", "", "0", "0"};
        for (int c = 1; c < cells.size(); ++c)
            list->list->SetItemText(r, c, cells[c]);
    }
    void Open(const QString& tableId)
    {
        // The pane's table id is set before the dialog is built, and the title and mode then
        // follow it.
        pane->currentTableId = tableId;
        dialog = std::make_unique<CTimeDownload>();
        dialog->show();
        // Asserted before Attach so that a dialog that failed to show stops the test at once.
        ASSERT_TRUE(dialog->isVisible());
        dialog->Attach();
    }
    QStringList Cells(int column) const
    {
        QStringList cells;
        for (int r = 0; r < dialog->list->GetItemCount(); ++r)
            cells << dialog->list->GetItemText(r, column);
        return cells;
    }
    void SelectBus(int bus)
    {
        // Root children are in bus order, so child b is bus b.
        dialog->tree->setCurrentItem(dialog->rootItem->child(bus));
    }
    bool Idle()
    {
        // Tests ASSERT on this, so a chain that never ends fails the test instead of letting its
        // checks run mid-chain.
        return WaitUntil([this] { return !dialog->Running(); });
    }
    // The commands sent, in order, as "command:destination".
    QStringList Sent() const
    {
        QStringList out;
        for (const testlink::SentRequest& s : link->Sent())
            out << QStringLiteral("%1:%2").arg(s.command, 2, 16, QLatin1Char('0')).arg(s.destination, 4, 16, QLatin1Char('0'));
        return out;
    }
    std::unique_ptr<CTimeDownload> dialog;
};

// Entry totals are counted per bus across every master: bus 0 has rows at masters 1 and 2, giving
// 2, and bus 1 has one row.
TEST_F(DownloadTest, ATimingTableListsTheBusControllersWithTheirEntryCounts)
{
    AddEntryRow(0, 1, 0x071E00);
    AddEntryRow(1, 1, 0x080000);
    AddEntryRow(0, 2, 0x090000);
    Open(QStringLiteral("T3"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Time information  send to the device - T3"));
    EXPECT_EQ(Cells(TD_ID), (QStringList{"B0", "B1"}));
    EXPECT_EQ(Cells(TD_TOTAL), (QStringList{"2", "1"}));
    EXPECT_EQ(Cells(TD_VALUE), (QStringList{"Control total 3", "Control total 4"}));
    EXPECT_EQ(Cells(TD_STATUS), (QStringList{"OK", "Failure"}));
    EXPECT_EQ(dialog->list->CellData(1, TD_STATUS)->backColour, g_failColour);
    EXPECT_EQ(Cells(TD_MODEL), (QStringList{"unknown", "unknown"}));
    EXPECT_EQ(dialog->list->GetColumnHeading(9), QStringLiteral("MAX TimeTotal"));
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ(dialog->list->GetCheckbox(r, TD_ID), 1);
    EXPECT_EQ(g_downloadCheckedCount, 2);
    EXPECT_NE(dialog->list->GetHeaderCheckImage(TD_ID), HEADER_CHECK_NONE);
    // The on and off buttons and both option boxes belong only to calendar mode.
    for (QWidget* w : std::initializer_list<QWidget*>{dialog->onButton, dialog->offButton, dialog->clockBox, dialog->stateBox})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_EQ(dialog->rootItem->text(0), QStringLiteral("Devices"));
    EXPECT_EQ(dialog->rootItem->childCount(), 2);
    EXPECT_EQ(dialog->rootItem->child(1)->text(0), QStringLiteral("Bus 1#B1"));
    // A bus item empties the list in timing-table mode.
    SelectBus(0);
    EXPECT_EQ(dialog->list->GetItemCount(), 0);
    EXPECT_EQ(g_downloadBusListed, 1);
}

TEST_F(DownloadTest, TheTimingRootListsForTheCalendarWithItsControlsShown)
{
    AddEntryRow(0, 1, 0x071E00);
    // Open builds a new dialog each time round, so the second root name is checked on a fresh one.
    for (const char* root : {"TimingControl", "定时控制"}) {
        Open(QString::fromUtf8(root));
        EXPECT_EQ(dialog->Mode(), timedownload::DownloadMode::Calendar) << root;
        EXPECT_EQ(Cells(TD_ID), (QStringList{"B0", "B1"}));
        EXPECT_EQ(Cells(TD_ACTIVE), (QStringList{"", ""}));
        EXPECT_EQ(Cells(TD_DATA), (QStringList{"", ""}));
        EXPECT_EQ(dialog->list->GetColumnHeading(8), QStringLiteral("Active"));
        EXPECT_EQ(dialog->list->GetColumnHeading(9), QStringLiteral("Data"));
        for (QWidget* w : std::initializer_list<QWidget*>{dialog->onButton, dialog->offButton, dialog->clockBox, dialog->stateBox})
            EXPECT_FALSE(w->isHidden()) << w->objectName().toStdString();
        EXPECT_TRUE(dialog->clockBox->isChecked());
        EXPECT_TRUE(dialog->stateBox->isChecked());
        EXPECT_EQ(dialog->stateBox->text(), QStringLiteral("Ture on after sending"));
    }
}

// Four machines carry their slot lists. B0M1 holds S5 twice, B1M1 holds S5 but sits on bus 1, and
// B0M2 holds S11 only, so selecting bus 0 for S5 lists B0M1 alone.
TEST_F(DownloadTest, ASequenceTableListsTheControllersOfABusThatHoldIt)
{
    AddMachine(QStringLiteral("B0M1"), 0, 1, 2, QStringLiteral("Hall"));
    AddMachine(QStringLiteral("B0M2"), 0, 2, 2, QStringLiteral("Stairs"));
    AddMachine(QStringLiteral("B0M3"), 0, 3, 2, QStringLiteral("Yard"));
    AddMachine(QStringLiteral("B1M1"), 1, 1, 2, QStringLiteral("Other"));
    AddController(QStringLiteral("B0M1"), 0, 1, {"S3", "S5", "S0", "S5"});
    AddController(QStringLiteral("B0M2"), 0, 2, {"S11", "S0", "S0", "S0"});
    AddController(QStringLiteral("B0M3"), 0, 3, {"S1", "S0", "S0", "S0"});
    AddController(QStringLiteral("B1M1"), 1, 1, {"S5", "S0", "S0", "S0"});
    // Present marks each controller as on the bus; controller 1 of bus 0 gets seven slaves for the
    // "Slave total 7" cell.
    for (int m = 1; m <= 3; ++m)
        Present(0, m, 0xB1, QStringLiteral("C%1#M%1").arg(m));
    Present(1, 1, 0xB1, QStringLiteral("C#M1"));
    g_deviceModel.buses[0].masters[1].slaveCount = 7;
    MakeView();
    // Two entry rows for master 1 and one for master 3, so S5 totals 2 for B0M1 and S1 totals 1
    // for B0M3.
    AddEntryRow(0, 1, 25);
    AddEntryRow(0, 1, 50);
    AddEntryRow(0, 3, 25);

    Open(QStringLiteral("S5"));
    EXPECT_EQ(dialog->list->GetItemCount(), 0);  // the root lists nothing in sequence mode
    SelectBus(0);
    EXPECT_EQ(Cells(TD_ID), (QStringList{"B0M1"}));
    EXPECT_EQ(Cells(TD_SLOT), (QStringList{"4"}));  // held twice: the later slot
    EXPECT_EQ(Cells(TD_TOTAL), (QStringList{"2"}));
    EXPECT_EQ(Cells(TD_VALUE), (QStringList{"Slave total 7"}));
    EXPECT_EQ(Cells(6), (QStringList{"Hall"}));
    EXPECT_EQ(dialog->list->GetColumnHeading(7), QStringLiteral("Sequence No."));

    Open(QStringLiteral("S1"));
    SelectBus(0);
    EXPECT_EQ(Cells(TD_ID), (QStringList{"B0M3"}));  // B0M2's S11 is not S1
    EXPECT_EQ(Cells(TD_TOTAL), (QStringList{"1"}));
}

TEST_F(DownloadTest, NoDeviceClosesAndNoCheckedRowSendsNothing)
{
    // With one tree item RunModal shows the "No devices" box and returns with the slot still null
    // and nothing registered; with six items the dialog opens.
    timeShell.deviceTreeItems = 1;
    pane->currentTableId = QStringLiteral("T1");
    CTimeDownload* slot = nullptr;
    CTimeDownload::RunModal(nullptr, slot);  // returns at once: the dialog never runs
    EXPECT_EQ(slot, nullptr);
    std::vector<platform::MessageBoxRecord> boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("No devices found,Please add the devices first."));
    EXPECT_FALSE(link->Registered(PURPOSE_TIME_DOWNLOAD));

    timeShell.deviceTreeItems = 6;
    Open(QStringLiteral("T1"));
    for (int r = 0; r < dialog->list->GetItemCount(); ++r)
        dialog->list->SetCheckbox(r, TD_ID, 0);
    dialog->CountChecked();
    for (QPushButton* b : {dialog->sendButton, dialog->checkButton, dialog->clearButton}) {
        b->click();
        boxes = platform::TakeShownMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, QStringLiteral("Please select the device."));
    }
    EXPECT_FALSE(dialog->Running());
    EXPECT_TRUE(link->Sent().empty());
    EXPECT_TRUE(dialog->sendButton->isEnabled());
}

TEST_F(DownloadTest, SendOnATimingTableClearsQueriesAndWritesEachDeviceInTurn)
{
    for (int i = 0; i < 9; ++i)
        AddEntryRow(0, 1, 0x070000 + i);
    AddEntryRow(1, 1, 0x080000);
    link->Answer(CMD_CLEAR_TABLE, {'Y', 32});
    link->Answer(CMD_QUERY_TABLE, {'Y', 32, 30, 0});
    link->Answer(CMD_WRITE_TABLE_ENTRIES, {'Y', 4, 20});
    Open(QStringLiteral("T2"));
    dialog->sendButton->click();
    EXPECT_FALSE(dialog->sendButton->isEnabled());
    EXPECT_FALSE(dialog->tree->isEnabled());
    ASSERT_TRUE(Idle());
    // Each step goes to every checked device before the next step starts: clears (0x11) to both,
    // queries (0x13) to both, then all of bus 0's frames before bus 1's.
    EXPECT_EQ(Sent(), (QStringList{"11:007e", "11:017e", "13:007e", "13:017e", "12:007e", "12:007e", "12:007e",
                                   "12:017e"}));
    const std::vector<testlink::SentRequest> sent = link->Sent();
    // The clear carries only the table number, 2.
    EXPECT_EQ(sent[0].data, (std::vector<std::uint8_t>{2}));
    EXPECT_EQ(sent[0].log, "B0>Clear timing2...");
    EXPECT_EQ(sent[2].log, "B0>Check Timing 2...");
    EXPECT_EQ(sent[4].log, "B0>Set timing2...");
    EXPECT_EQ(sent[4].data.size(), 58u);
    EXPECT_EQ(sent[6].data.size(), 16u);
    EXPECT_EQ(sent[6].data[1], 1);
    EXPECT_EQ(sent[4].purpose, PURPOSE_TIME_DOWNLOAD);
    EXPECT_EQ(sent[4].timeoutMs, g_comTimeout.load());
    EXPECT_EQ(Cells(TD_MAXIMUM), (QStringList{"32", "32"}));
    EXPECT_EQ(dialog->list->CellData(0, TD_MAXIMUM)->backColour, g_okColour);
    EXPECT_TRUE(AppendedTexts().contains(QStringLiteral("OK. The maximum =32，available =30")));
    EXPECT_TRUE(AppendedTexts().contains(QStringLiteral("OK. Write =4,available =20.")));
    EXPECT_TRUE(dialog->sendButton->isEnabled());
    EXPECT_TRUE(dialog->tree->isEnabled());
}

// The device reports room for 5 while bus 0 has 9 rows, and row 1 (bus 1) is unchecked, so only B0
// is asked.
TEST_F(DownloadTest, TheCapacityQuestionDecidesWhatIsSent)
{
    for (int i = 0; i < 9; ++i)
        AddEntryRow(0, 1, 0x070000 + i);
    link->Answer(CMD_CLEAR_TABLE, {'Y', 5});
    link->Answer(CMD_QUERY_TABLE, {'Y', 5, 5, 0});
    link->Answer(CMD_WRITE_TABLE_ENTRIES, {'Y', 4, 1});
    Open(QStringLiteral("T1"));
    dialog->list->SetCheckbox(1, TD_ID, 0);
    struct Case {
        platform::MbAnswer answer;
        std::vector<int> counts;
    };
    // Yes writes frames 4 and 1, stopping at the device maximum of 5, while No writes none; each
    // run asks the question exactly once.
    for (const Case& c : {Case{platform::MbAnswer::Yes, {4, 1}}, Case{platform::MbAnswer::No, {}}}) {
        link->ClearSent();
        platform::QueueMessageBoxAnswer(c.answer);
        dialog->sendButton->click();
        ASSERT_TRUE(Idle());
        const std::vector<platform::MessageBoxRecord> boxes = platform::TakeShownMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, QStringLiteral("B0Number of messages exceeds the maximum of space , will result in some "
                                                "loss of information , whether to continue?"));
        EXPECT_EQ(boxes[0].buttons, platform::MbButtons::YesNo);
        EXPECT_EQ(boxes[0].icon, platform::MbIcon::Warning);
        std::vector<int> counts;
        for (const testlink::SentRequest& s : link->Sent())
            if (s.command == CMD_WRITE_TABLE_ENTRIES)
                counts.push_back(s.data[1]);
        EXPECT_EQ(counts, c.counts);
    }
}

TEST_F(DownloadTest, CalendarChainsFollowTheButtonsAndTheOptions)
{
    link->Answer(CMD_WRITE_CALENDAR_MONTH, {'Y'});
    link->Answer(CMD_SET_CLOCK, {'Y'});
    link->Answer(CMD_TIMING_CONTROL_STATE, {'Y', 1});
    link->Answer(CMD_READ_CLOCK, {'Y', 24, 5, 17, 13, 45, 9, 5});
    // Set for the view built here and put back after the last check so later tests are unaffected.
    CTimeControl::TimersByHand() = true;
    auto calendar = std::make_unique<CTimeControl>();
    calendar->OnInitialUpdate();
    // Grid row 3, columns 7 and 8 turn up as bytes 7 and 8 of the month-3 frame; the 9 goes out as
    // 0, like the out-of-range days in the frame tests.
    calendar->grid->SetItemText(3, 7, QStringLiteral("7"));
    calendar->grid->SetItemText(3, 8, QStringLiteral("9"));
    Open(QStringLiteral("TimingControl"));
    // What each button sends, per device in list order: one letter a request.
    struct Case {
        const char* name;
        QPushButton* button;
        bool clock, state;
        QString commands;
    };
    // Each device gets twelve month frames in turn, so "send" produces 24 'm' before the clock and
    // state requests.
    const QString months = QString(12, QLatin1Char('m'));
    const Case cases[] = {
        {"send", dialog->sendButton, true, true, months + months + "cc" + "ss"},
        {"send without clock", dialog->sendButton, false, true, months + months + "ss"},
        {"send without state", dialog->sendButton, true, false, months + months + "cc"},
        {"check", dialog->checkButton, true, true, "ssrr"},
        {"clear", dialog->clearButton, true, true, months + months},
        {"on", dialog->onButton, true, true, "ss"},
        {"off", dialog->offButton, true, true, "ss"},
    };
    for (const Case& c : cases) {
        link->ClearSent();
        dialog->clockBox->setChecked(c.clock);
        dialog->stateBox->setChecked(c.state);
        // The on button stays disabled while a chain runs and comes back once it ends.
        c.button->click();
        EXPECT_FALSE(dialog->onButton->isEnabled()) << c.name;
        ASSERT_TRUE(Idle()) << c.name;
        EXPECT_TRUE(dialog->onButton->isEnabled()) << c.name;
        QString letters;
        const std::vector<testlink::SentRequest> sent = link->Sent();
        for (const testlink::SentRequest& s : sent)
            letters += s.command == CMD_WRITE_CALENDAR_MONTH ? 'm'
                       : s.command == CMD_SET_CLOCK          ? 'c'
                       : s.command == CMD_TIMING_CONTROL_STATE ? 's'
                       : s.command == CMD_READ_CLOCK           ? 'r'
                                                               : '?';
        EXPECT_EQ(letters, c.commands) << c.name;
        const QString name = QString::fromLatin1(c.name);
        if (name == "send") {
            // sent[2] is B0's third month, sent[12] B1's first month, sent[24] the first clock
            // frame and sent[26] the first state frame, which carries 1 because the state option
            // is checked.
            EXPECT_EQ(sent[2].data.size(), 32u);
            EXPECT_EQ(sent[2].data[0], 3);
            EXPECT_EQ(sent[2].data[7], 7);
            EXPECT_EQ(sent[2].data[8], 0);  // 9 goes out as 0
            EXPECT_EQ(sent[12].destination, 0x017Eu);
            EXPECT_EQ(sent[0].log, "B0>Set the timer control1...");
            EXPECT_EQ(sent[24].data.size(), 7u);
            EXPECT_EQ(sent[24].log, "B0>Set time ... ");
            EXPECT_EQ(sent[26].data, (std::vector<std::uint8_t>{1}));
            EXPECT_EQ(sent[26].log, "B0>Set the timer control status...");
        } else if (name == "clear") {
            for (const testlink::SentRequest& s : sent)
                EXPECT_EQ(std::count(s.data.begin() + 1, s.data.end(), 0), 31);
            EXPECT_EQ(sent[0].log, "B0>Clear timing control1...");
        } else if (name == "check") {
            // A check asks the state with data 2, then reads the clocks, and fills the Active and
            // Data cells from the answers.
            EXPECT_EQ(sent[0].data, (std::vector<std::uint8_t>{2}));
            EXPECT_EQ(sent[0].log, "B0>Query timing control state...");
            EXPECT_EQ(sent[2].log, "B0>Read time ... ");
            EXPECT_EQ(Cells(TD_ACTIVE), (QStringList{"ON", "ON"}));
            EXPECT_EQ(Cells(TD_DATA), (QStringList{"2024/05/17 13:45:09 Friday", "2024/05/17 13:45:09 Friday"}));
        } else if (name == "off") {
            EXPECT_EQ(sent[0].data, (std::vector<std::uint8_t>{0}));
        }
    }
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());
    dialog.reset();
    calendar.reset();
    CTimeControl::TimersByHand() = false;
}

// With no calendar view each send shows the port error box once, not once per month, and still
// sends 24 months with all 31 day bytes cleared.
TEST_F(DownloadTest, WithoutACalendarViewTheMessageComesOncePerStep)
{
    link->Answer(CMD_WRITE_CALENDAR_MONTH, {'Y'});
    Open(QStringLiteral("TimingControl"));
    dialog->clockBox->setChecked(false);
    dialog->stateBox->setChecked(false);
    for (int run = 0; run < 2; ++run) {
        link->ClearSent();
        dialog->sendButton->click();
        ASSERT_TRUE(Idle());
        const std::vector<platform::MessageBoxRecord> boxes = platform::TakeShownMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, QStringLiteral("pTimeControl port error"));
        const std::vector<testlink::SentRequest> sent = link->Sent();
        ASSERT_EQ(sent.size(), 24u);
        for (const testlink::SentRequest& s : sent)
            EXPECT_EQ(std::count(s.data.begin() + 1, s.data.end(), 0), 31);
    }
}

TEST_F(DownloadTest, RepliesCountOnlyFromTheDeviceAskedAndForTheCommandInFlight)
{
    // Only row 0 (B0, source 0x007E) is checked, so the single query in flight is the one to that
    // device.
    Open(QStringLiteral("T1"));
    dialog->list->SetCheckbox(1, TD_ID, 0);
    dialog->checkButton->click();
    ASSERT_TRUE(SentCount(1));
    const std::vector<std::uint8_t> query = {'Y', 40, 30, 0};
    struct Case {
        const char* name;
        int command;
        std::vector<std::uint8_t> data;
        std::uint32_t source;
    };
    // None of these replies may fill the maximum cell or end the wait. A refused answer and a
    // short one come from the device asked, but they still leave the chain running.
    const Case ignored[] = {
        {"another controller of the bus", CMD_QUERY_TABLE, query, 0x0001},
        {"another bus", CMD_QUERY_TABLE, query, 0x017E},
        {"another command", CMD_CLEAR_TABLE, {'Y', 40}, 0x007E},
        {"refused", CMD_QUERY_TABLE, {'N', 40, 30, 0}, 0x007E},
        {"wrong length", CMD_QUERY_TABLE, {'Y', 40, 30}, 0x007E},
    };
    for (const Case& c : ignored) {
        // Deliver returns true for every reply, whether the dialog handles it or hands it back.
        EXPECT_TRUE(link->Deliver(PURPOSE_TIME_DOWNLOAD, c.command, c.data, c.source)) << c.name;
        EXPECT_EQ(dialog->list->GetItemText(0, TD_MAXIMUM), QString()) << c.name;
        EXPECT_TRUE(dialog->Running()) << c.name;
    }
    // Another device's frame and one of another command go back to the link, which waits on
    // for the request's own reply or its time-out; a refusal and a wrong length stay the
    // device's own answer (a refused month is sent again after the wait), each ending the
    // line with the failure text on the failure background.
    std::vector<std::pair<QString, int>> lines;
    for (const Appended& a : AppendedLines())
        lines.emplace_back(a.line, a.back);
    EXPECT_EQ(lines, (std::vector<std::pair<QString, int>>{{QStringLiteral("Falise."), 12}, {QStringLiteral("Falise."), 12}}));
    EXPECT_EQ(link->HandedBack(), (std::vector<testlink::HandedBackReply>{{PURPOSE_TIME_DOWNLOAD, CMD_QUERY_TABLE, 0x0001},
                                                                         {PURPOSE_TIME_DOWNLOAD, CMD_QUERY_TABLE, 0x017E},
                                                                         {PURPOSE_TIME_DOWNLOAD, CMD_CLEAR_TABLE, 0x007E}}));
    // A time-out empties column 9 on the failure colour and ends the wait.
    EXPECT_EQ(link->Expire(), 1);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(dialog->list->CellData(0, TD_MAXIMUM)->backColour, g_failColour);
    EXPECT_EQ(dialog->list->GetItemText(0, TD_MAXIMUM), QString());
}

// Two bus-0 controllers both hold S1 in slot 2, so a check queries 0x0001 and then 0x0002.
TEST_F(DownloadTest, ALateAnswerOfTheFirstControllerIsHandedBackWhileTheSecondWaits)
{
    for (int m : {1, 2}) {
        const QString id = QStringLiteral("B0M%1").arg(m);
        AddMachine(id, 0, m, 2, QStringLiteral("C%1").arg(m));
        AddController(id, 0, m, {"S0", "S1", "S0", "S0"});
        Present(0, m, 0xB1, QStringLiteral("C%1#M%1").arg(m));
    }
    MakeView();
    Open(QStringLiteral("S1"));
    SelectBus(0);
    ASSERT_EQ(Cells(TD_ID), (QStringList{"B0M1", "B0M2"}));
    dialog->checkButton->click();
    ASSERT_TRUE(SentCount(1));
    EXPECT_EQ(link->Expire(), 1);  // B0M1 is silent within its time-out
    ASSERT_TRUE(SentCount(2));
    EXPECT_EQ(Sent(), (QStringList{"13:0001", "13:0002"}));
    // B0M1's answer comes late, while B0M2's query waits; then B0M2's own.
    const std::vector<std::uint8_t> query = {'Y', 40, 30, 0};
    // B0M1's answer arrives after its time-out: it is handed back, logs nothing and leaves the
    // chain waiting for B0M2.
    EXPECT_TRUE(link->Deliver(PURPOSE_TIME_DOWNLOAD, CMD_QUERY_TABLE, query, 0x0001));
    EXPECT_TRUE(dialog->Running());
    EXPECT_TRUE(AppendedTexts().isEmpty());
    EXPECT_TRUE(link->Deliver(PURPOSE_TIME_DOWNLOAD, CMD_QUERY_TABLE, query, 0x0002));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(link->HandedBack(),
              (std::vector<testlink::HandedBackReply>{{PURPOSE_TIME_DOWNLOAD, CMD_QUERY_TABLE, 0x0001}}));
    EXPECT_EQ(AppendedTexts(), (QStringList{QStringLiteral("OK. The maximum =40，available =30,State = OFF.")}));
    // Only B0M2's row gets its maximum; the sequence query's text ends with the slot state, OFF
    // from the reply's last byte.
    EXPECT_EQ(Cells(TD_MAXIMUM), (QStringList{QString(), QStringLiteral("40")}));
}

TEST_F(DownloadTest, ClosingInTheMiddleOfAChainSendsNothingMoreAndTheNextOpeningWorks)
{
    Open(QStringLiteral("TimingControl"));
    dialog->sendButton->click();  // the months wait for answers that never come
    ASSERT_TRUE(SentCount(1));
    EXPECT_TRUE(link->Registered(PURPOSE_TIME_DOWNLOAD));
    // reject stops the run on its own; Detach then removes the registration, and Expire finds
    // nothing left waiting.
    dialog->reject();
    EXPECT_FALSE(dialog->Running());
    dialog->Detach();
    EXPECT_FALSE(link->Registered(PURPOSE_TIME_DOWNLOAD));
    const size_t count = link->Sent().size();
    EXPECT_EQ(link->Expire(), 0);
    dialog.reset();
    // After the dialog is gone, pending UI events are processed to show that nothing still queued
    // sends another request.
    platform::ProcessUiEvents(50);
    EXPECT_EQ(link->Sent().size(), count);

    // A new dialog after the closed one runs a full off chain to both devices.
    link->Answer(CMD_TIMING_CONTROL_STATE, {'Y', 0});
    link->ClearSent();
    Open(QStringLiteral("TimingControl"));
    dialog->offButton->click();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Sent(), (QStringList{"15:007e", "15:017e"}));
    EXPECT_EQ(Cells(TD_ACTIVE), (QStringList{"OFF", "OFF"}));
}

// A button pressed while the last step's worker is still handing the controls back starts
// that step again: the earlier run is stopped with a bounded wait that serves only the
// dispatcher (it waits for this very thread, so it is given up), nothing else runs inside
// that wait, and the new run does the whole step.
TEST_F(DownloadTest, AStepStartedWhileItsLastRunStillEndsStopsItWithABoundedWait)
{
    link->Answer(CMD_TIMING_CONTROL_STATE, {'Y', 0});
    Open(QStringLiteral("TimingControl"));
    QObject other;
    bool otherRan = false;
    bool otherRanInside = true;
    int presses = 0;
    // Presses the off button from inside the EnabledChange event, which is while the finished run
    // is still giving the controls back.
    struct PressWhenEnabled : QObject {
        std::function<void()> press;
        bool eventFilter(QObject*, QEvent* e) override
        {
            // Returning false lets the button handle the event as usual.
            if (e->type() == QEvent::EnabledChange && press)
                press();
            return false;
        }
    } filter;
    filter.press = [&] {
        // Acts only once, on the first time the button becomes enabled after the first press.
        if (presses != 1 || !dialog->offButton->isEnabled())
            return;
        ++presses;
        const int savedTimeout = g_comTimeout.load();
        // The global is read when the earlier run is stopped, so the nested click's bounded wait
        // is 2 * 20 ms; it is put back right after the click.
        g_comTimeout = 20;  // the bounded wait: 2 T (the new run's waits read T later)
        // A queued call posted before the nested click reveals whether the stop served other
        // events; otherRan may become true only after the click returns.
        QMetaObject::invokeMethod(&other, [&otherRan] { otherRan = true; }, Qt::QueuedConnection);
        dialog->offButton->click();
        g_comTimeout = savedTimeout;
        otherRanInside = otherRan;
    };
    dialog->offButton->installEventFilter(&filter);
    // Set to 1 before the first press so the filter is armed for exactly one nested press.
    ++presses;
    dialog->offButton->click();
    // The second press must have happened and its run finished; four state requests show both runs
    // did the whole step.
    ASSERT_TRUE(WaitUntil([&] { return presses == 2 && !dialog->Running(); }));
    dialog->offButton->removeEventFilter(&filter);
    EXPECT_FALSE(otherRanInside) << "the stop of the earlier run served other events";
    EXPECT_TRUE(otherRan);
    EXPECT_EQ(Sent(), (QStringList{"15:007e", "15:017e", "15:007e", "15:017e"}));
    EXPECT_EQ(Cells(TD_ACTIVE), (QStringList{"OFF", "OFF"}));
}

TEST_F(DownloadTest, TheTimeTreeRunnerHoldsTheDialogAndItsRegistrationWhileItRuns)
{
    pane->currentTableId = QStringLiteral("T1");
    CTimeDownload* slot = nullptr;
    bool seen = false;
    // A zero-delay timer runs inside RunModal's loop, where it checks that the slot is filled,
    // registered and visible, then closes the dialog.
    QTimer::singleShot(0, [&] {
        seen = slot != nullptr && link->Registered(PURPOSE_TIME_DOWNLOAD) && slot->isVisible();
        if (slot)
            slot->reject();
    });
    CTimeDownload::RunModal(nullptr, slot);
    EXPECT_TRUE(seen);
    // When RunModal returns, the slot is back to null and the registration is gone.
    EXPECT_EQ(slot, nullptr);
    EXPECT_FALSE(link->Registered(PURPOSE_TIME_DOWNLOAD));
}

} // namespace

namespace {

TEST_F(DownloadTest, AWaitThatExpiresSendsTheSameMonthOrFrameOnceMore)
{
    g_comTimeout = 100;  // here the waits do end by the clock: nothing answers, nothing expires
    // With the port closed and nothing answering, every wait runs out on the clock.
    link->portOpen = false;
    for (int i = 0; i < 5; ++i)
        AddEntryRow(0, 1, 0x070000 + i);
    AddEntryRow(1, 1, 0x080000);
    Open(QStringLiteral("TimingControl"));
    dialog->clockBox->setChecked(false);
    dialog->stateBox->setChecked(false);
    QElapsedTimer clock;
    clock.start();
    dialog->sendButton->click();
    ASSERT_TRUE(Idle());
    // Four requests, each waiting at least 2 * 100 ms, with 10 ms of slack.
    EXPECT_GE(clock.elapsed(), 4 * 2 * 100 - 10);
    QStringList months;
    for (const testlink::SentRequest& s : link->Sent())
        months << QStringLiteral("%1:%2").arg(s.destination, 0, 16).arg(s.data[0]);
    // Each device's first month is sent twice, then the chain moves on to the next device, so the
    // months after the first are never reached.
    EXPECT_EQ(months, (QStringList{"7e:1", "7e:1", "17e:1", "17e:1"}));

    // The write step: the first frame of each device twice, then the next device.
    dialog.reset();
    link->ClearSent();
    link->Answer(CMD_CLEAR_TABLE, {'Y', 32});
    // Clear and query answer with room for 32, so the chain reaches the unanswered writes.
    link->Answer(CMD_QUERY_TABLE, {'Y', 32, 32, 0});
    Open(QStringLiteral("T1"));
    dialog->sendButton->click();
    ASSERT_TRUE(Idle());
    QStringList frames;
    for (const testlink::SentRequest& s : link->Sent())
        if (s.command == CMD_WRITE_TABLE_ENTRIES)
            frames << QStringLiteral("%1:%2").arg(s.destination, 0, 16).arg(s.data[1]);
    // B0's first frame of four rows goes out twice, then B1's single-row frame twice.
    EXPECT_EQ(frames, (QStringList{"7e:4", "7e:4", "17e:1", "17e:1"}));
}

TEST_F(DownloadTest, ARefusedWriteIsLoggedAsAFailureAndTheNextFrameFollows)
{
    for (int i = 0; i < 9; ++i)
        AddEntryRow(0, 1, 0x070000 + i);
    link->Answer(CMD_CLEAR_TABLE, {'Y', 32});
    link->Answer(CMD_QUERY_TABLE, {'Y', 32, 32, 0});
    // Every write is refused with 0 written and 3 left; such a three-byte reply still counts, so
    // the frames go on.
    link->Answer(CMD_WRITE_TABLE_ENTRIES, {'N', 0, 3});
    Open(QStringLiteral("T1"));
    dialog->list->SetCheckbox(1, TD_ID, 0);
    dialog->sendButton->click();
    ASSERT_TRUE(Idle());
    std::vector<int> counts;
    for (const testlink::SentRequest& s : link->Sent())
        if (s.command == CMD_WRITE_TABLE_ENTRIES)
            counts.push_back(s.data[1]);
    // B1's row is unchecked, so only B0's nine rows go out as 4, 4, 1, with no frame sent again.
    EXPECT_EQ(counts, (std::vector<int>{4, 4, 1}));
    int failures = 0;
    for (const Appended& a : AppendedLines())
        if (a.line == QStringLiteral("Falise. Write =0,available =3.")) {
            EXPECT_EQ(a.back, 12);
            ++failures;
        }
    // Each of the three refusals logs its own failure line on background 12.
    EXPECT_EQ(failures, 3);
}

} // namespace
