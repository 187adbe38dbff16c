// The sensor page against a scripted sensor: the frames of its four operations, what the
// answers fill in, the mode table on the controls, the replies it takes and the ones it does
// not, and the page closing while its worker waits.
#include "common/AppSettings.h"
#include "dali/DaliSensor.h"
#include "support/FakeDaliShell.h"
#include "link/Purposes.h"
#include "link/core/Commands.h"
#include "link/model/DeviceModel.h"
#include "platform/Dispatcher.h"
#include "platform/Language.h"
#include "platform/MessageBox.h"
#include "support/FakeLink.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

using namespace dali;

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint8_t GEAR = 7;
// 7 * 2 + 1 = 15; every frame to the sensor carries this byte at index 2, while the DTR writes
// carry their own bytes there.
constexpr std::uint8_t ADDRESS_BYTE = GEAR * 2 + 1;

// Runs Qt events in 5 ms slices plus the platform's queued invokes until done() holds; after
// boundMs it returns false, so an ASSERT stops a hung test.
bool PumpUntil(const std::function<bool()>& done, int boundMs = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > boundMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        platform::ProcessInvokes();
    }
    return true;
}

// What the scripted sensor answers to one frame; none: the master stays silent.
struct Answer {
    Bytes data;
    // 0x0001 is bus 0, master 1, the page's own controller.
    std::uint32_t source = 0x0001;
};

} // namespace

