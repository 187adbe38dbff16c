#pragma once
// The output control panel of one output resource (template 353): level list, up-down,
// slider and percent buttons, the DALI commands, the sixteen scenes, storing and deleting a
// scene, and for colour gear the colour-temperature and RGBW dialogs. It sends on the
// user-interface thread and never waits; the live link answers its purpose itself.
#include "common/controls/SlaveSliderCon.h"
#include "dali/ColourDialogs.h"

#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

struct ResourceState;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QSlider;
class QToolButton;

inline constexpr int OUTPUT_PANEL_KIND = 22;

// The DALI command a panel handler is about to send (filled and sent within one handler).
struct PanelDaliCommandRecord {
    std::uint8_t reg = 0;
    std::uint16_t value = 0;
    QString logText;
};
extern PanelDaliCommandRecord PanelDaliCommand;

struct OutputPanelTarget {
    std::uint8_t bus = 0, master = 0, gear = 255, resource = 0, level = 0;
};

// The scene picker the panel runs (title, purpose); empty answer: cancelled. Tests replace it.
std::function<QString(const QString&, int)>& PanelScenePicker();

// Closes every panel the device model records (16 per bus controller, 33 per controller,
// 16 per gear), as each panel's own cancel does.
void CloseAllOutputPanels();

class CDaliSlaveSliderCon : public CSlaveSliderCon {
    Q_OBJECT
public:
    explicit CDaliSlaveSliderCon(const OutputPanelTarget& target, QWidget* parent = nullptr);
    ~CDaliSlaveSliderCon() override;

    QRect GuideRect() const override;

    // Closing: clears the resource's controlWindow, frees the slot, ends and destroys the
    // window (with any open colour dialog, which hands nothing back).
    void reject() override;  // OnCancel

    void SendLevel(std::uint8_t level);
    void SendScene(std::uint8_t scene);
    int SendDaliCommand();
    void OnLevelSelChange(int index);
    void OnSpin(int delta);
    void OnSliderMoving(int position);
    void OnSliderMoved(int position);
    void OnPercentButton(int id);
    void OnDaliButton(int id);
    void OnStoreScene();
    void OnDeleteScene();
    void OnTcButton();
    void OnRgbwButton();
    void ToggleExpanded();
    QMenu* BuildContextMenu();

    QString ResId() const { return resId_; }
    QString Name() const { return name_; }
    bool Expanded() const { return expanded_; }
    QComboBox* LevelList() const { return levelList_; }
    QSlider* Slider() const { return slider_; }
    QCheckBox* MenuCheck() const { return menuCheck_; }
    CDT8Tc* TcDialog() const { return tcDialog_; }
    CColorPickerDlg* ColourDialog() const { return colourDialog_; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    ResourceState* State() const;
    // The colour dialogs' block for this panel's resource at its level now.
    dali::ColourDialogBlock ColourBlock(int callerId) const;
    void Send(std::uint8_t command, const std::vector<std::uint8_t>& data, const QString& line, bool updateList,
              std::uint8_t level);

    std::uint8_t bus_ = 0, master_ = 0, gear_ = 255, resource_ = 0, level_ = 0;
    QString resId_, name_;
    bool expanded_ = false;
    QPointer<CDT8Tc> tcDialog_;
    QPointer<CColorPickerDlg> colourDialog_;
    QLineEdit* nameEdit_ = nullptr;
    QComboBox* levelList_ = nullptr;
    QSlider* slider_ = nullptr;
    QCheckBox* menuCheck_ = nullptr;
    QPushButton* expandButton_ = nullptr;
    QRect guideCollapsed_, guideExpanded_;
    bool closing_ = false;
};
