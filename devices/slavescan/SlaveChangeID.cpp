/*
 * Runs the readdressing of the gear selected in the scan dialog. The constructor copies the scan
 * dialog's controller text, parses the selected row's ID and random-address text, and fills the
 * address box. OnChange checks the chosen address against the project and the scan list, records
 * the request in g_gearAddressChange and sends it, then waits on the reply timer. OnDeviceReply
 * accepts only the matching answer; a success renames the scan row and closes the dialog through
 * the close timer, and timer 1 ends the wait with a timeout box.
 */
#include "devices/slavescan/SlaveChangeID.h"

#include "common/AppSettings.h"
#include "common/controls/XListctrl.h"
#include "common/db/Database.h"
#include "devices/DeviceWindowsOpen.h"
#include "devices/slavescan/ScanSlave.h"
#include "devices/slavescan/SlaveScanLogic.h"
#include "link/DeviceLink.h"
#include "link/Purposes.h"
#include "link/core/Address.h"
#include "link/core/Commands.h"
#include "platform/MessageBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace slavescan;

// OnChange writes this before sending, and OnDeviceReply compares each reply's source with its
// destination, so only one change can be matched at a time.
GearAddressChange g_gearAddressChange;
int CSlaveChangeID::closeDelayMs = 100;

CSlaveChangeID::CSlaveChangeID(QWidget* parent) : platform::Dialog(parent)
{
    setObjectName(QStringLiteral("slaveChangeIdDialog"));
    setWindowTitle(tr("Edit Slave ID"));
    auto* top = new QVBoxLayout(this);
    promptEdit = new QLineEdit(this);
    promptEdit->setReadOnly(true);
    top->addWidget(promptEdit);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Master ID"), this));
    controllerEdit = new QLineEdit(this);
    controllerEdit->setReadOnly(true);
    row->addWidget(controllerEdit);
    row->addWidget(new QLabel(tr("Slave ID"), this));
    addressList = new QComboBox(this);
    addressList->setEditable(true);
    addressList->setInsertPolicy(QComboBox::NoInsert);
    row->addWidget(addressList);
    top->addLayout(row);
    auto* buttons = new QHBoxLayout;
    changeButton = new QPushButton(tr("Change"), this);
    changeButton->setDefault(true);
    cancelButton = new QPushButton(tr("Cancel"), this);
    buttons->addWidget(changeButton);
    buttons->addWidget(cancelButton);
    top->addLayout(buttons);
    connect(changeButton, &QPushButton::clicked, this, [this] { OnChange(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { reject(); });
    replyTimer_ = new QTimer(this);
    closeTimer_ = new QTimer(this);
    connect(replyTimer_, &QTimer::timeout, this, [this] { OnTimer(1); });
    connect(closeTimer_, &QTimer::timeout, this, [this] { OnTimer(3); });

    prompt = tr("Choose a new Slave ID,you want to change.");
    // Without an open scan dialog, or without a selected row, the controller text stays empty and
    // bus, master, oldAddress and the random bytes stay 0. A random text that fails to parse also
    // leaves the three random bytes at 0.
    CScanSlave* scan = DeviceWindowsOpen().scanSlave;
    if (scan) {
        controllerText = scan->controllerBox->currentText();
        const int selected = scan->SelectedRow();
        if (selected >= 0) {
            randomText = scan->list->GetItemText(selected, COL_MAC);
            ParseRandomText(randomText, &randomH, &randomM, &randomL);
            int b = 0, m = 0, a = 0;
            if (ParseGearId(scan->list->GetItemText(selected, COL_ID), &b, &m, &a)) {
                bus = static_cast<std::uint8_t>(b);
                master = static_cast<std::uint8_t>(m);
                oldAddress = static_cast<std::uint8_t>(a);
            }
        }
    }
    // Item n is the controller text plus "A" and n, so an item's index equals the short address it
    // names. For example, controller "B1M2" puts "B1M2A5" at index 5, and OnChange sends that
    // index as the new address.
    for (int n = 0; n < SLAVE_COUNT; ++n)
        addressList->addItem(controllerText + QStringLiteral("A%1").arg(n));
    addressList->setCurrentIndex(0);
    promptEdit->setText(prompt);
    controllerEdit->setText(controllerText);
}

bool CSlaveChangeID::TimerActive(int id) const
{
    return id == 1 ? replyTimer_->isActive() : id == 3 ? closeTimer_->isActive() : false;
}

void CSlaveChangeID::OnChange()
{
    // Typed text that names no item of the list selects no address: nothing is sent.
    const int n = addressList->currentIndex();
    // The box is editable, so the typed text must equal the text of the current item exactly.
    if (n < 0 || addressList->currentText() != addressList->itemText(n))
        return;
    const QString id = addressList->itemText(n);
    {
        // The full item text, such as "B1M2A5", is looked up as a CtrId, so an address already
        // used by a gear in the project is refused.
        db::Recordset rs;
        if (!rs.Open(QStringLiteral("SELECT CtrId FROM MachineTab WHERE CtrId=?"), {id}))
            return;  // the provider's box was shown; nothing is sent
        if (!rs.IsEOF()) {
            platform::ShowMessageBox(tr("The Master ID  already exist."), std::nullopt, platform::MbIcon::Error);
            return;
        }
    }
    CScanSlave* scan = DeviceWindowsOpen().scanSlave;
    if (scan) {
        const QString address = QString::number(n);
        // COL_ADDRESS holds the short address in decimal. Only the first matching row asks, and
        // the break after Yes keeps it to one question.
        for (int row = 0; row < scan->list->GetItemCount(); ++row) {
            if (scan->list->GetItemText(row, COL_ADDRESS) != address)
                continue;
            if (platform::ShowMessageBox(tr("Detected the address device already exists, the change will occur the "
                                            "device same address, do you want to continue?"),
                                         std::nullopt, platform::MbIcon::Warning,
                                         platform::MbButtons::YesNo) != platform::MbAnswer::Yes)
                return;
            break;
        }
    }
    newAddress = n;
    // Stored before the send so that a reply arriving at once already finds the destination it is
    // matched against.
    g_gearAddressChange = {bus, master, oldAddress, randomH, randomM, randomL, MakeDeviceAddress(bus, master)};
    SendRequest r = MakeRequest(bus, MakeDeviceAddress(bus, master), CMD_CHANGE_GEAR_ADDRESS,
                                ChangeAddressData(oldAddress, randomH, randomM, randomL, static_cast<std::uint8_t>(n)),
                                PURPOSE_SLAVE_CHANGE_ID, g_comTimeout.load());
    Link().Send(r);
    // If no matching reply stops this timer within g_comTimeout ms, OnTimer(1) reports the
    // timeout.
    replyTimer_->start(g_comTimeout.load());
    // Disabling the controls keeps a second request from replacing g_gearAddressChange while one
    // is waiting.
    changeButton->setEnabled(false);
    addressList->setEnabled(false);
}

void CSlaveChangeID::OnDeviceReply(ReplyRecord* reply)
{
    if (!reply)
        return;
    // Only a one-byte answer to the change command from the recorded controller is taken. Any
    // other reply is handed back and leaves the timer running.
    if (reply->command != CMD_CHANGE_GEAR_ADDRESS || reply->length != 1 || !reply->data ||
        reply->source != g_gearAddressChange.destination) {
        reply->HandBack();  // not the gear's answer: the wait goes on
        return;
    }
    replyTimer_->stop();
    if (reply->data[0] == REPLY_OK) {
        platform::ShowMessageBox(tr("Successfully changed ! "), std::nullopt, platform::MbIcon::Information);
        if (CScanSlave* scan = DeviceWindowsOpen().scanSlave) {
            const int row = scan->SelectedRow();
            if (row >= 0)
                scan->list->SetItemText(row, COL_ID, QStringLiteral("B%1M%2A%3").arg(bus).arg(master).arg(newAddress));
        }
        // The close is delayed so the success box and the row update finish before OnTimer(3)
        // rejects the dialog.
        closeTimer_->start(closeDelayMs);
    } else {
        platform::ShowMessageBox(tr("Changed Failure!"), std::nullopt, platform::MbIcon::Error);
    }
    // The controls are enabled again after both outcomes, so a failed change can be retried.
    changeButton->setEnabled(true);
    addressList->setEnabled(true);
}

void CSlaveChangeID::OnTimer(int id)
{
    if (id == 1) {
        replyTimer_->stop();
        platform::ShowMessageBox(tr("TimeOut,Failure!"), std::nullopt, platform::MbIcon::Error);
        changeButton->setEnabled(true);
    } else if (id == 3) {
        closeTimer_->stop();
        reject();
    }
}
