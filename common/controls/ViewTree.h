#pragma once
// CViewTree: the tree control of the three dockable trees (device tree id 2, project tree
// id 4, time tree id 6). It turns selection changes, double-clicks and clicks into commands
// sent synchronously to the main window, chosen by the tree's control id; nothing is sent
// while the program has no main window. The tree panes extend it with their own content.
#include <QTreeWidget>

class CViewTree : public QTreeWidget {
    Q_OBJECT
public:
    CViewTree(int controlId, QWidget* parent = nullptr);

    int GetControlId() const { return controlId_; }

    // The commands of one notification for this tree (0: none).
    int SelectionChangedCommand(const QTreeWidgetItem* newItem) const;
    int DoubleClickCommand(const QTreeWidgetItem* item) const;
    int ClickCommand() const;
    bool KeepsOwnDoubleClick() const;

protected:
    // Branch indicators are drawn in the item text's colour: the look's window text colour
    // (white on the dark looks) would vanish on the tree's white ground.
    void initViewItemOption(QStyleOptionViewItem* option) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void Send(int command) const;

    int controlId_;
};
