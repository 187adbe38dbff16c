// The properties pane: the resource list of the selected device, the context menu's enabling,
// the output commands and their replies, and the resource settings sheet with stand-in pages.
#include "PaneFixture.h"

#include "link/Purposes.h"
#include "link/core/Commands.h"
#include "platform/Language.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

namespace {

// ---------------------------------------------------------------- the list

struct FillCase {
    // Used as the instance's test-name suffix by the name generator at the end of the
    // instantiation.
    const char* name;
    DeviceTarget target;
    // Passed to AddDevice with the target; the cases compare what one type value lists across
    // different targets and counts.
    std::uint8_t type;
    // False leaves the type table without a row for this type, and the NoTypeTableRow case then
    // expects an empty list.
    bool typeRow;
    // The device's own resource count given to AddDevice; nullopt passes none.
    std::optional<int> ctrlResource;
    std::vector<QString> rids;  // column 1, in order
};

class PaneFill : public PaneTest, public ::testing::WithParamInterface<FillCase> {};

// Half-open range: Rids(0, 3) gives R0, R1, R2.
std::vector<QString> Rids(int from, int to)
{
    std::vector<QString> out;
    for (int n = from; n < to; ++n)
        out.push_back(QStringLiteral("R%1").arg(n));
    return out;
}

TEST_P(PaneFill, ListsTheResourcesTheTypeAndTheDeviceDefine)
{
    // Besides the rids in column 1, the fill must set the device path and the sheet target, and
    // must show no message box.
    const FillCase& c = GetParam();
    AddDevice(c.target, c.type, c.typeRow, c.ctrlResource);
    Select(c.target);
    EXPECT_EQ(Column(1), c.rids);
    EXPECT_EQ(pane->devicePath, selection.path);
    EXPECT_EQ(pane->sheetTarget.bus, c.target.bus);
    EXPECT_EQ(pane->sheetTarget.master, c.target.master);
    // The sheet target keeps the target's slave number in its address field.
    EXPECT_EQ(pane->sheetTarget.address, c.target.slave);
    for (int r = 0; r < static_cast<int>(c.rids.size()); ++r)
        EXPECT_EQ(pane->resourceList->GetItemText(r, 0), selection.path + c.rids[static_cast<size_t>(r)]);
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());
}

