/*
 * Runs the gateway list dialog. The dialog fills its list from the MachineTab rows with
 * CtrlTree=1, opens CGatewaySetting for Add and Edit, and removes buses on Delete. OK and Cancel
 * bring the link and the device tree back in line with the list. Replies come in through two link
 * purposes: PURPOSE_GATEWAY_VIEW goes to this view, and PURPOSE_GATEWAY_SETTING goes to whatever
 * settingDlg points at. Send Port runs on a worker thread, bus by bus, and each reply of the view
 * sets the event that worker was built with. g_gatewayListChanged is how Add, Edit and Delete tell
 * OK and Cancel that the list changed.
 */
#include "devices/gateway/GatewayView.h"

#include "common/AppSettings.h"
#include "common/controls/XListctrl.h"
#include "common/db/Database.h"
#include "common/Login.h"
#include "common/frame/MainWindow.h"
#include "common/output/LogPalette.h"
#include "devices/DeviceWindowsOpen.h"
#include "devices/ClassView.h"
#include "devices/DeviceModelAccess.h"
#include "devices/DeviceShell.h"
#include "devices/gateway/GatewayLogic.h"
#include "link/DeviceLink.h"
#include "devices/gateway/GatewaySetting.h"
#include "devices/port/SetUdpPort.h"
#include "link/core/Address.h"
#include "link/Purposes.h"
#include "link/core/Commands.h"
#include "platform/Dispatcher.h"
#include "platform/MessageBox.h"
#include "link/ReplyEvents.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

std::atomic<int> g_gatewayListChanged{0};

namespace {

// The column widths of the list (the Chinese set has a ninth, Remark).
struct Column {
    const char* text;
    int width;
};
// A width of 0 keeps the Port and Status columns in the list but out of sight. The column indexes
// of FillGatewayList still count them: IP is 2, Model is 4, Location is 7.
constexpr Column COLUMNS[] = {{"Bus ID", 70}, {"Name", 120}, {"IP", 100},    {"Port", 0},
                              {"Model", 100}, {"Version", 70}, {"Status", 0}, {"Location", 120}};

// Writes "OK." on a new output line, black on white, through the device shell.
void AppendOk()
{
    DeviceShell().LogOutput(0, LOG_BLACK, LOG_WHITE, QStringLiteral("OK."));
}

// The main frame's device tree rebuilt from the stored installation.
void RebuildDeviceTree()
{
    // Does nothing when no class view is current.
    if (CClassView* tree = CClassView::Current())
        tree->FillDeviceTree();
}

} // namespace

