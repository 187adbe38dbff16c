#pragma once
// CDaliControlWnd: the output-control pane ("Control-Project", control id 552), hosting the
// output-control form CDaliOutCtrl (form 477) of the selected project node. The form recalls
// scenes, sets levels and sends DALI commands to every checked output row of the project
// view's output list in turn, on its worker.
#include "common/frame/DockablePane.h"
#include "dali/ForwardingWorker.h"
#include "link/DeviceLink.h"
#include "platform/WindowWorker.h"

#include <QString>
#include <QWidget>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QMenu;
class QProgressBar;
class QPushButton;
class QSlider;
class QToolButton;

// Request kind and the forms' commands.
inline constexpr int OUTPUT_CONTROL_KIND = 22;
inline constexpr int IDC_ENABLE_MENU = 1038;
inline constexpr int ID_EDIT_SCENE_NAME = 33083;
inline constexpr int ID_STORE_SCENE = 33120;
inline constexpr int ID_DELETE_SCENE = 33121;
inline constexpr int OUTPUT_ACTION_LEVEL = 255;
inline constexpr int OUTPUT_ACTION_SCENE = 1;

// The command the pane runs (written on the user-interface thread only, while no worker runs;
// each run copies them).
extern std::uint8_t g_controlAction;
extern int g_controlValue;
extern QString g_controlLogText;

// How the worker waits and pauses (the forwarding workers' timing, kept apart); tests replace
// it to compress the protocol's fixed pauses and to decide a wait's outcome without the clock.
using OutputControlTiming = dali::ForwardingTiming;
OutputControlTiming& ControlTiming();

class CDaliOutCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CDaliOutCtrl(QWidget* parent = nullptr);
    ~CDaliOutCtrl() override;

    // The caption of the pane: "Control -" and the selected node's name; then the scene names.
    void UpdateTitle(const QString& nodeName);
    // The scene buttons' captions from the selected node's row.
    void LoadSceneNames();
    // Stops the worker (2 T) and hides Stop and the progress bar.
    void StopControlThread();

    void OnDeviceReply(ReplyRecord* reply);
    void OnDeviceTimeout() {}

    // The commands (what the buttons and the menu run).
    void OnScene(int scene);
    void OnLevel(int level);
    void OnComboSelected(int index);
    void OnSpinDelta(int delta);
    void OnSliderMoving(int position);
    void OnSliderMoved(int position);
    void OnDaliCommand(int command);
    void OnMenuCommand(int id);
    // The context menu at a point (mouse) of the form; keyboard: nothing. Null when none opened.
    QMenu* BuildContextMenu();

    static QString SceneCaption(int scene);
    bool IsRunning() const { return worker_.IsActive(); }

    std::array<QPushButton*, 16> sceneButtons{};
    QCheckBox* enableMenu = nullptr;
    QComboBox* levelCombo = nullptr;
    QToolButton* spinUp = nullptr;    // delta -1
    QToolButton* spinDown = nullptr;  // delta +1
    QSlider* slider = nullptr;
    QPushButton* stopButton = nullptr;
    QProgressBar* progress = nullptr;
    QGroupBox* sceneBox = nullptr;
    QGroupBox* controlBox = nullptr;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void OnInitialUpdate();
    void StartOutputCommand(std::uint8_t action, int value, const QString& logText);
    void StartDaliCommand(std::uint8_t reg, int value, const QString& logText);
    void Start(bool dali, std::uint8_t action, int value, const QString& logText);
    void SetLevelUi(int level);
    void ShowRunning(bool shown);
    void RunPicker(int id);

    platform::WindowWorker worker_;
    LinkRegistration registration_;
    // The controller ((bus << 8) | master) of the row in flight; 0xFFFFFFFF none.
    std::shared_ptr<std::atomic<std::uint32_t>> inFlight_ = std::make_shared<std::atomic<std::uint32_t>>(0xFFFFFFFFu);
    bool initialised_ = false;
};

class CDaliControlWnd : public CDockablePane {
    Q_OBJECT
public:
    explicit CDaliControlWnd(QWidget* parent = nullptr);

    bool Create() override;
    CDaliOutCtrl* outCtrl = nullptr;
};
