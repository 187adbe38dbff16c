#pragma once
// CDaliPir: the "Parameters" page (590) of the resource settings sheet for a DALI presence
// (PIR) detector: its CDS thresholds (max and min level), its delay (fade time) and report
// switch, and a query of its current CDS value. Every value travels in forwarded DALI frames
// through the detector's controller (ForwardingWorker); the CDS query is one request from the
// user-interface thread.
#include "common/controls/PropertySheet.h"
#include "dali/ForwardingWorker.h"
#include "link/core/Records.h"

class QComboBox;
class QLineEdit;
class QPushButton;

class CDaliPir : public CPropertyPage {
    Q_OBJECT
public:
    explicit CDaliPir(dali::InputPageTarget target, QWidget* parent = nullptr);
    ~CDaliPir() override;

    QComboBox* maxLevelCombo = nullptr;   // 1003
    QComboBox* minLevelCombo = nullptr;   // 1004
    QComboBox* fadeTimeCombo = nullptr;   // 1005
    QComboBox* reportCombo = nullptr;     // 1011
    QLineEdit* cdsValueEdit = nullptr;    // 1220
    QPushButton* readButton = nullptr;    // 1000
    QPushButton* saveButton = nullptr;    // 1001
    QPushButton* queryButton = nullptr;   // 1063

    std::uint8_t bus = 0, master = 0, address = 0, resource = 0;
    QString cdsValueText;

    void OnInitDialog() override;
    void OnRead();
    void OnSave();
    void OnQueryCds();
    void OnDeviceReply(ReplyRecord* reply);
    // The sheet has closed: a running read or save ends (2 T).
    void StopThreads();
    bool Working() const { return worker_.IsActive(); }

private:
    void FillCombos();

    dali::InputPageTarget target_;
    dali::ForwardingWorker worker_;
};
