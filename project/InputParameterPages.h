#pragma once
// The two input parameter pages of the resource settings sheet: CPropertyPageGenele (107) for
// the analogue and digital inputs ("AI_0-10V", "AI_4-20MA", "DI_AI_0-10V") and
// CPropertyPageVolage (1487) for the voltage inputs ("DI_VOLTAGE"). Both read (0x3B) and write
// (0x39) the controller's parameter record of one input resource, one request per press.
#include "common/controls/PropertySheet.h"
#include "link/core/Records.h"
#include "project/ResourcePages.h"

#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

class CPropertiesWnd;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QGroupBox;

// The 9-byte record of commands 0x39 and 0x3B.
struct InputParameterRecord {
    std::uint8_t address = 255;
    std::uint8_t resource = 0;
    std::uint8_t flags = 0;         // bit 7 mode, bit 6 default function, bit 0 list 1007
    std::uint8_t reportTime = 0;
    std::uint16_t deviation = 0;
    std::uint8_t shortAction = 0;   // list 1012
    std::uint8_t longAction = 0;    // list 1013

    std::array<std::uint8_t, 9> Bytes() const;
    // From a 0x3B reply: 'Y' and the record at data[1..9] (data[4], the report time's high
    // byte, is not read). Nothing for a refusal or a reply shorter than ten bytes.
    static std::optional<InputParameterRecord> FromReadReply(const std::uint8_t* data, std::size_t length);
};
std::uint8_t InputParameterFlags(bool mode, bool defaultFunction, int report);

// The kind of page 107 (voltage false) or 1487 (voltage true) for the sheet's registry.
ResourcePageKind InputParameterPageKind(bool voltage);

class CInputParameterPage : public CPropertyPage {
    Q_OBJECT
public:
    CInputParameterPage(CPropertiesWnd* pane, bool voltage);

    void OnInitDialog() override;
    void OnDeviceReply(ReplyRecord* reply);

    // The buttons and the clicks that refresh the enabling.
    void OnRead();
    void OnSave();
    // Refreshes the enabling; the mode bit.
    int UpdateEnabling();

    int PurposeId() const;
    bool IsVoltagePage() const { return voltage_; }

    // Members, as the controls exchange them.
    int deviation = 25;
    std::uint8_t bus = 0, master = 0, address = 0, resource = 0;
    QString resourceType;
    int maxValue = 0;
    QString unitText;
    std::uint8_t reportTime = 0;

    QRadioButton* radioDi = nullptr;     // 1006
    QRadioButton* radioAi = nullptr;     // 1008
    QComboBox* reportCombo = nullptr;    // 1007
    QComboBox* shortActionCombo = nullptr;  // 1012
    QComboBox* longActionCombo = nullptr;   // 1013
    QLineEdit* deviationEdit = nullptr;  // 1011
    QLineEdit* reportTimeEdit = nullptr; // 1014
    QLineEdit* maxValueEdit = nullptr;   // 1009 (hidden)
    QLineEdit* unitEdit = nullptr;       // 1010 (hidden)
    QCheckBox* defaultBox = nullptr;     // 1394
    QPushButton* readButton = nullptr;   // 1000
    QPushButton* saveButton = nullptr;   // 1001

private:
    QLabel* Label(int id) const;
    void MembersToControls();
    // The framework's exchange from the controls; a field that fails keeps its member.
    void ControlsToMembers();
    void Send(std::uint8_t command, std::vector<std::uint8_t> data, const QString& logTail);
    void ApplyDefaultRule();

    QPointer<CPropertiesWnd> pane_;
    bool voltage_;
    std::uint32_t pendingDestination_ = 0;
    QGroupBox* settingGroup_ = nullptr;
    QGroupBox* valueGroup_ = nullptr;
};

class CPropertyPageGenele : public CInputParameterPage {
    Q_OBJECT
public:
    explicit CPropertyPageGenele(CPropertiesWnd* pane) : CInputParameterPage(pane, false) {}
};

class CPropertyPageVolage : public CInputParameterPage {
    Q_OBJECT
public:
    explicit CPropertyPageVolage(CPropertiesWnd* pane) : CInputParameterPage(pane, true) {}
};
