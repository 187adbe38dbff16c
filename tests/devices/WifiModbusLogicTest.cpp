// The Wi-Fi and RS485 decisions without a window: address checks and frames, the password
// frame and replies, the serial settings, the code checks, records and frames.
#include "app/DbTestSupport.h"
#include "devices/modbus/ModbusLogic.h"
#include "devices/wifi/WifiLogic.h"
#include "link/core/Commands.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The record points into the caller's vector, so that vector must outlive the record. Length is
// cut to 8 bits.
ReplyRecord Reply(std::uint32_t source, std::uint8_t command, const std::vector<std::uint8_t>& data, int kind = 0)
{
    ReplyRecord r;
    r.source = source;
    r.command = command;
    r.length = static_cast<std::uint8_t>(data.size());
    r.data = data.data();
    r.requestKind = kind;
    return r;
}

} // namespace

TEST(WifiLogic, MacEntryChecks)
{
    struct Case {
        int rows;
        const char* text;
        wifi::MacEntry expected;
    };
    // The row count is checked first: with 32 rows even "short" gives ListFull. Dashes and colons
    // may be mixed, while a space separator, 16 or 18 characters, a G and empty text are refused.
    const Case cases[] = {
        {0, "12-34-56-78-9A-BC", wifi::MacEntry::Ok},
        {31, "12:34:56:78:9a:bc", wifi::MacEntry::Ok},
        {0, "12-34:56-78:9A-BC", wifi::MacEntry::Ok},
        {32, "12-34-56-78-9A-BC", wifi::MacEntry::ListFull},
        {32, "short", wifi::MacEntry::ListFull},
        {0, "12-34-56-78-9A-B", wifi::MacEntry::BadText},    // 16
        {0, "12-34-56-78-9A-BCD", wifi::MacEntry::BadText},  // 18
        {0, "12-34-56-78-9A-BG", wifi::MacEntry::BadText},   // not hexadecimal
        {0, "12 34-56-78-9A-BC", wifi::MacEntry::BadText},   // separator
        {0, "1 -34-56-78-9A-BC", wifi::MacEntry::BadText},
        {0, "", wifi::MacEntry::BadText},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wifi::CheckMacEntry(c.rows, c.text), c.expected) << c.text << " rows " << c.rows;
}

