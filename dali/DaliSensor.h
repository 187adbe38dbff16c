#pragma once
// CDALI_Sensor: the "Parameters" page (497) of the resource settings sheet of a DALI light and
// motion sensor. It reads and writes the sensor's settings and its illuminance calibration by
// forwarded DALI frames (command 4), one frame at a time on the page's forwarding worker.
#include "common/controls/PropertySheet.h"
#include "dali/ForwardingWorker.h"
#include "dali/SensorLogic.h"
#include "link/core/Records.h"

#include <QPointer>

#include <atomic>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Program-wide state of the sensor page (one exists at a time). The opcode of the last
// application-extended frame and the kept DTR1 answer are written and read on the
// user-interface thread only (the workers set the opcode through their dispatcher call).
extern std::atomic<std::uint8_t> g_sensorLastOpcode;
extern std::atomic<std::uint8_t> g_sensorDtr1Value;
extern std::atomic<int> g_sensorMode;

class CDALI_Sensor : public CPropertyPage {
    Q_OBJECT
public:
    enum class Operation { None, Read, Save, CalibrationRead, CalibrationWrite };

    explicit CDALI_Sensor(dali::InputPageTarget target, QWidget* parent = nullptr);
    ~CDALI_Sensor() override;

    void OnInitDialog() override;
    // Controls to values (true: messages for fields that do not parse, which keep their values)
    // or values to controls.
    bool UpdateData(bool saveAndValidate, bool quiet = false);

    void OnRead();                // 1000
    void OnSave();                // 1001
    void OnCalibrationQuery();    // 1063
    void OnCalibrationSetting();  // 1002
    void OnModeChange(bool quiet = false);  // selection change of 1003
    void OnPirLevelChange();      // selection change of 1011
    void OnCalibrationCheck();    // 1038
    void OnDeviceReply(ReplyRecord* reply);
    // The sheet has closed: a running operation is stopped (2 T).
    void Closing();

    bool Busy() const { return worker_.IsActive(); }
    Operation CurrentOperation() const { return operation_; }

    const dali::InputPageTarget target;
    dali::SensorValues values;

    QComboBox* modeCombo = nullptr;          // 1003
    QComboBox* reportCombo = nullptr;        // 1007
    QComboBox* addressCombo = nullptr;       // 1010
    QComboBox* pirCombo = nullptr;           // 1011
    QComboBox* level1Combo = nullptr;        // 1013
    QComboBox* level2Combo = nullptr;        // 1015
    QLineEdit* kEdit = nullptr;              // 1214
    QLineEdit* deviationEdit = nullptr;      // 1215
    QLineEdit* luxMinEdit = nullptr;         // 1216
    QLineEdit* luxMaxEdit = nullptr;         // 1217
    QLineEdit* triggerEdit = nullptr;        // 1218
    QLineEdit* timingEdit = nullptr;         // 1219
    QLineEdit* bEdit = nullptr;              // 1220
    QLineEdit* delay1Edit = nullptr;         // 1221
    QLineEdit* delay2Edit = nullptr;         // 1222
    QLabel* luxMinLabel = nullptr;           // 1223
    QLabel* luxMaxLabel = nullptr;           // 1224
    QCheckBox* calibrationCheck = nullptr;   // 1038
    QPushButton* readButton = nullptr;       // 1000
    QPushButton* saveButton = nullptr;       // 1001
    QPushButton* settingButton = nullptr;    // 1002
    QPushButton* queryButton = nullptr;      // 1063

private:
    void Start(Operation op, const QString& logText, dali::ForwardingWorker::Body body);
    void SetTexts();

    dali::ForwardingWorker worker_;
    Operation operation_ = Operation::None;
    std::vector<std::pair<QLabel*, const char*>> labels_;
};

// The four operations, each on the forwarding worker of the page.
void SensorReadThreadProc(dali::ForwardingRun& run, QPointer<CDALI_Sensor> page, std::uint8_t gear);
void SensorSaveThreadProc(dali::ForwardingRun& run, QPointer<CDALI_Sensor> page, std::uint8_t gear);
void SensorCalibrationReadThreadProc(dali::ForwardingRun& run, QPointer<CDALI_Sensor> page, std::uint8_t gear);
void SensorCalibrationWriteThreadProc(dali::ForwardingRun& run, QPointer<CDALI_Sensor> page, std::uint8_t gear);