// The three 0x08 cases show the rule for the device's own count: 2 limits the list to R0..R1,
// while 0 and 5 both give the type's four rows, so the smaller count wins and zero falls back to
// the type.
INSTANTIATE_TEST_SUITE_P(
    Devices, PaneFill,
    ::testing::Values(
        FillCase{"NoTypeTableRow", MasterTarget(0, 1), 0xA2, false, std::nullopt, {}},
        FillCase{"EmptyDescriptorInTheMiddle", MasterTarget(0, 1), 0xA2, true, std::nullopt, {"R0", "R1", "R3"}},
        FillCase{"DaliTypeOfTwentyListsSixteen", SlaveTarget(0, 1, 4), 0x06, true, std::nullopt, Rids(0, 16)},
        FillCase{"ControllerAtMostThirtyTwo", MasterTarget(0, 2), 0xA1, true, std::nullopt, Rids(0, 32)},
        FillCase{"DeviceResourceCountBelowTheType", SlaveTarget(0, 1, 5), 0x08, true, 2, Rids(0, 2)},
        FillCase{"DeviceResourceCountZero", SlaveTarget(0, 1, 6), 0x08, true, 0, Rids(0, 4)},
        FillCase{"DeviceResourceCountAboveTheType", SlaveTarget(0, 1, 7), 0x08, true, 5, Rids(0, 4)},
        FillCase{"BusController", BusTarget(1), 0xA0, true, std::nullopt, {"R0"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PaneTest, TheRootEmptiesTheList)
{
    AddDevice(MasterTarget(0, 1), 0xA2);
    Select(MasterTarget(0, 1));
    // Three rows, matching the EmptyDescriptorInTheMiddle case for the same type and target.
    ASSERT_EQ(pane->resourceList->GetItemCount(), 3);
    pane->UpdateTitle(QStringLiteral("Devices"));
    SelectRoot();
    EXPECT_EQ(pane->resourceList->GetItemCount(), 0);
    // The caption is "Resources -" followed by the title given to UpdateTitle, and it survives the
    // root selection.
    EXPECT_EQ(pane->GetCaption(), QStringLiteral("Resources -Devices"));
}

TEST_F(PaneTest, NamesColumnsAndTheListedFlags)
{
    const DeviceTarget t = MasterTarget(0, 1);
    AddDevice(t, 0xA2);
    // An empty R1Name and a named R3 are set here; R0Name is left NULL to show the third naming
    // rule.
    ASSERT_TRUE(g_connection.Execute(QStringLiteral("UPDATE Tab_A1 SET R1Name=?, R3Name=? WHERE CtrId='B0M1'"),
                                     {QString(), QStringLiteral("Hall")}));
    // The resource states of master 1 on bus 0; flags are set before Select to show that the fill
    // clears them for rows it does not list.
    ResourceState* r = g_deviceModel.buses[0].masters[1].resources;
    r[2].flags = FLAG_PRESENT;   // not in the catalogue: cleared
    r[20].flags = FLAG_PRESENT;  // beyond the type's count but within the controller's 32: cleared
    Select(t);
    // R0Name NULL: the Resource text; R1Name empty: stays empty; R3Name: the name.
    EXPECT_EQ(Column(2), (std::vector<QString>{"RELAY1", "", "Hall"}));
    EXPECT_EQ(Column(3), (std::vector<QString>{"DO", "DO", "DO"}));
    EXPECT_EQ(Column(4), (std::vector<QString>{"DO_RELAY", "DO_RELAY", "DO_RELAY"}));
    EXPECT_EQ(Column(5), (std::vector<QString>{"RELAY1", "RELAY2", "RELAY4"}));
    EXPECT_EQ(pane->resourceList->GetItemText(0, 7), QStringLiteral("1"));
    EXPECT_EQ(pane->resourceList->GetItemText(0, 9), QStringLiteral("LINEAR"));
    std::vector<int> flags;
    for (int n = 0; n < 32; ++n)
        if (r[n].flags & FLAG_PRESENT)
            flags.push_back(n);
    // Only the listed rows 0, 1 and 3 keep FLAG_PRESENT after the fill; index 32 is checked too,
    // just past the 32 covered by the loop.
    EXPECT_EQ(flags, (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(r[32].flags & FLAG_PRESENT, 0);
}

// ---------------------------------------------------------------- the menu

TEST(ResourceMenu, EnablingPerIoTypeAndRights)
{
    struct Case {
        const char* io;
        const char* type;
        bool output;
    };
    // AO_CONTROL shares the AO io of AO_DALI_GROUP but gets no output commands, so the type, not
    // only the io, decides.
    const Case cases[] = {{"AO", "AO_DALI_GROUP", true}, {"DO", "DO_RELAY", true}, {"AI", "AI_0-10V", false},
                          {"DI", "DI_KEY", false},       {"COM", "COM_WIFI", false}, {"AO", "AO_CONTROL", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Rights 0 enable the two administrator items and rights 1 disable them; the output flag
        // is the same for both.
        for (std::uint8_t rights : {0, 1}) {
            const ResourceMenuState s = ResourceMenuStateFor(rights, true, c.io, c.type);
            EXPECT_EQ(s.output, c.output);
            EXPECT_EQ(s.edit, rights == 0);
            EXPECT_EQ(s.settingResource, rights == 0);
        }
    }
    // Without an anchor row Setting Resource keeps its state.
    EXPECT_TRUE(ResourceMenuStateFor(1, false, "AO", "AO_DALI_GROUP").settingResource);
}

TEST_F(PaneTest, OperatorsGetTheOutputCommandsOnly)
{
    AddDevice(MasterTarget(0, 3), 0xA1);
    Select(MasterTarget(0, 3));
    Anchor(3);
    // Rights 1 set after the anchor, so only the menu is built under operator rights.
    Login().userRights = 1;
    std::unique_ptr<QMenu> menu(pane->MakeContextMenu());
    ASSERT_TRUE(menu);
    // Menu actions are found by the object name "resourceCommand" followed by the command id.
    auto enabled = [&](int id) { return menu->findChild<QAction*>(QStringLiteral("resourceCommand%1").arg(id))->isEnabled(); };
    EXPECT_FALSE(enabled(32845));
    EXPECT_FALSE(enabled(32844));
    for (int id : {32917, 33117, 32918, 32914})
        EXPECT_TRUE(enabled(id));

    // Called directly, the two administrator commands refuse.
    int edits = 0;
    // Counting the edit calls proves that the refusals stop before any dialog runs.
    shell.resourceEdit = [&](const QString&, int) { return ++edits; };
    pane->OnEdit();
    pane->OnSettingResource();
    EXPECT_EQ(edits, 0);
    const auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& b : boxes) {
        EXPECT_EQ(b.text, QStringLiteral("No operation privileges, please to administrator login."));
        EXPECT_EQ(b.caption, QStringLiteral("Warning"));
        EXPECT_EQ(b.icon, platform::MbIcon::Warning);
    }
    // The output commands still send under operator rights.
    pane->OnOff();
    EXPECT_EQ(link.Sent().size(), 1u);
}

TEST_F(PaneTest, EditRunsTheNameDialogAndRefills)
{
    AddDevice(MasterTarget(0, 3), 0xA2);
    Select(MasterTarget(0, 3));
    Anchor(0);
    std::vector<std::pair<QString, int>> calls;
    shell.resourceEdit = [&](const QString& text, int purpose) {
        calls.emplace_back(text, purpose);
        g_connection.Execute(QStringLiteral("UPDATE Tab_A1 SET R0Name='Renamed' WHERE CtrId='B0M3'"));
        // Renaming R0 in the database shows that the list is read again after the dialog.
        return 0;  // whatever it returns, the list is filled again
    };
    pane->OnEdit();
    ASSERT_EQ(calls.size(), 1u);
    // The dialog gets the pane's class name and the purpose 158.
    EXPECT_EQ(calls[0], std::make_pair(QStringLiteral("CPropertiesWnd"), 158));
    EXPECT_EQ(pane->resourceList->GetItemText(0, 2), QStringLiteral("Renamed"));
}

// ---------------------------------------------------------------- output commands

TEST_F(PaneTest, OffOnAControllersOwnOutput)
{
    AddDevice(MasterTarget(0, 3), 0xA1);
    Select(MasterTarget(0, 3));
    Anchor(5);
    // The answer is queued and only delivered by Flush below.
    link.Answer(CMD_OUTPUT_CONTROL, {'Y'});
    pane->OnOff();
    const auto sent = link.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bus, 0);
    EXPECT_EQ(sent[0].destination, 0x0003u);
    EXPECT_EQ(sent[0].source, 0x3F70u);
    EXPECT_EQ(sent[0].command, CMD_OUTPUT_CONTROL);
    EXPECT_EQ(sent[0].requestKind, 22);
    EXPECT_EQ(sent[0].purpose, PURPOSE_PROPERTIES_PANE);
    EXPECT_EQ(sent[0].timeoutMs, 500);
    // Read against the level and scene tests, the first byte is 255 for a controller's own output
    // and the slave number otherwise, the second byte is the resource, and the fifth is the level,
    // 0 for off.
    EXPECT_EQ(sent[0].data, (std::vector<std::uint8_t>{255, 5, 255, 0, 0, 0}));
    EXPECT_EQ(sent[0].log, "B0M3R5> Setting output 0 ...");
    // The output list has the level before any reply.
    EXPECT_EQ(pushed, (std::vector<PushedValue>{{0, 3, 255, 5, 0}}));
    EXPECT_TRUE(output.empty());
    Flush();
    ASSERT_EQ(output.size(), 1u);
    // A 'Y' reply adds the "OK." line.
    EXPECT_EQ(output[0].line, QStringLiteral("OK."));
    EXPECT_EQ(output[0].newLine, 0);
    EXPECT_EQ(output[0].text, 0);
    EXPECT_EQ(output[0].back, 1);
}

TEST_F(PaneTest, LevelsAndTheirLogTexts)
{
    AddDevice(SlaveTarget(0, 0, 0), 0x06);
    Select(SlaveTarget(0, 0, 0));
    Anchor(0);
    pane->OnRecallMinLevel();
    pane->OnRecallMaxLevel();
    const auto sent = link.Sent();
    ASSERT_EQ(sent.size(), 2u);
    // Recall min sends level 1 and recall max sends 254, each with the slave number 0 in the first
    // byte.
    EXPECT_EQ(sent[0].data, (std::vector<std::uint8_t>{0, 0, 255, 0, 1, 0}));
    EXPECT_EQ(sent[1].data, (std::vector<std::uint8_t>{0, 0, 255, 0, 254, 0}));
    EXPECT_EQ(sent[1].log, "B0M0A0R0> Setting output 254 ...");
    EXPECT_EQ(pushed, (std::vector<PushedValue>{{0, 0, 0, 0, 1}, {0, 0, 0, 0, 254}}));
}

TEST_F(PaneTest, MaxOnABusControllerAwaitsNoReply)
{
    AddDevice(BusTarget(0), 0xA0);
    Select(BusTarget(0));
    Anchor(0);
    pane->OnRecallMaxLevel();
    const auto sent = link.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].destination, 0x007Eu);
    // With timeout 0 no reply is awaited, so "Send OK." goes into the log at once and Expire finds
    // nothing to time out.
    EXPECT_EQ(sent[0].timeoutMs, 0);
    EXPECT_EQ(sent[0].log, "B0R0> Setting output 254 ... Send OK.");
    EXPECT_EQ(link.Expire(), 0);
    // Even an answer from the bus controller is not taken: none was awaited.
    EXPECT_TRUE(link.Deliver(PURPOSE_PROPERTIES_PANE, CMD_OUTPUT_CONTROL, {'Y'}, 0x007E));
    Flush();
    EXPECT_TRUE(output.empty());
}

TEST_F(PaneTest, GotoScene)
{
    AddDevice(SlaveTarget(0, 1, 2), 0x06);
    Select(SlaveTarget(0, 1, 2));
    std::vector<std::pair<QString, int>> asked;
    QString answer = QStringLiteral("10");
    shell.scenePicker = [&](const QString& title, int purpose) {
        asked.emplace_back(title, purpose);
        return answer;
    };
    // Without an anchor row nothing is sent.
    pane->OnGotoScene();
    // With no anchor row nothing is sent, but the picker was still asked: the two calls below
    // leave two entries in asked.
    EXPECT_TRUE(link.Sent().empty());
    Anchor(4);
    pane->OnGotoScene();
    ASSERT_EQ(link.Sent().size(), 1u);
    // The answer "10" becomes the fifth byte; the third byte is 1 here, where the level commands
    // put 255.
    EXPECT_EQ(link.Sent()[0].data, (std::vector<std::uint8_t>{2, 4, 1, 0, 10, 0}));
    EXPECT_EQ(link.Sent()[0].log, "B0M1A2R4> Goto sence10 ... ");
    EXPECT_EQ(link.Sent()[0].requestKind, 22);
    // A scene recall pushes no level to the output list.
    EXPECT_TRUE(pushed.empty());
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1], std::make_pair(QStringLiteral("Goto sence"), 32914));
    // Cancelled in the picker: nothing.
    answer.clear();
    pane->OnGotoScene();
    EXPECT_EQ(link.Sent().size(), 1u);
    // Until the picker is there the call site answers empty.
    shell.scenePicker = nullptr;
    pane->OnGotoScene();
    EXPECT_EQ(link.Sent().size(), 1u);
}

