// The gear variables page and the DT8 page through the live link against the simulated
// installation: the Part's cases of Read, Setting and RemoveColourScene as a table (the bytes
// sent, what the list shows, what the variables row keeps, how the Output lines end), and the
// DT8 variables read and written.
#include "link/LiveLinkFixture.h"

#include "app/DbTestSupport.h"
#include "common/controls/XListctrl.h"
#include "support/FakeDaliShell.h"
#include "dali/DialogValue.h"
#include "dali/GearVariablesRow.h"
#include "dali/ProperSlaveDt8Ver.h"
#include "dali/SlaveVerDT8Sence.h"
#include "link/DeviceLink.h"
#include "link/Purposes.h"
#include "link/core/Commands.h"
#include "link/model/DeviceModel.h"
#include "support/FakeLink.h"
#include "tools/devsim/Installation.h"
#include "tools/devsim/Simulator.h"

#include <functional>
#include <memory>
#include <optional>

namespace {

using dali::GearPageContext;
using dali::GearVariableRow;

// Controller 0 (0xA1): gear 5 a colour-temperature lamp, gear 6 an RGBWAF lamp, gear 7 and 9
// plain lamps. Controller 1 (0xB3).
const char* const kScenario = R"({
  "name": "gear variables",
  "paceMs": 2,
  "gateways": [
    {"address": "127.0.0.2", "bus": 0, "deviceType": "0xA0", "version": 12,
     "controllers": [
       {"address": 0, "deviceType": "0xA1", "version": 7,
        "gear": [
          {"shortAddress": 5, "deviceType": 8, "scenes": [255, 255, 255, 100],
           "registers": {"56": 7, "114": "0x0020", "116": 250},
           "dt8Variables": {"128": 153, "130": 370, "300": 65}},
          {"shortAddress": 6, "deviceType": 8,
           "registers": {"112": "0x0041", "114": "0x0080", "116": 10, "118": 20, "120": 30, "122": 200}},
          {"shortAddress": 7, "deviceType": 6},
          {"shortAddress": 9, "deviceType": 6, "scenes": [255, 255, 50]}
        ]},
       {"address": 1, "deviceType": "0xB3", "version": 7}
     ]}
  ]
})";

// One request as the fake link recorded it: command, request kind and data bytes. The defaulted ==
// lets a whole vector of them be compared with a case's expected list in one EXPECT_EQ.
struct Sent {
    int command;
    int kind;
    std::vector<std::uint8_t> data;
    friend bool operator==(const Sent&, const Sent&) = default;
};
// gtest calls this to print a Sent when a check fails. Each byte goes through int so it shows as a
// number rather than as a character.
void PrintTo(const Sent& s, std::ostream* os)
{
    *os << "{cmd " << s.command << " kind " << s.kind << " [";
    for (std::uint8_t b : s.data)
        *os << int(b) << ' ';
    *os << "]}";
}

