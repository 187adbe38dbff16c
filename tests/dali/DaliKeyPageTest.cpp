// The DALI key page (495) against a scripted key: the read's frames and what its answers
// select, a key that does not answer its colour temperatures, the save's frames and values,
// its refusal for 0xE4 keys, the lists' rules, replies from another controller, short
// replies and a page closed while its worker waits.
#include "dali/DaliKeyPage.h"

#include "dali/DialogValue.h"
#include "dali/ForwardingScript.h"
#include "link/Purposes.h"
#include "platform/Language.h"
#include "platform/MessageBox.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <map>

using namespace fwdtest;

namespace {

// A key: its answers by opcode; 0xF5 / 0xF6 load the colour temperatures for the DTR queries.
struct KeyModel {
    // The answers in the order the page reads them: 0xF1 target 70, 0xF4 on value 105, 0xF2 short
    // press 1, 0xF3 long press 0, 0xF0 report 1.
    std::map<int, std::uint8_t> answers = {{0xF1, 70}, {0xF4, 105}, {0xF2, 1}, {0xF3, 0}, {0xF0, 1}};
    // These limits are held until 0xF5 or 0xF6 loads one of them.
    std::uint16_t coolest = 153, warmest = 370;
    // The value loaded last; 0x9D reads its high byte and 0x9C its low byte.
    std::uint16_t loaded = 0;

    // Frames whose third byte is 0xA3, 0xC3 or 0xC5 get status 0xFF, as does any opcode without an
    // answer. So coolest 153 is read back as 0x00 after 0x9D and 0x99 after 0x9C.
    Reply operator()(const Frame& f)
    {
        const int op = f.data.at(3);
        if (f.data.at(2) == 0xA3 || f.data.at(2) == 0xC3 || f.data.at(2) == 0xC5)
            return Reply::Status(0xFF);
        if (op == 0xF5 || op == 0xF6) {
            loaded = op == 0xF5 ? coolest : warmest;
            return Reply::Status(0xFF);
        }
        if (op == 0x9D)
            return Reply::Answer(static_cast<std::uint8_t>(loaded >> 8));
        if (op == 0x9C)
            return Reply::Answer(static_cast<std::uint8_t>(loaded & 0xFF));
        if (auto it = answers.find(op); it != answers.end())
            return Reply::Answer(it->second);
        return Reply::Status(0xFF);
    }
};

} // namespace

// Runs the key page against KeyModel through the forwarding script. Device 5 on bus 0, master 1 is
// typed 0xE4, and the English texts are selected.
class DaliKeyPageTest : public ForwardingFixture {
protected:
    void SetUp() override
    {
        ForwardingFixture::SetUp();
        g_chineseUi = 0;
        SetDeviceType(0, 1, 5, 0xE4);
        // runConverter is a static hook that some tests replace, so it is saved here and put back
        // in TearDown.
        savedConverter_ = CDALIKey::runConverter;
        platform::SetMessageBoxScripted(true);
        script = [this](const testlink::SentRequest&, const Frame& f) { return key(f); };
    }
    void TearDown() override
    {
        // The page goes first and its reply registration after it. The message boxes and the
        // converter are restored before the base fixture ends.
        page.reset();
        registration_.reset();
        platform::SetMessageBoxScripted(false);
        CDALIKey::runConverter = savedConverter_;
        ForwardingFixture::TearDown();
    }
    // Builds a fresh page for one key. The shell's selected slave type decides what the page
    // offers, and the id text, for example B0M1A5R2, opens its log lines. Calling it again
    // replaces both the page and its registration.
    void Open(int selectedType = 0xE4, std::uint8_t keyNumber = 0)
    {
        dali::InputPageTarget t;
        t.bus = 0;
        t.master = 1;
        t.address = 5;
        t.resource = keyNumber;
        t.idText = QStringLiteral("B0M1A5R%1").arg(keyNumber);
        daliShell_.selectedSlaveType = [selectedType] { return selectedType; };
        page = std::make_unique<CDALIKey>(t);
        page->show();
        QPointer<CDALIKey> p(page.get());
        // Replies for the key purpose reach the page only while the QPointer still sees it, so a
        // reply that arrives after the page is gone is dropped.
        registration_ = link.RegisterPurpose(PURPOSE_DALI_KEY, [p](ReplyRecord* r) {
            if (p)
                p->OnDeviceReply(r);
        }, {}, {});
    }
    // Starts a read or a save and pumps until the worker stops. The zero-length pump and
    // processEvents then let queued replies and log updates land before the checks.
    void RunToEnd(const std::function<void()>& start)
    {
        start();
        ASSERT_TRUE(PumpUntil([this] { return !page->Working(); }));
        PumpUntil([] { return false; }, 0);
        QApplication::processEvents();
    }
    static QString Text(const QComboBox* c) { return c->currentIndex() < 0 ? QStringLiteral("<none>") : c->currentText(); }

