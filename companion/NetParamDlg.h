#pragma once
// The settings dialog (136): one gateway's network parameters, sent to it as one
// network-parameter packet by broadcast. The gateway knows itself by the MAC.
#include "companion/ScanDlg.h"
#include "companion/SetupProtocol.h"
#include "platform/ModalDialogs.h"

class CIpAddressEdit;
class QLineEdit;

class CNetParamDlg : public platform::Dialog {
    Q_OBJECT
public:
    CNetParamDlg(CScanDlg* mainWindow, const CScanDlg::RowTexts& row, QWidget* parent = nullptr);

    // Start-up: the caption, and the fields from the row the dialog was made for.
    bool OnInitDialog() override;

    void OnOK();

    // What OnOK would send now (after the controls were read), for the tests of the layout.
    brivane::NetParams Params() const;

private:
    void UpdateData(bool save);

    CScanDlg* main_;
    const CScanDlg::RowTexts row_;
    CIpAddressEdit* mask_ = nullptr;      // 1011
    CIpAddressEdit* deviceIp_ = nullptr;  // 1006
    CIpAddressEdit* gateway_ = nullptr;   // 1009
    CIpAddressEdit* pcIp_ = nullptr;      // 1008
    QLineEdit* nameEdit_ = nullptr;       // 1013
    QLineEdit* devicePortEdit_ = nullptr; // 1007
    QLineEdit* macEdit_ = nullptr;        // 1012
    QLineEdit* pcPortEdit_ = nullptr;     // 1010
    int pcPort_ = 0;
    QString name_;
    QString macText_;  // of the row; the user cannot change it
    int devicePort_ = 0;
};
