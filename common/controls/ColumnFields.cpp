/*
 * Keeps a strip of label-over-field pairs lined up with a list's columns. Add makes each field a
 * child of the strip and creates its label. Place sets every pair's geometry from the header
 * section's position and width. Place runs when a section is resized or moved, when the list
 * scrolls sideways, when the list itself moves or resizes (through the event filter), and when the
 * strip is resized or shown. The strip's height is the tallest label plus GAP plus the tallest
 * field: labels take the top band and fields fill the rest.
 */
#include "common/controls/ColumnFields.h"

#include "common/controls/XListctrl.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>

#include <algorithm>

namespace {
// In pixels; sizeHint and Place both use it, so changing it moves the fields and the strip's
// height together.
constexpr int GAP = 2;  // between a label and its field
}

CColumnFields::CColumnFields(CXListctrl* list, QWidget* parent) : QWidget(parent), list_(list)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Each of these three signals shifts a column's on-screen left edge or width, so each one
    // triggers a full re-placement.
    connect(list->horizontalHeader(), &QHeaderView::sectionResized, this, &CColumnFields::Place);
    connect(list->horizontalHeader(), &QHeaderView::sectionMoved, this, &CColumnFields::Place);
    connect(list->horizontalScrollBar(), &QScrollBar::valueChanged, this, &CColumnFields::Place);
    // Moving or resizing the list changes its viewport's offset from the strip, and no header
    // signal reports that.
    list->installEventFilter(this);
}

void CColumnFields::Add(int column, QWidget* field, const QString& label)
{
    auto* l = new QLabel(label, this);
    l->setObjectName(QStringLiteral("columnLabel%1").arg(column));
    field->setParent(this);
    columns_.push_back({column, l, field});
    // Children added to a parent that is already visible stay hidden until shown; before the strip
    // is first shown, they appear with it.
    if (isVisible()) {
        l->show();
        field->show();
    }
    // The tallest label or field may have changed, so the layout must ask sizeHint again.
    updateGeometry();
    Place();
}

QLabel* CColumnFields::LabelOf(int column) const
{
    // Linear search: if a column was added twice, the first match wins; a column never added gives
    // nullptr.
    for (const Column& c : columns_)
        if (c.column == column)
            return c.label;
    return nullptr;
}

QWidget* CColumnFields::FieldOf(int column) const
{
    for (const Column& c : columns_)
        if (c.column == column)
            return c.field;
    return nullptr;
}

QSize CColumnFields::sizeHint() const
{
    int label = 0, field = 0;
    for (const Column& c : columns_) {
        label = std::max(label, c.label->sizeHint().height());
        field = std::max(field, c.field->sizeHint().height());
    }
    // Width 0 leaves the width to the layout; only the height is fixed, matching the vertical size
    // policy.
    return QSize(0, label + GAP + field);
}

QSize CColumnFields::minimumSizeHint() const
{
    return sizeHint();
}

bool CColumnFields::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        Place();
    return QWidget::eventFilter(watched, event);
}

void CColumnFields::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Place();
}

void CColumnFields::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Place();
}

void CColumnFields::Place()
{
    const QHeaderView* header = list_->horizontalHeader();
    // The list's columns start at its viewport's left edge.
    const int origin = list_->viewport()->mapTo(window(), QPoint(0, 0)).x() - mapTo(window(), QPoint(0, 0)).x();
    int labelHeight = 0;
    for (const Column& c : columns_)
        labelHeight = std::max(labelHeight, c.label->sizeHint().height());
    const int fieldTop = labelHeight + GAP;
    // Clamped to 0 when the strip is shorter than the label band.
    const int fieldHeight = std::max(0, height() - fieldTop);
    for (const Column& c : columns_) {
        // sectionViewportPosition already accounts for the scroll offset and for moved sections,
        // so a column scrolled off to the left gets a negative left edge and the strip clips it.
        const int left = origin + header->sectionViewportPosition(c.column);
        const int width = header->sectionSize(c.column);
        c.label->setGeometry(left, 0, width, labelHeight);
        c.field->setGeometry(left, fieldTop, width, fieldHeight);
    }
}