    KeyModel key;
    std::unique_ptr<CDALIKey> page;

private:
    LinkRegistration registration_;
    std::function<void(QWidget*)> savedConverter_;
};

// The read sends one 0xA3 frame first. It then asks for target, on value, short press, long press
// and report, and finally loads coolest and warmest, reading each as two bytes.
TEST_F(DaliKeyPageTest, ReadSendsItsFramesInOrderAndShowsTheAnswers)
{
    Open();
    RunToEnd([this] { page->OnRead(); });
    EXPECT_EQ(FrameTexts(), (std::vector<std::string>{"80 A3 00/A3", "C2 0B F1/F1", "C2 0B F4/F4", "C2 0B F2/F2",
                                                      "C2 0B F3/F3", "C2 0B F0/F0", "C0 0B F5/F5", "82 0B 9D/9D",
                                                      "82 0B 9C/9C", "C0 0B F6/F6", "82 0B 9D/9D", "82 0B 9C/9C"}));
    const auto frames = Frames();
    for (const Frame& f : frames) {
        EXPECT_EQ(f.data.at(1), 0xE4);  // the key device's type
        EXPECT_EQ(f.data.at(4), 0);
    }
    // Only the first frame carries the log text; resource 0 is named Key1.
    EXPECT_EQ(frames[0].log, "B0M1A5R0>Read Key1 Variables ... ");
    for (std::size_t i = 1; i < frames.size(); ++i)
        EXPECT_EQ(frames[i].log, "");
    // The target answer 70 is 64 + 6, which is group 6. The on value answer 105 selects index 105
    // directly.
    EXPECT_EQ(Text(page->targetTypeCombo), "Group");
    EXPECT_EQ(Text(page->targetNumberCombo), "6");
    EXPECT_EQ(page->targetLabel->text(), "Group");
    EXPECT_EQ(page->onValueCombo->currentIndex(), 105);
    EXPECT_EQ(Text(page->onValueCombo), "Goto Scene 4");
    EXPECT_EQ(page->shortPressCombo->count(), 2);  // the scene list
    EXPECT_EQ(Text(page->shortPressCombo), "ON");
    EXPECT_EQ(Text(page->longPressCombo), "None");
    EXPECT_EQ(Text(page->reportCombo), "Enable");
    EXPECT_EQ(page->tcCoolest, 153u);
    EXPECT_EQ(page->tcWarmest, 370u);
    EXPECT_EQ(page->coolestEdit->text(), "153");
    EXPECT_EQ(page->warmestEdit->text(), "370");
    // Once every answer has arrived, the log line gets "OK." appended.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"B0M1A5R0>Read Key1 Variables ... OK."}));
}

// Before each reply the target is set to Group 2, so a code that fits no kind leaves Group 2
// showing. 0..63 is an address, 64..79 a group, 83 is scene 3, 253 is mask and 255 is broadcast.
TEST_F(DaliKeyPageTest, TargetAnswersSelectTheirTypeAndNumber)
{
    struct Case {
        std::uint8_t code;
        const char* type;
        const char* number;
    };
    const Case cases[] = {{0, "Address", "0"},    {63, "Address", "63"}, {64, "Group", "0"}, {79, "Group", "15"},
                          {83, "Sence", "3"},     {255, "Broadcast", "None"}, {253, "Mask", "None"},
                          {96, "Group", "2"},     {254, "Group", "2"}};  // 96..252, 254: unchanged
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        page->targetTypeCombo->setCurrentIndex(dali::KEY_TARGET_GROUP);
        page->OnTargetTypeChanged();
        page->targetNumberCombo->setCurrentIndex(2);
        const std::uint8_t data[] = {'Y', 0xA5, c.code};
        ReplyRecord r;
        // Source 0x0001 is bus 0, master 1, the controller the page was opened for. requestKind
        // 0xF1 marks the reply as the target answer.
        r.source = 0x0001;
        r.command = 4;
        r.length = 3;
        r.data = data;
        r.requestKind = 0xF1;
        page->OnDeviceReply(&r);
        EXPECT_EQ(Text(page->targetTypeCombo), c.type);
        EXPECT_EQ(Text(page->targetNumberCombo), c.number);
    }
}

