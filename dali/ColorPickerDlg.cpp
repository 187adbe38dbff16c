/*
 * Runs an RGBW colour dialog that keeps one colour in three linked forms: linear red, green and
 * blue, hue/saturation/value, and the four arc levels shown in the spin fields. Drags on the wheel
 * and bars go through Track, while presets and typed fields go through SetSpin; either way
 * SetSpinPositions then rederives the other forms and the arc fields. The constructor reads
 * g_rgbwDialogParams, which must be filled before construction, and HandBack writes the arcs,
 * control byte and level back into it. SendColour runs when a drag ends, a preset or field changes
 * or the control type is picked; it sends only for the panel caller and, when Send returns
 * nonzero, records the colour in the device model.
 */
#include "dali/ColorPickerDlg.h"

#include "common/AppSettings.h"
#include "common/ChineseTwin.h"
#include "dali/ColourDialogs.h"
#include "dali/DaliConventions.h"
#include "dali/DaliShell.h"
#include "dali/RgbwafControlType.h"
#include "link/DeviceLink.h"
#include "link/Purposes.h"
#include "link/core/Address.h"
#include "link/core/Commands.h"
#include "link/core/Levels.h"
#include "link/model/DeviceModel.h"
#include "platform/FontScale.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>
#include <cmath>

// Shared with the opener: the constructor copies bus, address, names, caller, white, control and
// level out of it, and HandBack overwrites the channels, control and level.
RgbwDialogParams g_rgbwDialogParams;
// Set by OnArcTyped and cleared by the next SetSpinPositions, which then skips recomputing the arc
// fields, so a typed arc is not replaced by its round trip through the linear value.
bool g_colourTyping = false;

namespace {

constexpr double PI = 3.14159265358;
// The wheel image is 202 by 201 pixels with radius 100, so its centre sits at (100, 100) inside
// the image.
constexpr int WHEEL_WIDTH = 202;
constexpr int WHEEL_HEIGHT = 201;
constexpr int WHEEL_RADIUS = 100;

struct Preset {
    int red, green, blue, white;
    const char* caption;
};
// Channels are linear values; index 17 is captioned "RGB", index 19 is white only, and index 18
// sets every channel to 0.
constexpr std::array<Preset, 20> PRESETS = {{
    {254, 0, 0, 0, " "},     {254, 127, 0, 0, " "},   {254, 254, 0, 0, " "},   {0, 254, 0, 0, " "},
    {0, 254, 127, 0, " "},   {0, 254, 254, 0, " "},   {0, 127, 254, 0, " "},   {0, 0, 254, 0, " "},
    {127, 0, 254, 0, " "},   {254, 0, 254, 0, " "},   {254, 0, 127, 0, " "},   {127, 0, 0, 0, " "},
    {0, 127, 0, 0, " "},     {0, 0, 127, 0, " "},     {127, 127, 0, 0, " "},   {0, 127, 127, 0, " "},
    {127, 0, 127, 0, " "},   {254, 254, 254, 0, "RGB"}, {0, 0, 0, 0, ""},      {0, 0, 0, 254, "W"},
}};
// The swatch colour of each preset button (the white preset shows white).
QColor PresetColour(int i)
{
    // i must be 0..19; the caller's loop keeps it there, since operator[] does not check.
    const Preset& p = PRESETS[static_cast<std::size_t>(i)];
    if (i == 19)
        return QColor(254, 254, 254);
    return QColor(p.red, p.green, p.blue);
}

}  // namespace

