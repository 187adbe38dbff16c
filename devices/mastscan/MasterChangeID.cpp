/*
 * Gives a scanned controller a new master number, or moves it onto an existing controller's
 * number, by addressing it by serial number. OnInitDialog reads the scan dialog's bus, mode and
 * selection mark, and builds the list of numbers to offer. OnOK broadcasts the assignment and arms
 * a reply timer. OnDeviceReply then matches the answer against g_changeIdPendingAddress, updates
 * the scan list and the stored MAC, and starts a short success timer. The serial travels in
 * g_changeIdRequest from OnInitDialog to OnOK.
 */
#include "devices/mastscan/MasterChangeID.h"

#include "common/AppSettings.h"
#include "common/controls/XListctrl.h"
#include "devices/DeviceModelAccess.h"
#include "devices/DeviceWindowsOpen.h"
#include "devices/mastscan/MasterScanLogic.h"
#include "devices/mastscan/ScanMaster.h"
#include "link/DeviceLink.h"
#include "link/Purposes.h"
#include "link/core/Address.h"
#include "link/core/Commands.h"
#include "platform/MessageBox.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QVBoxLayout>

ChangeIdRequest g_changeIdRequest;
std::atomic<int> g_changeIdPendingAddress{0};

using namespace mastscan;

namespace {

// A read-only edit made wide enough for its whole text, as the edit measures its own size.
void WidenToText(QLineEdit* edit)
{
    QStyleOptionFrame opt;
    opt.initFrom(edit);
    opt.rect = edit->rect();
    // The frame width counts only when the edit draws a frame, the same way the style sizes a line
    // edit.
    opt.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    const QMargins text = edit->textMargins();
    const int inner = 2;  // the edit's own margin beside its text
    // The width is the text's advance plus 2 pixels of inner margin on each side, the edit's text
    // margins and 1. The height comes from the edit's own size hint.
    const QSize contents(edit->fontMetrics().horizontalAdvance(edit->text()) + 2 * inner + text.left() + text.right() + 1,
                         edit->sizeHint().height());
    edit->setMinimumWidth(edit->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, contents, edit).width());
}

} // namespace

CMasterChangeID::CMasterChangeID(QWidget* parent) : platform::Dialog(parent)
{
    auto* top = new QVBoxLayout(this);
    hintEdit = new QLineEdit(this);
    hintEdit->setReadOnly(true);
    top->addWidget(hintEdit);
    auto* form = new QFormLayout;
    top->addLayout(form);
    busEdit = new QLineEdit(this);
    busEdit->setReadOnly(true);
    numberList = new QComboBox(this);
    numberList->setObjectName(QStringLiteral("numberList"));
    form->addRow(tr("Bus ID"), busEdit);
    form->addRow(tr("Master ID"), numberList);
    auto* buttons = new QHBoxLayout;
    top->addLayout(buttons);
    // The OK button's text stays empty until OnInitDialog chooses between Replace and Change.
    okButton = new QPushButton(this);
    okButton->setObjectName(QStringLiteral("okButton"));
    cancelButton = new QPushButton(tr("Cancel"), this);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    connect(okButton, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { reject(); });
    replyTimer = new QTimer(this);
    replyTimer->setSingleShot(true);
    connect(replyTimer, &QTimer::timeout, this, [this] { OnReplyTimer(); });
    successTimer = new QTimer(this);
    successTimer->setSingleShot(true);
    connect(successTimer, &QTimer::timeout, this, [this] { OnSuccessTimer(); });
}

bool CMasterChangeID::OnInitDialog()
{
    CScanMaster* scan = DeviceWindowsOpen().scanMaster;
    // Without an open scan dialog, the number list stays empty and OnOK does nothing.
    if (!scan)
        return true;
    busText = scan->busCombo->currentText();
    // BusOfComboText skips the combo text's first character, so "B3" gives bus 3.
    bus = static_cast<std::uint8_t>(BusOfComboText(busText));
    busEdit->setText(busText);
    mode = scan->replaceMode;

    const int mark = scan->SelectionMark();
    QStringList otherIds;
    // The IDs of every scan row except the marked one are collected, so Change cannot offer a
    // number another scanned controller already shows.
    for (int row = 0; row < scan->list->GetItemCount(); ++row)
        if (row != mark)
            otherIds << scan->list->GetItemText(row, CScanMaster::COL_ID);
    const int b = bus;
    // Replace offers only numbers already present on the bus. Change offers numbers that are
    // neither present nor shown on another scan row.
    numberList->addItems(ChangeIdChoices(b, mode, [b](int n) { return devtree::IsMasterPresent(b, n); }, otherIds));

    const bool replace = mode == 1;
    setWindowTitle(replace ? tr("Replace") : tr("Change"));
    hintEdit->setText(replace ? tr("Choose a exist Master ID,you want to replace.")
                              : tr("Choose a new Master ID,you want to change."));
    WidenToText(hintEdit);
    okButton->setText(replace ? tr("Replace") : tr("Change"));

    if (mark >= 0) {
        serialText = scan->list->GetItemText(mark, CScanMaster::COL_MAC);
        // The serial is kept in the global request, where OnOK reads it for the assignment data.
        g_changeIdRequest.serial = SerialFromMac(serialText);
        int rowBus = 0;
        int number = 0;
        ParseId(scan->list->GetItemText(mark, CScanMaster::COL_ID), rowBus, number);
        oldNumber = static_cast<std::uint8_t>(number);
    }
    // The entry at position oldNumber is preselected when the list is long enough. Otherwise
    // nothing is selected and OnOK returns until the user picks one.
    numberList->setCurrentIndex(oldNumber < numberList->count() ? oldNumber : -1);
    return true;
}

