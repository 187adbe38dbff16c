/*
 * Keeps a word-wrapping label's minimum height at the height its text needs at its current width.
 */
#include "common/controls/WrapLabel.h"

#include <QResizeEvent>

#include <algorithm>

WrapLabel::WrapLabel(QWidget* parent) : QLabel(parent)
{
    setWordWrap(true);
}

QSize WrapLabel::minimumSizeHint() const
{
    QSize least = QLabel::minimumSizeHint();
    // Before the first layout the width is 0, so the plain QLabel hint is used.
    if (wordWrap() && width() > 0)
        least.setHeight(std::max(least.height(), heightForWidth(width())));
    return least;
}

void WrapLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    if (event->oldSize().width() != event->size().width())
        updateGeometry();  // the lines break elsewhere now
}
