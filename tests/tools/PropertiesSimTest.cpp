// The properties pane's output commands and the input parameter page over the live link
// against the simulated installation.
#include "support/LiveSimFixture.h"

#include "common/Login.h"
#include "common/controls/PropertySheet.h"
#include "common/controls/XListctrl.h"
#include "link/DeviceLink.h"
#include "link/core/Commands.h"
#include "project/InputParameterPages.h"
#include "project/ProjectWindowEvents.h"
#include "project/PropertiesWnd.h"
#include "project/ResourcePages.h"
#include "support/FakeProjectShell.h"
#include "tools/devsim/Simulator.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

namespace {

// Controller 3 has output resource 5 at 200 and gear 2 whose scene 10 is 77. Controller 4 has an
// input parameter record that the read test expects to see. The tests below check these values.
const char* const kScenario = R"({
  "name": "properties pane",
  "paceMs": 12,
  "gateways": [
    {"address": "127.0.0.2", "bus": 0, "deviceType": "0xA0", "resources": [{"number": 0, "value": 0}],
     "controllers": [
       {"address": 3, "deviceType": "0xA1", "resources": [{"number": 5, "value": 200}],
        "gear": [{"shortAddress": 2, "deviceType": 6, "level": 0,
                  "scenes": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 77, 0, 0, 0, 0, 0]}]},
       {"address": 4, "deviceType": "0xA3", "inputParameterDefault": [1, 0, 10, 0, 25, 0, 0]}
     ]}
  ]
})";

// Both the link time-out and every wait in this file scale with T; 20 × T gives 8000 ms.
constexpr int T = 400;

class PropertiesSimTest : public LiveSimTest {
protected:
    void SetUp() override
    {
        LinkFolderTest::SetUp();
        // Starts the simulator from kScenario. A fatal failure inside it also ends SetUp.
        ASSERT_NO_FATAL_FAILURE(StartLiveSim(kScenario));
        g_comTimeout = T;
        // Rights are set to 0 for the test, and TearDown sets them back to 255.
        Login().userRights = 0;
        platform::SetMessageBoxScripted(true);
        // Each outputValueSent is recorded together with the number of output lines at that
        // moment, so a test can tell whether the value was pushed before the reply line was
        // written.
        pushes_ = QObject::connect(&ProjectEvents(), &ProjectWindowEvents::outputValueSent,
                                   [this](int, int, int, int, int v) {
                                       pushed.push_back({v, static_cast<int>(host_.Output().size())});
                                   });
        ResetResourcePages();
        pane = std::make_unique<CPropertiesWnd>();
        pane->Create();
    }
    void TearDown() override
    {
        // The pane is destroyed before the signal is disconnected and the simulator is stopped.
        pane.reset();
        QObject::disconnect(pushes_);
        Login().userRights = 255;
        LiveSimTest::TearDown();
    }
    // The pane as filled for a device: its target and one row.
    void Row(std::uint8_t bus, std::uint8_t master, std::uint8_t address, const QString& id, int n,
             const QString& io, const QString& type)
    {
        pane->sheetTarget.bus = bus;
        pane->sheetTarget.master = master;
        pane->sheetTarget.address = address;
        CXListctrl* l = pane->resourceList;
        l->DeleteAllItems();
        l->InsertItem(0, id);
        l->SetItemText(0, 1, QStringLiteral("R%1").arg(n));
        l->SetItemText(0, 2, QStringLiteral("Name"));
        l->SetItemText(0, 3, io);
        l->SetItemText(0, 4, type);
        l->SetSelectionMark(0);
    }
    // The link is idle when the send queue is empty and no request is awaiting its reply; both are
    // read under g_linkLock.
    bool Idle()
    {
        return PumpUntil([] {
            std::lock_guard<std::mutex> lock(g_linkLock);
            return g_sendQueue.count == 0 && g_pendingRequest.purposeId == 0;
        }, 20 * T);
    }
    // Returns the data of the latest request with this command, or an empty vector if there is
    // none.
    std::vector<std::uint8_t> Last(std::uint8_t command)
    {
        std::vector<std::uint8_t> out;
        for (const auto& r : sim_->Requests())
            if (r.frame.command == command)
                out = r.frame.data;
        return out;
    }

