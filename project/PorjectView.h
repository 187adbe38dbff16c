#pragma once
// CPorjectView: the project view, a tabbed view that hosts the output-resource list, the
// input-resource list and the link view of the selected project node.
#include <QTabWidget>

class CFromViewList;
class CInputViewList;
class CLinkView;

class CPorjectView : public QTabWidget {
    Q_OBJECT
public:
    explicit CPorjectView(QWidget* parent = nullptr);
    ~CPorjectView() override;

    // Registers the view with the application object.
    void OnInitialUpdate();
    // The list of the visible tab (the output list when the view first shows).
    QWidget* GetActiveView() const { return currentWidget(); }

    // Hands the selected node to the three lists.
    void SetNode(int node);

    // The tab labels, in tab order, in the language in use.
    static QStringList TabLabels();

    CFromViewList* outputList = nullptr;
    CInputViewList* inputList = nullptr;
    CLinkView* linkView = nullptr;
};
