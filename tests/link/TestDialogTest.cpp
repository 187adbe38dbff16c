// The test dialog's data text, its record and its reply text.
#include "link/Purposes.h"
#include "link/testdlg/TestCommand.h"

#include "link/core/Commands.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each case pairs a data text and a length with the expected bytes, and nullopt means the text is
// refused. Tokens are exactly two hex digits in either case, separated by one blank. Reading stops
// at the given length or the text's end, whichever comes first, and a trailing blank is allowed.
TEST(TestDialogDataText, TokensAndLengths)
{
    struct Case { const char* text; int length; std::optional<Bytes> bytes; };
    const Case cases[] = {
        {"", 0, Bytes{}},
        {"0", 0, std::nullopt},             // the initial text: a one-character token
        {"A5 0F", 1, Bytes{0xA5}},
        {"A5 0F", 2, Bytes{0xA5, 0x0F}},
        {"A5 0F", 9, Bytes{0xA5, 0x0F}},
        {"A5 0F", 0, Bytes{0xA5}},          // a length of 0 reads one token
        {"A50F", 0, std::nullopt},
        {"a5 0f", 2, Bytes{0xA5, 0x0F}},
        {"A5 ", 2, Bytes{0xA5}},
        {"A5  0F", 2, std::nullopt},        // two blanks
        {"A5 0", 2, std::nullopt},
        {"A5 0FF", 2, std::nullopt},
        {"A5 0G", 2, std::nullopt},
        {" A5", 1, std::nullopt},
        {"A5 xx", 1, Bytes{0xA5}},          // not read past the length
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\" length " + std::to_string(c.length));
        EXPECT_EQ(ParseTestDataText(c.text, c.length), c.bytes);
    }
}

// Seventy tokens with a length of 255 still give only 65 bytes.
TEST(TestDialogDataText, NeverMoreThan65Tokens)
{
    std::string text;
    for (int i = 0; i < 70; ++i)
        text += i ? " 11" : "11";
    const auto bytes = ParseTestDataText(text, 255);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), 65u);
}

// MakeTestRequest takes bus, device, function, data, timeout and log text. The bus goes in the
// destination's high byte and the device in the low byte, so bus 1 and device 126 give 0x017E, and
// 63 and 127 give 0x3F7F. The function number is both the request kind and the command byte.
TEST(TestDialogRecord, DestinationAndBus)
{
    const SendRequest request = MakeTestRequest(1, 126, 38, {}, 300, "");
    ASSERT_TRUE(request.command);
    const CommandRecord& r = *request.command;
    EXPECT_EQ(request.purposeId, PURPOSE_TEST_DIALOG);
    EXPECT_EQ(request.requestKind, 38);
    EXPECT_EQ(r.destination, 0x017Eu);
    EXPECT_EQ(r.bus, 1);
    EXPECT_EQ(r.source, 0x3F70u);
    EXPECT_EQ(r.command, 38);
    EXPECT_EQ(r.length, 0);
    const SendRequest allRequest = MakeTestRequest(63, 127, 0x26, {}, 300, "");
    const CommandRecord& all = *allRequest.command;
    EXPECT_EQ(all.destination, 0x3F7Fu);
    EXPECT_EQ(all.bus, 63);  // 32 or more: the directed broadcast address
}

// A first byte of 'Y' (0x59) is accepted and shown as State, with the remaining bytes in hex after
// Answer. A remote-password reply shows ** in place of its bytes. An 'N' or an empty reply gives
// Failure.
TEST(TestDialogReply, Texts)
{
    const std::uint8_t version[2] = {'Y', 5};
    ReplyRecord r;
    r.command = CMD_READ_VERSION;
    r.length = 2;
    r.data = version;
    auto line = CTestDialogTexts::ReplyText(&r);
    EXPECT_TRUE(line.accepted);
    EXPECT_EQ(line.text, QStringLiteral("OK.State=0x59,Answer= 0x05 "));

    const std::uint8_t password[5] = {'Y', '1', '2', '3', '4'};
    r.command = CMD_READ_REMOTE_PASSWORD;
    r.length = 5;
    r.data = password;
    line = CTestDialogTexts::ReplyText(&r);
    EXPECT_EQ(line.text, QStringLiteral("OK.State=0x59,Answer= **"));

    const std::uint8_t no[1] = {'N'};
    r.command = CMD_READ_VERSION;
    r.length = 1;
    r.data = no;
    line = CTestDialogTexts::ReplyText(&r);
    EXPECT_FALSE(line.accepted);
    EXPECT_EQ(line.text, QStringLiteral("Failure."));

    r.length = 0;  // nothing came: no byte is read
    r.data = nullptr;
    EXPECT_EQ(CTestDialogTexts::ReplyText(&r).text, QStringLiteral("Failure."));
}

} // namespace

