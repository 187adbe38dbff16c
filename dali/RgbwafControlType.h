#pragma once
// CRGBWAF_ControlType: the RGBWAF control type dialog (template 1476). Six boxes for the
// linked output channels (bits 0..5 of the control byte) and the control type list (bits 6..7).
// OK writes the byte and ends the dialog with Accepted; the close box and Esc leave it as it was.
#include "platform/ModalDialogs.h"

#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace dali {
// The byte from the six linked channels (bit n for channel n) and the control type 0..3.
std::uint8_t RgbwafControlByte(const std::array<bool, 6>& linked, int controlType);
}  // namespace dali

class CRGBWAF_ControlType : public platform::Dialog {
    Q_OBJECT
public:
    CRGBWAF_ControlType(std::uint8_t* control, QWidget* parent = nullptr);

    QCheckBox* ChannelBox(int channel) const { return boxes_.at(static_cast<std::size_t>(channel)); }
    QComboBox* TypeList() const { return typeList_; }
    QPushButton* OkButton() const { return ok_; }

    void accept() override;  // OK

private:
    std::uint8_t* control_;
    std::array<QCheckBox*, 6> boxes_{};
    QLabel* linkedText_ = nullptr;
    QLabel* typeLabel_ = nullptr;
    QComboBox* typeList_ = nullptr;
    QPushButton* ok_ = nullptr;
};

// Runs the dialog modally on the byte: true when OK ended it (the byte then changed).
bool RunRgbwafControlType(std::uint8_t& control, QWidget* parent = nullptr);
