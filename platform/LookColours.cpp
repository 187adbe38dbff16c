#include "platform/LookColours.h"

#include "platform/DropDownWidth.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

namespace platform {

namespace {

// Sets the form's window colours to the base and text colours of the application's palette,
// now and after every change of the application's palette.
class BaseColours : public QObject {
public:
    explicit BaseColours(QWidget* form) : QObject(form), form_(form)
    {
        setObjectName(QStringLiteral("baseColours"));
        form->installEventFilter(this);
        Apply();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A form inside a window hears of a new look as a change of its own palette.
        if (watched == form_ &&
            (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange))
            Apply();
        return QObject::eventFilter(watched, event);
    }

private:
    void Apply()
    {
        QPalette p = form_->palette();
        bool same = true;
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            same = same && p.color(g, QPalette::Window) == p.color(g, QPalette::Base) &&
                   p.color(g, QPalette::WindowText) == p.color(g, QPalette::Text);
            p.setColor(g, QPalette::Window, p.color(g, QPalette::Base));
            p.setColor(g, QPalette::WindowText, p.color(g, QPalette::Text));
        }
        if (!same)
            form_->setPalette(p);
    }

    QWidget* form_;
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

class ReadableStyle : public QProxyStyle {
public:
    ReadableStyle(QStyle* base, const QString& baseName) : QProxyStyle(base), baseName_(baseName)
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
};

} // namespace

void UseBaseColours(QWidget* form)
{
    if (!form || form->findChild<QObject*>(QStringLiteral("baseColours"), Qt::FindDirectChildrenOnly))
        return;
    form->setAutoFillBackground(true);
    new BaseColours(form);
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
