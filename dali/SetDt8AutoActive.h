#pragma once
// CSetDt8AutoActive: the auto-active dialog (template 1486): a ValueListDialog choosing 0 or 1.
#include "dali/ValueListDialog.h"

class CSetDt8AutoActive : public ValueListDialog {
    Q_OBJECT
public:
    explicit CSetDt8AutoActive(QWidget* parent = nullptr);
};
