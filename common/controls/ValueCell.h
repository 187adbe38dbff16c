#pragma once
// The value cell of a resource row (the resource lists of the project view and the DALI group
// member pane): what it shows, decided from the row's descriptor texts and the device model's
// values. A plain function, so that every list draws the same cell from the same values.
#include "common/controls/ColorRef.h"

#include <QString>

#include <cstdint>

// What a list knows of a row's resource.
struct ValueCellInput {
    QString io;          // descriptor field 0
    QString type;        // field 1
    QString maximum;     // field 4
    QString proportion;  // field 6
    int deviceLevel = 0; // 1 bus controller, 2 controller, 3 gear
    int level = 0;       // ResourceState::level
    int colourTemperature = 0;  // mirek
    std::uint8_t red = 0, green = 0, blue = 0, white = 0;
    std::uint8_t dt8Features = 0;  // gear only; 0 for levels 1 and 2
};

struct ValueCell {
    enum Kind { Plain, Empty, Bar };
    Kind kind = Plain;
    QString text;             // the plain text, or the bar's text
    bool writesValueNum = false;  // column 18 gets text
    bool setsColour = false;  // else the list's default bar colour
    COLORREF colour = 0;
    int percent = 0;
    bool lighting = false;    // AO_DALI_LIGHTING (redrawn only when its level changed)
};

// When an RGB gear cell's text carries the white channel ("...,W:<white>").
enum class WhiteChannelText {
    FeatureBit7,            // dt8Features bit 7 is set (the project view's resource lists)
    MoreThanThreeChannels,  // the channel count (dt8Features bits 5..7) is above 3 (the group pane)
};

// "---" for anything but an AO lighting or colour resource; a bar for lighting, and for colour
// gear (deviceLevel 3) with colour temperature (dt8Features bit 1) or RGB channels; else empty.
ValueCell ComputeValueCell(const ValueCellInput& in, WhiteChannelText white);

// The bar's percent of a level: the DALI arc curve when proportion is "LOGARITHMIC", else
// level against maximum.
int ValueCellPercent(const QString& proportion, const QString& maximum, int level);
