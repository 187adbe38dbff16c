/*
 * Dialog asking for the auto-active setting, offering only 0 (Disable) and 1 (Enable) through
 * ValueListDialog.
 */
#include "dali/SetDt8AutoActive.h"

CSetDt8AutoActive::CSetDt8AutoActive(QWidget* parent)
    : ValueListDialog(QStringLiteral("setDt8AutoActive"), QStringLiteral("Setting Auto Active "),
                      tr("Please select the Auto Active function:"),
                      {QStringLiteral("0 (Disable)"), QStringLiteral("1 (Enable)")}, parent)
{
}
