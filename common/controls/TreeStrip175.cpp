#include "common/controls/TreeStrip175.h"

#include <QPainter>
#include <QPixmap>

namespace {

QPixmap DrawPicture(int index)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    switch (index) {
    case TREE_STRIP_TIMING_ROOT:  // a clock face
        p.setPen(QColor(40, 40, 40));
        p.setBrush(QColor(250, 250, 230));
        p.drawEllipse(1, 1, 13, 13);
        p.drawLine(8, 8, 8, 3);
        p.drawLine(8, 8, 11, 10);
        break;
    case TREE_STRIP_TABLE:  // a sheet with rows
        p.setPen(QColor(60, 60, 120));
        p.setBrush(Qt::white);
        p.drawRect(2, 1, 11, 13);
        for (int y = 4; y <= 11; y += 3)
            p.drawLine(4, y, 11, y);
        break;
    case TREE_STRIP_SEQUENCE_ROOT:  // three steps in a row
        p.setPen(QColor(40, 40, 40));
        p.setBrush(QColor(90, 160, 90));
        for (int i = 0; i < 3; ++i)
            p.drawRect(1 + i * 5, 11 - i * 4, 4, 3 + i * 4);
        break;
    default:
        break;
    }
    return pixmap;
}

} // namespace

const QVector<QIcon>& TreeStrip175(bool hiColour)
{
    static const QVector<QIcon> low = [] {
        QVector<QIcon> v;
        for (int i = 0; i < TREE_STRIP_PICTURES; ++i)
            v.push_back(QIcon(DrawPicture(i)));
        return v;
    }();
    static const QVector<QIcon> high = low;
    return hiColour ? high : low;
}
