#pragma once
// CDriverListView: the device list, a view in the main window's client area. It lists the
// devices one level below the device tree's selection (bus controllers for the root,
// controllers for a bus, gear for a controller or a gear) with what the project stores and
// their live status from the device model. The group column of gear rows is filled by a
// worker after each fill; rows are refreshed in the background when devices report.
//
// Workers touch the list only through the UI dispatcher, and a refreshed row is written only
// while its column 0 still holds the ID the worker read.
#include "devices/DeviceListCommands.h"
#include "link/DeviceLink.h"
#include "link/core/Address.h"
#include "platform/WindowWorker.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>

class CClassView;
class CXListctrl;
class QMenu;
class QTimer;

// The rows' level and the device the device-list commands act on (user-interface state).
extern DeviceTarget g_listTarget;
// The list row of the device the commands act on.
extern std::uint8_t g_listTargetRow;

// The run flags of the list's workers (the workers themselves belong to the view).
extern std::atomic<int> g_deviceListCommandRun;
extern std::atomic<int> g_groupColumnRun;
extern std::atomic<int> g_rowRefreshRun;

inline constexpr int DEVICE_LIST_ID = 1036;
inline constexpr int TIMER_GROUP_COLUMN = 3;
inline constexpr int TIMER_ROW_REFRESH = 4;

class CDriverListView : public QWidget {
    Q_OBJECT
public:
    explicit CDriverListView(QWidget* parent = nullptr);
    ~CDriverListView() override;

    CXListctrl* listCtrl = nullptr;
    int rowRefreshArmed = 0;
    // The workers: a slot is "busy" while its worker runs.
    platform::WindowWorker commandWorker;
    platform::WindowWorker groupColumnWorker;
    platform::WindowWorker rowRefreshWorker;
    QString shownPath;

    void OnInitialUpdate();
    void SetupColumns();
    void RefreshList(bool force);
    void FillList(bool force);
    void StartRowRefresh();
    int FindRowById(const QString& id) const;
    // The DALI groups of one gear, for the selection level given (empty unless 2 or 3).
    static QString GetGroupText(const QString& ctrId, int selectionLevel);
    QString GetGroupText(const QString& ctrId) const;
    bool IsWorkerBusy() const;
    void StopWorkers();
    void StartGroupColumnWorker();
    int StartRowRefreshWorker();
    void OnTimer(int id);
    bool IsTimerActive(int id) const;

    void OnContextMenu(const QPoint& pos);
    // The list's context menu (the device-list commands, greyed until they are built).
    QMenu* BuildContextMenu();
    void OnListKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void OnDeleteRow();
    void OnEditDevice() {}
    void OnDestroy();

    // ---- the device commands of the context menu (administrators only: reset, restore, clear)
    void OnCheckStatus();
    void OnReadVersion();
    void OnQueryGroup();
    void OnReadTime();
    void OnCheckManagementControl();
    void OnCheckSequenceControl();
    void OnCheckTimingControl();
    void OnCorrectionTime();
    void OnClearManagementData();
    void OnResetDevice();
    void OnRestoreDefaults();
    // Their enable states when the menu opens.
    bool OnUpdateReadTime() const;
    bool OnUpdateCorrectionTime() const;
    bool OnUpdateCheckManagementControl() const;
    bool OnUpdateClearManagementData() const;
    bool OnUpdateResetDevice() const;
    bool OnUpdateRestoreDefaults() const;
    bool OnUpdateCheckSequenceControl() const;
    bool OnUpdateCheckTimingControl() const;
    bool OnUpdateQueryGroup() const;
    // A double click on the list: "Check Status".
    void OnListDoubleClick();
    // The row's target into g_listTarget and g_listTargetRow (user-interface thread).
    DeviceTarget ParseListRow(int row);
    // The answers and time-outs of the commands' requests (purpose 340).
    void OnDeviceReply(ReplyRecord* reply);
    void OnDeviceTimeout();

    // The request in flight: what the answer handlers act on, written with ParseListRow.
    struct InFlight {
        bool active = false;
        DeviceTarget target;
        int level = 0;
        std::uint8_t command = 0;
        int requestKind = 0;
        int row = -1;
        QString id;
        int waitMs = 0;
    };
    const InFlight& RowInFlight() const { return inFlight_; }

    // The PC's local time as the clock setting sends it (a seam for tests).
    static std::function<QDateTime()> localTime;

    // The device tree the list follows; default the main window's pane.
    void SetClassView(CClassView* view) { classView_ = view; }
    CClassView* ClassView() const;

    // Timer intervals (the time seam for tests); the product keeps 50 and 250 ms.
    static int groupColumnDelayMs;
    static int rowRefreshTickMs;
    static int rowRefreshPauseMs;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A start-up or presence report of the device model: the rows are refreshed while this
    // is the program's device list.
    void OnDeviceReport();
    // Starts command's worker over the selected rows, stopping one that runs.
    void StartCommand(devlist::Command command);
    // The question, then the user's own password; true to go on.
    bool ConfirmAdministrative(const QString& question);
    // Writes the row's cells only while it still shows the device in flight.
    bool RowStillInFlight() const;
    void SetStatusCell(const QString& text, unsigned back);
    void AppendResult(const QString& text, int back);
    void DecodeGearStatus(const ReplyRecord& reply);
    void SetOffline(const InFlight& f, int level);

    InFlight inFlight_;
    LinkRegistration replyRegistration_;

    CClassView* classView_ = nullptr;
    QTimer* timer3_ = nullptr;
    QTimer* timer4_ = nullptr;
    bool destroyed_ = false;
};
