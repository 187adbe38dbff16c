/*
 * Looks up a controller's device type in the shared model and runs both colour dialogs modally,
 * each reporting whether it handed back values.
 */
#include "dali/ColourDialogs.h"

#include "link/model/DeviceModel.h"

namespace dali {

std::uint8_t ControllerDeviceType(std::uint8_t bus, std::uint8_t master)
{
    if (bus >= BUS_COUNT)
        return 0;
    // A master index past MASTER_COUNT falls back to the bus's own type.
    if (master < MASTER_COUNT)
        return g_deviceModel.buses[bus].masters[master].deviceType;
    return g_deviceModel.buses[bus].deviceType;
}

bool ExecTcDialog(QWidget* parent)
{
    CDT8Tc dialog(parent);
    dialog.exec();
    return dialog.ValuesHandedBack();
}

bool ExecRgbwDialog(std::uint32_t initialColour, QWidget* parent)
{
    CColorPickerDlg dialog(initialColour, parent);
    dialog.exec();
    return dialog.ValuesHandedBack();
}

}  // namespace dali
