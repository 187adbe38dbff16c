#pragma once
// CResourceListForm: what the output and the input resource lists of a project node share:
// the 19 columns, the fill from the node's assignment rows, the names worker, the refresh
// path (timer 4 and a below-normal refresh worker), Delete, Select All and the context menu.
// Each list gives its table, its query, its reply event, its pause byte and its value cell.
//
// Workers touch the list only through the dispatcher (Run::Deliver) and hold no plain
// pointer to it: a call for a list that is gone is dropped. A name is written only while its
// row's column 0 still holds the ResId the worker read.
#include "common/controls/CommandMenu.h"
#include "link/DeviceLink.h"
#include "link/core/Address.h"
#include "platform/WindowWorker.h"
#include "project/ResourceListLogic.h"

#include <QString>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class CXListctrl;
class XListFill;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;

namespace platform { class AutoResetEvent; }

// Columns of both resource lists.
enum ResourceListColumn {
    COL_RES_ID = 0, COL_NAME = 1, COL_VALUE = 2, COL_UNIT = 3, COL_TYPE = 4, COL_CTR_ID = 5, COL_RID_TEXT = 6,
    COL_CTR_NAME = 7, COL_NO = 8, COL_BID = 9, COL_MID = 10, COL_SID = 11, COL_RID = 12, COL_TREE = 13,
    COL_MAXIMUM = 14, COL_IO = 15, COL_PROPORTION = 16, COL_RESOURCE = 17, COL_VALUE_NUM = 18,
    RESOURCE_LIST_COLUMNS = 19,
};

// Command ids of the lists' menus and buttons.
enum ResourceListCommand {
    CMD_RES_ADD = menus::RES_ADD, CMD_RES_DELETE = menus::RES_DELETE, CMD_RES_SELECT_ALL = menus::RES_SELECT_ALL,
    CMD_RES_SHOW_GROUP = menus::RES_SHOW_GROUP, CMD_RES_CONTROL = menus::RES_CONTROL, CMD_RES_CHECK = menus::RES_CHECK,
};

inline constexpr int TIMER_RES_NAMES = 1;
inline constexpr int TIMER_RES_REFRESH = 4;
inline constexpr int TIMER_RES_TIMED = 5;

// The five address bytes of a row (columns 9 to 13).
struct ResourceRowTarget {
    std::uint8_t bus = 0, master = 0, slave = 0, resource = 0, level = 0;
};

struct ResourceListConfig {
    QString table;        // OutResourceTab / InResourceTab (a fixed name)
    QString query;        // the node's rows, in display order, one '?' for the node id
    platform::AutoResetEvent* event = nullptr;        // the check worker's reply event
    std::atomic<std::uint8_t>* readPause = nullptr;   // the main frame's pause byte of the timed reads
    int purpose = 0;
    bool checkBoxes = false;  // column 0 carries the rows' check boxes
    // The output list's reads: only DALI gear rows, with their colour reads.
    bool daliReads = false;
};

// A read in flight: where it went and which row it was for.
struct ResourceReadFlight {
    bool active = false;
    ResourceRowTarget target;
    QString resId;
    platform::RunToken token;  // the check run that waits for it (manual reads)
};

class CResourceListForm : public QWidget {
    Q_OBJECT
public:
    CResourceListForm(ResourceListConfig config, QWidget* parent);
    ~CResourceListForm() override;

    const ResourceListConfig& Config() const { return config_; }

    void OnInitialUpdate();
    void SetupColumns();
    // Node 0 (the root) is only remembered; any other node refills the list.
    void SetNode(int node);
    // Reads the node's rows in one query and hands them to the list a slice at a time (all at
    // once for a few hundred); the names timer starts when the last row is in.
    void FillList();
    bool IsFilling() const;
    void AddRow(std::uint8_t bus, std::uint8_t master, std::uint8_t slave, std::uint8_t resource, std::uint8_t level);
    // Redraws a row's value from the device model (user-interface thread).
    virtual void RefreshRow(int row) = 0;
    // Stores the value in the device model and arms timer 4 once. Any thread: the arming is
    // done on the list's thread.
    void UpdateResourceValue(int bus, int master, int slave, int resource, int value);

