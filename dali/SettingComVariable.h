#pragma once
// SettingComVariable: the gear variable dialog (template 1454). Edits one row of the gear
// variables page: the level (or the fade time of row 20, the fade rate of row 21) and, for
// rows 0..17, a DT8 colour: a colour temperature, an RGBWAF colour with its control byte, or
// MASK. The colour values change only through "Get Colour Value" (the colour-temperature or
// the RGBW dialog, run modally as pickers) and the MASK boxes. The entry is written only by
// OK, which alone ends the dialog with Accepted.
#include "dali/DaliConventions.h"

#include "platform/ModalDialogs.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

inline constexpr int VARIABLE_ROW_FADE_TIME = 20;
inline constexpr int VARIABLE_ROW_FADE_RATE = 21;

namespace dali {
// The value list of a row: arc levels for rows 0..19, fade times for 20, fade rates for 21,
// nothing for any other row.
QStringList VariableValueTexts(int row);
// Rows 0..17 carry a colour.
constexpr bool VariableRowHasColour(int row) { return row >= 0 && row <= 17; }
// The text of edit 1415 in TC mode: "%d" of mirek, "(%dK)" appended unless it is 65535 or 0.
QString VariableTcText(std::uint32_t mirek);
}  // namespace dali

class SettingComVariable : public platform::Dialog {
    Q_OBJECT
public:
    enum ColourMode { ModeTc = 0, ModeRgbwaf = 1, ModeMask = 2 };
    // The MASK boxes in order: 1456 (colour temperature or red), 1458, 1460, 1462, 1475.
    enum Box { BoxFirst = 0, BoxGreen, BoxBlue, BoxWhite, BoxControl };

    SettingComVariable(dali::GearVariableRow* entry, int row, QWidget* parent = nullptr);

    // The handlers (reached by the tests too).
    void LoadFromEntry();
    void OnValueChange();        // the value list's selection
    void OnColourTypeChange();   // the colour type list's selection
    void OnMaskClicked(int box);
    void OnGetColourValue();
    void accept() override;      // OK

    QComboBox* ValueList() const { return valueList_; }
    QComboBox* ColourTypeList() const { return colourTypeList_; }
    QLabel* ColourTypeLabel() const { return colourTypeLabel_; }
    QPushButton* GetColourButton() const { return getColour_; }
    QPushButton* OkButton() const { return ok_; }
    QCheckBox* MaskBox(int box) const { return masks_.at(static_cast<std::size_t>(box)); }
    QLineEdit* ValueEdit(int box) const { return edits_.at(static_cast<std::size_t>(box)); }
    QLabel* ValueLabel(int box) const { return labels_.at(static_cast<std::size_t>(box)); }

    // The working copies.
    std::uint8_t Level() const { return level_; }
    std::uint8_t ColourType() const { return colourType_; }
    std::uint32_t Mirek() const { return mirek_; }
    std::array<std::uint8_t, 5> Channels() const { return {red_, green_, blue_, white_, control_}; }

private:
    bool OnInitDialog() override;
    void ShowTexts();
    ColourMode Mode() const;
    int WorkingValue(int box) const;

    dali::GearVariableRow* entry_;
    int row_;
    std::uint8_t bus_ = 0, master_ = 0, gear_ = 255;
    QString ctrId_;
    std::uint8_t level_ = 255;
    std::uint8_t colourType_ = 255;
    std::uint32_t mirek_ = 0xFFFF;
    std::uint8_t red_ = 255, green_ = 255, blue_ = 255, white_ = 255, control_ = 255;
    std::array<QString, 5> texts_;

    QLabel* valueLabel_ = nullptr;
    QComboBox* valueList_ = nullptr;
    QLabel* colourTypeLabel_ = nullptr;
    QComboBox* colourTypeList_ = nullptr;
    QPushButton* getColour_ = nullptr;
    std::array<QLabel*, 5> labels_{};
    std::array<QLineEdit*, 5> edits_{};
    std::array<QCheckBox*, 5> masks_{};
    QPushButton* ok_ = nullptr;
};
