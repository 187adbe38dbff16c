/*
 * Configures the shared resource-list form for a node's input resources. InputConfig supplies the
 * InResourceTab query with its row order, the input event, read pause and purpose, and turns off
 * check boxes and DALI reads. The overridden hooks give the headings, the timed-read log line and
 * the value cells. A value cell shows the level both as text and as a bar, whose percent is the
 * level scaled against the row's maximum text. Adding goes through the shared add-resource request
 * and dialog, and the group-display and control commands are switched off.
 */
#include "project/InputViewList.h"

#include "common/Login.h"
#include "common/controls/XListctrl.h"
#include "link/LinkState.h"
#include "link/Purposes.h"
#include "link/ReplyEvents.h"
#include "link/core/Levels.h"
#include "platform/LookColours.h"
#include "platform/MessageBox.h"
#include "project/AddResouce.h"
#include "project/FileView.h"
#include "project/PorjectView.h"
#include "project/ProjectWindowsOpen.h"

#include <QLabel>
#include <QPushButton>

namespace {

ResourceListConfig InputConfig()
{
    ResourceListConfig c;
    c.table = QStringLiteral("InResourceTab");
    c.query = QStringLiteral("SELECT * FROM InResourceTab WHERE NodeId=? ORDER BY CtrlTree DESC,SlaveId ASC,"
                             "MasterId ASC,BusId ASC,ResourceId ASC");
    c.event = &g_inputResourceEvent;
    c.readPause = &g_inputReadPause;
    c.purpose = PURPOSE_INPUT_RESOURCES;
    c.checkBoxes = false;
    c.daliReads = false;
    return c;
}

// Negative levels are clamped to 0 before scaling. A maximum text that is not a number gives
// toInt() 0, and that 0 is passed on as the maximum.
int PercentOf(int level, const QString& maximum)
{
    return ScaleToPercent(static_cast<std::uint32_t>(std::max(level, 0)), static_cast<std::uint32_t>(maximum.toInt()));
}

} // namespace

CInputViewList::CInputViewList(QWidget* parent) : CResourceListForm(InputConfig(), parent)
{
    caption->setText(tr("Input Resource"));
    addButton->setText(tr("Add"));
    QFont font = caption->font();
    font.setPointSize(13);
    font.setBold(true);
    caption->setFont(font);
    platform::UseReadableTextColour(caption, QColor(0x64, 0x64, 0x64));
    // The size must be refreshed after the font change, because the Add button is placed 12 px
    // right of the caption's new width.
    caption->adjustSize();
    addButton->move(caption->x() + caption->width() + 12, 4);
    // The strip is at least 34 px high; for example, a button hint of 30 gives max(34, 38) = 38.
    buttonStripHeight_ = std::max(34, addButton->sizeHint().height() + 8);
    // This runs last, after the captions and the layout above are set.
    OnInitialUpdate();
}

QString CInputViewList::Column0Heading() const
{
    return tr("ID");
}

QString CInputViewList::ValueHeading() const
{
    return tr("Value");
}

// This is true only while the project view exists and its inputList is this very object. Any other
// instance of this class answers false.
bool CInputViewList::IsViewList() const
{
    return ProjectWindowsOpen().projectView && ProjectWindowsOpen().projectView->inputList == this;
}

QString CInputViewList::TimedValueLine() const
{
    return tr(">Time to read input recource volue... ");
}

void CInputViewList::FillValueCell(int row, const ValueCellInput& in)
{
    const QString text = QString::number(in.level);
    // The level text goes both into the bar cell and into COL_VALUE_NUM. RefreshRow later compares
    // against COL_VALUE_NUM to skip rows that have not changed.
    list->SetProgress(row, COL_VALUE, 1, text);
    list->SetItemText(row, COL_VALUE_NUM, text);
    list->UpdateProgress(row, COL_VALUE, PercentOf(in.level, in.maximum));
}

// Rows out of range, rows whose value input fails, and rows whose shown number already equals the
// level are left alone. For example, a shown "40" with level 40 returns without a repaint, while
// an empty cell is always rewritten.
void CInputViewList::RefreshRow(int row)
{
    if (row < 0 || row >= list->GetItemCount())
        return;
    bool ok = false;
    const ValueCellInput in = RowValueInput(row, &ok);
    if (!ok)
        return;
    const QString shown = list->GetItemText(row, COL_VALUE_NUM);
    if (!shown.isEmpty() && shown.toInt() == in.level)
        return;
    const QString text = QString::number(in.level);
    list->SetProgressText(row, COL_VALUE, 1, text);
    list->SetItemText(row, COL_VALUE_NUM, text);
    // Unlike FillValueCell, the maximum here is read from the row's COL_MAXIMUM cell, not from the
    // value input.
    list->UpdateProgress(row, COL_VALUE, PercentOf(in.level, list->GetItemText(row, COL_MAXIMUM)));
}

void CInputViewList::OnAdd()
{
    if (!rights::CheckAdministrator())
        return;
    if (nodeId < 0 || CFileView::IsBranchNode(nodeId)) {
        platform::ShowMessageBox(tr("The node cannot add data."), std::nullopt, platform::MbIcon::Warning);
        return;
    }
    // The shared request carries the node id as text and the input purpose; both are set before
    // the dialog is created.
    g_addResourceRequest.text = QString::number(nodeId);
    g_addResourceRequest.purpose = PURPOSE_INPUT_RESOURCES;
    CAddResouce dialog(this);
    dialog.exec();
}

bool CInputViewList::IsCommandEnabled(int id) const
{
    // Group display and output control never apply to inputs. Every other command is decided by
    // the base form.
    if (id == CMD_RES_SHOW_GROUP || id == CMD_RES_CONTROL)
        return false;
    return CResourceListForm::IsCommandEnabled(id);
}