    bool IsReadBusy() const;

    // ---- value reads
    // Manual reads of the selected rows on the check worker (restarts it).
    virtual void OnCheck();
    // Timer 5's step: the pauses counted down, then one timed read when they are over.
    void TimedStep();
    void TimedValueRead();
    void TimedColourRead();
    void SetTimedRowValue(int value);
    // Replies and time-outs of the list's purpose (user-interface thread).
    void OnDeviceReply(const ReplyRecord* reply);
    void OnDeviceTimeout();
    const ResourceReadFlight& TimedFlight() const { return timedFlight_; }
    const ResourceReadFlight& ManualFlight() const { return manualFlight_; }
    void StopWorkers();
    void StartNamesWorker();
    void StartRefreshThread();
    void ReadRowAddress(int row);
    void OnTimer(int id);
    bool IsTimerActive(int id) const;

    void OnDelete();
    void OnSelectAll();
    void OnContextMenu(const QPoint& pos);
    // The popup with its items enabled by the command rules (run as it opens).
    QMenu* BuildContextMenu();
    virtual bool IsCommandEnabled(int id) const;
    virtual void RunCommand(int id);
    void OnDestroy();

    CXListctrl* list = nullptr;
    QLabel* caption = nullptr;
    QPushButton* addButton = nullptr;
    int nodeId = -1;
    ResourceRowTarget rowTarget;
    std::uint8_t timedRow = 0, timedFailures = 0, timedPause = 0;
    int refreshTimerArmed = 0;

    // The workers, one of each at most, with their run flags.
    platform::WindowWorker checkWorker;
    platform::WindowWorker namesWorker;
    platform::WindowWorker refreshWorker;
    std::atomic<int> checkRun{0};
    std::atomic<int> namesRun{0};
    std::atomic<int> refreshRun{0};
    // Refresh passes begun (for tests and the benchmark).
    std::atomic<int> refreshPasses{0};

    // Time seams; the product keeps 50, 50, 10 and 500 ms.
    static int namesDelayMs;
    static int refreshTickMs;
    static int refreshPauseMs;
    static int timedTickMs;
    // The names worker's lookup (tests); empty: CLightingApp::GetResourceName.
    static std::function<QString(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t)> resourceNameSource;
    // Called on the refresh worker as each pass begins (tests).
    static std::function<void()> refreshPassStarted;
    // The random source of the rest after a pass (tests); empty: rand().
    static std::function<int()> randomSource;

protected:
    // The value cell of a new row (column 2 and column 18).
    virtual void FillValueCell(int row, const ValueCellInput& in) = 0;
    // Column 0's heading and column 2's.
    virtual QString Column0Heading() const = 0;
    virtual QString ValueHeading() const = 0;
    // Before the rows are deleted by a fill.
    virtual void BeforeRowsDeleted() {}
    // After UpdateResourceValue armed the refresh (list's thread).
    virtual void AfterValueUpdated() {}
    virtual void OnAdd() = 0;
    // True while this list is the project view's list of its kind (its replies reach it).
    virtual bool IsViewList() const = 0;
    // Log texts of the requests.
    virtual QString TimedValueLine() const = 0;
    // A click and a double-click in the list.
    virtual void OnListClick() {}
    virtual void OnListDoubleClick() { OnCheck(); }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    void ArmRefresh();
    ValueCellInput RowValueInput(int row, bool* ok) const;

    int buttonStripHeight_ = 34;

    void MoveRoundRobinOn();
    void FailedTimedRead();
    bool FindTimedRow(ResourceRowTarget* target, QString* resId);
    void SendRead(const ResourceRowTarget& t, bool colour, int kind, const QString& line) const;
    void StoreColour(const ResourceRowTarget& t, const struct ColourAnswer& a, int* level) const;
    void ReleaseManual(bool store, int value);

private:
    ResourceListConfig config_;
    std::unique_ptr<XListFill> fill_;
    QTimer* timer1_ = nullptr;
    QTimer* timer4_ = nullptr;
    QTimer* timer5_ = nullptr;
    bool destroyed_ = false;
    ResourceReadFlight timedFlight_;
    ResourceReadFlight manualFlight_;
    LinkRegistration readRegistration_;
};
