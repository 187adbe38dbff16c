/*
 * Holds the installed shell in a ShellSlot that falls back to PlainLinkShell. The plain shell's
 * calls do nothing and return false, 0 or an empty text, except the tree root, which is a
 * translated "Devices". The non-pure members default to the link's own port functions, rand() and
 * local time.
 */
#include "link/LinkShell.h"

#include "common/ShellSlot.h"
#include "link/LinkState.h"
#include "link/UdpPort.h"

#include <QCoreApplication>

#include <cstdlib>

namespace {

class PlainLinkShell final : public LinkShell {
public:
    void LogOutput(int, int, int, const QString&) override {}
    void AddOutputLine(int, int, int, const QString&) override {}
    void LogEvent(int, int, int, const QString&, int) override {}
    void LogDialogEvent(const QString&) override {}
    void LogCapture(const QString&) override {}
    void SetPaneText(int, const QString&) override {}
    void ShowPortClosed() override {}
    void RefreshDataExchange() override {}
    void CommOptionsLoaded(const CommOptions&) override {}
    bool LogInputEvents() override { return false; }
    int ResourceReportMinutes() override { return 0; }
    void SetCorrectionTime(const QString&) override {}
    void SetTimer(int, int) override {}
    void KillTimer(int) override {}
    void RunPortDialog() override {}
    void StoreVersion(const QString&, const QString&) override {}
    QString ResourceName(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t) override { return QString(); }
    QString DeviceTreeRootText() override { return QCoreApplication::translate("CDeviceUpdataDlg", "Devices"); }
};

// Built once, on first use, with the plain shell as its fallback.
ShellSlot<class LinkShell, std::shared_ptr<class LinkShell>>& Slot()
{
    static ShellSlot<class LinkShell, std::shared_ptr<class LinkShell>> slot(std::make_shared<PlainLinkShell>());
    return slot;
}

} // namespace

int LinkShell::OpenPort(int showMessages)
{
    // The global qualifier reaches the link's free function, not this member.
    return ::OpenPort(showMessages);
}

void LinkShell::ClosePort()
{
    ::ClosePort();
}

bool LinkShell::IsPortOpen()
{
    return PortIsOpen();
}

bool LinkShell::IsPortConfigured()
{
    // Reflects the last opening attempt's NETMAC check, not whether the socket is bound.
    return PortStateNow().configured != 0;
}

QString LinkShell::PortText()
{
    return QStringLiteral("%1:%2").arg(QString::fromStdString(LocalIpText())).arg(g_srcPort.load());
}

int LinkShell::Random()
{
    return std::rand();
}

QDateTime LinkShell::Now()
{
    return QDateTime::currentDateTime();
}

std::shared_ptr<class LinkShell> SetLinkShell(std::shared_ptr<class LinkShell> shell)
{
    return Slot().Set(std::move(shell));
}

std::shared_ptr<class LinkShell> LinkShell()
{
    return Slot().Get();
}

void LogToOutput(int back, const QString& line)
{
    // newLine 0 appends to the Output list's last line rather than starting a new one.
    LinkShell()->LogOutput(0, LINK_BLACK, back, line);
}
