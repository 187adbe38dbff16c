/*
 * Builds the scene page for a DALI gear or group: sixteen lists of levels 0..255, filled from a
 * model shared across the application. Read and Save each send one register request through Link()
 * from the user-interface thread. The dali helpers turn gear and group into a target byte, build
 * the read and write payloads from REG_SCENE_0 onward, and parse the reply. OnDeviceReply then
 * applies the parsed levels to the lists.
 */
#include "dali/DaliPropertyScene.h"

#include "common/AppSettings.h"
#include "common/output/LogPalette.h"
#include "dali/DaliConventions.h"
#include "dali/DaliShell.h"
#include "link/DeviceLink.h"
#include "link/Purposes.h"
#include "link/core/Address.h"
#include "link/core/Commands.h"
#include "link/core/Levels.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStringListModel>

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("CDaliPropertyScene", text);
}

void Log(const QString& text, int back)
{
    DaliShell().LogOutput(0, LOG_BLACK, back, text);
}

} // namespace

namespace dali {

// 256 texts in level order: "0 (OFF)", then 1..254 with the percentage from g_arcLevelPercent to
// three decimals, then "255 (MASK)". An item's index therefore equals its level byte.
std::vector<QString> SceneLevelTexts()
{
    std::vector<QString> texts;
    texts.reserve(SCENE_LEVEL_ITEMS);
    texts.push_back(QStringLiteral("0 (OFF)"));
    for (int n = 1; n <= 254; ++n)
        texts.push_back(QStringLiteral("%1 (%2%)").arg(n).arg(g_arcLevelPercent[static_cast<std::size_t>(n)], 0, 'f', 3));
    texts.push_back(QStringLiteral("255 (MASK)"));
    return texts;
}

QAbstractItemModel* SharedSceneLevelModel()
{
    // Sixteen lists on every open page show the same 256 texts: one model, made once and
    // owned by the application.
    static QPointer<QStringListModel> model;
    // The QPointer turns null if the model is deleted, so the next call builds a new one.
    if (!model) {
        const auto texts = SceneLevelTexts();
        model = new QStringListModel(QStringList(texts.begin(), texts.end()), QCoreApplication::instance());
    }
    return model;
}

std::uint8_t SceneTarget(std::uint8_t gear, std::uint8_t group)
{
    // When TargetByGroup yields nothing, 80 is used as the target.
    return TargetByGroup(gear, group).value_or(80);
}

std::vector<std::uint8_t> SceneReadData(std::uint8_t target)
{
    // Sixteen registers from REG_SCENE_0, one per scene.
    return ReadRegisters(target, REG_SCENE_0, 16);
}

std::vector<std::uint8_t> SceneSaveData(std::uint8_t target, const std::array<std::uint8_t, 16>& levels)
{
    // Each level byte is widened to a 16-bit register value.
    return WriteRegisters(target, REG_SCENE_0, std::vector<std::uint16_t>(levels.begin(), levels.end()));
}

SceneReply ReadSceneReply(const ReplyRecord& reply)
{
    SceneReply result;
    // A refused reply gives ok false and no levels. A write acknowledgement is ok with no levels.
    if (!reply.Accepted())
        return result;
    if (reply.command == CMD_WRITE_GEAR_REGISTERS) {
        result.ok = true;
        return result;
    }
    if (reply.command != CMD_READ_GEAR_REGISTERS)
        return result;
    // Levels are parsed only for a scene read with byte count 32. Each register is a byte pair
    // from data[2], and the level is its second byte: scene k at data[3 + 2k], so scene 15 needs
    // data[33], hence length 34. Any other register read is ok without levels.
    if (reply.requestKind == SCENE_REQUEST_KIND && reply.length >= 2 && reply.data[1] == 32) {
        // A byte count of 32 promises sixteen values; fewer bytes are a refusal.
        if (reply.length < 34)
            return result;
        std::array<std::uint8_t, 16> levels{};
        for (std::size_t k = 0; k < 16; ++k)
            levels[k] = reply.data[3 + 2 * k];
        result.levels = levels;
    }
    result.ok = true;
    return result;
}

} // namespace dali

