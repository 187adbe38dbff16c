#pragma once
// CTimeControlView: the timing and sequence table tree pane ("Timing Control", control id
// 185), in the project pane's tab group. Its tree (control id 6) lists the tables.
#include "common/frame/DockablePane.h"

class CViewTree;
class CTimeDownload;

class CTimeControlView : public CDockablePane {
    Q_OBJECT
public:
    explicit CTimeControlView(QWidget* parent = nullptr);

    bool Create() override;
    CViewTree* tree = nullptr;

    // The text after '#' of the selected item ("T" or "S" and the table number, or a root
    // text); kept as the current table id. Without a selection: the id kept last.
    void GetSelectedTableId(QString* out);
    QString currentTableId;
    // Command 32962: the download of tables and calendar (filled by the time control).
    void OnSendToDevice();

    // The download dialog while it runs modally, else null.
    CTimeDownload* timeDownload = nullptr;
};