TEST_F(PaneTest, GotoSceneAboveMasterThirtyOne)
{
    AddDevice(BusTarget(2), 0xA0);
    Select(BusTarget(2));
    Anchor(0);
    shell.scenePicker = [](const QString&, int) { return QStringLiteral("3"); };
    pane->OnGotoScene();
    ASSERT_EQ(link.Sent().size(), 1u);
    // A bus controller target awaits no reply for a scene either, so the log ends with "Send OK."
    // at once.
    EXPECT_EQ(link.Sent()[0].timeoutMs, 0);
    EXPECT_EQ(link.Sent()[0].log, "B2R0> Goto sence 3 ... Send OK.");
}

TEST_F(PaneTest, RepliesOnlyFromTheDeviceAsked)
{
    AddDevice(MasterTarget(1, 3), 0xA1);
    Select(MasterTarget(1, 3));
    Anchor(3);
    pane->OnOff();
    // Another controller's reply: nothing appended.
    EXPECT_TRUE(link.Deliver(PURPOSE_PROPERTIES_PANE, CMD_OUTPUT_CONTROL, {'Y'}, 0x0104));
    EXPECT_TRUE(output.empty());
    // A refusal, an empty reply and another command from the device asked: "Failure.".
    EXPECT_TRUE(link.Deliver(PURPOSE_PROPERTIES_PANE, CMD_OUTPUT_CONTROL, {'N'}, 0x0103));
    EXPECT_TRUE(link.Deliver(PURPOSE_PROPERTIES_PANE, CMD_OUTPUT_CONTROL, {}, 0x0103));
    EXPECT_TRUE(link.Deliver(PURPOSE_PROPERTIES_PANE, CMD_READ_VERSION, {'Y'}, 0x0103));
    // Each of the three replies from the device asked adds a line: anything but a 'Y' answer to
    // the output command counts as a failure.
    ASSERT_EQ(output.size(), 3u);
    for (const OutputLine& l : output) {
        EXPECT_EQ(l.line, QStringLiteral("Failure."));
        EXPECT_EQ(l.back, 12);
    }
}

