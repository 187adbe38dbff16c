#pragma once
// CDaliControlWnd: the output-control pane ("Control-Project", control id 552), hosting the
// output-control form CDaliOutCtrl of the selected project node.
#include "common/frame/DockablePane.h"

#include <QWidget>

class CDaliOutCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CDaliOutCtrl(QWidget* parent = nullptr);

    // The caption of the pane that holds this control: "Control -" and the name of the
    // project node selected in the project tree.
    void UpdateTitle(const QString& nodeName);
    // Stops the control worker, which walks the checked rows of the output list (the
    // output control fills it in).
    void StopControlThread() {}
    // Reads the scene names of the selected project node again (for the scene buttons).
    void LoadSceneNames() {}
};

class CDaliControlWnd : public CDockablePane {
    Q_OBJECT
public:
    explicit CDaliControlWnd(QWidget* parent = nullptr);

    bool Create() override;
    CDaliOutCtrl* outCtrl = nullptr;
};
