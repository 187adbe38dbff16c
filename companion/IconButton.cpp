/*
 * Implements the flat icon button in two halves: PlanIconButton turns a snapshot of size, state,
 * colours and caption measurements into drawing decisions, and CIconButton gathers that snapshot
 * in CurrentInputs and paints the result in paintEvent. The mouse handlers drive state_: a move
 * without the left button starts hover and a 10 ms timer, a press and a release set pressed and
 * released, and the timer returns the button to normal once the cursor probe says the cursor has
 * left. Each of these handlers and SetIcon request a repaint with update instead of drawing.
 */
#include "companion/IconButton.h"

#include "companion/BrivaneApp.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace brivane {

IconButtonDrawing PlanIconButton(const IconButtonInputs& in)
{
    IconButtonDrawing d;
    const int w = in.width;
    const int h = in.height;
    const bool pressed = in.state == ICON_PRESSED;

    // Disabled wins over every state; an enabled button in ICON_NORMAL keeps the default None, so
    // only the hover, pressed and released states get an edge.
    if (!in.enabled)
        d.edge = IconEdge::None;
    else if (pressed)
        d.edge = IconEdge::Sunken;
    else if (in.state == ICON_RELEASED || in.state == ICON_HOVER)
        d.edge = IconEdge::Raised;

    // A caption counts only when text is shown and not empty; without one the icon is centred
    // vertically instead of sitting at the top margin.
    const bool hasCaption = in.showText && !in.textEmpty;
    if (in.iconPresent) {
        if (!in.enabled)
            d.icon = IconChoice::NormalGreyed;
        else
            d.icon = in.state == ICON_NORMAL ? IconChoice::Normal : IconChoice::Hot;
        // Example: a 72 by 64 button with a 32 by 32 icon and a caption puts the icon at (20, 3);
        // while pressed it moves to (21, 4).
        int x = (w - in.iconSize.width()) / 2;
        int y = hasCaption ? in.topMargin : (h - in.iconSize.height()) / 2;
        if (in.enabled && pressed) {
            ++x;
            ++y;
        }
        d.iconPos = QPoint(x, y);
    }

    if (hasCaption) {
        d.drawText = true;
        const int tw = in.textSize.width();
        const int th = in.textSize.height();
        int x = (w - tw) / 2;
        // Under an icon the caption is centred in the height left below it: with height 64, margin
        // 3, icon 32 and text 16, y = 3 + 32 + (64 - 3 - 16 - 32) / 2 = 41.
        int y = in.iconPresent ? in.topMargin + in.iconSize.height() +
                                     (h - in.topMargin - th - in.iconSize.height()) / 2
                               : (h - th) / 2;
        if (!in.enabled) {
            d.textGreyed = true;
        } else {
            // The focus colour applies only while the button is not held down; on hover the RGB is
            // XORed with hoverXor, so the default 0x808080 flips the top bit of each channel, and
            // the mask keeps only the colour channels.
            QColor c = in.focused && !in.selected ? in.focusTextColour : in.textColour;
            if (in.state == ICON_HOVER)
                c = QColor::fromRgb((c.rgb() ^ in.hoverXor) & 0xFFFFFF);
            d.textColour = c;
            if (pressed) {
                ++x;
                ++y;
            }
        }
        d.textPos = QPoint(x, y);
    }
    return d;
}

} // namespace brivane

using namespace brivane;

CIconButton::CIconButton(QWidget* parent) : QPushButton(parent)
{
    textColour_ = palette().color(QPalette::Active, QPalette::WindowText);
    setMouseTracking(true);
    setFlat(true);
    setCursor(Qt::ArrowCursor);
    // The default probe maps the global cursor position into the widget; SetCursorProbe can
    // replace it, and the leave timer counts a null probe as outside.
    cursorInside_ = [this] { return rect().contains(mapFromGlobal(QCursor::pos())); };
}

CIconButton::~CIconButton() = default;

void CIconButton::SetIcon(int normalIconId, int hotIconId)
{
    // Loading the icons also marks the icon present and turns the caption back on before
    // repainting.
    normalIcon_ = BrivaneIcon(normalIconId);
    hotIcon_ = BrivaneIcon(hotIconId);
    iconPresent_ = true;
    showText_ = true;
    update();
}

