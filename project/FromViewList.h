#pragma once
// CFromViewList: the output-resource list of the selected project node, one tab of the project view.
#include <QWidget>

class CFromViewList : public QWidget {
    Q_OBJECT
public:
    explicit CFromViewList(QWidget* parent = nullptr);

    // Shows the node's contents; node 0 (the root) is only remembered.
    void SetNode(int node);
    // The node last handed to SetNode (0 before the first).
    int nodeId = 0;
};
