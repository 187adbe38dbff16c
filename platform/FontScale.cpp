#include "platform/FontScale.h"

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <cmath>

namespace platform {

double AverageCharWidth(const QFont& font)
{
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return QFontMetricsF(font).horizontalAdvance(letters) / letters.size();
}

int ScaledWidth(int width, const QFont& font)
{
    if (width <= 0)
        return width;
    const double average = AverageCharWidth(font);
    if (!(average > 0))
        return width;
    return static_cast<int>(std::lround(width * average / DESIGN_AVERAGE_CHAR_WIDTH));
}

} // namespace platform