// ---------------------------------------------------------------- the settings sheet

TEST(ResourceSheetPages, PageSetPerType)
{
    struct Case {
        const char* type;
        const char* resourceText;
        std::uint8_t group;
        std::vector<int> pages;
    };
    // The group number is the digits after DALI_GROUP for the lighting, group and colour types,
    // and 16 otherwise. Page 342 appears only for lighting and group types with a group below 16,
    // so DALI_GROUP2 on the colour type still gets only 105 and 106.
    const Case cases[] = {
        {"AO_DALI_LIGHTING", "DALI_GROUP3", 3, {105, 106, 342}},
        {"AO_DALI_GROUP", "DALI_GROUP15", 15, {105, 106, 342}},
        {"AO_DALI_LIGHTING", "LIGHT", 16, {105}},
        {"AO_DALI_GROUP", "DALI_BROADCAST", 16, {105}},
        {"AO_DALI_COLOUR", "COLOUR", 16, {105, 106}},
        {"AO_DALI_COLOUR", "DALI_GROUP2", 2, {105, 106}},
        {"DI_DALI_KEY", "KEY", 16, {495}},
        {"AI_DALI_SENSOR", "SENSOR", 16, {497, 415}},
        {"AI_0-10V", "AI1", 16, {107}},
        {"AI_4-20MA", "AI3", 16, {107}},
        {"DI_AI_0-10V", "AI1", 16, {107}},
        {"DI_VOLTAGE", "V1", 16, {1487}},
        {"COM_WIFI", "WIFI", 16, {589}},
        {"DI_DALI_PIR", "PIR", 16, {590, 415}},
        {"COM_MASTER_RS485", "RS485_MASTER", 16, {591, 592}},
        {"COM_SLAVE_RS485", "RS485_SLAVE", 16, {592}},
        {"AO_CONTROL", "SEQUENCE", 16, {}},
        {"ao_dali_group", "DALI_GROUP1", 16, {}},  // compared exactly
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.resourceText);
        const std::uint8_t group = ResourceGroupNumber(c.type, c.resourceText);
        EXPECT_EQ(group, c.group);
        EXPECT_EQ(ResourcePagesForType(c.type, group), c.pages);
    }
}

