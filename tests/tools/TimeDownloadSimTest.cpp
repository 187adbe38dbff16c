// The time download dialog on the live link against the simulated installation: timing tables,
// a sequence table and the calendar sent, checked, cleared and switched, read back from the
// simulator; silent, refusing and wrong-source devices.
#include "app/DbTestSupport.h"
#include "common/Login.h"
#include "common/controls/XListctrl.h"
#include "link/DeviceLink.h"
#include "link/LiveLinkFixture.h"
#include "link/core/Levels.h"
#include "link/model/DeviceModel.h"
#include "platform/MessageBox.h"
#include "support/FakeTimeShell.h"
#include "timecontrol/SquCtrlView.h"
#include "timecontrol/TimeControlView.h"
#include "timecontrol/TimeDownload.h"
#include "timecontrol/TimeListTab.h"
#include "tools/devsim/Simulator.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Two gateways with seven timing tables each; controller B0M2 has four sequence slots, and so
// has B0M3 when asked for.
std::string ScenarioText(const std::string& faults, bool secondSequenceController = false)
{
    // Four sequence slots, each with 40 entries and all free, given to B0M2 and also to the
    // optional B0M3.
    const std::string sequenceSlots = R"("sequences": [{"space": 40, "available": 40}, {"space": 40, "available": 40},
                                    {"space": 40, "available": 40}, {"space": 40, "available": 40}])";
    // Seven timing tables of 32 entries, all free, for each gateway. The tests' table 2 is index 1
    // of these.
    const std::string tables = R"("tables": [{"space": 32, "available": 32}, {"space": 32, "available": 32},
        {"space": 32, "available": 32}, {"space": 32, "available": 32}, {"space": 32, "available": 32},
        {"space": 32, "available": 32}, {"space": 32, "available": 32}])";
    // The fault text goes into the faults array as it stands, so it must be zero or more JSON
    // objects separated by commas.
    return R"({
  "paceMs": 2,
  "gateways": [
    {"address": "127.0.0.2", "bus": 0, )" + tables + R"(,
     "controllers": [{"address": 2, "deviceType": "0xB1", "sequenceMaximum": 20, )" + sequenceSlots + R"(})" +
           (secondSequenceController ? R"(, {"address": 3, "deviceType": "0xB1", "sequenceMaximum": 20, )" + sequenceSlots + "}"
                                     : std::string()) +
           R"(]},
    {"address": "127.0.0.3", "bus": 1, )" + tables + R"(}
  ],
  "faults": [)" + faults + R"(]
})";
}

class TimeDownloadSimTest : public LinkFolderTest {
protected:
    void SetUp() override
    {
        LinkFolderTest::SetUp();
        // A short time-out, because several cases wait for answers that come late or not at all.
        g_comTimeout = 300;
        folder_.MakeDatabase();
        ASSERT_EQ(g_connection.Open(folder_.DatabasePath(), dbtest::KEY), db::OpenStatus::Ok);
        Login().userRights = 0;
        timeShell_.deviceTreeItems = 3;
        timeShell_.rootText = QStringLiteral("Devices");
        // The resource name lookup is swapped for one that returns an empty name. The saved lookup
        // is put back in TearDown.
        savedLookup_ = CTimeListTab::ResourceNameLookup();
        CTimeListTab::ResourceNameLookup() = [](std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t) {
            return QString();
        };
        platform::SetMessageBoxScripted(true);
        ClearDeviceModel();
        // Two buses, present in the model and named Gate 0#B0 and Gate 1#B1, each with a
        // MachineTab row at master 126, slave 255.
        for (int b = 0; b < 2; ++b) {
            g_deviceModel.buses[b].flags = FLAG_PRESENT;
            SetBusItemText(b, QStringLiteral("Gate %1#B%1").arg(b));
            Exec(QStringLiteral("INSERT INTO MachineTab (BusId, MasterId, SlaveId, CtrId, CtrlName, CtrlTree) VALUES "
                                "(?, 126, 255, ?, 'Gate', 1)"),
                 {b, QStringLiteral("B%1").arg(b)});
        }
        // The pane must exist before Open, which sets its currentTableId before each dialog is
        // made.
        pane_ = std::make_unique<CTimeControlView>();
        ASSERT_TRUE(pane_->Create());
        // The entry list whose rows AddEntryRow fills; the sends read their entries from these
        // rows.
        entries_ = std::make_unique<CTimeListTab>();
        entries_->OnInitialUpdate();
    }
    void TearDown() override
    {
        // The dialog is destroyed first, then the views made before it, then the device link is
        // detached before the link fixture's own teardown.
        dialog_.reset();
        sequences_.reset();
        entries_.reset();
        pane_.reset();
        SetDeviceLink(nullptr);
        LinkFolderTest::TearDown();
        if (sim_)
            sim_->Stop();
        g_connection.Close();
        Login().userRights = 255;
        CTimeListTab::ResourceNameLookup() = savedLookup_;
        platform::TakeShownMessageBoxes();
        ClearDeviceModel();
        ClearItemTexts();
    }