// The send hook asks the script for an answer and posts it to the page on the main loop, counting
// posted and delivered answers; the replaced wait ends when every posted answer has reached the
// page, not by the clock.
class SensorPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedTimeout_ = g_comTimeout.load();
        // Every frame is sent with this 20000 ms, which ReadFillsTheSettingsFromTheAnswers checks.
        g_comTimeout = 20000;  // a wait ends by the page's release or the seam, never by the clock
        // The sensor's device type 0xE8 appears as byte 1 of every frame; TearDown sets it back to
        // 0.
        g_deviceModel.buses[0].masters[1].slaves[GEAR].deviceType = 0xE8;
        savedTiming_ = ForwardTiming();
        ForwardTiming() = {
            [this](const platform::RunToken& token, int ms) {
                // realWait makes the page's real wait block until it is released, which the tests
                // of a running operation rely on.
                if (realWait) {
                    silent_ = false;
                    return token.Wait(ms);
                }
                // A frame the script left silent ends its wait at once with no reply; exchange
                // clears the flag so only that one frame is affected.
                if (silent_.exchange(false))
                    return false;
                // The scripted answer has reached the page: released or not, the wait is over.
                const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (delivered_.load() < posted_.load() && std::chrono::steady_clock::now() < end)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                // Wait(0) then only reports whether the delivered answer released the page.
                return token.Wait(0);
            },
            [](int) {},
        };
        daliShell_.logOutput = [this](int newLine, int text, int back, const QString& line) {
            log << QStringLiteral("%1:%2:%3:%4").arg(newLine).arg(text).arg(back).arg(line);
        };
        // Scripted boxes do not block the save; TakeShownMessageBoxes collects their texts.
        platform::SetMessageBoxScripted(true);
        link.onSend = [this](const SendRequest& request) {
            std::optional<Answer> answer;
            {
                // The script is read under the same mutex SetScript takes, because the test may
                // swap it while the page is sending.
                std::lock_guard lock(mutex_);
                const Bytes data(request.command->data, request.command->data + request.command->length);
                answer = script ? script(data, request.requestKind) : std::nullopt;
            }
            if (!answer) {
                silent_ = true;
                return;
            }
            // Counted before posting, so the wait keeps seeing delivered below posted until the
            // answer has reached the page.
            ++posted_;
            // The answer is copied into the task, and the reply's data points into that copy for
            // the whole call.
            platform::Post([this, a = *answer, kind = request.requestKind] {
                // After the page is gone the answer reaches nobody but still counts as delivered,
                // which TearDown waits for.
                if (receiver) {
                    ReplyRecord r;
                    r.source = a.source;
                    r.bus = static_cast<std::uint8_t>(a.source >> 8);
                    r.command = CMD_FORWARD_DALI_FRAME;
                    r.length = static_cast<std::uint8_t>(a.data.size());
                    r.data = a.data.data();
                    r.requestKind = kind;
                    receiver->OnDeviceReply(&r);
                }
                ++delivered_;
            });
        };
        Open();
    }
    void TearDown() override
    {
        // The page is destroyed first; the pump then drains answers still in flight before the
        // globals are restored.
        page.reset();
        PumpUntil([this] { return delivered_.load() >= posted_.load(); }, 5000);
        platform::TakeShownMessageBoxes();
        platform::SetMessageBoxScripted(false);
        ForwardTiming() = savedTiming_;
        g_deviceModel.buses[0].masters[1].slaves[GEAR].deviceType = 0;
        g_comTimeout = savedTimeout_;
    }
    void Open()
    {
        InputPageTarget t;
        t.bus = 0;
        t.master = 1;
        t.address = GEAR;
        t.resource = 0;
        // The id text prefixes the first frame's log line of each operation.
        t.idText = QStringLiteral("B0M1A7R0");
        page = std::make_unique<CDALI_Sensor>(t);
        receiver = page.get();
        page->show();
    }
    // Runs an operation to its end.
    void Run(void (CDALI_Sensor::*operation)())
    {
        // Sent frames and log lines are cleared so each run is checked alone.
        link.ClearSent();
        log.clear();
        (page.get()->*operation)();
        // The operation has ended only when the page is no longer busy and every answer it caused
        // has been delivered.
        ASSERT_TRUE(PumpUntil([this] { return !page->Busy(); }));
        ASSERT_TRUE(PumpUntil([this] { return delivered_.load() >= posted_.load(); }));
    }
    void SetScript(std::function<std::optional<Answer>(const Bytes&, int)> s)
    {
        std::lock_guard lock(mutex_);
        script = std::move(s);
    }
    // A sensor that answers its queries from a table (DTR queries from the word of the last
    // command), 0xFF to everything else.
    void SensorWith(std::map<std::uint8_t, std::uint16_t> registers)
    {
        // Address frames are answered from the table: a query gets the low byte of its opcode's
        // entry; DTR queries 0x9C and 0x9D get the low or high byte of the word for the last
        // opcode, so after 0xF4 with 300 they give 0x2C and 0x01; all else gets 'Y', 0xFF.
        SetScript([registers, last = std::make_shared<std::uint8_t>(0)](const Bytes& d, int) -> std::optional<Answer> {
            if (d[2] != ADDRESS_BYTE)
                return Answer{{'Y', 0xFF}};
            const std::uint8_t op = d[3];
            if (op == 0x9C || op == 0x9D) {
                const auto it = registers.find(*last);
                const std::uint16_t w = it == registers.end() ? 0 : it->second;
                return Answer{{'Y', 0xA5, static_cast<std::uint8_t>(op == 0x9C ? w & 0xFF : w >> 8)}};
            }
            *last = op;
            if (d[0] == FWD_APP_QUERY) {
                const auto it = registers.find(op);
                return Answer{{'Y', 0xA5, static_cast<std::uint8_t>(it == registers.end() ? 0 : it->second)}};
            }
            return Answer{{'Y', 0xFF}};
        });
    }
    std::vector<Bytes> Frames() const
    {
        std::vector<Bytes> f;
        for (const auto& s : link.Sent())
            f.push_back(s.data);
        return f;
    }

    testlink::FakeLink link;
    std::unique_ptr<CDALI_Sensor> page;
    // A QPointer, so answers posted after the page is destroyed are dropped.
    QPointer<CDALI_Sensor> receiver;  // where the scripted answers go
    QStringList log;
    std::atomic<bool> realWait{false};
    std::function<std::optional<Answer>(const Bytes&, int)> script;

private:
    std::mutex mutex_;
    std::atomic<bool> silent_{false};
    std::atomic<int> posted_{0};
    std::atomic<int> delivered_{0};
    int savedTimeout_ = 0;
    ForwardingTiming savedTiming_;

protected:
    testshell::FakeDaliShell daliShell_;
};

