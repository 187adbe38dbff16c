#pragma once
// CInputViewList: the input-resource list of the selected project node, one tab of the project view.
#include <QWidget>

class CInputViewList : public QWidget {
    Q_OBJECT
public:
    explicit CInputViewList(QWidget* parent = nullptr);

    // Shows the node's contents; node 0 (the root) is only remembered.
    void SetNode(int node);
    // The node last handed to SetNode (0 before the first).
    int nodeId = 0;
};
