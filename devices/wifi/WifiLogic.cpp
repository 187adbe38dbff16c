/*
 * Checks and byte frames behind the Wi-Fi dialogs. A phone address text is validated and turned
 * into seven-byte filter frames, filter replies are matched to the bus controller they went to,
 * and password replies are sorted into three outcomes. Nothing here touches a window, the database
 * or the link.
 */
#include "devices/wifi/WifiLogic.h"

#include "link/core/Commands.h"
#include "link/core/TextHelpers.h"

namespace wifi {

namespace {
// Start of each hex pair in a 17-character address; the separator after pair i sits at
// PAIR_POSITIONS[i] + 2.
constexpr int PAIR_POSITIONS[6] = {0, 3, 6, 9, 12, 15};
}

bool IsMacText(std::string_view text)
{
    if (static_cast<int>(text.size()) != MAC_TEXT_LENGTH)
        return false;
    for (int i = 0; i < 6; ++i) {
        const int p = PAIR_POSITIONS[i];
        if (HexDigitValue(text[p]) == 0xFF || HexDigitValue(text[p + 1]) == 0xFF)
            return false;
        // Each separator is checked on its own, so a mixed text such as AA-BB:CC-DD:EE-FF passes;
        // the last pair has no separator after it.
        if (i < 5 && text[p + 2] != '-' && text[p + 2] != ':')
            return false;
    }
    return true;
}

MacEntry CheckMacEntry(int rowCount, std::string_view text)
{
    // The limit is tested first, so a full list reports ListFull even for a malformed text.
    if (rowCount >= MAC_LIST_LIMIT)
        return MacEntry::ListFull;
    if (!IsMacText(text))
        return MacEntry::BadText;
    return MacEntry::Ok;
}

MacFrame FilterFrame(bool filterOn)
{
    MacFrame f{};
    f[0] = filterOn ? 0xFF : 0xFE;
    return f;
}

MacFrame ClearFrame()
{
    return MacFrame{};
}

MacFrame AddressFrame(std::string_view macText)
{
    MacFrame f{};
    f[0] = 0x01;
    for (int i = 0; i < 6; ++i) {
        const std::size_t p = static_cast<std::size_t>(PAIR_POSITIONS[i]);
        // A text too short for this pair stops the loop; the remaining address bytes stay 0.
        if (p + 2 > macText.size())
            break;
        std::uint8_t b = 0;
        if (HexTextToBytes(macText.substr(p, 2), &b, 1) == 1)
            f[1 + i] = b;
    }
    return f;
}

bool IsFilterAccepted(const ReplyRecord& reply, int bus)
{
    return FromAddress(reply, FilterAddress(bus)) && reply.command == CMD_WIFI_MAC_FILTER && reply.length == 4 &&
           reply.Accepted();
}

bool PasswordsValid(std::string_view oldPassword, std::string_view newPassword)
{
    return oldPassword.size() == PASSWORD_LENGTH && newPassword.size() == PASSWORD_LENGTH;
}

std::string PasswordData(std::string_view oldPassword, std::string_view newPassword)
{
    return std::string(oldPassword) + std::string(newPassword);
}

PasswordReply ClassifyPasswordReply(const ReplyRecord& reply)
{
    if (reply.command == CMD_SET_REMOTE_PASSWORD) {
        // The old-password flag is looked at before Accepted, so it wins over a 'Y' in data[0].
        if (reply.length >= 2 && reply.data != nullptr && reply.data[1] == 1)
            return PasswordReply::OldPasswordWrong;
        return reply.Accepted() ? PasswordReply::Ok : PasswordReply::Failure;
    }
    if (reply.command == CMD_READ_REMOTE_PASSWORD && reply.Accepted())
        return PasswordReply::Ok;
    return PasswordReply::Failure;
}

} // namespace wifi