namespace dali {

// Truncated Euclidean distance: a point 3 right and 4 below the centre gives 5.
int PointDistance(QPoint point, QPoint centre)
{
    const double dx = point.x() - centre.x(), dy = point.y() - centre.y();
    return static_cast<int>(std::sqrt(dx * dx + dy * dy));
}

// Screen y grows downward, so it is flipped to make angles counterclockwise from the right, in
// -π..π; a point straight above the centre gives π/2.
double PointAngle(QPoint point, QPoint centre)
{
    if (point == centre)
        return 0.0;
    return std::atan2(static_cast<double>(centre.y() - point.y()), static_cast<double>(point.x() - centre.x()));
}

// Inverse of the wheel mapping: saturation 255 lands on radius 100, so hue 90 at saturation 255
// gives the point 100 pixels above the centre.
QPoint PolarPoint(int hue, int saturation, QPoint centre)
{
    const double r = saturation * 100.0 / 255.0;
    const double h = hue * PI / 180.0;
    return {centre.x() + static_cast<int>(r * std::cos(h)), centre.y() - static_cast<int>(r * std::sin(h))};
}

// Picks one of six 60-degree sectors; c is the chroma and m the smallest channel. Hue 30,
// saturation 255, value 255 gives c 255 and m 0, so {255, 127, 0}.
Rgb HsvToRgb(int hue, int saturation, int value)
{
    const double c = saturation * value / 255.0;
    const double m = value - c;
    const double h = hue;
    auto t = [](double x) { return static_cast<int>(x); };
    if (hue <= 60)
        return {value, t(m + c * h / 60.0), t(m)};
    if (hue < 120)
        return {t(m + c * (2.0 - h / 60.0)), value, t(m)};
    if (hue < 180)
        return {t(m), value, t(m + c * (h / 60.0 - 2.0))};
    if (hue < 240)
        return {t(m), t(m + c * (4.0 - h / 60.0)), value};
    if (hue <= 300)
        return {t(m + c * (h / 60.0 - 4.0)), t(m), value};
    return {value, t(m), t(m + c * (360.0 - h) / 60.0)};
}

// Grey input (d of 0, black included) returns with hue and saturation left at 0, which also keeps
// largest out of the divisions. (254, 127, 0) gives saturation 255, h 0.5 and hue 30.
Hsv RgbToHsv(int red, int green, int blue)
{
    const int largest = std::max({red, green, blue});
    const int smallest = std::min({red, green, blue});
    const int d = largest - smallest;
    Hsv out;
    out.value = largest;
    if (d == 0)
        return out;
    out.saturation = 255 * d / largest;
    double h = 0;
    if (red == largest)
        h = static_cast<double>(green - blue) / d;
    else if (green == largest)
        h = 2.0 + static_cast<double>(blue - red) / d;
    else
        h = 4.0 + static_cast<double>(red - green) / d;
    int hue = static_cast<int>(h * 60.0);
    // A red maximum with blue above green gives a negative sector: (254, 0, 127) yields -30,
    // stored as 330.
    if (hue < 0)
        hue += 360;
    if (hue == 360)
        hue = 0;
    out.hue = hue;
    return out;
}

// Nonpositive input gives 0. Linear 254 gives log10(100)=2, then 3 × 84.33 + 1 = 254; linear 1
// gives about 51.2, so 51. The clamp caps linear 255 at 254.
std::uint8_t LinearToArc(int linear)
{
    if (linear <= 0)
        return 0;
    const double a = (std::log10(linear / 254.0 * 100.0) + 1.0) * 84.33333333333333 + 1.0;
    return static_cast<std::uint8_t>(std::clamp(static_cast<int>(a), 0, 254));
}

QString ControlTypeText(std::uint8_t control)
{
    // Bits 7..6 of the control byte pick the caption; the default 0x40 gives 1, "Colour".
    switch ((control >> 6) & 3) {
    case 0: return ui::ChineseTwin("Channel ...", "通道 ...");
    case 1: return ui::ChineseTwin("Colour ...", "颜色 ...");
    case 2: return ui::ChineseTwin("Normalised ...", "标准 ...");
    default: return QStringLiteral("(Reserve) ...");
    }
}

}  // namespace dali