IconButtonInputs CIconButton::CurrentInputs() const
{
    IconButtonInputs in;
    in.width = width();
    in.height = height();
    // The icon is planned and drawn at a fixed 32 by 32, whatever the button's size.
    in.iconSize = QSize(32, 32);
    in.iconPresent = iconPresent_;
    in.showText = showText_;
    const QFontMetrics fm(font());
    in.textSize = QSize(fm.horizontalAdvance(text()), fm.height());
    in.textEmpty = text().isEmpty();
    in.enabled = isEnabled();
    in.focused = hasFocus();
    in.selected = isDown();
    in.state = state_;
    in.textColour = textColour_;
    in.focusTextColour = focusTextColour_;
    in.hoverXor = hoverXor_;
    in.topMargin = topMargin_;
    return in;
}

void CIconButton::paintEvent(QPaintEvent*)
{
    const IconButtonInputs in = CurrentInputs();
    const IconButtonDrawing d = PlanIconButton(in);
    QPainter p(this);
    const QColor light = palette().color(QPalette::Light);
    const QColor shadow = palette().color(QPalette::Dark);
    // One less than the size, so the edge lines fall on the last pixel row and column inside the
    // widget.
    const int w = width() - 1;
    const int h = height() - 1;
    if (d.edge != IconEdge::None) {
        // Raised is light at top-left and shadow at bottom-right; sunken swaps the two.
        const QColor topLeft = d.edge == IconEdge::Raised ? light : shadow;
        const QColor bottomRight = d.edge == IconEdge::Raised ? shadow : light;
        p.setPen(topLeft);
        p.drawLine(0, 0, w, 0);
        p.drawLine(0, 0, 0, h);
        p.setPen(bottomRight);
        p.drawLine(0, h, w, h);
        p.drawLine(w, 0, w, h);
    }
    switch (d.icon) {
    case IconChoice::None: break;
    case IconChoice::Normal: p.drawPixmap(d.iconPos, normalIcon_.pixmap(in.iconSize)); break;
    case IconChoice::NormalGreyed: p.drawPixmap(d.iconPos, normalIcon_.pixmap(in.iconSize, QIcon::Disabled)); break;
    case IconChoice::Hot: p.drawPixmap(d.iconPos, hotIcon_.pixmap(in.iconSize)); break;
    }
    if (d.drawText) {
        p.setPen(d.textGreyed ? palette().color(QPalette::Disabled, QPalette::WindowText) : d.textColour);
        // The text rectangle is exactly the measured caption size placed at the planned point, so
        // alignment inside it does not move the text.
        p.drawText(QRect(d.textPos, in.textSize), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text());
    }
}

void CIconButton::mouseMoveEvent(QMouseEvent* event)
{
    // Hover starts only on the first move without the left button held; hovering_ keeps later
    // moves from starting more timers.
    if (!(event->buttons() & Qt::LeftButton) && !hovering_) {
        state_ = ICON_HOVER;
        hovering_ = true;
        leaveTimer_ = startTimer(10);
        update();
    }
    QPushButton::mouseMoveEvent(event);
}

void CIconButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        state_ = ICON_PRESSED;
    QPushButton::mousePressEvent(event);
}

void CIconButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        state_ = ICON_RELEASED;
    QPushButton::mouseReleaseEvent(event);
}

void CIconButton::timerEvent(QTimerEvent* event)
{
    // Timers other than the leave timer, and any event once leaveTimer_ has been reset to 0, go to
    // the push button.
    if (event->timerId() != leaveTimer_ || leaveTimer_ == 0) {
        QPushButton::timerEvent(event);
        return;
    }
    // While the cursor is still inside, the hover state stays and the timer keeps firing every 10
    // ms.
    if (cursorInside_ && cursorInside_())
        return;
    hovering_ = false;
    state_ = ICON_NORMAL;
    killTimer(leaveTimer_);
    leaveTimer_ = 0;
    update();
}

void CIconButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    update();
}