// The purposes of the sheet's pages in tab order.
std::vector<int> SheetPurposes(CPropertySheet& sheet, CPropertiesWnd& pane)
{
    // Each page is mapped back to the purpose the pane registered it under, in tab order.
    std::vector<int> out;
    for (int i = 0; i < sheet.PageCount(); ++i)
        out.push_back(pane.OpenPagePurpose(sheet.Page(i)));
    return out;
}

TEST_F(PaneTest, SheetWithGroupPagesRoutesOnlyToShownPages)
{
    // AddRow returns the row index of the new line, used as the anchor.
    const int row = AddRow(QStringLiteral("B0M1R4"), 4, QStringLiteral("Hall"), QStringLiteral("AO"),
                           QStringLiteral("AO_DALI_LIGHTING"), QStringLiteral("DALI_GROUP3"));
    Anchor(row);
    // The 106 page tells whether its pointer is already gone when it is told the sheet closes.
    std::vector<bool> closingSawNull;
    ResourcePageKind dt8;
    dt8.make = [](CPropertiesWnd&) -> CPropertyPage* { return new CStandInPage(106); };
    dt8.reply = [](CPropertyPage* p, ReplyRecord*) { ++static_cast<CStandInPage*>(p)->replyCount; };
    dt8.timeout = [](CPropertyPage* p) { ++static_cast<CStandInPage*>(p)->timeoutCount; };
    // Records whether every open-page pointer is already cleared when closing runs, and whether
    // the page was initialised exactly once.
    dt8.closing = [&](CPropertyPage* p) {
        closingSawNull.push_back(pane->openPages.AllNull() && static_cast<CStandInPage*>(p)->initCount == 1);
    };
    RegisterResourcePage(106, dt8);

    bool ran = false;
    shell.runSheet = [&](CPropertySheet& sheet) {
        ran = true;
        EXPECT_EQ(pane->openPages.sheet, &sheet);
        EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Resource Parameters - Hall - B0M1R4"));
        // The sheet has no parent widget.
        EXPECT_EQ(sheet.parent(), nullptr);
        EXPECT_EQ(SheetPurposes(sheet, *pane), (std::vector<int>{105, 106, 342}));
        EXPECT_EQ(pane->sheetTarget.groupNumber, 3);
        EXPECT_EQ(pane->sheetTarget.resource, 4);
        EXPECT_EQ(pane->sheetTarget.resourceType, QStringLiteral("AO_DALI_LIGHTING"));
        EXPECT_EQ(pane->openPages.input107, nullptr);
        auto* p105 = static_cast<CStandInPage*>(pane->openPages.dt8Scene105);
        auto* p106 = static_cast<CStandInPage*>(pane->openPages.dt8106);
        auto* p342 = static_cast<CStandInPage*>(pane->openPages.group342);
        // Set, but not initialised: nothing reaches a page yet.
        EXPECT_FALSE(link.Deliver(105, 3, {'Y'}));
        sheet.show();
        // Showing the sheet initialises only its first tab.
        EXPECT_EQ(p105->initCount, 1);
        EXPECT_EQ(p106->initCount, 0);
        EXPECT_TRUE(link.Deliver(105, 3, {'Y'}));
        EXPECT_FALSE(link.Deliver(106, 3, {'Y'}));
        // Kind 107 has no page in this sheet, so its replies go nowhere.
        EXPECT_FALSE(link.Deliver(107, 3, {'Y'}));  // a kind not in this sheet
        // Time-outs: the shown page's, not yet the others'.
        for (int p : {105, 106, 342})
            link.Send(MakeRequest(0, 1, 3, std::vector<std::uint8_t>{1}, p, 100));
        // Three requests time out, but only one reaches a page, the initialised 105; the others
        // are dropped.
        EXPECT_EQ(link.Expire(), 1);
        sheet.Tabs()->setCurrentIndex(1);
        EXPECT_EQ(p106->initCount, 1);
        sheet.Tabs()->setCurrentIndex(2);
        // Coming back to tab 1 does not initialise its page a second time.
        sheet.Tabs()->setCurrentIndex(1);
        EXPECT_EQ(p106->initCount, 1);
        EXPECT_EQ(p342->initCount, 1);
        EXPECT_TRUE(link.Deliver(106, 3, {'Y'}));
        EXPECT_TRUE(link.Deliver(342, 3, {'Y'}));
        for (int p : {105, 106, 342})
            link.Send(MakeRequest(0, 1, 3, std::vector<std::uint8_t>{1}, p, 100));
        // Now all three pages are initialised, so all three time-outs reach a page; 105 ends with
        // two, one from each round.
        EXPECT_EQ(link.Expire(), 3);
        EXPECT_EQ(p105->replyCount, 1);
        EXPECT_EQ(p106->replyCount, 1);
        EXPECT_EQ(p342->replyCount, 1);
        EXPECT_EQ(p105->timeoutCount, 2);
        EXPECT_EQ(p106->timeoutCount, 1);
        EXPECT_EQ(p342->timeoutCount, 1);
        sheet.reject();
        return 0;
    };
    // The sheet runs inside this call; when it returns, every page pointer is cleared and no page
    // purpose is delivered any more.
    pane->OnSettingResource();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(pane->openPages.AllNull());
    // Closing ran once, for the single kind with a closing hook, and it already saw the pointers
    // cleared.
    EXPECT_EQ(closingSawNull, std::vector<bool>{true});
    for (int p : RESOURCE_PAGE_PURPOSES)
        EXPECT_FALSE(link.Deliver(p, 3, {'Y'})) << p;
}