// initial packs red in the low byte, green in the next and blue in the third; the top byte is
// ignored.
CColorPickerDlg::CColorPickerDlg(std::uint32_t initial, QWidget* parent) : PanelDialog(parent)
{
    red_ = static_cast<int>(initial & 0xFF);
    green_ = static_cast<int>((initial >> 8) & 0xFF);
    blue_ = static_cast<int>((initial >> 16) & 0xFF);
    const dali::Hsv hsv = dali::RgbToHsv(red_, green_, blue_);
    hue_ = hsv.hue;
    saturation_ = hsv.saturation;
    value_ = hsv.value;

    setWindowTitle(ui::ChineseTwin("RGBW colour control", "RGBW颜色控制"));
    // Places are pixels of the design font; the wheel itself keeps its pixels.
    const auto at = [this](int left, int top, int width, int height) {
        // Positions are in design-font pixels, scaled to the dialog's current font.
        return platform::ScaledRect(QRect(left, top, width, height), font());
    };
    setFixedSize(platform::ScaledSize(QSize(400, 335), font()));

    const RgbwDialogParams& p = g_rgbwDialogParams;
    bus_ = p.bus;
    master_ = p.master;
    address_ = p.address;
    resource_ = p.resource;
    resourceName_ = p.resourceName;
    resourceType_ = p.resourceType;
    callerId_ = p.callerId;
    whiteLevel_ = p.white;
    control_ = p.control;
    // levelPercent_ doubles as the arc value list's index, where 0 is OFF and n is n percent.
    levelPercent_ = ArcLevelToPercent(p.level);

    // The wheel, and beside it the brightness bar and the white bar, all of the wheel's height.
    wheelArea_ = QRect(12, 12, WHEEL_WIDTH, WHEEL_HEIGHT);
    // Centre in dialog coordinates; PressAt, Track and the wheel marker measure from it.
    wheelCentre_ = wheelArea_.topLeft() + QPoint(WHEEL_RADIUS, WHEEL_RADIUS);
    brightness_ = new QLineEdit(this);
    brightness_->setObjectName(QStringLiteral("edit1414"));
    brightness_->setReadOnly(true);
    brightness_->setAlignment(Qt::AlignCenter);
    brightness_->setGeometry(at(223, 218, 44, 20));
    // The brightness bar starts 3 pixels right of the brightness edit and shares the wheel's top
    // and height.
    valueBar_ = QRect(brightness_->x() + 3, wheelArea_.top(), 20, WHEEL_HEIGHT);
    // Only the scaled left edge is kept; top and height follow the wheel.
    whiteBar_ = QRect(at(254, 0, 20, 0).left(), wheelArea_.top(), 20, WHEEL_HEIGHT);
    // Built after the geometry is set, using the palette's button colour for the corners.
    BuildWheel();

    // A label is never narrower than its text.
    auto label = [this, &at](const QString& text, const char* name, QRect r) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        r = at(r.x(), r.y(), r.width(), r.height());
        // Widens the rectangle to the label's size hint but never narrows it.
        r.setWidth(std::max(r.width(), l->sizeHint().width()));
        l->setGeometry(r);
        return l;
    };
    label(ui::ChineseTwin("RGB Space", "RGB颜色"), "label1413", QRect(80, 218, 90, 18));
    label(ui::ChineseTwin("RGB Brightness", "RGB亮度"), "label1412", QRect(196, 240, 90, 16));
    label(ui::ChineseTwin("W Brightness", "白光亮度"), "label1411", QRect(280, 220, 90, 16));
    label(ui::ChineseTwin("Log curve", "对数曲线"), "label1441", QRect(300, 4, 90, 16));

    static constexpr const char* ARC_NAMES[] = {"edit1421", "edit1423", "edit1425", "edit1439"};
    static constexpr const char* ARC_LABELS[] = {"R", "G", "B", "W"};
    for (int i = 0; i < 4; ++i) {
        // Only the W label gets an object name; the other three stay unnamed.
        label(QLatin1String(ARC_LABELS[i]), i == 3 ? "label1438" : "", QRect(290, 24 + 30 * i, 12, 20));
        auto* s = new QSpinBox(this);
        s->setObjectName(QLatin1String(ARC_NAMES[i]));
        // Arc levels run 0..254.
        s->setRange(0, 254);
        s->setGeometry(at(306, 24 + 30 * i, 70, 22));
        // valueChanged also fires on SetSpinPositions' own setValue; OnArcTyped drops those
        // because the stored arc already matches.
        connect(s, qOverload<int>(&QSpinBox::valueChanged), this, [this, i](int v) { OnArcTyped(i, v); });
        arcFields_[static_cast<std::size_t>(i)] = s;
    }

    auto* arcLabel = label(ui::ChineseTwin("ArcValue", "功率值"), "label1435", QRect(290, 150, 90, 16));
    arcValueList_ = new QComboBox(this);
    arcValueList_->setObjectName(QStringLiteral("combo1003"));
    arcValueList_->setGeometry(at(290, 168, 96, 22));
    arcValueList_->addItem(ui::ChineseTwin("OFF", "关闭"));
    for (int n = 1; n <= 100; ++n)
        arcValueList_->addItem(ui::ChineseTwin("ON %1", "开启%1").arg(n) + QLatin1Char('%'));
    // 101 entries, so any percent 0..100 indexes one directly.
    arcValueList_->setCurrentIndex(levelPercent_);
    connect(arcValueList_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        // An index of -1 (an emptied list) is ignored.
        if (index >= 0)
            levelPercent_ = index;
    });
    // The up-down beside the list, as the panel's: up (a step of -1) the next, brighter entry,
    // down (+1) the previous one.
    auto* spinUp = new QToolButton(this);
    spinUp->setObjectName(QStringLiteral("spin1052up"));
    spinUp->setArrowType(Qt::UpArrow);
    spinUp->setGeometry(at(387, 168, 14, 11));
    connect(spinUp, &QToolButton::clicked, this, [this] { OnArcValueSpin(-1); });
    auto* spinDown = new QToolButton(this);
    spinDown->setObjectName(QStringLiteral("spin1052down"));
    spinDown->setArrowType(Qt::DownArrow);
    spinDown->setGeometry(at(387, 179, 14, 11));
    connect(spinDown, &QToolButton::clicked, this, [this] { OnArcValueSpin(1); });
    // The level list and its arrows are shown only for the link editor and time entry callers.
    const bool showLevel = callerId_ == RGBW_CALLER_LINK_EDITOR || callerId_ == RGBW_CALLER_TIME_ENTRY;
    arcLabel->setVisible(showLevel);
    arcValueList_->setVisible(showLevel);
    spinUp->setVisible(showLevel);
    spinDown->setVisible(showLevel);

    controlButton_ = new QPushButton(dali::ControlTypeText(control_), this);
    controlButton_->setObjectName(QStringLiteral("button1442"));
    controlButton_->setGeometry(at(20, 245, 166, 24));
    controlButton_->setAutoDefault(false);
    connect(controlButton_, &QPushButton::clicked, this, &CColorPickerDlg::OnControlType);

    // Two rows of ten presets sit below the control button, 5 and 33 scaled pixels under it.
    const int rowTop = controlButton_->geometry().bottom() + 1;
    for (int i = 0; i < 20; ++i) {
        const int k = i % 10;
        const int top = rowTop + platform::ScaledHeight(i < 10 ? 5 : 33, font());
        auto* b = new QPushButton(QLatin1String(PRESETS[static_cast<std::size_t>(i)].caption), this);
        // Object names run from IDC_RGBW_PRESET_FIRST, 60001 for preset 0 to 60020 for preset 19.
        b->setObjectName(QStringLiteral("button%1").arg(IDC_RGBW_PRESET_FIRST + i));
        b->setGeometry(at(20 + 36 * k, 0, 28, 20).translated(0, top));
        const QColor c = PresetColour(i);
        // The swatch fills the button background as #rrggbb, with black caption text.
        b->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: black; }").arg(c.name()));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] { OnPreset(i); });
        presets_[static_cast<std::size_t>(i)] = b;
    }

    // While initialised_ is false every SetSpin returns early, so this only fills the arc fields
    // from the initial linear values; their valueChanged calls are dropped by OnArcTyped for the
    // same reason.
    SetSpinPositions();
    brightness_->setText(BrightnessText());
    // From here SetSpin and OnArcTyped act on changes.
    initialised_ = true;
}