    static void Exec(const QString& sql, const db::Params& params = {})
    {
        ASSERT_TRUE(g_connection.Execute(sql, params)) << sql.toStdString();
    }
    void StartSimulator(const std::string& faults = {}, bool secondSequenceController = false)
    {
        std::string error;
        auto scenario = devsim::ParseScenario(ScenarioText(faults, secondSequenceController), &error);
        // Parse errors come back in error and are printed with the failed assertion.
        ASSERT_TRUE(scenario) << error;
        scenario->port = 0;  // a port of this test's own
        sim_ = std::make_unique<devsim::Simulator>(*scenario);
        ASSERT_TRUE(sim_->Start(0, &error)) << error;
        // The host sends from a free loopback port to the simulator's port. Both gateways point at
        // that one simulator and are told apart by their addresses.
        WriteLoopbackSettings(FreeLoopbackPort(), sim_->Port());
        SetGateway(0, sim_->Port(), "127.0.0.2");
        SetGateway(1, sim_->Port(), "127.0.0.3");
        StartSenderThread();
        ASSERT_EQ(OpenPort(0), 1);
        // Output is cleared after the port opens, so each test counts only its own lines.
        host_.Clear();
        SetDeviceLink(&LiveDeviceLink());
    }
    // An entry row of the entry list: a dimming of gear 5, resource 3, to 40 %.
    void AddEntryRow(int bus, int master, int clockId)
    {
        // Column 0 is left empty, since the loop starts at 1. The later cells carry resource 3,
        // the Dimming action, the clock id, bus, master, gear 5 and the level 40.
        CXListctrl* list = entries_->list;
        const int r = list->InsertItem(list->GetItemCount(), QString());
        const QStringList cells = {"", "", "", "3", "Dimming", QString::number(clockId), QString::number(bus),
                                   QString::number(master), "5", "3", "0", "40", "", "", "", "0", "0"};
        for (int c = 1; c < cells.size(); ++c)
            list->SetItemText(r, c, cells[c]);
    }
    void Open(const QString& tableId)
    {
        pane_->currentTableId = tableId;
        dialog_ = std::make_unique<CTimeDownload>();
        dialog_->show();
        ASSERT_TRUE(dialog_->isVisible());
        // Attach is called only once the dialog is showing.
        dialog_->Attach();
    }
    void Press(QPushButton* button)
    {
        button->click();
        // Each press waits up to 60 s for the dialog's run to end, so the checks see its complete
        // output.
        ASSERT_TRUE(PumpUntil([&] { return !dialog_->Running(); }, 60000));
    }
    QStringList Lines() const
    {
        // The text of each output line, in output order.
        QStringList lines;
        for (const auto& l : host_.Output())
            lines << l.text;
        return lines;
    }
    // The lines with a text, in order.
    QStringList LinesWith(const QString& part) const
    {
        QStringList lines;
        for (const QString& l : Lines())
            if (l.contains(part))
                lines << l;
        return lines;
    }
    template <typename Fn>
    auto Read(Fn fn)
    {
        // The value starts default-built and is set inside the simulator's access, so the copy
        // returned is read without holding the simulator's lock.
        decltype(fn(std::declval<devsim::Installation&>())) value{};
        sim_->WithInstallation([&](devsim::Installation& i) { value = fn(i); });
        return value;
    }
    // Gateways are indexed by bus number, so bus 0 is the scenario's first gateway.
    devsim::DeviceCommon& Gateway(devsim::Installation& i, int bus) { return i.Gateways()[static_cast<size_t>(bus)].spec.device; }