CDaliPropertyScene::CDaliPropertyScene(ScenePageTarget t, QWidget* parent)
    : CPropertyPage(Tr("Scene"), parent), target(std::move(t))
{
    setObjectName(QStringLiteral("daliPropertyScene"));
    auto* grid = new QGridLayout(this);
    // Scenes fill two columns: scene s goes to row s/2, with its label in column (s%2)*2 and its
    // list beside it. For example, scene 5 lands at row 2, columns 2 and 3. The buttons go in row
    // 8, below the eight rows.
    for (int scene = 0; scene < 16; ++scene) {
        auto* label = new QLabel(Tr("Scene %1").arg(scene), this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setObjectName(QStringLiteral("label%1").arg(dali::SceneLabelId(scene)));
        auto* list = new QComboBox(this);
        list->setObjectName(QStringLiteral("list%1").arg(dali::SCENE_LIST_IDS[static_cast<std::size_t>(scene)]));
        list->setProperty("controlId", dali::SCENE_LIST_IDS[static_cast<std::size_t>(scene)]);
        const int row = scene / 2;
        const int column = (scene % 2) * 2;
        grid->addWidget(label, row, column);
        grid->addWidget(list, row, column + 1);
        labels_[static_cast<std::size_t>(scene)] = label;
        lists_[static_cast<std::size_t>(scene)] = list;
    }
    readButton = new QPushButton(Tr("Read"), this);
    readButton->setObjectName(QStringLiteral("button1001"));
    saveButton = new QPushButton(Tr("Save"), this);
    saveButton->setObjectName(QStringLiteral("button1000"));
    grid->addWidget(readButton, 8, 1);
    grid->addWidget(saveButton, 8, 3);
    // Enabled once the lists are complete.
    readButton->setEnabled(false);
    saveButton->setEnabled(false);
    connect(readButton, &QPushButton::clicked, this, [this] { OnRead(); });
    connect(saveButton, &QPushButton::clicked, this, [this] { OnSave(); });
}

void CDaliPropertyScene::OnInitDialog()
{
    if (Sheet())
        Sheet()->SetPageCaption(this, Tr("Scene"));
    // The texts are set again through Tr when the page is shown, after the constructor set them
    // once.
    for (int scene = 0; scene < 16; ++scene)
        labels_[static_cast<std::size_t>(scene)]->setText(Tr("Scene %1").arg(scene));
    readButton->setText(Tr("Read"));
    saveButton->setText(Tr("Save"));
    FillLists();
}

void CDaliPropertyScene::FillLists()
{
    // The lists share one model, so filling them is one attach each, done here on the UI
    // thread; nothing is left running when the page goes away.
    QAbstractItemModel* model = dali::SharedSceneLevelModel();
    for (QComboBox* list : lists_) {
        list->setUpdatesEnabled(false);
        list->setModel(model);
        // Every list starts at the MASK item until a read replaces it.
        list->setCurrentIndex(dali::SCENE_MASK_ITEM);
        list->setUpdatesEnabled(true);
        list->update();
    }
    filled_ = true;
    readButton->setEnabled(true);
    saveButton->setEnabled(true);
}

void CDaliPropertyScene::OnRead()
{
    // Cleared so lists stay empty if the read fails or is never answered.
    for (QComboBox* list : lists_)
        list->setCurrentIndex(-1);
    const std::uint8_t t = dali::SceneTarget(target.gear, target.group);
    SendRequest request = MakeRequest(target.bus, MakeDeviceAddress(target.bus, target.master), CMD_READ_GEAR_REGISTERS,
                                      dali::SceneReadData(t), PURPOSE_DALI_SCENES, 3 * g_comTimeout.load(),
                                      (target.idText + Tr(">Read Scene ... ")).toStdString(), dali::SCENE_REQUEST_KIND);
    Link().Send(request);
}

void CDaliPropertyScene::OnSave()
{
    std::array<std::uint8_t, 16> levels{};
    for (std::size_t k = 0; k < 16; ++k) {
        const int index = lists_[k]->currentIndex();
        // A list without selection, or an index outside the 256 items, saves 255.
        levels[k] = index >= 0 && index < dali::SCENE_LEVEL_ITEMS ? static_cast<std::uint8_t>(index) : 255;
    }
    const std::uint8_t t = dali::SceneTarget(target.gear, target.group);
    SendRequest request = MakeRequest(target.bus, MakeDeviceAddress(target.bus, target.master), CMD_WRITE_GEAR_REGISTERS,
                                      dali::SceneSaveData(t, levels), PURPOSE_DALI_SCENES, 3 * g_comTimeout.load(),
                                      (target.idText + Tr(">Save Scene ... ")).toStdString(), dali::SCENE_REQUEST_KIND);
    Link().Send(request);
}

void CDaliPropertyScene::OnDeviceReply(ReplyRecord* reply)
{
    // Only the page's own controller answers for it.
    if (!reply)
        return;
    // A reply from another controller is handed back untouched.
    if (!dali::FromController(*reply, target.bus, target.master)) {
        reply->HandBack();
        return;
    }
    const dali::SceneReply result = dali::ReadSceneReply(*reply);
    if (!result.ok) {
        Log(Tr("Failure."), LOG_YELLOW);
        return;
    }
    if (result.levels) {
        for (std::size_t k = 0; k < 16; ++k)
            lists_[k]->setCurrentIndex((*result.levels)[k]);
    }
    Log(Tr("OK."), LOG_WHITE);
}
