/*
 * Dialog asking for a channel colour: a ValueListDialog whose seven entries run from 0 (No colour)
 * to 6 (Freecolour), each text starting with its value.
 */
#include "dali/SetRGBWColour.h"

CSetRGBWColour::CSetRGBWColour(QWidget* parent)
    : ValueListDialog(QStringLiteral("setRgbwColour"), QStringLiteral("Setting RGBW cnannel colour"),
                      tr("Please select the colour:"),
                      {QStringLiteral("0 (No colour)"), QStringLiteral("1 (Red)"), QStringLiteral("2 (Green)"),
                       QStringLiteral("3 (Blue)"), QStringLiteral("4 (White)"), QStringLiteral("5 (Amber)"),
                       QStringLiteral("6 (Freecolour)")},
                      parent)
{
}