    dbtest::ProgramFolder folder_;
    std::unique_ptr<devsim::Simulator> sim_;
    std::unique_ptr<CTimeControlView> pane_;
    std::unique_ptr<CTimeListTab> entries_;
    std::unique_ptr<CSquCtrlView> sequences_;
    std::unique_ptr<CTimeDownload> dialog_;
    testshell::FakeTimeShell timeShell_;
    CTimeListTab::NameLookup savedLookup_;
};

} // namespace

TEST_F(TimeDownloadSimTest, ATimingTableIsClearedQueriedAndWrittenIntoTheBusControllers)
{
    StartSimulator();
    // Nine entries on bus 0 with clock ids (7 << 16) | ((30 + i) << 8). For i = 0 that is 458752 +
    // 7680 = 466432. One more entry goes on bus 1, and all of them are for table T2.
    for (int i = 0; i < 9; ++i)
        AddEntryRow(0, 1, (7 << 16) | ((30 + i) << 8));
    AddEntryRow(1, 1, 8 << 16);
    Open(QStringLiteral("T2"));
    Press(dialog_->sendButton);
    const QStringList lines = Lines();
    // A Clear line and a Check line for each bus come first. Then bus 0's nine entries go in
    // writes of 4, 4 and 1, so available drops from 32 to 28, 24 and 23. Bus 1's single entry
    // leaves 31.
    ASSERT_EQ(lines.size(), 8) << lines.join('\n').toStdString();
    const char* const expected[] = {
        "B0>Clear timing2...OK. The maximum =32.",
        "B1>Clear timing2...OK. The maximum =32.",
        "B0>Check Timing 2...OK. The maximum =32，available =32",
        "B1>Check Timing 2...OK. The maximum =32，available =32",
        "B0>Set timing2...OK. Write =4,available =28.",
        "B0>Set timing2...OK. Write =4,available =24.",
        "B0>Set timing2...OK. Write =1,available =23.",
        "B1>Set timing2...OK. Write =1,available =31.",
    };
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(lines[i].endsWith(QString::fromUtf8(expected[i]))) << lines[i].toStdString();
    const auto table = Read([&](devsim::Installation& i) { return Gateway(i, 0).tables[1]; });
    ASSERT_EQ(table.entries.size(), 9u);
    // The entries keep their send order: the first has 30 in the key's second byte and the last
    // has 38.
    EXPECT_EQ(table.entries[0].key, (7u << 16) | (30u << 8));
    EXPECT_EQ(table.entries[8].key, (7u << 16) | (38u << 8));
    EXPECT_EQ(table.entries[0].master, 1);
    EXPECT_EQ(table.entries[0].slave, 5);
    EXPECT_EQ(table.entries[0].parameters[1], 40);
    // The maximum read back for bus 0 is shown in row 0.
    EXPECT_EQ(dialog_->list->GetItemText(0, TD_MAXIMUM), QStringLiteral("32"));

    // A maximum of 5: the question; Yes sends five entries, No none.
    sim_->WithInstallation([&](devsim::Installation& i) { Gateway(i, 0).tables[1].space = 5; });
    dialog_->list->SetCheckbox(1, TD_ID, 0);
    // Each send shows one question. Yes stores 5 of the entries, and No leaves the table empty.
    for (auto [answer, stored] : {std::pair{platform::MbAnswer::Yes, 5u}, std::pair{platform::MbAnswer::No, 0u}}) {
        platform::TakeShownMessageBoxes();
        platform::QueueMessageBoxAnswer(answer);
        Press(dialog_->sendButton);
        EXPECT_EQ(platform::TakeShownMessageBoxes().size(), 1u);
        EXPECT_EQ(Read([&](devsim::Installation& i) { return Gateway(i, 0).tables[1].entries.size(); }), stored);
    }
}

