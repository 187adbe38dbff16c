#include "common/controls/MyComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QStyle>

#include <algorithm>

CMyComboBox::CMyComboBox(QWidget* parent) : QComboBox(parent) {}

int CMyComboBox::DroppedWidth() const
{
    const QFontMetrics fm(font());
    const int scroll = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, fm.horizontalAdvance(itemText(i)) + scroll);
    const int wanted = count() > 0 ? widest + fm.horizontalAdvance(QLatin1Char('0')) : 0;
    return std::max(wanted, width());
}

void CMyComboBox::showPopup()
{
    view()->setMinimumWidth(DroppedWidth());
    QComboBox::showPopup();
}
