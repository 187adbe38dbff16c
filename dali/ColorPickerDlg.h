#pragma once
// CColorPickerDlg: the RGBW colour dialog (template 1407). A hue/saturation wheel with a
// brightness bar, a white bar, four arc-level fields and twenty presets. Inside, colours are
// linear 0..255; the fields and everything handed out are DALI arc levels 0..254. The output
// control panel (caller 353) opens it modeless and every completed change is sent to the gear;
// the other callers open it modally and read the parameter block back when ValuesHandedBack().
#include "dali/PanelDialog.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

inline constexpr int RGBW_CALLER_PANEL = 353;
inline constexpr int RGBW_CALLER_LINK_EDITOR = 408;
inline constexpr int RGBW_CALLER_TIME_ENTRY = 431;
inline constexpr int RGBW_CALLER_GEAR_VARIABLE = 1454;
inline constexpr int IDC_RGBW_PRESET_FIRST = 60001;

// The dialog's parameter block: filled by the opener (channels linear), written back by the
// close box (channels as arc levels).
struct RgbwDialogParams {
    std::uint8_t resource = 0;
    std::uint8_t bus = 0;
    std::uint8_t master = 0;
    std::uint8_t address = 0;  // 0..63, 255 for a controller's own resource
    QString resourceName;
    QString resourceType;
    int callerId = 0;
    std::uint8_t level = 0;
    std::uint8_t red = 0, green = 0, blue = 0, white = 0;
    std::uint8_t control = 0x40;
};
extern RgbwDialogParams g_rgbwDialogParams;
// Set while the user types into an arc field: the next spin update leaves the fields alone.
extern bool g_colourTyping;

namespace dali {
struct Rgb {
    int red = 0, green = 0, blue = 0;
};
struct Hsv {
    int hue = 0, saturation = 0, value = 0;
};
int PointDistance(QPoint point, QPoint centre);
double PointAngle(QPoint point, QPoint centre);
QPoint PolarPoint(int hue, int saturation, QPoint centre);
Rgb HsvToRgb(int hue, int saturation, int value);
Hsv RgbToHsv(int red, int green, int blue);
// Linear 0..254 to the arc level on the logarithmic curve (0 gives 0; at most 254).
std::uint8_t LinearToArc(int linear);
QString ControlTypeText(std::uint8_t control);
}  // namespace dali

class CColorPickerDlg : public PanelDialog {
    Q_OBJECT
public:
    // initial: red | green << 8 | blue << 16, linear.
    explicit CColorPickerDlg(std::uint32_t initial, QWidget* parent = nullptr);
    ~CColorPickerDlg() override;

    // What the controls run (reached by the tests too).
    void PressAt(QPoint point);
    void MoveTo(QPoint point);
    void Release();
    void OnPreset(int index);       // 0..19
    void OnArcTyped(int channel, int value);  // channel 0 red .. 3 white
    void OnArcValueSpin(int delta);
    void OnControlType();
    void SendColour();

    // The state.
    dali::Rgb Linear() const { return {red_, green_, blue_}; }
    dali::Hsv HsvNow() const { return {hue_, saturation_, value_}; }
    int WhiteLevel() const { return whiteLevel_; }
    std::array<int, 4> Arcs() const { return {redArc_, greenArc_, blueArc_, whiteArc_}; }
    std::uint8_t Control() const { return control_; }
    int LevelPercent() const { return levelPercent_; }
    int DragMode() const { return dragMode_; }
    QRect WheelArea() const { return wheelArea_; }
    QPoint WheelCentre() const { return wheelCentre_; }
    QRect ValueBar() const { return valueBar_; }
    QRect WhiteBar() const { return whiteBar_; }
    QComboBox* ArcValueList() const { return arcValueList_; }
    QSpinBox* ArcField(int channel) const { return arcFields_.at(static_cast<std::size_t>(channel)); }
    QPushButton* PresetButton(int index) const { return presets_.at(static_cast<std::size_t>(index)); }
    QPushButton* ControlTypeButton() const { return controlButton_; }
    QString BrightnessText() const;

    void accept() override;  // Enter

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The hidden linear, hue/saturation/value and white spins of the template, as fields:
    // setting one writes it and runs its change handler.
    enum Spin { SpinRed, SpinGreen, SpinBlue, SpinHue, SpinSaturation, SpinValue, SpinWhite };
    void SetSpin(Spin spin, int value);
    void SetSpinPositions();
    void FullRefresh();
    void Track(QPoint point);
    void StoreColour();
    void HandBack() override;
    bool OpenedByPanel() const override { return callerId_ == RGBW_CALLER_PANEL; }
    void BuildWheel();

    std::uint8_t bus_ = 0, master_ = 0, address_ = 0, resource_ = 0;
    QString resourceName_, resourceType_;
    int callerId_ = 0;
    int whiteLevel_ = 0;
    int whiteArc_ = 0;
    std::uint8_t control_ = 0x40;
    int levelPercent_ = 0;
    QImage wheel_;
    QRect wheelArea_, valueBar_, whiteBar_;
    QPoint wheelCentre_;
    int dragMode_ = 0;
    int hue_ = 0, saturation_ = 0, value_ = 0;
    int red_ = 0, green_ = 0, blue_ = 0;
    int redArc_ = 0, greenArc_ = 0, blueArc_ = 0;
    bool initialised_ = false;
    bool refreshing_ = false;
    std::array<QSpinBox*, 4> arcFields_{};
    std::array<QPushButton*, 20> presets_{};
    QLineEdit* brightness_ = nullptr;
    QPushButton* controlButton_ = nullptr;
    QComboBox* arcValueList_ = nullptr;
};
