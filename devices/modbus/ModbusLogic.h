#pragma once
// The decisions of the RS485 pages that need no window: the serial settings' items, frames
// and read answer, and the Modbus master codes: their entry checks, their records and their
// download frames.
#include "link/core/Records.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace modbus {

inline constexpr int REQUEST_KIND_WRITE_SERIAL = 88;
inline constexpr int REQUEST_KIND_READ_SERIAL = 89;
inline constexpr int REQUEST_KIND_CODES = 90;
inline constexpr int CODE_NUMBER_MIN = 1;
inline constexpr int CODE_NUMBER_MAX = 100;
inline constexpr int CODE_BYTES_MAX = 15;  // the count is a four-bit field of the frame
inline constexpr int DELETE_ALL_ROW = 255;

// The combo items in the order the device knows them by index.
const QStringList& BaudItems();
const QStringList& DataBitItems();
const QStringList& ParityItems();
const QStringList& StopBitItems();
inline constexpr int BAUD_DEFAULT = 3;

// A combo's index as it travels: -1 (a typed text) goes out as 0xFF.
std::uint8_t SerialIndexByte(int comboIndex);
// [resource, baud, data bit, parity, stop bit].
std::array<std::uint8_t, 5> SerialSaveData(std::uint8_t resource, const std::array<int, 4>& comboIndexes);
// A read answer: 'Y' and at least six data bytes; data[2..5] are the four indexes.
std::optional<std::array<int, 4>> SerialReadSelection(const ReplyRecord& reply);

// The code text's bytes: every blank dropped first, then pairs of hexadecimal digits; a last
// single digit is dropped, the conversion stops at a pair that is not hexadecimal.
std::vector<std::uint8_t> CodeBytes(std::string_view hexText);
// [number, next, (mode << 4) | count, bytes ...]; none for a code of more than 15 bytes.
std::optional<std::vector<std::uint8_t>> CodeFrame(int number, int next, int mode, std::string_view hexText);
// The delete-all frame.
inline std::array<std::uint8_t, 3> DeleteAllData() { return {0, 0, 0}; }
// An answer to a code frame: 'Y' for request kind 90.
bool IsCodeAccepted(const ReplyRecord& reply);

// A code as the page's edit fields or a list row hold it.
struct CodeEntry {
    int number = 1;
    QString hexText;
    int next = 0;
    int mode = 0;
    QString remark;
};

enum class StoreResult {
    Stored,
    InvalidNumber,   // outside 1..100
    NumberInList,    // adding: a list row has the number
    EmptyData,
    NotHex,          // anything but hexadecimal digits and blanks
    TooLong,         // more than 15 bytes
    NumberExists,    // a record of the resource has the number
    DatabaseError,   // reported by the provider; nothing stored
};
// The message of a result (empty for Stored and DatabaseError).
QString StoreMessage(StoreResult result, bool chinese);

// Adds (editedNumber empty) or replaces the code of editedNumber for the resource. listNumbers:
// the numbers the page's list shows. Every check runs before anything is written; an edit
// deletes its old record and inserts the new one in one transaction.
StoreResult StoreCode(const QString& resourceId, const CodeEntry& entry, const std::vector<int>& listNumbers,
                      std::optional<int> editedNumber);
// The resource's codes in number order.
std::vector<CodeEntry> LoadCodes(const QString& resourceId);
// Deletes the resource's code of that number.
bool DeleteCode(const QString& resourceId, int number);

} // namespace modbus
