/*
 * Turns the test dialog's fields into one request, and a device reply into one line of text. The
 * data text is parsed token by token into bytes. The bus and controller become a single device
 * address, and a reply is judged by its first data byte.
 */
#include "link/testdlg/TestCommand.h"

#include "link/DeviceLink.h"
#include "link/Purposes.h"
#include "link/core/Address.h"
#include "link/core/Commands.h"
#include "link/core/TextHelpers.h"

#include <algorithm>

std::optional<std::vector<std::uint8_t>> ParseTestDataText(std::string_view text, int length)
{
    // A length of 0 or less still reads one token, and anything above 65 is cut to 65.
    const int limit = length >= 1 ? std::min(length, TEST_MAX_TOKENS) : 1;
    std::vector<std::uint8_t> bytes;
    std::size_t pos = 0;
    // The loop stops at the end of the text or after limit tokens; tokens past the limit are never
    // checked. For example, length 3 with "01 02 03 zz" gives three bytes. An empty text gives an
    // empty vector, not nullopt.
    while (pos < text.size() && static_cast<int>(bytes.size()) < limit) {
        const std::size_t blank = text.find(' ', pos);
        const std::string_view token =
            text.substr(pos, blank == std::string_view::npos ? std::string_view::npos : blank - pos);
        // A leading blank or two blanks in a row make an empty token, which fails here.
        if (token.size() != 2)
            return std::nullopt;
        const std::uint8_t high = HexDigitValue(token[0]);
        const std::uint8_t low = HexDigitValue(token[1]);
        if (high == 0xFF || low == 0xFF)
            return std::nullopt;
        // For example, "3A" gives 3 × 16 + 10 = 58.
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
        pos = blank == std::string_view::npos ? text.size() : blank + 1;
    }
    return bytes;
}

SendRequest MakeTestRequest(int bus, int controller, int functionCode, const std::vector<std::uint8_t>& data,
                            int timeoutMs, std::string logText)
{
    const std::uint32_t destination =
        MakeDeviceAddress(static_cast<unsigned>(bus), static_cast<unsigned>(controller));
    // Only the low byte of functionCode is kept, and the bus is taken back out of the built
    // address.
    return MakeRequest(AddressBus(destination), destination, static_cast<std::uint8_t>(functionCode & 0xFF), data,
                       PURPOSE_TEST_DIALOG, timeoutMs, std::move(logText));
}

TestReplyLine CTestDialogTexts::ReplyText(const ReplyRecord* reply)
{
    TestReplyLine line;
    // A missing or empty reply, or a first byte other than REPLY_OK, counts as a failure.
    if (reply == nullptr || reply->length < 1 || reply->data == nullptr || reply->data[0] != REPLY_OK) {
        line.text = tr("Failure.");
        return line;
    }
    line.accepted = true;
    line.text = tr("OK.") + QString::asprintf("State=0x%02X,Answer= ", reply->data[0]);
    if (reply->command == CMD_READ_REMOTE_PASSWORD) {
        // Device passwords are never shown.
        line.text += QStringLiteral("**");
        return line;
    }
    // The bytes after the state follow it, each one with a trailing blank.
    for (int i = 1; i < reply->length; ++i)
        line.text += QString::asprintf("0x%02X ", reply->data[i]);
    return line;
}
