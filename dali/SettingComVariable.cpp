/*
 * Edits one gear variable row through working copies of its level and colour. OnInitDialog takes
 * the device address from the shell, fills both lists and calls LoadFromEntry, which copies the
 * entry in and runs both change handlers. The handlers keep the edits and MASK boxes in step with
 * the working copies. OnGetColourValue runs the TC or RGBW picker modally and refreshes the rows
 * from what it returns. accept writes the copies back, with every ticked box forced to its mask
 * value.
 */
#include "dali/SettingComVariable.h"

#include "dali/ColourDialogs.h"
#include "dali/DaliShell.h"
#include "link/core/Levels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace dali {

// Index n of the returned list is the value n itself, so a stored byte selects its entry by index.
// Rows 0..19 give 256 entries: 0 OFF, 1..254 with the percentage from g_arcLevelPercent, and 255
// MASK. Row 20 gives 16 fade times, row 21 gives 16 fade rates, and any other row gets an empty
// list, which leaves the combo with no selection.
QStringList VariableValueTexts(int row)
{
    QStringList texts;
    if (row >= 0 && row <= 19) {
        texts.reserve(256);
        texts << QStringLiteral("0 (OFF)");
        for (int n = 1; n <= 254; ++n)
            texts << QString::asprintf("%d (%.3f%%)", n, g_arcLevelPercent[static_cast<std::size_t>(n)]);
        texts << QStringLiteral("255 (MASK)");
    } else if (row == VARIABLE_ROW_FADE_TIME) {
        texts << QStringLiteral("0 (No fade)") << QStringLiteral("1 (0.7s)") << QStringLiteral("2 (1.0s)")
              << QStringLiteral("3 (1.4s)") << QStringLiteral("4 (2.0s)") << QStringLiteral("5 (2.8s)")
              << QStringLiteral("6 (4.0s)") << QStringLiteral("7 (5.7s)") << QStringLiteral("8 (8.0s)")
              << QStringLiteral("9 (11.3s)") << QStringLiteral("10 (16.0s)") << QStringLiteral("11 (22.6s)")
              << QStringLiteral("12 (32.0s)") << QStringLiteral("13 (45.3s)") << QStringLiteral("14 (64.0s)")
              << QStringLiteral("15 (90.5s)");
    } else if (row == VARIABLE_ROW_FADE_RATE) {
        // Entry 0 is only a placeholder; OnValueChange moves a choice of it to 1.
        texts << QStringLiteral("(None)") << QStringLiteral("1 (358steps/s)") << QStringLiteral("2 (253steps/s)")
              << QStringLiteral("3 (179steps/s)") << QStringLiteral("4 (127steps/s)")
              << QStringLiteral("5 (89.4steps/s)") << QStringLiteral("6 (63.3steps/s)")
              << QStringLiteral("7 (44.7steps/s)") << QStringLiteral("8 (31.6steps/s)")
              << QStringLiteral("9 (22.4steps/s)") << QStringLiteral("10 (15.8steps/s)")
              << QStringLiteral("11 (11.2steps/s)") << QStringLiteral("12 (7.9steps/s)")
              << QStringLiteral("13 (5.6steps/s)") << QStringLiteral("14 (4.0steps/s)")
              << QStringLiteral("15 (2.8steps/s)");
    }
    return texts;
}

// Example: mirek 250 gives "250(4000K)". 65535 stays "65535", which OnColourTypeChange reads as
// the mask value. 0 is left bare, so the division never runs with a zero divisor.
QString VariableTcText(std::uint32_t mirek)
{
    QString text = QString::number(mirek);
    if (text != QLatin1String("65535") && mirek != 0)
        text += QStringLiteral("(%1K)").arg(1000000u / mirek);
    return text;
}

}  // namespace dali


namespace {
// Object names of the five rows of MASK box, edit and label; position n in each array matches the
// Box enum.
constexpr int MASK_IDS[5] = {1456, 1458, 1460, 1462, 1475};
constexpr int EDIT_IDS[5] = {1415, 1417, 1419, 1461, 1472};
constexpr int LABEL_IDS[5] = {1467, 1468, 1469, 1473, 1236};
// These are the texts an edit shows for a masked channel and for a masked colour temperature.
// OnColourTypeChange and OnMaskClicked also compare against them to decide whether a box is
// ticked.
const QString MASK_TEXT = QStringLiteral("255");
const QString TC_MASK_TEXT = QStringLiteral("65535");
}  // namespace

