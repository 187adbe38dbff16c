#pragma once
// CClassView: the device tree pane ("Devices List", control id 134). Its tree (control id 2)
// is the installation as the project stores it; the selected item is the program's current
// device. The device tree fills the tree, the selection and the path.
#include "app/mainframe/DockablePane.h"

class CViewTree;

class CClassView : public CDockablePane {
    Q_OBJECT
public:
    explicit CClassView(QWidget* parent = nullptr);

    bool Create() override;
    CViewTree* tree = nullptr;

    // The path of codes of the selected item (a single blank until the first update).
    QString selectedPath = QStringLiteral(" ");
    // Text of the root item ("Devices").
    QString rootText;
};