// A real simulator sits behind the live link. A FakeLink in front of it records each request the
// pages send. The database is made fresh in the test's own program folder.
class GearVariablesSim : public LinkFolderTest {
protected:
    void SetUp() override
    {
        LinkFolderTest::SetUp();
        folder_.MakeDatabase();
        theApp.basePath = folder_.Path();
        ASSERT_EQ(g_connection.Open(folder_.DatabasePath(), dbtest::KEY), db::OpenStatus::Ok);
        // A reply wait of 3000 gives the simulator plenty of time to answer, even on a loaded
        // machine.
        g_comTimeout.store(3000);
        std::string error;
        auto scenario = devsim::ParseScenario(kScenario, &error);
        ASSERT_TRUE(scenario) << error;
        sim_ = std::make_unique<devsim::Simulator>(*scenario);
        ASSERT_TRUE(sim_->Start(0, &error)) << error;
        WriteLoopbackSettings(FreeLoopbackPort(), sim_->Port());
        SetGateway(0, sim_->Port(), "127.0.0.2");
        StartSenderThread();
        // OpenPort returns 1 when the port opens.
        ASSERT_EQ(OpenPort(0), 1);
        // What the pages send is recorded on its way to the live link.
        fake_ = std::make_unique<testlink::FakeLink>();
        // The fake forwards each request to the live link, so requests still reach the simulator
        // after they are recorded.
        fake_->forwardTo = &LiveDeviceLink();
        daliShell_.logOutput = [](int n, int t, int b, const QString& s) {
            LinkShell()->LogOutput(n, t, b, s);
        };
        // The model must agree with kScenario: controller 0 is 0xA1 and controller 1 is 0xB3. Only
        // gears 5 and 6 get dt8Features. The "gear without colour features" case relies on gear 7
        // having none: its Read stops after the level request.
        ResetDeviceModelState();
        g_deviceModel.buses[0].masters[0].deviceType = 0xA1;
        g_deviceModel.buses[0].masters[1].deviceType = 0xB3;
        g_deviceModel.buses[0].masters[0].slaves[5].dt8Features = 0x02;
        g_deviceModel.buses[0].masters[0].slaves[6].dt8Features = 0xE0;
    }
    // The pages go first, before their link registration and the fake they send through. The
    // static dialog hooks are nulled because the case lambdas capture loop variables that no
    // longer exist after the test.
    void TearDown() override
    {
        page105.reset();
        page106.reset();
        registration_.reset();
        fake_.reset();
        CSlaveVerDT8Sence::variableDialog = nullptr;
        ProperSlaveDt8Ver::valueDialog = nullptr;
        ResetDeviceModelState();
        sim_->Stop();
        g_connection.Close();
        LinkFolderTest::TearDown();
    }

    // A short address below 64 gets level 3 and a ctrId with the gear, for example Gear(0, 5)
    // gives "B0M0A5". Otherwise the ctrId names only the controller, for example Gear(0, 255, 5,
    // 2) gives "B0M0" with level 2.
    static GearPageContext Gear(int master, int gear, int resource = 0, int group = 16)
    {
        GearPageContext c;
        c.bus = 0;
        c.master = static_cast<std::uint8_t>(master);
        c.gear = static_cast<std::uint8_t>(gear);
        c.group = static_cast<std::uint8_t>(group);
        c.resource = static_cast<std::uint8_t>(resource);
        c.level = gear < 64 ? 3 : 2;
        c.ctrId = gear < 64 ? "B0M" + std::to_string(master) + "A" + std::to_string(gear) : "B0M" + std::to_string(master);
        return c;
    }
    // Adds the resource to the ctrId, for example "B0M0A5R0", which is the prefix the Output lines
    // carry.
    static QString Id(const GearPageContext& c) { return QString::fromStdString(c.ctrId) + QStringLiteral("R%1").arg(c.resource); }

    template <class Page>
    Page* Open(std::unique_ptr<Page>& page, const GearPageContext& c, int purpose)
    {
        // Assigning to page destroys any page already held there, so each call starts from a
        // freshly loaded page.
        page = std::make_unique<Page>(dali::GearPageSource{c, Id(c), {}});
        page->resize(500, 400);
        page->show();
        Page* p = page.get();
        // Replies and time-outs for this purpose go to the new page. Assigning registration_ drops
        // the previous registration, so only the page opened last is routed.
        registration_ = LiveDeviceLink().RegisterPurpose(
            purpose, [p](ReplyRecord* r) { p->OnDeviceReply(r); }, [p] { p->OnDeviceTimeout(); });
        return p;
    }

