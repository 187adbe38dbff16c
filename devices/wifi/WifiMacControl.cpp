/*
 * Edits the list of phone addresses allowed to control the lighting over Wi-Fi and downloads it,
 * with the filter switch, to each configured bus controller. The rows and the switch live in the
 * project database. Send starts a worker that, bus by bus, sends the filter frame, the clear frame
 * and one address frame per checked row, waiting after each for OnDeviceReply to set the worker's
 * token. sendingBus tells the reply handler whose answer to accept. CAddWifiMac inserts rows and
 * refreshes the open dialog found through DeviceWindowsOpen.
 */
#include "devices/wifi/WifiMacControl.h"

#include "common/AppSettings.h"
#include "common/controls/XListctrl.h"
#include "common/db/Database.h"
#include "common/db/QueryHelpers.h"
#include "common/frame/MainWindow.h"
#include "common/output/LogPalette.h"
#include "devices/DeviceModelAccess.h"
#include "devices/DeviceShell.h"
#include "devices/DeviceWindowsOpen.h"
#include "devices/wifi/WifiLogic.h"
#include "link/Purposes.h"
#include "link/ReplyEvents.h"
#include "link/core/Address.h"
#include "link/core/Commands.h"
#include "platform/MessageBox.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Written by OnInitDialog and OnFilterSwitch; OnSend reads it once and hands the value to the
// worker, so a switch flipped during a download applies to the next Send only.
std::atomic<int> g_wifiMacFilterOn{0};

namespace {

void Log(int back, const QString& text)
{
    DeviceShell().LogOutput(0, LOG_BLACK, back, text);
}

QString Tr(const char* text)
{
    return QCoreApplication::translate("CWifiMacControl", text);
}

void Warn(const QString& text)
{
    platform::ShowMessageBox(text, std::nullopt, platform::MbIcon::Warning);
}

// One list row as the worker reads it.
struct MacRow {
    bool checked = false;
    // The last stored enable flag, compared with the checkbox to learn whether the database row
    // needs updating.
    bool stored = false;  // "Sta"
    int id = 0;
    QString mac;
};

} // namespace

