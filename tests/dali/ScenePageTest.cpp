// The scene levels page: its lists, the read and save requests, the replies it takes and the
// ones it does not, and the page as the properties pane's sheet makes it.
#include "common/AppSettings.h"
#include "dali/DaliPropertyScene.h"
#include "support/FakeDaliShell.h"
#include "link/Purposes.h"
#include "link/core/Commands.h"
#include "platform/Language.h"
#include "support/FakeLink.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each test builds a page through Open, feeds it replies through Reply, and checks the requests
// the link recorded and the lines the shell's log hook collected.
class ScenePageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A 40 ms reply time: the read and the save go out with 120 ms, three times this value.
        g_comTimeout.store(40);
        // Each log call becomes one "newLine:text:back:line" string, so a whole run can be
        // compared as a single list.
        daliShell_.logOutput = [this](int newLine, int text, int back, const QString& line) {
            log << QStringLiteral("%1:%2:%3:%4").arg(newLine).arg(text).arg(back).arg(line);
        };
    }
    void TearDown() override
    {
        // The page goes first, while the link and shell it talks to still exist.
        page.reset();
    }
    // The id text becomes the prefix of each request's log line, as in "B0M1A9R0>Read Scene ... ".
    void Open(std::uint8_t gear = 9, std::uint8_t group = 16, std::uint8_t master = 1)
    {
        ScenePageTarget t;
        t.bus = 0;
        t.master = master;
        t.gear = gear;
        t.group = group;
        t.idText = QStringLiteral("B0M1A9R0");
        page = std::make_unique<CDaliPropertyScene>(t);
        page->show();
    }
    // The bus is the high byte of the source, so 0x0101 is bus 1 and 0x0001 is bus 0; data points
    // into the caller's vector, which lives for the whole call.
    void Reply(int command, const Bytes& data, int kind = dali::SCENE_REQUEST_KIND, std::uint32_t source = 0x0001)
    {
        ReplyRecord r;
        r.bus = static_cast<std::uint8_t>(source >> 8);
        r.source = source;
        r.command = static_cast<std::uint8_t>(command);
        r.length = static_cast<std::uint8_t>(data.size());
        r.data = data.data();
        r.requestKind = kind;
        page->OnDeviceReply(&r);
    }
    // 'Y', a count of 32 bytes, then 16 big-endian words; for example 150 becomes 0x00, 0x96.
    static Bytes ReadReply(const std::array<std::uint16_t, 16>& values)
    {
        Bytes d = {'Y', 32};
        for (std::uint16_t v : values) {
            d.push_back(static_cast<std::uint8_t>(v >> 8));
            d.push_back(static_cast<std::uint8_t>(v));
        }
        return d;
    }
    // Index -1 in every list means the read cleared it and nothing filled it.
    std::vector<int> Selections() const
    {
        std::vector<int> s;
        for (int k = 0; k < 16; ++k)
            s.push_back(page->SceneList(k)->currentIndex());
        return s;
    }

    testlink::FakeLink link;
    std::unique_ptr<CDaliPropertyScene> page;
    QStringList log;
    testshell::FakeDaliShell daliShell_;
};

TEST_F(ScenePageTest, ListsAreFilledAtMaskAndTheButtonsWaitForThem)
{
    ScenePageTarget t;
    t.gear = 9;
    // Constructed but never shown, so its lists are empty and both buttons stay off; Open also
    // shows the page, which fills the lists and turns the buttons on.
    CDaliPropertyScene unopened(t);
    EXPECT_FALSE(unopened.readButton->isEnabled());
    EXPECT_FALSE(unopened.saveButton->isEnabled());

    Open();
    EXPECT_TRUE(page->ListsFilled());
    EXPECT_TRUE(page->readButton->isEnabled());
    EXPECT_TRUE(page->saveButton->isEnabled());
    for (int k = 0; k < 16; ++k) {
        QComboBox* list = page->SceneList(k);
        // 256 items: 0 is OFF, 1 to 254 are levels from 0.100% to 100.000%, and 255 is MASK, the
        // default.
        ASSERT_EQ(list->count(), 256) << k;
        EXPECT_EQ(list->currentText(), QStringLiteral("255 (MASK)")) << k;
        EXPECT_EQ(page->SceneLabel(k)->text(), QStringLiteral("Scene %1").arg(k));
    }
    // The scene-to-list table: scene 1 in 1011, scene 3 in 1005.
    EXPECT_EQ(page->SceneList(1)->objectName(), QStringLiteral("list1011"));
    // Lists are named by their control ids, not in scene order: list1018 belongs to scene 15.
    EXPECT_EQ(page->SceneList(3)->objectName(), QStringLiteral("list1005"));
    EXPECT_EQ(page->findChild<QComboBox*>(QStringLiteral("list1018")), page->SceneList(15));
    const QComboBox* list = page->SceneList(0);
    EXPECT_EQ(list->itemText(0), QStringLiteral("0 (OFF)"));
    EXPECT_EQ(list->itemText(1), QStringLiteral("1 (0.100%)"));
    EXPECT_EQ(list->itemText(254), QStringLiteral("254 (100.000%)"));
    EXPECT_EQ(page->readButton->text(), QStringLiteral("Read"));
    EXPECT_EQ(page->saveButton->text(), QStringLiteral("Save"));
}

