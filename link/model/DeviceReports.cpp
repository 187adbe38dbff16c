/*
 * Applies the four unsolicited reports to the device model. Each report is checked for length and
 * source address, updates model fields, writes its Logs lines through the model's line queue and
 * tells windows through ModelEvents. ConnectDeviceModelToLink installs one observer that forwards
 * the reply path's liveness refreshes and reports to these functions.
 */
#include "link/model/DeviceReports.h"

#include "common/EventCatalogue.h"
#include "common/output/LogPalette.h"

#include "common/AppSettings.h"
#include "link/model/DeviceModel.h"
#include "link/model/DeviceModelEvents.h"
#include "link/LinkShell.h"
#include "link/ReplyRouting.h"
#include "link/model/ModelLog.h"

#include <QCoreApplication>

namespace {

// Through the model's line queue, behind any line of the sweep still waiting there.
void Log(int back, const QString& line, int show)
{
    // The line is queued and then delivered at once, so it lands behind any sweep lines still
    // waiting.
    QueueModelLine(back, line, show);
    DeliverModelLines();
}

void UpdateResourceLists(std::uint8_t bus, std::uint8_t master, std::uint8_t slave,
                         std::uint8_t resource, int value)
{
    ModelEvents().NotifyValueChanged(bus, master, slave, resource, value);
}

QString Tr(const char* text) { return QCoreApplication::translate("CMainFrame", text); }

} // namespace

QString ResourceTypeText(std::uint8_t deviceType, std::uint8_t resource)
{
    // Device type 0x1a and resource 5 give section "DEV-1A" and key "R5"; a missing key reads as
    // the empty default.
    const QByteArray section = QStringLiteral("DEV-%1").arg(deviceType, 2, 16, QLatin1Char('0')).toUpper().toLatin1();
    const QByteArray key = QStringLiteral("R%1").arg(resource).toLatin1();
    QString descriptor;
    settings::ReadIniString(section.constData(), key.constData(), "", descriptor, 256, g_deviceTypePath);
    return DescriptorField(descriptor, 1);
}

QString EventNameText(const QString& resourceType, std::uint8_t event)
{
    return events::EventName(resourceType, event);
}

void OnStartupReport(const ReplyRecord& reply)
{
    // data[0] is not read; only the version at data[1] and the kind at data[2] are used.
    if (reply.data == nullptr || reply.length < STARTUP_REPORT_MIN)
        return;
    const std::uint8_t b = reply.SourceBus();
    const std::uint8_t d = reply.SourceDevice();
    if (b >= BUS_COUNT)
        return;
    BusState& bus = g_deviceModel.buses[b];
    // DEVICE_BUS_CONTROLLER addresses the bus, which must be configured. Any other device number
    // must be a present controller 0..31, and anything else is dropped.
    const bool isBus = d == DEVICE_BUS_CONTROLLER;
    if (isBus) {
        if (!bus.IsConfigured())
            return;
    } else if (d >= MASTER_COUNT || !bus.masters[d].IsPresent()) {
        return;
    }
    const QString id = isBus ? BusId(b) : MasterId(b, d);
    const std::uint8_t version = reply.data[1];
    const std::uint8_t kind = reply.data[2];
    // This is a reference into the model, so the assignment below updates the bus or controller
    // field.
    std::uint8_t& stored = isBus ? bus.version : bus.masters[d].version;
    if (version != stored) {
        // The version text is two-digit decimal, so 7 becomes "07".
        const QString versionText = QStringLiteral("%1").arg(version, 2, 10, QLatin1Char('0'));
        LinkShell()->StoreVersion(id, versionText);
        stored = version;
    }
    const QString name = ItemName(isBus ? BusItemText(b) : MasterItemText(b, d));
    // Kinds other than reset and upgraded write no line but are still reported through
    // startupReported.
    if (kind == STARTUP_KIND_RESET)
        Log(LOG_WHITE, id + QStringLiteral(" ") + name + Tr(" Reset."), 1);
    else if (kind == STARTUP_KIND_UPGRADED)
        Log(LOG_WHITE,
            id + QStringLiteral(" ") + name + (isBus ? Tr(" Upgrade success..") : Tr(" Upgrade success.")), 1);
    ModelEvents().NotifyStartupReport(b, d, version, kind);
}

