#pragma once
// CDaliGroupShow: the group-member pane ("Group Devices", control id 553) with its list.
#include "common/frame/DockablePane.h"

#include <QString>

#include <cstdint>

class CXListctrl;

class CDaliGroupShow : public CDockablePane {
    Q_OBJECT
public:
    explicit CDaliGroupShow(QWidget* parent = nullptr);

    bool Create() override;
    CXListctrl* list = nullptr;

    // The members of one DALI group of a controller (0..15, 16 all its gear, 255 none), and
    // the pane's title; the refresh of the member values (the group member pane fills these in).
    void ShowGroup(std::uint8_t bus, std::uint8_t master, std::uint8_t group, std::uint8_t resource)
    {
        (void)bus, (void)master, (void)group, (void)resource;
    }
    void SetTitle(const QString& title) { (void)title; }
    void StartRefreshTimer() {}
};