// Without colour-temperature answers both limits stay 1 and the log line never gets "OK.". With no
// reply the read stops after the seventh frame, the 0xF5 load; status 0x55 lets all twelve frames
// go.
TEST_F(DaliKeyPageTest, AKeyThatDoesNotAnswerItsColourTemperaturesKeepsOneAndOne)
{
    struct Case {
        const char* what;
        bool noReply;  // the controller sends nothing for 0xF5 (else the key answers 0x55)
        std::size_t frames;
    };
    for (const Case& c : {Case{"no reply to 0xF5", true, 7}, Case{"status 0x55", false, 12}}) {
        SCOPED_TRACE(c.what);
        link.ClearSent();
        log.lines.clear();
        Open();
        script = [&c, this](const testlink::SentRequest&, const Frame& f) {
            const int op = f.data.at(3);
            if (f.data.at(2) == 0x0B && (op == 0xF5 || op == 0xF6 || op == 0x9C || op == 0x9D))
                return c.noReply ? Reply::Silent() : Reply::Status(0x55);
            return key(f);
        };
        RunToEnd([this] { page->OnRead(); });
        EXPECT_EQ(Frames().size(), c.frames);
        EXPECT_EQ(page->tcCoolest, 1u);
        EXPECT_EQ(page->tcWarmest, 1u);
        EXPECT_EQ(page->coolestEdit->text(), "1");
        EXPECT_EQ(log.lines, (std::vector<std::string>{"B0M1A5R0>Read Key1 Variables ... "}));
        // The report answer arrives before the colour temperatures, so it is still shown.
        EXPECT_EQ(Text(page->reportCombo), "Enable");
    }
}

// Each setting goes as a value frame with 0xC3 followed by its command: address 9, on value 50 =
// 0x32, short press 3, long press 2 and report 1. Each colour temperature sends its low byte with
// 0xC3 and its high byte with 0xC5 before its command. So 0x0099 goes as 99, 00, and 0x01F4 goes
// as F4, 01.
TEST_F(DaliKeyPageTest, SaveSendsEverySettingAsTakenFromTheControls)
{
    Open(0xE4, 2);
    page->targetTypeCombo->setCurrentIndex(dali::KEY_TARGET_ADDRESS);
    page->OnTargetTypeChanged();
    page->targetNumberCombo->setCurrentIndex(9);
    page->onValueCombo->setCurrentIndex(50);
    page->OnOnValueChanged();
    page->shortPressCombo->setCurrentIndex(3);
    page->longPressCombo->setCurrentIndex(2);
    page->reportCombo->setCurrentIndex(1);
    page->tcCoolest = 0x0099;
    page->tcWarmest = 0x01F4;
    RunToEnd([this] { page->OnSave(); });
    EXPECT_EQ(FrameTexts(),
              (std::vector<std::string>{"80 A3 02/A3", "80 C3 09/A3", "C1 0B E0/E0", "80 C3 32/A3", "C1 0B E5/E5",
                                        "80 C3 03/A3", "C1 0B E1/E1", "80 C3 02/A3", "C1 0B E2/E2", "80 C3 01/A3",
                                        "C1 0B E3/E3", "80 C3 99/A3", "80 C5 00/A3", "C1 0B E9/E9", "80 C3 F4/A3",
                                        "80 C5 01/A3", "C1 0B EA/EA"}));
    // Key number 2 is named Key3.
    EXPECT_EQ(Frames()[0].log, "B0M1A5R2>Save Key3 Variables ... ");
    EXPECT_EQ(log.lines, (std::vector<std::string>{"B0M1A5R2>Save Key3 Variables ... OK."}));
}