CColorPickerDlg::~CColorPickerDlg() = default;

void CColorPickerDlg::BuildWheel()
{
    // Each pixel within radius 100 gets hue from its angle, saturation from its distance and full
    // value; pixels outside it get the button face. A pixel 50 from the centre gets saturation
    // 127.
    wheel_ = QImage(WHEEL_WIDTH, WHEEL_HEIGHT, QImage::Format_RGB32);
    const QColor face = palette().color(QPalette::Button);
    const QPoint c(WHEEL_RADIUS, WHEEL_RADIUS);
    for (int y = 0; y < WHEEL_HEIGHT; ++y) {
        for (int x = 0; x < WHEEL_WIDTH; ++x) {
            const QPoint pt(x, y);
            const int d = dali::PointDistance(pt, c);
            if (d > WHEEL_RADIUS) {
                wheel_.setPixelColor(x, y, face);
                continue;
            }
            int hue = static_cast<int>(dali::PointAngle(pt, c) * 180.0 / PI);
            if (hue < 0)
                hue += 360;
            // d is at most 100 here, so d*255/100 stays within 255.
            const dali::Rgb rgb = dali::HsvToRgb(hue, std::min(255, d * 255 / 100), 255);
            wheel_.setPixel(x, y, qRgb(rgb.red, rgb.green, rgb.blue));
        }
    }
}

