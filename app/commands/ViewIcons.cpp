/*
 * Maps a view-frame icon number to a small icon. Three of the icons are painted here, each as a
 * lambda handed to DrawnIcon on top of a shared white sheet with a grey rounded border. Two come
 * from PaneIcon. Any other number gives an empty QIcon.
 */
#include "app/commands/ViewIcons.h"

#include "app/mainframe/Icons.h"

#include <QPainter>

namespace {

// Draws the background shared by the three painted icons: a 26-unit square inset 3 units, edges at
// 3 and 29. It leaves the brush white and the pen grey, so each caller sets its own pen and brush
// afterwards.
void Sheet(QPainter& p)
{
    p.setPen(QPen(QColor(90, 90, 90), 2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(3, 3, 26, 26), 3, 3);
}

} // namespace

QIcon ViewFrameIcon(int iconId)
{
    switch (iconId) {
    case IDI_DEVICE_LIST_FRAME:
        return DrawnIcon([](QPainter& p) {
            Sheet(p);
            p.setPen(Qt::NoPen);
            // Draws four rows, each a blue square and a grey bar, 5.5 units apart. The last row
            // starts at y = 7 + 3 × 5.5 = 23.5 and its square ends at 27, inside the sheet's
            // bottom edge at 29.
            for (int i = 0; i < 4; ++i) {
                p.setBrush(QColor(40, 100, 190));
                p.drawRect(QRectF(7, 7 + i * 5.5, 4, 3.5));
                p.setBrush(QColor(150, 150, 150));
                p.drawRect(QRectF(13, 7.5 + i * 5.5, 12, 2.5));
            }
        });
    case IDI_PROJECT_FRAME:
    case IDI_TIME_CONTROL_FRAME:
        return PaneIcon(iconId);
    case IDI_TIME_LIST_FRAME:
        return DrawnIcon([](QPainter& p) {
            Sheet(p);
            p.setPen(QPen(QColor(40, 150, 70), 2));
            // Draws a clock face: a circle centred at (13, 13) with radius 6, and hands from the
            // centre up to y 9 and right to x 16. The grey line beneath is a single list row.
            p.drawEllipse(QRectF(7, 7, 12, 12));
            p.drawLine(QPointF(13, 13), QPointF(13, 9));
            p.drawLine(QPointF(13, 13), QPointF(16, 13));
            p.setPen(QPen(QColor(150, 150, 150), 2.5));
            p.drawLine(QPointF(8, 23), QPointF(25, 23));
        });
    case IDI_SEQUENCE_FRAME:
        return DrawnIcon([](QPainter& p) {
            Sheet(p);
            p.setPen(Qt::NoPen);
            const QColor colours[4] = {QColor(230, 140, 30), QColor(40, 150, 70), QColor(40, 100, 190),
                                       QColor(200, 40, 40)};
            // Draws four bars rising left to right. Bar i runs from y = 22 - 4i down to 26, so the
            // heights are 4, 8, 12 and 16, all standing on the same bottom edge.
            for (int i = 0; i < 4; ++i) {
                p.setBrush(colours[i]);
                p.drawRect(QRectF(7 + i * 5, 22 - i * 4, 4, 4 + i * 4));
            }
        });
    default:
        return {};
    }
}