// ---- the dialog itself, with the link calls replaced
#include "link/testdlg/TestDialog.h"
#include "platform/MessageBox.h"
#include "support/FakeLink.h"
#include "support/FakeLinkShell.h"

#include <QLineEdit>
#include <QValidator>

namespace {

// Keeps what the dialog sent, with the data bytes copied out of the command at send time.
struct SentRequest {
    int kind, purpose, timeout;
    std::uint32_t destination;
    std::uint8_t bus, command;
    Bytes data;
    std::string log;
};

// The fake link stands in for the dialog's registration and sends, and the fake shell stands in
// for its output pane. Each records its calls so that tests can read them afterwards.
class TestDialogWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        link_.onRegister = [this](int purpose) { purpose_ = purpose; };
        link_.onSend = [this](const SendRequest& r) {
            const CommandRecord& c = *r.command;
            sent_.push_back({r.requestKind, r.purposeId, r.timeoutMs, c.destination, c.bus, c.command,
                             Bytes(c.data, c.data + c.length), r.logText});
        };
        shell_->addOutputLine = [this](int newLine, int, int back, const QString& line) {
            lines_.push_back(line);
            backs_.push_back(back);
            EXPECT_EQ(newLine, 0);  // appended to the request's line
        };
        // Empties the record of shown message boxes so that each test counts only its own.
        platform::TakeShownMessageBoxes();
    }

    testlink::FakeLink link_;
    testshell::FakeLinkShell shell_;
    int purpose_ = 0;
    std::vector<SentRequest> sent_;
    std::vector<QString> lines_;
    std::vector<int> backs_;
};

TEST_F(TestDialogWindow, InitialTextIsRefusedAndAVersionReadIsSent)
{
    CTestDialog dialog;
    // Constructing the dialog registers its reply purpose with the link.
    EXPECT_EQ(purpose_, 312);
    dialog.OnSend();  // data text "0"
    EXPECT_TRUE(sent_.empty());
    auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Input data format error!"));

    // A bus, controller and function typed in with empty data make a valid zero-length request.
    dialog.BusEdit()->setText(QStringLiteral("1"));
    dialog.ControllerEdit()->setText(QStringLiteral("126"));
    dialog.FunctionEdit()->setText(QStringLiteral("38"));
    dialog.DataEdit()->setText(QString());
    dialog.OnSend();
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].destination, 0x017Eu);
    EXPECT_EQ(sent_[0].bus, 1);
    EXPECT_EQ(sent_[0].command, 0x26);
    EXPECT_EQ(sent_[0].kind, 38);
    EXPECT_EQ(sent_[0].purpose, 312);
    EXPECT_TRUE(sent_[0].data.empty());
    EXPECT_EQ(sent_[0].log, "Test cmd send.");

    // Numbers above 255 are refused on entry.
    QString tooLarge = QStringLiteral("256");
    int cursor = 0;
    // 256 is one past the largest byte value, so the validator must not accept it.
    EXPECT_NE(dialog.BusEdit()->validator()->validate(tooLarge, cursor), QValidator::Acceptable);

    const std::uint8_t data[2] = {'Y', 5};
    ReplyRecord reply;
    reply.source = 0x017E;
    reply.command = 0x26;
    reply.length = 2;
    reply.data = data;
    // Delivering to purpose 312 reaches the dialog's reply handler, which appends the reply text
    // to the request's line.
    ASSERT_TRUE(link_.Deliver(312, &reply));
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_EQ(lines_[0], QStringLiteral("OK.State=0x59,Answer= 0x05 "));
    EXPECT_EQ(backs_[0], 1);  // white
}

} // namespace

// ---- who may use it
#include "app/LightingApp.h"
#include "app/commands/TestCommandMenu.h"

#include <QTemporaryDir>

namespace {

// Rights 0 enable the test command and rights 1 disable it. The TESTCMD setting is written into a
// temporary softset file, and ScopedSettingsReset restores the settings when the test ends.
TEST_F(TestDialogWindow, OnlyAdministratorsGetTheDialog)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    settings::ScopedSettingsReset savedSettings;
    const auto savedRights = theApp.userRights;
    g_softsetPath = dir.path() + QStringLiteral("/softset.ini");
    theApp.WriteSetting("TESTCMD", "1");

    theApp.userRights = 0;
    EXPECT_TRUE(TestCommandEnabled());
    theApp.userRights = 1;
    EXPECT_FALSE(TestCommandEnabled());
    // With rights 1 the command only shows a warning box and makes no dialog, so no purpose is
    // registered.
    RunTestCommandDialog(nullptr);
    const auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("No operation privileges, please to administrator login."));
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Warning"));
    EXPECT_EQ(boxes[0].icon, platform::MbIcon::Warning);
    EXPECT_EQ(purpose_, 0);  // no dialog was made
    EXPECT_EQ(theApp.testDialog, nullptr);

    // userRights is a shared application field, so it is put back for later tests.
    theApp.userRights = savedRights;
}

} // namespace