    // One outputValueSent emission: the value, and how many output lines existed when it arrived.
    struct Pushed {
        int value;
        int outputLinesThen;
    };
    // The fake project shell is where the tests hook in the scene picker and the property sheet
    // runner.
    testshell::FakeProjectShell shell{testshell::FakeProjectShell::OverPlainShell{}};
    std::unique_ptr<CPropertiesWnd> pane;
    std::vector<Pushed> pushed;

private:
    QMetaObject::Connection pushes_;
};

TEST_F(PropertiesSimTest, OffOnAControllersOwnOutput)
{
    Row(0, 3, 255, QStringLiteral("B0M3R5"), 5, QStringLiteral("AO"), QStringLiteral("AO_DALI_GROUP"));
    pane->OnOff();
    // The output list had the level before anything was answered or even logged.
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_EQ(pushed[0].value, 0);
    EXPECT_EQ(pushed[0].outputLinesThen, 0);
    ASSERT_TRUE(PumpUntil([&] { return !host_.Output().empty() && host_.Output()[0].text.endsWith(QStringLiteral("OK.")); }, 20 * T));
    EXPECT_EQ(host_.Output()[0].text, QStringLiteral("B0M3R5> Setting output 0 ...OK."));
    const auto requests = sim_->Requests();
    ASSERT_EQ(requests.size(), 1u);
    // The request goes to controller 3 itself, and its data starts with 255 and resource number 5.
    EXPECT_EQ(requests[0].frame.destination, 0x0003);
    EXPECT_EQ(requests[0].frame.data, (std::vector<std::uint8_t>{255, 5, 255, 0, 0, 0}));
    int value = -1;
    sim_->WithInstallation([&](devsim::Installation& inst) {
        // The simulated resource 5 falls from 200 to 0 once the command has been applied.
        value = inst.FindController(0, 0, 3)->spec.device.resources[0].value;
    });
    EXPECT_EQ(value, 0);
}

TEST_F(PropertiesSimTest, MaxOnABusControllerIsOnlySent)
{
    // The row targets the bus controller's own resource 0.
    Row(0, DEVICE_BUS_CONTROLLER, 255, QStringLiteral("B0R0"), 0, QStringLiteral("AO"), QStringLiteral("AO_DALI_GROUP"));
    pane->OnRecallMaxLevel();
    ASSERT_TRUE(PumpUntil([&] { return !sim_->Requests().empty(); }, 20 * T));
    ASSERT_TRUE(Idle());
    Pump(3 * T);  // the device's answer, had it been awaited
    ASSERT_EQ(host_.Output().size(), 1u);
    // "Send OK." means the line ended at sending, without waiting for an answer.
    EXPECT_EQ(host_.Output()[0].text.toStdString(), "B0R0> Setting output 254 ... Send OK.");
    EXPECT_EQ(sim_->Requests()[0].frame.destination, 0x007E);
}

TEST_F(PropertiesSimTest, GotoSceneRecallsTheGearsScene)
{
    Row(0, 3, 2, QStringLiteral("B0M3A2R0"), 0, QStringLiteral("AO"), QStringLiteral("AO_DALI_LIGHTING"));
    QString answer;
    // The picker returns answer. The first call gets an empty string, and that is treated as
    // cancelled, so exactly one request is sent.
    shell.scenePicker = [&](const QString&, int) { return answer; };
    pane->OnGotoScene();  // cancelled
    answer = QStringLiteral("10");
    pane->OnGotoScene();
    ASSERT_TRUE(PumpUntil([&] { return !host_.Output().empty() && host_.Output()[0].text.endsWith(QStringLiteral("OK.")); }, 20 * T));
    EXPECT_EQ(host_.Output()[0].text, QStringLiteral("B0M3A2R0> Goto sence10 ... OK."));
    ASSERT_EQ(sim_->Requests().size(), 1u);
    // The output-control data carries gear 2 and scene number 10.
    EXPECT_EQ(Last(CMD_OUTPUT_CONTROL), (std::vector<std::uint8_t>{2, 0, 1, 0, 10, 0}));
    // Recalling a scene pushes no value to the output list.
    EXPECT_TRUE(pushed.empty());
    int level = -1;
    sim_->WithInstallation([&](devsim::Installation& inst) { level = inst.FindController(0, 0, 3)->gear[0].level; });
    // The gear's level becomes 77, the value of scene 10 in the scenario.
    EXPECT_EQ(level, 77);
}

