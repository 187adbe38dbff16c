// The DALI presence detector page (590) against a scripted detector: the read and its
// answers, a read unanswered at its first request, the save's frames, the CDS query from the
// user-interface thread, replies from another controller, short replies, the tab captions and
// a page closed while its worker waits.
#include "dali/DaliPirPage.h"

#include "dali/ForwardingScript.h"
#include "link/Purposes.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <map>

using namespace fwdtest;

namespace {

// Answers of the scripted detector keyed by a query frame's byte 3. The read test traces them:
// 0xA1 gives maximum level 200, 0xA2 gives minimum 10, 0xA5 gives fade byte 0x63, 0xF0 gives
// report 1, and 0xA0 gives the CDS value 77.
std::map<int, std::uint8_t> DefaultAnswers()
{
    return {{0xA1, 200}, {0xA2, 10}, {0xA5, 0x63}, {0xF0, 1}, {0xA0, 77}};
}

} // namespace

class DaliPirPageTest : public ForwardingFixture {
protected:
    void SetUp() override
    {
        ForwardingFixture::SetUp();
        // Reset so captions use the default language; only the Chinese tab test sets it, and
        // TearDown clears it again.
        g_chineseUi = 0;
        // The detector at bus 0, master 1, address 6 gets type 0xE7, which the page puts in byte 1
        // of every frame; the fixture restores the old type in its TearDown.
        SetDeviceType(0, 1, 6, 0xE7);
        script = [this](const testlink::SentRequest&, const Frame& f) { return Detector(f); };
    }
    void TearDown() override
    {
        // The page goes first; a reply that arrives before the registration is dropped finds the
        // QPointer null and does nothing.
        page.reset();
        registration_.reset();
        g_chineseUi = 0;
        ForwardingFixture::TearDown();
    }
    // Only frames with 0x0D in byte 2 are looked up; a DTR0 frame such as "80 A3 00" and any
    // unknown opcode get status 0xFF.
    Reply Detector(const Frame& f)
    {
        if (f.data.at(2) != 0x0D)
            return Reply::Status(0xFF);
        if (auto it = answers.find(f.data.at(3)); it != answers.end())
            return Reply::Answer(it->second);
        return Reply::Status(0xFF);
    }
    // With init false the page stays hidden, so a test can look at it before show; the
    // registration is made either way.
    void Open(bool init = true)
    {
        dali::InputPageTarget t;
        t.bus = 0;
        t.master = 1;
        t.address = 6;
        t.resource = 0;
        t.idText = QStringLiteral("B0M1A6R0");
        page = std::make_unique<CDaliPir>(t);
        if (init)
            page->show();
        // Replies are routed through a QPointer, so one delivered after the page is destroyed is
        // skipped instead of reaching a dangling page.
        QPointer<CDaliPir> p(page.get());
        registration_ = link.RegisterPurpose(PURPOSE_DALI_PIR, [p](ReplyRecord* r) {
            if (p)
                p->OnDeviceReply(r);
        }, {}, {});
    }
    // Runs the operation, pumps until the worker is idle, then processes events once more so
    // updates posted at its end reach the widgets; running out of time fails the test.
    void RunToEnd(const std::function<void()>& start)
    {
        start();
        ASSERT_TRUE(PumpUntil([this] { return !page->Working(); }));
        QApplication::processEvents();
    }
    static QString Text(const QComboBox* c) { return c->currentIndex() < 0 ? QStringLiteral("<none>") : c->currentText(); }

    std::map<int, std::uint8_t> answers = DefaultAnswers();
    std::unique_ptr<CDaliPir> page;

private:
    LinkRegistration registration_;
};

TEST_F(DaliPirPageTest, ButtonsWaitForTheListsThenTheDefaultsShow)
{
    Open(false);
    EXPECT_FALSE(page->readButton->isEnabled());
    EXPECT_FALSE(page->saveButton->isEnabled());
    page->show();
    EXPECT_TRUE(page->readButton->isEnabled());
    EXPECT_TRUE(page->saveButton->isEnabled());
    EXPECT_EQ(page->maxLevelCombo->count(), 255);
    EXPECT_EQ(Text(page->maxLevelCombo), "20");
    EXPECT_EQ(Text(page->minLevelCombo), "20");
    EXPECT_EQ(page->fadeTimeCombo->count(), 16);
    EXPECT_EQ(Text(page->fadeTimeCombo), "6");
    EXPECT_EQ(Text(page->reportCombo), "Disable");
}

