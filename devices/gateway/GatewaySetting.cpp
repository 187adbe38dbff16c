/*
 * Runs the add and edit dialog for a bus controller of the gateway list. In edit mode, OK checks
 * the name, writes name and location to the database, and starts timer33_, which refills the
 * gateway list and closes the dialog 300 ms later. In add mode, OK runs the add checks, then
 * starts a worker that enters the gateway on the link, sends the set-up command and waits up to
 * two reply time-outs for the answer. OnDeviceReply handles that answer: it signals
 * g_gatewaySettingEvent, stores the controller and sends the PC clock. The chosen bus travels
 * between these steps in g_gatewaySettingBus.
 */
#include "devices/gateway/GatewaySetting.h"

#include "common/AppSettings.h"
#include "common/controls/XListctrl.h"
#include "common/output/LogPalette.h"
#include "devices/DeviceModelAccess.h"
#include "devices/DeviceShell.h"
#include "devices/gateway/GatewayLogic.h"
#include "link/DeviceLink.h"
#include "devices/gateway/GatewayView.h"
#include "link/core/Address.h"
#include "link/Purposes.h"
#include "link/core/Commands.h"
#include "platform/MessageBox.h"
#include "link/ReplyEvents.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

// 255 means no bus has been chosen; OnDeviceReply stores nothing for a bus at or above BUS_COUNT.
std::atomic<std::uint8_t> g_gatewaySettingBus{255};

namespace {

void AppendOk()
{
    DeviceShell().LogOutput(0, LOG_BLACK, LOG_WHITE, QStringLiteral("OK."));
}

void Refuse(const GatewayRefusal& refusal)
{
    platform::ShowMessageBox(refusal.text, std::nullopt, refusal.icon);
}

// A null view gives an empty list, so every bus number is offered and none counts as taken.
std::vector<QString> ListBuses(const CGatewayView* view)
{
    std::vector<QString> buses;
    if (view)
        for (int row = 0; row < view->list->GetItemCount(); ++row)
            buses.push_back(view->list->GetItemText(row, 0));
    return buses;
}

} // namespace

CGatewaySetting::CGatewaySetting(CGatewayView* view, QWidget* parent)
    : platform::Dialog(parent), view_(view), addWorker_(this, {"AddGateway", &g_gatewaySettingEvent, false, settings::TwoReplyTimeouts})
{
    auto* top = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    top->addLayout(form);
    busCombo = new QComboBox(this);
    nameEdit = new QLineEdit(this);
    ipEdit = new QLineEdit(this);
    // Only digits and dots can be typed, but the shape is not enforced: "1..2" passes and
    // ParseDottedIp turns it into 1.0.2.0.
    ipEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), ipEdit));
    locationEdit = new QLineEdit(this);
    form->addRow(tr("Bus ID:") + QStringLiteral(" *"), busCombo);
    form->addRow(tr("Name:") + QStringLiteral(" *"), nameEdit);
    form->addRow(QStringLiteral("IP: *"), ipEdit);
    form->addRow(tr("Location:"), locationEdit);
    auto* buttons = new QHBoxLayout;
    top->addLayout(buttons);
    okButton = new QPushButton(tr("OK"), this);
    cancelButton = new QPushButton(tr("Cancel"), this);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    connect(okButton, &QPushButton::clicked, this, [this] { OnOkButton(); });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // A single-shot timer, so the list refill and close happen 300 ms after the database write or
    // set-up answer.
    timer33_ = new QTimer(this);
    timer33_->setSingleShot(true);
    connect(timer33_, &QTimer::timeout, this, [this] { OnTimer33(); });
}

CGatewaySetting::~CGatewaySetting() = default;  // the add worker's closing stop waits 2 T

bool CGatewaySetting::Adding() const
{
    return addWorker_.IsActive();
}

bool CGatewaySetting::EditMode() const
{
    return view_ && view_->editMode == 1;
}

bool CGatewaySetting::OnInitDialog()
{
    busCombo->clear();
    if (EditMode()) {
        // The list's selection mark is preferred, with SelectedRow as the fallback when no mark is
        // set.
        const int row = view_->list->GetSelectionMark() >= 0 ? view_->list->GetSelectionMark() : view_->SelectedRow();
        // Every bus number is listed so the row's own number can be shown; bus and IP are disabled
        // because an edit changes only name and location.
        for (int bus = 0; bus < BUS_COUNT; ++bus)
            busCombo->addItem(QString::number(bus));
        busCombo->setCurrentIndex(busCombo->findText(view_->list->GetItemText(row, 0)));
        nameEdit->setText(view_->list->GetItemText(row, 1));
        locationEdit->setText(view_->list->GetItemText(row, 7));
        ipEdit->setText(DottedIp(ParseDottedIp(view_->list->GetItemText(row, 2))));
        setWindowTitle(tr("Edit Manager"));
        busCombo->setEnabled(false);
        ipEdit->setEnabled(false);
        return true;
    }
    std::vector<int> used;
    // List entries that are not numbers are skipped and do not count as taken.
    for (const QString& text : ListBuses(view_)) {
        bool ok = false;
        const int bus = text.toInt(&ok);
        if (ok)
            used.push_back(bus);
    }
    for (int bus : UnusedBusNumbers(used))
        busCombo->addItem(QString::number(bus));
    // An empty combo keeps index -1, and its empty text is refused later as "all buses taken".
    busCombo->setCurrentIndex(busCombo->count() > 0 ? 0 : -1);
    nameEdit->setText(QStringLiteral("Link"));
    setWindowTitle(tr("Add Manager"));
    return true;
}

