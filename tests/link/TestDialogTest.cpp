// The test dialog's data text, its record and its reply text.
#include "link/testdlg/TestCommand.h"

#include "link/core/Commands.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using Bytes = std::vector<std::uint8_t>;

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

TEST(TestDialogDataText, NeverMoreThan65Tokens)
{
    std::string text;
    for (int i = 0; i < 70; ++i)
        text += i ? " 11" : "11";
    const auto bytes = ParseTestDataText(text, 255);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), 65u);
}

TEST(TestDialogRecord, DestinationAndBus)
{
    const CommandRecord r = MakeTestRecord(1, 126, 38, {});
    EXPECT_EQ(r.destination, 0x017Eu);
    EXPECT_EQ(r.bus, 1);
    EXPECT_EQ(r.source, 0x3F70u);
    EXPECT_EQ(r.command, 38);
    EXPECT_EQ(r.length, 0);
    const CommandRecord all = MakeTestRecord(63, 127, 0x26, {});
    EXPECT_EQ(all.destination, 0x3F7Fu);
    EXPECT_EQ(all.bus, 63);  // 32 or more: the directed broadcast address
}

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
