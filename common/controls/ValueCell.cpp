/*
 * Decides what a resource row's value cell shows, from its descriptor texts and device values.
 * Resources that are not AO, or not of the DALI lighting or colour type, get "---". Lighting rows
 * get a bar of their level. Colour gear gets a bar whose text and colour come from its colour
 * temperature or its RGB(W) channels. Every bar's length goes through ValueCellPercent.
 */
#include "common/controls/ValueCell.h"

#include "link/core/Address.h"
#include "link/core/Levels.h"

int ValueCellPercent(const QString& proportion, const QString& maximum, int level)
{
    // Only the low 8 bits of the level reach the arc curve, so a level of 256 counts as 0.
    // Otherwise a maximum that is not a number becomes 0 through toInt.
    if (proportion == QLatin1String("LOGARITHMIC"))
        return ArcLevelToPercent(static_cast<std::uint8_t>(level & 0xFF));
    return ScaleToPercent(static_cast<std::uint32_t>(level), static_cast<std::uint32_t>(maximum.toInt()));
}

ValueCell ComputeValueCell(const ValueCellInput& in, WhiteChannelText white)
{
    ValueCell cell;
    const bool lighting = in.type == QLatin1String("AO_DALI_LIGHTING");
    const bool colour = in.type == QLatin1String("AO_DALI_COLOUR");
    if (in.io != QLatin1String("AO") || (!lighting && !colour)) {
        cell.kind = ValueCell::Plain;
        cell.text = QStringLiteral("---");
        return cell;
    }
    cell.kind = ValueCell::Bar;
    if (lighting) {
        cell.lighting = true;
        cell.text = QString::number(in.level);
        cell.writesValueNum = true;
        cell.percent = ValueCellPercent(in.proportion, in.maximum, in.level);
        return cell;
    }
    // Colour controllers (device levels 1 and 2) get neither branch below and end as an empty bar
    // cell. Colour temperature (bit 1) is checked before the RGB channels.
    const bool gear = in.deviceLevel == DEVICE_LEVEL_SLAVE;
    if (gear && (in.dt8Features & 0x02)) {
        const std::uint32_t kelvin = MirekToKelvin(static_cast<std::uint32_t>(in.colourTemperature));
        cell.text = QStringLiteral("Arc:%1,Tc:%2K").arg(in.level).arg(kelvin);
        cell.writesValueNum = true;
        cell.setsColour = true;
        cell.colour = g_kelvinPresetColours[KelvinToIndex(kelvin)];
        cell.percent = ValueCellPercent(in.proportion, in.maximum, in.level);
        return cell;
    }
    // The channel count is bits 5..7. For example, 0x60 gives 3 channels and 0x80 gives 4.
    const int channels = (in.dt8Features >> 5) & 0x07;
    if (gear && channels != 0) {
        const bool withWhite =
            white == WhiteChannelText::FeatureBit7 ? (in.dt8Features & 0x80) != 0 : channels > 3;
        if (withWhite)
            cell.text = QStringLiteral("Arc:%1,R:%2,G:%3,B:%4,W:%5")
                            .arg(in.level).arg(in.red).arg(in.green).arg(in.blue).arg(in.white);
        else
            cell.text = QStringLiteral("Arc:%1,R:%2,G:%3,B:%4").arg(in.level).arg(in.red).arg(in.green).arg(in.blue);
        const bool rgbOff = in.red == 0 && in.green == 0 && in.blue == 0;
        int barLevel = in.level;
        // The bar drops to 0 for a three-channel gear with RGB all 0, or for any gear with RGB and
        // white all 0. A four-channel gear with only white lit keeps its level.
        if ((channels == 3 && rgbOff) || (rgbOff && in.white == 0))
            barLevel = 0;
        cell.setsColour = true;
        // When RGB is all off, the bar is white. Otherwise each channel is passed through
        // ArcLevelToLinear.
        cell.colour = rgbOff ? MakeColorRef(255, 255, 255)
                             : MakeColorRef(ArcLevelToLinear(in.red), ArcLevelToLinear(in.green),
                                            ArcLevelToLinear(in.blue));
        cell.percent = ValueCellPercent(in.proportion, in.maximum, barLevel);
        return cell;
    }
    cell.kind = ValueCell::Empty;
    return cell;
}