    // Runs an action and waits for the page's sequence to end; what was sent.
    std::vector<Sent> Run(dali::CGearListPage* page, const std::function<void()>& action)
    {
        // Clearing both records first means the result and LastLine cover only this action.
        fake_->ClearSent();
        host_.Clear();
        action();
        // If the sequence is still running after 30000, the EXPECT fails but the test goes on to
        // report what was sent.
        EXPECT_TRUE(PumpUntil([page] { return !page->SequenceRunning(); }, 30000));
        // A short extra pump lets Output lines and list updates posted after the sequence ends
        // arrive before the checks.
        Pump(20);
        std::vector<Sent> sent;
        for (const testlink::SentRequest& r : fake_->Sent())
            sent.push_back({r.command, r.requestKind, r.data});
        return sent;
    }
    // Returns an empty string when nothing was logged, so endsWith checks simply fail.
    QString LastLine() const { return host_.Output().empty() ? QString() : host_.Output().back().text; }
    std::vector<QString> Lines() const
    {
        std::vector<QString> out;
        for (const LoggedLine& l : host_.Output())
            out.push_back(l.text);
        return out;
    }
    // Reads one column of the ResVer_DALI_BALLAST row for this ctrId and resource. A NULL column
    // comes back as nullopt, which is how the row test sees a cleared column.
    static std::optional<long long> Column(const GearPageContext& c, const char* column)
    {
        return dali::GearVariable(QString::fromStdString(c.ctrId), c.resource, QString::fromLatin1(column));
    }

    dbtest::ProgramFolder folder_;
    settings::ScopedSettingsReset savedSettings_;
    std::unique_ptr<devsim::Simulator> sim_;
    std::unique_ptr<testlink::FakeLink> fake_;
    std::unique_ptr<CSlaveVerDT8Sence> page105;
    std::unique_ptr<ProperSlaveDt8Ver> page106;
    // Holds one purpose routing at a time; Open replaces it.
    LinkRegistration registration_;
    testshell::FakeDaliShell daliShell_;
};

using Col = std::pair<const char*, std::optional<long long>>;

// One row of the table. "row" is the selected line of the page's list. group defaults to 16 for a
// single gear; a group resource uses 255 as gear with its own group.
struct PageCase {
    const char* name;
    int master, gear, resource, group;
    int row;
    // DoubleClick checks only the message box; it sends nothing and stores nothing.
    enum Action { Read, Setting, Remove, DoubleClick } action;
    GearVariableRow entered;                 // Setting: what the dialog leaves
    // Installed on the simulator before the action. Faults are cleared at the start of every case.
    std::function<void(devsim::Simulator&)> fault;
    std::vector<Sent> sent;
    std::vector<Col> columns;                // afterwards (nullopt: NULL)
    const char* value;                       // column 2 afterwards (nullptr: not checked)
    const char* colour;                      // column 4 afterwards (nullptr: not checked)
    const char* lastLineEnd;                 // nullptr: not checked
};

