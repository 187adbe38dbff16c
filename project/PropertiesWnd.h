#pragma once
// CPropertiesWnd: the resource pane of the device selected in the device tree
// ("Resources-Devices", control id 150), with its resource list (control 1090).
#include "common/frame/DockablePane.h"

#include <cstdint>

class CXListctrl;

class CPropertiesWnd : public CDockablePane {
    Q_OBJECT
public:
    explicit CPropertiesWnd(QWidget* parent = nullptr);

    bool Create() override;
    CXListctrl* resourceList = nullptr;

    // Caption "Resources -" followed by the device tree's selected path.
    // The caption: "Resources -" and the path of the device selected in the device tree.
    void UpdateTitle(const QString& devicePath);
    // Rebuilds the resource list for the selected device (filled by the resource pane).
    void FillResourceList();

    // The resource whose parameter sheet is open.
    std::uint8_t targetBus = 0;
    std::uint8_t targetMaster = 0;
    std::uint8_t targetSlave = 0;
    std::uint8_t targetResource = 0;
};
