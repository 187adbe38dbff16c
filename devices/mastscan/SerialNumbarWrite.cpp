/*
 * Runs the serial-number write dialog. The digits field keeps serialNumber and hexText in step.
 * Write sends that number on the scan dialog's bus and arms a single-shot timer for the
 * acknowledgement. The number, the hex text and the log live in member strings and reach the
 * widgets only through ShowFields. ShowFields raises showing_ so that its own setText does not
 * re-enter OnNumberChange. An OK reply stops the timer and logs OK, and can step the number; a
 * timeout logs Failure instead.
 */
#include "devices/mastscan/SerialNumbarWrite.h"

#include "common/AppSettings.h"
#include "devices/DeviceWindowsOpen.h"
#include "devices/mastscan/MasterScanLogic.h"
#include "devices/mastscan/ScanMaster.h"
#include "link/DeviceLink.h"
#include "link/Purposes.h"
#include "link/core/Address.h"
#include "link/core/Commands.h"
#include "platform/MessageBox.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

int CSerialNumbarWrite::ackWaitMs = 2000;

using namespace mastscan;

// Wires three paths: the timer's timeout logs a failure, Write calls OnOK, and each edit of the
// number field re-checks the number.
CSerialNumbarWrite::CSerialNumbarWrite(QWidget* parent) : platform::Dialog(parent)
{
    setWindowTitle(tr("Write serial number"));
    auto* top = new QVBoxLayout(this);
    auto* notice = new QLabel(tr("Only the CFG pin is connected with GND have normal writing the number, please confirm "
                                 "the location of the bus only one controller CFG is connected."),
                              this);
    notice->setWordWrap(true);
    top->addWidget(notice);
    auto* grid = new QGridLayout;
    top->addLayout(grid);
    grid->addWidget(new QLabel(tr("New Number:"), this), 0, 0);
    numberEdit = new QLineEdit(this);
    numberEdit->setObjectName(QStringLiteral("numberEdit"));
    // An unsigned decimal number: digits only.
    numberEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), numberEdit));
    grid->addWidget(numberEdit, 0, 1);
    grid->addWidget(new QLabel(tr("Hex"), this), 0, 2);
    hexEdit = new QLineEdit(this);
    hexEdit->setReadOnly(true);
    grid->addWidget(hexEdit, 0, 3);
    autoIncrement = new QCheckBox(tr("Auto +1"), this);
    grid->addWidget(autoIncrement, 1, 1);
    writeButton = new QPushButton(tr("Write"), this);
    writeButton->setObjectName(QStringLiteral("writeButton"));
    grid->addWidget(writeButton, 1, 3);
    top->addWidget(new QLabel(tr("Log:"), this));
    logEdit = new QPlainTextEdit(this);
    logEdit->setReadOnly(true);
    top->addWidget(logEdit);
    ackTimer = new QTimer(this);
    ackTimer->setSingleShot(true);
    connect(ackTimer, &QTimer::timeout, this, [this] { OnTimer(); });
    connect(writeButton, &QPushButton::clicked, this, [this] { OnOK(); });
    // ShowFields also writes this field, so its own writes are skipped here; otherwise every
    // refresh would re-run the check and its message boxes.
    connect(numberEdit, &QLineEdit::textChanged, this, [this] {
        if (!showing_)
            OnNumberChange();
    });
}

// OnNumberChange runs once after the first ShowFields, so hexText is filled from the starting
// number before the user types.
bool CSerialNumbarWrite::OnInitDialog()
{
    logText = tr("Note.This function must be under the guidance of the use of the manufacturer , do feel free to use , "
                 "so as not to damage the device.") +
              QStringLiteral("\r\n");
    ShowFields();
    OnNumberChange();
    return true;
}

void CSerialNumbarWrite::ShowFields()
{
    showing_ = true;
    // The field is rewritten only when its text differs, so a text that already matches keeps the
    // user's caret.
    if (numberEdit->text() != QString::number(serialNumber))
        numberEdit->setText(QString::number(serialNumber));
    hexEdit->setText(hexText);
    QString shown = logText;
    // The log is kept with CRLF line ends; only the view gets plain LF.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    logEdit->setPlainText(shown);
    showing_ = false;
}

void CSerialNumbarWrite::OnNumberChange()
{
    // A field cleared to type a new number: the number stays until digits come.
    if (numberEdit->text().isEmpty())
        return;
    const SerialCheck check = CheckSerialText(numberEdit->text(), serialNumber);
    if (check.notANumber) {
        // The number stays as it was; the text as the user typed it.
        // The same prompt as the port dialog's number fields.
        platform::ShowMessageBox(QCoreApplication::translate("CSetUdpPort", "Enter a positive integer."), std::nullopt,
                                 platform::MbIcon::Warning);
        hexText = SerialHex(serialNumber);
        hexEdit->setText(hexText);
        return;
    }
    // After this message the number the check returned is still taken and written back into the
    // field.
    if (check.tooLarge)
        platform::ShowMessageBox(tr("Data eeor！"));
    serialNumber = check.number;
    hexText = SerialHex(serialNumber);
    ShowFields();
}

void CSerialNumbarWrite::OnOK()
{
    // The number is read from the field: an empty one is no number, and nothing is written.
    if (numberEdit->text().isEmpty()) {
        platform::ShowMessageBox(QCoreApplication::translate("CSetUdpPort", "Enter a positive integer."), std::nullopt,
                                 platform::MbIcon::Warning);
        return;
    }
    // The bus comes from the open scan dialog, or 0 when none is open.
    CScanMaster* scan = DeviceWindowsOpen().scanMaster;
    const std::uint8_t bus = scan ? scan->busNumber : 0;
    const std::vector<std::uint8_t> data = SerialBytes(serialNumber);
    // The address has the bus in the high byte and DEVICE_ALL_MASTERS in the low one; bus 3 gives
    // 0x300 | DEVICE_ALL_MASTERS. Only a Send result of 1 logs the attempt and starts the wait.
    if (Link().Send(MakeRequest(bus, (std::uint32_t(bus) << 8) | DEVICE_ALL_MASTERS, CMD_WRITE_SERIAL_NUMBER, data,
                                PURPOSE_SERIAL_WRITE, g_comTimeout.load())) == 1) {
        logText += tr(">Write the serial number：") + hexText + QStringLiteral("...");
        ackTimer->start(ackWaitMs);
    }
    // Runs even when nothing was sent, so the fields show the current number and log.
    ShowFields();
}

void CSerialNumbarWrite::OnDeviceReply(ReplyRecord* reply)
{
    // Any other reply is ignored: another command, a longer reply, or a status other than
    // REPLY_OK. A refusal therefore leaves the timer to log Failure.
    if (!reply || reply->command != CMD_WRITE_SERIAL_NUMBER || reply->length != 1 || !reply->data ||
        reply->data[0] != REPLY_OK)
        return;
    ackTimer->stop();
    logText += tr("OK.") + QStringLiteral("\r\n");
    if (autoIncrement->isChecked()) {
        // The number steps only after an acknowledged write, and only with Auto +1 checked.
        serialNumber = NextSerial(serialNumber);
        hexText = SerialHex(serialNumber);
    }
    ShowFields();
}

// Fires only when no matching OK came within ackWaitMs; being single-shot, one missed write logs
// one Failure.
void CSerialNumbarWrite::OnTimer()
{
    logText += tr("Failure.") + QStringLiteral("\r\n");
    ShowFields();
}
