/*
 * Implements the PC port dialog. On init it reads the saved settings, copies the adapter list into
 * the INI file and preselects the adapter whose MAC matches the saved one. Member values hold the
 * current choice, and ShowMembers writes them into the edits. Choosing an adapter loads its copy
 * from the INI file rather than from the live list. Open Port checks and saves the settings, then
 * restarts a link timer that opens the port, while Close Port stops both port timers and closes
 * it. A 500 ms timer keeps the controls enabled or disabled according to whether the port is open.
 */
#include "devices/port/SetUdpPort.h"

#include "common/AppSettings.h"
#include "common/controls/MyComboBox.h"
#include "common/frame/MainFrameShell.h"
#include "common/frame/MainWindow.h"
#include "devices/DeviceWindowsOpen.h"
#include "devices/gateway/GatewayLogic.h"
#include "link/LinkShell.h"
#include "link/timers/LinkTimers.h"
#include "platform/MessageBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace {

CSetUdpPort::AdapterSource& Source()
{
    // A function-local static shared by every dialog; while empty, LoadAdapters asks the platform
    // for the list.
    static CSetUdpPort::AdapterSource source;
    return source;
}

bool PortOpen()
{
    // Queried on each call, so the dialog follows a port opened or closed elsewhere.
    return MainFrameShell().IsPortOpen();
}

} // namespace

void CSetUdpPort::SetAdapterSource(AdapterSource source)
{
    Source() = std::move(source);
}

CSetUdpPort::CSetUdpPort(QWidget* parent) : platform::Dialog(parent)
{
    setWindowTitle(tr("Setting Port"));
    auto* top = new QVBoxLayout(this);
    top->addWidget(new QLabel(
        tr("The software communication interface parameters must correspond with Tervamo devices settings."), this));
    auto* grid = new QGridLayout;
    top->addLayout(grid);
    int row = 0;
    auto addRow = [&](const QString& label, QWidget* field) {
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    };
    adapterCombo = new CMyComboBox(this);
    addRow(tr("Interfaces:"), adapterCombo);
    ipEdit = new QLineEdit(this);
    addRow(tr("Ovelta IP:"), ipEdit);
    maskEdit = new QLineEdit(this);
    addRow(tr("Subnet Mask:"), maskEdit);
    gatewayEdit = new QLineEdit(this);
    addRow(tr("Gateway:"), gatewayEdit);
    macEdit = new QLineEdit(this);
    macEdit->setReadOnly(true);
    addRow(tr("Interfaces MAC:"), macEdit);
    // One validator serves both port edits; it allows digits only, and empty text too.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    srcPortEdit = new QLineEdit(this);
    srcPortEdit->setValidator(digits);
    addRow(tr("Ovelta port:"), srcPortEdit);
    grid->addWidget(new QLabel(tr("All Tervamo devices use the same port number"), this), row++, 0, 1, 2);
    desPortEdit = new QLineEdit(this);
    desPortEdit->setValidator(digits);
    addRow(tr("Tervamo devices port:"), desPortEdit);
    auto* buttons = new QHBoxLayout;
    top->addLayout(buttons);
    openButton = new QPushButton(tr("Open Port"), this);
    closeButton = new QPushButton(tr("Close Port"), this);
    cancelButton = new QPushButton(tr("Cancel"), this);
    buttons->addWidget(openButton);
    buttons->addWidget(closeButton);
    buttons->addWidget(cancelButton);
    // The address and MAC edits are display only; their values come from the saved settings or
    // from an adapter's copy.
    for (QLineEdit* e : {ipEdit, maskEdit, gatewayEdit, macEdit})
        e->setEnabled(false);
    connect(openButton, &QPushButton::clicked, this, [this] { OnOpenPort(); });
    connect(closeButton, &QPushButton::clicked, this, [this] { OnClosePort(); });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Started in OnInitDialog, not here.
    timer13_ = new QTimer(this);
    connect(timer13_, &QTimer::timeout, this, [this] { UpdateControls(); });
}

CSetUdpPort::~CSetUdpPort() = default;

bool CSetUdpPort::OnInitDialog()
{
    adapterCombo->clear();
    // All saved values come from g_softsetPath; the defaults fill in for keys that are not
    // present.
    const PortSettings s = ReadPortSettings(g_softsetPath);
    srcPort = s.srcPort;
    desPort = s.desPort;
    // Stays -1 unless LoadAdapters finds the saved MAC among the adapters.
    adapterIndex = -1;
    gateway_ = s.gateway;
    mask_ = s.mask;
    ip_ = s.ip;
    macText = s.mac;
    // The saved members are shown rather than the matched adapter's copy, because the combo is
    // filled with its signals blocked.
    LoadAdapters();
    UpdateControls();
    // Every 500 ms the enabled state is refreshed from the port state.
    timer13_->start(500);
    ShowMembers();
    // The adapter choice follows the user from here on, not the filling above.
    connect(adapterCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { OnAdapterChanged(index); });
    return true;
}

