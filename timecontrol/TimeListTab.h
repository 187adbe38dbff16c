#pragma once
// CTimeListTab: the entry list of one timing or sequence table.
#include <QWidget>

class CTimeListTab : public QWidget {
    Q_OBJECT
public:
    explicit CTimeListTab(QWidget* parent = nullptr);
    ~CTimeListTab() override;

    void OnInitialUpdate();
    // Reloads the list when the time tree's selected table differs from the list's own.
    void ReloadIfTableChanged();
};