TEST_F(GearVariablesSim, ReadSettingAndRemoveAsThePartHasThem)
{
    // The values the stubbed dialog hands back for Setting. For example, maxLevel makes the Max
    // Level cases write 200 and show "200" in the list.
    const GearVariableRow none{};
    GearVariableRow maxLevel{};
    maxLevel.level = 200;
    GearVariableRow plainScene{};
    plainScene.level = 120;
    // In the first case the request names gear 5 and register 56, which kScenario sets to 7, so
    // FadeRate becomes 7. The Scene0Colour number packs R, G, B and W low to high: 10 + 5120 +
    // 1966080 + 3355443200 = 3357414410. That is above the signed 32-bit range, so 2^32 is taken
    // off, giving -937552886. On 0xB3 nothing is sent and MaxLevel stays NULL, though the list
    // still shows 200. In the refused case the second write never goes out, so Scene2 is not
    // stored.
    const PageCase cases[] = {
        {"Fade Rate on gear 5", 0, 5, 0, 16, 21, PageCase::Read, none, {},
         {{3, 12, {5, 56, 0, 1}}}, {{"FadeRate", 7}}, "7", "", "B0M0A5R0>Read resource variables Fade Rate... 7 ...OK."},
        {"Scene 3 of a colour-temperature lamp", 0, 5, 0, 16, 3, PageCase::Read, none, {},
         {{3, 12, {5, 18, 0, 1}}, {3, 114, {5, 114, 0, 1}}, {3, 116, {5, 116, 0, 1}}},
         {{"Scene3", 100}, {"Scene3Type", 32}, {"Scene3Colour", 250}}, "100", "TC,250(4000K)",
         ">Read colour level Scene 3... TC,250(4000K) ...OK."},
        {"a scene not in the gear", 0, 5, 0, 16, 4, PageCase::Read, none, {},
         {{3, 12, {5, 20, 0, 1}}, {3, 114, {5, 114, 0, 1}}, {3, 116, {5, 116, 0, 1}}},
         {{"Scene4", 255}}, "MASK", nullptr, nullptr},
        {"RGBWAF colour of scene 0", 0, 6, 0, 16, 0, PageCase::Read, none, {},
         {{3, 12, {6, 12, 0, 1}}, {3, 114, {6, 114, 0, 1}}, {3, 116, {6, 112, 0, 6}}},
         {{"Scene0", 255}, {"Scene0Type", 0x41 * 256 + 0x80}, {"Scene0Colour", 10 + 20 * 256 + 30 * 65536 + (200ll << 24) - (1ll << 32)}},
         "MASK", "RGBWAF,R:10,G:20,B:30,W:200,Control:65", "RGBWAF,R:10,G:20,B:30,W:200,Control:65 ...OK."},
        {"a gear without colour features stops after the level", 0, 7, 0, 16, 3, PageCase::Read, none, {},
         {{3, 12, {7, 18, 0, 1}}}, {{"Scene3", 255}, {"Scene3Type", std::nullopt}}, "MASK", "", nullptr},
        {"Max Level of a group resource on 0xA1", 0, 255, 5, 2, 18, PageCase::Setting, maxLevel, {},
         {{6, 112, {66, 46, 0, 200}}}, {{"MaxLevel", 200}}, "200", nullptr, ">Setting resource variables value Max Level =200...  ...OK."},
        {"Max Level of a group resource on 0xB3", 1, 255, 5, 2, 18, PageCase::Setting, maxLevel, {},
         {}, {{"MaxLevel", std::nullopt}}, "200", nullptr, nullptr},
        {"a scene without colour on gear 7", 0, 7, 0, 16, 2, PageCase::Setting, plainScene, {},
         {{16, 112, {7, 128, 0, 1, 2, 0x00, 0xE2}}, {6, 112, {7, 16, 0, 120}}},
         {{"Scene2", 120}, {"Scene2Type", std::nullopt}, {"Scene2Colour", std::nullopt}}, "120", "MASK",
         ">Setting resource variables value Scene 2 =120...  ...OK."},
        {"a refused colour write", 0, 7, 0, 16, 2, PageCase::Setting, plainScene,
         [](devsim::Simulator& s) {
             // Makes the simulator refuse register writes, so the first request of the scene
             // Setting fails and the sequence ends with "Failure.".
             devsim::FaultSpec f;
             f.command = CMD_WRITE_GEAR_REGISTERS;
             f.mode = devsim::FaultMode::Refuse;
             s.AddFault(f);
         },
         {{16, 112, {7, 128, 0, 1, 2, 0x00, 0xE2}}}, {{"Scene2", std::nullopt}}, "120", "MASK", "Failure."},
        {"RemoveColourScene on Scene 2 of gear 9", 0, 9, 0, 16, 2, PageCase::Remove, none, {},
         {{6, 12, {9, 16, 1, 0}}}, {{"Scene2", 50}, {"Scene2Type", std::nullopt}, {"Scene2Colour", std::nullopt}},
         nullptr, nullptr, ">Remove resource Scene 2 ...  ...OK."},
        {"a double-click on a group resource", 0, 255, 5, 2, 3, PageCase::DoubleClick, none, {}, {}, {}, nullptr, nullptr, nullptr},
    };
    // SCOPED_TRACE tags every failure with the case name.
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        sim_->ClearFaults();
        if (c.fault)
            c.fault(*sim_);
        const GearPageContext context = Gear(c.master, c.gear, c.resource, c.group);
        ASSERT_TRUE(dali::EnsureGearRow({0, context.master, context.gear, context.resource, QString::fromStdString(context.ctrId), context.level}));
        // Every case starts with an empty table, and expected nullopt columns rely on that. A set
        // on a key with no row creates the row first.
        ASSERT_TRUE(g_connection.Execute(QStringLiteral("DELETE FROM ResVer_DALI_BALLAST")));
        // Remove needs something to remove. Scene2 gets 50, and its type and colour get 32, so the
        // case can see that removal clears type and colour and keeps the level at 50.
        if (c.action == PageCase::Remove)
            ASSERT_TRUE(dali::SetGearVariable({0, context.master, context.gear, context.resource,
                                               QString::fromStdString(context.ctrId), context.level},
                                              QStringLiteral("Scene2"), 50));
        if (c.action == PageCase::Remove)
            for (const char* column : {"Scene2Type", "Scene2Colour"})
                ASSERT_TRUE(dali::SetGearVariable({0, context.master, context.gear, context.resource,
                                                   QString::fromStdString(context.ctrId), context.level},
                                                  QString::fromLatin1(column), 32));
        // A fresh page per case, so the list holds nothing left over from the previous case.
        CSlaveVerDT8Sence* page = Open(page105, context, PURPOSE_SLAVE_DT8_SCENE);
        page->List()->SetSelectionMark(c.row);
        // Replaces the real dialog: it fills in the case's entered row and reports Accepted. It
        // captures c by reference, so it is valid only during this iteration, and TearDown nulls
        // it.
        CSlaveVerDT8Sence::variableDialog = [&c](GearVariableRow& row, int, QWidget*) {
            row = c.entered;
            return int(QDialog::Accepted);
        };
        // Throws away boxes shown before the action, so the count checked below is the action's
        // alone.
        platform::TakeShownMessageBoxes();
        const std::vector<Sent> sent = Run(page, [&] {
            switch (c.action) {
            case PageCase::Read: page->OnRead(); break;
            case PageCase::Setting: page->OnSetting(); break;
            case PageCase::Remove: page->OnRemoveColourScene(); break;
            case PageCase::DoubleClick: page->OnListDblClk(); break;
            }
        });
        EXPECT_EQ(sent, c.sent);
        for (const auto& [column, value] : c.columns)
            EXPECT_EQ(Column(context, column), value) << column;
        if (c.value)
            EXPECT_EQ(page->List()->GetItemText(c.row, dali::COL_VALUE).toStdString(), c.value);
        if (c.colour)
            EXPECT_EQ(page->List()->GetItemText(c.row, dali::COL_COLOUR).toStdString(), c.colour);
        if (c.lastLineEnd)
            EXPECT_TRUE(LastLine().endsWith(QLatin1String(c.lastLineEnd))) << LastLine().toStdString();
        // Only the double-click on a group resource must show a box, exactly one with this text.
        // Other cases do not check boxes.
        const auto boxes = platform::TakeShownMessageBoxes();
        if (c.action == PageCase::DoubleClick) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text.toStdString(), "The resource does not support to read!");
        }
    }
}