void CSetUdpPort::LoadAdapters()
{
    // A source set through SetAdapterSource takes the place of the platform list.
    std::optional<std::vector<platform::NetAdapter>> adapters =
        Source() ? Source()() : std::optional<std::vector<platform::NetAdapter>>(platform::ListNetAdapters());
    if (!adapters)
        return;  // the combo stays empty, IPCONFIG_ALL as it was
    // The copy is written before the combo is filled. With no matching MAC the index is -1, and
    // the combo shows no selection.
    adapterIndex = MirrorAdapters(*adapters, macText, g_softsetPath);
    // Keeps filling and preselecting from firing currentIndexChanged.
    const QSignalBlocker block(adapterCombo);
    for (const platform::NetAdapter& a : *adapters)
        adapterCombo->addItem(QString::fromStdString(a.description));
    adapterCombo->setCurrentIndex(adapterIndex);
}

void CSetUdpPort::UpdateControls()
{
    // While the port is open, the adapter and ports are locked and only Close Port is enabled.
    const bool open = PortOpen();
    adapterCombo->setEnabled(!open);
    srcPortEdit->setEnabled(!open);
    desPortEdit->setEnabled(!open);
    openButton->setEnabled(!open);
    closeButton->setEnabled(open);
}

void CSetUdpPort::ShowMembers()
{
    ipEdit->setText(DottedIp(ip_));
    maskEdit->setText(DottedIp(mask_));
    gatewayEdit->setText(DottedIp(gateway_));
    macEdit->setText(macText);
    srcPortEdit->setText(QString::number(srcPort));
    desPortEdit->setText(QString::number(desPort));
}

void CSetUdpPort::OnAdapterChanged(int index)
{
    // A port edit that does not parse keeps its old member value, and ShowMembers then writes it
    // back. For example, an emptied Ovelta port edit shows 51168 again, and "0012" becomes "12".
    adapterIndex = index;
    // The port edits keep what the user typed.
    if (auto p = ParsePortText(srcPortEdit->text()))
        srcPort = *p;
    if (auto p = ParsePortText(desPortEdit->text()))
        desPort = *p;
    // An index outside the stored count, such as -1, leaves the address members and MAC unchanged.
    if (const std::optional<AdapterCopy> copy = ReadAdapterCopy(index, g_softsetPath)) {
        ip_ = copy->ip;
        mask_ = copy->mask;
        gateway_ = copy->gateway;
        macText = copy->mac;
    }
    ShowMembers();
}

bool CSetUdpPort::OnOpenPort()
{
    const std::optional<std::uint32_t> src = ParsePortText(srcPortEdit->text());
    const std::optional<std::uint32_t> des = ParsePortText(desPortEdit->text());
    if (!src || !des) {
        // Focus goes to the first edit that does not parse: the source port edit if it fails,
        // otherwise the destination edit.
        platform::ShowMessageBox(tr("Enter a positive integer."), std::nullopt, platform::MbIcon::Warning);
        (src ? desPortEdit : srcPortEdit)->setFocus();
        return false;
    }
    // The members take the parsed ports even when the range check below then refuses to save.
    srcPort = *src;
    desPort = *des;
    PortSettings s;
    s.srcPort = srcPort;
    s.desPort = desPort;
    // The addresses are read back from the edits, which show the member values.
    s.gateway = ParseDottedIp(gatewayEdit->text());
    s.mask = ParseDottedIp(maskEdit->text());
    s.ip = ParseDottedIp(ipEdit->text());
    s.mac = macText;
    // For example, 70000 parses but fails here, and nothing is written.
    if (!PortsInRange(s)) {
        platform::ShowMessageBox(tr("Error , the port range 0~65535"));
        return false;
    }
    WritePortSettings(s, g_softsetPath);
    platform::ShowMessageBox(
        tr("Network port parameters have been changed, in the settings Manager window to send to device."));
    // The port opening runs half a second later with the new settings.
    const std::shared_ptr<class LinkShell> timers = LinkShell();
    // Killing the timer first restarts the delay instead of leaving an earlier one running.
    timers->KillTimer(TIMER_OPEN_PORT);
    timers->SetTimer(TIMER_OPEN_PORT, PORT_REOPEN_MS);
    return true;
}

void CSetUdpPort::OnClosePort()
{
    if (!PortOpen())
        return;
    // Nothing reopens the port until new settings are saved.
    const std::shared_ptr<class LinkShell> timers = LinkShell();
    timers->KillTimer(TIMER_OPEN_PORT);
    // Both the open timer and the retry timer are stopped, so nothing reopens the port behind the
    // user.
    timers->KillTimer(TIMER_RETRY_PORT);
    MainFrameShell().ClosePort();
}

void RunPortDialog()
{
    // A modal dialog on the stack, parented to the main window.
    CSetUdpPort dialog(MainWindow());
    // Registered only while exec runs, and cleared before the dialog is destroyed.
    DeviceWindowsOpen().portDialog = &dialog;
    dialog.exec();
    DeviceWindowsOpen().portDialog = nullptr;
}