// Broadcast saves 0xFF, scene 3 saves 0x53 = 80 + 3, group 15 saves 0x4F = 64 + 15 and mask saves
// 0xFD; with no type selected, mask is saved. The report switch sends its value, then E3 when on
// or E4 when off.
TEST_F(DaliKeyPageTest, SavedTargetCodesAndTheReportSwitch)
{
    struct Case {
        int type, number, report;
        std::string target, reportFrame;
    };
    const Case cases[] = {
        {dali::KEY_TARGET_BROADCAST, 0, 1, "80 C3 FF/A3", "C1 0B E3/E3"},
        {dali::KEY_TARGET_SCENE, 3, 1, "80 C3 53/A3", "C1 0B E3/E3"},
        {dali::KEY_TARGET_GROUP, 15, 0, "80 C3 4F/A3", "C1 0B E4/E4"},
        {dali::KEY_TARGET_MASK, 0, 0, "80 C3 FD/A3", "C1 0B E4/E4"},
        {-1, -1, 1, "80 C3 FD/A3", "C1 0B E3/E3"},  // no type: Mask
    };
    Open(0xE0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        link.ClearSent();
        page->targetTypeCombo->setCurrentIndex(c.type);
        if (c.type >= 0)
            page->OnTargetTypeChanged();
        page->targetNumberCombo->setCurrentIndex(c.number);
        page->reportCombo->setCurrentIndex(c.report);
        RunToEnd([this] { page->OnSave(); });
        const auto texts = FrameTexts();
        ASSERT_EQ(texts.size(), 17u);  // the colour temperatures for every key
        EXPECT_EQ(texts[1], c.target);
        EXPECT_EQ(texts[2], "C1 0B E0/E0");
        EXPECT_EQ(texts[9], c.report ? "80 C3 01/A3" : "80 C3 00/A3");
        EXPECT_EQ(texts[10], c.reportFrame);
    }
}

// Only a 0xE4 key is checked. Coolest above warmest, or either value zero, brings the warning, and
// the save then sends nothing whether the box is answered Ok or Cancel. Equal values pass, and a
// 0xE0 key skips the check.
TEST_F(DaliKeyPageTest, SaveOfATcKeyIsRefusedForCoolestAboveWarmestOrZero)
{
    struct Case {
        int type;
        std::uint32_t coolest, warmest;
        platform::MbAnswer answer;
        bool refused;
    };
    const Case cases[] = {
        {0xE4, 500, 142, platform::MbAnswer::Ok, true},      {0xE4, 500, 142, platform::MbAnswer::Cancel, true},
        {0xE4, 0, 300, platform::MbAnswer::Ok, true},        {0xE4, 300, 0, platform::MbAnswer::Ok, true},
        {0xE4, 300, 300, platform::MbAnswer::Ok, false},     {0xE0, 500, 142, platform::MbAnswer::Ok, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.coolest << " " << c.warmest);
        link.ClearSent();
        Open(c.type);
        page->tcCoolest = c.coolest;
        page->tcWarmest = c.warmest;
        if (c.refused)
            platform::QueueMessageBoxAnswer(c.answer);
        RunToEnd([this] { page->OnSave(); });
        const auto boxes = platform::TakeShownMessageBoxes();
        if (c.refused) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text,
                      "Data error! the Coolest must be less than or equal to Warmest,and not equal to zero.");
            EXPECT_EQ(boxes[0].icon, platform::MbIcon::Warning);
            EXPECT_EQ(boxes[0].buttons, platform::MbButtons::OkCancel);
            EXPECT_TRUE(Frames().empty());
        } else {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(Frames().size(), 17u);
        }
    }
}

