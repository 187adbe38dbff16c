#include "common/controls/MyComboBox.h"

#include "platform/DropDownWidth.h"

#include <QAbstractItemView>

#include <algorithm>

CMyComboBox::CMyComboBox(QWidget* parent) : QComboBox(parent)
{
    // In a layout the box grows with its items, also with those added after it is shown.
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
}

int CMyComboBox::DroppedWidth() const
{
    return std::max(platform::DropDownWidth(*this), width());
}

void CMyComboBox::showPopup()
{
    view()->setMinimumWidth(DroppedWidth());
    QComboBox::showPopup();
}