// Builds the widgets only; the lists stay empty until OnInitDialog fills them. The edits are
// read-only, so the shown values change only through the MASK boxes and the colour pickers.
SettingComVariable::SettingComVariable(dali::GearVariableRow* entry, int row, QWidget* parent)
    : platform::Dialog(parent), entry_(entry), row_(row)
{
    setObjectName(QStringLiteral("settingComVariable"));
    auto* layout = new QGridLayout(this);
    valueLabel_ = new QLabel(tr("Value:"), this);
    valueLabel_->setObjectName(QStringLiteral("label1464"));
    valueList_ = new QComboBox(this);
    valueList_->setObjectName(QStringLiteral("list1463"));
    valueList_->setMaxVisibleItems(20);
    colourTypeLabel_ = new QLabel(tr("Colour type:"), this);
    colourTypeLabel_->setObjectName(QStringLiteral("label1466"));
    colourTypeList_ = new QComboBox(this);
    colourTypeList_->setObjectName(QStringLiteral("list1465"));
    getColour_ = new QPushButton(tr("Get Colour Value"), this);
    getColour_->setObjectName(QStringLiteral("button1471"));
    getColour_->setAutoDefault(false);
    layout->addWidget(valueLabel_, 0, 0);
    layout->addWidget(valueList_, 0, 1, 1, 2);
    layout->addWidget(colourTypeLabel_, 1, 0);
    layout->addWidget(colourTypeList_, 1, 1);
    layout->addWidget(getColour_, 1, 2);
    for (int n = 0; n < 5; ++n) {
        const auto i = static_cast<std::size_t>(n);
        labels_[i] = new QLabel(this);
        labels_[i]->setObjectName(QStringLiteral("label%1").arg(LABEL_IDS[n]));
        edits_[i] = new QLineEdit(this);
        edits_[i]->setObjectName(QStringLiteral("edit%1").arg(EDIT_IDS[n]));
        edits_[i]->setReadOnly(true);
        masks_[i] = new QCheckBox(QStringLiteral("MASK"), this);
        masks_[i]->setObjectName(QStringLiteral("box%1").arg(MASK_IDS[n]));
        layout->addWidget(labels_[i], 2 + n, 0);
        layout->addWidget(edits_[i], 2 + n, 1);
        layout->addWidget(masks_[i], 2 + n, 2);
        // Each box passes its own row index, so one handler serves all five.
        connect(masks_[i], &QCheckBox::clicked, this, [this, n] { OnMaskClicked(n); });
    }
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("button1"));
    ok_->setDefault(true);
    layout->addWidget(ok_, 7, 2);
    connect(ok_, &QPushButton::clicked, this, &SettingComVariable::accept);
    // activated fires only on a user choice, not on setCurrentIndex, so LoadFromEntry and
    // OnGetColourValue call the handlers themselves after changing a selection.
    connect(valueList_, &QComboBox::activated, this, [this] { OnValueChange(); });
    connect(colourTypeList_, &QComboBox::activated, this, [this] { OnColourTypeChange(); });
    connect(getColour_, &QPushButton::clicked, this, &SettingComVariable::OnGetColourValue);
}

bool SettingComVariable::OnInitDialog()
{
    // The bus, master, gear and controller id come from the device the shell shows, and are handed
    // on to the colour pickers.
    const dali::GearPageContext device = DaliShell().PropertiesDevice();
    bus_ = device.bus;
    master_ = device.master;
    gear_ = device.gear;
    ctrId_ = QString::fromStdString(device.ctrId);
    setWindowTitle(ctrId_ + tr(" setting variables"));
    // The lists are filled before LoadFromEntry, which selects by index and would otherwise find
    // no items.
    valueList_->addItems(dali::VariableValueTexts(row_));
    colourTypeList_->addItems({QStringLiteral("TC"), QStringLiteral("RGBWAF"), QStringLiteral("MASK")});
    LoadFromEntry();
    return true;
}

