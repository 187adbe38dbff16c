/*
 * Paints each tree picture into a transparent 16-by-16 pixmap and caches the result. On first use,
 * TreeStrip175 builds one vector of TREE_STRIP_PICTURES icons per colour depth and returns the
 * same vector on later calls. DrawPicture draws a clock, a ruled sheet, three steps, a blue case,
 * or a folder for every other index. hiColour changes only the fill of the case and the folder,
 * from a flat colour to a vertical gradient.
 */
#include "common/controls/TreeStrip175.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

namespace {

QPixmap DrawPicture(int index, bool hiColour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The gradient runs from the top to the bottom of r: lighter(140) at the top, darker(110) at
    // the bottom.
    auto fill = [hiColour](const QColor& c, const QRectF& r) -> QBrush {
        if (!hiColour)
            return QBrush(c);
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, c.lighter(140));
        g.setColorAt(1, c.darker(110));
        return QBrush(g);
    };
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
        // Rows at y 4, 7 and 10.
        for (int y = 4; y <= 11; y += 3)
            p.drawLine(4, y, 11, y);
        break;
    case TREE_STRIP_SEQUENCE_ROOT:  // three steps in a row
        p.setPen(QColor(40, 40, 40));
        p.setBrush(QColor(90, 160, 90));
        for (int i = 0; i < 3; ++i)
            p.drawRect(1 + i * 5, 11 - i * 4, 4, 3 + i * 4);
        break;
    case TREE_STRIP_PROJECT: {  // a blue case with a white band
        // Half-pixel coordinates put the antialiased one-pixel outline on pixel centres, so it
        // stays sharp.
        const QRectF body(1.5, 4.5, 13, 10);
        p.setPen(QColor(0, 0, 128));
        p.setBrush(fill(QColor(0, 96, 192), body));
        p.drawRect(body);
        // A small rectangle on top of the body, drawn with the body's pen and brush.
        p.drawRect(QRectF(5.5, 2.5, 5, 2));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2, 8, 12, 2));
        break;
    }
    default: {  // a folder: yellow for a node, grey for the others
        // Reached by every index except 6 to 9: 10 is yellow, and 0 to 5 are grey.
        const QColor colour = index == TREE_STRIP_NODE ? QColor(224, 176, 32) : QColor(160, 160, 160);
        const QRectF back(1.5, 3.5, 13, 10);
        p.setPen(colour.darker(160));
        // The tab and back panel are drawn in a darker shade; the front flap from y 6.5 is then
        // drawn over them in the plain colour.
        p.setBrush(fill(colour.darker(115), back));
        p.drawRect(QRectF(1.5, 2.5, 5, 2));
        p.drawRect(back);
        p.setBrush(fill(colour, back));
        p.drawRect(QRectF(1.5, 6.5, 13, 7));
        break;
    }
    }
    return pixmap;
}

} // namespace

const QVector<QIcon>& TreeStrip175(bool hiColour)
{
    auto strip = [](bool high) {
        QVector<QIcon> v;
        for (int i = 0; i < TREE_STRIP_PICTURES; ++i)
            v.push_back(QIcon(DrawPicture(i, high)));
        return v;
    };
    // Function-local statics: the first call builds both strips, whichever depth it asks for, and
    // they are kept for the rest of the program.
    static const QVector<QIcon> low = strip(false);
    static const QVector<QIcon> high = strip(true);
    return hiColour ? high : low;
}
