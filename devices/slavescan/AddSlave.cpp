/*
 * Runs a modal dialog that either registers a gear picked in the scan list or edits the stored
 * name and location of a gear already in the project. The constructor chooses its data source from
 * g_addSlaveRequest.purpose. In scan mode it reads the selected row of the open scan dialog;
 * otherwise it reads the MachineTab row with the same ID. On OK in scan mode, a worker marks the
 * scan row, reads the gear information, registers the gear and starts a close timer. OnDeviceReply
 * fills a shared buffer for that worker and wakes it through the worker's token. In mode 2, OK
 * writes the database, the tree and the device list directly.
 */
#include "devices/slavescan/AddSlave.h"

#include "common/AppSettings.h"
#include "common/controls/ViewTree.h"
#include "common/controls/XListctrl.h"
#include "common/db/Database.h"
#include "common/db/QueryHelpers.h"
#include "common/frame/MainWindow.h"
#include "devices/ClassView.h"
#include "devices/DeviceWindowsOpen.h"
#include "devices/DriverListView.h"
#include "devices/slavescan/ScanSlave.h"
#include "link/DeviceLink.h"
#include "link/Purposes.h"
#include "link/ReplyEvents.h"
#include "link/core/Address.h"
#include "link/core/Commands.h"
#include "platform/Dispatcher.h"
#include "platform/MessageBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>

using namespace slavescan;

// Static and public, so it can be changed before a dialog is opened. The worker's last delivery
// uses it to start closeTimer_.
int CAddSlave::closeDelayMs = 300;
// OnDeviceReply accepts a gear information reply only when its source equals this value.
// AddGearThreadProc stores the controller's address here before sending. It is atomic because the
// worker writes it while the reply path reads it.
std::atomic<int> CAddSlave::expectedSource{0xFFFF};

namespace {

// The seven bytes of the last accepted gear information reply.
struct AddGearInfo {
    // Guards bytes, which are written by OnDeviceReply and zeroed and read by AddGearThreadProc.
    std::mutex mutex;
    std::uint8_t bytes[GEAR_INFO_SIZE] = {};
};
// A function-local static, so one buffer is shared by every CAddSlave and its worker. It is built
// on first use.
AddGearInfo& GearInfoBuffer()
{
    static AddGearInfo info;
    return info;
}

// Makes a line edit owned by parent; readOnly fields only display what the constructor loads.
QLineEdit* Edit(QWidget* parent, bool readOnly)
{
    auto* e = new QLineEdit(parent);
    e->setReadOnly(readOnly);
    return e;
}

} // namespace

