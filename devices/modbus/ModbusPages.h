#pragma once
// The RS485 pages of the resource sheet: CModbusBaudrate (page 592, "Baudrate") reads and saves
// the port's serial settings; CModbusMasterCode (page 591, "Code List") keeps the master port's
// code list and downloads it.
#include "common/controls/PropertySheet.h"
#include "devices/ResourcePageTarget.h"
#include "devices/modbus/ModbusLogic.h"
#include "link/core/Records.h"
#include "platform/WindowWorker.h"

#include <QPointer>

#include <atomic>

class CColumnFields;
class CMyComboBox;
class CXListctrl;
class QComboBox;
class QLineEdit;
class QPushButton;

class CModbusBaudrate : public CPropertyPage {
    Q_OBJECT
public:
    explicit CModbusBaudrate(ResourcePageTarget target, QWidget* parent = nullptr);

    QComboBox* baudCombo = nullptr;     // 1373
    QComboBox* dataBitCombo = nullptr;  // 1374
    QComboBox* parityCombo = nullptr;   // 1375
    QComboBox* stopBitCombo = nullptr;  // 1376
    QPushButton* readButton = nullptr;  // 1003
    QPushButton* saveButton = nullptr;  // 1002

    void OnInitDialog() override;
    void OnRead();
    void OnSave();
    void OnDeviceReply(ReplyRecord* reply);
    void OnDeviceTimeout();

    const ResourcePageTarget target;
};

class CModbusMasterCode : public CPropertyPage {
    Q_OBJECT
public:
    enum { COL_NUMBER = 0, COL_DATA, COL_NEXT, COL_MODE, COL_STATUS, COL_REMARK, COL_MODENUM };

    explicit CModbusMasterCode(ResourcePageTarget target, QWidget* parent = nullptr);
    ~CModbusMasterCode() override;

    QLineEdit* numberEdit = nullptr;  // 1010
    QLineEdit* dataEdit = nullptr;    // 1009
    QLineEdit* nextEdit = nullptr;    // 1011
    QComboBox* modeCombo = nullptr;   // 1005
    QLineEdit* remarkEdit = nullptr;  // 1012
    CXListctrl* list = nullptr;       // 1004
    CColumnFields* fields = nullptr;  // the five fields above, over the columns they fill
    QPushButton* addButton = nullptr;     // 1000
    QPushButton* deleteButton = nullptr;  // 1001
    QPushButton* editButton = nullptr;    // 1003
    QPushButton* sendButton = nullptr;    // 1002

    void OnInitDialog() override;
    void FillCodeList();
    void OnListClick();
    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnSend();
    void OnDeviceReply(ReplyRecord* reply);
    void OnDeviceTimeout();
    void StopSendThread();
    bool Sending() const { return sendWorker_.IsActive(); }

    const ResourcePageTarget target;
    // The list row of the frame in flight, 255 for the delete-all frame.
    std::atomic<int> codeRow{modbus::DELETE_ALL_ROW};

private:
    void Store(bool editing);
    modbus::CodeEntry Fields() const;
    platform::WindowWorker sendWorker_;
};

// The download: delete all, then every row in list order until one is not accepted.
void ModbusCodeSendThreadProc(platform::WindowWorker::Run& run, QPointer<CModbusMasterCode> page);
