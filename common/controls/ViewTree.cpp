/*
 * Maps a tree's notifications to command ids by the tree's control id, and passes every nonzero id
 * to SendMainWindowCommand. Left and right presses move the current item to the row under the
 * mouse, so a selection command comes before the click command.
 */
#include "common/controls/ViewTree.h"

#include "common/frame/CommandIds.h"
#include "common/frame/CommandRouting.h"

#include <QMouseEvent>
#include <QStyleOptionViewItem>

CViewTree::CViewTree(int controlId, QWidget* parent) : QTreeWidget(parent), controlId_(controlId)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Fires on every change of the current item, including the change to null when the tree is
    // emptied.
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
        Send(SelectionChangedCommand(current));
    });
}

void CViewTree::initViewItemOption(QStyleOptionViewItem* option) const
{
    QTreeWidget::initViewItemOption(option);
    option->palette.setColor(QPalette::WindowText, option->palette.color(QPalette::Text));
}

int CViewTree::SelectionChangedCommand(const QTreeWidgetItem* newItem) const
{
    switch (controlId_) {
    case DEVICE_TREE_ID:
        return ID_DEVICE_SEL_CHANGED;
    case PROJECT_TREE_ID:
        // The project tree reports only leaf items. A null item, or one with children, sends
        // nothing.
        return newItem && newItem->childCount() == 0 ? ID_PROJECT_SEL_CHANGED : 0;
    case TIME_TREE_ID:
        return ID_TIME_SEL_CHANGED;
    default:
        return 0;
    }
}

int CViewTree::DoubleClickCommand(const QTreeWidgetItem* item) const
{
    switch (controlId_) {
    case DEVICE_TREE_ID:
        return ID_DEVICE_VIEW_OPEN;
    case PROJECT_TREE_ID:
        // As for selection, only a project-tree leaf opens a view.
        return item && item->childCount() == 0 ? ID_PROJECT_VIEW_OPEN : 0;
    case TIME_TREE_ID:
        return ID_TIME_VIEW_OPEN;
    default:
        return 0;
    }
}

int CViewTree::ClickCommand() const
{
    // Only the project tree sends a command on a plain click. It does so for left and right
    // presses alike.
    return controlId_ == PROJECT_TREE_ID ? ID_EXPAND_PROJECT_NODE : 0;
}

bool CViewTree::KeepsOwnDoubleClick() const
{
    return controlId_ == DEVICE_TREE_ID || controlId_ == PROJECT_TREE_ID;
}

void CViewTree::Send(int command) const
{
    // 0 stands for "no command", so trees without a mapping stay silent.
    if (command != 0)
        SendMainWindowCommand(command);
}

void CViewTree::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
        // The item is made current before the base handler runs, so a right click also selects.
        // Without this, a context menu would act on the old item.
        if (QTreeWidgetItem* item = itemAt(event->position().toPoint()))
            setCurrentItem(item);
        setFocus(Qt::MouseFocusReason);
        QTreeWidget::mousePressEvent(event);
        // This is sent after the base handler, so any selection command has gone out first.
        Send(ClickCommand());
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void CViewTree::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QTreeWidget::mouseDoubleClickEvent(event);
        return;
    }
    // The current item was set by the press that began the double click.
    Send(DoubleClickCommand(currentItem()));
    // The time tree accepts the event without the base handler, so a double click there neither
    // toggles expansion nor emits the tree's double-click signals.
    if (KeepsOwnDoubleClick())
        QTreeWidget::mouseDoubleClickEvent(event);
    else
        event->accept();
}