TEST_F(PropertiesSimTest, AReplyFromAnotherControllerAppendsNothing)
{
    devsim::FaultSpec f;
    f.command = CMD_OUTPUT_CONTROL;
    // The reply to the output command comes from controller 4 instead of controller 3.
    f.mode = devsim::FaultMode::WrongSource;
    f.source = 0x0004;
    sim_->AddFault(f);
    Row(0, 3, 255, QStringLiteral("B0M3R5"), 5, QStringLiteral("AO"), QStringLiteral("AO_DALI_GROUP"));
    pane->OnRecallMinLevel();
    // After the link goes idle, the single output line carries neither "OK." nor "Failure.".
    ASSERT_TRUE(Idle());
    ASSERT_EQ(host_.Output().size(), 1u);
    EXPECT_FALSE(host_.Output()[0].text.contains(QStringLiteral("OK.")));
    EXPECT_FALSE(host_.Output()[0].text.contains(QStringLiteral("Failure.")));
}

TEST_F(PropertiesSimTest, InputPageReadsAndSavesTheRecord)
{
    Row(0, 4, 255, QStringLiteral("B0M4R1"), 1, QStringLiteral("AI"), QStringLiteral("AI_0-10V"));
    bool ran = false;
    // runSheet stands in for running the sheet. The page is driven from inside it, and its return
    // value is the sheet's result.
    shell.runSheet = [&](CPropertySheet& sheet) {
        sheet.show();
        auto* page = qobject_cast<CInputParameterPage*>(sheet.Page(0));
        // If page 0 is not the input page, ran stays false and the check at the end fails.
        if (!page)
            return 0;
        ran = true;
        page->readButton->click();
        EXPECT_TRUE(PumpUntil([&] { return host_.Output().size() == 1 && host_.Output()[0].text.endsWith(QStringLiteral("OK.")); }, 20 * T));
        EXPECT_EQ(host_.Output()[0].text, QStringLiteral("B0M4R1>Read Variables ... OK."));
        EXPECT_TRUE(page->radioAi->isChecked());  // flags 1: analogue, "Enable"
        // 10 is the third byte of the scenario's inputParameterDefault record.
        EXPECT_EQ(page->reportTimeEdit->text(), QStringLiteral("10"));
        page->radioDi->click();
        page->saveButton->click();
        EXPECT_TRUE(PumpUntil([&] { return host_.Output().size() == 2 && host_.Output()[1].text.endsWith(QStringLiteral("OK.")); }, 20 * T));
        EXPECT_EQ(host_.Output()[1].text, QStringLiteral("B0M4R1>Set Variables ... OK."));
        // The data is 255, resource 1 and the record. Choosing DI turns the first byte from 1 into
        // 0x81, and the rest is saved as it was read.
        EXPECT_EQ(Last(CMD_INPUT_PARAMETERS), (std::vector<std::uint8_t>{255, 1, 0x81, 0, 10, 0, 25, 0, 0}));
        // Read again: what was saved.
        page->radioAi->click();
        page->readButton->click();
        EXPECT_TRUE(PumpUntil([&] { return host_.Output().size() == 3 && host_.Output()[2].text.endsWith(QStringLiteral("OK.")); }, 20 * T));
        EXPECT_TRUE(page->radioDi->isChecked());
        sheet.accept();
        return 1;
    };
    pane->OnSettingResource();
    EXPECT_TRUE(ran);
}