// kScenario gives gear 6 white 200 in register 122. Packed as a signed 32-bit number that is
// negative, and reopening the page must still load white 200 and control 0x41 (65) from the stored
// row.
TEST_F(GearVariablesSim, AWhiteOf200IsStoredNegativeAndLoadsBack)
{
    const GearPageContext c = Gear(0, 6);
    CSlaveVerDT8Sence* page = Open(page105, c, PURPOSE_SLAVE_DT8_SCENE);
    page->List()->SetSelectionMark(16);
    Run(page, [&] { page->OnRead(); });
    ASSERT_TRUE(Column(c, "PowerOnColour"));
    EXPECT_LT(*Column(c, "PowerOnColour"), 0);
    // The old page is destroyed before reopening, so the new page's values can only come from the
    // database.
    page105.reset();
    page = Open(page105, c, PURPOSE_SLAVE_DT8_SCENE);
    EXPECT_EQ(page->Row(16).white, 200);
    EXPECT_EQ(page->Row(16).rgbwafControl, 0x41);
    EXPECT_EQ(page->List()->GetItemText(16, dali::COL_COLOUR), QStringLiteral("RGBWAF,R:10,G:20,B:30,W:200,Control:65"));
}

// A reply claiming to come from controller 1 must not be stored or logged as OK. A reply of length
// 3 must end in "Failure.". Afterwards, with the faults cleared, the next Read must store 7, so
// neither fault leaves the page stuck.
TEST_F(GearVariablesSim, ARepliesOfAnotherControllerAndAShortReplyStoreNothing)
{
    const GearPageContext c = Gear(0, 5);
    CSlaveVerDT8Sence* page = Open(page105, c, PURPOSE_SLAVE_DT8_SCENE);
    page->List()->SetSelectionMark(21);
    devsim::FaultSpec f;
    f.command = CMD_READ_GEAR_REGISTERS;
    f.mode = devsim::FaultMode::WrongSource;
    f.source = 0x0001;  // controller 1 of bus 0
    sim_->AddFault(f);
    Run(page, [&] { page->OnRead(); });
    EXPECT_EQ(Column(c, "FadeRate"), std::nullopt);
    EXPECT_TRUE(page->List()->GetItemText(21, dali::COL_VALUE).isEmpty());
    EXPECT_FALSE(LastLine().endsWith(QLatin1String("OK."))) << LastLine().toStdString();

    sim_->ClearFaults();
    f.mode = devsim::FaultMode::WrongLength;
    f.length = 3;
    sim_->AddFault(f);
    Run(page, [&] { page->OnRead(); });
    EXPECT_EQ(Column(c, "FadeRate"), std::nullopt);
    EXPECT_TRUE(LastLine().endsWith(QLatin1String("Failure."))) << LastLine().toStdString();

    // The next Read works at once.
    sim_->ClearFaults();
    Run(page, [&] { page->OnRead(); });
    EXPECT_EQ(Column(c, "FadeRate"), 7);
}

