#pragma once
// CDaliPropertyScene: the "Scene" page (415) of the resource settings sheet of a sensor or a
// presence detector. It reads and writes the device's sixteen scene levels (registers 12 ..
// 43) through its controller, one request per press from the user-interface thread.
#include "common/controls/PropertySheet.h"
#include "link/core/Records.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QAbstractItemModel;

// What the page copies from the properties pane when it is made.
struct ScenePageTarget {
    std::uint8_t bus = 0;
    std::uint8_t master = 0;
    std::uint8_t gear = 255;   // short address 0..63; 255 a resource of the controller itself
    std::uint8_t group = 16;   // DALI group 0..15, 16 none
    QString idText;            // the ID text of the pane's anchor row
};

namespace dali {

inline constexpr int SCENE_REQUEST_KIND = 12;
inline constexpr int SCENE_LEVEL_ITEMS = 256;
inline constexpr int SCENE_MASK_ITEM = 255;
// The level list of scene k (control ids of the template).
inline constexpr std::array<int, 16> SCENE_LIST_IDS = {1003, 1011, 1004, 1005, 1012, 1013, 1006, 1014,
                                                       1007, 1015, 1008, 1016, 1009, 1017, 1010, 1018};
// The label before the list of scene k.
constexpr int SceneLabelId(int scene) { return 1260 + scene; }

// The 256 texts of a level list: "0 (OFF)", "n (p%)" with p from g_arcLevelPercent, "255 (MASK)".
std::vector<QString> SceneLevelTexts();
// The one item model every level list of every scene page shows (made once, on the UI thread).
QAbstractItemModel* SharedSceneLevelModel();

// The target byte (TargetByGroup: gear 0..63 the gear, else 64 + group, 80 without group).
std::uint8_t SceneTarget(std::uint8_t gear, std::uint8_t group);
// Command 3: [target, 12, 0, 16].
std::vector<std::uint8_t> SceneReadData(std::uint8_t target);
// Command 16: [target, 12, 0, 16, 32, then 0, level for scenes 0 .. 15] (37 bytes).
std::vector<std::uint8_t> SceneSaveData(std::uint8_t target, const std::array<std::uint8_t, 16>& levels);

// What a reply means to the page.
struct SceneReply {
    bool ok = false;  // "OK." (else "Failure.")
    std::optional<std::array<std::uint8_t, 16>> levels;  // the levels to select, when the reply fills
};
// Command 3 'Y': kind 12 with byte count 32 fills (34 bytes needed, else a refusal); any other
// count or kind is "OK." without filling. Command 16 'Y': "OK.". Anything else: "Failure.".
SceneReply ReadSceneReply(const ReplyRecord& reply);

} // namespace dali

class CDaliPropertyScene : public CPropertyPage {
    Q_OBJECT
public:
    explicit CDaliPropertyScene(ScenePageTarget target, QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnRead();   // 1001
    void OnSave();   // 1000
    void OnDeviceReply(ReplyRecord* reply);

    // The level list of scene k (0..15).
    QComboBox* SceneList(int scene) const { return lists_[static_cast<std::size_t>(scene & 0x0F)]; }
    QLabel* SceneLabel(int scene) const { return labels_[static_cast<std::size_t>(scene & 0x0F)]; }
    bool ListsFilled() const { return filled_; }

    const ScenePageTarget target;
    QPushButton* readButton = nullptr;  // 1001
    QPushButton* saveButton = nullptr;  // 1000

private:
    void FillLists();

    std::array<QComboBox*, 16> lists_{};
    std::array<QLabel*, 16> labels_{};
    bool filled_ = false;
};