TEST_F(DaliPirPageTest, ReadSendsItsFramesAndShowsTheAnswers)
{
    Open();
    RunToEnd([this] { page->OnRead(); });
    // The DTR0 frame comes first, then four queries; the first three use mode 0x82 and the last
    // uses 0xC2, each with its opcode as the request kind.
    EXPECT_EQ(FrameTexts(), (std::vector<std::string>{"80 A3 00/A3", "82 0D A1/A1", "82 0D A2/A2", "82 0D A5/A5",
                                                      "C2 0D F0/F0"}));
    for (const Frame& f : Frames())
        EXPECT_EQ(f.data.at(1), 0xE7);
    EXPECT_EQ(Text(page->maxLevelCombo), "200");
    EXPECT_EQ(Text(page->minLevelCombo), "10");
    EXPECT_EQ(page->fadeTimeCombo->currentIndex(), 6);  // 0x63 >> 4
    EXPECT_EQ(Text(page->reportCombo), "Enable");
    EXPECT_EQ(log.lines, (std::vector<std::string>{"B0M1A6R0>Read Variables ... OK."}));
}

TEST_F(DaliPirPageTest, AnAnswerWithoutItemLeavesItsListWithoutSelection)
{
    // 255 matches no item of the 255-item list, while answer 200 selects "200" in the read test,
    // yet the read still goes on to fill the minimum.
    answers[0xA1] = 255;
    Open();
    RunToEnd([this] { page->OnRead(); });
    EXPECT_EQ(Text(page->maxLevelCombo), "<none>");
    EXPECT_EQ(Text(page->minLevelCombo), "10");
}

TEST_F(DaliPirPageTest, AReadUnansweredAtItsFirstRequestEndsThere)
{
    Open();
    // Silent replies make the first wait run out at once, so no query follows and the log line
    // gets no "OK.".
    script = [](const testlink::SentRequest&, const Frame&) { return Reply::Silent(); };
    RunToEnd([this] { page->OnRead(); });
    EXPECT_EQ(Frames().size(), 1u);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"B0M1A6R0>Read Variables ... "}));
    EXPECT_EQ(Text(page->maxLevelCombo), "<none>");
}

TEST_F(DaliPirPageTest, SaveSendsEachSettingThroughDtr0AndEndsWithTheReportSwitch)
{
    struct Case {
        int report;
        std::vector<std::string> tail;
    };
    Open();
    for (const Case& c : {Case{0, {"80 A3 00/A3", "C1 0D E4/E4"}}, Case{1, {"80 A3 01/A3", "C1 0D E3/E3"}}}) {
        SCOPED_TRACE(c.report);
        link.ClearSent();
        log.lines.clear();
        // Index 180 is sent as DTR0 0xB4 before opcode 0x2A, no selection goes as 0xFF before
        // 0x2B, and index 9 goes as 0x09 before 0x2E; the report index becomes the DTR0 value of
        // the tail.
        page->maxLevelCombo->setCurrentIndex(180);
        page->minLevelCombo->setCurrentIndex(-1);  // no selection: 255
        page->fadeTimeCombo->setCurrentIndex(9);
        page->reportCombo->setCurrentIndex(c.report);
        RunToEnd([this] { page->OnSave(); });
        std::vector<std::string> expected = {"80 A3 00/A3", "80 A3 B4/A3", "81 0D 2A/2A", "80 A3 FF/A3",
                                             "81 0D 2B/2B", "80 A3 09/A3", "81 0D 2E/2E"};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(FrameTexts(), expected);
        EXPECT_EQ(Frames()[0].log, "B0M1A6R0>SaveVariables ... ");
        EXPECT_EQ(log.lines, (std::vector<std::string>{"B0M1A6R0>SaveVariables ... OK."}));
    }
}