TEST_F(ScenePageTest, ReadOfGearNineWithThreeTimesTheReplyTimeOut)
{
    // The stale index 100 on scene 4 must not survive, because a read empties every list before it
    // sends.
    Open(9);
    page->SceneList(4)->setCurrentIndex(100);
    page->readButton->click();
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(page->SceneList(k)->currentIndex(), -1) << k;
    const auto sent = link.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, CMD_READ_GEAR_REGISTERS);
    // The first byte is the target, here gear 9 itself; TargetsOfAControllerResource covers the
    // other targets.
    EXPECT_EQ(sent[0].data, (Bytes{9, 12, 0, 16}));
    EXPECT_EQ(sent[0].timeoutMs, 120);
    EXPECT_EQ(sent[0].requestKind, 12);
    EXPECT_EQ(sent[0].purpose, PURPOSE_DALI_SCENES);
    EXPECT_EQ(sent[0].destination, 0x0001u);
    EXPECT_EQ(sent[0].source, 0x3F70u);
    EXPECT_EQ(sent[0].log, "B0M1A9R0>Read Scene ... ");

    std::array<std::uint16_t, 16> values{};
    for (int k = 0; k < 16; ++k)
        values[static_cast<std::size_t>(k)] = static_cast<std::uint16_t>(10 * k);
    // Scene 3 lives in list1005, and its word 0x00FF selects item 255, MASK; scene 15's 150
    // selects index 150.
    values[3] = 0x00FF;
    Reply(CMD_READ_GEAR_REGISTERS, ReadReply(values));
    EXPECT_EQ(page->findChild<QComboBox*>(QStringLiteral("list1005"))->currentText(), QStringLiteral("255 (MASK)"));
    EXPECT_EQ(page->SceneList(0)->currentText(), QStringLiteral("0 (OFF)"));
    EXPECT_EQ(page->SceneList(15)->currentIndex(), 150);
    EXPECT_EQ(page->SceneList(2)->currentIndex(), 20);
    EXPECT_EQ(log, QStringList{QStringLiteral("0:0:1:OK.")});
}

TEST_F(ScenePageTest, SaveRightAfterReadWritesMaskForEveryScene)
{
    Open(9);
    // The read has just set every list to -1, and a list with no selection is saved as 255, so
    // index 77 is lost.
    page->SceneList(1)->setCurrentIndex(77);
    page->readButton->click();
    page->saveButton->click();
    const auto sent = link.Sent();
    ASSERT_EQ(sent.size(), 2u);
    // The five header bytes, then a high and a low byte for each of the 16 scenes: 5 + 32 = 37
    // bytes.
    Bytes expected = {9, 12, 0, 16, 32};
    for (int k = 0; k < 16; ++k) {
        expected.push_back(0);
        expected.push_back(255);
    }
    EXPECT_EQ(sent[1].command, CMD_WRITE_GEAR_REGISTERS);
    EXPECT_EQ(sent[1].data, expected);
    EXPECT_EQ(sent[1].data.size(), 37u);
    EXPECT_EQ(sent[1].timeoutMs, 120);
    EXPECT_EQ(sent[1].requestKind, 12);
    EXPECT_EQ(sent[1].log, "B0M1A9R0>Save Scene ... ");

    // A chosen level goes out as its item index, scene 0 first.
    page->SceneList(0)->setCurrentIndex(0);
    // Scene k's high byte sits at 5 + 2k and its low byte at 6 + 2k, so data[8] is scene 1's 200
    // and data[10] is scene 2's 255, which is still cleared.
    page->SceneList(1)->setCurrentIndex(200);
    page->saveButton->click();
    const auto again = link.Sent();
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(again[2].data[5], 0);
    EXPECT_EQ(again[2].data[6], 0);
    EXPECT_EQ(again[2].data[8], 200);
    EXPECT_EQ(again[2].data[10], 255);
    // A write reply with only 'Y' counts as success and logs the one OK line.
    Reply(CMD_WRITE_GEAR_REGISTERS, {'Y'});
    EXPECT_EQ(log, QStringList{QStringLiteral("0:0:1:OK.")});
}

