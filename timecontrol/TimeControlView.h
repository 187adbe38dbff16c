#pragma once
// CTimeControlView: the timing and sequence table tree pane ("Timing Control", control id
// 185), in the project pane's tab group. Its tree (control id 6) lists the tables under a
// timing root and a sequence root; its context menu renames tables, adds and removes
// sequence tables and opens the download dialog.
#include "common/frame/DialogRequest.h"
#include "common/frame/CmdUI.h"
#include "common/frame/DockablePane.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>

class CViewTree;
class CTimeDownload;
class QMenu;
class QTreeWidgetItem;


inline constexpr int ID_TIME_TABLE_EDIT = 32938;
inline constexpr int ID_TIME_TABLE_ADD = 32972;
inline constexpr int ID_TIME_TABLE_DELETE = 32974;

class CTimeControlView : public CDockablePane {
    Q_OBJECT
public:
    explicit CTimeControlView(QWidget* parent = nullptr);

    bool Create() override;
    CViewTree* tree = nullptr;

    // Fills the tree from TimeNameTab (done once by Create).
    void FillTimeTree();
    void AdjustLayout();

    // The text after '#' of the selected item ("T" or "S" and the table number, or a root
    // text); kept as the current table id. Without a selection: the id kept last.
    void GetSelectedTableId(QString* out);
    QString GetSelectedTableId();
    QString currentTableId;

    // Command 32962: the download of tables and calendar.
    void OnSendToDevice();

    static int AllocateSequenceNumber();
    static void SetSequenceNumberInUse(int number, int used);

    // The context menu's commands and their enable rules (each handler applies its rule and
    // refuses an operator itself).
    void OnEditTable();       // 32938
    void OnAddSequence();     // 32972
    void OnDeleteSequence();  // 32974
    void OnUpdateEditTable(CCmdUI& ui) const;
    void OnUpdateAddSequence(CCmdUI& ui) const;
    void OnUpdateDeleteSequence(CCmdUI& ui) const;
    void OnUpdateSendToDevice(CCmdUI& ui) const;
    // Menu 498 (Chinese 430) with the states of its entries, as it opens.
    QMenu* BuildContextMenu();
    // pos in tree coordinates; (-1, -1) for a keyboard request.
    void OnContextMenu(const QPoint& pos);

    QString TimingRootText() const;
    QString SequenceRootText() const;

    QTreeWidgetItem* timingRoot = nullptr;
    QTreeWidgetItem* sequenceRoot = nullptr;
    // The item of sequence table S<n> at index n (1..200), or null.
    std::array<QTreeWidgetItem*, 201> sequenceItems{};

    // The download dialog while it runs modally, else null.
    CTimeDownload* downloadDialog = nullptr;

    // The pane of the main window (set by Create), or null.
    static CTimeControlView* Current();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QTreeWidgetItem* AddTableItem(QTreeWidgetItem* root, const QString& label);
    QString SelectedText() const;
    // The character after the first '#' of the selected item's text, or a null character.
    QChar SelectedKind() const;
};
