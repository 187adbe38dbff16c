#pragma once
// CSetRGBWColour: the channel colour dialog (template 1451): a ValueListDialog choosing 0..6.
#include "dali/ValueListDialog.h"

class CSetRGBWColour : public ValueListDialog {
    Q_OBJECT
public:
    explicit CSetRGBWColour(QWidget* parent = nullptr);
};