TEST_F(ScenePageTest, TargetsOfAControllerResource)
{
    struct Case {
        std::uint8_t gear, group, target;
    };
    // Gear 255 targets 64 plus the group (16 gives 80, 4 gives 68, 15 gives 79); any other gear is
    // its own target, whatever the group.
    for (const Case c : {Case{255, 16, 80}, Case{255, 4, 68}, Case{0, 4, 0}, Case{63, 16, 63}, Case{255, 15, 79}}) {
        SCOPED_TRACE(testing::Message() << int(c.gear) << "/" << int(c.group));
        link.ClearSent();
        Open(c.gear, c.group);
        // Calling the slots directly sends the same requests the buttons do.
        page->OnRead();
        page->OnSave();
        const auto sent = link.Sent();
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0].data[0], c.target);
        EXPECT_EQ(sent[1].data[0], c.target);
    }
}

TEST_F(ScenePageTest, RepliesThatFillNothing)
{
    struct Case {
        const char* name;
        int command;
        Bytes data;
        int kind;
        std::uint32_t source;
        const char* logged;  // nullptr: nothing
    };
    // The count byte says 32, but only two value words follow.
    Bytes shortOf32 = {'Y', 32, 0, 5, 0, 6};  // a count of 32 but three values
    // All values zero, so if it were taken every list would move to index 0 and not stay at -1.
    Bytes full = ReadReply({});
    // Replies with a wrong count, another request kind or no count are logged OK but fill nothing;
    // a short body, a refusal, an empty reply or another command log a failure; another controller
    // or bus is dropped without a line.
    const Case cases[] = {
        {"CountThirty", CMD_READ_GEAR_REGISTERS, {'Y', 30, 0, 1, 0, 2}, 12, 0x0001, "0:0:1:OK."},
        {"AnotherKind", CMD_READ_GEAR_REGISTERS, full, 3, 0x0001, "0:0:1:OK."},
        {"CountOnly", CMD_READ_GEAR_REGISTERS, {'Y'}, 12, 0x0001, "0:0:1:OK."},
        {"ThirtyTwoButShort", CMD_READ_GEAR_REGISTERS, shortOf32, 12, 0x0001, "0:0:12:Failure."},
        {"Refused", CMD_READ_GEAR_REGISTERS, {'N', 32}, 12, 0x0001, "0:0:12:Failure."},
        {"Empty", CMD_READ_GEAR_REGISTERS, {}, 12, 0x0001, "0:0:12:Failure."},
        {"AnotherCommand", CMD_DALI_COMMAND, full, 12, 0x0001, "0:0:12:Failure."},
        {"AnotherController", CMD_READ_GEAR_REGISTERS, full, 12, 0x0002, nullptr},
        {"AnotherBus", CMD_READ_GEAR_REGISTERS, full, 12, 0x0101, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // A fresh page for each case, so no earlier case can leave a selection behind.
        Open(9);
        page->OnRead();
        Reply(c.command, c.data, c.kind, c.source);
        EXPECT_EQ(Selections(), std::vector<int>(16, -1));
        EXPECT_EQ(log, c.logged ? QStringList{QString::fromLatin1(c.logged)} : QStringList{});
    }
}

TEST_F(ScenePageTest, ChineseTexts)
{
    g_chineseUi = 1;
    // The translator is switched on before the page is built, because the texts are set at
    // construction; the MASK item stays in English.
    platform::SetChineseTranslator(true);
    CPropertySheet sheet(QStringLiteral("Resource Parameters"));
    ScenePageTarget t;
    t.gear = 9;
    t.master = 1;
    t.idText = QStringLiteral("B0M1A9R0");
    auto* p = new CDaliPropertyScene(t);
    sheet.AddPage(p);
    sheet.show();
    EXPECT_EQ(sheet.Tabs()->tabText(0), QString::fromUtf8("场景"));
    EXPECT_EQ(p->SceneLabel(3)->text(), QString::fromUtf8("场景3"));
    EXPECT_EQ(p->readButton->text(), QString::fromUtf8("读取"));
    EXPECT_EQ(p->saveButton->text(), QString::fromUtf8("保存"));
    EXPECT_EQ(p->SceneList(0)->itemText(255), QStringLiteral("255 (MASK)"));
    p->OnRead();
    p->OnSave();
    const auto sent = link.Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(QString::fromStdString(sent[0].log), QString::fromUtf8("B0M1A9R0>读取场景 ... "));
    EXPECT_EQ(QString::fromStdString(sent[1].log), QString::fromUtf8("B0M1A9R0>保存场景 ... "));
    Bytes ok = {'Y'};
    // A hand-built write reply: with 'Y' it logs the Chinese success line, and the same record
    // with no data logs the failure line.
    ReplyRecord r;
    r.source = 0x0001;
    r.command = CMD_WRITE_GEAR_REGISTERS;
    r.length = 1;
    r.data = ok.data();
    p->OnDeviceReply(&r);
    r.data = nullptr;
    r.length = 0;
    p->OnDeviceReply(&r);
    EXPECT_EQ(log, (QStringList{QString::fromUtf8("0:0:1:成功."), QString::fromUtf8("0:0:12:失败.")}));
    // The sheet is closed and the language reset so later tests see English.
    sheet.reject();
    platform::SetChineseTranslator(false);
    g_chineseUi = 0;
}

} // namespace
