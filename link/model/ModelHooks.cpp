#include "link/model/ModelHooks.h"

#include "app/LightingApp.h"
#include "app/mainframe/MainFrame.h"
#include "link/model/DeviceModel.h"
#include "link/model/DeviceReports.h"

#include <cstdlib>

// The live link: port and send path.
#include "link/Link.h"

namespace {

ModelHooks DefaultHooks()
{
    ModelHooks h;
    h.logEvent = [](int newLine, int text, int back, const QString& line, int show) {
        if (g_mainFrame)
            g_mainFrame->LogEvent(newLine, text, back, line, show);
    };
    h.setPaneText = [](int pane, const QString& text) {
        if (!g_mainFrame)
            return;
        g_mainFrame->SetPaneText(pane, text);
        g_mainFrame->SetPaneTextColour(pane, QColor());
    };
    h.setCorrectionTime = [](const QString& text) {
        if (g_mainFrame)
            g_mainFrame->correctionTime = text;
    };
    h.setTimer = [](int id, int ms) {
        if (g_mainFrame)
            g_mainFrame->SetTimer(id, ms);
    };
    h.killTimer = [](int id) {
        if (g_mainFrame)
            g_mainFrame->KillTimer(id);
    };
    h.logInputEvents = [] { return g_mainFrame && g_mainFrame->logInputEvents != 0; };
    h.resourceReportMinutes = [] { return g_mainFrame ? int(g_mainFrame->resourceReportMinutes) : 0; };
    h.sendCommand = [](const SendRequest& request) { SendCommand(request); };
    h.openPort = [](int showMessages) { return OpenPort(showMessages); };
    h.closePort = [] { ClosePort(); };
    h.isPortOpen = [] { return PortIsOpen(); };
    h.isPortConfigured = [] { return PortStateNow().configured != 0; };
    h.portText = [] {
        return QStringLiteral("%1:%2").arg(QString::fromStdString(LocalIpText())).arg(g_srcPort.load());
    };
    h.storeVersion = [](const QString& ctrId, const QString& versionText) {
        theApp.ExecuteSql(QStringLiteral("update MachineTab set CtrlVersion=? where CtrId=?"),
                          {db::Value(versionText), db::Value(ctrId)});
    };
    h.resourceName = [](std::uint8_t bus, std::uint8_t master, std::uint8_t slave, std::uint8_t resource) {
        return theApp.GetResourceName(bus, master, slave, resource);
    };
    h.random = [] { return std::rand(); };
    h.now = [] { return QDateTime::currentDateTime(); };
    return h;
}

ModelHooks& Hooks()
{
    static ModelHooks hooks = DefaultHooks();
    return hooks;
}

// A report from the link's reply path, handed to the model's handler when there is one.
template <void (*Handle)(const ReplyRecord&)>
void ForwardReport(ReplyRecord* reply)
{
    if (reply)
        Handle(*reply);
}

} // namespace

ModelHooks DefaultDeviceModelHooks() { return DefaultHooks(); }

ModelHooks& DeviceModelHooks() { return Hooks(); }

void ResetDeviceModelHooks() { Hooks() = DefaultHooks(); }

void ConnectDeviceModelToLink()
{
    UpdateLinkHost([](LinkHost& host) {
        host.refreshLiveness = [](std::uint8_t bus, std::uint8_t device) { RefreshLiveness(bus, device); };
        host.startupReport = ForwardReport<OnStartupReport>;
        host.slavePresenceReport = ForwardReport<OnSlavePresenceReport>;
        host.resourceEventReport = ForwardReport<OnResourceEventReport>;
        host.resourceValuesReport = ForwardReport<OnResourceValuesReport>;
    });
}