TEST_F(PaneTest, SheetWithoutGroupAndTheTypesWithoutPages)
{
    int runs = 0;
    std::vector<int> purposes;
    shell.runSheet = [&](CPropertySheet& sheet) {
        ++runs;
        purposes = SheetPurposes(sheet, *pane);
        return 1;
    };
    const int light = AddRow(QStringLiteral("B0M1A0R0"), 0, QStringLiteral("L"), QStringLiteral("AO"),
                             QStringLiteral("AO_DALI_LIGHTING"), QStringLiteral("LIGHT"));
    Anchor(light);
    pane->OnSettingResource();
    // LIGHT gives group number 16, so only page 105 is shown.
    EXPECT_EQ(purposes, std::vector<int>{105});
    EXPECT_EQ(pane->sheetTarget.groupNumber, 16);

    const int control = AddRow(QStringLiteral("B0M1R2"), 2, QStringLiteral("Seq"), QStringLiteral("AO"),
                               QStringLiteral("AO_CONTROL"), QStringLiteral("SEQUENCE"));
    Anchor(control);
    pane->OnSettingResource();
    // AO_CONTROL has no pages: the sheet is not run and a single OK-only message box is shown
    // instead.
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(pane->openPages.AllNull());
    const auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("The resources are not parameters can be set."));
    EXPECT_EQ(boxes[0].buttons, platform::MbButtons::Ok);

    // Without an anchor row: no sheet, no message.
    Anchor(-1);
    pane->OnSettingResource();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());
}

