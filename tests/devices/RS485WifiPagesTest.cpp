// The Wi-Fi password page and the two RS485 pages on their own: request bytes, reply rules,
// the code list's checks and its download with answers scripted per frame.
#include "app/DbTestSupport.h"
#include "common/AppSettings.h"
#include "common/controls/ColumnFields.h"
#include "common/controls/PropertySheet.h"
#include "common/controls/XListctrl.h"
#include "common/db/QueryHelpers.h"
#include "support/FakeDeviceShell.h"
#include "devices/modbus/ModbusPages.h"
#include "devices/wifi/WifiMacControl.h"
#include "devices/wifi/WifiSetting.h"
#include "platform/Language.h"
#include "link/Purposes.h"
#include "link/core/Commands.h"
#include "platform/Dispatcher.h"
#include "support/FakeLink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include <functional>

using testlink::FakeLink;
using testlink::SentRequest;

namespace {

// T becomes g_comTimeout in SetUp. The tests expect it back as the timeoutMs of each request the
// pages send.
constexpr int T = 60;
// Replies built by Reply come from TARGET unless another source is passed. The tests pass 0x0004
// for a device the page must ignore.
constexpr std::uint32_t TARGET = 0x0003;  // bus 0, controller 3

// Target matches TARGET's bus 0 and controller 3. Its idText "B0M3R2" is the prefix expected on
// the log text of the password and code-list requests, though the serial page's logs lack it.
ResourcePageTarget Target()
{
    ResourcePageTarget t;
    t.bus = 0;
    t.master = 3;
    t.address = 255;
    t.resource = 2;
    t.idText = QStringLiteral("B0M3R2");
    return t;
}

// DbTest supplies a project database. SetUp makes message boxes scripted, sets the short time-out
// and routes the device shell's logOutput into appended and backs. Tests then read each result
// line a page writes together with the third argument passed with it.
class PagesTest : public dbtest::DbTest {
protected:
    void SetUp() override
    {
        dbtest::DbTest::SetUp();
        platform::SetMessageBoxScripted(true);
        g_comTimeout = T;
        // The two vectors are filled in step, one entry each per logOutput call, so appended[i]
        // and backs[i] belong to the same line.
        deviceShell_.logOutput = [this](int, int, int back, const QString& line) {
            appended.push_back(line);
            backs.push_back(back);
        };
    }
    void TearDown() override
    {
        dbtest::DbTest::TearDown();
    }
    // Reply builds a ReplyRecord on the stack whose data points into the local vector, then hands
    // it to the callback before returning. The page must therefore copy whatever it keeps during
    // that call. The length is narrowed to uint8_t, so a vector of 256 bytes would be given as
    // length 0.
    static void Reply(const std::function<void(ReplyRecord*)>& to, std::uint8_t command, std::vector<std::uint8_t> data,
                      int kind, std::uint32_t source = TARGET)
    {
        ReplyRecord r;
        r.source = source;
        r.command = command;
        r.length = static_cast<std::uint8_t>(data.size());
        r.data = data.data();
        r.requestKind = kind;
        to(&r);
    }
    // WaitUntil spins the event loop in 5 ms steps until done() holds or ms milliseconds pass. It
    // never fails on its own, so callers check the state afterwards.
    static void WaitUntil(const std::function<bool()>& done, int ms = 10000)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms)
            QTest::qWait(5);
    }

    FakeLink link_;
    std::vector<QString> appended;
    std::vector<int> backs;
    testshell::FakeDeviceShell deviceShell_;
};

} // namespace