CWifiMacControl::CWifiMacControl(QWidget* parent)
    : platform::Dialog(parent), sendWorker_(this, {"WifiMacSend", &g_wifiMacEvent, false, settings::TwoReplyTimeouts})
{
    auto* top = new QVBoxLayout(this);
    filterCheck = new QCheckBox(this);
    top->addWidget(filterCheck);
    list = new CXListctrl(this);
    list->SetFullRowSelect(true);
    top->addWidget(list);
    auto* buttons = new QHBoxLayout;
    top->addLayout(buttons);
    addButton = new QPushButton(this);
    deleteButton = new QPushButton(this);
    sendButton = new QPushButton(this);
    buttons->addWidget(addButton);
    buttons->addWidget(deleteButton);
    buttons->addWidget(sendButton);
    hintText = new QLabel(this);
    hintText->setWordWrap(true);
    afterChangeText = new QLabel(this);
    afterChangeText->setWordWrap(true);
    top->addWidget(hintText);
    top->addWidget(afterChangeText);
    // The dialog closes from its caption only: no OK or Cancel.
    connect(filterCheck, &QCheckBox::clicked, this, [this] { OnFilterSwitch(); });
    connect(addButton, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(deleteButton, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(sendButton, &QPushButton::clicked, this, [this] { OnSend(); });

    // The handler holds only a guarded pointer, so a reply arriving after the dialog is destroyed
    // is dropped.
    QPointer<CWifiMacControl> self(this);
    registration_ = Link().RegisterPurpose(PURPOSE_WIFI_MAC_FILTER, [self](ReplyRecord* reply) {
        if (self)
            self->OnDeviceReply(reply);
    });
}

CWifiMacControl::~CWifiMacControl()
{
    // Stops the send worker, with two reply time-outs as its limit, before the dialog's widgets go
    // away.
    StopSendThread();
}

bool CWifiMacControl::OnInitDialog()
{
    setWindowTitle(Tr("Wifi Management Control"));
    filterCheck->setText(Tr("Enable MAC filter,Allow list only set controlled."));
    addButton->setText(Tr("Add"));
    deleteButton->setText(Tr("Delete"));
    sendButton->setText(Tr("Send"));
    hintText->setText(Tr("Enable MAC filter , you can effectively manage Android Wifi device control for lighting , set "
                         "the maximum allowable 32pcs;MAC filter is not enabled , then all Android Wifi devices can "
                         "control lighting, there is no limit."));
    afterChangeText->setText(Tr("After change,Must be performed to device 'Send' after the effective."));
    const int centre = CXListctrl::LVCFMT_CENTER;
    list->InsertColumn(COL_ENABLE, Tr("Enable"), centre, 100);
    list->InsertColumn(COL_MAC, Tr("MAC"), centre, 150);
    list->InsertColumn(COL_REMARK, Tr("Remark"), centre, 200);
    // ID and Sta have width 0: they carry the database key and the stored enable flag out of
    // sight.
    list->InsertColumn(COL_ID, Tr("ID"), centre, 0);
    list->InsertColumn(COL_STA, Tr("Sta"), centre, 0);
    list->SetHeaderCheckbox(COL_ENABLE, true);
    FillMacList();
    list->setMinimumWidth(list->ColumnsWidth());  // the remarks in view as well
    g_wifiMacFilterOn = 0;
    db::Recordset rs;
    // Any row with a nonzero WIfiMacFilteEn turns the switch on; no row, or a failed query, leaves
    // it off.
    if (rs.Open(QStringLiteral("SELECT * FROM SoftwazeTab "))) {
        for (; !rs.IsEOF(); rs.MoveNext())
            if (rs.GetInt("WIfiMacFilteEn") != 0) {
                filterCheck->setChecked(true);
                g_wifiMacFilterOn = 1;
            }
    }
    // Applies the loaded state: enables or disables the list and writes the flag back to the row
    // for Ovelta.
    OnFilterSwitch();
    return true;
}

void CWifiMacControl::FillMacList()
{
    list->DeleteAllItems();
    db::Recordset rs;
    if (!rs.Open(QStringLiteral("SELECT * FROM WifiMacTab")))
        return;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        // The first column text is the row index at insertion (0, 1, 2, ...), not the database ID.
        const int row = list->InsertItem(list->GetItemCount(), QString::number(list->GetItemCount()));
        const bool on = rs.GetInt("Enabel") != 0;
        list->SetCheckbox(row, COL_ENABLE, on ? 1 : 0);
        // Sta starts equal to the stored flag, so the worker can tell which checkboxes were
        // changed.
        list->SetItemText(row, COL_STA, on ? QStringLiteral("1") : QStringLiteral("0"));
        list->SetItemText(row, COL_ID, rs.GetString("ID"));
        list->SetItemText(row, COL_MAC, rs.GetString("WifiMac"));
        list->SetItemText(row, COL_REMARK, rs.GetString("Remark"));
    }
    list->WidenColumnsToTexts();
}

void CWifiMacControl::OnFilterSwitch()
{
    const bool on = filterCheck->isChecked();
    list->setEnabled(on);
    projectdb::ExecuteSql(QStringLiteral("update SoftwazeTab set WIfiMacFilteEn=? WHERE SoftwazeUse=?"),
                          {db::Value(on ? 1 : 0), db::Value(QStringLiteral("Ovelta"))});
    g_wifiMacFilterOn = on ? 1 : 0;
}

void CWifiMacControl::OnAdd()
{
    CAddWifiMac dialog(this);
    dialog.exec();
}

void CWifiMacControl::OnDelete()
{
    const int row = list->GetSelectionMark();
    if (row < 0) {
        platform::ShowMessageBox(Tr("Please select one!"));
        return;
    }
    if (platform::ShowMessageBox(Tr("Are you sure to delete?"), std::nullopt, platform::MbIcon::None,
                                 platform::MbButtons::OkCancel) != platform::MbAnswer::Ok)
        return;
    // The database row is deleted by its hidden ID before the list row, while the row can still be
    // read.
    projectdb::ExecuteSql(QStringLiteral("DELETE  FROM WifiMacTab WHERE ID=?"),
                          {db::Value(list->GetItemText(row, COL_ID).toInt())});
    list->DeleteItem(row);
}

void CWifiMacControl::OnSend()
{
    // Any previous download is stopped, with no time limit, before a new one starts; the filter
    // state is read here and passed by value.
    sendWorker_.Stop(platform::WAIT_WITHOUT_LIMIT_MS);
    QPointer<CWifiMacControl> self(this);
    const bool on = g_wifiMacFilterOn.load() == 1;
    sendWorker_.Start([self, on](platform::WindowWorker::Run& run) { WifiMacSendThreadProc(run, self, on); });
}

void CWifiMacControl::OnDeviceReply(ReplyRecord* reply)
{
    // Only the controller of the bus in flight; a refused frame leaves the event unset, and the
    // request waits on for its own reply or its time-out.
    if (!reply)
        return;
    // Replies not from the sending bus's controller, or not an accepted four-byte filter answer,
    // are handed back for other handlers.
    if (!wifi::IsFilterAccepted(*reply, sendingBus.load())) {
        reply->HandBack();
        return;
    }
    sendWorker_.Token().Set();
    Log(LOG_WHITE, Tr("OK."));
}

void CWifiMacControl::StopSendThread()
{
    sendWorker_.StopClosing(settings::TwoReplyTimeouts());
}

void WifiMacSendThreadProc(platform::WindowWorker::Run& run, QPointer<CWifiMacControl> dialog, bool filterOn)
{
    const platform::RunToken& token = run.Token();
    run.Deliver([dialog] { dialog->sendButton->setEnabled(false); });
    // T is the communication time-out; each frame is sent with T/2 as its send time-out and waited
    // on for T, e.g. T = 1000 gives 500 and 1000 ms.
    const int T = g_comTimeout.load();
    auto send = [&](int bus, const wifi::MacFrame& frame, const QString& log) {
        // Resetting before every send keeps a set left from an earlier frame from counting as this
        // frame's answer.
        token.Reset();
        Link().Send(MakeRequest(static_cast<std::uint8_t>(bus), wifi::FilterAddress(bus), CMD_WIFI_MAC_FILTER, frame,
                                PURPOSE_WIFI_MAC_FILTER, wifi::FilterSendTimeout(T), log.toStdString()));
        return token.Wait(wifi::FilterWait(T));
    };
    for (int bus = 0; bus < BUS_COUNT; ++bus) {
        if (!run.ShouldRun())
            return;
        // Buses missing from the device tree or without a configured gateway are skipped.
        if (!devtree::IsBusConfigured(bus) || !Link().GatewayConfigured(bus))
            continue;
        // sendingBus is set on the user-interface thread before any frame to this bus goes out.
        run.Deliver([dialog, bus] { dialog->sendingBus = bus; });
        // A bus whose controller does not accept the filter frame gets neither the clear frame nor
        // any address.
        if (!send(bus, wifi::FilterFrame(filterOn), Tr("B%1 >Set mac filter...").arg(bus)))
            continue;
        if (!run.ShouldRun())
            return;
        if (!send(bus, wifi::ClearFrame(), Tr("B%1 >Clear mac ...").arg(bus)))
            continue;
        for (int row = 0;; ++row) {
            if (!run.ShouldRun())
                return;
            MacRow r;
            bool exists = false;
            // The check state is stored when it changed, now that the bus was reached.
            run.Deliver([dialog, row, &r, &exists] {
                CXListctrl* l = dialog->list;
                if (row >= l->GetItemCount())
                    return;
                exists = true;
                r.checked = l->GetCheckbox(row, CWifiMacControl::COL_ENABLE) == 1;
                r.stored = l->GetItemText(row, CWifiMacControl::COL_STA) == QLatin1String("1");
                r.id = l->GetItemText(row, CWifiMacControl::COL_ID).toInt();
                r.mac = l->GetItemText(row, CWifiMacControl::COL_MAC);
                // A changed checkbox is written to WifiMacTab and Sta here; after that Sta
                // matches, so with several buses only the first bus to reach the row writes it.
                if (r.checked != r.stored) {
                    l->SetItemText(row, CWifiMacControl::COL_STA, r.checked ? QStringLiteral("1") : QStringLiteral("0"));
                    projectdb::ExecuteSql(QStringLiteral("update WifiMacTab set Enabel=? WHERE ID=?"),
                                          {db::Value(r.checked ? 1 : 0), db::Value(r.id)});
                }
            });
            if (!exists)
                break;
            // Only checked rows are sent; their Wait result is not used, so an unanswered address
            // does not stop the rest.
            if (r.checked)
                send(bus, wifi::AddressFrame(r.mac.toStdString()), Tr("B%1 >Set mac: %2 ...").arg(QString::number(bus), r.mac));
        }
    }
    // Runs once every bus was tried: sendingBus returns to -1 and Send is enabled again.
    run.Deliver([dialog] {
        dialog->sendingBus = -1;
        dialog->sendButton->setEnabled(true);
    });
}

CAddWifiMac::CAddWifiMac(QWidget* parent) : platform::Dialog(parent)
{
    setWindowTitle(QCoreApplication::translate("CAddWifiMac", "Add Mac"));
    auto* grid = new QGridLayout(this);
    macEdit = new QLineEdit(this);
    remarkEdit = new QLineEdit(this);
    grid->addWidget(new QLabel(QCoreApplication::translate("CAddWifiMac", "MAC:"), this), 0, 0);
    grid->addWidget(macEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("xx-xx-xx-xx-xx-xx"), this), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("xx:xx:xx:xx:xx:xx"), this), 2, 1);
    grid->addWidget(new QLabel(QCoreApplication::translate("CAddWifiMac", "Remark:"), this), 3, 0);
    grid->addWidget(remarkEdit, 3, 1);
    // The same two captions in both languages.
    addButton = new QPushButton(QStringLiteral("添加"), this);
    cancelButton = new QPushButton(QStringLiteral("取消"), this);
    grid->addWidget(addButton, 4, 0);
    grid->addWidget(cancelButton, 4, 1);
    addButton->setDefault(true);
    connect(addButton, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { reject(); });
}

