#pragma once
// CPorjectView: the project view, a tabbed view that hosts the output-resource list, the
// input-resource list and the link view of the selected project node.
#include <QTabWidget>

class CPorjectView : public QTabWidget {
    Q_OBJECT
public:
    explicit CPorjectView(QWidget* parent = nullptr);
    ~CPorjectView() override;

    // Registers the view with the application object.
    void OnInitialUpdate();
    // The view of the active tab, or null.
    QWidget* GetActiveView() const { return currentWidget(); }

    // The tab labels, in tab order, in the language in use.
    static QStringList TabLabels();
};
