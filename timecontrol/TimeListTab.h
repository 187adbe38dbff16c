#pragma once
// CTimeListTab: the entry list of the one timing or sequence table selected in the time
// tree (form 419, list 1107). It loads the entries from TimeMsgTab, fills the resources'
// names in the background, deletes entries, opens the entry editor to add, insert or edit
// an entry, writes a sequence table back in list order, and prints the list.
#include "common/frame/CmdUI.h"
#include "common/frame/DialogRequest.h"
#include "common/print/PrintInfo.h"
#include "platform/WindowWorker.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class CXListctrl;
class QMenu;
class QTimer;

// The request of the entry editor: "Add" with -1, or "Edit" / "Insert" with the row.
extern DialogRequest g_timeEntryRequest;
// The table id whose entries the list holds (empty at start).
extern QString g_timeListTableId;

inline constexpr int ID_TIME_ENTRY_ADD = 32935;
inline constexpr int ID_TIME_ENTRY_DELETE = 32936;
inline constexpr int ID_TIME_ENTRY_EDIT = 33174;
inline constexpr int ID_TIME_ENTRY_INSERT = 33175;
inline constexpr int TIME_LIST_CONTROL_ID = 1107;

class CTimeListTab : public QWidget {
    Q_OBJECT
public:
    explicit CTimeListTab(QWidget* parent = nullptr);
    ~CTimeListTab() override;

    void OnInitialUpdate();
    // Reloads the list when the time tree's selected table differs from the list's own.
    void ReloadIfTableChanged();
    void LoadEntries();
    // Rewrites the table's rows from the list, in list order. False after a provider error
    // (the table is as it was).
    bool SaveEntries();
    bool IsBusy() const { return loading != 0; }

    // The name refresh (timer 21 starts it) and its stop.
    void StartNameRefresh();
    void StopNameRefresh(int waitMs);
    bool NameRefreshRunning() const { return nameRefresh_.IsActive(); }

    // Timer 22: the editor starts it after an accepted change; it reloads the list.
    void StartReloadTimer(int ms = 20);

    // Commands of menu 429 (Chinese 493) and their enable rules.
    void OnAddEntry();
    void OnDeleteEntries();
    void OnEditEntry();
    void OnInsertEntry();
    void OnUpdateAddEntry(CCmdUI& ui) const;
    void OnUpdateDeleteEntries(CCmdUI& ui) const;
    void OnUpdateEditEntry(CCmdUI& ui) const;
    void OnUpdateInsertEntry(CCmdUI& ui) const;
    QMenu* BuildContextMenu();
    // fromMouse: the anchor row (row 0 without one) is selected first.
    void OnContextMenu(const QPoint& globalPos, bool fromMouse);

    CXListctrl* list = nullptr;
    int loading = 0;

    // The name of a resource, as the refresh asks for it (worker thread). Default: the
    // shared query GetResourceName. Tests replace it.
    using NameLookup = std::function<QString(std::uint8_t bus, std::uint8_t master, std::uint8_t slave,
                                             std::uint8_t resource)>;
    static NameLookup& ResourceNameLookup();
    // Called on the worker as each name refresh ends (tests); empty by default.
    static std::function<void()>& NameRefreshEnded();
    // How long a stop before a reload waits for the refresh (ms); tests shorten it.
    static int reloadStopWaitMs;
    // Runs the entry editor on g_timeEntryRequest. Default: CAddTime, modally. Tests replace it.
    static std::function<void()>& EntryEditorRunner();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int AnchorRow() const;
    void RunEntryEditor(const QString& text, int purpose);

    QTimer* refreshTimer_ = nullptr;  // 21
    QTimer* reloadTimer_ = nullptr;   // 22
    platform::WindowWorker nameRefresh_;
};

// The print routine of the entry list: the current page into the preview, or the range
// of pages on the printer.
void PrintTimeListPage(PrintDc& dc, PrintInfo info);

namespace timelistprint {
// The rows of page p (1-based): 34 (p - 1) .. 34 p - 1, fewer on the last page.
QVector<int> RowsOfPage(int page, int itemCount);
// The title: every item's text from the top-level root down to the selected one, each
// followed by "\".
QString Title(const QStringList& textsFromRoot);
}
