#pragma once
// CLinkView: the "Resource Management" tab of the project view. Lists the links of the selected
// project node (LinkTab) and sends them to the controllers that own their inputs (0x50),
// deletes them from the controllers (0x51) and then from the project, or from the project only.
#include "link/core/Records.h"
#include "platform/WindowWorker.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class CXListctrl;
class XListFill;
class QLabel;
class QMenu;
class QPushButton;

class CLinkView : public QWidget {
    Q_OBJECT
public:
    explicit CLinkView(QWidget* parent = nullptr);
    ~CLinkView() override;

    // Remembers the node; any node but the root (0) is loaded, the root keeps the rows shown.
    void SetNode(int node);
    // The node last handed to SetNode (0 before the first).
    int nodeId = 0;

    // Fills the list from LinkTab for nodeId, in one query and a slice of rows at a time (all
    // at once for a few hundred); the names follow 50 ms after the last row.
    void LoadLinks();
    bool IsLoading() const;

    // The commands (menu 410: 33158, 32926, 32927, 32966, 32928).
    void OnSelectAll();
    void OnAddLink();
    void OnDeleteLinks();
    void OnDeleteFromController();
    void OnSendToController();

    // Replies and time-outs of purpose 408.
    void OnDeviceReply(ReplyRecord* reply);
    void OnDeviceTimeout();

    // The popup of the list with its items enabled as the list and the user's rights say.
    void FillContextMenu(QMenu& menu);

    // LinkNumTab: number n used or free (project/LinkStore.h).
    static bool UpdateLinkNumber(int linkNumber, bool used);

    // Both workers stopped (each waits at most 2 T).
    void StopWorkers();
    bool OperationRunning() const { return operationWorker_.IsActive(); }
    bool NamesRunning() const { return namesWorker_.IsActive(); }
    // The cell texts of a row (all 33 columns).
    QStringList RowCells(int row) const;
    // The row whose column 0 holds link number n, -1 when none.
    int RowOfLink(std::uint32_t linkNumber) const;

    QLabel* titleLabel = nullptr;      // 1184
    QPushButton* addButton = nullptr;  // 1185
    CXListctrl* list = nullptr;        // 1186
    QTimer namesTimer;                 // timer 31

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct InFlight {
        bool active = false;
        std::uint32_t linkNumber = 0;
        std::uint32_t source = 0;  // (bus << 8) | controller the request went to
    };
    enum class Walk { Send, Delete };
    void StartWalk(Walk walk);
    void StartNamesWorker();
    void Deselect(int row);

    // What a send or delete walk shares with the view, whether or not the view outlives it:
    // the request in flight, and the count of the view's loads (a walk started before the
    // latest load ends at its next step).
    struct WalkShared {
        std::mutex mutex;
        InFlight inFlight;
        std::atomic<std::uint64_t> loadSerial{0};
    };
    std::shared_ptr<WalkShared> walk_ = std::make_shared<WalkShared>();
    std::unique_ptr<XListFill> fill_;
    std::shared_ptr<void> replyRegistration_;
    platform::WindowWorker namesWorker_;
    platform::WindowWorker operationWorker_;
};
