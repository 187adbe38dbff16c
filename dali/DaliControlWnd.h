#pragma once
// CDaliControlWnd: the output-control pane ("Control-Project", control id 552), hosting the
// output-control form CDaliOutCtrl of the selected project node.
#include "app/mainframe/DockablePane.h"

#include <QWidget>

class CDaliOutCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CDaliOutCtrl(QWidget* parent = nullptr);

    // The pane's caption becomes "Control -" followed by the selected project node's name;
    // the node's scene names are reloaded (by the output control).
    void UpdateTitle();
};

class CDaliControlWnd : public CDockablePane {
    Q_OBJECT
public:
    explicit CDaliControlWnd(QWidget* parent = nullptr);

    bool Create() override;
    CDaliOutCtrl* outCtrl = nullptr;
};