CAddSlave::CAddSlave(QWidget* parent)
    : platform::Dialog(parent), worker_(this, {"AddGear", &g_addSlaveEvent, false, settings::TwoReplyTimeouts})
{
    setObjectName(QStringLiteral("addSlaveDialog"));
    setWindowTitle(tr("Edit"));
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    idEdit = Edit(this, true);
    modelEdit = Edit(this, true);
    macEdit = Edit(this, true);
    editionEdit = Edit(this, true);
    nameEdit = Edit(this, false);
    locationEdit = Edit(this, false);
    grid->addWidget(new QLabel(QStringLiteral("ID"), this), 0, 0);
    grid->addWidget(idEdit, 0, 1);
    grid->addWidget(new QLabel(tr("Model"), this), 1, 0);
    grid->addWidget(modelEdit, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("MAC"), this), 2, 0);
    grid->addWidget(macEdit, 2, 1);
    grid->addWidget(new QLabel(tr("Edition"), this), 3, 0);
    grid->addWidget(editionEdit, 3, 1);
    grid->addWidget(new QLabel(tr("Name"), this), 4, 0);
    grid->addWidget(nameEdit, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("*"), this), 4, 2);
    grid->addWidget(new QLabel(tr("Location"), this), 5, 0);
    grid->addWidget(locationEdit, 5, 1);
    top->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    okButton = new QPushButton(tr("OK"), this);
    cancelButton = new QPushButton(tr("Cancel"), this);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    top->addLayout(buttons);
    connect(okButton, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { reject(); });
    closeTimer_ = new QTimer(this);
    connect(closeTimer_, &QTimer::timeout, this, [this] { OnCloseTimer(); });

    // The caller must set g_addSlaveRequest before constructing the dialog, because it is read
    // only here.
    id = g_addSlaveRequest.text;
    mode = g_addSlaveRequest.purpose;
    if (mode == PURPOSE_SCAN_SLAVE) {
        // With no scan dialog open or no row selected, row is -1 and the scanned fields stay
        // empty.
        CScanSlave* scan = DeviceWindowsOpen().scanSlave;
        const int row = scan ? scan->SelectedRow() : -1;
        if (row >= 0) {
            modelCode = scan->list->GetItemText(row, COL_TD);
            mac = scan->list->GetItemText(row, COL_MAC);
            edition = scan->list->GetItemText(row, COL_VERSION);
            groupText = scan->list->GetItemText(row, COL_GROUP);
        }
        model = CatalogueModel(modelCode);
        // The name starts as the catalogue model text, so the user edits it rather than typing
        // from scratch.
        name = model;
    } else {
        db::Recordset rs;
        // When several rows match, each one overwrites the fields, so the last row wins. With no
        // match, every field stays empty.
        if (rs.Open(QStringLiteral("SELECT * FROM MachineTab WHERE CtrId=?"), {id})) {
            for (; !rs.IsEOF(); rs.MoveNext()) {
                name = rs.GetString("CtrlName");
                modelCode = rs.GetString("CtrlModel");
                model = CatalogueModel(modelCode);
                edition = rs.GetString("CtrlVersion");
                mac = rs.GetString("CtrlMAC");
                location = rs.GetString("CtrlLocation");
            }
        }
    }
    // Both modes fill the same member strings, so the edits are set in one place.
    idEdit->setText(id);
    modelEdit->setText(model);
    macEdit->setText(mac);
    editionEdit->setText(edition);
    nameEdit->setText(name);
    locationEdit->setText(location);
}

CAddSlave::~CAddSlave()
{
    // The timer is stopped first, so OnCloseTimer cannot call accept() while the dialog is being
    // destroyed.
    closeTimer_->stop();
    StopWorker();
}

void CAddSlave::StopWorker()
{
    // Gives a running worker up to two reply timeouts to close.
    worker_.StopClosing(settings::TwoReplyTimeouts());
}

bool CAddSlave::CloseTimerActive() const { return closeTimer_->isActive(); }

void CAddSlave::OnCloseTimer()
{
    // Stopping first makes the timeout call accept() only once.
    closeTimer_->stop();
    accept();
}

void CAddSlave::OnOK()
{
    // Both texts are taken before the check. A rejected name leaves the dialog open with its edits
    // intact.
    name = nameEdit->text();
    location = locationEdit->text();
    if (const QString problem = NameProblem(name); !problem.isEmpty()) {
        platform::ShowMessageBox(problem);
        return;
    }
    if (mode == PURPOSE_SCAN_SLAVE) {
        // One registration per dialog: OK stays disabled from the worker's start on.
        if (worker_.IsActive())
            return;
        okButton->setEnabled(false);
        GearRegistration gear;
        gear.ctrId = id;
        gear.name = name;
        gear.location = location;
        gear.randomText = mac;
        gear.versionText = edition;
        gear.deviceTypeText = modelCode;
        gear.groupText = groupText;
        // Without an open scan dialog, bus and master stay 0.
        int bus = 0, master = 0;
        if (CScanSlave* scan = DeviceWindowsOpen().scanSlave) {
            bus = scan->bus;
            master = scan->master;
        }
        // The worker gets a QPointer, so its final delivery can tell whether the dialog still
        // exists. gear is captured by value.
        QPointer<CAddSlave> self(this);
        worker_.Start([self, gear, bus, master](platform::WindowWorker::Run& run) {
            AddGearThreadProc(run, self, gear, bus, master);
        });
        return;
    }
    // Mode 2 writes in this order: the tree label, then the database row, then the visible device
    // list row.
    if (mode == 2) {
        CClassView* tree = CClassView::Current();
        if (tree)
            tree->RenameSelectedItem(name);
        projectdb::ExecuteSql(QStringLiteral("UPDATE MachineTab SET CtrlName=?,CtrlLocation=? WHERE CtrId=?"),
                              {name, location, id});
        CDriverListView* listView = DeviceWindowsOpen().deviceListView;
        // The device list row is looked up only when both views exist and the tree selection's
        // master is not 127.
        if (tree && listView && tree->selection.master != 127) {
            // The row ID is built from the tree selection; bus 1, master 2, slave 5 gives
            // "B1M2A5".
            const int row = listView->FindRowById(QStringLiteral("B%1M%2A%3")
                                                      .arg(tree->selection.bus)
                                                      .arg(tree->selection.master)
                                                      .arg(tree->selection.slave));
            if (row >= 0) {
                // Only the name (column 1) and location (column 7) cells are rewritten.
                listView->listCtrl->SetItemText(row, 1, name);
                listView->listCtrl->SetItemText(row, 7, location);
            }
        }
        accept();
        return;
    }
    // Modes other than the scan mode and 2 just close the dialog.
    accept();
}

