#pragma once
// CWifiSetting: the remote-access password of a bus controller, a page of the resource sheet
// of its Wi-Fi resource (page 589, tab "Setting").
#include "common/controls/PropertySheet.h"
#include "devices/ResourcePageTarget.h"
#include "link/core/Records.h"

class QLineEdit;
class QPushButton;

class CWifiSetting : public CPropertyPage {
    Q_OBJECT
public:
    explicit CWifiSetting(ResourcePageTarget target, QWidget* parent = nullptr);

    QLineEdit* oldEdit = nullptr;        // 1009
    QLineEdit* newEdit = nullptr;        // 1010
    QPushButton* setButton = nullptr;    // 1001
    QPushButton* readButton = nullptr;   // 1000: a double click reads the password

    void OnInitDialog() override;
    void OnSetPassword();
    void OnReadPassword();
    void OnDeviceReply(ReplyRecord* reply);

    const ResourcePageTarget target;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
