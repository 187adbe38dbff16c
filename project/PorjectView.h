#pragma once
// CPorjectView: the project view, a tabbed view that hosts the output-resource list, the
// input-resource list and the link view of the selected project node, tabs at the top. The
// list of the visible tab is the active view, which "Print..." prints.
#include <QTabWidget>

class CFromViewList;
class CInputViewList;
class CLinkView;

class CPorjectView : public QTabWidget {
    Q_OBJECT
public:
    explicit CPorjectView(QWidget* parent = nullptr);
    ~CPorjectView() override;

    // Registers the view with the application object and applies the tab made active
    // before it (the output list when the window first shows).
    void OnInitialUpdate();
    // The list of the active tab; null before the first update or without an active tab.
    QWidget* GetActiveView() const { return activeView_; }
    // The active tab changed (index -1: none). Before the first update only remembered.
    void OnChangeActiveTab(int index);

    // Hands the selected node to the three lists.
    void SetNode(int node);

    // The tab labels, in tab order, in the language in use.
    static QStringList TabLabels();

    CFromViewList* outputList = nullptr;
    CInputViewList* inputList = nullptr;
    CLinkView* linkView = nullptr;

    bool ready = false;
    int firstActiveTab = -1;

private:
    QWidget* activeView_ = nullptr;
};