void CMasterChangeID::OnOK()
{
    // An empty list, or nothing chosen: nothing happens.
    if (numberList->count() == 0 || numberList->currentIndex() < 0)
        return;
    int itemBus = 0;
    int number = 0;
    ParseId(numberList->currentText(), itemBus, number);
    newNumber = static_cast<std::uint8_t>(number);
    // The address packs the bus into the high byte: bus 2 with number 5 gives 0x0205.
    g_changeIdRequest.newAddress = (bus << 8) | newNumber;
    // The request goes to all masters on the bus, because the controller is picked out by the
    // serial in the data.
    g_changeIdRequest.destination = (bus << 8) | DEVICE_ALL_MASTERS;
    const bool present = devtree::IsMasterPresent(bus, newNumber);
    // Presence is checked again when OK is pressed, since the tree may have changed after the list
    // was built.
    if (mode == 1 && !present) {
        platform::ShowMessageBox(tr("The Master ID  no exist."), std::nullopt, platform::MbIcon::Error);
        return;
    }
    if (mode != 1 && present) {
        platform::ShowMessageBox(tr("The Master ID  already exist."), std::nullopt, platform::MbIcon::Error);
        return;
    }
    // The expected reply address is stored before sending, so a reply that comes back quickly can
    // still be matched.
    g_changeIdPendingAddress = g_changeIdRequest.newAddress;
    const std::vector<std::uint8_t> data = AssignmentData(g_changeIdRequest.serial, newNumber, bus);
    // If the link does not report 1 for the send, no timer starts and OK stays enabled.
    if (Link().Send(MakeRequest(bus, std::uint32_t(g_changeIdRequest.destination), CMD_SET_ADDRESS_BY_SERIAL, data,
                                PURPOSE_MASTER_CHANGE_ID, g_comTimeout.load())) != 1)
        return;
    replyTimer->start(2 * g_comTimeout.load());
    // OK stays disabled until a reply, a failure or the timeout, so the request is not sent twice.
    okButton->setEnabled(false);
}

void CMasterChangeID::OnDeviceReply(ReplyRecord* reply)
{
    if (!reply)
        return;
    if (reply->command != CMD_SET_ADDRESS_BY_SERIAL || reply->length != 1 || !reply->data ||
        int(reply->source & 0xFFFF) != g_changeIdPendingAddress.load()) {
        reply->HandBack();  // not the answer of the controller in question: the wait goes on
        return;
    }
    replyTimer->stop();
    if (reply->data[0] != REPLY_OK) {
        platform::ShowMessageBox(tr("Failure!"), std::nullopt, platform::MbIcon::Error);
        okButton->setEnabled(true);
        return;
    }
    CScanMaster* scan = DeviceWindowsOpen().scanMaster;
    // Both modes produce a "B<bus>M<number>" ID. Replace takes it from the chosen entry, and
    // Change builds it.
    const QString newId = mode == 1 ? numberList->currentText() : IdText(bus, newNumber);
    const int mark = scan ? scan->SelectionMark() : -1;
    if (scan && mode == 1) {
        // On Replace, the stored row of the replaced ID gets this controller's MAC text. Every
        // other scan row showing that ID is then removed, walking backward so that deleting a row
        // does not shift the rows still to be checked.
        UpdateControllerMac(newId, serialText);
        for (int row = scan->list->GetItemCount() - 1; row >= 0; --row)
            if (row != mark && scan->list->GetItemText(row, CScanMaster::COL_ID) == newId)
                scan->list->DeleteItem(row);
    }
    if (scan) {
        const int row = scan->SelectionMark();
        if (row >= 0)
            scan->list->SetItemText(row, CScanMaster::COL_ID, newId);
    }
    // The success message comes from a single-shot timer 100 ms later, not from inside the reply
    // handler.
    successTimer->start(100);
}

void CMasterChangeID::OnReplyTimer()
{
    // The reply timer has run out without a matching reply, so OK is enabled again for a retry.
    platform::ShowMessageBox(tr("TimeOut,Failure!"), std::nullopt, platform::MbIcon::Error);
    okButton->setEnabled(true);
}

void CMasterChangeID::OnSuccessTimer()
{
    // After a Replace, the row is marked "Exist" and OK stays disabled. After a Change, OK is
    // enabled again.
    if (mode == 1) {
        if (CScanMaster* scan = DeviceWindowsOpen().scanMaster; scan && scan->SelectionMark() >= 0)
            scan->list->SetItemText(scan->SelectionMark(), CScanMaster::COL_STATUS, CScanMaster::tr("Exist"));
        platform::ShowMessageBox(tr("Replace successful."), std::nullopt, platform::MbIcon::Information);
    } else {
        platform::ShowMessageBox(tr("Change ID successful."), std::nullopt, platform::MbIcon::Information);
        okButton->setEnabled(true);
    }
}