QString CColorPickerDlg::BrightnessText() const
{
    // Value 254 or 255 reads 100%, 127 reads 50%.
    const int percent = std::min(100, static_cast<int>(std::lround(value_ * 100.0 / 254.0)));
    return QStringLiteral("%1%").arg(percent);
}

// Red, green and blue changes rederive hue/saturation/value, and hue, saturation or value changes
// rederive red, green and blue; every accepted change ends in FullRefresh.
void CColorPickerDlg::SetSpin(Spin spin, int v)
{
    // Each spin keeps its range, as the template's up-down controls do.
    switch (spin) {
    case SpinRed:
    case SpinGreen:
    case SpinBlue: {
        v = std::clamp(v, 0, 254);
        int& field = spin == SpinRed ? red_ : spin == SpinGreen ? green_ : blue_;
        // Skipping equal values stops the nested SetSpinPositions from looping back into another
        // refresh.
        if (!initialised_ || v == field)
            return;
        field = v;
        const dali::Hsv hsv = dali::RgbToHsv(red_, green_, blue_);
        hue_ = hsv.hue;
        saturation_ = hsv.saturation;
        value_ = hsv.value;
        FullRefresh();
        return;
    }
    case SpinHue:
    case SpinSaturation:
    case SpinValue: {
        // Hue is clamped to 0..360 and then capped at 359, keeping it in the range RgbToHsv
        // produces.
        v = std::clamp(v, 0, spin == SpinHue ? 360 : 255);
        if (!initialised_)
            return;
        if (spin == SpinHue)
            hue_ = std::min(v, 359);
        else if (spin == SpinSaturation)
            saturation_ = v;
        else
            value_ = v;
        const dali::Rgb rgb = dali::HsvToRgb(hue_, saturation_, value_);
        red_ = rgb.red;
        green_ = rgb.green;
        blue_ = rgb.blue;
        // The brightness text changes only when value itself is set.
        if (spin == SpinValue)
            brightness_->setText(BrightnessText());
        FullRefresh();
        return;
    }
    case SpinWhite:
        v = std::clamp(v, 0, 254);
        if (!initialised_)
            return;
        whiteLevel_ = v;
        FullRefresh();
        return;
    }
}

