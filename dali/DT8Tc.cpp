/*
 * Runs the DT8 colour-temperature dialog. The constructor reads its start values from
 * g_tcDialogParams and the resource's Coolest/Warmest limits, then builds two inverted vertical
 * sliders and eleven Kelvin preset buttons. Slider positions map to mirek by reflection across the
 * limits: mirek = warmest + coolest - position. While dragging, only the text box changes. On
 * release, a step or a preset, a panel-opened dialog sends a DT8 colour-temperature write, and
 * only after the send succeeds does it store the mirek in the device model. Brightness changes go
 * to onBrightnessMoved, and HandBack writes the mirek and the level's arc value into the block.
 */
#include "dali/DT8Tc.h"

#include "common/AppSettings.h"
#include "common/ChineseTwin.h"
#include "common/db/QueryHelpers.h"
#include "dali/ColourDialogs.h"
#include "dali/DaliConventions.h"
#include "dali/DaliShell.h"
#include "link/DeviceLink.h"
#include "link/Purposes.h"
#include "link/core/Address.h"
#include "link/core/Commands.h"
#include "link/core/Levels.h"
#include "link/model/DeviceModel.h"
#include "platform/FontScale.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <algorithm>

TcDialogParams g_tcDialogParams;

namespace {

// Template 1400 is laid out in dialog units of its 8-point font.

std::uint32_t ParseLimit(const QString& text, std::uint32_t fallback)
{
    // Blank text, or text that is not an unsigned number, gives the fallback. So an empty Coolest
    // field becomes 142.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return fallback;
    bool ok = false;
    const qulonglong v = t.toULongLong(&ok);
    return ok ? static_cast<std::uint32_t>(v) : fallback;
}

QString ColourCss(std::uint32_t bgr)
{
    // The colour holds red in the low byte, green in the next and blue in bits 16..23. For
    // example, 0x0080FF gives rgb(255,128,0).
    const int r = static_cast<int>(bgr & 0xFF), g = static_cast<int>((bgr >> 8) & 0xFF),
              b = static_cast<int>((bgr >> 16) & 0xFF);
    return QStringLiteral("QPushButton { background-color: rgb(%1,%2,%3); color: black; }").arg(r).arg(g).arg(b);
}

}  // namespace

namespace dali {

TcLimits OrderedTcLimits(std::uint32_t coolest, std::uint32_t warmest)
{
    // Ordering lets a row with the two fields swapped still give coolest <= warmest. For example,
    // (500, 142) gives {142, 500}.
    return {std::min(coolest, warmest), std::max(coolest, warmest)};
}

TcLimits ReadTcLimits(std::uint8_t bus, std::uint8_t master, std::uint8_t gear, std::uint8_t resource)
{
    // The row is found by the controller id built from bus, master and gear, plus the resource
    // number. Each field falls back on its own, so one empty field still uses the other's stored
    // value.
    const QString table = projectdb::GetResourceVarTableName(QStringLiteral("AO_DALI_GROUP"));
    const QString id = projectdb::MakeCtrId(bus, master, gear);
    const std::uint32_t coolest =
        ParseLimit(projectdb::ReadResourceField(table, id, resource, QStringLiteral("Coolest")), 142);
    const std::uint32_t warmest =
        ParseLimit(projectdb::ReadResourceField(table, id, resource, QStringLiteral("Warmest")), 500);
    return OrderedTcLimits(coolest, warmest);
}

std::uint32_t InitialTcMirek(std::uint32_t mirek, const TcLimits& limits)
{
    // The replacement is half the span, not its middle. With 142..500, an out-of-range 0 becomes
    // 358 / 2 = 179, which is inside. With 300..400 it becomes 50 and the clamp lifts it to 300.
    if (mirek > limits.warmest || mirek < limits.coolest)
        mirek = (limits.warmest - limits.coolest) / 2;
    return std::clamp(mirek, limits.coolest, limits.warmest);
}

std::uint32_t PresetTcMirek(std::uint32_t kelvin, const TcLimits& limits)
{
    // Integer division. For example, 2700 K gives 1000000 / 2700 = 370, and 8000 K gives 125,
    // which is raised to the coolest limit of 142. A 0 K preset becomes 0 and then the coolest
    // limit.
    std::uint32_t m = kelvin == 0 ? 0 : 1000000 / kelvin;
    if (m < limits.coolest)
        m = limits.coolest;
    else if (m > limits.warmest)
        m = limits.warmest;
    return m;
}

QString TcText(std::uint32_t mirek)
{
    return QStringLiteral("%1(%2K)").arg(mirek).arg(MirekToKelvin(mirek));
}

QString TcLevelText(std::uint8_t percent)
{
    // Caps the percent at 100, the highest position the brightness slider gives, before it indexes
    // the arc-level table.
    const std::uint8_t p = std::min<std::uint8_t>(percent, 100);
    return QStringLiteral("%1(%2%)").arg(g_percentToArc[p]).arg(p);
}

}  // namespace dali