void CGatewaySetting::OnOkButton()
{
    const QString busText = busCombo->currentText();
    bool busOk = false;
    const int bus = busText.toInt(&busOk);
    // The bus is recorded before any check, so a refused add still changes g_gatewaySettingBus.
    if (busOk)
        g_gatewaySettingBus = static_cast<std::uint8_t>(bus);
    const QString name = nameEdit->text();
    const QString location = locationEdit->text();
    if (EditMode()) {
        if (auto refusal = CheckGatewayName(name)) {
            Refuse(*refusal);
            return;
        }
        // The dialog closes 300 ms later whatever the update returns.
        UpdateBusController(bus, name, location);
        timer33_->start(300);
        return;
    }
    GatewayAddInput input;
    input.busText = busText;
    input.listBuses = ListBuses(view_);
    input.name = name;
    input.ip = ParseDottedIp(ipEdit->text());
    if (auto refusal = CheckGatewayAdd(input, GatewayIpHeld)) {
        Refuse(*refusal);
        return;
    }
    // Any earlier add worker is stopped, waiting without limit, before a new one starts, so only
    // one set-up is in flight from this dialog.
    addWorker_.Stop(platform::WAIT_WITHOUT_LIMIT_MS);
    // The QPointer lets the worker see a dialog destroyed in the meantime as null.
    QPointer<CGatewaySetting> self(this);
    const QString ip = DottedIp(input.ip);
    addWorker_.Start(
        [self, ip, busText](platform::WindowWorker::Run& worker) { AddGatewayThreadProc(worker, self, ip, busText); });
}

void AddGatewayThreadProc(platform::WindowWorker::Run& self, QPointer<CGatewaySetting> dialog, QString ip,
                          QString busText)
{
    const platform::RunToken run = self.Token();
    // The gateway port comes from the "DESPORT" setting, defaulting to 51168.
    const int port = settings::ReadSettingInt("DESPORT", 51168);
    // This is the bus OnOkButton stored before starting the worker.
    const std::uint8_t bus = g_gatewaySettingBus.load();
    // The gateway table is the user-interface thread's; a dialog gone meanwhile adds nothing.
    const bool entered = self.Deliver([dialog, bus, port, ip] {
        Link().SetGateway(bus, static_cast<std::uint32_t>(port), ip.toStdString());
        if (dialog)
            dialog->okButton->setEnabled(false);
    });
    // When the delivery is not entered, nothing is sent and the OK button is left as it was.
    if (!entered)
        return;
    // Reset before sending, so an earlier signal cannot end this wait.
    run.Reset();
    SendGatewaySetup(bus, PURPOSE_GATEWAY_SETTING,
                                   (QStringLiteral("B") + busText + GatewayTexts::AddLog()).toStdString());
    // On time-out, and only while the worker is still meant to run, the user is told and the
    // gateway entry is taken off the link on the user-interface thread.
    if (!run.Wait(settings::TwoReplyTimeouts()) && self.ShouldRun()) {
        platform::ShowMessageBox(GatewayTexts::NotResponding());
        self.Deliver([bus] { Link().ResetGateway(bus); });
    }
    // OK is enabled again whether the set-up was answered or not.
    self.Deliver([dialog] {
        if (dialog)
            dialog->okButton->setEnabled(true);
    });
}

void CGatewaySetting::OnDeviceReply(ReplyRecord* reply)
{
    if (!reply || !reply->data)
        return;
    // A clock answer is a single OK byte and only logs "OK.".
    if (reply->command == CMD_SET_CLOCK && reply->length == 1 && reply->data[0] == REPLY_OK) {
        AppendOk();
        return;
    }
    // A set-up answer must be exactly three bytes: OK, the device type and the version.
    if (reply->command != CMD_GATEWAY_SETUP || reply->length != 3 || reply->data[0] != REPLY_OK)
        return;
    deviceType = reply->data[1];
    version = reply->data[2];
    // The waiting worker is released before the checks below, so it stops waiting even when
    // nothing gets stored.
    g_gatewaySettingEvent.Set();
    const int bus = g_gatewaySettingBus.load();
    const QString name = nameEdit->text();
    if (name.isEmpty()) {
        platform::ShowMessageBox(GatewayTexts::InputName());
        return;
    }
    // The default 255, or any bus outside 0..BUS_COUNT-1, stores nothing.
    if (bus >= BUS_COUNT)
        return;
    StoreBusController(bus, deviceType, version, name, DottedIp(ParseDottedIp(ipEdit->text())), locationEdit->text());
    devtree::SetBusFresh(bus);
    AppendOk();
    // The clock goes to master 126 of the bus, the MasterId stored for it; for bus 3 the
    // destination is 0x037E.
    SendSetClock();
    timer33_->start(300);
}

void CGatewaySetting::SendSetClock()
{
    const int bus = g_gatewaySettingBus.load();
    const std::array<std::uint8_t, 7> data = ClockData(QDateTime::currentDateTime());
    SendGatewayCommand(bus, static_cast<std::uint32_t>((bus << 8) | 126), CMD_SET_CLOCK, data,
                                     PURPOSE_GATEWAY_SETTING,
                                     QStringLiteral(">B%1 Set time ... ").arg(bus).toStdString());
}

void CGatewaySetting::OnTimer33()
{
    // A null view skips the refill, and the dialog still closes.
    if (view_)
        view_->FillGatewayList();
    accept();
}
