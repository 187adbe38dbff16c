#include "link/UdpPort.h"

#include "common/AppSettings.h"
#include "common/Settings.h"
#include "link/GatewayTable.h"
#include "link/LinkState.h"
#include "link/LinkTexts.h"
#include "link/LinkThreads.h"
#include "link/core/TextHelpers.h"
#include "platform/MessageBox.h"


namespace {

std::mutex g_optionsLock;
CommOptions g_commOptions;

std::string Setting(const char* key, const char* def)
{
    return settings::ReadLinkSetting(key, def);
}

int SettingNumber(const char* key, const char* def)
{
    return settings::ReadLinkSettingNumber(key, def);
}

void LogLine(const QString& line)
{
    LinkShell()->LogEvent(1, LINK_BLACK, LINK_WHITE, line, 1);
}

// A failed opening with messages: the box, the Logs line and, where asked, the port dialog.
void ReportFailure(int showMessages, const QString& box, const QString& line, bool portDialog)
{
    if (!showMessages)
        return;
    platform::ShowMessageBox(box);
    LogLine(line);
    if (portDialog)
        LinkShell()->RunPortDialog();
}

} // namespace

platform::UdpSocket& LinkSocket()
{
    static auto* socket = new platform::UdpSocket();
    return *socket;
}

void ParseMacText(const std::string& text, std::uint8_t mac[6])
{
    auto digit = [&text](std::size_t i) -> std::uint8_t {
        if (i >= text.size())
            return 0;
        std::uint8_t v = HexDigitValue(text[i]);
        return v == 0xFF ? 0 : v;
    };
    for (std::size_t i = 0; i < 6; ++i)
        mac[i] = static_cast<std::uint8_t>((digit(3 * i) << 4) | digit(3 * i + 1));
}

int MatchAdapterMac(const std::vector<platform::NetAdapter>& adapters)
{
    const std::string wanted = Setting("NETMAC", settings::NETMAC_MATCH_DEFAULT);
    for (const platform::NetAdapter& adapter : adapters)
        if (platform::FormatMacText(adapter.mac) == wanted)
            return 1;
    return 0;
}

int CheckAdapterMac()
{
    return MatchAdapterMac(platform::ListNetAdapters());
}

int OpenPort(int showMessages)
{
    // A port still open is closed first.
    ClosePort();

    // Ports and addresses from the settings; the directed broadcast from gateway and mask.
    g_srcPort = SettingNumber("SRCPORT", "51168");
    g_desPort = SettingNumber("DESPORT", "51168");
    const std::string gateway = Setting("NETGATEWAY", "3232235521");
    const std::string mask = Setting("NETMASK", "4294967040");
    const std::string netIp = Setting("NETIP", "192.168.0.6");
    {
        std::lock_guard<std::mutex> lock(g_linkLock);
        g_broadcastAddress = DirectedBroadcastText(gateway, mask);
        g_localIpText = netIp;
    }

    // Without a NETMAC the port was never set up.
    if (Setting("NETMAC", "").empty()) {
        ReportFailure(showMessages, LinkText::tr("Network port parameter error , please set the port."),
                      LinkText::tr(" Open  port failed. Network port parameter error , please set the port."),
                      true);
        return 0;
    }

    // The port counts as configured from here on, even when the opening fails below.
    {
        std::lock_guard<std::mutex> lock(g_linkLock);
        g_portState.configured = 1;
    }
    const std::string mac = Setting("NETMAC", settings::NETMAC_MATCH_DEFAULT);

    // One of this machine's adapters must have that MAC.
    if (!CheckAdapterMac()) {
        ReportFailure(showMessages,
                      LinkText::tr("Network port parameters to detect errors , set the port ."),
                      LinkText::tr(" Open  port failed.Network port parameters to detect errors , set the port ."),
                      true);
        return 0;
    }

    // The PC's MAC, which every datagram carries at its end.
    {
        std::uint8_t pcMac[6];
        ParseMacText(mac, pcMac);
        std::lock_guard<std::mutex> lock(g_linkLock);
        std::copy(pcMac, pcMac + 6, g_portState.pcMac);
    }

    // Buses without a known gateway are sent to by broadcast.
    FillUnconfiguredGateways();

    // The socket with broadcast allowed, bound to NETIP and SRCPORT.
    platform::UdpSocket::Options options;
    options.broadcast = true;
    const auto status =
        LinkSocket().Open(netIp, static_cast<std::uint16_t>(g_srcPort.load()), options);
    if (status == platform::UdpOpenStatus::SocketFailed ||
        status == platform::UdpOpenStatus::BroadcastRefused) {
        LinkSocket().Close();
        ReportFailure(showMessages,
                      LinkText::tr("Setting network port parameter error or disconnect and re- open the software please check !"),
                      LinkText::tr(" Open  port failed.Setting network port parameter error or disconnect and re- open the software please check."),
                      false);
        return 0;
    }
    if (status != platform::UdpOpenStatus::Ok) {
        LinkSocket().Close();
        ReportFailure(showMessages,
                      LinkText::tr("Network port parameter error or disconnect and re-open the software please check!"),
                      LinkText::tr(" Open  port failed.Network port parameter error or disconnect and re-open the software please check."),
                      false);
        return 0;
    }

    // The port is open; the receiver thread starts.
    {
        std::lock_guard<std::mutex> lock(g_linkLock);
        g_portState.open = 1;
    }
    StartReceiverThread();

    // The link options read again.
    LoadCommOptions();
    return 1;
}

void ClosePort()
{
    {
        std::lock_guard<std::mutex> lock(g_linkLock);
        g_portState.open = 0;
    }
    if (LinkSocket().IsOpen()) {
        LinkSocket().Close();  // wakes the receiver's blocked receive
        LogLine(LinkText::tr("Port close success. "));
    }
    LinkShell()->ShowPortClosed();
}

void LoadCommOptions()
{
    CommOptions o;
    o.logInputEvents = SettingNumber("LOGDISPLAYINPUTLOG", "0") != 0 ? 1 : 0;
    o.logTimedReads = SettingNumber("TIMECHECKDISPLAYOUTPUT", "0") != 0 ? 1 : 0;
    o.timedReadsEnabled = SettingNumber("TIMECHECKRESOURENABLE", "1") == 0 ? 0 : 1;
    o.resourceReportMinutes = static_cast<std::uint8_t>(SettingNumber("RESOURSREPORTEVENTIME", "1") & 0xFF);
    {
        std::lock_guard<std::mutex> lock(g_optionsLock);
        g_commOptions = o;
    }
    LinkShell()->CommOptionsLoaded(o);
}

CommOptions CurrentCommOptions()
{
    std::lock_guard<std::mutex> lock(g_optionsLock);
    return g_commOptions;
}