TEST(WifiLogic, Frames)
{
    // The result is a leading 1 and then the six address bytes. Dashes or colons and letter case
    // do not matter.
    const wifi::MacFrame dashes = wifi::AddressFrame("12-34-56-78-9A-BC");
    const wifi::MacFrame colons = wifi::AddressFrame("12:34:56:78:9a:bc");
    const wifi::MacFrame expected = {0x01, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
    EXPECT_EQ(dashes, expected);
    EXPECT_EQ(colons, expected);
    // Rows older than the entry check: a pair that is not hexadecimal, a short text.
    EXPECT_EQ(wifi::AddressFrame("12-ZZ-56-78-9A-BC"), (wifi::MacFrame{0x01, 0x12, 0x00, 0x56, 0x78, 0x9A, 0xBC}));
    // Missing pairs are left as 0.
    EXPECT_EQ(wifi::AddressFrame("12-34"), (wifi::MacFrame{0x01, 0x12, 0x34, 0, 0, 0, 0}));
    EXPECT_EQ(wifi::FilterFrame(true), (wifi::MacFrame{0xFF, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(wifi::FilterFrame(false), (wifi::MacFrame{0xFE, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(wifi::ClearFrame(), wifi::MacFrame{});
    // FilterSendTimeout halves by integer division (1001 gives 500), while FilterWait keeps the
    // whole value. FilterAddress puts the bus in the high byte, so 3 gives 0x037E.
    EXPECT_EQ(wifi::FilterSendTimeout(1001), 500);
    EXPECT_EQ(wifi::FilterWait(1001), 1001);
    EXPECT_EQ(wifi::FilterAddress(3), 0x037Eu);
}

TEST(WifiLogic, FilterAnswers)
{
    const std::vector<std::uint8_t> ok = {'Y', 0, 0, 0};
    // The reply is accepted only from FilterAddress(bus), only for the filter command, and only
    // with 'Y' first. Three data bytes are too few.
    EXPECT_TRUE(wifi::IsFilterAccepted(Reply(0x027E, CMD_WIFI_MAC_FILTER, ok), 2));
    EXPECT_FALSE(wifi::IsFilterAccepted(Reply(0x017E, CMD_WIFI_MAC_FILTER, ok), 2));  // another bus
    EXPECT_FALSE(wifi::IsFilterAccepted(Reply(0x0200, CMD_WIFI_MAC_FILTER, ok), 2));  // a controller
    EXPECT_FALSE(wifi::IsFilterAccepted(Reply(0x027E, 0x03, ok), 2));
    EXPECT_FALSE(wifi::IsFilterAccepted(Reply(0x027E, CMD_WIFI_MAC_FILTER, {'Y', 0, 0}), 2));
    EXPECT_FALSE(wifi::IsFilterAccepted(Reply(0x027E, CMD_WIFI_MAC_FILTER, {'N', 0, 0, 0}), 2));
}

TEST(WifiLogic, Passwords)
{
    // Five or seven characters are refused on either side; six and six pass.
    EXPECT_FALSE(wifi::PasswordsValid("12345", "654321"));
    EXPECT_FALSE(wifi::PasswordsValid("123456", "6543210"));
    EXPECT_TRUE(wifi::PasswordsValid("123456", "654321"));
    // The data is the first password followed by the second.
    EXPECT_EQ(wifi::PasswordData("123456", "654321"), "123456654321");

    struct Case {
        std::uint8_t command;
        std::vector<std::uint8_t> data;
        wifi::PasswordReply expected;
    };
    // For the set command, a second byte of 1 means the old password was wrong, whether the first
    // byte is 'Y' or 'N'. 'Y' alone or 'Y' with 0 is Ok. For reads, only the first byte decides.
    // Any other command is a Failure.
    const Case cases[] = {
        {CMD_SET_REMOTE_PASSWORD, {'Y', 0}, wifi::PasswordReply::Ok},
        {CMD_SET_REMOTE_PASSWORD, {'Y'}, wifi::PasswordReply::Ok},
        {CMD_SET_REMOTE_PASSWORD, {'Y', 1}, wifi::PasswordReply::OldPasswordWrong},
        {CMD_SET_REMOTE_PASSWORD, {'N', 1}, wifi::PasswordReply::OldPasswordWrong},
        {CMD_SET_REMOTE_PASSWORD, {'N', 0}, wifi::PasswordReply::Failure},
        {CMD_SET_REMOTE_PASSWORD, {}, wifi::PasswordReply::Failure},
        {CMD_READ_REMOTE_PASSWORD, {'Y', '1', '2', '3', '4', '5', '6'}, wifi::PasswordReply::Ok},
        {CMD_READ_REMOTE_PASSWORD, {'N'}, wifi::PasswordReply::Failure},
        {0x02, {'Y'}, wifi::PasswordReply::Failure},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wifi::ClassifyPasswordReply(Reply(0x0000, c.command, c.data)), c.expected)
            << int(c.command) << " size " << c.data.size();
}

TEST(ModbusLogic, SerialSettings)
{
    // Ten baud items: index 9 is 1152000 and the default index is 9600.
    ASSERT_EQ(modbus::BaudItems().size(), 10);
    EXPECT_EQ(modbus::BaudItems().at(9), QStringLiteral("1152000"));
    EXPECT_EQ(modbus::BaudItems().at(modbus::BAUD_DEFAULT), QStringLiteral("9600"));
    // The first argument comes first, then the four selections as bytes, so -1 becomes 0xFF.
    EXPECT_EQ(modbus::SerialSaveData(2, {-1, 0, 2, 3}), (std::array<std::uint8_t, 5>{2, 0xFF, 0, 2, 3}));

    // 'Y', then a byte that is skipped, then the four selections: 9, 0, 2, 0. Five bytes or a
    // leading 'N' give no selection.
    const std::vector<std::uint8_t> full = {'Y', 7, 9, 0, 2, 0};
    const auto sel = modbus::SerialReadSelection(Reply(0, CMD_READ_MODBUS_SERIAL, full, 89));
    ASSERT_TRUE(sel);
    EXPECT_EQ(*sel, (std::array<int, 4>{9, 0, 2, 0}));
    EXPECT_EQ(modbus::BaudItems().at((*sel)[0]), QStringLiteral("1152000"));
    // Parity selection 2 shows as Odd.
    EXPECT_EQ(modbus::ParityItems().at((*sel)[2]), QStringLiteral("Odd"));
    EXPECT_FALSE(modbus::SerialReadSelection(Reply(0, CMD_READ_MODBUS_SERIAL, {'Y', 7, 9, 0, 2}, 89)));
    EXPECT_FALSE(modbus::SerialReadSelection(Reply(0, CMD_READ_MODBUS_SERIAL, {'N', 7, 9, 0, 2, 0}, 89)));
}

TEST(ModbusLogic, CodeFrames)
{
    // The first two arguments come first, then a count byte (six code bytes give 0x06), then the
    // code bytes.
    const auto six = modbus::CodeFrame(3, 4, 0, "01 03 00 00 00 0A");
    ASSERT_TRUE(six);
    EXPECT_EQ(*six, (std::vector<std::uint8_t>{3, 4, 0x06, 0x01, 0x03, 0x00, 0x00, 0x00, 0x0A}));
    // Blanks are removed first, then pairs are read. An odd last digit is dropped, and reading
    // stops at the first pair that is not hexadecimal.
    EXPECT_EQ(modbus::CodeBytes("0102030"), (std::vector<std::uint8_t>{1, 2, 3}));  // last digit dropped
    EXPECT_EQ(modbus::CodeBytes("0 1 0 2"), (std::vector<std::uint8_t>{1, 2}));     // blanks dropped first
    EXPECT_EQ(modbus::CodeBytes("01GG02"), (std::vector<std::uint8_t>{1}));
    // With 1 as the third argument, one code byte gives a count byte of 0x11.
    EXPECT_EQ(modbus::CodeFrame(1, 0, 1, "FF")->at(2), 0x11);
    const std::string fifteen(30, 'A');
    // Thirty letters make 15 bytes and a count of 0x0F. At 16 bytes no frame is made.
    EXPECT_EQ(modbus::CodeFrame(1, 0, 0, fifteen)->at(2), 0x0F);
    EXPECT_FALSE(modbus::CodeFrame(1, 0, 0, fifteen + "AA"));  // a stored code of 16 bytes
    // Accepted only for request kind 90 with 'Y'.
    EXPECT_TRUE(modbus::IsCodeAccepted(Reply(0, CMD_MODBUS_MASTER_CODES, {'Y'}, 90)));
    EXPECT_FALSE(modbus::IsCodeAccepted(Reply(0, CMD_MODBUS_MASTER_CODES, {'Y'}, 89)));
    EXPECT_FALSE(modbus::IsCodeAccepted(Reply(0, CMD_MODBUS_MASTER_CODES, {'N'}, 90)));
}

class ModbusCodeStore : public dbtest::DbTest {
protected:
    // The key every record below is stored under. The edits test checks that a second key keeps
    // its own records.
    const QString res = QStringLiteral("B0M0R2");
    static modbus::CodeEntry Entry(int number, const QString& hex, int next = 0, const QString& remark = {})
    {
        modbus::CodeEntry e;
        e.number = number;
        e.hexText = hex;
        e.next = next;
        e.remark = remark;
        return e;
    }
    // The numbers stored under res, in the order LoadCodes returns them.
    std::vector<int> Numbers() const
    {
        std::vector<int> n;
        for (const modbus::CodeEntry& e : modbus::LoadCodes(res))
            n.push_back(e.number);
        return n;
    }
};

TEST_F(ModbusCodeStore, RefusedEntriesStoreNothing)
{
    // Stores record 5 as the one existing number.
    ASSERT_EQ(modbus::StoreCode(res, Entry(5, "01"), {}, std::nullopt), modbus::StoreResult::Stored);
    struct Case {
        modbus::CodeEntry entry;
        modbus::StoreResult expected;
    };
    // Numbers outside 1 to 100 are invalid. A number in the passed list is NumberInList. Empty,
    // non-hexadecimal and 16-byte texts (32 digits) are refused by their own results.
    const Case cases[] = {
        {Entry(0, "01"), modbus::StoreResult::InvalidNumber},
        {Entry(101, "01"), modbus::StoreResult::InvalidNumber},
        {Entry(5, "02"), modbus::StoreResult::NumberInList},
        {Entry(6, ""), modbus::StoreResult::EmptyData},
        {Entry(6, "01 0G"), modbus::StoreResult::NotHex},
        {Entry(6, QString(32, QLatin1Char('1'))), modbus::StoreResult::TooLong},
    };
    for (const Case& c : cases)
        EXPECT_EQ(modbus::StoreCode(res, c.entry, Numbers(), std::nullopt), c.expected) << c.entry.number;
    // Not in the list, but stored: the database's record counts.
    EXPECT_EQ(modbus::StoreCode(res, Entry(5, "02"), {}, std::nullopt), modbus::StoreResult::NumberExists);
    // Every refusal leaves record 5 alone and shows no message box.
    EXPECT_EQ(Numbers(), std::vector<int>{5});
    EXPECT_TRUE(dbtest::TakeBoxTexts().empty());
    EXPECT_EQ(modbus::StoreMessage(modbus::StoreResult::InvalidNumber, false),
              QStringLiteral("Invalid number range 1-100,add failure."));
    EXPECT_EQ(modbus::StoreMessage(modbus::StoreResult::TooLong, false),
              QStringLiteral("The data can hold at most 15 bytes, add failure."));
}

TEST_F(ModbusCodeStore, ProviderLimitsStoreNothing)
{
    // 15 bytes padded with blanks to 151 characters.
    QString padded = QString(30, QLatin1Char('A'));
    // Thirty letters and 121 blanks make 151 characters, which is still only 15 bytes once blanks
    // are dropped.
    padded += QString(121, QLatin1Char(' '));
    // Each entry passes the entry checks, yet the database write fails: next is 256, the remark is
    // 51 characters, or the text is 151 characters. Each failure shows exactly one message box.
    const modbus::CodeEntry cases[] = {Entry(7, "01", 256), Entry(7, "01", 0, QString(51, QLatin1Char('r'))),
                                       Entry(7, padded)};
    for (const modbus::CodeEntry& e : cases) {
        EXPECT_EQ(modbus::StoreCode(res, e, {}, std::nullopt), modbus::StoreResult::DatabaseError);
        EXPECT_EQ(dbtest::TakeBoxTexts().size(), 1u);
    }
    // An edit refused by the provider keeps the old record.
    ASSERT_EQ(modbus::StoreCode(res, Entry(8, "01"), {}, std::nullopt), modbus::StoreResult::Stored);
    // The last argument is the number being edited. The refused write keeps record 8 with its text
    // "01".
    EXPECT_EQ(modbus::StoreCode(res, Entry(8, "02", 300), {8}, 8), modbus::StoreResult::DatabaseError);
    // Discards the box that the refused edit showed.
    dbtest::TakeBoxTexts();
    ASSERT_EQ(modbus::LoadCodes(res).size(), 1u);
    EXPECT_EQ(modbus::LoadCodes(res)[0].hexText, QStringLiteral("01"));
}

TEST_F(ModbusCodeStore, EditsAndDeletes)
{
    // Two records go under res and one under B0M1R2, which does not mix with res.
    ASSERT_EQ(modbus::StoreCode(res, Entry(2, "01 02", 1, "a"), {}, std::nullopt), modbus::StoreResult::Stored);
    ASSERT_EQ(modbus::StoreCode(res, Entry(1, "03"), Numbers(), std::nullopt), modbus::StoreResult::Stored);
    ASSERT_EQ(modbus::StoreCode(QStringLiteral("B0M1R2"), Entry(2, "09"), {}, std::nullopt), modbus::StoreResult::Stored);
    // Stored as 2 then 1, they come back in number order.
    EXPECT_EQ(Numbers(), (std::vector<int>{1, 2}));
    // Keeping its number replaces the record.
    EXPECT_EQ(modbus::StoreCode(res, Entry(2, "0A 0B", 3, "b"), Numbers(), 2), modbus::StoreResult::Stored);
    // codes[1] is record 2, since the records load in number order.
    auto codes = modbus::LoadCodes(res);
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(codes[1].hexText, QStringLiteral("0A 0B"));
    EXPECT_EQ(codes[1].next, 3);
    EXPECT_EQ(codes[1].remark, QStringLiteral("b"));
    // An empty text leaves it; another record's number is refused.
    EXPECT_EQ(modbus::StoreCode(res, Entry(2, ""), Numbers(), 2), modbus::StoreResult::EmptyData);
    // Editing record 2 to number 1 is refused because record 1 exists, and record 2 keeps "0A 0B".
    EXPECT_EQ(modbus::StoreCode(res, Entry(1, "0C"), Numbers(), 2), modbus::StoreResult::NumberExists);
    EXPECT_EQ(modbus::LoadCodes(res)[1].hexText, QStringLiteral("0A 0B"));
    // A new number moves it.
    EXPECT_EQ(modbus::StoreCode(res, Entry(9, "0C"), Numbers(), 2), modbus::StoreResult::Stored);
    // Editing record 2 with the free number 9 moves it, so 2 is gone.
    EXPECT_EQ(Numbers(), (std::vector<int>{1, 9}));
    EXPECT_TRUE(modbus::DeleteCode(res, 9));
    EXPECT_EQ(Numbers(), std::vector<int>{1});
    // Deleting under res left the record under B0M1R2 in place.
    EXPECT_EQ(modbus::LoadCodes(QStringLiteral("B0M1R2")).size(), 1u);
}
