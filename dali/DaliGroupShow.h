#pragma once
// CDaliGroupShow: the group-member pane ("Group Devices", control id 553). It lists the DALI
// gear of one group of a controller, or all its gear, with their names and the device model's
// values; "Check" reads the selected rows from the devices and "Control..." opens a row's
// output control panel through the project view's output list.
//
// Workers reach the list only through the dispatcher (Run::Deliver) and hold no plain pointer
// to it. A name is written only while its row's column 0 still holds the ID the worker read.
#include "common/controls/ValueCell.h"
#include "common/frame/DockablePane.h"
#include "link/DeviceLink.h"
#include "platform/WindowWorker.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

class CXListctrl;
class QMenu;
class QTimer;

// The row address the pane works on (ShowGroup, the Check worker, "Control...").
struct GroupRowAddress {
    std::uint8_t bus = 0, master = 0, slave = 0, resource = 0, level = 0;
};

// What the value cell of a gear row shows (column 2): the shared value cell of a gear
// resource, with W in an RGB cell's text when the gear has more than 3 channels.
using GroupValueCell = ValueCell;
struct GroupValueInput {
    QString io, type, maximum, proportion;
    int level = 0, mirek = 0;
    std::uint8_t red = 0, green = 0, blue = 0, white = 0, dt8Features = 0;
};
GroupValueCell ComputeGroupValueCell(const GroupValueInput& in);

class CDaliGroupShow : public CDockablePane {
    Q_OBJECT
public:
    explicit CDaliGroupShow(QWidget* parent = nullptr);
    ~CDaliGroupShow() override;

    bool Create() override;
    CXListctrl* list = nullptr;
    std::uint8_t group = 255;
    int refreshTimerArmed = 0;

    // The members of one DALI group of a controller (0..15; 16..254 all its gear; 255 none).
    void ShowGroup(std::uint8_t bus, std::uint8_t master, std::uint8_t group, std::uint8_t resource);
    // Caption "Show Group - " + text.
    void SetTitle(const QString& title);
    // One refresh pass over all rows, unless one is already armed.
    void StartRefreshTimer();

    void FillList();
    void AddRow(std::uint8_t bus, std::uint8_t master, std::uint8_t slave, std::uint8_t resource);
    void RefreshRow(int row);
    void StartNamesThread();
    void OnRefreshTick();
    void StartCheck();
    void OpenControl();
    void OnSelectAll();
    void StopWorkers();
    void OnDeviceReply(const ReplyRecord* reply);
    void OnDeviceTimeout();

    bool IsCommandEnabled(int id) const;
    void RunCommand(int id);
    QMenu* BuildContextMenu();

    GroupRowAddress Current() const;
    void SetCurrent(const GroupRowAddress& a);
    bool IsTimerActive(int id) const;

    platform::WindowWorker checkWorker;
    platform::WindowWorker namesWorker;
    platform::WindowWorker refreshWorker;
    std::atomic<int> checkRun{0};
    std::atomic<int> namesRun{0};
    std::atomic<int> refreshRun{0};

    // Time seams; the product keeps 50, 50 and 10 ms.
    static int namesDelayMs;
    static int refreshTickMs;
    static int refreshPauseMs;
    // The names worker's lookup (tests); empty: the shared resource-name query.
    static std::function<QString(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t)> resourceNameSource;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyValueCell(int row, const GroupValueInput& in);
    bool RowInput(int row, GroupValueInput* in) const;
    void ReadRowAddress(int row);

    mutable std::mutex currentLock_;
    GroupRowAddress current_;
    std::atomic<int> flightCommand_{0};
    QTimer* timer10_ = nullptr;
    QTimer* timer14_ = nullptr;
    LinkRegistration registration_;
};
