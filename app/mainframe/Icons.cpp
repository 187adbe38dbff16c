/*
 * The toolbar, pane and application icons here are drawn in code with QPainter on a 32 x 32 grid.
 * DrawnIcon runs a drawing body on a transparent pixmap and stores it together with a smooth 16 x
 * 16 reduction. The small helpers each paint one motif at fixed coordinates, and Make composes
 * them per command id. PaneIcon maps pane icon numbers, including their high-colour numbers at
 * number + 1, onto the same drawings, so several panes share a command's picture.
 */
#include "app/mainframe/Icons.h"

#include "common/frame/CommandIds.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTransform>

#include <functional>

QIcon DrawnIcon(const std::function<void(QPainter&)>& body)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    body(p);
    // The painter must end before the pixmap is copied into the icon.
    p.end();
    QIcon icon;
    icon.addPixmap(pm);
    // Both sizes are stored, so a 16 x 16 button uses the prepared reduction instead of scaling
    // the large picture when it paints.
    icon.addPixmap(pm.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return icon;
}

namespace {

const QColor kBlue(40, 100, 190);
const QColor kGreen(40, 150, 70);
const QColor kOrange(230, 140, 30);
const QColor kGrey(90, 90, 90);
const QColor kRed(200, 40, 40);
const QColor kSteel(130, 165, 210);

void Person(QPainter& p, QColor c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // A head circle 12 px across sits above a rounded body; together they fill the square from y 3
    // down to y 30.
    p.drawEllipse(QRectF(10, 3, 12, 12));
    p.drawRoundedRect(QRectF(5, 17, 22, 13), 6, 6);
}

void Arrow(QPainter& p, QPointF from, QPointF to, QColor c)
{
    p.setPen(QPen(c, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
    // The line is reversed so that its angle points back from the tip. The two 8 px barbs are that
    // line turned 35 degrees either way, which gives a 70-degree arrowhead at to.
    QLineF l(to, from);
    QLineF a = l;
    a.setLength(8);
    a.setAngle(l.angle() + 35);
    QLineF b = l;
    b.setLength(8);
    b.setAngle(l.angle() - 35);
    p.drawLine(a);
    p.drawLine(b);
}

void Box(QPainter& p, QRectF r, QColor c)
{
    // The border is the fill colour darkened by darker(140), so a white box gets a light grey
    // edge.
    p.setPen(QPen(c.darker(140), 2));
    p.setBrush(c);
    p.drawRoundedRect(r, 3, 3);
}

void Magnifier(QPainter& p, QPointF centre)
{
    p.setPen(QPen(kGrey, 3));
    p.setBrush(QColor(255, 255, 255, 200));
    // A translucent white lens of radius 7, with the handle running from 5 to 11 px down and to
    // the right of its centre.
    p.drawEllipse(centre, 7, 7);
    p.setPen(QPen(kGrey, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre + QPointF(5, 5), centre + QPointF(11, 11));
}

// A toothed wheel with a hole, outlined, so that it stands out on light and dark bars alike.
void Gear(QPainter& p, QPointF c, double r, QColor colour)
{
    QPainterPath gear;
    // Eight 6 x 7 teeth are placed every 45 degrees by rotating about the centre. Each reaches
    // from 4 px beyond the rim to 3 px inside it, so the united paths form one outline. With r =
    // 9, the hole radius is 9 / 2.5 = 3.6.
    gear.addEllipse(c, r, r);
    for (int i = 0; i < 8; ++i) {
        QTransform t;
        t.translate(c.x(), c.y());
        t.rotate(i * 45);
        QPainterPath tooth;
        tooth.addRect(QRectF(-3, -r - 4, 6, 7));
        gear = gear.united(t.map(tooth));
    }
    QPainterPath hole;
    hole.addEllipse(c, r / 2.5, r / 2.5);
    gear = gear.subtracted(hole);
    p.setPen(QPen(colour.darker(250), 2));
    p.setBrush(colour);
    p.drawPath(gear);
}

void Lamp(QPainter& p, QPointF c)
{
    p.setPen(QPen(kOrange.darker(130), 2));
    p.setBrush(QColor(255, 220, 80));
    p.drawEllipse(c, 7, 7);
    p.setBrush(kGrey);
    // The base is a 7 x 5 block starting 6 px below the centre, so it overlaps the bulb's lower
    // edge (radius 7) by 1 px.
    p.drawRect(QRectF(c.x() - 3.5, c.y() + 6, 7, 5));
}

void Lines(QPainter& p, QRectF r, int n, QColor c)
{
    p.setPen(QPen(c, 2.5, Qt::SolidLine, Qt::RoundCap));
    // The rectangle is split into n equal bands, with one line through the middle of each, and odd
    // lines end 5 px short. For example, height 18 with n = 4 gives bands of 4.5 px and lines at
    // top + 2.25, 6.75, 11.25 and 15.75.
    const double step = r.height() / n;
    for (int i = 0; i < n; ++i) {
        const double y = r.top() + step * (i + 0.5);
        p.drawLine(QPointF(r.left(), y), QPointF(r.right() - (i % 2) * 5, y));
    }
}

void Tree(QPainter& p, QColor c)
{
    p.setPen(QPen(kGrey, 2));
    // A vertical trunk at x 8 with branches at y 16 and y 26 joins the two child boxes on the
    // right to the root box at the top left.
    p.drawLine(QPointF(8, 8), QPointF(8, 26));
    p.drawLine(QPointF(8, 16), QPointF(16, 16));
    p.drawLine(QPointF(8, 26), QPointF(16, 26));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRect(QRectF(3, 3, 11, 8));
    p.drawRect(QRectF(16, 12, 12, 8));
    p.drawRect(QRectF(16, 22, 12, 8));
}

void Clock(QPainter& p, QColor c)
{
    p.setPen(QPen(c.darker(130), 2.5));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(3, 3, 26, 26));
    p.setPen(QPen(kGrey, 2.5, Qt::SolidLine, Qt::RoundCap));
    // The hands run from the centre (16, 16): one straight up, one down and to the right.
    p.drawLine(QPointF(16, 16), QPointF(16, 8));
    p.drawLine(QPointF(16, 16), QPointF(22, 19));
}

void Window(QPainter& p, QColor title)
{
    p.setPen(QPen(kGrey, 2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3, 5, 26, 22));
    p.setPen(Qt::NoPen);
    p.setBrush(title);
    p.drawRect(QRectF(4, 6, 25, 6));
}

// Any id without a drawing gives a null icon, which AddCommand checks so that such a command gets
// no icon.
QIcon Make(int id)
{
    switch (id) {
    case ID_USER:
        return DrawnIcon([](QPainter& p) { Person(p, kBlue); });
    case ID_IMPORT_PROJECT_DATA:
        return DrawnIcon([](QPainter& p) {
            Box(p, QRectF(4, 16, 24, 13), QColor(240, 200, 110));
            // The import arrow points down into the box; the export arrow below points up out of
            // the same box.
            Arrow(p, QPointF(16, 2), QPointF(16, 20), kGreen);
        });
    case ID_EXPORT_PROJECT_DATA:
        return DrawnIcon([](QPainter& p) {
            Box(p, QRectF(4, 16, 24, 13), QColor(240, 200, 110));
            Arrow(p, QPointF(16, 22), QPointF(16, 3), kBlue);
        });
    case ID_SETTING_MANAGER:
        return DrawnIcon([](QPainter& p) { Gear(p, QPointF(16, 16), 9, kSteel); });
    case ID_SCAN_CONTROLLER:
        return DrawnIcon([](QPainter& p) {
            Box(p, QRectF(2, 4, 18, 14), QColor(120, 160, 220));
            Magnifier(p, QPointF(19, 18));
        });
    case ID_SCAN_SLAVE:
        return DrawnIcon([](QPainter& p) {
            Lamp(p, QPointF(11, 10));
            Magnifier(p, QPointF(19, 18));
        });
    case ID_SHOW_DEVICE_TREE_PANE:
        return DrawnIcon([](QPainter& p) {
            Box(p, QRectF(3, 3, 26, 26), Qt::white);
            Lines(p, QRectF(7, 7, 18, 18), 4, kBlue);
        });
    case ID_SHOW_PROJECT_TREE_PANE:
        return DrawnIcon([](QPainter& p) { Tree(p, kGreen); });
    case ID_SHOW_TIME_TREE_PANE:
        return DrawnIcon([](QPainter& p) { Clock(p, kBlue); });
    case ID_SHOW_OUTPUT_PANE:
        return DrawnIcon([](QPainter& p) {
            Box(p, QRectF(3, 4, 26, 24), QColor(40, 40, 40));
            Lines(p, QRectF(7, 8, 18, 16), 3, QColor(120, 230, 120));
        });
    case ID_CLOSE_CONTROL_DIALOGS:
        return DrawnIcon([](QPainter& p) {
            Window(p, kBlue);
            p.setPen(QPen(kRed, 3.5, Qt::SolidLine, Qt::RoundCap));
            // A red cross over the window picture.
            p.drawLine(QPointF(11, 15), QPointF(21, 24));
            p.drawLine(QPointF(21, 15), QPointF(11, 24));
        });
    case ID_PRINT:
        return DrawnIcon([](QPainter& p) {
            Box(p, QRectF(8, 2, 16, 10), Qt::white);
            Box(p, QRectF(2, 11, 28, 12), QColor(150, 150, 150));
            Box(p, QRectF(8, 19, 16, 11), Qt::white);
            Lines(p, QRectF(11, 21, 10, 8), 2, kGrey);
        });
    case ID_APP_ABOUT:
        return DrawnIcon([](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(kBlue);
            p.drawEllipse(QRectF(3, 3, 26, 26));
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(14, 7, 5, 5));
            p.drawRoundedRect(QRectF(14, 14, 5, 12), 2, 2);
        });
    default:
        return {};
    }
}

} // namespace

QIcon AppIcon()
{
    // A blue rounded square holding a yellow bulb with two white base bars beneath it.
    return DrawnIcon([](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
        p.setBrush(QColor(255, 220, 80));
        p.drawEllipse(QRectF(9, 5, 14, 14));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(12.5, 19, 7, 3));
        p.drawRect(QRectF(13.5, 23, 5, 3));
    });
}

