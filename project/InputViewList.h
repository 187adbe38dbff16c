#pragma once
// CInputViewList: the input-resource list of the selected project node, the second tab of the
// project view. It lists the node's InResourceTab rows (keys, sensors, analogue and digital
// inputs) with their live values as plain bars, and reads them on demand and in its own timed
// round robin. It has no check boxes, no output control and no group display.
#include "project/ResourceListForm.h"

class CInputViewList : public CResourceListForm {
    Q_OBJECT
public:
    explicit CInputViewList(QWidget* parent = nullptr);

    void RefreshRow(int row) override;
    void OnAdd() override;
    bool IsCommandEnabled(int id) const override;

protected:
    void FillValueCell(int row, const ValueCellInput& in) override;
    QString Column0Heading() const override;
    QString ValueHeading() const override;
    bool IsViewList() const override;
    QString TimedValueLine() const override;
};