TEST_F(PropertiesSimTest, AShortReadReplyIsAFailure)
{
    devsim::FaultSpec f;
    f.command = CMD_READ_INPUT_PARAMETERS;
    f.mode = devsim::FaultMode::WrongLength;
    // A read reply of 9 bytes makes the read fail.
    f.length = 9;
    sim_->AddFault(f);
    Row(0, 4, 255, QStringLiteral("B0M4R0"), 0, QStringLiteral("AI"), QStringLiteral("AI_0-10V"));
    shell.runSheet = [&](CPropertySheet& sheet) {
        sheet.show();
        auto* page = qobject_cast<CInputParameterPage*>(sheet.Page(0));
        if (!page)
            return 0;
        page->readButton->click();
        EXPECT_TRUE(PumpUntil([&] { return host_.Output().size() == 1 && host_.Output()[0].text.endsWith(QStringLiteral("Failure.")); }, 20 * T));
        // A failed read leaves the fields at their initial values: report time 0 and DI checked.
        EXPECT_EQ(page->reportTimeEdit->text(), QStringLiteral("0"));
        EXPECT_TRUE(page->radioDi->isChecked());
        sheet.reject();
        return 0;
    };
    pane->OnSettingResource();
}

// A reply the window does not take still ends its request: the pane's output command waits
// past another controller's frame for its own reply or the time-out and takes an empty one as
// a refusal; the input page takes another controller's frame, or a short one, as a failure.
TEST_F(PropertiesSimTest, RepliesFromAnotherSourceOrOfAWrongLengthEachEndTheirLine)
{
    struct Case {
        const char* name;
        std::uint8_t command;
        devsim::FaultMode mode;
        int length;
        const char* line;
    };
    const Case cases[] = {
        {"output, another source", CMD_OUTPUT_CONTROL, devsim::FaultMode::WrongSource, 0,
         "B0M3R5> Setting output 0 ...Timeout."},
        {"output, no data", CMD_OUTPUT_CONTROL, devsim::FaultMode::WrongLength, 0, "B0M3R5> Setting output 0 ...Failure."},
        {"input read, another source", CMD_READ_INPUT_PARAMETERS, devsim::FaultMode::WrongSource, 0,
         "B0M4R1>Read Variables ... Failure."},
        {"input read, short", CMD_READ_INPUT_PARAMETERS, devsim::FaultMode::WrongLength, 9,
         "B0M4R1>Read Variables ... Failure."},
        {"input save, another source", CMD_INPUT_PARAMETERS, devsim::FaultMode::WrongSource, 0,
         "B0M4R1>Set Variables ... Failure."},
        {"input save, no data", CMD_INPUT_PARAMETERS, devsim::FaultMode::WrongLength, 0,
         "B0M4R1>Set Variables ... Failure."},
    };
    // A case has ended when the single output line ends with "OK.", "Failure." or "Timeout.".
    const auto ended = [this] {
        const auto out = host_.Output();
        if (out.size() != 1)
            return false;
        const QString& t = out[0].text;
        return t.endsWith(QStringLiteral("OK.")) || t.endsWith(QStringLiteral("Failure.")) ||
               t.endsWith(QStringLiteral("Timeout."));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Faults are cleared for each case, so only this case's fault applies.
        sim_->ClearFaults();
        sim_->AddFault(OddAnswers(c.command, c.mode, 0x0002, c.length));  // 0x0002: a controller not asked
        // The output is cleared so that ended looks only at this case's line.
        host_.Clear();
        if (c.command == CMD_OUTPUT_CONTROL) {
            Row(0, 3, 255, QStringLiteral("B0M3R5"), 5, QStringLiteral("AO"), QStringLiteral("AO_DALI_GROUP"));
            pane->OnOff();
        } else {
            Row(0, 4, 255, QStringLiteral("B0M4R1"), 1, QStringLiteral("AI"), QStringLiteral("AI_0-10V"));
            // For input cases the page is driven inside the sheet runner, and the sheet is
            // rejected once the line has ended.
            shell.runSheet = [&](CPropertySheet& sheet) {
                sheet.show();
                auto* page = qobject_cast<CInputParameterPage*>(sheet.Page(0));
                if (!page)
                    return 0;
                (c.command == CMD_READ_INPUT_PARAMETERS ? page->readButton : page->saveButton)->click();
                EXPECT_TRUE(PumpUntil(ended, 20 * T));
                sheet.reject();
                return 0;
            };
            pane->OnSettingResource();
        }
        // Output cases have no sheet, so the wait here is the one that ends them.
        ASSERT_TRUE(PumpUntil(ended, 20 * T));
        // The next case starts only after the queue is empty and no request is pending.
        ASSERT_TRUE(Idle());
        EXPECT_EQ(host_.Output()[0].text.toStdString(), c.line);
    }
}

} // namespace
