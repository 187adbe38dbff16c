#pragma once
// CSceneControl: the scene picker (dialog 405). The opener sets g_sceneRequest's purpose and
// its text (the picker's title), runs the picker modally and reads the text back: the chosen
// scene "0" .. "15", or empty when the picker was closed without a choice.
#include "common/frame/DialogRequest.h"

#include "platform/ModalDialogs.h"

#include <array>

class QLabel;
class QPushButton;

inline constexpr int SCENE_PURPOSE_STORE = 32912;
inline constexpr int SCENE_PURPOSE_DELETE = 32913;
inline constexpr int SCENE_PURPOSE_GOTO = 32914;

extern DialogRequest g_sceneRequest;

class CSceneControl : public platform::Dialog {
    Q_OBJECT
public:
    explicit CSceneControl(QWidget* parent = nullptr);

    // The prompt for a purpose (one English text, a Chinese twin per purpose).
    static QString PromptFor(int purpose);

    QLabel* prompt = nullptr;
    std::array<QPushButton*, 16> buttons{};

private:
    bool OnInitDialog() override;
    void OnScene(int n);
};

// Sets g_sceneRequest, runs the picker modally and gives its answer (empty: cancelled).
QString RunScenePicker(const QString& title, int purpose, QWidget* parent = nullptr);