TEST_F(TimeDownloadSimTest, TheCalendarIsSentCheckedClearedAndSwitched)
{
    StartSimulator();
    Open(QStringLiteral("TimingControl"));
    platform::TakeShownMessageBoxes();
    Press(dialog_->sendButton);
    EXPECT_EQ(platform::TakeShownMessageBoxes().size(), 1u);  // no calendar view: once
    QStringList lines = Lines();
    // Twelve month lines per bus, then one time line and one state line per bus: 24 + 2 + 2 = 28.
    ASSERT_EQ(lines.size(), 28) << lines.join('\n').toStdString();
    // i / 12 gives the bus and i % 12 + 1 the month, so i = 13 expects B1's month 2.
    for (int i = 0; i < 24; ++i)
        EXPECT_TRUE(lines[i].endsWith(QStringLiteral("B%1>Set the timer control%2...OK.").arg(i / 12).arg(i % 12 + 1)))
            << lines[i].toStdString();
    EXPECT_TRUE(lines[24].endsWith(QStringLiteral("B0>Set time ... OK."))) << lines[24].toStdString();
    EXPECT_TRUE(lines[25].endsWith(QStringLiteral("B1>Set time ... OK.")));
    EXPECT_TRUE(lines[26].endsWith(QStringLiteral("B0>Set the timer control status...OK.State=ON")));
    EXPECT_TRUE(lines[27].endsWith(QStringLiteral("B1>Set the timer control status...OK.State=ON")));
    EXPECT_EQ(Read([&](devsim::Installation& i) { return Gateway(i, 1).timingState; }), 1);
    // After Set time, gateway 0's clock holds seven values.
    EXPECT_EQ(Read([&](devsim::Installation& i) { return i.Gateways()[0].clock.size(); }), 7u);

    // "Check": the state and the clock into the list.
    host_.Clear();
    Press(dialog_->checkButton);
    EXPECT_EQ(dialog_->list->GetItemText(0, TD_ACTIVE), QStringLiteral("ON"));
    // The time read back starts with 20, and there is exactly one Read time line for each bus.
    EXPECT_TRUE(dialog_->list->GetItemText(1, TD_DATA).startsWith(QStringLiteral("20"))) << dialog_->list->GetItemText(1, TD_DATA).toStdString();
    EXPECT_EQ(LinesWith(QStringLiteral(">Read time ... OK.Time =20")).size(), 2);

    // Months written as days of table 3, then "Clear": twelve zero months only.
    sim_->WithInstallation([&](devsim::Installation& i) {
        for (auto& month : Gateway(i, 0).calendar)
            month.fill(3);
    });
    host_.Clear();
    Press(dialog_->clearButton);
    // Clear sends only the twelve months of each bus, so all 24 lines are month clears and the
    // timing state stays 1.
    EXPECT_EQ(Lines().size(), 24);
    EXPECT_EQ(LinesWith(QStringLiteral(">Clear timing control")).size(), 24);
    EXPECT_EQ(Read([&](devsim::Installation& i) {
                  int nonZero = 0;
                  for (const auto& month : Gateway(i, 0).calendar)
                      nonZero += static_cast<int>(std::count_if(month.begin(), month.end(), [](auto d) { return d != 0; }));
                  return nonZero;
              }),
              0);
    EXPECT_EQ(Read([&](devsim::Installation& i) { return Gateway(i, 0).timingState; }), 1);

    // OFF and ON.
    Press(dialog_->offButton);
    EXPECT_EQ(Read([&](devsim::Installation& i) { return Gateway(i, 0).timingState; }), 0);
    EXPECT_EQ(dialog_->list->GetItemText(1, TD_ACTIVE), QStringLiteral("OFF"));
    Press(dialog_->onButton);
    EXPECT_EQ(Read([&](devsim::Installation& i) { return Gateway(i, 1).timingState; }), 1);

    // Without the clock option the months go straight on to the state.
    dialog_->clockBox->setChecked(false);
    host_.Clear();
    Press(dialog_->sendButton);
    // With the time lines gone, 24 month lines and 2 state lines remain.
    EXPECT_EQ(Lines().size(), 26);
    EXPECT_TRUE(LinesWith(QStringLiteral(">Set time")).isEmpty());
}

