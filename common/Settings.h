#pragma once
// The keys of "softset.ini" and the defaults their readers assume.
#include <climits>
#include <string_view>

namespace settings {

constexpr const char* SECTION_SOFTWARE = "SOFTWARE";
constexpr const char* SECTION_IPCONFIG_ALL = "IPCONFIG_ALL";

struct KeyInfo {
    std::string_view key;
    // The default of the general reader (for the network keys: the port opening).
    std::string_view defaultValue;
    // Only the four network keys and NETMAC have readers with defaults of their own.
    bool perReaderDefaults = false;
    std::string_view portDialogDefault = {}; // the port dialog
    std::string_view adapterMatchDefault = {}; // the adapter match (NETMAC only)
};

// Every key of section SOFTWARE.
inline constexpr KeyInfo SOFTWARE_KEYS[] = {
    {"LANGUAGE", "0"},                 // "1" Chinese, anything else English
    {"COMTIMEOUT", "1500"},            // reply time-out in ms, taken only in 500..5000
    {"SRCPORT", "51168"},              // the PC's UDP port
    {"DESPORT", "51168"},              // the gateways' UDP port
    {"NETGATEWAY", "3232235521", true, "0.0.0.0"}, // 32-bit number, first octet highest
    {"NETMASK", "4294967040", true, "0.0.0.0"},
    {"NETIP", "192.168.0.6", true, "0.0.0.0"},     // dotted text
    {"NETMAC", "", true, "", "FF-FF-FF-FF-FF-FF"}, // "xx-xx-xx-xx-xx-xx", lower case
    {"LOGDISPLAYINPUTLOG", "0"},       // non-zero: a Logs line per resource event report
    {"TIMECHECKDISPLAYOUTPUT", "0"},   // non-zero: timed resource reads in the Output list
    {"TIMECHECKRESOURENABLE", "1"},    // zero: no timed reading of resource values
    {"RESOURSREPORTEVENTIME", "1"},    // resource-report broadcast period in minutes, 0 off
    {"CORRECTIONTIMEIF", ""},          // daily clock correction "%H:%M", empty off
    {"CORRECTIONTIMEOPENSOFT", "0"},   // non-zero: clock sent to all devices at port opening
    {"LOGDAYCLR", "180"},              // age in days of log files to delete; 0 means 180
    {"CAPTUREDISPLAY", "0"},           // zero: no Capture tab
    {"TESTCMD", "0"},                  // greater than 0: "Test cmd..." enabled
};

// Section IPCONFIG_ALL, the port dialog's copy of the PC's adapters: the count and, per
// adapter n from 0, one key of each of the formats below.
constexpr const char* IPCONFIG_COUNT_KEY = "WANCARNUM";
constexpr const char* IPCONFIG_COUNT_DEFAULT = "0";
inline constexpr const char* IPCONFIG_ADAPTER_KEYS[] = {
    "ADAPTERNAME%d", "DESCTIPTION%d", "MAC%d", "IPADDRLIST%d", "MASKLIST%d", "GATEWAYLIST%d",
};

// The MAC the adapter match assumes when NETMAC is missing.
constexpr const char* NETMAC_MATCH_DEFAULT = "FF-FF-FF-FF-FF-FF";

// The general reader's default of a key of section SOFTWARE ("" for an unknown key).
constexpr std::string_view DefaultOf(std::string_view key)
{
    for (const KeyInfo& k : SOFTWARE_KEYS)
        if (k.key == key)
            return k.defaultValue;
    return {};
}

// The port dialog's default of a key (the general default where it has none of its own).
constexpr std::string_view PortDialogDefaultOf(std::string_view key)
{
    for (const KeyInfo& k : SOFTWARE_KEYS)
        if (k.key == key)
            return k.perReaderDefaults ? k.portDialogDefault : k.defaultValue;
    return {};
}

// Accepted range of the reply time-out.
constexpr int COMTIMEOUT_MIN = 500;
constexpr int COMTIMEOUT_MAX = 5000;
constexpr int COMTIMEOUT_DEFAULT = 1500;

// The decimal value of a setting as the C library reads it: leading blanks, one sign,
// digits up to the first other character; no digits give 0. Out of range is clamped.
constexpr int DecimalValue(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\v' || text[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i] - '0');
        if (v > static_cast<long long>(INT_MAX) + 1)
            v = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        v = -v;
    if (v > INT_MAX)
        v = INT_MAX;
    if (v < INT_MIN)
        v = INT_MIN;
    return static_cast<int>(v);
}

} // namespace settings