CGatewayView::CGatewayView(QWidget* parent)
    : platform::Dialog(parent), sendPortWorker_(this, {"SendPort", &g_gatewayViewEvent, false, settings::TwoReplyTimeouts})
{
    setWindowTitle(tr("Setting Manager"));
    // Without a close button, Escape is the only way out besides OK, and it goes through reject(),
    // which is overridden to OnCancel.
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
    auto* top = new QVBoxLayout(this);
    list = new CXListctrl(this);
    list->SetFullRowSelect(true);
    for (const Column& c : COLUMNS)
        list->InsertColumn(list->GetColumnCount(), tr(c.text), 0, c.width);
    // Only the Chinese interface gets the Remark column, as the ninth column.
    if (g_chineseUi.load())
        list->InsertColumn(list->GetColumnCount(), tr("Remark"), 0, 120);
    list->setMinimumWidth(list->ColumnsWidth());  // every column in view, the location too
    top->addWidget(list);
    auto* buttons = new QHBoxLayout;
    top->addLayout(buttons);
    addButton = new QPushButton(tr("Add"), this);
    editButton = new QPushButton(tr("Edit"), this);
    deleteButton = new QPushButton(tr("Delete"), this);
    sendPortButton = new QPushButton(tr("Send Port"), this);
    settingPortButton = new QPushButton(tr("Setting Port"), this);
    scanButton = new QPushButton(tr("Scan"), this);
    refreshCheck = new QCheckBox(tr("Refresh Devices List"), this);
    refreshCheck->setChecked(true);
    okButton = new QPushButton(tr("OK"), this);
    for (QWidget* w : std::initializer_list<QWidget*>{addButton, editButton, deleteButton, sendPortButton,
                                                     settingPortButton, scanButton, refreshCheck, okButton})
        buttons->addWidget(w);
    // Edit and Delete stay hidden. They remain reachable by double-clicking a row and from the
    // context menu.
    editButton->hide();
    deleteButton->hide();
    connect(addButton, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(editButton, &QPushButton::clicked, this, [this] { OnEdit(); });
    connect(deleteButton, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(sendPortButton, &QPushButton::clicked, this, [this] { OnSendPort(); });
    connect(settingPortButton, &QPushButton::clicked, this, [this] { OnSettingPort(); });
    connect(scanButton, &QPushButton::clicked, this, [this] { OnScan(); });
    connect(okButton, &QPushButton::clicked, this, [this] { OnOk(); });
    connect(list, &QAbstractItemView::doubleClicked, this, [this] { OnEdit(); });

    // Each handler holds a QPointer, so a reply that arrives after the view is gone is dropped
    // rather than delivered to a destroyed dialog.
    QPointer<CGatewayView> self(this);
    replyRegistration_ = Link().RegisterPurpose(PURPOSE_GATEWAY_VIEW, [self](ReplyRecord* reply) {
        if (self)
            self->OnDeviceReply(reply);
    });
    settingRegistration_ = Link().RegisterPurpose(PURPOSE_GATEWAY_SETTING, [self](ReplyRecord* reply) {
        // Setting replies reach the CGatewaySetting only while OnAdd or OnEdit has it open.
        // Otherwise they are dropped.
        if (self && self->settingDlg)
            self->settingDlg->OnDeviceReply(reply);
    });
    FillGatewayList();
}

CGatewayView::~CGatewayView() = default;  // the Send Port worker's closing stop waits 2 T

bool CGatewayView::SendingPort() const
{
    return sendPortWorker_.IsActive();
}

void CGatewayView::FillGatewayList()
{
    list->setUpdatesEnabled(false);
    list->DeleteAllItems();
    db::Recordset rs;
    // CtrlTree=1 selects the gateway rows. The controllers stored by StoreController use
    // CtrlTree=2.
    if (rs.Open(QStringLiteral("SELECT * FROM MachineTab WHERE CtrlTree=?"), {db::Value(1)})) {
        for (; !rs.IsEOF(); rs.MoveNext()) {
            const int row = list->InsertItem(list->GetItemCount(), rs.GetString("BusId"));
            list->SetItemText(row, 1, rs.GetString("CtrlName"));
            // The IP column is filled from the CtrlMAC field.
            list->SetItemText(row, 2, rs.GetString("CtrlMAC"));
            QString model;
            // The model name comes from the device-type ini section "DEV-" plus CtrlModel, so "1A"
            // looks up section DEV-1A. When the key is absent the column shows "FF".
            const QByteArray section = "DEV-" + rs.GetString("CtrlModel").toLatin1();
            settings::ReadIniString(section.constData(), "MODEL", "FF", model, 256, g_deviceTypePath);
            list->SetItemText(row, 4, model);
            list->SetItemText(row, 5, rs.GetString("CtrlVersion"));
            list->SetItemText(row, 7, rs.GetString("CtrlLocation"));
        }
    }
    list->setUpdatesEnabled(true);
    list->viewport()->update();
}

void CGatewayView::OnDeviceReply(ReplyRecord* reply)
{
    // Only a three-byte CMD_GATEWAY_SETUP reply whose first byte is REPLY_OK counts. Any other
    // reply is ignored and leaves the Send Port wait running.
    if (reply && reply->command == CMD_GATEWAY_SETUP && reply->length == 3 && reply->data &&
        reply->data[0] == REPLY_OK) {
        g_gatewayViewEvent.Set();
        AppendOk();
    }
}

int CGatewayView::SelectedRow() const
{
    const QVector<int> rows = list->GetSelectedRows();
    if (rows.isEmpty())
        return -1;
    const int mark = list->GetSelectionMark();
    // The selection mark wins only while it is one of the selected rows. With rows {2, 5} selected
    // and the mark on 7, the result is 2.
    return mark >= 0 && rows.contains(mark) ? mark : rows.front();
}

void CGatewayView::OnAdd()
{
    CGatewaySetting dialog(this, this);
    // settingDlg points at the stack dialog only for the time of exec(). It is cleared before the
    // dialog is destroyed, so the setting handler cannot reach a dead object.
    settingDlg = &dialog;
    dialog.exec();
    settingDlg = nullptr;
    g_gatewayListChanged = 1;
}

void CGatewayView::OnEdit()
{
    if (SelectedRow() < 0) {
        platform::ShowMessageBox(GatewayTexts::SelectOne());
        return;
    }
    list->setUpdatesEnabled(false);
    // editMode stays 1 until the inner block has destroyed the dialog, so the dialog sees edit
    // mode for its whole life, its destructor included.
    editMode = 1;
    {
        CGatewaySetting dialog(this, this);
        settingDlg = &dialog;
        dialog.exec();
        settingDlg = nullptr;
    }
    editMode = 0;
    list->setUpdatesEnabled(true);
    list->viewport()->update();
    g_gatewayListChanged = 1;
}

void CGatewayView::OnDelete()
{
    if (SelectedRow() < 0) {
        platform::ShowMessageBox(GatewayTexts::SelectOne());
        return;
    }
    if (platform::ShowMessageBox(GatewayTexts::ConfirmDelete(), std::nullopt, platform::MbIcon::None,
                                 platform::MbButtons::OkCancel) != platform::MbAnswer::Ok)
        return;
    DeleteSelectedBus();
}

void CGatewayView::DeleteSelectedBus()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    bool ok = false;
    // Column 0 holds the bus ID. If it is not a number within 0..BUS_COUNT-1, the row is still
    // removed from the list, but the link, the stored controller and the configured flag are left
    // as they were.
    const int bus = list->GetItemText(row, 0).toInt(&ok);
    if (ok && bus >= 0 && bus < BUS_COUNT) {
        Link().ResetGateway(bus);
        // The bus's device type has to be read before SetBusConfigured(false) marks the bus
        // unused.
        DeleteBusController(bus, devtree::BusDeviceType(bus));
        devtree::SetBusConfigured(bus, false);
    }
    list->setUpdatesEnabled(false);
    list->DeleteItem(row);
    list->setUpdatesEnabled(true);
    g_gatewayListChanged = 1;
}

void CGatewayView::RefreshBuses()
{
    // Every bus is cleared and its gateway reset first. Only the buses still listed are then
    // marked configured again, so a deleted bus stays unconfigured.
    for (int bus = 0; bus < BUS_COUNT; ++bus) {
        devtree::SetBusConfigured(bus, false);
        Link().ResetGateway(bus);
    }
    for (int row = 0; row < list->GetItemCount(); ++row) {
        bool ok = false;
        const int bus = list->GetItemText(row, 0).toInt(&ok);
        if (ok && bus >= 0 && bus < BUS_COUNT)
            devtree::SetBusConfigured(bus, true);
    }
    if (CClassView* tree = CClassView::Current()) {
        // The tree drops the items of unconfigured buses before it refreshes the bus items that
        // remain.
        tree->RemoveUnconfiguredBusItems();
        tree->RefreshBusItems();
    }
}

void CGatewayView::OnOk()
{
    // Buses are refreshed when the list changed or when the DESPORT setting (default 51168)
    // differs from the port the link uses now.
    const int desPort = settings::ReadSettingInt("DESPORT", 51168);
    if (g_gatewayListChanged.load() == 1 || desPort != Link().GatewayPort())
        RefreshBuses();
    if (refreshCheck->isChecked())
        RebuildDeviceTree();
    accept();
}

void CGatewayView::OnCancel()
{
    // Cancel still rebuilds the tree after any Add, Edit or Delete, because those have already
    // touched the stored data.
    if (g_gatewayListChanged.load() == 1)
        RebuildDeviceTree();
    QDialog::reject();
}

void CGatewayView::OnSendPort()
{
    // RefreshBuses comes first so that IsBusConfigured in the worker matches the list.
    RefreshBuses();
    // Any earlier Send Port run is stopped, with no time limit, before a new one starts, so at
    // most one worker sends.
    sendPortWorker_.Stop(platform::WAIT_WITHOUT_LIMIT_MS);
    QPointer<CGatewayView> self(this);
    sendPortWorker_.Start([self](platform::WindowWorker::Run& worker) { SendPortThreadProc(worker, self); });
}

void SendPortThreadProc(platform::WindowWorker::Run& self, QPointer<CGatewayView> view)
{
    const platform::RunToken run = self.Token();
    // Deliver hands the button change to the dialog's thread. The QPointer check covers a view
    // that closed in the meantime.
    self.Deliver([view] {
        if (view)
            view->sendPortButton->setEnabled(false);
    });
    for (int bus = 0; bus < BUS_COUNT; ++bus) {
        if (!self.ShouldRun())
            return;  // the button stays disabled
        // A bus is sent to only when both the device tree and the link count it as configured.
        if (!devtree::IsBusConfigured(bus) || !Link().GatewayConfigured(bus))
            continue;
        // Reset comes before the send, so a reply from an earlier bus cannot end this bus's wait.
        // The wait ends on the reply or after two reply timeouts, whichever comes first.
        run.Reset();
        SendGatewaySetup(bus, PURPOSE_GATEWAY_VIEW,
                                       QStringLiteral("B%1 >Set manager...").arg(bus).toStdString());
        run.Wait(settings::TwoReplyTimeouts());
    }
    self.Deliver([view] {
        if (view)
            view->sendPortButton->setEnabled(true);
    });
}

void CGatewayView::OnScan()
{
    ScanCompanion(g_basePath);
}

void CGatewayView::OnSettingPort()
{
    RunPortDialog();
}

void CGatewayView::contextMenuEvent(QContextMenuEvent* event)
{
    if (list->GetItemCount() == 0)
        return;
    // A mouse-opened menu selects the row of the selection mark, or row 0 when there is no mark. A
    // keyboard-opened menu keeps the current selection.
    if (event->reason() != QContextMenuEvent::Keyboard) {
        const int mark = list->GetSelectionMark();
        list->selectRow(mark >= 0 ? mark : 0);
    }
    list->setFocus();
    QMenu menu(this);
    menu.addAction(tr("Edit..."), this, [this] { OnEdit(); });
    menu.addAction(tr("Delete"), this, [this] { OnDelete(); });
    menu.exec(event->globalPos());
}

void OnSettingManager()
{
    // Non-administrators get no dialog.
    if (!rights::CheckAdministrator())
        return;
    CGatewayView dialog(MainWindow());
    // While the dialog runs modally, the open-windows registry points at it. The pointer is
    // cleared once exec() returns.
    DeviceWindowsOpen().gatewayView = &dialog;
    dialog.exec();
    DeviceWindowsOpen().gatewayView = nullptr;
}