// After initialisation the hue, saturation and value calls rederive red, green and blue, so the
// linear channels become HsvToRgb of the current hue, saturation and value.
void CColorPickerDlg::SetSpinPositions()
{
    SetSpin(SpinRed, red_);
    SetSpin(SpinGreen, green_);
    SetSpin(SpinBlue, blue_);
    SetSpin(SpinHue, hue_);
    SetSpin(SpinSaturation, saturation_);
    SetSpin(SpinValue, value_);
    SetSpin(SpinWhite, whiteLevel_);
    // One typed change skips one arc update and resets the flag.
    if (g_colourTyping) {
        g_colourTyping = false;
        return;
    }
    const int linear[4] = {red_, green_, blue_, whiteLevel_};
    int* arcs[4] = {&redArc_, &greenArc_, &blueArc_, &whiteArc_};
    for (int i = 0; i < 4; ++i) {
        const int a = dali::LinearToArc(linear[i]);
        QSpinBox* field = arcFields_[static_cast<std::size_t>(i)];
        // Either a stale field or a stale stored arc triggers a rewrite.
        if (a != field->value() || a != *arcs[i]) {
            *arcs[i] = a;
            field->setValue(a);
        }
    }
}

void CColorPickerDlg::FullRefresh()
{
    // Nested calls made from SetSpinPositions become no-ops, so one refresh never recurses past
    // one level.
    if (refreshing_)
        return;
    refreshing_ = true;
    update();
    SetSpinPositions();
    refreshing_ = false;
}

void CColorPickerDlg::OnArcTyped(int channel, int v)
{
    // channel 0..2 is red, green, blue and 3 is white; others are ignored.
    if (!initialised_ || channel < 0 || channel > 3)
        return;
    int* arcs[4] = {&redArc_, &greenArc_, &blueArc_, &whiteArc_};
    // Values the dialog itself wrote into the field end here.
    if (v == *arcs[channel])
        return;
    // If the new linear value equals the old one, SetSpin returns without a refresh and the flag
    // stays set until the next SetSpinPositions.
    g_colourTyping = true;
    *arcs[channel] = v;
    static constexpr Spin LINEAR[4] = {SpinRed, SpinGreen, SpinBlue, SpinWhite};
    // The field holds an arc level; the spin takes the linear value, cut to a byte first.
    SetSpin(LINEAR[channel], ArcLevelToLinear(static_cast<std::uint8_t>(v & 0xFF)));
    SendColour();
}

void CColorPickerDlg::OnPreset(int index)
{
    if (index < 0 || index >= 20)
        return;
    const Preset& p = PRESETS[static_cast<std::size_t>(index)];
    // Each channel refreshes on its own, and the arcs sent are the ones those refreshes computed.
    SetSpin(SpinRed, p.red);
    SetSpin(SpinGreen, p.green);
    SetSpin(SpinBlue, p.blue);
    SetSpin(SpinWhite, p.white);
    SendColour();
}

// delta 1 (down) moves to the previous entry and any other delta to the next, held within 0..100;
// from index 50, up gives 51.
void CColorPickerDlg::OnArcValueSpin(int delta)
{
    int index = arcValueList_->currentIndex();
    if (delta == 1)
        index = std::max(0, index - 1);
    else
        index = std::min(100, index + 1);
    // setCurrentIndex also updates levelPercent_ through currentIndexChanged.
    arcValueList_->setCurrentIndex(index);
    levelPercent_ = index;
}

void CColorPickerDlg::OnControlType()
{
    // The picker edits a copy, which is kept only if it returns true.
    std::uint8_t control = control_;
    if (!RunRgbwafControlType(control, this))
        return;
    control_ = control;
    controlButton_->setText(dali::ControlTypeText(control_));
    SendColour();
}

// Drag mode 1 needs a point inside both the wheel's rectangle and circle, 2 the brightness bar, 3
// the white bar, in that order of precedence.
void CColorPickerDlg::PressAt(QPoint point)
{
    dragMode_ = 0;
    if (wheelArea_.contains(point) && dali::PointDistance(point, wheelCentre_) <= WHEEL_RADIUS)
        dragMode_ = 1;
    else if (valueBar_.contains(point))
        dragMode_ = 2;
    else if (whiteBar_.contains(point))
        dragMode_ = 3;
    if (dragMode_ != 0)
        Track(point);
}

void CColorPickerDlg::MoveTo(QPoint point)
{
    if (dragMode_ != 0)
        Track(point);
}

// A release with no drag in progress sends nothing.
void CColorPickerDlg::Release()
{
    if (dragMode_ == 0)
        return;
    dragMode_ = 0;
    SendColour();
}