TEST_F(TimeDownloadSimTest, ASequenceTableGoesIntoTheSlotThatHoldsIt)
{
    StartSimulator();
    // B0M2 as a sequence controller with S1Set S4 and S2Set S1, so table S1 is held in slot 2.
    Exec(QStringLiteral("INSERT INTO MachineTab (BusId, MasterId, SlaveId, CtrId, CtrlName, CtrlTree) VALUES "
                        "(0, 2, 255, 'B0M2', 'Seq', 2)"));
    Exec(QStringLiteral("INSERT INTO SequenceCtrlTab (CtrId, BusId, MasterId, S1Set, S2Set, S3Set, S4Set) VALUES "
                        "('B0M2', 0, 2, 'S4', 'S1', 'S0', 'S0')"));
    sequences_ = std::make_unique<CSquCtrlView>();
    sequences_->OnInitialUpdate();
    AddEntryRow(0, 2, 25);
    AddEntryRow(0, 2, 50);
    AddEntryRow(0, 1, 25);  // another controller's: not sent
    // The key 0xFFFFFF is expected back unchanged as the third stored entry.
    AddEntryRow(0, 2, 0xFFFFFF);
    Open(QStringLiteral("S1"));
    // The first child of the tree lists the controllers for table S1, and only B0M2 is expected
    // there.
    dialog_->tree->setCurrentItem(dialog_->rootItem->child(0));
    ASSERT_EQ(dialog_->list->GetItemCount(), 1);
    EXPECT_EQ(dialog_->list->GetItemText(0, TD_SLOT), QStringLiteral("2"));
    Press(dialog_->sendButton);
    const QStringList lines = Lines();
    // A Clear, a Check and one Set of the three B0M2 entries, which leaves 40 - 3 = 37 available.
    ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("B0M2>Clear sequence2...OK. The maximum =40.")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("B0M2>Check sequence 2...OK. The maximum =40，available =40,State = OFF.")))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("B0M2>Set sequence2...OK. Write =3,available =37.")));
    // Slot 2 is index 1 of the controller's slots.
    const auto slot = Read([&](devsim::Installation& i) { return i.FindController(0, 0, 2)->spec.device.sequences[1]; });
    ASSERT_EQ(slot.entries.size(), 3u);
    EXPECT_EQ(slot.entries[0].key, 25u);
    EXPECT_EQ(slot.entries[2].key, 0xFFFFFFu);
}

// B0M2 answers its query after its time-out, while B0M3's query waits and before B0M3's own
// answer: each line keeps its own result.
TEST_F(TimeDownloadSimTest, ALateControllerEndsNoOtherControllersQuery)
{
    // B0M2 answers its query 1500 ms late, past the 1000 ms time-out, while B0M3 answers at 600
    // ms, within it. The true argument adds B0M3 to the scenario.
    g_comTimeout = 1000;
    StartSimulator(R"({"command": "0x13", "device": "0x0002", "mode": "late", "delayMs": 1500},
                      {"command": "0x13", "device": "0x0003", "mode": "late", "delayMs": 600})",
                   true);
    for (const char* id : {"B0M2", "B0M3"}) {
        const QString ctrId = QString::fromLatin1(id);
        // mid(3) of "B0M2" is "2", the master number.
        const int master = ctrId.mid(3).toInt();
        Exec(QStringLiteral("INSERT INTO MachineTab (BusId, MasterId, SlaveId, CtrId, CtrlName, CtrlTree) VALUES "
                            "(0, ?, 255, ?, 'Seq', 2)"),
             {master, ctrId});
        Exec(QStringLiteral("INSERT INTO SequenceCtrlTab (CtrId, BusId, MasterId, S1Set, S2Set, S3Set, S4Set) VALUES "
                            "(?, 0, ?, 'S4', 'S1', 'S0', 'S0')"),
             {ctrId, master});
    }
    sequences_ = std::make_unique<CSquCtrlView>();
    sequences_->OnInitialUpdate();
    Open(QStringLiteral("S1"));
    dialog_->tree->setCurrentItem(dialog_->rootItem->child(0));
    ASSERT_EQ(dialog_->list->GetItemCount(), 2);
    Press(dialog_->checkButton);
    // Only the check lines are kept. B0M2 times out, while B0M3 still ends with OK and shows its
    // own maximum in row 1.
    const QStringList lines = LinesWith(QStringLiteral(">Check sequence 2..."));
    ASSERT_EQ(lines.size(), 2) << Lines().join('\n').toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("B0M2>Check sequence 2...Timeout."))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("B0M3>Check sequence 2...OK. The maximum =40，available =40,State = OFF.")))
        << lines[1].toStdString();
    EXPECT_EQ(dialog_->list->GetItemText(1, TD_MAXIMUM), QStringLiteral("40"));
}

