#pragma once
// The colour temperature dialog (CDT8Tc) and the RGBW dialog (CColorPickerDlg) run from an
// opener's parameter block. A block is a struct with the fields of ColourDialogBlock: the
// opener's caller id, the resource (optional: without the field, or at -1, the dialogs'
// resource byte is left as it was), its name and type, the level (an arc level) and the
// colour: the mirek, or the RGBW channels with the control byte, linear when handed over and
// arc levels when handed back.
#include "dali/ColorPickerDlg.h"
#include "dali/DT8Tc.h"

#include <QString>

#include <cstdint>

class QWidget;

namespace dali {

struct ColourDialogBlock {
    int callerId = 0;
    std::uint8_t bus = 0, master = 0, gear = 0;
    int resource = -1;
    QString resourceName;
    QString resourceType;
    std::uint8_t level = 0;
    std::uint32_t mirek = 0;
    std::uint8_t red = 0, green = 0, blue = 0, white = 0;
    std::uint8_t control = 0x40;
};

// The device type the dialogs and the output control panel address a controller's gear by:
// the controller's, or the bus's own for a controller number past the model; 0 past the buses.
std::uint8_t ControllerDeviceType(std::uint8_t bus, std::uint8_t master);

// The block's channels as the RGBW dialog starts on them: red | green << 8 | blue << 16.
template <class Block>
std::uint32_t ChannelColour(const Block& block)
{
    return static_cast<std::uint32_t>(block.red) | static_cast<std::uint32_t>(block.green) << 8 |
           static_cast<std::uint32_t>(block.blue) << 16;
}

// The dialogs' parameter blocks filled from the block, for a dialog about to be made: the
// opener's part of either, then the colour of each.
template <class Params, class Block>
void HandOpener(Params& p, const Block& block)
{
    if constexpr (requires { block.resource; })
        if (block.resource >= 0)
            p.resource = static_cast<std::uint8_t>(block.resource);
    p.bus = block.bus;
    p.master = block.master;
    if constexpr (requires { p.address; })
        p.address = block.gear;
    else
        p.gear = block.gear;
    if constexpr (requires { p.arcLevel; })
        p.arcLevel = block.level;
    else
        p.level = block.level;
    p.resourceName = block.resourceName;
    p.resourceType = block.resourceType;
    p.callerId = block.callerId;
}
// The RGBW channels and the control byte, from one block to the other.
template <class To, class From>
void CopyChannels(To& to, const From& from)
{
    to.red = from.red;
    to.green = from.green;
    to.blue = from.blue;
    to.white = from.white;
    to.control = from.control;
}
template <class Block>
void HandToTcDialog(const Block& block)
{
    HandOpener(g_tcDialogParams, block);
    g_tcDialogParams.mirek = block.mirek;
}
template <class Block>
void HandToRgbwDialog(const Block& block)
{
    HandOpener(g_rgbwDialogParams, block);
    CopyChannels(g_rgbwDialogParams, block);
}

// Runs the filled dialog modally: true when it handed its values back.
bool ExecTcDialog(QWidget* parent);
bool ExecRgbwDialog(std::uint32_t initialColour, QWidget* parent);

// The dialog run modally on the block: true when it handed its values back, which are then
// the block's (the level and the mirek; the level, the channels as arc levels and the control
// byte); otherwise the block is left as it was.
template <class Block>
bool RunTcDialog(Block& block, QWidget* parent = nullptr)
{
    HandToTcDialog(block);
    if (!ExecTcDialog(parent))
        return false;
    block.level = g_tcDialogParams.arcLevel;
    block.mirek = g_tcDialogParams.mirek;
    return true;
}
template <class Block>
bool RunRgbwDialog(Block& block, std::uint32_t initialColour, QWidget* parent = nullptr)
{
    HandToRgbwDialog(block);
    if (!ExecRgbwDialog(initialColour, parent))
        return false;
    block.level = g_rgbwDialogParams.level;
    CopyChannels(block, g_rgbwDialogParams);
    return true;
}

}  // namespace dali