TEST_F(SensorPageTest, DefaultsAndTheModeTableOnTheControls)
{
    EXPECT_EQ(page->modeCombo->currentText(), QStringLiteral("Model 1"));
    EXPECT_EQ(page->reportCombo->currentText(), QStringLiteral("Enable"));
    EXPECT_EQ(page->addressCombo->currentText(), QStringLiteral("Broadcast"));
    EXPECT_EQ(page->pirCombo->currentText(), QStringLiteral("ON 100%"));
    EXPECT_EQ(page->level1Combo->currentText(), QStringLiteral("ON 20%"));
    EXPECT_EQ(page->level2Combo->currentText(), QStringLiteral("OFF"));
    EXPECT_EQ(page->pirCombo->count(), 118);
    EXPECT_EQ(page->level1Combo->count(), 117);
    EXPECT_EQ(page->luxMinEdit->text(), QStringLiteral("100"));
    EXPECT_EQ(page->luxMaxEdit->text(), QStringLiteral("300"));
    EXPECT_EQ(page->triggerEdit->text(), QStringLiteral("400"));
    EXPECT_EQ(page->deviationEdit->text(), QStringLiteral("25"));
    EXPECT_EQ(page->kEdit->text(), QStringLiteral("1"));
    EXPECT_EQ(page->bEdit->text(), QStringLiteral("0"));
    // Both calibration buttons stay off until the calibration box is ticked.
    EXPECT_FALSE(page->settingButton->isEnabled());
    EXPECT_FALSE(page->queryButton->isEnabled());
    page->calibrationCheck->click();
    EXPECT_TRUE(page->settingButton->isEnabled());
    EXPECT_TRUE(page->queryButton->isEnabled());

    struct Case {
        int mode;
        bool luxMin, luxMax, trigger, pir, delays;
        const char* label;
        const char* pirText;
    };
    // The controls follow SensorModeRuleOf: luxMin's label becomes "LuxConstant:" from Model 5 on,
    // and leaving Model 1 forces the PIR list to Auto.
    const Case cases[] = {{0, false, false, true, true, true, "LuxMin:", "ON 100%"},
                          {1, true, true, true, false, true, "LuxMin:", "Auto"},
                          {2, true, true, false, false, false, "LuxMin:", "Auto"},
                          {3, true, true, true, false, false, "LuxMin:", "Auto"},
                          {4, true, false, false, false, false, "LuxConstant:", "Auto"},
                          {5, true, false, true, false, false, "LuxConstant:", "Auto"},
                          {6, true, false, true, false, true, "LuxConstant:", "Auto"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        page->modeCombo->setCurrentIndex(c.mode);
        // setCurrentIndex alone does not apply the rules in this test; OnModeChange does, and it
        // also stores the mode in g_sensorMode.
        page->OnModeChange();
        EXPECT_EQ(g_sensorMode.load(), c.mode);
        EXPECT_EQ(page->luxMinEdit->isEnabled(), c.luxMin);
        EXPECT_EQ(page->luxMaxEdit->isEnabled(), c.luxMax);
        EXPECT_EQ(page->triggerEdit->isEnabled(), c.trigger);
        EXPECT_EQ(page->pirCombo->isEnabled(), c.pir);
        for (QWidget* w : {static_cast<QWidget*>(page->delay1Edit), static_cast<QWidget*>(page->level1Combo),
                           static_cast<QWidget*>(page->delay2Edit), static_cast<QWidget*>(page->level2Combo)})
            EXPECT_EQ(w->isEnabled(), c.delays);
        EXPECT_EQ(page->luxMinLabel->text(), QString::fromLatin1(c.label));
        EXPECT_EQ(page->luxMaxLabel->text(), QStringLiteral("LuxMax:"));
        EXPECT_EQ(page->pirCombo->currentText(), QString::fromLatin1(c.pirText));
    }
}

TEST_F(SensorPageTest, PirLevelRulesInModelOneAndAnother)
{
    // Model 1: "Auto" becomes ON 100%, another level stays.
    page->pirCombo->setCurrentIndex(SENSOR_LEVEL_AUTO);
    // The same rule as SensorPirLevelAfterChoice, applied by OnPirLevelChange to the list.
    page->OnPirLevelChange();
    EXPECT_EQ(page->pirCombo->currentText(), QStringLiteral("ON 100%"));
    page->pirCombo->setCurrentIndex(40);
    page->OnPirLevelChange();
    EXPECT_EQ(page->pirCombo->currentText(), QStringLiteral("ON 40%"));
    // Model 3: whatever is chosen becomes "Auto".
    page->modeCombo->setCurrentIndex(2);
    page->OnModeChange();
    page->pirCombo->setCurrentIndex(40);
    page->OnPirLevelChange();
    EXPECT_EQ(page->pirCombo->currentText(), QStringLiteral("Auto"));
}

TEST_F(SensorPageTest, ReadFillsTheSettingsFromTheAnswers)
{
    page->kEdit->setText(QStringLiteral("1.5"));
    page->bEdit->setText(QStringLiteral("-3"));
    // UpdateData(true) takes 1.5 and -3 into the page, so the check after the read shows that the
    // read leaves k and b alone.
    page->UpdateData(true);
    // 0xF5 0x1234 gives 4660, 0xF3 0xFFFE gives -2, 0xF1 200 gives Mask, 0xF8 101 gives Goto Scene
    // 0 and 0xFA 116 gives Goto Scene 15.
    SensorWith({{0xF0, 0x0B}, {0xF4, 300}, {0xF5, 0x1234}, {0xF3, 0xFFFE}, {0xEF, 200}, {0xF6, 30},
                {0xF1, 200}, {0xF2, 55}, {0xF7, 15}, {0xF8, 101}, {0xF9, 25}, {0xFA, 116}});
    Run(&CDALI_Sensor::OnRead);
    const auto sent = link.Sent();
    // Seven queries and five commands with their two DTR queries.
    ASSERT_EQ(sent.size(), 22u);
    // 7 + 5 * 3 = 22: the word registers 0xF4, 0xF5, 0xF3, 0xF7 and 0xF9 each add their two DTR
    // queries.
    std::vector<int> kinds;
    for (const auto& s : sent) {
        kinds.push_back(s.requestKind);
        EXPECT_EQ(s.command, CMD_FORWARD_DALI_FRAME);
        EXPECT_EQ(s.purpose, PURPOSE_DALI_SENSOR);
        EXPECT_EQ(s.destination, 0x0001u);
        EXPECT_EQ(s.timeoutMs, 20000);
    }
    EXPECT_EQ(kinds, (std::vector<int>{0xF0, 0xF4, 0x9C, 0x9D, 0xF5, 0x9C, 0x9D, 0xF3, 0x9C, 0x9D, 0xEF,
                                       0xF6, 0xF1, 0xF2, 0xF7, 0x9C, 0x9D, 0xF8, 0xF9, 0x9C, 0x9D, 0xFA}));
    // The first byte differs for the first query, the later queries and the DTR queries; bytes 1
    // to 3 are the device type, the address byte and the opcode.
    EXPECT_EQ(sent[0].data, (Bytes{0xC2, 0xE8, ADDRESS_BYTE, 0xF0, 0}));
    EXPECT_EQ(sent[1].data, (Bytes{0xC0, 0xE8, ADDRESS_BYTE, 0xF4, 0}));
    EXPECT_EQ(sent[2].data, (Bytes{0x82, 0xE8, ADDRESS_BYTE, 0x9C, 0}));
    EXPECT_EQ(sent[3].data, (Bytes{0x82, 0xE8, ADDRESS_BYTE, 0x9D, 0}));
    // Only the first frame carries a log line.
    EXPECT_EQ(sent[0].log, "B0M1A7R0>Read the DALI Sensor Variables ...");
    for (std::size_t i = 1; i < sent.size(); ++i)
        EXPECT_EQ(sent[i].log, "") << i;
    EXPECT_EQ(log, QStringList{QStringLiteral("0:0:1:OK.")});

    // 0x0B: Model 6 and "Enable", and the mode's enabling.
    EXPECT_EQ(page->modeCombo->currentText(), QStringLiteral("Model 6"));
    EXPECT_EQ(page->reportCombo->currentText(), QStringLiteral("Enable"));
    EXPECT_EQ(page->luxMinLabel->text(), QStringLiteral("LuxConstant:"));
    EXPECT_FALSE(page->luxMaxEdit->isEnabled());
    EXPECT_EQ(page->luxMinEdit->text(), QStringLiteral("300"));
    EXPECT_EQ(page->luxMaxEdit->text(), QStringLiteral("4660"));
    EXPECT_EQ(page->triggerEdit->text(), QStringLiteral("-2"));
    EXPECT_EQ(page->timingEdit->text(), QStringLiteral("200"));
    EXPECT_EQ(page->deviationEdit->text(), QStringLiteral("30"));
    EXPECT_EQ(page->addressCombo->currentText(), QStringLiteral("Mask"));
    EXPECT_EQ(page->pirCombo->currentText(), QStringLiteral("ON 55%"));
    EXPECT_EQ(page->delay1Edit->text(), QStringLiteral("15"));
    EXPECT_EQ(page->level1Combo->currentText(), QStringLiteral("Goto Scene 0"));
    EXPECT_EQ(page->delay2Edit->text(), QStringLiteral("25"));
    EXPECT_EQ(page->level2Combo->currentText(), QStringLiteral("Goto Scene 15"));
    // k and b are kept.
    EXPECT_EQ(page->kEdit->text(), QStringLiteral("1.5"));
    EXPECT_EQ(page->bEdit->text(), QStringLiteral("-3"));

    // 79 is Group 15.
    SensorWith({{0xF1, 79}});
    Run(&CDALI_Sensor::OnRead);
    EXPECT_EQ(page->addressCombo->currentText(), QStringLiteral("Group 15"));
}

TEST_F(SensorPageTest, ASilentMasterEndsTheReadWithTheFieldsCleared)
{
    SetScript([](const Bytes&, int) -> std::optional<Answer> { return std::nullopt; });
    // The read empties its fields before the first frame, so after a silent first frame it stops
    // with zeros and -1s and logs nothing.
    Run(&CDALI_Sensor::OnRead);
    EXPECT_EQ(link.Sent().size(), 1u);
    EXPECT_TRUE(log.isEmpty());
    for (QLineEdit* e : {page->luxMinEdit, page->luxMaxEdit, page->triggerEdit, page->timingEdit,
                         page->deviationEdit, page->delay1Edit, page->delay2Edit})
        EXPECT_EQ(e->text(), QStringLiteral("0"));
    for (QComboBox* c : {page->modeCombo, page->reportCombo, page->addressCombo, page->pirCombo,
                         page->level1Combo, page->level2Combo})
        EXPECT_EQ(c->currentIndex(), -1);
    // k is not part of the read and keeps its default.
    EXPECT_EQ(page->kEdit->text(), QStringLiteral("1"));
}

TEST_F(SensorPageTest, RepliesThatDoNotStopTheRead)
{
    struct Case {
        const char* name;
        // The answer to the first frame (the mode query) is unusable in every case, so the mode
        // list stays at -1.
        Answer first;  // the answer to the first frame; every other frame is answered 0xFF
        std::size_t frames;
        QStringList log;
    };
    // Only a reply from another controller stops the read; the other answers let all 22 frames go,
    // and refused, statusless or byteless answers add a failure line before the OK.
    const Case cases[] = {
        {"SensorSilent", {{'Y', 0x55}}, 22, {"0:0:1:OK."}},
        {"StillWaiting", {{'Y', 0x01}}, 22, {"0:0:1:OK."}},
        {"Refused", {{'N'}}, 22, {"0:0:12:Failure.", "0:0:1:OK."}},
        {"WithoutStatus", {{'Y'}}, 22, {"0:0:12:Failure.", "0:0:1:OK."}},
        {"AnsweredWithoutItsByte", {{'Y', 0xA5}}, 22, {"0:0:12:Failure.", "0:0:1:OK."}},
        // Another controller's answer is not taken: the wait runs out and the read ends.
        {"AnotherController", {{'Y', 0xA5, 0x0B}, 0x0002}, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter is shared so that copies of the lambda keep its state between calls.
        SetScript([c, n = std::make_shared<int>(0)](const Bytes&, int) -> std::optional<Answer> {
            return (*n)++ == 0 ? c.first : Answer{{'Y', 0xFF}};
        });
        Run(&CDALI_Sensor::OnRead);
        EXPECT_EQ(link.Sent().size(), c.frames);
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(page->modeCombo->currentIndex(), -1);
    }
}

TEST_F(SensorPageTest, SaveSendsThirtyOneFramesAndOneOk)
{
    // Model 2 is index 1; its rule puts the PIR level to Auto, which goes out in frame 10.
    page->modeCombo->setCurrentIndex(1);
    page->OnModeChange();
    page->addressCombo->setCurrentIndex(SENSOR_ADDRESS_MASK);
    page->luxMinEdit->setText(QStringLiteral("300"));
    page->delay2Edit->setText(QStringLiteral("-5"));
    page->timingEdit->setText(QStringLiteral("513"));
    struct Case {
        const char* name;
        bool answerSome;  // the sensor answers 0xA5 to every opcode frame
    };
    // Whether the sensor answers each address frame or not, the save sends the same 31 frames and
    // logs one OK.
    for (const Case c : {Case{"Sent", false}, Case{"AnsweredBySensor", true}}) {
        SCOPED_TRACE(c.name);
        SetScript([c](const Bytes& d, int) -> std::optional<Answer> {
            if (c.answerSome && d[2] == ADDRESS_BYTE)
                return Answer{{'Y', 0xA5, 0x00}};
            return Answer{{'Y', 0xFF}};
        });
        Run(&CDALI_Sensor::OnSave);
        const auto sent = link.Sent();
        ASSERT_EQ(sent.size(), 31u);
        EXPECT_EQ(log, QStringList{QStringLiteral("0:0:1:OK.")});
        EXPECT_EQ(sent[0].log, "B0M1A7R0>Save DALI Sensor Variables...");
        // A byte step is a DTR write with the value, then the command to the address; both frames
        // carry the step's opcode as their request kind.
        EXPECT_EQ(sent[0].data, (Bytes{0x80, 0xE8, 0xA3, 1, 0}));     // Model 2
        EXPECT_EQ(sent[0].requestKind, 0xE9);
        EXPECT_EQ(sent[1].data, (Bytes{0xC1, 0xE8, ADDRESS_BYTE, 0xE9, 0}));
        EXPECT_EQ(sent[1].requestKind, 0xE9);
        EXPECT_EQ(sent[3].data, (Bytes{0xC1, 0xE8, ADDRESS_BYTE, 0xE7, 0}));
        // 513 is 0x0201, so its low byte 1 is sent.
        EXPECT_EQ(sent[4].data, (Bytes{0x80, 0xE8, 0xA3, 1, 0}));     // timing report 513: its low byte
        EXPECT_EQ(sent[8].data, (Bytes{0x80, 0xE8, 0xA3, 253, 0}));   // "Mask"
        EXPECT_EQ(sent[10].data, (Bytes{0x80, 0xE8, 0xA3, SENSOR_LEVEL_AUTO, 0}));  // Model 2's PIR level
        // Word steps start at frame 16: low byte, high byte, command; 300 goes out as 0x2C then
        // 0x01.
        EXPECT_EQ(sent[16].data, (Bytes{0x80, 0xE8, 0xC3, 0x2C, 0}));  // lux minimum 300
        EXPECT_EQ(sent[17].data, (Bytes{0x80, 0xE8, 0xC5, 0x01, 0}));
        EXPECT_EQ(sent[18].data, (Bytes{0xC1, 0xE8, ADDRESS_BYTE, 0xE3, 0}));
        EXPECT_EQ(sent[28].data, (Bytes{0x80, 0xE8, 0xC3, 0xFB, 0}));  // delay 2 -5
        EXPECT_EQ(sent[29].data, (Bytes{0x80, 0xE8, 0xC5, 0xFF, 0}));
        EXPECT_EQ(sent[30].data, (Bytes{0xC1, 0xE8, ADDRESS_BYTE, 0xED, 0}));
    }
    // "Broadcast" is 255.
    page->addressCombo->setCurrentIndex(SENSOR_ADDRESS_BROADCAST);
    Run(&CDALI_Sensor::OnSave);
    ASSERT_EQ(link.Sent().size(), 31u);
    // Frame 8 is the DTR write of the address step.
    EXPECT_EQ(link.Sent()[8].data[3], 255);
}

TEST_F(SensorPageTest, AFieldThatDoesNotParseSendsTheValueHeldBefore)
{
    SetScript([](const Bytes&, int) -> std::optional<Answer> { return Answer{{'Y', 0xFF}}; });
    page->luxMaxEdit->setText(QStringLiteral("70000"));
    // Neither text parses in range, so each shows a box and the value held before is sent.
    page->deviationEdit->setText(QStringLiteral("x"));
    Run(&CDALI_Sensor::OnSave);
    const auto boxes = platform::TakeShownMessageBoxes();
    // The byte field's box comes first, because the deviation step comes before the lux maximum's
    // word step.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Please enter an integer between 0 and 255."));
    EXPECT_EQ(boxes[1].text, QStringLiteral("Please enter an integer between -32768 and 32767."));
    const auto sent = link.Sent();
    ASSERT_EQ(sent.size(), 31u);
    // Frame 6 is the DTR write of the deviation step; frames 19 and 20 carry the lux maximum word.
    EXPECT_EQ(sent[6].data[3], 25);                        // lux deviation as before
    EXPECT_EQ(sent[19].data[3], 300 & 0xFF);               // lux maximum as before
    EXPECT_EQ(sent[20].data[3], 300 >> 8);
}

TEST_F(SensorPageTest, CalibrationWriteAndRead)
{
    struct Case {
        const char* k;
        std::uint8_t dtr1, dtr2;
    };
    SetScript([](const Bytes&, int) -> std::optional<Answer> { return Answer{{'Y', 0xFF}}; });
    // The same k encoding as SensorKToDtr: 1.005 goes out as 0 and 1.
    for (const Case c : {Case{"1.25", 25, 1}, Case{"0.125", 13, 0}, Case{"1.005", 0, 1}}) {
        SCOPED_TRACE(c.k);
        page->kEdit->setText(QString::fromLatin1(c.k));
        page->bEdit->setText(QStringLiteral("-5"));
        Run(&CDALI_Sensor::OnCalibrationSetting);
        const auto sent = link.Sent();
        // Two word steps of three frames: DTR1, DTR2 and 0xFD for k, then b's low and high byte
        // and 0xFE.
        ASSERT_EQ(sent.size(), 6u);
        // The line has the page's text alone.
        EXPECT_EQ(sent[0].log, ">Setting Illumination adjustment parameters...");
        EXPECT_EQ(sent[0].data, (Bytes{0x80, 0xE8, 0xC3, c.dtr1, 0}));
        EXPECT_EQ(sent[1].data, (Bytes{0x80, 0xE8, 0xC5, c.dtr2, 0}));
        EXPECT_EQ(sent[2].data, (Bytes{0xC1, 0xE8, ADDRESS_BYTE, 0xFD, 0}));
        EXPECT_EQ(sent[3].data, (Bytes{0x80, 0xE8, 0xC3, 0xFB, 0}));
        EXPECT_EQ(sent[4].data, (Bytes{0x80, 0xE8, 0xC5, 0xFF, 0}));
        EXPECT_EQ(sent[5].data, (Bytes{0xC1, 0xE8, ADDRESS_BYTE, 0xFE, 0}));
        EXPECT_EQ(log, QStringList{QStringLiteral("0:0:1:OK.")});
    }

    // The read puts k := 1 and b := 0 first, then reads 1.25 and -5 back.
    SensorWith({{0xFB, 0x0119}, {0xFC, 0xFFFB}});
    // The query sets k to 1 before any frame is answered, which the next checks confirm before
    // pumping.
    page->kEdit->setText(QStringLiteral("3"));
    link.ClearSent();
    log.clear();
    page->OnCalibrationQuery();
    EXPECT_EQ(page->kEdit->text(), QStringLiteral("1"));
    ASSERT_TRUE(PumpUntil([this] { return !page->Busy(); }));
    const auto sent = link.Sent();
    // Each parameter takes a query and its two DTR queries: 0x0119 gives 25 and 1, so 1.25, and
    // 0xFFFB gives -5.
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(sent[0].log, "B0M1A7R0>Read Illumination adjustment parameters...");
    EXPECT_EQ(sent[0].data, (Bytes{0xC0, 0xE8, ADDRESS_BYTE, 0xFB, 0}));
    EXPECT_EQ(sent[3].data, (Bytes{0xC0, 0xE8, ADDRESS_BYTE, 0xFC, 0}));
    EXPECT_EQ(page->kEdit->text(), QStringLiteral("1.25"));
    EXPECT_EQ(page->bEdit->text(), QStringLiteral("-5"));
    EXPECT_EQ(log, QStringList{QStringLiteral("0:0:1:OK.")});
}

TEST_F(SensorPageTest, ANewOperationStopsTheRunningOne)
{
    // The read's only frame gets no answer, so the read blocks in a real wait.
    realWait = true;  // the first read waits for a reply that never comes
    SetScript([](const Bytes&, int) -> std::optional<Answer> { return std::nullopt; });
    page->OnRead();
    ASSERT_TRUE(PumpUntil([this] { return link.Sent().size() == 1; }));
    realWait = false;
    SetScript([](const Bytes&, int) -> std::optional<Answer> { return Answer{{'Y', 0xFF}}; });
    // Starting another operation releases the waiting read: 1 read frame plus the 6 calibration
    // frames makes 7.
    page->OnCalibrationSetting();
    ASSERT_TRUE(PumpUntil([this] { return !page->Busy(); }));
    const auto sent = link.Sent();
    ASSERT_EQ(sent.size(), 7u);
    EXPECT_EQ(sent[1].log, ">Setting Illumination adjustment parameters...");
}

TEST_F(SensorPageTest, ClosingWhileTheWorkerWaitsEndsCleanly)
{
    realWait = true;
    SetScript([](const Bytes&, int) -> std::optional<Answer> { return std::nullopt; });
    page->OnSave();
    ASSERT_TRUE(PumpUntil([this] { return link.Sent().size() == 1; }));
    // Closing releases the waiting save, so the page is no longer busy at once and no further
    // frame goes out.
    page->Closing();
    EXPECT_FALSE(page->Busy());
    page.reset();
    EXPECT_EQ(link.Sent().size(), 1u);
}

TEST_F(SensorPageTest, ChineseTexts)
{
    // The fixture's page is destroyed so that only the sheet's page receives answers.
    page.reset();
    g_chineseUi = 1;
    platform::SetChineseTranslator(true);
    {
        CPropertySheet sheet(QStringLiteral("Resource Parameters"));
        InputPageTarget t;
        t.master = 1;
        t.address = GEAR;
        t.idText = QStringLiteral("B0M1A7R0");
        auto* scenes = new CPropertyPage(QStringLiteral("Scene"));
        // The page gets the scene page through this callback; the sheet shows it as the second
        // tab.
        t.scenePage = [scenes] { return scenes; };
        auto* p = new CDALI_Sensor(t);
        receiver = p;
        sheet.AddPage(p);
        sheet.AddPage(scenes);
        sheet.show();
        EXPECT_EQ(sheet.Tabs()->tabText(0), QString::fromUtf8("参数"));
        EXPECT_EQ(sheet.Tabs()->tabText(1), QString::fromUtf8("场景"));
        EXPECT_EQ(p->readButton->text(), QString::fromUtf8("读取"));
        EXPECT_EQ(p->luxMinLabel->text(), QString::fromUtf8("最小照度:"));
        EXPECT_EQ(p->modeCombo->itemText(0), QStringLiteral("Model 1"));
        SetScript([](const Bytes&, int) -> std::optional<Answer> { return Answer{{'N'}}; });
        // A refusal does not stop the write: all six frames are sent, and the first log line is
        // the Chinese failure line.
        p->OnCalibrationSetting();
        ASSERT_TRUE(PumpUntil([p] { return !p->Busy(); }));
        const auto sent = link.Sent();
        ASSERT_EQ(sent.size(), 6u);
        EXPECT_EQ(QString::fromStdString(sent[0].log), QString::fromUtf8(">设置照度校准参数..."));
        ASSERT_FALSE(log.isEmpty());
        EXPECT_EQ(log[0], QString::fromUtf8("0:0:12:失败."));
        sheet.reject();
    }
    // The sheet has closed at the end of the block; the language is reset so later tests see
    // English.
    platform::SetChineseTranslator(false);
    g_chineseUi = 0;
}