// Without an entry the working copies keep their member defaults, all MASK. The order matters:
// OnValueChange settles the level first, then OnColourTypeChange rebuilds the texts and mask
// states from the copies.
void SettingComVariable::LoadFromEntry()
{
    if (entry_) {
        level_ = entry_->level;
        colourType_ = entry_->colourType;
        mirek_ = entry_->mirek;
        red_ = entry_->red;
        green_ = entry_->green;
        blue_ = entry_->blue;
        white_ = entry_->white;
        control_ = entry_->rgbwafControl;
    }
    // A level past the list's end, such as 200 on the 16-entry fade-time row, leaves no selection,
    // which OnValueChange turns into 255.
    valueList_->setCurrentIndex(level_ < valueList_->count() ? level_ : -1);
    // Rows without colour are forced to ModeMask and the type list is hidden, so accept later
    // writes every channel as masked.
    if (!dali::VariableRowHasColour(row_)) {
        colourTypeList_->setCurrentIndex(ModeMask);
        colourTypeList_->hide();
        colourTypeLabel_->hide();
    } else if (colourType_ == dali::COLOUR_TYPE_TC) {
        colourTypeList_->setCurrentIndex(ModeTc);
    } else if (colourType_ == dali::COLOUR_TYPE_RGBWAF) {
        colourTypeList_->setCurrentIndex(ModeRgbwaf);
    } else {
        colourTypeList_->setCurrentIndex(ModeMask);
    }
    OnValueChange();
    OnColourTypeChange();
}

void SettingComVariable::OnValueChange()
{
    const int index = valueList_->currentIndex();
    if (index < 0) {
        level_ = 255;  // no entry matches: the level stays MASK
        return;
    }
    // Example: choosing "(None)" on the fade-rate row selects entry 1 instead and stores level 1.
    if (row_ == VARIABLE_ROW_FADE_RATE && index == 0) {
        valueList_->setCurrentIndex(1);  // a fade rate of 0 does not exist
        level_ = 1;
        return;
    }
    // The index is the value byte; on arc rows, index 255 is MASK.
    level_ = static_cast<std::uint8_t>(index);
}

// Maps the type list's index onto the enum; no selection or any unknown index counts as ModeMask.
SettingComVariable::ColourMode SettingComVariable::Mode() const
{
    switch (colourTypeList_->currentIndex()) {
    case ModeTc: return ModeTc;
    case ModeRgbwaf: return ModeRgbwaf;
    default: return ModeMask;
    }
}

// Hides the button and all five rows first, then shows only what the chosen mode uses. It
// recomputes texts_ and the mask states from the working copies, so a box ticked by hand is reset
// to match the values. In ModeMask nothing is shown again, yet all five boxes are ticked, so
// accept writes MASK.
void SettingComVariable::OnColourTypeChange()
{
    getColour_->hide();
    for (std::size_t n = 0; n < 5; ++n) {
        masks_[n]->hide();
        labels_[n]->hide();
        edits_[n]->hide();
    }
    switch (Mode()) {
    case ModeTc: {
        colourType_ = dali::COLOUR_TYPE_TC;
        getColour_->show();
        masks_[BoxFirst]->show();
        labels_[BoxFirst]->setText(tr("TC Value:"));
        labels_[BoxFirst]->show();
        edits_[BoxFirst]->show();
        texts_[BoxFirst] = dali::VariableTcText(mirek_);
        // The box is ticked when the colour temperature is 65535, the mask value of mirek.
        masks_[BoxFirst]->setChecked(texts_[BoxFirst] == TC_MASK_TEXT);
        break;
    }
    case ModeRgbwaf: {
        colourType_ = dali::COLOUR_TYPE_RGBWAF;
        getColour_->show();
        const QString captions[5] = {tr("Red Value:"), tr("Green Value:"), tr("Blue Value:"), tr("White Value:"),
                                     tr("Control type:")};
        for (std::size_t n = 0; n < 5; ++n) {
            labels_[n]->setText(captions[n]);
            labels_[n]->show();
            edits_[n]->show();
            masks_[n]->show();
            // A channel whose value is 255 starts with its MASK box ticked.
            texts_[n] = QString::number(WorkingValue(static_cast<int>(n)));
            masks_[n]->setChecked(texts_[n] == MASK_TEXT);
        }
        break;
    }
    case ModeMask:
        colourType_ = dali::COLOUR_TYPE_NONE;
        for (std::size_t n = 0; n < 5; ++n) {
            texts_[n] = MASK_TEXT;
            masks_[n]->setChecked(true);
        }
        break;
    }
    ShowTexts();
}

