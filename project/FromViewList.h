#pragma once
// CFromViewList: the output-resource list of the selected project node, the first tab of the
// project view. It lists the node's OutResourceTab rows with their live values (bars with
// levels, colour temperatures and RGBW colours), deletes assignments, opens the resource
// assignment dialog, shows a controller group's members and opens one floating control
// panel per output.
#include "project/ResourceListForm.h"

class QPushButton;

class CFromViewList : public CResourceListForm {
    Q_OBJECT
public:
    explicit CFromViewList(QWidget* parent = nullptr);

    void OnInitialUpdate();
    void RefreshRow(int row) override;
    // Rows whose column-0 check box is set.
    int GetCheckedCount() const;

    void OnAdd() override;
    // The selection anchor's panel, for "AO" and "DO" rows only.
    void OnControl();
    void OpenSelectedRowPanel(int row);
    // Creates the resource's panel or toggles the one it has.
    void OpenControlPanel(std::uint8_t bus, std::uint8_t master, std::uint8_t slave, std::uint8_t resource,
                          std::uint8_t level);
    // Places a new panel: the lowest free cascade slot.
    int AllocatePanelSlot(const class CSlaveSliderCon& panel);
    void ShowGroupOfSelection();

    bool IsCommandEnabled(int id) const override;
    void RunCommand(int id) override;

    QPushButton* controlButton = nullptr;
    ResourceRowTarget panelTarget;

protected:
    void FillValueCell(int row, const ValueCellInput& in) override;
    QString Column0Heading() const override;
    QString ValueHeading() const override;
    void BeforeRowsDeleted() override;
    void AfterValueUpdated() override;
    bool IsViewList() const override;
    QString TimedValueLine() const override;
    void OnListClick() override { ShowGroupOfSelection(); }
    void OnListDoubleClick() override;

private:
    void ApplyCell(int row, const ValueCell& cell);
};
