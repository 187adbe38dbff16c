#pragma once
// CAddGroupDlg: the "Group" page of the resource settings sheet (342). For one DALI group of a
// controller it lists the controller's gear outside and inside the group, moves one gear in or
// out with one DALI command (the row moves and the project keeps it when the gear accepts),
// and "Save" sends the whole membership again on its worker.
//
// The page's decisions (the combo's items, the two lists, the command bytes) are plain
// functions below, so that tests reach them without a window.
#include "common/controls/PropertySheet.h"
#include "link/DeviceLink.h"
#include "platform/WindowWorker.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

class CXListctrl;
class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

// What the page is opened for, as the properties pane hands it over.
struct GroupPageTarget {
    std::uint8_t bus = 0;
    std::uint8_t master = 0;
    std::uint8_t address = 255;
    std::uint8_t group = 16;  // the group of the resource, 0..15 (16: none)
};

// One gear row of either list: ID (CtrId), Name, Model and the hidden CtrlModel text.
struct GroupGearRow {
    QString id, name, model, modelCode;
    bool operator==(const GroupGearRow&) const = default;
};
struct GroupGearLists {
    std::vector<GroupGearRow> nonMembers, members;
};

// The items of the group combo for a controller: for each group resource of its type (at most
// 16), the resource's name (or its Resource text) + " (" + the Resource text + ")". Empty when
// the controller's type-table row is missing.
std::vector<QString> GroupComboItems(std::uint8_t bus, std::uint8_t master);
// The text between "(" and ")" of a combo item.
QString GroupNameOfItem(const QString& item);
// The controller's gear (MachineTab) split by SG<group>Use of their Tab_DALI_BALLAST rows (NULL
// a non-member); a gear without ballast row is in neither list. Both empty for a group
// outside 0..15 or a provider error.
GroupGearLists LoadGroupGear(std::uint8_t bus, std::uint8_t master, int group);
// The short address after the first "A" of a gear ID; nullopt when there is none in 0..63.
std::optional<std::uint8_t> ShortAddressOfId(const QString& id);
// The data of ADD TO GROUP (add) or REMOVE FROM GROUP for short address a.
std::vector<std::uint8_t> GroupCommandData(std::uint8_t a, bool add, std::uint8_t group);

// The group every command and database update of the open page uses (255: none).
extern std::atomic<std::uint8_t> g_groupPageGroup;

class CAddGroupDlg : public CPropertyPage {
    Q_OBJECT
public:
    enum { COL_ID = 0, COL_NAME = 1, COL_MODEL = 2, COL_MODEL_CODE = 3 };
    static constexpr int KIND_SAVE_STEP = 72;

    explicit CAddGroupDlg(const GroupPageTarget& target, QWidget* parent = nullptr);
    ~CAddGroupDlg() override;

    CXListctrl* nonMemberList = nullptr;  // 1037
    CXListctrl* memberList = nullptr;     // 1004
    QComboBox* groupCombo = nullptr;      // 1193
    QLabel* groupNameLabel = nullptr;     // 1194
    QPushButton* addButton = nullptr;     // 1162 ">"
    QPushButton* removeButton = nullptr;  // 1163 "<"
    QPushButton* saveButton = nullptr;    // 1359

    std::uint8_t bus = 0, master = 0, address = 255;
    std::uint8_t group = 16;
    QString groupName;

    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    void LoadGearLists();
    void OnAddToGroup();
    void OnRemoveFromGroup();
    void OnGroupChanged();
    void OnSave();
    void OnDeviceReply(const ReplyRecord* reply);
    void OnDeviceTimeout();
    void StopSaveThread();

    // True while a single add or remove waits for its reply, its time-out or its guard (10 T).
    bool WaitingForMove() const { return pending_.has_value(); }
    bool Saving() const { return saveWorker_.IsActive(); }
    // The save worker's run flag.
    std::atomic<int> saveRun{0};

private:
    struct PendingMove {
        QString id;
        int kind = 0;
    };
    void SendSingle(bool add);
    void TakeGroupFromCombo();
    void MoveRow(const QString& id, bool toMembers);

    std::optional<PendingMove> pending_;
    QTimer* pendingGuard_ = nullptr;
    platform::WindowWorker saveWorker_;
};