// Both password edits mask their input, and the old one takes digits only. With fewer than six
// digits the page shows a box and sends nothing. A valid pair goes out as the old and new digits
// joined into 12 bytes, and the request's log line leaves the digits out.
TEST_F(PagesTest, PasswordPage)
{
    CWifiSetting page(Target());
    page.show();
    EXPECT_EQ(page.oldEdit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(page.newEdit->echoMode(), QLineEdit::Password);
    // The 'a' is dropped, leaving five digits, which is what makes the following OnSetPassword
    // refuse.
    QTest::keyClicks(page.oldEdit, QStringLiteral("12a345"));
    EXPECT_EQ(page.oldEdit->text(), QStringLiteral("12345"));  // digits only
    page.newEdit->setText(QStringLiteral("654321"));
    page.OnSetPassword();
    EXPECT_EQ(dbtest::TakeBoxTexts(), std::vector<QString>{QStringLiteral("Please enter the six number.")});
    EXPECT_TRUE(link_.Sent().empty());

    page.oldEdit->setText(QStringLiteral("123456"));
    page.OnSetPassword();
    const auto sent = link_.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].destination, TARGET);
    EXPECT_EQ(sent[0].command, CMD_SET_REMOTE_PASSWORD);
    EXPECT_EQ(sent[0].purpose, PURPOSE_WIFI_PASSWORD);
    EXPECT_EQ(sent[0].timeoutMs, T);
    EXPECT_EQ(std::string(sent[0].data.begin(), sent[0].data.end()), "123456654321");
    EXPECT_EQ(sent[0].log, "B0M3R2>Set remote access password ... ");
    EXPECT_EQ(sent[0].log.find("123456"), std::string::npos);

    // Five replies produce four lines, because the one from 0x0004 is ignored. A set reply of 'Y'
    // then 0 gives "OK.", and 'Y' then 1 gives the old-password failure. A bare 'N' gives
    // "Failure.", and a read reply starting with 'Y' gives "OK.". The second argument to Reply is
    // the request kind each reply answers.
    auto to = [&](ReplyRecord* r) { page.OnDeviceReply(r); };
    Reply(to, CMD_SET_REMOTE_PASSWORD, {'Y', 0}, 101);
    Reply(to, CMD_SET_REMOTE_PASSWORD, {'Y', 1}, 101);
    Reply(to, CMD_SET_REMOTE_PASSWORD, {'N'}, 101);
    Reply(to, CMD_READ_REMOTE_PASSWORD, {'Y', '6', '5', '4', '3', '2', '1'}, 102);
    Reply(to, CMD_SET_REMOTE_PASSWORD, {'Y', 0}, 101, 0x0004);  // another device: nothing
    EXPECT_EQ(appended, (std::vector<QString>{QStringLiteral("OK."), QStringLiteral("Failure.The old password is error."),
                                              QStringLiteral("Failure."), QStringLiteral("OK.")}));
    EXPECT_EQ(backs, (std::vector<int>{1, 12, 12, 1}));

    // Reading the password sends a single data byte instead of the twelve that a set sends.
    page.OnReadPassword();
    EXPECT_EQ(link_.Sent().back().data, std::vector<std::uint8_t>{0xA5});
    EXPECT_EQ(link_.Sent().back().command, CMD_READ_REMOTE_PASSWORD);
}

// The baud combo starts at 9600. Read sends the single byte 2, and its log line has no "B0M3R2"
// prefix. A read reply of 'Y' and five bytes selects the four combos by the last four bytes as
// item indexes. With 9, 0, 2, 0 that gives "1152000", "8", "Odd" and "1".
TEST_F(PagesTest, SerialSettingsPage)
{
    CModbusBaudrate page(Target());
    page.show();
    EXPECT_EQ(page.baudCombo->currentText(), QStringLiteral("9600"));
    page.OnRead();
    ASSERT_EQ(link_.Sent().size(), 1u);
    EXPECT_EQ(link_.Sent()[0].data, std::vector<std::uint8_t>{2});
    EXPECT_EQ(link_.Sent()[0].log, ">Read baudrate ... ");
    auto to = [&](ReplyRecord* r) { page.OnDeviceReply(r); };
    Reply(to, CMD_READ_MODBUS_SERIAL, {'Y', 7, 9, 0, 2, 0}, 89);
    EXPECT_EQ(page.baudCombo->currentText(), QStringLiteral("1152000"));
    EXPECT_EQ(page.dataBitCombo->currentText(), QStringLiteral("8"));
    EXPECT_EQ(page.parityCombo->currentText(), QStringLiteral("Odd"));
    EXPECT_EQ(page.stopBitCombo->currentText(), QStringLiteral("1"));
    // The short reply still writes "Failure." to the log, while the one from the other device
    // writes nothing. A write reply of 'N' adds the third line.
    Reply(to, CMD_READ_MODBUS_SERIAL, {'Y', 7, 3, 0, 0}, 89);  // too short: nothing selected
    EXPECT_EQ(page.baudCombo->currentText(), QStringLiteral("1152000"));
    Reply(to, CMD_READ_MODBUS_SERIAL, {'Y', 7, 3, 0, 0, 0}, 89, 0x0004);  // another device
    EXPECT_EQ(page.baudCombo->currentText(), QStringLiteral("1152000"));
    Reply(to, CMD_WRITE_MODBUS_SERIAL, {'N'}, 88);
    EXPECT_EQ(appended, (std::vector<QString>{QStringLiteral("OK."), QStringLiteral("Failure."), QStringLiteral("Failure.")}));
    EXPECT_EQ(backs, (std::vector<int>{1, 1, 1}));

    // Save sends the byte 2 and then the four current combo indexes, here the ones the read
    // selected.
    page.OnSave();
    EXPECT_EQ(link_.Sent().back().data, (std::vector<std::uint8_t>{2, 9, 0, 2, 0}));
    EXPECT_EQ(link_.Sent().back().log, ">Save baudrate ... ");
    // OnDeviceTimeout reports the lost answer only as a box; no line is added to the log.
    page.OnDeviceTimeout();
    EXPECT_EQ(dbtest::TakeBoxTexts(), std::vector<QString>{QStringLiteral("Response timeout , failed !")});
}