void CAddWifiMac::OnAdd()
{
    CWifiMacControl* owner = DeviceWindowsOpen().wifiMacDialog;
    // With no list dialog open the row count is 0, so only the text check can refuse before the
    // database.
    const int rows = owner ? owner->list->GetItemCount() : 0;
    const QString mac = macEdit->text();
    switch (wifi::CheckMacEntry(rows, mac.toStdString())) {
    case wifi::MacEntry::ListFull:
        Warn(Tr("Set the number has reached the maximum limit."));
        return;
    case wifi::MacEntry::BadText:
        Warn(Tr("MAC input errors"));
        return;
    case wifi::MacEntry::Ok:
        break;
    }
    // Duplicates are matched on the exact text, so the same address typed with ':' instead of '-'
    // is not found.
    if (projectdb::RecordExists(QStringLiteral("SELECT ID FROM WifiMacTab WHERE WifiMac=?"), {db::Value(mac)})) {
        Warn(Tr("The MAC already exists!"));
        return;
    }
    // New addresses are stored enabled; the add dialog stays open for more entries while the
    // owner's list is rebuilt from the table.
    projectdb::ExecuteSql(QStringLiteral("INSERT INTO WifiMacTab (Enabel,WifiMac,Remark) VALUES (1,?,?)"),
                          {db::Value(mac), db::Value(remarkEdit->text())});
    if (owner)
        owner->FillMacList();
}

void RunWifiMacDialog(QWidget* parent)
{
    CWifiMacControl dialog(parent);
    // Lets CAddWifiMac reach this dialog's list; cleared as soon as exec returns, before the
    // dialog is destroyed.
    DeviceWindowsOpen().wifiMacDialog = &dialog;
    dialog.exec();
    DeviceWindowsOpen().wifiMacDialog = nullptr;
}
