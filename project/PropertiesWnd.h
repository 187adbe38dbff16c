#pragma once
// CPropertiesWnd: the resource pane of the device selected in the device tree
// ("Resources-Devices", control id 150), with its resource list (control 1090). It switches
// outputs by hand, renames a resource and opens the resource settings sheet, whose pages it
// chooses by the resource's type and through which the link reaches an open page.
#include "common/frame/DockablePane.h"
#include "link/DeviceLink.h"
#include "link/core/Address.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class CXListctrl;
class CPropertyPage;
class CPropertySheet;
class QMenu;

// The resource the commands and the settings sheet act on.
struct ResourceSheetTarget {
    std::uint8_t bus = 0;
    std::uint8_t master = 0;          // 0..31, or 126 for the bus controller itself
    std::uint8_t address = 0;         // DALI short address, 255 for a controller's own resource
    std::uint8_t resource = 0;        // the anchor row's resource number
    std::uint8_t groupNumber = 16;    // 0..15 for a DALI group resource, else 16
    QString resourceType;             // the anchor row's Type text
};

// The pages of the open settings sheet and the sheet itself; all null while no sheet is open.
struct ResourceOpenPages {
    CPropertyPage* scenes415 = nullptr;        // CDaliPropertyScene
    CPropertyPage* input107 = nullptr;         // CPropertyPageGenele
    CPropertyPage* group342 = nullptr;         // CAddGroupDlg
    CPropertyPage* key495 = nullptr;           // CDALIKey
    CPropertyPage* sensor497 = nullptr;        // CDALI_Sensor
    CPropertyPage* wifi589 = nullptr;          // CWifiSetting
    CPropertyPage* pir590 = nullptr;           // CDaliPir
    CPropertyPage* modbusCodes591 = nullptr;   // CModbusMasterCode
    CPropertyPage* modbusBaud592 = nullptr;    // CModbusBaudrate
    CPropertySheet* sheet = nullptr;
    CPropertyPage* dt8Scene105 = nullptr;      // CSlaveVerDT8Sence
    CPropertyPage* dt8106 = nullptr;           // ProperSlaveDt8Ver
    CPropertyPage* voltage1487 = nullptr;      // CPropertyPageVolage

    // The pointer of a page kind by its purpose id, or null for another id.
    CPropertyPage** Slot(int purposeId);
    CPropertyPage* Page(int purposeId) { CPropertyPage** s = Slot(purposeId); return s ? *s : nullptr; }
    bool AllNull() const;
};

class CPropertiesWnd : public CDockablePane {
    Q_OBJECT
public:
    explicit CPropertiesWnd(QWidget* parent = nullptr);
    ~CPropertiesWnd() override;

    bool Create() override;
    CXListctrl* resourceList = nullptr;
    ResourceSheetTarget sheetTarget;
    QString devicePath;
    ResourceOpenPages openPages;

    // The caption: "Resources -" and the path of the device selected in the device tree.
    void UpdateTitle(const QString& devicePath);
    // Rebuilds the resource list for the selected device.
    void FillResourceList();
    void ClearOpenPages();
    // A reply to an output command (purpose 1090).
    void OnDeviceReply(ReplyRecord* reply);

    // The context menu's commands.
    void OnEdit();               // 32845
    void OnOff();                // 32917
    void OnRecallMinLevel();     // 33117
    void OnRecallMaxLevel();     // 32918
    void OnGotoScene();          // 32914
    void OnSettingResource();    // 32844

    // The context menu (its first popup) with its items enabled for the anchor row; the caller
    // owns it. Null when the list has no row.
    QMenu* MakeContextMenu();
    // The anchor row's texts (empty without an anchor row).
    int AnchorRow() const;
    QString AnchorText(int column) const;

    // The kind of the page, when the page belongs to the open sheet; 0 otherwise.
    int OpenPagePurpose(const CPropertyPage* page) const;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void SendLevel(int level);
    bool TakeAnchorResource();
    void SendOutputControl(const std::vector<std::uint8_t>& data, const QString& log, const QString& logNoReply);
    bool ReachablePage(int purposeId);

    std::uint32_t pendingDestination_ = 0xFFFFFFFFu;  // the device whose reply is taken
    bool lastSendAccepted_ = false;
    std::vector<LinkRegistration> registrations_;
};

// Enabling of the context menu's items.
struct ResourceMenuState {
    bool edit = false;
    bool output = false;           // Off, Recall Min Level, Recall Max Level, Goto Scene
    bool settingResource = true;   // unchanged without an anchor row
};
ResourceMenuState ResourceMenuStateFor(std::uint8_t userRights, bool hasAnchor, const QString& io,
                                       const QString& type);
