#pragma once
// The decisions of the Wi-Fi windows that need no window: the phone address checks and
// frames of the filter download, the remote-access password frame and the reply rules of
// both.
#include "link/core/Records.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace wifi {

inline constexpr int MAC_LIST_LIMIT = 32;
inline constexpr int MAC_TEXT_LENGTH = 17;
inline constexpr int PASSWORD_LENGTH = 6;
inline constexpr std::uint8_t BUS_CONTROLLER = 0x7E;
inline constexpr int REQUEST_KIND_FILTER = 1;
inline constexpr int REQUEST_KIND_SET_PASSWORD = 101;
inline constexpr int REQUEST_KIND_READ_PASSWORD = 102;

// What the add dialog decides before it looks in the database.
enum class MacEntry { Ok, ListFull, BadText };
// A list already holding rowCount rows; the text as typed.
MacEntry CheckMacEntry(int rowCount, std::string_view text);
// Exactly 17 characters: hexadecimal pairs at 0, 3, 6, 9, 12 and 15, each separator '-' or ':'.
bool IsMacText(std::string_view text);

using MacFrame = std::array<std::uint8_t, 7>;
// [0xFF on, 0xFE off, 0 ...].
MacFrame FilterFrame(bool filterOn);
// [0x00, 0 ...]: clears the controller's address list.
MacFrame ClearFrame();
// [0x01, m0 .. m5]: the pairs at positions 0, 3, .., 15; a pair that is not hexadecimal (or
// missing) goes out as 0x00.
MacFrame AddressFrame(std::string_view macText);

// The filter download's send time-out (integer halving) and its wait, from the reply time-out T.
inline int FilterSendTimeout(int replyTimeoutMs) { return replyTimeoutMs / 2; }
inline int FilterWait(int replyTimeoutMs) { return replyTimeoutMs; }
// The address a bus's filter frames go to.
inline std::uint32_t FilterAddress(int bus) { return (static_cast<std::uint32_t>(bus) << 8) | BUS_CONTROLLER; }
// A filter frame's answer: from the bus's controller, command 2, four data bytes, 'Y'.
bool IsFilterAccepted(const ReplyRecord& reply, int bus);

// Both texts exactly six characters.
bool PasswordsValid(std::string_view oldPassword, std::string_view newPassword);
// The 12 characters, old password first.
std::string PasswordData(std::string_view oldPassword, std::string_view newPassword);

enum class PasswordReply { Ok, OldPasswordWrong, Failure };
// 0x65 with data[1] 1: the old password was wrong, whatever data[0] holds; 0x65 or 0x66 with
// 'Y': accepted; anything else fails.
PasswordReply ClassifyPasswordReply(const ReplyRecord& reply);

// True when the reply came from the address the request went to.
inline bool FromAddress(const ReplyRecord& reply, std::uint32_t address) { return reply.source == address; }

} // namespace wifi
