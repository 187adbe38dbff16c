#include "platform/LookColours.h"

#include "platform/DropDownWidth.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPainter>
#include <QPolygonF>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace platform {

namespace {

double Luminance(const QColor& c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

constexpr double READABLE = 4.5;

// Changes some colours of a widget's palette from the others, now and after every change of
// its palette (a new look reaches a widget inside a window as a change of its own palette).
class PaletteFollower : public QObject {
public:
    using Adjust = std::function<void(QPalette&)>;
    PaletteFollower(QWidget* w, const QString& name, Adjust adjust) : QObject(w), widget_(w), adjust_(std::move(adjust))
    {
        setObjectName(name);
        w->installEventFilter(this);
        Apply();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == widget_ &&
            (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange))
            Apply();
        return QObject::eventFilter(watched, event);
    }

private:
    void Apply()
    {
        const QPalette now = widget_->palette();
        QPalette p = now;
        adjust_(p);
        if (!(p == now))
            widget_->setPalette(p);
    }

    QWidget* widget_;
    Adjust adjust_;
};

// A copy of the option whose window text colour is the colour of the texts beside it.
template <typename Option>
Option WithTextColour(const Option& option, QPalette::ColorRole role)
{
    Option copy(option);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        copy.palette.setColor(g, QPalette::WindowText, option.palette.color(g, role));
    return copy;
}

// An expand arrow as the Fusion style shapes it (8 pixels across, 4 deep, in the middle of its
// room), pointing down when open, else towards the text.
void DrawExpandArrow(const QStyleOption& option, QPainter* painter, const QColor& colour)
{
    const QRectF room(option.rect);
    const qreal across = std::min<qreal>(8, std::min(room.width(), room.height()));
    const qreal half = across / 2;
    const qreal deep = across / 4;  // half the depth
    const QPointF c = room.center();
    QPolygonF arrow;
    if (option.state & QStyle::State_Open) {
        arrow << QPointF(c.x() - half, c.y() - deep) << QPointF(c.x() + half, c.y() - deep) << QPointF(c.x(), c.y() + deep);
    } else {
        const qreal towards = option.direction == Qt::RightToLeft ? -1 : 1;
        arrow << QPointF(c.x() - towards * deep, c.y() - half) << QPointF(c.x() - towards * deep, c.y() + half)
              << QPointF(c.x() + towards * deep, c.y());
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    painter->drawPolygon(arrow);
    painter->restore();
}

class ReadableStyle : public QProxyStyle {
public:
    ReadableStyle(QStyle* base, const QString& baseName)
        : QProxyStyle(base), baseName_(baseName),
          ownArrows_(baseName.compare(QLatin1String("Fusion"), Qt::CaseInsensitive) == 0)
    {
    }

    const QString& BaseName() const { return baseName_; }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element == PE_IndicatorBranch && option) {
            const bool onHighlight = (option->state & State_Selected) &&
                                     styleHint(SH_ItemView_ShowDecorationSelected, option, widget);
            const QPalette::ColorRole role = onHighlight ? QPalette::HighlightedText : QPalette::Text;
            if ((option->state & State_Children) && ownArrows_) {
                DrawExpandArrow(*option, painter, option->palette.color(role));
                return;
            }
            if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option)) {
                const QStyleOptionViewItem copy = WithTextColour(*item, role);
                QProxyStyle::drawPrimitive(element, &copy, painter, widget);
            } else {
                const QStyleOption copy = WithTextColour(*option, role);
                QProxyStyle::drawPrimitive(element, &copy, painter, widget);
            }
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        // The sub-menu arrow of a menu item is drawn in the window text colour; a highlighted
        // item sets its own.
        if (element == CE_MenuItem) {
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
                if (item->menuItemType == QStyleOptionMenuItem::SubMenu && !(item->state & State_Selected)) {
                    const QStyleOptionMenuItem copy = WithTextColour(*item, QPalette::Text);
                    QProxyStyle::drawControl(element, &copy, painter, widget);
                    return;
                }
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    using QProxyStyle::polish;
    void polish(QWidget* widget) override
    {
        QProxyStyle::polish(widget);
        if (auto* box = qobject_cast<QComboBox*>(widget))
            WidenDropDown(box);
    }

private:
    QString baseName_;
    // The Fusion style draws its expand arrows translucent, fainter than the texts beside
    // them (too faint on a selection): they are drawn here in the full colour, in its shape.
    bool ownArrows_;
};

} // namespace

void UseBaseColours(QWidget* form)
{
    if (!form || form->findChild<QObject*>(QStringLiteral("baseColours"), Qt::FindDirectChildrenOnly))
        return;
    form->setAutoFillBackground(true);
    new PaletteFollower(form, QStringLiteral("baseColours"), [](QPalette& p) {
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            p.setColor(g, QPalette::Window, p.color(g, QPalette::Base));
            p.setColor(g, QPalette::WindowText, p.color(g, QPalette::Text));
        }
    });
}

void UseReadableTextColour(QWidget* w, const QColor& colour)
{
    if (!w)
        return;
    delete w->findChild<QObject*>(QStringLiteral("readableTextColour"), Qt::FindDirectChildrenOnly);
    new PaletteFollower(w, QStringLiteral("readableTextColour"), [colour](QPalette& p) {
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
            p.setColor(g, QPalette::WindowText, ReadableOn(colour, p.color(g, QPalette::Window)));
    });
}

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& colour, const QColor& ground)
{
    if (ContrastRatio(colour, ground) >= READABLE)
        return colour;
    // Towards white on a dark ground, towards black on a light one, in the colour's own hue.
    const bool lighter = ContrastRatio(Qt::white, ground) >= ContrastRatio(Qt::black, ground);
    const QColor hsl = colour.toHsl();
    for (int l = hsl.lightness(); l >= 0 && l <= 255; l += lighter ? 1 : -1) {
        const QColor c = QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), l);
        if (ContrastRatio(c, ground) >= READABLE)
            return c;
    }
    return lighter ? QColor(Qt::white) : QColor(Qt::black);
}

QStyle* CreateReadableStyle(const QString& name)
{
    QStyle* base = QStyleFactory::create(name);
    if (!base)
        return nullptr;
    return new ReadableStyle(base, base->name());
}

QString ReadableStyleName(const QStyle* style)
{
    const auto* readable = dynamic_cast<const ReadableStyle*>(style);
    return readable ? readable->BaseName() : QString();
}

} // namespace platform
