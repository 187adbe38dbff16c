#pragma once
// The gateway table's operations and the address arithmetic of the port settings.
#include <cstdint>
#include <string>
#include <string_view>

// Bus 0..31: the entry becomes configured with port and IP text (at most 15 characters kept,
// a longer text is cut); 1. Bus 32 or more: 0, nothing changes.
int SetGateway(int bus, std::uint32_t port, std::string_view ip);
// Bus 0..31: the entry becomes unconfigured with port DESPORT and the broadcast address
// text; 1. Otherwise 0, nothing changes.
int ResetGateway(int bus);
// Every unconfigured entry gets DESPORT and the broadcast address text (the port opening).
void FillUnconfiguredGateways();

// A settings value read as a 64-bit decimal number: leading blanks, an optional sign, then
// digits up to the first other character; 0 when there are none ("0.0.0.0" reads as 0).
std::int64_t ReadDecimal64(std::string_view text);

// (gateway AND mask) OR NOT mask as "%d.%d.%d.%d", both read with ReadDecimal64 and used as
// 32-bit values (first octet in the high byte).
std::string DirectedBroadcastText(std::string_view gateway, std::string_view mask);

// A dotted IPv4 text split at its dots, each part read as a decimal number (first part =
// first octet, high byte of the result). Missing parts read as 0.
std::uint32_t DottedTextToAddress(std::string_view text);