TEST_F(DaliPirPageTest, TheCdsQueryClearsTheFieldAndShowsTheAnswerWhenItComes)
{
    Open();
    page->cdsValueEdit->setText(QStringLiteral("12"));
    // Held: the page's real wait starts, and the test delivers the reply itself later.
    script = [](const testlink::SentRequest&, const Frame&) { return Reply::Hold({'Y', 0xA5, 77}); };
    page->OnQueryCds();
    const auto sent = link.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].data, (Bytes{0x82, 0xE7, 0x0D, 0xA0, 0}));
    EXPECT_EQ(sent[0].requestKind, 0xA0);
    EXPECT_EQ(sent[0].timeoutMs, 20000);
    EXPECT_EQ(sent[0].log, "B0M1A6R0>Read CDS value ... ");
    EXPECT_EQ(page->cdsValueEdit->text(), "");
    // The result is ignored; this only runs events and posted invokes until the zero bound passes,
    // so the request's posted log line lands before the held reply.
    PumpUntil([] { return false; }, 0);
    QApplication::processEvents();
    EXPECT_TRUE(DeliverHeld());
    EXPECT_EQ(page->cdsValueEdit->text(), "77");
    EXPECT_EQ(log.lines, (std::vector<std::string>{"B0M1A6R0>Read CDS value ...  Value=77"}));
    EXPECT_FALSE(page->Working());
}

TEST_F(DaliPirPageTest, RepliesFromAnotherControllerAreIgnoredAndShortRepliesAreRefusals)
{
    Open();
    script = [this](const testlink::SentRequest&, const Frame& f) {
        if (f.data.at(3) == 0xA2) {
            // A reply from a controller other than the one asked is ignored, so the wait for the
            // 0xA2 query ends unreleased and the read stops after three frames.
            Reply r = Reply::Answer(99);
            r.source = 0x0101;  // controller 1 of bus 1
            return r;
        }
        return Detector(f);
    };
    RunToEnd([this] { page->OnRead(); });
    EXPECT_EQ(Frames().size(), 3u);
    EXPECT_EQ(Text(page->minLevelCombo), "<none>");
    EXPECT_EQ(log.lines, (std::vector<std::string>{"B0M1A6R0>Read Variables ... "}));

    link.ClearSent();
    log.lines.clear();
    script = [this](const testlink::SentRequest&, const Frame& f) {
        // A reply without its answer byte counts as a refusal: "Failure." is logged in yellow and
        // the fade list keeps no selection, but the read goes on to its fifth frame and ends with
        // "OK.".
        if (f.data.at(3) == 0xA5)
            return Reply::Data({'Y', 0xA5});
        return Detector(f);
    };
    RunToEnd([this] { page->OnRead(); });
    EXPECT_EQ(Frames().size(), 5u);
    EXPECT_EQ(Text(page->fadeTimeCombo), "<none>");
    EXPECT_EQ(log.lines, (std::vector<std::string>{"B0M1A6R0>Read Variables ... Failure.[yellow]OK."}));
}

TEST_F(DaliPirPageTest, ChineseTabsOfTheDetectorAndItsScenePage)
{
    g_chineseUi = 1;
    CPropertySheet sheet(QStringLiteral("sheet"));
    auto* scenes = new CPropertyPage(QStringLiteral("Scene"));
    dali::InputPageTarget t;
    t.bus = 0;
    t.master = 1;
    t.address = 6;
    // The scene page is built with the caption "Scene", yet its tab is expected in Chinese once
    // the sheet is shown.
    t.scenePage = [scenes] { return scenes; };
    auto* pir = new CDaliPir(t);
    sheet.AddPage(pir);
    sheet.AddPage(scenes);
    sheet.show();
    QApplication::processEvents();
    EXPECT_TRUE(pir->Initialised());
    EXPECT_EQ(sheet.Tabs()->tabText(0), "参数");
    EXPECT_EQ(sheet.Tabs()->tabText(1), "场景");
    sheet.hide();
}

TEST_F(DaliPirPageTest, APageClosedWhileItsWorkerWaitsEndsCleanly)
{
    Open();
    script = [this](const testlink::SentRequest&, const Frame& f) {
        // The fourth frame's reply is held, so the worker sits in its real wait when the page
        // stops it.
        if (f.data.at(3) == 0xA5)
            return Reply::Hold({'Y', 0xA5, 0x10});
        return Detector(f);
    };
    page->OnRead();
    ASSERT_TRUE(PumpUntil([this] { return Frames().size() == 4; }));
    page->StopThreads();
    EXPECT_FALSE(page->Working());
    page.reset();
    const auto before = log.lines;
    // Delivered after the page is gone: the log stays as it was and no frame follows.
    DeliverHeld();
    EXPECT_EQ(log.lines, before);
    EXPECT_EQ(Frames().size(), 4u);
}
