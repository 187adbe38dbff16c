/*
 * Runs the settings dialog for one scanned gateway: the constructor builds the form, OnInitDialog
 * fills it from the row texts of the main list, and OnOK reads it back, checks it and broadcasts
 * one network-parameter packet through the main window. UpdateData moves the name and the ports
 * between the controls and the members in the direction of its flag, while the four address
 * controls are read directly. Params assembles the packet from those members and controls. The MAC
 * comes from the row and its field is disabled, so the packet carries the MAC the gateway
 * reported.
 */
#include "companion/NetParamDlg.h"

#include "companion/BrivaneApp.h"
#include "companion/BrivaneText.h"
#include "link/core/TextHelpers.h"
#include "companion/IpAddressEdit.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace brivane;

CNetParamDlg::CNetParamDlg(CScanDlg* mainWindow, const CScanDlg::RowTexts& row, QWidget* parent)
    : platform::Dialog(parent), main_(mainWindow), row_(row)
{
    setObjectName(QStringLiteral("CNetParamDlg"));

    // Port fields accept only digits, but an empty field still passes the validator and then fails
    // the number check in UpdateData.
    auto digitsOnly = [this](QLineEdit* e) {
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    };
    nameEdit_ = new QLineEdit(this);
    nameEdit_->setObjectName(QStringLiteral("name"));
    deviceIp_ = new CIpAddressEdit(this);
    deviceIp_->setObjectName(QStringLiteral("deviceIp"));
    devicePortEdit_ = new QLineEdit(this);
    devicePortEdit_->setObjectName(QStringLiteral("devicePort"));
    digitsOnly(devicePortEdit_);
    gateway_ = new CIpAddressEdit(this);
    gateway_->setObjectName(QStringLiteral("gateway"));
    mask_ = new CIpAddressEdit(this);
    mask_->setObjectName(QStringLiteral("mask"));
    macEdit_ = new QLineEdit(this);
    macEdit_->setObjectName(QStringLiteral("mac"));
    macEdit_->setEnabled(false);
    pcIp_ = new CIpAddressEdit(this);
    pcIp_->setObjectName(QStringLiteral("pcIp"));
    pcPortEdit_ = new QLineEdit(this);
    pcPortEdit_->setObjectName(QStringLiteral("pcPort"));
    digitsOnly(pcPortEdit_);

    auto* form = new QFormLayout;
    form->addRow(tr("Net Name:"), nameEdit_);
    form->addRow(tr("Tervamo IP:"), deviceIp_);
    form->addRow(tr("Tervamo Port:"), devicePortEdit_);
    form->addRow(tr("Net Gateway:"), gateway_);
    form->addRow(tr("Subnet Mask:"), mask_);
    form->addRow(tr("MAC:"), macEdit_);
    form->addRow(tr("Software IP:"), pcIp_);
    form->addRow(tr("Software Port:"), pcPortEdit_);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // OK runs the send; the box's own accepted signal is not used.
    connect(ok, &QPushButton::clicked, this, &CNetParamDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

bool CNetParamDlg::OnInitDialog()
{
    setWindowTitle(tr("Setting"));
    // From the row at the main list's selection anchor.
    name_ = row_[0];
    // Row columns follow the main list: 0 name, 1 MAC, 2 device IP, 3 device port, 4 software IP,
    // 5 software port, 6 gateway, 7 mask; a port text that is not a number becomes 0.
    macText_ = row_[1];
    devicePort_ = row_[3].toInt();
    pcPort_ = row_[5].toInt();
    deviceIp_->SetAddress(ParseDottedLoose(row_[2].toStdString()));
    pcIp_->SetAddress(ParseDottedLoose(row_[4].toStdString()));
    gateway_->SetAddress(ParseDottedLoose(row_[6].toStdString()));
    mask_->SetAddress(ParseDottedLoose(row_[7].toStdString()));
    // Only the name, MAC and port fields go through UpdateData; the address controls were set
    // directly above.
    UpdateData(false);
    return true;
}

void CNetParamDlg::UpdateData(bool save)
{
    if (!save) {
        nameEdit_->setText(name_);
        macEdit_->setText(macText_);
        devicePortEdit_->setText(QString::number(devicePort_));
        pcPortEdit_->setText(QString::number(pcPort_));
        return;
    }
    name_ = nameEdit_->text();
    // A port that does not read as a number keeps the value held before.
    bool okDevice = false;
    bool okPc = false;
    // toInt reports failure through the flags, which decides below whether each member is
    // replaced.
    const int devicePort = devicePortEdit_->text().toInt(&okDevice);
    const int pcPort = pcPortEdit_->text().toInt(&okPc);
    if (okDevice)
        devicePort_ = devicePort;
    if (okPc)
        pcPort_ = pcPort;
    if (!okDevice || !okPc)
        Inform(tr("Please enter an integer."));
}

NetParams CNetParamDlg::Params() const
{
    NetParams p;
    // The row's MAC text is turned back into bytes, and the name is converted to GBK and cut to
    // GATEWAY_NAME_MAX bytes without splitting a double-byte character.
    HexTextToBytes(macText_.toStdString(), p.mac.data(), p.mac.size());
    p.pcIp = pcIp_->Address();
    p.pcPort = pcPort_;
    p.deviceIp = deviceIp_->Address();
    p.devicePort = devicePort_;
    p.defaultGateway = gateway_->Address();
    p.name = CutGbk(TextToGbk(name_), GATEWAY_NAME_MAX);
    p.mask = mask_->Address();
    return p;
}

void CNetParamDlg::OnOK()
{
    UpdateData(true);
    // The check compares the address controls themselves; the ports read just before are already
    // stored even when it stops the send.
    if (pcIp_->Address() == deviceIp_->Address()) {
        Inform(tr("Parameter error , IP is not the same."));
        return;
    }
    // Params is built after UpdateData(true), so the packet carries the name and ports just read.
    const auto packet = BuildNetParamPacket(Params());
    // Always to all gateways, whatever the gateway's IP.
    main_->SendDatagram(TAG_SETTINGS, packet.data(), static_cast<int>(packet.size()),
                        QString::fromStdString(BroadcastTargetFor(main_->LocalIpText().toStdString())),
                        Config().setupPort);
    // The dialog closes once the message is dismissed; nothing here waits for an answer from the
    // gateway.
    Inform(tr("Settings , wait two seconds , then scan again, to confirm whether successfully."));
    accept();
}