TEST_F(PaneTest, ComSheetsAndALateReplyAfterAPirSheet)
{
    struct Case {
        const char* type;
        std::vector<int> purposes;
    };
    const Case cases[] = {{"COM_WIFI", {589}},
                          {"COM_MASTER_RS485", {591, 592}},
                          {"COM_SLAVE_RS485", {592}},
                          {"DI_DALI_PIR", {590, 415}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const int row = AddRow(QStringLiteral("B0R0"), 0, QStringLiteral("X"), QStringLiteral("COM"),
                               QString::fromLatin1(c.type), QStringLiteral("X"));
        Anchor(row);
        shell.runSheet = [&](CPropertySheet& sheet) {
            EXPECT_EQ(SheetPurposes(sheet, *pane), c.purposes);
            sheet.show();
            // The first page is initialised by show, so its reply arrives while the sheet is open.
            EXPECT_TRUE(link.Deliver(c.purposes[0], 3, {'Y'}));
            sheet.accept();
            return 1;
        };
        pane->OnSettingResource();
        EXPECT_TRUE(pane->openPages.AllNull());
        // After the sheet closes, a late reply for the same purpose finds no page.
        EXPECT_FALSE(link.Deliver(c.purposes[0], 3, {'Y'}));
    }
}

TEST_F(PaneTest, DoubleClickOpensTheSheet)
{
    const int row = AddRow(QStringLiteral("B0M1R0"), 0, QStringLiteral("W"), QStringLiteral("COM"),
                           QStringLiteral("COM_WIFI"), QStringLiteral("WIFI"));
    Anchor(row);
    int runs = 0;
    shell.runSheet = [&](CPropertySheet&) { return ++runs; };
    // Double-clicking a row opens the sheet, as the menu command does.
    emit pane->resourceList->doubleClicked(pane->resourceList->model()->index(row, 0));
    EXPECT_EQ(runs, 1);
}

// ---------------------------------------------------------------- the sheet itself

class CountingPage : public CPropertyPage {
public:
    explicit CountingPage(const QString& caption) : CPropertyPage(caption) {}
    // The counters show which sheet events reached the page.
    void OnInitDialog() override { ++inits; }
    void OnOK() override { ++oks; }
    void OnCancel() override { ++cancels; }
    int inits = 0, oks = 0, cancels = 0;
};

TEST(PropertySheet, PagesStartWhenTheirTabIsFirstShown)
{
    // Run once with accept and once with reject; both must reach only the pages that were
    // initialised.
    for (bool ok : {true, false}) {
        CPropertySheet sheet(QStringLiteral("S"));
        auto* a = new CountingPage(QStringLiteral("a"));
        auto* b = new CountingPage(QStringLiteral("b"));
        auto* c = new CountingPage(QStringLiteral("c"));
        for (auto* p : {a, b, c})
            sheet.AddPage(p);
        EXPECT_EQ(a->inits + b->inits + c->inits, 0);
        sheet.show();
        EXPECT_EQ(a->inits, 1);
        EXPECT_EQ(b->inits, 0);
        sheet.Tabs()->setCurrentIndex(2);
        sheet.Tabs()->setCurrentIndex(0);
        EXPECT_EQ(a->inits, 1);
        EXPECT_EQ(c->inits, 1);
        // Tab b was never shown, so it is still not initialised.
        EXPECT_FALSE(b->Initialised());
        // A page renames another page's tab and a button.
        sheet.SetPageCaption(b, QStringLiteral("Parameters"));
        EXPECT_EQ(sheet.Tabs()->tabText(1), QStringLiteral("Parameters"));
        // Apply stays disabled until some page marks itself modified.
        EXPECT_FALSE(sheet.ApplyButton()->isEnabled());
        c->SetModified(true);
        EXPECT_TRUE(sheet.ApplyButton()->isEnabled());
        if (ok)
            sheet.accept();
        else
            sheet.reject();
        EXPECT_EQ(a->oks + a->cancels, 1);
        EXPECT_EQ(c->oks + c->cancels, 1);
        // Page b was never initialised, so it gets neither OK nor Cancel.
        EXPECT_EQ(b->oks + b->cancels, 0);
    }
}

} // namespace