// Save sends the four indexes only when every combo names one of its items: a read index
// outside a combo's items or a typed text leaves it empty, and Save then names that field
// and sends nothing.
TEST_F(PagesTest, SerialSaveWithAnEmptyComboSendsNothingAndNamesTheField)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> read;  // the read answer, 'Y' first
        const char* typedBaud;           // typed over the baud rate combo, or null
        int chinese;
        const char* box;  // null: the save goes out
        std::vector<std::uint8_t> saved;
    };
    const Case cases[] = {
        {"data bit index outside its items", {'Y', 0, 3, 1, 0, 0}, nullptr, 0,
         "The Data Bit can not be empty, save failure.", {}},
        {"the same in Chinese", {'Y', 0, 3, 1, 0, 0}, nullptr, 1, "数据位不能为空，保存失败。", {}},
        {"parity index outside its items", {'Y', 0, 3, 0, 3, 0}, nullptr, 0, "The Parity can not be empty, save failure.", {}},
        {"stop bit index outside its items", {'Y', 0, 3, 0, 0, 4}, nullptr, 0,
         "The Stop Bit can not be empty, save failure.", {}},
        {"a typed baud rate", {'Y', 0, 3, 0, 0, 0}, "300", 0, "The Baudrate can not be empty, save failure.", {}},
        {"a typed text naming an item", {'Y', 0, 3, 0, 0, 0}, "19200", 0, nullptr, {2, 5, 0, 0, 0}},
        {"every index inside its items", {'Y', 0, 9, 0, 2, 3}, nullptr, 0, nullptr, {2, 9, 0, 2, 3}},
    };
    // g_chineseUi and the translator are process-wide, so the language in force before the loop is
    // saved here and restored after it.
    const int saved = g_chineseUi;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_chineseUi = c.chinese;
        // The flag and the translator are set together, so the second case's box comes out in
        // Chinese.
        ASSERT_TRUE(platform::SetChineseTranslator(c.chinese != 0));
        CPropertySheet sheet(QStringLiteral("Resource Parameters"));
        // The page is made with new, handed to the sheet by AddPage and never deleted here.
        auto* page = new CModbusBaudrate(Target());
        sheet.AddPage(page);
        sheet.show();
        // Clicking the buttons rather than calling OnRead and OnSave also covers the signal wiring
        // of the page inside a sheet.
        page->readButton->click();
        Reply([&](ReplyRecord* r) { page->OnDeviceReply(r); }, CMD_READ_MODBUS_SERIAL, c.read,
              modbus::REQUEST_KIND_READ_SERIAL);
        // Typing over the baud combo's edit replaces its text. "300" names no item, so Save names
        // the baud rate field. "19200" names an item, so Save sends that item's index, which the
        // case gives as 5.
        if (c.typedBaud) {
            page->baudCombo->lineEdit()->selectAll();
            QTest::keyClicks(page->baudCombo->lineEdit(), QString::fromLatin1(c.typedBaud));
        }
        // The boxes and requests left by the read are dropped, so the checks below see only what
        // Save produced.
        dbtest::TakeBoxTexts();
        link_.ClearSent();
        page->saveButton->click();
        const auto boxes = dbtest::TakeBoxTexts();
        std::vector<std::vector<std::uint8_t>> frames;
        // Only write frames are collected, so any other request the page sends does not affect the
        // count.
        for (const SentRequest& r : link_.Sent())
            if (r.command == CMD_WRITE_MODBUS_SERIAL)
                frames.push_back(r.data);
        if (c.box) {
            EXPECT_EQ(boxes, std::vector<QString>{QString::fromUtf8(c.box)});
            EXPECT_TRUE(frames.empty());
        } else {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(frames, std::vector<std::vector<std::uint8_t>>{c.saved});
        }
    }
    g_chineseUi = saved;
    platform::SetChineseTranslator(saved != 0);
}