CDT8Tc::CDT8Tc(QWidget* parent) : PanelDialog(parent)
{
    const platform::DialogUnits u = platform::DialogUnitsOf(font());
    setWindowTitle(ui::ChineseTwin("DT8 colour temperature control", "DT8色温控制"));
    setFixedSize(u.X(164), u.Y(192));

    // The parameter block.
    const TcDialogParams& p = g_tcDialogParams;
    bus_ = p.bus;
    master_ = p.master;
    gear_ = p.gear;
    resource_ = p.resource;
    resourceName_ = p.resourceName;
    resourceType_ = p.resourceType;
    callerId_ = p.callerId;
    // An arc level of 255 is capped to 254 before it is converted to a percent.
    percent_ = ArcLevelToPercent(std::min<std::uint8_t>(p.arcLevel, 254));
    // The limits must be read before the mirek, because InitialTcMirek clamps into them.
    limits_ = dali::ReadTcLimits(bus_, master_, gear_, resource_);
    mirek_ = dali::InitialTcMirek(p.mirek, limits_);

    tcEdit_ = new QLineEdit(this);
    tcEdit_->setObjectName(QStringLiteral("edit1402"));
    tcEdit_->setGeometry(u.Rect(59, 4, 48, 12));
    levelEdit_ = new QLineEdit(this);
    levelEdit_->setObjectName(QStringLiteral("edit1404"));
    levelEdit_->setGeometry(u.Rect(113, 4, 44, 12));
    for (QLineEdit* e : {tcEdit_, levelEdit_}) {
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignCenter);
    }

    // Both sliders show their lowest position at the top: the warmest colour and 100 %.
    tcSlider_ = new QSlider(Qt::Vertical, this);
    tcSlider_->setObjectName(QStringLiteral("slider1401"));
    tcSlider_->setGeometry(u.Rect(71, 19, 18, 155));
    levelSlider_ = new QSlider(Qt::Vertical, this);
    levelSlider_->setObjectName(QStringLiteral("slider1403"));
    levelSlider_->setGeometry(u.Rect(126, 19, 18, 155));
    for (QSlider* s : {tcSlider_, levelSlider_}) {
        s->setInvertedAppearance(true);
        s->setInvertedControls(true);
        s->setFocusPolicy(Qt::NoFocus);
    }
    tcSlider_->setRange(static_cast<int>(limits_.coolest), static_cast<int>(limits_.warmest));
    // The slider is set to the reflected position. For example, mirek 179 with limits 142..500
    // sits at position 463.
    tcSlider_->setValue(static_cast<int>(limits_.warmest + limits_.coolest - mirek_));
    levelSlider_->setRange(0, 100);
    // Percent 100 is position 0, which shows at the top.
    levelSlider_->setValue(100 - percent_);
    // The mirek is read back from the slider, so the stored value is always the one the slider
    // shows.
    mirek_ = limits_.warmest + limits_.coolest - static_cast<std::uint32_t>(tcSlider_->value());

    auto* tcLabel = new QLabel(ui::ChineseTwin("Tc", "色温"), this);
    tcLabel->setObjectName(QStringLiteral("label1406"));
    tcLabel->setAlignment(Qt::AlignCenter);
    tcLabel->setGeometry(u.Rect(59, 178, 40, 8));
    auto* levelLabel = new QLabel(ui::ChineseTwin("Brightness", "亮度"), this);
    levelLabel->setObjectName(QStringLiteral("label1405"));
    levelLabel->setAlignment(Qt::AlignCenter);
    levelLabel->setGeometry(u.Rect(114, 177, 44, 8));

    for (int i = 0; i < 11; ++i) {
        auto* b = new QPushButton(QStringLiteral("%1K").arg(g_kelvinPresets[static_cast<std::size_t>(i)]), this);
        // The buttons are named button60501 to button60511, in the order of the presets.
        b->setObjectName(QStringLiteral("button%1").arg(IDC_TC_PRESET_FIRST + i));
        b->setGeometry(platform::ScaledRect(QRect(20, 18 + 27 * i, 35, 17), font()));
        b->setStyleSheet(ColourCss(g_kelvinPresetColours[static_cast<std::size_t>(i)]));
        b->setAutoDefault(false);
        // Each button captures its own index, so a click runs OnPreset with that preset.
        connect(b, &QPushButton::clicked, this, [this, i] { OnPreset(i); });
        presets_[static_cast<std::size_t>(i)] = b;
    }

    // Dragging is "moving"; the release (or a step by keyboard or page click) is "moved".
    connect(tcSlider_, &QSlider::sliderMoved, this, &CDT8Tc::OnTcMoving);
    connect(tcSlider_, &QSlider::sliderReleased, this, &CDT8Tc::OnTcMoved);
    // Page clicks and keyboard steps emit no sliderMoved or sliderReleased, so they run both
    // handlers here. During actionTriggered, sliderPosition already holds the new position but
    // value does not. Drags (SliderMove) are left to the two signals above.
    connect(tcSlider_, &QSlider::actionTriggered, this, [this](int action) {
        if (action == QAbstractSlider::SliderMove || action == QAbstractSlider::SliderNoAction)
            return;
        OnTcMoving(tcSlider_->sliderPosition());
        OnTcMoved();
    });
    connect(levelSlider_, &QSlider::sliderMoved, this, &CDT8Tc::OnLevelMoving);
    connect(levelSlider_, &QSlider::sliderReleased, this, &CDT8Tc::OnLevelMoved);
    connect(levelSlider_, &QSlider::actionTriggered, this, [this](int action) {
        if (action == QAbstractSlider::SliderMove || action == QAbstractSlider::SliderNoAction)
            return;
        OnLevelMoving(levelSlider_->sliderPosition());
        OnLevelMoved();
    });

    tcEdit_->setText(TcDisplay());
    levelEdit_->setText(LevelDisplay());
}