namespace {

// In Chinese: the headings, the menu, the log texts and the messages.
TEST_F(PaneTest, ChineseTexts)
{
    g_chineseUi = 1;
    platform::SetChineseTranslator(true);
    // A new pane is made after the switch, so its headings and menu are built in Chinese.
    pane = std::make_unique<CPropertiesWnd>();
    pane->Create();
    AddDevice(MasterTarget(0, 3), 0xA1);
    Select(MasterTarget(0, 3));
    EXPECT_EQ(pane->resourceList->GetColumnHeading(2), QString::fromUtf8("名称"));
    pane->UpdateTitle(QStringLiteral("B0M3"));
    EXPECT_EQ(pane->GetCaption(), QString::fromUtf8("资源表 -B0M3"));
    Anchor(3);
    std::unique_ptr<QMenu> menu(pane->MakeContextMenu());
    EXPECT_EQ(menu->findChild<QAction*>(QStringLiteral("resourceCommand32844"))->text(), QString::fromUtf8("设置资源参数..."));
    pane->OnRecallMaxLevel();
    EXPECT_EQ(link.Sent().at(0).log, "B0M3R3> 设置输出254 ...");
    Anchor(2);  // AO_DALI_GROUP of the catalogue: R2 is a group here too
    // Operator rights make the settings command refuse, and the refusal shows the Chinese caption
    // and text.
    Login().userRights = 1;
    pane->OnSettingResource();
    const auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QString::fromUtf8("没有操作权限,请以管理员登录."));
    EXPECT_EQ(boxes[0].caption, QString::fromUtf8("提示"));
    // The language is put back so that later tests run in English.
    platform::SetChineseTranslator(false);
    g_chineseUi = 0;
}

} // namespace
