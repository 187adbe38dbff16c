#pragma once
// CDaliGroupShow: the group-member pane ("Group Devices", control id 553) with its list.
#include "common/frame/DockablePane.h"

class CXListctrl;

class CDaliGroupShow : public CDockablePane {
    Q_OBJECT
public:
    explicit CDaliGroupShow(QWidget* parent = nullptr);

    bool Create() override;
    CXListctrl* list = nullptr;
};