// Add refuses a number outside 1-100, a number already listed, empty data, a non-hex digit, and
// more than 15 bytes. Thirty-two digits are 16 bytes, one over the limit. Download first sends the
// delete-all frame 0, 0, 0. Then each row goes out as its number, 0, its byte count and its bytes.
TEST_F(PagesTest, CodeListEntriesAndDownload)
{
    CModbusMasterCode page(Target());
    page.show();
    // add returns the last box text the add showed, or an empty string when it showed none.
    auto add = [&](const QString& number, const QString& data) {
        page.numberEdit->setText(number);
        page.dataEdit->setText(data);
        page.OnAdd();
        const auto boxes = dbtest::TakeBoxTexts();
        return boxes.empty() ? QString() : boxes.back();
    };
    EXPECT_EQ(add("0", "01"), QStringLiteral("Invalid number range 1-100,add failure."));
    EXPECT_EQ(add("101", "01"), QStringLiteral("Invalid number range 1-100,add failure."));
    EXPECT_EQ(add("5", "01 03 00 00 00 0A"), QString());
    EXPECT_EQ(add("5", "01"), QStringLiteral("The number data already exists, add failure."));
    EXPECT_EQ(add("6", ""), QStringLiteral("The data can not be empty, add failure."));
    EXPECT_EQ(add("6", "0G"), QStringLiteral("The data must be hexadecimal, add failure."));
    EXPECT_EQ(add("6", QString(32, QLatin1Char('0'))), QStringLiteral("The data can hold at most 15 bytes, add failure."));
    // Seven hex digits are accepted. The download below sends this row as three bytes 01 02 03, so
    // the odd last digit does not go out.
    EXPECT_EQ(add("7", "0102030"), QString());
    ASSERT_EQ(page.list->GetItemCount(), 2);

    // Edit: the selected row keeps its number; an empty text leaves it.
    page.list->SetSelectionMark(1);
    // OnListClick loads the row at the selection mark into the edits, which shows number 7.
    page.OnListClick();
    EXPECT_EQ(page.numberEdit->text(), QStringLiteral("7"));
    page.dataEdit->clear();
    // Editing with empty data is refused with the same text as the add, and the row keeps its
    // data.
    page.OnEdit();
    EXPECT_EQ(dbtest::TakeBoxTexts(), std::vector<QString>{QStringLiteral("The data can not be empty, add failure.")});
    EXPECT_EQ(page.list->GetItemText(1, CModbusMasterCode::COL_DATA), QStringLiteral("0102030"));

    // Download: delete all, then each row; every answer 'Y'.
    // The pane registers the purposes; here the page is answered directly.
    std::function<bool(const std::vector<std::uint8_t>&)> answers = [](const std::vector<std::uint8_t>&) { return true; };
    // The reply is posted through platform::Post instead of being given inside the send, so it
    // arrives after the send call has returned. QPointer keeps the posted call from touching the
    // page if the page is gone by then.
    link_.onSend = [&](const SendRequest& r) {
        const std::vector<std::uint8_t> d(r.command->data, r.command->data + r.command->length);
        const bool yes = answers(d);
        QPointer<CModbusMasterCode> p(&page);
        platform::Post([p, yes] {
            if (p)
                Reply([p](ReplyRecord* rr) { p->OnDeviceReply(rr); }, CMD_MODBUS_MASTER_CODES,
                      {static_cast<std::uint8_t>(yes ? 'Y' : 'N')}, 90);
        });
    };
    // OnSend runs while Sending() is true, so WaitUntil keeps the event loop turning until the
    // posted replies have been handled.
    page.OnSend();
    WaitUntil([&] { return !page.Sending(); });
    auto sent = link_.Sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].data, (std::vector<std::uint8_t>{0, 0, 0}));
    EXPECT_EQ(sent[0].log, "B0M3R2>Delete all modbus code ... ");
    // Row 5's frame is its number, 0, the count 6 and the six bytes of "01 03 00 00 00 0A".
    EXPECT_EQ(sent[1].data, (std::vector<std::uint8_t>{5, 0, 0x06, 0x01, 0x03, 0x00, 0x00, 0x00, 0x0A}));
    EXPECT_EQ(sent[1].log, "B0M3R2>Add modbus code number 5 ... ");
    EXPECT_EQ(sent[2].data, (std::vector<std::uint8_t>{7, 0, 0x03, 0x01, 0x02, 0x03}));
    EXPECT_EQ(page.list->GetItemText(0, CModbusMasterCode::COL_STATUS), QStringLiteral("Send OK"));
    EXPECT_EQ(page.list->GetItemText(1, CModbusMasterCode::COL_STATUS), QStringLiteral("Send OK"));

    // A refused code stops the download with "Failure" in its row.
    link_.ClearSent();
    // Refusing only code 5 stops the download at that row. Two frames go out (the delete-all and
    // code 5), row 0 shows "Failure" and row 1's status stays empty.
    answers = [](const std::vector<std::uint8_t>& d) { return d[0] != 5; };
    page.OnSend();
    WaitUntil([&] { return !page.Sending(); });
    EXPECT_EQ(link_.Sent().size(), 2u);
    EXPECT_EQ(page.list->GetItemText(0, CModbusMasterCode::COL_STATUS), QStringLiteral("Failure"));
    EXPECT_EQ(page.list->GetItemText(1, CModbusMasterCode::COL_STATUS), QString());

    // A silent delete-all sends no code; a reply from another device counts as none.
    link_.ClearSent();
    // Every reply now comes from 0x0004 and is ignored, so the delete-all is never answered. The
    // page then sends no code frame.
    link_.onSend = [&](const SendRequest&) {
        QPointer<CModbusMasterCode> p(&page);
        platform::Post([p] {
            if (p)
                Reply([p](ReplyRecord* rr) { p->OnDeviceReply(rr); }, CMD_MODBUS_MASTER_CODES, {'Y'}, 90, 0x0004);
        });
    };
    page.OnSend();
    WaitUntil([&] { return !page.Sending(); });
    EXPECT_EQ(link_.Sent().size(), 1u);

    // A stored code of 16 bytes (an imported project) is not sent.
    ASSERT_EQ(projectdb::ExecuteSql(QStringLiteral("INSERT INTO ModbusMasterCodeTab (ResourceNum,SendCodeLink,SendCodeCon,"
                                                   "SendCodeSta,SendCodeNum,SendCodeHex,Remark) VALUES (?,0,0,0,1,?,'')"),
                                    {db::Value(QStringLiteral("B0M3R2")), db::Value(QString(32, QLatin1Char('1')))}),
              1);
    // FillCodeList reloads the rows from the table, including the 32-digit code inserted above.
    // That code is 16 bytes, over the limit Add enforces.
    page.FillCodeList();
    link_.ClearSent();
    link_.onSend = [&](const SendRequest&) {
        QPointer<CModbusMasterCode> p(&page);
        platform::Post([p] {
            if (p)
                Reply([p](ReplyRecord* rr) { p->OnDeviceReply(rr); }, CMD_MODBUS_MASTER_CODES, {'Y'}, 90);
        });
    };
    page.OnSend();
    WaitUntil([&] { return !page.Sending(); });
    // The oversized row is marked "Failure" without a frame. Only the delete-all goes out.
    EXPECT_EQ(link_.Sent().size(), 1u);  // the delete-all only
    EXPECT_EQ(page.list->GetItemText(0, CModbusMasterCode::COL_STATUS), QStringLiteral("Failure"));
    // The time-out box is the same one the serial page shows.
    page.OnDeviceTimeout();
    EXPECT_EQ(dbtest::TakeBoxTexts(), std::vector<QString>{QStringLiteral("Response timeout , failed !")});
}