void CColorPickerDlg::Track(QPoint point)
{
    const int barBottom = valueBar_.top() + valueBar_.height();
    if (dragMode_ == 1) {
        int hue = static_cast<int>(dali::PointAngle(point, wheelCentre_) * 180.0 / PI);
        if (hue < 0)
            hue += 360;
        hue_ = std::min(hue, 359);
        // Distance beyond the rim caps at 255, so dragging outside keeps the direction at full
        // saturation.
        saturation_ = std::min(255, dali::PointDistance(point, wheelCentre_) * 255 / 100);
    } else if (dragMode_ == 2) {
        // Height above the bar's bottom, scaled to 0..255: with top 12 and height 201, y = 112
        // gives 101*255/201 = 128.
        value_ = std::clamp((barBottom - point.y()) * 255 / valueBar_.height(), 0, 255);
        brightness_->setText(BrightnessText());
    } else if (dragMode_ == 3) {
        const int whiteBottom = whiteBar_.top() + whiteBar_.height();
        whiteLevel_ = std::clamp((whiteBottom - point.y()) * 255 / whiteBar_.height(), 0, 255);
    }
    // Dragging the white bar leaves the colour channels alone.
    if (dragMode_ == 1 || dragMode_ == 2) {
        const dali::Rgb rgb = dali::HsvToRgb(hue_, saturation_, value_);
        red_ = rgb.red;
        green_ = rgb.green;
        blue_ = rgb.blue;
    }
    update();
    // Rederives the arc fields from the new colour; nothing is sent until Release.
    SetSpinPositions();
}

void CColorPickerDlg::SendColour()
{
    // Other callers get their values only through HandBack when the dialog closes.
    if (callerId_ != RGBW_CALLER_PANEL)
        return;
    const dali::Target target = dali::TargetByMasterType(address_, resource_, dali::ControllerDeviceType(bus_, master_));
    // With no target for this address and resource, nothing is sent or stored.
    if (!target)
        return;
    const auto b = [](int v) { return static_cast<std::uint8_t>(v & 0xFF); };
    // The block carries the arc levels, not the linear values.
    const dali::Bytes data = dali::Dt8RgbwBlock(*target, control_, b(redArc_), b(greenArc_), b(blueArc_), b(whiteArc_));
    const QString line = resourceName_ + ui::ChineseTwin(" Dimming colour to %1,%2,%3,%4,Control %5 ...  ",
                                            " 调节颜色到%1,%2,%3,%4,方式%5 ...  ")
                                             .arg(redArc_)
                                             .arg(greenArc_)
                                             .arg(blueArc_)
                                             .arg(whiteArc_)
                                             .arg(control_);
    // Timeout and log text come from the controller and the shared communication timeout.
    const dali::SendShape shape = dali::BusWideShape(master_, g_comTimeout.load(), line.toStdString(),
                                                     ui::ChineseTwin(" Send OK.", " 已发送.").toStdString());
    SendRequest request = MakeRequest(bus_, MakeDeviceAddress(bus_, master_), CMD_WRITE_GEAR_REGISTERS, data,
                                      PURPOSE_COLOUR_PICKER, shape.timeoutMs, shape.logText);
    // A zero result skips StoreColour.
    if (Link().Send(request) == 0)
        return;
    StoreColour();
}

