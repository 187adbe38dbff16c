/*
 * Keeps the port dialog's data in the INI file at path. A copy of the network adapter list goes
 * under IPCONFIG_ALL with numbered keys plus a count. The saved port settings go under SOFTWARE:
 * the ports and the gateway and mask as plain decimal numbers, and the IP in dotted form.
 * ParsePortText and DecimalAddress turn text into those numbers for reading and for the dialog's
 * edits.
 */
#include "devices/port/PortSettings.h"

#include "common/AppSettings.h"
#include "common/Settings.h"
#include "devices/gateway/GatewayLogic.h"

namespace {

QString AdapterKey(const char* format, int n)
{
    char key[32];
    // For example, "MAC%d" with 2 gives "MAC2". The key buffer holds 32 bytes, and snprintf cuts
    // off anything longer.
    std::snprintf(key, sizeof key, format, n);
    return QString::fromLatin1(key);
}

void WriteCopy(const char* format, int n, const QString& value, const QString& path)
{
    settings::WriteIniString(settings::SECTION_IPCONFIG_ALL, AdapterKey(format, n).toLatin1().constData(), value,
                          path);
}

QString ReadCopy(const char* format, int n, const QString& path)
{
    QString out;
    // Reads at most 256 characters; a key that is not present gives an empty string.
    settings::ReadIniString(settings::SECTION_IPCONFIG_ALL, AdapterKey(format, n).toLatin1().constData(), "", out,
                         256, path);
    return out;
}

QString ReadSoftware(const char* key, const char* def, const QString& path)
{
    QString out;
    settings::ReadIniString(settings::SECTION_SOFTWARE, key, def, out, 256, path);
    return out;
}

} // namespace

int MirrorAdapters(const std::vector<platform::NetAdapter>& adapters, const QString& macText, const QString& path)
{
    int match = -1;
    int n = 0;
    for (const platform::NetAdapter& a : adapters) {
        const QString mac = QString::fromStdString(platform::FormatMacText(a.mac));
        WriteCopy("ADAPTERNAME%d", n, QString::fromStdString(a.name), path);
        WriteCopy("DESCTIPTION%d", n, QString::fromStdString(a.description), path);
        WriteCopy("MAC%d", n, mac, path);
        // Only each adapter's first address and mask are kept; an adapter with none writes
        // DottedIp(0).
        WriteCopy("IPADDRLIST%d", n, DottedIp(a.addresses.empty() ? 0 : a.addresses.front()), path);
        WriteCopy("MASKLIST%d", n, DottedIp(a.masks.empty() ? 0 : a.masks.front()), path);
        WriteCopy("GATEWAYLIST%d", n, DottedIp(a.gateway), path);
        // The first adapter whose formatted MAC text equals macText exactly wins; later equal MACs
        // are not chosen.
        if (match < 0 && mac == macText)
            match = n;
        ++n;
    }
    // The count is written after all adapters, and ReadAdapterCopy bounds its index by it. Keys
    // beyond n left by a longer earlier list stay in the file.
    settings::WriteIniString(settings::SECTION_IPCONFIG_ALL, settings::IPCONFIG_COUNT_KEY, QString::number(n), path);
    return match;
}

std::optional<AdapterCopy> ReadAdapterCopy(int index, const QString& path)
{
    QString count;
    settings::ReadIniString(settings::SECTION_IPCONFIG_ALL, settings::IPCONFIG_COUNT_KEY,
                         settings::IPCONFIG_COUNT_DEFAULT, count, 32, path);
    // The count is parsed with DecimalAddress. For example, "3" allows indexes 0 to 2, and any
    // other index gives nullopt.
    if (index < 0 || index >= static_cast<int>(DecimalAddress(count)))
        return std::nullopt;
    AdapterCopy copy;
    copy.ip = ParseDottedIp(ReadCopy("IPADDRLIST%d", index, path));
    copy.mask = ParseDottedIp(ReadCopy("MASKLIST%d", index, path));
    copy.gateway = ParseDottedIp(ReadCopy("GATEWAYLIST%d", index, path));
    copy.mac = ReadCopy("MAC%d", index, path);
    return copy;
}

PortSettings ReadPortSettings(const QString& path)
{
    PortSettings s;
    s.srcPort = DecimalAddress(ReadSoftware("SRCPORT", "51168", path));
    s.desPort = DecimalAddress(ReadSoftware("DESPORT", "51168", path));
    s.gateway = DecimalAddress(ReadSoftware("NETGATEWAY", "0.0.0.0", path));
    s.mask = DecimalAddress(ReadSoftware("NETMASK", "0.0.0.0", path));
    s.ip = ParseDottedIp(ReadSoftware("NETIP", "0.0.0.0", path));
    s.mac = ReadSoftware("NETMAC", "", path);
    return s;
}

bool PortsInRange(const PortSettings& s)
{
    // The fields are unsigned, so only the upper bound needs checking.
    return s.srcPort <= 65535 && s.desPort <= 65535;
}

void WritePortSettings(const PortSettings& s, const QString& path)
{
    auto write = [&path](const char* key, const QString& value) {
        settings::WriteIniString(settings::SECTION_SOFTWARE, key, value, path);
    };
    // Written through int; this matches the stored text for values that PortsInRange accepts.
    write("SRCPORT", QString::number(static_cast<int>(s.srcPort)));
    write("DESPORT", QString::number(static_cast<int>(s.desPort)));
    write("NETGATEWAY", QString::number(s.gateway));
    write("NETMASK", QString::number(s.mask));
    write("NETIP", DottedIp(s.ip));
    write("NETMAC", s.mac);
}

std::optional<std::uint32_t> ParsePortText(const QString& text)
{
    bool ok = false;
    const qulonglong v = text.trimmed().toULongLong(&ok);
    // Rejects empty or non-numeric text and a leading '+', which toULongLong would take. It also
    // rejects values above 32 bits, so 70000 passes here and is left for PortsInRange.
    if (!ok || text.trimmed().startsWith(QLatin1Char('+')) || v > 0xFFFFFFFFull)
        return std::nullopt;
    return static_cast<std::uint32_t>(v);
}

std::uint32_t DecimalAddress(const QString& text)
{
    const std::string s = text.toStdString();
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    // Accumulates in 64 bits and then keeps the low 32. For example, "4294967297" gives 1.
    std::uint64_t v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        v = v * 10 + static_cast<std::uint64_t>(s[i] - '0');
    return static_cast<std::uint32_t>(v);
}
