#pragma once
// CEditSenceName (dialog 480): the 16 scene names of the node selected in the project tree
// (NodeSence0 to NodeSence15 of its ProjectNodeTab row). Names are stored as typed; after
// each save the output control pane reads them again. The dialog stays open after a save.
#include "platform/ModalDialogs.h"

#include <QString>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

class CEditSenceName : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr int SCENE_COUNT = 16;

    explicit CEditSenceName(QWidget* parent = nullptr);

    // Opening: the texts of the current language, then the names (run by the dialog base).
    bool OnInitDialog() override;
    // Reads the selected node's names into the edits ("Sence <n>" for a name never saved).
    void LoadSceneNames();
    // Button 1: the 16 names into the node's row in one statement, then the output control
    // pane reloads them.
    void OnSave();

    // The node whose names are edited; -1 when no node was selected in the project tree yet.
    int nodeId = -1;

    std::array<QLineEdit*, SCENE_COUNT> sceneEdits{};  // 1196 .. 1211
    std::array<QLabel*, SCENE_COUNT> sceneLabels{};    // 1296 .. 1311
    QPushButton* saveButton = nullptr;                 // 1
    QPushButton* cancelButton = nullptr;               // 2
};
