/*
 * Draws the user pictures in code instead of loading images. Person paints a 32 by 32 figure whose
 * colours and hair depend on role and sex, UserIcon maps the four icon ids to those figures,
 * UserIconId maps a user's sex and rights to an id, and LoginBanner paints a gradient banner of
 * any size.
 */
#include "app/users/UserIcons.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

QPixmap Person(bool administrator, bool ms)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor body = administrator ? QColor(40, 100, 190) : QColor(40, 150, 70);
    const QColor face(245, 205, 165);
    p.setPen(Qt::NoPen);
    // Shoulders, head, hair.
    p.setBrush(body);
    p.drawRoundedRect(QRectF(5, 19, 22, 12), 6, 6);
    // The Ms. hair is drawn before the face, so the face ellipse covers its centre and leaves hair
    // around it; the Mr. hair path is drawn afterwards, on top of the face.
    if (ms) {
        p.setBrush(QColor(120, 70, 40));
        p.drawEllipse(QRectF(8, 3, 16, 17));
    }
    p.setBrush(face);
    p.drawEllipse(QRectF(10, 5, 12, 13));
    if (!ms) {
        p.setBrush(QColor(70, 50, 35));
        QPainterPath hair;
        hair.moveTo(10, 10);
        hair.cubicTo(10, 3, 22, 3, 22, 10);
        hair.lineTo(20, 8);
        hair.lineTo(12, 8);
        hair.closeSubpath();
        p.drawPath(hair);
    }
    if (administrator) {
        // A small key badge.
        p.setBrush(QColor(255, 200, 40));
        p.drawEllipse(QRectF(20, 21, 8, 8));
        p.setBrush(body);
        p.drawEllipse(QRectF(22.5, 23.5, 3, 3));
    }
    return pm;
}

} // namespace

QIcon UserIcon(int iconId)
{
    switch (iconId) {
    case IDI_ADMIN_MR:
        return QIcon(Person(true, false));
    case IDI_OPERATOR_MR:
        return QIcon(Person(false, false));
    case IDI_ADMIN_MS:
        return QIcon(Person(true, true));
    case IDI_OPERATOR_MS:
        return QIcon(Person(false, true));
    default:
        return {};
    }
}

int UserIconId(int sex, int rights)
{
    // Only sex 1 counts as Ms. and only rights 0 as administrator; for example, sex 2 with rights
    // 5 gives IDI_OPERATOR_MR.
    const bool ms = sex == 1;
    const bool administrator = rights == 0;
    if (administrator)
        return ms ? IDI_ADMIN_MS : IDI_ADMIN_MR;
    return ms ? IDI_OPERATOR_MS : IDI_OPERATOR_MR;
}

QPixmap LoginBanner(const QSize& size)
{
    // Each size is clamped to at least 1, so the pixmap is never null.
    const QSize s(qMax(1, size.width()), qMax(1, size.height()));
    QPixmap pm(s);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, s.width(), 0);
    g.setColorAt(0, QColor(20, 60, 130));
    g.setColorAt(1, QColor(60, 140, 210));
    p.fillRect(QRect(QPoint(0, 0), s), g);
    // A lamp on the left, the product word beside it.
    const qreal h = s.height();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 220, 80));
    p.drawEllipse(QRectF(h * 0.25, h * 0.15, h * 0.5, h * 0.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(h * 0.38, h * 0.66, h * 0.24, h * 0.08));
    p.drawRect(QRectF(h * 0.41, h * 0.77, h * 0.18, h * 0.08));
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(qMax(8, static_cast<int>(h * 0.45)));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(h * 1.0, 0, s.width() - h, h), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Ovelta"));
    return pm;
}