void OnSlavePresenceReport(const ReplyRecord& reply)
{
    if (reply.data == nullptr || reply.length < PRESENCE_REPORT_MIN)
        return;
    const std::uint8_t b = reply.SourceBus();
    const std::uint8_t d = reply.SourceDevice();
    if (b >= BUS_COUNT || d >= MASTER_COUNT)
        return;
    MasterState& master = g_deviceModel.buses[b].masters[d];
    // The entries cover gear addresses first to first+n-1.
    const unsigned first = reply.data[0];
    const unsigned n = reply.data[1];
    for (unsigned i = 0; i < n; ++i) {
        // Entry i starts at byte 2+3i. With length 8, two entries fit (at 2 and 5); a third would
        // need bytes up to 11, so the loop stops.
        const std::size_t at = 2 + 3 * std::size_t(i);
        if (at + 3 > reply.length)
            break;  // the count claims more entries than the data hold
        const unsigned a = first + i;
        // An address beyond 63 is skipped without a presenceReported.
        if (a >= SLAVE_COUNT)
            continue;
        const std::uint8_t* entry = reply.data + at;
        SlaveState& slave = master.slaves[a];
        // A 0xFF in any of the three bytes marks the gear absent.
        const bool absent = entry[0] == 0xFF || entry[1] == 0xFF || entry[2] == 0xFF;
        // The change and its line are one step under the lock (see ModelLog.h).
        bool changed = false;
        // A gear not present in the project gets no state change, but presenceReported is still
        // sent for it.
        if (slave.IsPresent()) {
            std::lock_guard<std::mutex> lock(g_modelLock);
            const QString& itemText = g_deviceModel.names.slave[b][d][a];
            const std::uint8_t status = slave.status.load();
            if (absent) {
                // When the gear is already offline or its countdown is already 0, nothing changes,
                // so the offline line is not repeated.
                if (slave.liveCountdown.load() != 0 && (status & STATUS_OFFLINE) == 0) {
                    slave.liveCountdown.store(0);
                    slave.status.store(static_cast<std::uint8_t>(status | STATUS_OFFLINE));
                    QueueModelLine(LOG_RED, SlaveId(b, d, int(a)) + QStringLiteral(" ") + ItemName(itemText) +
                                                Tr(" offline."),
                                   1);
                    changed = true;
                }
            } else {
                // Hearing the gear always refreshes its countdown. The failure class from entry[2]
                // is stored only when the gear comes back online; a gear that is already online
                // keeps its old failure bits.
                slave.liveCountdown.store(LIVENESS_FRESH);
                if (status & STATUS_OFFLINE) {
                    slave.status.store(static_cast<std::uint8_t>((status & ~STATUS_OFFLINE) |
                                                                 (entry[2] & STATUS_FAILURE_MASK)));
                    QueueModelLine(LOG_WHITE, SlaveId(b, d, int(a)) + QStringLiteral(" ") + ItemName(itemText) +
                                                  Tr(" online."),
                                   1);
                    changed = true;
                }
            }
        }
        // This runs after the guard's scope, so lines are delivered and windows told without the
        // lock.
        if (changed) {
            DeliverModelLines();
            ModelEvents().NotifyOnlineChanged(b, d, int(a), !absent);
        }
        ModelEvents().NotifyPresenceReport(b, d, int(a));
    }
}

