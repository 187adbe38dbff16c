/*
 * Holds the window-free rules of the RS485 pages. It gives the serial combos' items and how their
 * indexes travel as bytes. For the Modbus master codes it covers the conversion of hex text to
 * bytes, the download frame, the entry checks, and the ModbusMasterCodeTab records keyed by
 * ResourceNum and SendCodeNum. StoreCode runs every check, ending with a database lookup, before
 * it writes anything. CodeBytes serves both StoreCode's length check and CodeFrame, so the same
 * text meets both limits alike.
 */
#include "devices/modbus/ModbusLogic.h"

#include "common/db/Database.h"
#include "common/db/QueryHelpers.h"
#include "link/core/TextHelpers.h"

namespace modbus {

const QStringList& BaudItems()
{
    // The last item reads as the device's list has it; the device knows it by index 9.
    static const QStringList items = {"1200", "2400", "4800", "9600", "14400", "19200", "38400", "56000", "57600", "1152000"};
    return items;
}
// A single item, so 0 is the only index a selection can give.
const QStringList& DataBitItems()
{
    static const QStringList items = {"8"};
    return items;
}
const QStringList& ParityItems()
{
    static const QStringList items = {"None", "Even", "Odd"};
    return items;
}
const QStringList& StopBitItems()
{
    static const QStringList items = {"1", "0.5", "2", "1.5"};
    return items;
}

// Any negative index goes out as 0xFF, not only -1; other values are cast to one byte.
std::uint8_t SerialIndexByte(int comboIndex)
{
    return comboIndex < 0 ? 0xFF : static_cast<std::uint8_t>(comboIndex);
}

// Resource 4 with indexes {3, 0, 1, 0} gives [4, 3, 0, 1, 0]; a typed baud (-1) gives [4, 0xFF, 0,
// 1, 0].
std::array<std::uint8_t, 5> SerialSaveData(std::uint8_t resource, const std::array<int, 4>& comboIndexes)
{
    return {resource, SerialIndexByte(comboIndexes[0]), SerialIndexByte(comboIndexes[1]),
            SerialIndexByte(comboIndexes[2]), SerialIndexByte(comboIndexes[3])};
}

// data[0] and data[1] are skipped. A reply that is not accepted, or is shorter than six bytes,
// gives no selection.
std::optional<std::array<int, 4>> SerialReadSelection(const ReplyRecord& reply)
{
    if (!reply.Accepted() || reply.length < 6)
        return std::nullopt;
    return std::array<int, 4>{reply.data[2], reply.data[3], reply.data[4], reply.data[5]};
}

namespace {
// Only the space character is dropped; tabs and other whitespace stay in the text.
std::string WithoutBlanks(std::string_view text)
{
    std::string s;
    for (char c : text)
        if (c != ' ')
            s.push_back(c);
    return s;
}
} // namespace

std::vector<std::uint8_t> CodeBytes(std::string_view hexText)
{
    const std::string s = WithoutBlanks(hexText);
    // Half the length plus one leaves room for every full pair; the vector is then cut to the
    // count HexTextToBytes reports. "0A 1B 2C" becomes "0A1B2C": six characters, a four-byte
    // buffer, three bytes kept.
    std::vector<std::uint8_t> bytes(s.size() / 2 + 1);
    bytes.resize(HexTextToBytes(s, bytes.data(), bytes.size()));
    return bytes;
}

std::optional<std::vector<std::uint8_t>> CodeFrame(int number, int next, int mode, std::string_view hexText)
{
    const std::vector<std::uint8_t> bytes = CodeBytes(hexText);
    if (static_cast<int>(bytes.size()) > CODE_BYTES_MAX)
        return std::nullopt;
    // Number 5, next 6, mode 2 and "01 02 03" give [5, 6, 0x23, 1, 2, 3]. The mode is masked to
    // four bits so it cannot overwrite the count; number and next are cut to one byte.
    std::vector<std::uint8_t> frame{static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(next),
                                    static_cast<std::uint8_t>(((mode & 0x0F) << 4) | static_cast<int>(bytes.size()))};
    frame.insert(frame.end(), bytes.begin(), bytes.end());
    return frame;
}

// A 'Y' answer to the serial requests (kinds 88 and 89) does not count.
bool IsCodeAccepted(const ReplyRecord& reply)
{
    return reply.Accepted() && reply.requestKind == REQUEST_KIND_CODES;
}

// Stored and DatabaseError fall through to an empty text, so the caller shows nothing for them.
QString StoreMessage(StoreResult result, bool chinese)
{
    switch (result) {
    case StoreResult::InvalidNumber:
        return chinese ? QStringLiteral("编号范围无效 1-100，添加失败。") : QStringLiteral("Invalid number range 1-100,add failure.");
    case StoreResult::NumberInList:
        return chinese ? QStringLiteral("编号数据已经存在，添加失败。") : QStringLiteral("The number data already exists, add failure.");
    case StoreResult::EmptyData:
        return chinese ? QStringLiteral("数据不能为空，添加失败。") : QStringLiteral("The data can not be empty, add failure.");
    case StoreResult::NotHex:
        return chinese ? QStringLiteral("数据必须是十六进制，添加失败。") : QStringLiteral("The data must be hexadecimal, add failure.");
    case StoreResult::TooLong:
        return chinese ? QStringLiteral("数据最多 15 个字节，添加失败。")
                       : QStringLiteral("The data can hold at most 15 bytes, add failure.");
    case StoreResult::NumberExists:
        return chinese ? QStringLiteral("编号已经存在！") : QStringLiteral("The number already exists!");
    case StoreResult::Stored:
    case StoreResult::DatabaseError:
        break;
    }
    return {};
}

namespace {
bool IsHexOrBlank(const QString& text)
{
    for (QChar c : text) {
        if (c == QLatin1Char(' '))
            continue;
        // Characters above 0x7F are rejected before the cast to char, so a wide character cannot
        // be cut down into a hex digit. An empty text passes here, but StoreCode rejects it first
        // as EmptyData.
        if (c.unicode() > 0x7F || HexDigitValue(static_cast<char>(c.unicode())) == 0xFF)
            return false;
    }
    return true;
}
} // namespace

StoreResult StoreCode(const QString& resourceId, const CodeEntry& entry, const std::vector<int>& listNumbers,
                      std::optional<int> editedNumber)
{
    if (entry.number < CODE_NUMBER_MIN || entry.number > CODE_NUMBER_MAX)
        return StoreResult::InvalidNumber;
    // Only when adding: while editing, the list still shows the edited code's own number.
    if (!editedNumber) {
        for (int n : listNumbers)
            if (n == entry.number)
                return StoreResult::NumberInList;
    }
    // A text of blanks only passes this check and the hex check, and converts to zero bytes.
    if (entry.hexText.isEmpty())
        return StoreResult::EmptyData;
    if (!IsHexOrBlank(entry.hexText))
        return StoreResult::NotHex;
    // Bytes are counted after blanks are dropped, so "01 02" is two bytes.
    if (static_cast<int>(CodeBytes(entry.hexText.toStdString()).size()) > CODE_BYTES_MAX)
        return StoreResult::TooLong;
    const bool exists = projectdb::RecordExists(
        QStringLiteral("SELECT ID FROM ModbusMasterCodeTab WHERE ResourceNum=? AND SendCodeNum=?"),
        {db::Value(resourceId), db::Value(entry.number)}) != 0;
    // Editing 5 into 7 while 7 is stored gives NumberExists. Editing 5 and keeping 5 passes,
    // because its own record is deleted below.
    if (exists && (!editedNumber || *editedNumber != entry.number))
        return StoreResult::NumberExists;

    // The delete and the insert share one transaction. If either statement returns zero, or Commit
    // fails, the result is DatabaseError.
    db::Transaction transaction;
    bool ok = true;
    if (editedNumber)
        ok = projectdb::ExecuteSql(QStringLiteral("DELETE FROM ModbusMasterCodeTab WHERE ResourceNum=? AND SendCodeNum=?"),
                                   {db::Value(resourceId), db::Value(*editedNumber)}) != 0;
    // SendCodeSta is always inserted as 0; the old number's record was removed first, so a
    // renumbered code leaves no copy.
    ok = ok && projectdb::ExecuteSql(QStringLiteral("INSERT INTO ModbusMasterCodeTab (ResourceNum,SendCodeLink,SendCodeCon,"
                                                    "SendCodeSta,SendCodeNum,SendCodeHex,Remark) VALUES (?,?,?,0,?,?,?)"),
                                     {db::Value(resourceId), db::Value(entry.next), db::Value(entry.mode),
                                      db::Value(entry.number), db::Value(entry.hexText), db::Value(entry.remark)}) != 0;
    if (!ok || !transaction.Commit())
        return StoreResult::DatabaseError;
    return StoreResult::Stored;
}

std::vector<CodeEntry> LoadCodes(const QString& resourceId)
{
    std::vector<CodeEntry> codes;
    db::Recordset rs;
    // A failed open gives an empty list, the same result as a resource with no codes.
    if (!rs.Open(QStringLiteral("SELECT * FROM ModbusMasterCodeTab WHERE ResourceNum=? ORDER BY SendCodeNum"),
                 {db::Value(resourceId)}))
        return codes;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
        CodeEntry e;
        e.number = static_cast<int>(rs.GetInt("SendCodeNum"));
        e.hexText = rs.GetString("SendCodeHex");
        e.next = static_cast<int>(rs.GetInt("SendCodeLink"));
        e.mode = static_cast<int>(rs.GetInt("SendCodeCon"));
        e.remark = rs.GetString("Remark");
        codes.push_back(e);
    }
    return codes;
}

bool DeleteCode(const QString& resourceId, int number)
{
    // True when ExecuteSql reports non-zero.
    return projectdb::ExecuteSql(QStringLiteral("DELETE FROM ModbusMasterCodeTab WHERE ResourceNum=? AND SendCodeNum=?"),
                                 {db::Value(resourceId), db::Value(number)}) != 0;
}

} // namespace modbus