TEST_F(TimeDownloadSimTest, SilentAndRefusingDevicesGetTheirMonthsAsTheRulesSay)
{
    struct Case {
        const char* name;
        std::string faults;
        // Month lines of B0, in order (the month number sent); the first `refused` of them end
        // in the failure text, the others in `ending`.
        std::vector<int> months;
        int refused;
        const char* ending;
    };
    const Case cases[] = {
        {"silent", R"({"command": "0x14", "device": "0x007E", "mode": "silent"})",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 0, "...Timeout."},
        {"refused once", R"({"command": "0x14", "device": "0x007E", "mode": "refuse", "count": 1})",
         {1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 1, "...OK."},
        {"refused twice", R"({"command": "0x14", "device": "0x007E", "mode": "refuse", "count": 2})", {1, 1}, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // From the second case on, the previous case's dialog, simulator and port are dropped
        // before a fresh simulator starts with the new faults.
        if (sim_) {
            dialog_.reset();
            sim_->Stop();
            ClosePort();
        }
        StartSimulator(c.faults);
        Open(QStringLiteral("TimingControl"));
        // With neither the clock nor the state sent, only the month lines remain.
        dialog_->clockBox->setChecked(false);
        dialog_->stateBox->setChecked(false);
        Press(dialog_->sendButton);
        std::vector<int> months;
        for (const QString& line : LinesWith(QStringLiteral("B0>Set the timer control"))) {
            // The month number follows "control" and ends at the first dot, so "B0>Set the timer
            // control3...OK." gives 3.
            const int at = line.indexOf(QStringLiteral("control")) + 7;
            const bool refused = static_cast<int>(months.size()) < c.refused;
            months.push_back(line.mid(at).section(QLatin1Char('.'), 0, 0).toInt());
            EXPECT_TRUE(line.endsWith(refused ? QStringLiteral("...Falise.") : QString::fromLatin1(c.ending)))
                << line.toStdString();
        }
        // Refused once, month 1 is sent again and the other months follow. Refused twice, the
        // sending stops after the second month 1 line.
        EXPECT_EQ(months, c.months);
        // The other bus controller is not held up.
        EXPECT_EQ(LinesWith(QStringLiteral("B1>Set the timer control")).size(), 12);
        platform::TakeShownMessageBoxes();
    }
}

TEST_F(TimeDownloadSimTest, AQueryWithoutItsOwnAnswerTimesOutAndLeavesNoMaximum)
{
    struct Case {
        const char* name;
        std::string faults;
        bool timeoutLine;  // else the device's own short answer ends the line as a failure
    };
    const Case cases[] = {
        {"silent", R"({"command": "0x13", "device": "0x007E", "mode": "silent"})", true},
        {"another controller", R"({"command": "0x13", "device": "0x007E", "mode": "wrongSource", "source": "0x0002"})", true},
        {"one byte short", R"({"command": "0x13", "device": "0x007E", "mode": "wrongLength", "length": 3})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (sim_) {
            dialog_.reset();
            sim_->Stop();
            ClosePort();
        }
        StartSimulator(c.faults);
        Open(QStringLiteral("T1"));
        // Row 1 is unchecked, so only bus 0 is queried.
        dialog_->list->SetCheckbox(1, TD_ID, 0);
        Press(dialog_->checkButton);
        // No maximum is entered, whether the query times out or fails.
        EXPECT_EQ(dialog_->list->GetItemText(0, TD_MAXIMUM), QString());
        const QStringList lines = LinesWith(QStringLiteral("B0>Check Timing 1..."));
        ASSERT_EQ(lines.size(), 1);
        EXPECT_FALSE(lines[0].contains(QStringLiteral("OK."))) << lines[0].toStdString();
        if (c.timeoutLine) {
            EXPECT_TRUE(lines[0].endsWith(QStringLiteral("Timeout."))) << lines[0].toStdString();
            // A time-out also paints the maximum cell in the failure colour.
            EXPECT_EQ(dialog_->list->CellData(0, TD_MAXIMUM)->backColour, g_failColour);
        } else {
            EXPECT_TRUE(lines[0].endsWith(QStringLiteral("...Falise."))) << lines[0].toStdString();
        }
    }
}