// With no rows, the download sends only the delete-all frame and logs a single "OK.".
TEST_F(PagesTest, EmptyCodeListSendsOnlyTheDeleteAll)
{
    CModbusMasterCode page(Target());
    page.show();
    link_.onSend = [&](const SendRequest&) {
        QPointer<CModbusMasterCode> p(&page);
        platform::Post([p] {
            if (p)
                Reply([p](ReplyRecord* rr) { p->OnDeviceReply(rr); }, CMD_MODBUS_MASTER_CODES, {'Y'}, 90);
        });
    };
    page.OnSend();
    // The result line is handed to the user-interface thread as the worker ends.
    WaitUntil([&] { return !page.Sending() && !appended.empty(); });
    ASSERT_EQ(link_.Sent().size(), 1u);
    EXPECT_EQ(link_.Sent()[0].data, (std::vector<std::uint8_t>{0, 0, 0}));
    EXPECT_EQ(appended, std::vector<QString>{QStringLiteral("OK.")});
}

// The captions, column titles, log texts and answers in both languages; the add dialog's
// buttons read the same in both.
TEST_F(PagesTest, TextsFollowTheLanguage)
{
    // The language is global state, so it is saved before the loop and restored after it.
    const int saved = g_chineseUi;
    struct Case {
        int chinese;
        const char *settingTab, *group, *passwordLog, *ok;
        const char *codeTab, *baudTab, *numberColumn, *normal, *readLog, *deleteAllLog;
        const char *dialogTitle, *filterText, *enableColumn, *addTitle;
    };
    const Case cases[] = {
        {0, "Setting", "Set remote access password", "B0M3R2>Set remote access password ... ", "OK.", "Code List",
         "Baudrate", "Number", "Normal", ">Read baudrate ... ", "B0M3R2>Delete all modbus code ... ",
         "Wifi Management Control", "Enable MAC filter,Allow list only set controlled.", "Enable", "Add Mac"},
        {1, "设置", "设置远程访问密码", "B0M3R2>设置远程访问密码 ... ", "成功.", "代码列表", "波特率", "编号", "普通",
         ">读取波特率 ... ", "B0M3R2>删除全部Modbus代码 ... ", "Wifi管理控制", "启用MAC过滤,只允许列表中设置的设备控制.",
         "启用", "添加MAC"},
    };
    auto u = [](const char* text) { return QString::fromUtf8(text); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chinese);
        g_chineseUi = c.chinese;
        ASSERT_TRUE(platform::SetChineseTranslator(c.chinese != 0));
        // appended is cleared per language so the expectation holds only that language's "OK."
        // line.
        appended.clear();
        {
            CPropertySheet sheet(QStringLiteral("Resource Parameters"));
            auto* page = new CWifiSetting(Target());
            sheet.AddPage(page);
            sheet.show();
            EXPECT_EQ(sheet.Tabs()->tabText(0), u(c.settingTab));
            EXPECT_EQ(page->findChild<QGroupBox*>()->title(), u(c.group));
            page->oldEdit->setText(QStringLiteral("123456"));
            page->newEdit->setText(QStringLiteral("654321"));
            page->OnSetPassword();
            ASSERT_FALSE(link_.Sent().empty());
            EXPECT_EQ(link_.Sent().back().log, c.passwordLog);
            // The set-password reply of 'Y' then 0 must be logged in the current language.
            Reply([&](ReplyRecord* r) { page->OnDeviceReply(r); }, CMD_SET_REMOTE_PASSWORD, {'Y', 0}, 101);
            EXPECT_EQ(appended, std::vector<QString>{u(c.ok)});
        }
        {
            CPropertySheet sheet(QStringLiteral("Resource Parameters"));
            auto* codes = new CModbusMasterCode(Target());
            auto* baud = new CModbusBaudrate(Target());
            sheet.AddPage(codes);
            sheet.AddPage(baud);
            sheet.show();
            sheet.Tabs()->setCurrentIndex(1);
            EXPECT_EQ(sheet.Tabs()->tabText(0), u(c.codeTab));
            EXPECT_EQ(sheet.Tabs()->tabText(1), u(c.baudTab));
            EXPECT_EQ(codes->list->GetColumnHeading(CModbusMasterCode::COL_NUMBER), u(c.numberColumn));
            EXPECT_EQ(codes->modeCombo->itemText(0), u(c.normal));
            baud->OnRead();
            EXPECT_EQ(link_.Sent().back().log, c.readLog);
            // No reply is scripted here, so the download would wait on the delete-all. The test
            // waits only until that frame is sent, reads its log text, and then ends the download
            // with StopSendThread.
            codes->OnSend();
            WaitUntil([&] { return link_.Sent().back().command == CMD_MODBUS_MASTER_CODES; });
            EXPECT_EQ(link_.Sent().back().log, c.deleteAllLog);
            codes->StopSendThread();
        }
        {
            CWifiMacControl dialog;
            dialog.show();
            EXPECT_EQ(dialog.windowTitle(), u(c.dialogTitle));
            EXPECT_EQ(dialog.filterCheck->text(), u(c.filterText));
            EXPECT_EQ(dialog.list->GetColumnHeading(CWifiMacControl::COL_ENABLE), u(c.enableColumn));
            // The add dialog's title follows the language, but its two buttons are expected to
            // read the same Chinese text in both cases.
            CAddWifiMac add(&dialog);
            EXPECT_EQ(add.windowTitle(), u(c.addTitle));
            EXPECT_EQ(add.addButton->text(), QString::fromUtf8("添加"));
            EXPECT_EQ(add.cancelButton->text(), QString::fromUtf8("取消"));
        }
    }
    g_chineseUi = saved;
    platform::SetChineseTranslator(saved != 0);
}

