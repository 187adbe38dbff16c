#pragma once
// CDT8Tc: the DT8 colour-temperature dialog (template 1400). Two vertical sliders (colour
// temperature in mirek, brightness in percent) and eleven Kelvin presets. The output control
// panel (caller 353) opens it modeless and every change is sent to the gear at once; the link
// editor, the time entry editor and the gear variable dialog open it modally and read the
// parameter block back. Only the close box hands values back (ValuesHandedBack()).
#include "dali/PanelDialog.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

inline constexpr int TC_CALLER_PANEL = 353;
inline constexpr int TC_CALLER_LINK_EDITOR = 408;
inline constexpr int TC_CALLER_TIME_ENTRY = 431;
inline constexpr int TC_CALLER_GEAR_VARIABLE = 1454;
inline constexpr int IDC_TC_PRESET_FIRST = 60501;

// The dialog's parameter block: filled by the opener, read back after a modal run.
struct TcDialogParams {
    std::uint8_t resource = 0;
    std::uint8_t bus = 0;
    std::uint8_t master = 0;
    std::uint8_t gear = 0;  // 0..63, 255 for a controller's resource
    QString resourceName;   // begins the log lines
    QString resourceType;   // kept, not used
    int callerId = 0;
    std::uint8_t arcLevel = 0;
    std::uint32_t mirek = 0;
};
extern TcDialogParams g_tcDialogParams;

namespace dali {
// The colour-temperature limits in mirek, lower first whichever order they were stored in.
struct TcLimits {
    std::uint32_t coolest = 142;
    std::uint32_t warmest = 500;
};
TcLimits OrderedTcLimits(std::uint32_t coolest, std::uint32_t warmest);
// The limits of a resource from its variables row: empty Coolest 142, empty Warmest 500.
TcLimits ReadTcLimits(std::uint8_t bus, std::uint8_t master, std::uint8_t gear, std::uint8_t resource);
// A mirek outside the limits becomes (warmest - coolest) / 2, clamped into the limits.
std::uint32_t InitialTcMirek(std::uint32_t mirek, const TcLimits& limits);
// A preset's mirek clamped into the limits.
std::uint32_t PresetTcMirek(std::uint32_t kelvin, const TcLimits& limits);
// "%d(%dK)" (0 mirek shows 0 K) and "%d(%d%%)" with the percent's arc level.
QString TcText(std::uint32_t mirek);
QString TcLevelText(std::uint8_t percent);
}  // namespace dali

class CDT8Tc : public PanelDialog {
    Q_OBJECT
public:
    explicit CDT8Tc(QWidget* parent = nullptr);
    ~CDT8Tc() override;

    // Caller 353: the panel's part in a brightness change (the level it sends itself) and
    // the dialog's end (the panel clears its pointer). Set before the dialog is shown.
    std::function<void(std::uint8_t arcLevel, std::uint8_t percent)> onBrightnessMoved;

    // Builds and sends the colour-temperature write (caller 353 only); true when sent.
    bool SendTc(std::uint32_t mirek);
    void StoreTc(std::uint32_t mirek);

    // What the controls run (also reached by the tests).
    void OnTcMoving(int position);
    void OnTcMoved();
    void OnLevelMoving(int position);
    void OnLevelMoved();
    void OnPreset(int index);

    std::uint32_t Mirek() const { return mirek_; }
    std::uint8_t Percent() const { return percent_; }
    dali::TcLimits Limits() const { return limits_; }
    QString TcDisplay() const;
    QString LevelDisplay() const;
    QSlider* TcSlider() const { return tcSlider_; }
    QSlider* LevelSlider() const { return levelSlider_; }
    QPushButton* PresetButton(int index) const { return presets_.at(static_cast<std::size_t>(index)); }

private:
    void HandBack() override;
    bool OpenedByPanel() const override { return callerId_ == TC_CALLER_PANEL; }

    std::uint8_t bus_ = 0, master_ = 0, gear_ = 0, resource_ = 0;
    QString resourceName_, resourceType_;
    int callerId_ = 0;
    dali::TcLimits limits_;
    std::uint32_t mirek_ = 0;
    std::uint8_t percent_ = 0;
    QSlider* tcSlider_ = nullptr;
    QSlider* levelSlider_ = nullptr;
    QLineEdit* tcEdit_ = nullptr;
    QLineEdit* levelEdit_ = nullptr;
    std::array<QPushButton*, 11> presets_{};
};
