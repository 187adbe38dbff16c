#pragma once
// The port dialog's settings, free of widgets: the adapter list copy (section IPCONFIG_ALL),
// the saved network settings (section SOFTWARE) and the checks of the port numbers.
#include "platform/NetAdapters.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// Writes the keys of every adapter n (ADAPTERNAMEn, DESCTIPTIONn, MACn, IPADDRLISTn,
// MASKLISTn, GATEWAYLISTn) and WANCARNUM into section IPCONFIG_ALL of path. Keys of a longer
// earlier list stay. Returns the index of the first adapter whose MAC text equals macText
// exactly (-1 when none).
int MirrorAdapters(const std::vector<platform::NetAdapter>& adapters, const QString& macText,
                   const QString& path);

// One adapter as the copy holds it.
struct AdapterCopy {
    std::uint32_t ip = 0;
    std::uint32_t mask = 0;
    std::uint32_t gateway = 0;
    QString mac;
};
// The copy of adapter index; nullopt unless 0 <= index < WANCARNUM.
std::optional<AdapterCopy> ReadAdapterCopy(int index, const QString& path);

// What Open Port saves.
struct PortSettings {
    std::uint32_t srcPort = 51168;
    std::uint32_t desPort = 51168;
    std::uint32_t gateway = 0;  // first octet in the high byte
    std::uint32_t mask = 0;
    std::uint32_t ip = 0;
    QString mac;
};
// The values the dialog shows at start (SRCPORT, DESPORT, NETGATEWAY, NETMASK, NETIP, NETMAC
// with the dialog's defaults).
PortSettings ReadPortSettings(const QString& path);
// Both ports within 0..65535.
bool PortsInRange(const PortSettings& settings);
// SRCPORT, DESPORT "%d"; NETGATEWAY, NETMASK "%u"; NETIP dotted; NETMAC as given.
void WritePortSettings(const PortSettings& settings, const QString& path);
// A port edit's text as an unsigned number; nullopt when it holds none.
std::optional<std::uint32_t> ParsePortText(const QString& text);
// A settings value read as a decimal number (leading digits; none gives 0), cut to 32 bits.
std::uint32_t DecimalAddress(const QString& text);