void CAddSlave::OnDeviceReply(ReplyRecord* reply)
{
    if (!reply)
        return;
    // A reply from another source or with another command is passed on through HandBack and does
    // not wake the worker.
    if (static_cast<int>(reply->source) != expectedSource.load() || reply->command != CMD_READ_GEAR_INFO) {
        reply->HandBack();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(GearInfoBuffer().mutex);
        // A reply without data is read with length 0.
        ReadGearInfo(reply->data, reply->data ? reply->length : 0, GearInfoBuffer().bytes);
    }
    // Wakes AddGearThreadProc from token.Wait once the buffer holds the new bytes.
    worker_.Token().Set();
}

void AddGearThreadProc(platform::WindowWorker::Run& run, QPointer<CAddSlave> dialog, GearRegistration gear, int bus,
                       int master)
{
    const platform::RunToken token = run.Token();
    // If the ID does not parse, the worker returns before marking, registering or starting the
    // close timer.
    if (!ParseGearId(gear.ctrId, &gear.bus, &gear.master, &gear.address))
        return;
    // The scan row is marked "Exist" first, so the scan dialog's Add refuses this row from then
    // on.
    run.Deliver([] {
        if (CScanSlave* scan = DeviceWindowsOpen().scanSlave) {
            const int row = scan->SelectedRow();
            if (row >= 0)
                scan->list->SetItemText(row, COL_STATUS, QStringLiteral("Exist"));
        }
    });
    // Set before the send, so the reply is not handed back as foreign.
    CAddSlave::expectedSource = MakeDeviceAddress(bus, master);
    {
        std::lock_guard<std::mutex> lock(GearInfoBuffer().mutex);
        // Zeroed so that, if no reply comes, the gear is registered with zeros instead of a
        // previous gear's bytes.
        std::fill(std::begin(GearInfoBuffer().bytes), std::end(GearInfoBuffer().bytes), 0);
    }
    // Reset before the send so a reply arriving before Wait is not lost.
    token.Reset();
    SendRequest r = MakeRequest(static_cast<std::uint8_t>(bus), MakeDeviceAddress(bus, master), CMD_READ_GEAR_INFO,
                                GearInfoData(static_cast<std::uint8_t>(gear.address)), PURPOSE_ADD_SLAVE, settings::ReplyTimeout());
    // The wait is skipped when Send returns 0. It is bounded by two reply timeouts, and on timeout
    // the zeroed buffer is used.
    if (Link().Send(r) != 0)
        token.Wait(settings::TwoReplyTimeouts());
    {
        std::lock_guard<std::mutex> lock(GearInfoBuffer().mutex);
        std::copy(std::begin(GearInfoBuffer().bytes), std::end(GearInfoBuffer().bytes), gear.gearInfo);
    }
    // Registration happens whether or not a reply arrived.
    RegisterScannedGear(gear);
    // Tree updates are re-enabled, and the close timer starts only if the dialog still exists.
    run.Deliver([dialog] {
        if (CClassView* tree = CClassView::Current(); tree && tree->tree)
            tree->tree->setUpdatesEnabled(true);
        if (dialog)
            dialog->closeTimer_->start(CAddSlave::closeDelayMs);
    });
}

void RunAddSlaveDialog(QWidget* parent)
{
    // Without a parent, the dialog is centred on the main window.
    CAddSlave dialog(parent ? parent : MainWindow());
    dialog.exec();
}