// A 0xE0 key hides the colour temperatures and offers six short-press actions. An on value at
// index 101 cuts the short-press list to two entries and the long-press list to one.
TEST_F(DaliKeyPageTest, ListsFollowTheTargetTypeOnValueAndDeviceType)
{
    Open(0xE0);
    EXPECT_FALSE(page->coolestEdit->isVisibleTo(page.get()));
    EXPECT_FALSE(page->warmestButton->isVisibleTo(page.get()));
    EXPECT_EQ(page->shortPressCombo->count(), 6);
    EXPECT_EQ(Text(page->onValueCombo), "ON 100%");
    EXPECT_EQ(Text(page->reportCombo), "Enable");
    EXPECT_EQ(page->keyNumberCombo->currentText(), "Key 1");
    // Scene 0 as on value: "None"/"ON" and "None".
    page->onValueCombo->setCurrentIndex(101);
    page->OnOnValueChanged();
    EXPECT_EQ(page->shortPressCombo->count(), 2);
    EXPECT_EQ(page->longPressCombo->count(), 1);
    EXPECT_EQ(Text(page->longPressCombo), "None");
    // Sence: the number list 0..15, the scene lists, the on value disabled.
    page->onValueCombo->setCurrentIndex(10);
    page->targetTypeCombo->setCurrentIndex(dali::KEY_TARGET_SCENE);
    page->OnTargetTypeChanged();
    EXPECT_EQ(page->targetNumberCombo->count(), 16);
    EXPECT_FALSE(page->onValueCombo->isEnabled());
    EXPECT_EQ(page->shortPressCombo->count(), 2);
    EXPECT_EQ(page->targetLabel->text(), "Sence");
    page->targetTypeCombo->setCurrentIndex(dali::KEY_TARGET_BROADCAST);
    page->OnTargetTypeChanged();
    EXPECT_TRUE(page->onValueCombo->isEnabled());
    EXPECT_EQ(page->targetNumberCombo->count(), 1);
    EXPECT_EQ(page->shortPressCombo->count(), 6);
    // A 0xE4 key: the ten short-press actions, the colour temperatures shown; a long press
    // after a short press above 5 falls back to "None".
    Open(0xE4);
    EXPECT_TRUE(page->coolestEdit->isVisibleTo(page.get()));
    EXPECT_EQ(page->shortPressCombo->count(), 10);
    page->shortPressCombo->setCurrentIndex(8);
    page->longPressCombo->setCurrentIndex(2);
    page->OnLongPressChanged();
    EXPECT_EQ(page->longPressCombo->currentIndex(), 0);
    // With on value 110, choosing short press 1 keeps that choice.
    page->onValueCombo->setCurrentIndex(110);
    page->OnOnValueChanged();
    page->shortPressCombo->setCurrentIndex(1);
    page->OnShortPressChanged();
    EXPECT_EQ(page->shortPressCombo->currentIndex(), 1);
}

// runConverter receives the current limit through g_dialogValue: 142 for coolest and 500 for
// warmest, before any read. The page takes back whatever is left there, even 0.
TEST_F(DaliKeyPageTest, TheConverterButtonsTakeTheValueBackWhateverItIs)
{
    Open();
    std::vector<int> handed;
    CDALIKey::runConverter = [&handed](QWidget*) {
        handed.push_back(g_dialogValue);
        g_dialogValue = handed.size() == 1 ? 250 : 0;
    };
    page->OnEditCoolest();
    page->OnEditWarmest();
    EXPECT_EQ(handed, (std::vector<int>{142, 500}));
    EXPECT_EQ(page->tcCoolest, 250u);
    EXPECT_EQ(page->tcWarmest, 0u);
    EXPECT_EQ(page->warmestEdit->text(), "0");
}

