#pragma once
// CDALIKey: the "Parameters" page (495) of the resource settings sheet for one key of a DALI
// key device (types 0xE0 and 0xE4): its target, on value, short- and long-press actions,
// report switch and, for 0xE4 keys, the coolest and warmest colour temperature. Every value
// travels in forwarded DALI frames through the key's controller (ForwardingWorker).
#include "common/controls/PropertySheet.h"
#include "dali/ForwardingWorker.h"
#include "link/core/Records.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The colour-temperature bytes of a read, from the worker's steps to the reply handler.
extern std::atomic<std::uint8_t> g_keyTcWarmest;  // 0 while the coolest is read, 1 the warmest
extern std::atomic<std::uint8_t> g_keyTcHigh;     // the DTR2 answer (255 before each read)
extern std::atomic<std::uint8_t> g_keyTcLow;      // the DTR1 answer (255 before each read)

namespace dali {
inline constexpr std::uint8_t KEY_TC_DEVICE_TYPE = 0xE4;
enum KeyTargetType { KEY_TARGET_ADDRESS = 0, KEY_TARGET_GROUP, KEY_TARGET_SCENE, KEY_TARGET_BROADCAST, KEY_TARGET_MASK };
// The InputTargetCode a target type and number index stand for (253 for Mask or no type; a
// number without selection gives 255).
std::uint8_t KeyTargetCode(int typeIndex, int numberIndex);
// The 117 on values: "OFF", "ON 1%" .. "ON 100%", "Goto Scene 0" .. "Goto Scene 15".
QStringList KeyOnValueItems();
QStringList KeyShortPressItems(bool scene, bool tcKey);
QStringList KeyLongPressItems(bool scene);
} // namespace dali

class CDALIKey : public CPropertyPage {
    Q_OBJECT
public:
    explicit CDALIKey(dali::InputPageTarget target, QWidget* parent = nullptr);
    ~CDALIKey() override;

    QComboBox* keyNumberCombo = nullptr;     // 1004
    QComboBox* targetTypeCombo = nullptr;    // 1003
    QComboBox* targetNumberCombo = nullptr;  // 1006
    QComboBox* shortPressCombo = nullptr;    // 1008
    QComboBox* longPressCombo = nullptr;     // 1009
    QComboBox* onValueCombo = nullptr;       // 1010
    QComboBox* reportCombo = nullptr;        // 1011
    QLabel* targetLabel = nullptr;           // 1213
    QLineEdit* coolestEdit = nullptr;        // 1393
    QLineEdit* warmestEdit = nullptr;        // 1395
    QPushButton* coolestButton = nullptr;    // 1392
    QPushButton* warmestButton = nullptr;    // 1396
    QPushButton* readButton = nullptr;       // 1000
    QPushButton* saveButton = nullptr;       // 1001

    std::uint8_t bus = 0, master = 0, address = 0, keyNumber = 0;
    std::uint32_t tcCoolest = 142;
    std::uint32_t tcWarmest = 500;

    void OnInitDialog() override;
    void OnTargetTypeChanged();
    void OnOnValueChanged();
    void OnShortPressChanged();
    void OnLongPressChanged();
    void OnRead();
    void OnSave();
    void OnEditCoolest();
    void OnEditWarmest();
    void OnDeviceReply(ReplyRecord* reply);
    // The sheet has closed: a running read or save ends (2 T).
    void StopWorker();
    bool Working() const { return worker_.IsActive(); }
    // The key is of device type 0xE4 (the device tree's selected slave).
    bool IsTcKey() const;

    // Runs the Kelvin/mirek converter modally on g_dialogValue (tests replace it).
    static std::function<void(QWidget* parent)> runConverter;

private:
    void ShowMembers();
    void FillShortPress(bool scene);
    void FillLongPress(bool scene);
    void EditTc(std::uint32_t& value);

    dali::InputPageTarget target_;
    dali::ForwardingWorker worker_;
    QList<QWidget*> tcControls_;
};

namespace dali {
// The read and the save of a key page, as its worker runs them.
void KeyReadThreadProc(ForwardingRun& run, std::uint8_t address, std::uint8_t keyNumber);
} // namespace dali
