#pragma once
// CSlaveVerDT8Sence: the "General" page (template 105) of the resource settings sheet of a DALI
// output. It lists 22 variables of the gear, group or broadcast address behind the resource
// (scenes 0..15, power-on and failure levels with their DT8 colours, maximum and minimum level,
// fade time and rate), shows what the resource's variables row holds, reads one variable (its
// level, then its colour when the gear has DT8 colour features), writes one (colour first, then
// the level) and removes the colour of a scene. Each sequence runs on the user-interface
// thread, driven by the replies and two one-shot timers (1: the next colour read, 11: the
// level write).
#include "dali/GearListPage.h"
#include "dali/GearVariablesRow.h"

#include <array>
#include <functional>

namespace dali {
// The row table: the register and the variables-row columns of rows 0..21.
std::uint8_t GearVariableRegister(int row);
QString GearLevelColumn(int row);
QString GearTypeColumn(int row);    // empty for rows 18..21
QString GearColourColumn(int row);  // empty for rows 18..21
// The level a row holds by default (255 for the scenes).
std::uint8_t GearVariableDefault(int row);
// Rows 0..17 carry a colour.
constexpr bool GearRowHasColour(int row) { return row >= 0 && row <= 17; }
} // namespace dali

class CSlaveVerDT8Sence : public dali::CGearListPage {
    Q_OBJECT
public:
    static constexpr int ROW_COUNT = 22;
    explicit CSlaveVerDT8Sence(dali::GearPageSource source, QWidget* parent = nullptr);

    void OnInitDialog() override;
    void LoadVariables();

    void OnRead() override;
    void OnSetting() override;
    void OnRemoveColourScene() override;
    void OnColourTimer();     // timer 1
    void OnLevelWriteTimer(); // timer 11

    const dali::GearVariableRow& Row(int row) const { return rows_.at(static_cast<std::size_t>(row)); }
    QTimer& ColourTimer() { return colourTimer_; }
    QTimer& LevelWriteTimer() { return levelTimer_; }

    // The row of the last Read, Setting or RemoveColourScene, and the colour step: one pair for
    // the program, kept when the sheet closes.
    static int currentRow;
    static int colourStep;
    // The variable dialog run on a row (tests answer it); empty: SettingComVariable modally.
    static std::function<int(dali::GearVariableRow& row, int index, QWidget* parent)> variableDialog;

protected:
    bool RemoveEnabled() const override;
    void ApplyReply(const ReplyRecord& reply) override;

private:
    QString Name(int row) const;
    QString LogHead() const { return source_.idText; }
    void ShowColour(int row);
    void StoreLevel(int row, long long value);
    dali::GearRowKey Key() const;

    std::array<dali::GearVariableRow, ROW_COUNT> rows_{};
    QTimer colourTimer_;
    QTimer levelTimer_;
    QString varTable_;
};
