#pragma once
// The keys of "softset.ini" and the defaults their readers assume.
#include <string_view>

namespace settings {

constexpr const char* SECTION_SOFTWARE = "SOFTWARE";
constexpr const char* SECTION_IPCONFIG_ALL = "IPCONFIG_ALL";

struct KeyInfo {
    std::string_view key;
    std::string_view defaultValue;     // the default of the general reader
    std::string_view portDialogDefault; // where the port dialog assumes another default
};

// Every key of section SOFTWARE. The four network keys carry one default for the port
// opening (defaultValue) and one for the port dialog (portDialogDefault).
inline constexpr KeyInfo SOFTWARE_KEYS[] = {
    {"LANGUAGE", "0", ""},
    {"COMTIMEOUT", "1500", ""},
    {"SRCPORT", "51168", ""},
    {"DESPORT", "51168", ""},
    {"NETGATEWAY", "3232235521", "0.0.0.0"},
    {"NETMASK", "4294967040", "0.0.0.0"},
    {"NETIP", "192.168.0.6", "0.0.0.0"},
    {"NETMAC", "", ""},
    {"LOGDISPLAYINPUTLOG", "0", ""},
    {"TIMECHECKDISPLAYOUTPUT", "0", ""},
    {"TIMECHECKRESOURENABLE", "1", ""},
    {"RESOURSREPORTEVENTIME", "1", ""},
    {"CORRECTIONTIMEIF", "", ""},
    {"CORRECTIONTIMEOPENSOFT", "0", ""},
    {"LOGDAYCLR", "180", ""},
    {"CAPTUREDISPLAY", "0", ""},
    {"TESTCMD", "0", ""},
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

// Accepted range of the reply time-out.
constexpr int COMTIMEOUT_MIN = 500;
constexpr int COMTIMEOUT_MAX = 5000;
constexpr int COMTIMEOUT_DEFAULT = 1500;

} // namespace settings
