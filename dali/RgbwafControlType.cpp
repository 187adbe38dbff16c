/*
 * Edits an RGBWAF control byte. The constructor spreads the byte over six channel boxes (bits
 * 0..5) and the type list (bits 6..7), accept packs them back through RgbwafControlByte, and
 * RunRgbwafControlType runs the dialog on a caller's byte.
 */
#include "dali/RgbwafControlType.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace dali {

// Bit n is set for each linked channel n, and the type's low two bits go to bits 6..7: channels 0
// and 2 with type 2 give 5 + 128 = 133, and type 5 counts as 1.
std::uint8_t RgbwafControlByte(const std::array<bool, 6>& linked, int controlType)
{
    unsigned byte = 0;
    for (unsigned n = 0; n < linked.size(); ++n)
        if (linked[n])
            byte |= 1u << n;
    return static_cast<std::uint8_t>(byte | (static_cast<unsigned>(controlType & 3) << 6));
}

}  // namespace dali

CRGBWAF_ControlType::CRGBWAF_ControlType(std::uint8_t* control, QWidget* parent) : platform::Dialog(parent), control_(control)
{
    setObjectName(QStringLiteral("rgbwafControlType"));
    setWindowTitle(QStringLiteral("Setting rgbwaf control type"));
    auto* layout = new QGridLayout(this);
    linkedText_ = new QLabel(tr("Select as linked"), this);
    linkedText_->setObjectName(QStringLiteral("text1485"));
    layout->addWidget(linkedText_, 0, 0, 1, 2);
    const QString texts[6] = {tr("Output channel 0 /Red"),   tr("Output channel 1 /Green"),
                              tr("Output channel 2 /Blue"),  tr("Output channel 3 /White"),
                              tr("Output channel 4 /Amber"), tr("Output channel 5 /Freecolour")};
    static constexpr int IDS[6] = {1456, 1458, 1460, 1462, 1483, 1484};
    for (int n = 0; n < 6; ++n) {
        auto* box = new QCheckBox(texts[n], this);
        box->setObjectName(QStringLiteral("box%1").arg(IDS[n]));
        layout->addWidget(box, 1 + n, 0, 1, 2);
        boxes_[static_cast<std::size_t>(n)] = box;
    }
    typeLabel_ = new QLabel(tr("Control type:"), this);
    typeLabel_->setObjectName(QStringLiteral("label1482"));
    typeList_ = new QComboBox(this);
    typeList_->setObjectName(QStringLiteral("list1481"));
    typeList_->addItems({tr("ChannelControl"), tr("ColourControl"), tr("NormalisedControl"), tr("(Reserved)")});
    layout->addWidget(typeLabel_, 7, 0);
    layout->addWidget(typeList_, 7, 1);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("button1"));
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &CRGBWAF_ControlType::accept);
    layout->addWidget(ok_, 8, 1, Qt::AlignRight);

    // Without a byte the boxes start clear and the list starts on its first entry.
    const unsigned byte = control_ ? *control_ : 0;
    for (unsigned n = 0; n < 6; ++n)
        boxes_[n]->setChecked((byte >> n) & 1u);
    typeList_->setCurrentIndex(static_cast<int>((byte >> 6) & 3u));
}

// Writes the byte only when one was given, then ends with Accepted; the close box and Esc do not
// pass through here, so the byte stays as it was.
void CRGBWAF_ControlType::accept()
{
    if (control_) {
        std::array<bool, 6> linked{};
        for (std::size_t n = 0; n < linked.size(); ++n)
            linked[n] = boxes_[n]->isChecked();
        *control_ = dali::RgbwafControlByte(linked, typeList_->currentIndex());
    }
    QDialog::accept();
}

// The dialog lives on the stack and writes straight into control, so the byte changes only when
// this returns true.
bool RunRgbwafControlType(std::uint8_t& control, QWidget* parent)
{
    CRGBWAF_ControlType dialog(&control, parent);
    return dialog.exec() == QDialog::Accepted;
}