void OnResourceEventReport(const ReplyRecord& reply)
{
    if (reply.data == nullptr || reply.length < EVENT_REPORT_MIN)
        return;
    const std::uint8_t b = reply.SourceBus();
    const std::uint8_t d = reply.SourceDevice();
    if (b >= BUS_COUNT)
        return;
    BusState& bus = g_deviceModel.buses[b];
    // A device number of 32 or above is treated as the bus itself and needs a configured bus;
    // 0..31 needs a present controller.
    if (d >= MASTER_COUNT ? !bus.IsConfigured() : !bus.masters[d].IsPresent())
        return;
    const std::uint8_t target = reply.data[0];
    const std::uint8_t resource = reply.data[1];
    const std::uint8_t event = reply.data[2];
    // The value is high byte first, so 0x01 then 0x2C gives 300.
    const int value = reply.data[3] * 256 + reply.data[4];

    const std::shared_ptr<class LinkShell> shell = LinkShell();
    // The line is built only when input events are logged; valueChanged is sent either way.
    if (shell->LogInputEvents()) {
        auto name = [&](std::uint8_t master, std::uint8_t slave) { return shell->ResourceName(b, master, slave, resource); };
        const QString valueText = QStringLiteral("Value=%1").arg(value);
        QString line;
        // There are three line forms. The bus's own resource uses "B%dR%d", a controller's own
        // resource (target 64 or above) uses "B%dM%dR%d", and a gear uses "B%dM%dA%dR%d" with the
        // event name.
        if (d >= MASTER_COUNT) {
            line = QStringLiteral("B%1R%2").arg(b).arg(resource) + QStringLiteral(" ") + name(d, 64) +
                   QStringLiteral("  ") + ResourceTypeText(bus.deviceType, resource) +
                   QStringLiteral("  ") + valueText;
        } else if (target >= SLAVE_COUNT) {
            line = QStringLiteral("B%1M%2R%3").arg(b).arg(d).arg(resource) + QStringLiteral(" ") +
                   name(d, 64) + QStringLiteral("  ") +
                   ResourceTypeText(bus.masters[d].deviceType, resource) + QStringLiteral("  ") + valueText;
        } else {
            const QString type = ResourceTypeText(bus.masters[d].slaves[target].deviceType, resource);
            line = QStringLiteral("B%1M%2A%3R%4").arg(b).arg(d).arg(target).arg(resource) +
                   QStringLiteral(" ") + name(d, target) + QStringLiteral("  ") + EventNameText(type, event) +
                   QStringLiteral("  ") + valueText;
        }
        // The show argument is 0 here, where the other lines in these files pass 1.
        Log(LOG_WHITE, line, 0);
    }
    UpdateResourceLists(b, d, target, resource, value);
}

void OnResourceValuesReport(const ReplyRecord& reply)
{
    const std::uint8_t b = reply.SourceBus();
    const std::uint8_t d = reply.SourceDevice();
    // There is no minimum length and no presence check. The group count is length/5 rounded down,
    // so length 12 gives 2 groups and 2 ignored bytes; at[2] is never read.
    if (b >= BUS_COUNT || reply.data == nullptr)
        return;
    const std::size_t groups = reply.length / VALUES_GROUP;
    for (std::size_t g = 0; g < groups; ++g) {
        const std::uint8_t* at = reply.data + g * VALUES_GROUP;
        UpdateResourceLists(b, d, at[0], at[1], at[3] * 256 + at[4]);
    }
}

namespace {

class ModelObserver final : public ReplyObserver {
public:
    void RefreshLiveness(std::uint8_t bus, std::uint8_t device) override { ::RefreshLiveness(bus, device); }
    void OnStartupReport(const ReplyRecord& reply) override { ::OnStartupReport(reply); }
    void OnSlavePresenceReport(const ReplyRecord& reply) override { ::OnSlavePresenceReport(reply); }
    void OnResourceEventReport(const ReplyRecord& reply) override { ::OnResourceEventReport(reply); }
    void OnResourceValuesReport(const ReplyRecord& reply) override { ::OnResourceValuesReport(reply); }
};

} // namespace

void ConnectDeviceModelToLink()
{
    // The observer is static, so one observer lives for the whole program and each call registers
    // that same object again.
    static const std::shared_ptr<ReplyObserver> model = std::make_shared<ModelObserver>();
    SetReplyObserver(model);
}
