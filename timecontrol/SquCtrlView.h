#pragma once
// CSquCtrlView: the sequence view (the controllers and their four sequence slots).
#include <QWidget>

class CSquCtrlView : public QWidget {
    Q_OBJECT
public:
    explicit CSquCtrlView(QWidget* parent = nullptr);
    ~CSquCtrlView() override;

    void OnInitialUpdate();
    // Reloads the controller list and the masters' sequence bits.
    void Reload();
};
