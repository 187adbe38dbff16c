#pragma once
// CSlaveSliderCon: the floating output control panel of one output resource. The resource
// lists open, place and toggle it; the panel itself (its controls, its closing, which frees
// its cascade slot and clears ResourceState::controlWindow) is made by the DALI windows
// through the resource lists' panel factory. This is what the lists call on it.
#include "platform/ModalDialogs.h"

#include <QRect>

#include <cstdint>

class CSlaveSliderCon : public platform::Dialog {
    Q_OBJECT
public:
    explicit CSlaveSliderCon(QWidget* parent = nullptr) : platform::Dialog(parent) {}

    // The slot of g_panelSlots the panel occupies.
    virtual void SetPanelSlot(std::uint8_t slot) { panelSlot = slot; }
    // Restores the panel when it is minimised (and clears the state), else minimises it.
    // A new panel starts minimised, so its first toggle shows it.
    virtual void ToggleMinimized()
    {
        minimized = !minimized;
        if (minimized)
            hide();
        else
            show();
    }
    // The hidden size-guide button's rectangle in the panel's coordinates: the panel is cut
    // just after it.
    virtual QRect GuideRect() const { return QRect(0, 0, 200, 120); }

    std::uint8_t panelSlot = 0;
    bool minimized = true;
};
