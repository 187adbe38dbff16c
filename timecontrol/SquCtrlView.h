#pragma once
// CSquCtrlView: the sequence view. Lists the controllers that have sequence tables in their
// four slots (SequenceCtrlTab), starts, stops and queries those slots in the controllers,
// clears them, opens the slot dialog and prints the list.
#include "common/frame/CmdUI.h"
#include "link/core/Address.h"
#include "link/core/Records.h"
#include "platform/WindowWorker.h"
#include "timecontrol/TimeQueries.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CXListctrl;
class QMenu;
class PrintDc;
struct PrintInfo;

inline constexpr int SEQUENCE_LIST_ID = 1172;

// The list's columns.
enum SequenceColumn {
    SQ_NO = 0,
    SQ_ID = 1,
    SQ_BUS = 2,
    SQ_MASTER = 3,
    SQ_NAME = 4,
    SQ_TABLE1 = 5,  // slot k: label in 3 + 2k, stored value in 4 + 2k
    SQ_SET1 = 6,
    SQ_COLUMNS = 13,
};

// The menu's commands.
inline constexpr int ID_SEQUENCE_ADD = 32985;
inline constexpr int ID_SEQUENCE_DELETE = 32986;
inline constexpr int ID_SEQUENCE_QUERY = 33140;
inline constexpr int ID_SEQUENCE_LOOP1 = 33028;   // .. 33031
inline constexpr int ID_SEQUENCE_ONCE1 = 33032;   // then 33037, 33038, 33039
inline constexpr int ID_SEQUENCE_STOP1 = 33033;   // .. 33036

// The view's program-wide state: the parameters of the last command and the row in work.
extern std::uint8_t g_sequenceSlot;   // 1..4; 0 all slots (query)
extern std::uint8_t g_sequenceMode;   // 0 stop, 1 start in a loop, 2 start once
extern DeviceTarget g_sequenceTarget; // the controller of the row in work (user-interface thread)
extern std::uint8_t g_sequenceRow;    // the row in work (user-interface thread)


namespace sequence {
// The table number of a slot value ("S3" -> 3); 0 for "S0", empty or no digits.
int SlotNumber(const QString& value);
// The leading decimal digits of a text as a number; 0 without any.
int LeadingNumber(const QString& text);
// The data of command 22 for a slot and mode (0 stop, 1 loop, 2 once).
std::vector<std::uint8_t> RunFrame(int slot, int mode);
// The log line of a run command for a row's ID.
QString RunLogLine(const QString& id, int slot, int mode);
// The target a row's ID names.
DeviceTarget TargetOfId(const QString& id);
// The Output text of a query reply of 'Y' and three bytes a slot.
QString QueryText(const std::uint8_t* data, int length);
// The controller's sequence flag set or cleared; only for bus and master in 0..31.
void SetSequenceFlag(int bus, int master, bool on);
// The rows of a page (1-based) of the printout, 34 a page.
QVector<int> PrintRowsOfPage(int page, int itemCount);
// The printout's title: the text of the time tree's selected item; empty without one.
QString PrintTitle();
} // namespace sequence

class CSquCtrlView : public QWidget {
    Q_OBJECT
public:
    explicit CSquCtrlView(QWidget* parent = nullptr);
    ~CSquCtrlView() override;

    void OnInitialUpdate();
    // Rebuilds the list and every controller's sequence flag from SequenceCtrlTab.
    void Reload();
    // Appends a row (the slot dialog adds its controller this way) and sets its flag.
    int AppendRow(const SequenceRow& row);

    // The menu's commands.
    void OnAddSequence();
    void OnDeleteSequence();
    void OnUpdateAddSequence(CCmdUI& ui) const;
    void OnUpdateDeleteSequence(CCmdUI& ui) const;
    void OnQuery();
    // mode 0 stop, 1 loop, 2 once; slot 1..4.
    void OnRun(int slot, int mode);
    void OnSelectAll();

    // Replies and time-outs of purpose 465.
    void OnDeviceReply(ReplyRecord* reply);
    void OnDeviceTimeout();

    // The context menu (menu 492, Chinese 467) with its entries' states.
    QMenu* BuildContextMenu();
    // globalPos: where it opens; byMouse: the anchor row is selected first.
    void OnContextMenu(const QPoint& globalPos, bool byMouse);

    // The worker's stop on closing (at most 2 T).
    void StopWorker();
    bool WorkerRunning() const { return worker_.IsActive(); }

    // The slot dialog, run modally by Add (tests put their own runner in its place).
    static std::function<void(CSquCtrlView* view)>& SlotDialogRunner();

    CXListctrl* list = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    enum class Work { Run, Query, Clear };
    void StartWorker(Work work);
    // On the user-interface thread: the row in work and its target.
    void SetTargetFromRow(int row);
    // The row holding a controller id, preferring the given row; -1 when none.
    int RowOfId(const QString& id, int preferred) const;
    void Deselect(int row);
    void InitColumns();

    QString targetId_;  // column 1 of the row in work
    std::shared_ptr<void> replyRegistration_;
    platform::WindowWorker worker_;
};

// The printout of the list (the print source of the sequence view).
void PrintSequences(PrintDc& dc, PrintInfo info);