// Example: box 0 reads mirek_ in TC mode and red_ in RGBWAF mode; box 4, or any index past the
// white box, gives the control byte.
int SettingComVariable::WorkingValue(int box) const
{
    switch (box) {
    case BoxFirst: return Mode() == ModeTc ? static_cast<int>(mirek_) : red_;
    case BoxGreen: return green_;
    case BoxBlue: return blue_;
    case BoxWhite: return white_;
    default: return control_;
    }
}

// Ticking a box shows the mask text; unticking shows the working value again. Example: with red_
// at 255, unticking shows "255", which equals the mask text, so the box is ticked again. Such a
// channel can only be unmasked by picking a colour first.
void SettingComVariable::OnMaskClicked(int box)
{
    if (box < 0 || box >= 5)
        return;
    const auto i = static_cast<std::size_t>(box);
    const bool tcBox = box == BoxFirst && Mode() == ModeTc;
    const QString& maskText = tcBox ? TC_MASK_TEXT : MASK_TEXT;
    if (masks_[i]->isChecked()) {
        texts_[i] = maskText;
    } else {
        texts_[i] = QString::number(WorkingValue(box));
        if (texts_[i] == maskText)
            masks_[i]->setChecked(true);  // the value itself is MASK
    }
    ShowTexts();
}

void SettingComVariable::ShowTexts()
{
    for (std::size_t n = 0; n < 5; ++n)
        edits_[n]->setText(texts_[n]);
}

// Opens the picker for the current mode with the device address and the working copies. It takes
// back what the picker returns, then reruns OnColourTypeChange to refresh the texts and masks.
void SettingComVariable::OnGetColourValue()
{
    dali::ColourDialogBlock block;
    block.bus = bus_;
    block.master = master_;
    block.gear = gear_;
    block.resourceName = ctrId_;
    switch (Mode()) {
    case ModeTc: {
        block.callerId = TC_CALLER_GEAR_VARIABLE;
        // No selection (-1) is handed over as 255.
        block.level = static_cast<std::uint8_t>(valueList_->currentIndex() & 0xFF);
        block.mirek = mirek_;
        // However the dialog ended: Esc leaves the block as it was handed over.
        dali::RunTcDialog(block, this);
        // The returned level is selected only if it lies within the list, as in LoadFromEntry.
        valueList_->setCurrentIndex(block.level < valueList_->count() ? block.level : -1);
        level_ = block.level;
        mirek_ = block.mirek;
        break;
    }
    case ModeRgbwaf: {
        block.callerId = RGBW_CALLER_GEAR_VARIABLE;
        // The working copies are arc levels with 255 as MASK; the picker gets linear values, and
        // 255 is handed over as 254 before conversion.
        auto linear = [](std::uint8_t arc) { return ArcLevelToLinear(arc == 255 ? 254 : arc); };
        block.red = linear(red_);
        block.green = linear(green_);
        block.blue = linear(blue_);
        block.white = linear(white_);
        block.control = control_;
        // Only the close box writes arc levels back; after Enter or Esc the block still holds
        // the linear values handed over, which are not arc levels.
        if (dali::RunRgbwDialog(block, dali::ChannelColour(block), this)) {
            red_ = block.red;
            green_ = block.green;
            blue_ = block.blue;
            white_ = block.white;
            control_ = block.control;
        }
        break;
    }
    case ModeMask:
        // The button is hidden in this mode; returning leaves the texts and masks untouched.
        return;
    }
    OnColourTypeChange();
}

// A ticked box writes its channel as 255, and a ticked first box writes mirek as 0xFFFF, whatever
// the working copies hold. The first box masks both mirek and red, in either colour mode. Without
// an entry the dialog still closes Accepted and writes nothing.
void SettingComVariable::accept()
{
    if (entry_) {
        const bool firstMasked = masks_[BoxFirst]->isChecked();
        entry_->level = level_;
        entry_->colourType = colourType_;
        entry_->mirek = firstMasked ? 0xFFFFu : mirek_;
        entry_->red = firstMasked ? 255 : red_;
        entry_->green = masks_[BoxGreen]->isChecked() ? 255 : green_;
        entry_->blue = masks_[BoxBlue]->isChecked() ? 255 : blue_;
        entry_->white = masks_[BoxWhite]->isChecked() ? 255 : white_;
        entry_->rgbwafControl = masks_[BoxControl]->isChecked() ? 255 : control_;
    }
    QDialog::accept();
}