void CColorPickerDlg::StoreColour()
{
    ResourceState* r = nullptr;
    // Master 127 and out-of-range indices leave r null; address 255 selects the controller's own
    // resource.
    if (master_ != 127 && bus_ < BUS_COUNT && master_ < MASTER_COUNT) {
        if (address_ < SLAVE_COUNT) {
            if (resource_ < SLAVE_RESOURCES)
                r = &g_deviceModel.buses[bus_].masters[master_].slaves[address_].resources[resource_];
        } else if (address_ == 255 && resource_ < MASTER_RESOURCES) {
            r = &g_deviceModel.buses[bus_].masters[master_].resources[resource_];
        }
    }
    int level = 254;
    if (r) {
        r->red.store(static_cast<std::uint8_t>(redArc_ & 0xFF));
        r->green.store(static_cast<std::uint8_t>(greenArc_ & 0xFF));
        r->blue.store(static_cast<std::uint8_t>(blueArc_ & 0xFF));
        r->white.store(static_cast<std::uint8_t>(whiteArc_ & 0xFF));
        // Unless bits 7..6 select mode 2, the stored level is forced to 254.
        if (((control_ >> 6) & 3) != 2)
            r->level.store(254);
        // With no model entry the reported level stays 254.
        level = r->level.load() & 0xFF;
    }
    if (DaliShell().OutputListExists())
        DaliShell().UpdateResourceValue(bus_, master_, address_, resource_, level);
}

void CColorPickerDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(wheelArea_.topLeft(), wheel_);
    const int h = valueBar_.height();
    for (int i = 0; i < h; ++i) {
        // Row 0 is brightest: with height 201 it gets 200*255/201 = 253, the bottom row 0.
        const int v = (h - 1 - i) * 255 / h;
        // The brightness bar shows the current hue and saturation at each value, and the white bar
        // a grey ramp.
        const dali::Rgb rgb = dali::HsvToRgb(hue_, saturation_, v);
        p.setPen(QColor(rgb.red, rgb.green, rgb.blue));
        p.drawLine(valueBar_.left(), valueBar_.top() + i, valueBar_.right(), valueBar_.top() + i);
        p.setPen(QColor(v, v, v));
        p.drawLine(whiteBar_.left(), whiteBar_.top() + i, whiteBar_.right(), whiteBar_.top() + i);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 1));
    // An 11 by 11 square centred on the current hue and saturation.
    const QPoint wp = dali::PolarPoint(hue_, saturation_, wheelCentre_);
    p.drawRect(QRect(wp.x() - 5, wp.y() - 5, 11, 11));
    p.setPen(QPen(Qt::white, 2));
    // Value 255 puts the marker at the bar's top, 0 at its bottom.
    const int vy = valueBar_.top() + valueBar_.height() - valueBar_.height() * value_ / 255;
    p.drawRect(QRect(QPoint(valueBar_.left() - 2, vy - 2), QPoint(valueBar_.right() + 3, vy + 2)));
    const int wy = whiteBar_.top() + whiteBar_.height() - whiteBar_.height() * whiteLevel_ / 255;
    p.drawRect(QRect(QPoint(whiteBar_.left() - 2, wy - 2), QPoint(whiteBar_.right() + 3, wy + 2)));
}

void CColorPickerDlg::mousePressEvent(QMouseEvent* event)
{
    // Only the left button starts a drag; the base handler still runs.
    if (event->button() == Qt::LeftButton)
        PressAt(event->position().toPoint());
    QDialog::mousePressEvent(event);
}

void CColorPickerDlg::mouseMoveEvent(QMouseEvent* event)
{
    // Uses buttons(), the held set, since a move has no single button.
    if (event->buttons() & Qt::LeftButton)
        MoveTo(event->position().toPoint());
    QDialog::mouseMoveEvent(event);
}

void CColorPickerDlg::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Release();
    QDialog::mouseReleaseEvent(event);
}

void CColorPickerDlg::HandBack()
{
    RgbwDialogParams& p = g_rgbwDialogParams;
    p.red = static_cast<std::uint8_t>(redArc_ & 0xFF);
    p.green = static_cast<std::uint8_t>(greenArc_ & 0xFF);
    p.blue = static_cast<std::uint8_t>(blueArc_ & 0xFF);
    p.white = static_cast<std::uint8_t>(whiteArc_ & 0xFF);
    p.control = control_;
    // The percent is clamped to 0..100 before indexing the arc table.
    p.level = g_percentToArc[static_cast<std::size_t>(std::clamp(levelPercent_, 0, 100))];
}

void CColorPickerDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter ends the dialog without handing values back, whichever control has the focus.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Runs Finish with Accepted.
void CColorPickerDlg::accept() { Finish(QDialog::Accepted); }