// In its sheet, each of the code list's five fields stands under its label right above the
// column it fills, as wide as that column, also after the column is widened; the labels
// are whole.
TEST_F(PagesTest, CodeListFieldsStandAboveTheirColumnsUnderTheirLabels)
{
    // Each of the five input fields must start at its column's left edge, be as wide as the column
    // and end above the list's viewport. Its label must be left-aligned with it, sit above it and
    // show its whole text.
    CPropertySheet sheet(QStringLiteral("Resource Parameters"));
    auto* codes = new CModbusMasterCode(Target());
    sheet.AddPage(codes);
    sheet.show();
    ASSERT_TRUE(codes->isVisible());
    const struct {
        int column;
        QWidget* field;
        const char* label;
    } cases[] = {{CModbusMasterCode::COL_NUMBER, codes->numberEdit, "Number"},
                 {CModbusMasterCode::COL_DATA, codes->dataEdit, "Data(HEX)"},
                 {CModbusMasterCode::COL_NEXT, codes->nextEdit, "Next"},
                 {CModbusMasterCode::COL_MODE, codes->modeCombo, "Mode"},
                 {CModbusMasterCode::COL_REMARK, codes->remarkEdit, "Remark"}};
    // check compares positions in the sheet's coordinates, so it can run again after a column
    // width changes.
    auto check = [&] {
        QHeaderView* header = codes->list->horizontalHeader();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.label);
            // sectionViewportPosition is measured in the viewport, so it is mapped from the
            // viewport to the sheet. The point's y is then the viewport's top edge.
            const QPoint columnLeft =
                codes->list->viewport()->mapTo(&sheet, QPoint(header->sectionViewportPosition(c.column), 0));
            const QRect field(c.field->mapTo(&sheet, QPoint(0, 0)), c.field->size());
            EXPECT_TRUE(c.field->isVisible());
            EXPECT_EQ(field.left(), columnLeft.x());
            EXPECT_EQ(field.width(), header->sectionSize(c.column));
            EXPECT_LE(field.bottom(), columnLeft.y());
            const QLabel* label = codes->fields->LabelOf(c.column);
            ASSERT_NE(label, nullptr);
            EXPECT_TRUE(label->isVisible());
            EXPECT_EQ(label->text(), QString::fromLatin1(c.label));
            const QRect labelRect(label->mapTo(&sheet, QPoint(0, 0)), label->size());
            EXPECT_EQ(labelRect.left(), field.left());
            EXPECT_LE(labelRect.bottom(), field.top());
            // The text's advance fitting within the label's contents width means the label is not
            // cut off.
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
        }
    };
    check();
    // Widening the number column to 150 and checking again shows that the fields follow a resized
    // column, not only the first layout.
    codes->list->setColumnWidth(CModbusMasterCode::COL_NUMBER, 150);
    check();
}