CDT8Tc::~CDT8Tc() = default;

QString CDT8Tc::TcDisplay() const { return dali::TcText(mirek_); }
QString CDT8Tc::LevelDisplay() const { return dali::TcLevelText(percent_); }

void CDT8Tc::OnTcMoving(int position)
{
    // Only the text follows the drag, and nothing is sent until OnTcMoved. With limits 142..500,
    // position 142 gives mirek 500, the warmest.
    mirek_ = limits_.warmest + limits_.coolest - static_cast<std::uint32_t>(position);
    tcEdit_->setText(TcDisplay());
}

void CDT8Tc::OnTcMoved()
{
    // Modal openers only keep the mirek for HandBack.
    if (callerId_ == TC_CALLER_PANEL)
        SendTc(mirek_);
}

void CDT8Tc::OnLevelMoving(int position)
{
    // Position 0 is 100 %, and position 100 is 0 %.
    percent_ = static_cast<std::uint8_t>(std::clamp(100 - position, 0, 100));
    levelEdit_->setText(LevelDisplay());
}

void CDT8Tc::OnLevelMoved()
{
    // The dialog does not send the brightness itself. It hands the arc level and the percent to
    // the panel's callback.
    if (callerId_ == TC_CALLER_PANEL && onBrightnessMoved)
        onBrightnessMoved(g_percentToArc[percent_], percent_);
}