// The 0xF1 answer comes from controller 2 and is ignored, so the wait runs out after the second
// frame. The target stays unselected and the log gets no "OK.".
TEST_F(DaliKeyPageTest, RepliesFromAnotherControllerAreIgnoredAndShortRepliesAreRefusals)
{
    Open();
    script = [this](const testlink::SentRequest&, const Frame& f) {
        const int op = f.data.at(3);
        if (f.data.at(2) == 0x0B && op == 0xF1) {
            Reply r = Reply::Answer(5);
            r.source = 0x0002;  // controller 2 answers
            return r;
        }
        return key(f);
    };
    RunToEnd([this] { page->OnRead(); });
    EXPECT_EQ(Frames().size(), 2u);  // the wait for 0xF1 ran out
    EXPECT_EQ(Text(page->targetTypeCombo), "<none>");
    EXPECT_EQ(log.lines, (std::vector<std::string>{"B0M1A5R0>Read Key1 Variables ... "}));

    struct Case {
        const char* what;
        Bytes data;
        std::size_t frames;
        const char* appended;
    };
    // A short reply, or one that starts with 'N', fails only that value: the log gets
    // "Failure.[yellow]", the worker still sends all twelve frames, and the line ends with "OK.".
    const Case cases[] = {
        {"0xA5 without the answer byte", {'Y', 0xA5}, 12, "Failure.[yellow]"},
        {"no status byte", {'Y'}, 12, "Failure.[yellow]"},
        {"refused", {'N', 0xA5, 70}, 12, "Failure.[yellow]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        link.ClearSent();
        log.lines.clear();
        script = [&c, this](const testlink::SentRequest&, const Frame& f) {
            if (f.data.at(2) == 0x0B && f.data.at(3) == 0xF1)
                return Reply::Data(c.data);
            return key(f);
        };
        RunToEnd([this] { page->OnRead(); });
        EXPECT_EQ(Frames().size(), c.frames);  // the worker goes on
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0], std::string("B0M1A5R0>Read Key1 Variables ... ") + c.appended + "OK.");
        EXPECT_EQ(Text(page->targetTypeCombo), "<none>");
    }
}

// The answer to 0xF4, the third frame, is held back. StopWorker ends the wait and the page is
// destroyed, so delivering the held reply later changes no log line and sends no further frames.
TEST_F(DaliKeyPageTest, APageClosedWhileItsWorkerWaitsEndsCleanlyAndALateReplyReachesNothing)
{
    Open();
    script = [this](const testlink::SentRequest&, const Frame& f) {
        if (f.data.at(2) == 0x0B && f.data.at(3) == 0xF4)
            return Reply::Hold({'Y', 0xA5, 50});
        return key(f);
    };
    page->OnRead();
    ASSERT_TRUE(PumpUntil([this] { return Frames().size() == 3; }));
    page->StopWorker();
    EXPECT_FALSE(page->Working());
    page.reset();
    const auto before = log.lines;
    DeliverHeld();  // the late reply reaches no page
    EXPECT_EQ(log.lines, before);
    EXPECT_EQ(Frames().size(), 3u);
}

// Both the Chinese translator and g_chineseUi are switched on, and the page sits in a property
// sheet. The tab title, the read's log line and the save's refusal all come out in Chinese. Both
// switches are turned off again at the end.
TEST_F(DaliKeyPageTest, ChineseTabLogLinesAndResults)
{
    ASSERT_TRUE(platform::SetChineseTranslator(true));
    g_chineseUi = 1;
    CPropertySheet sheet(QStringLiteral("sheet"));
    dali::InputPageTarget t;
    t.bus = 0;
    t.master = 1;
    t.address = 5;
    t.idText = QStringLiteral("B0M1A5R0");
    daliShell_.selectedSlaveType = [] { return 0xE4; };
    auto* keyPage = new CDALIKey(t);
    sheet.AddPage(keyPage);
    sheet.show();
    QApplication::processEvents();
    EXPECT_EQ(sheet.Tabs()->tabText(0), "参数");
    QPointer<CDALIKey> p(keyPage);
    auto registration = link.RegisterPurpose(PURPOSE_DALI_KEY, [p](ReplyRecord* r) {
        if (p)
            p->OnDeviceReply(r);
    }, {}, {});
    keyPage->OnRead();
    ASSERT_TRUE(PumpUntil([keyPage] { return !keyPage->Working(); }));
    QApplication::processEvents();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"B0M1A5R0>读取Key1参数 ... 成功."}));
    log.lines.clear();
    // Coolest above warmest on a 0xE4 key, the same refusal case as in the English test.
    keyPage->tcCoolest = 500;
    keyPage->tcWarmest = 142;
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Ok);
    keyPage->OnSave();
    const auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "参数错误! 最冷值要小于或者等于最暖值,而且不能为0.");
    sheet.hide();
    platform::SetChineseTranslator(false);
    g_chineseUi = 0;
}