QIcon CommandIcon(int commandId)
{
    return Make(commandId);
}

QIcon PaneIcon(int iconId)
{
    switch (iconId) {
    case IDI_DALI_CONTROL_WND:
        return DrawnIcon([](QPainter& p) {
            Lamp(p, QPointF(12, 11));
            p.setPen(QPen(kGrey, 2));
            p.drawLine(QPointF(24, 4), QPointF(24, 28));
            p.setBrush(kBlue);
            p.drawRect(QRectF(20, 13, 8, 5));
        });
    case IDI_CLASS_VIEW:
    // The high-colour numbers (+ 1) share the normal drawing.
    case IDI_CLASS_VIEW + 1:
        return Make(ID_SHOW_DEVICE_TREE_PANE);
    case IDI_FILE_VIEW:
        return Make(ID_SHOW_PROJECT_TREE_PANE);
    case IDI_OUTPUT_WND:
    case IDI_OUTPUT_WND + 1:
        return Make(ID_SHOW_OUTPUT_PANE);
    case IDI_PROPERTIES_WND:
    case IDI_PROPERTIES_WND + 1:
        return DrawnIcon([](QPainter& p) {
            Box(p, QRectF(3, 3, 26, 26), Qt::white);
            Lines(p, QRectF(7, 7, 18, 18), 4, kGreen);
        });
    case IDI_TIME_CONTROL_VIEW:
        return Make(ID_SHOW_TIME_TREE_PANE);
    default:
        return {};
    }
}