void CDT8Tc::OnPreset(int index)
{
    // Indexes outside the eleven presets are ignored.
    if (index < 0 || index > 10)
        return;
    const std::uint32_t m = dali::PresetTcMirek(g_kelvinPresets[static_cast<std::size_t>(index)], limits_);
    // setValue emits no sliderMoved or actionTriggered, so the slider handlers do not run again
    // here. The preset sends once, below.
    tcSlider_->setValue(static_cast<int>(limits_.warmest + limits_.coolest - m));
    mirek_ = limits_.warmest + limits_.coolest - static_cast<std::uint32_t>(tcSlider_->value());
    tcEdit_->setText(TcDisplay());
    if (callerId_ == TC_CALLER_PANEL)
        SendTc(mirek_);
}

bool CDT8Tc::SendTc(std::uint32_t mirek)
{
    if (callerId_ != TC_CALLER_PANEL)
        return false;
    // If the gear, resource and device type give no target, nothing is sent and the model is left
    // alone.
    const dali::Target target = dali::TargetByMasterType(gear_, resource_, dali::ControllerDeviceType(bus_, master_));
    if (!target)
        return false;
    // The mirek goes into the register block as 16 bits.
    const dali::Bytes data = dali::Dt8TcBlock(*target, static_cast<std::uint16_t>(mirek));
    const QString line =
        resourceName_ +
        ui::ChineseTwin(" Dimming colour temperature Tc to %1K ...  ", " 调节色温到%1K ...  ").arg(MirekToKelvin(mirek));
    const dali::SendShape shape = dali::BusWideShape(master_, g_comTimeout.load(), line.toStdString(),
                                                     ui::ChineseTwin(" Send OK.", " 已发送.").toStdString());
    // The request is addressed to the controller (bus and master), and the target inside the data
    // selects the gear.
    SendRequest request = MakeRequest(bus_, MakeDeviceAddress(bus_, master_), CMD_WRITE_GEAR_REGISTERS, data,
                                      PURPOSE_DT8_TC, shape.timeoutMs, shape.logText);
    // If Send returns 0, the send counts as failed and StoreTc does not run.
    if (Link().Send(request) == 0)
        return false;
    StoreTc(mirek);
    return true;
}

void CDT8Tc::StoreTc(std::uint32_t mirek)
{
    // The model holds gear and controller resources; the list is refreshed in every case.
    int level = 254;
    ResourceState* r = nullptr;
    // Master 127 and out-of-range bus or master numbers reach no model entry.
    if (master_ != 127 && bus_ < BUS_COUNT && master_ < MASTER_COUNT) {
        // A gear number below SLAVE_COUNT selects a gear's resource. Any other value, such as 255,
        // selects the controller's own resource.
        if (gear_ < SLAVE_COUNT) {
            if (resource_ < SLAVE_RESOURCES)
                r = &g_deviceModel.buses[bus_].masters[master_].slaves[gear_].resources[resource_];
        } else if (resource_ < MASTER_RESOURCES) {
            r = &g_deviceModel.buses[bus_].masters[master_].resources[resource_];
        }
    }
    if (r) {
        r->colourTemperature.store(static_cast<std::int32_t>(mirek));
        // The list is refreshed with the resource's stored level, or 254 when no model entry was
        // found. It is not refreshed with the mirek.
        level = r->level.load() & 0xFF;
    }
    if (DaliShell().OutputListExists())
        DaliShell().UpdateResourceValue(bus_, master_, gear_, resource_, level);
}

void CDT8Tc::HandBack()
{
    g_tcDialogParams.mirek = mirek_;
    // The level is handed back as the arc level of the slider's percent, not the arc level the
    // dialog was opened with.
    g_tcDialogParams.arcLevel = g_percentToArc[percent_];
}