TEST_F(GearVariablesSim, Dt8VariablesAreReadAndWritten)
{
    const GearPageContext c = Gear(0, 5);
    // Gear 5 has dt8Features 0x02, which gives this page seven rows.
    ProperSlaveDt8Ver* page = Open(page106, c, PURPOSE_DT8_PAGE);
    ASSERT_EQ(page->List()->GetItemCount(), 7);  // "TC" from the features
    page->List()->SetSelectionMark(0);            // Tc Coolest
    std::vector<Sent> sent = Run(page, [&] { page->OnRead(); });
    // The value 153 comes from dt8Variables "128": 153 in kScenario. Both requests name gear 5.
    EXPECT_EQ(sent, (std::vector<Sent>{{6, 0x84, {5, 0x84, 0, 128}}, {3, 0x86, {5, 0x86, 0, 1}}}));
    EXPECT_EQ(page->List()->GetItemText(0, dali::COL_VALUE), QStringLiteral("153"));
    EXPECT_EQ(Column(c, "Coolest"), 153);
    EXPECT_TRUE(LastLine().endsWith(QLatin1String("B0M0A5R0>Read colour variables Tc Coolest... 153 ...OK.")))
        << LastLine().toStdString();

    // The page takes the entered number from g_dialogValue once the stubbed dialog returns
    // Accepted. The single write carries 128 and 160 in its data.
    ProperSlaveDt8Ver::valueDialog = [](ProperSlaveDt8Ver::ValueDialog, QWidget*) {
        g_dialogValue = 160;
        return int(QDialog::Accepted);
    };
    sent = Run(page, [&] { page->OnSetting(); });
    EXPECT_EQ(sent, (std::vector<Sent>{{16, 0x83, {5, 0x84, 0, 2, 4, 0, 128, 0, 160}}}));
    EXPECT_EQ(Column(c, "Coolest"), 160);
    EXPECT_TRUE(LastLine().endsWith(QLatin1String("B0M0A5R0>Setting resource colour Tc Coolest =160...  ...OK.")))
        << LastLine().toStdString();
    // The gear keeps it: read back.
    sent = Run(page, [&] { page->OnRead(); });
    EXPECT_EQ(page->List()->GetItemText(0, dali::COL_VALUE), QStringLiteral("160"));
}

} // namespace
