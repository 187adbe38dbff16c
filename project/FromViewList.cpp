/*
 * Shows a project node's output resources in the shared resource-list form, configured for
 * OutResourceTab, and opens one floating control panel per output resource. Clicking a row shows
 * that resource's controller group in the group pane. The "Control" command or a double click
 * creates a panel for an AO or DO row, or toggles the panel it already has. A new panel is placed
 * in a free cascade slot, and its window pointer is kept in the device model's ResourceState.
 */
#include "project/FromViewList.h"

#include "common/Login.h"
#include "common/controls/SlaveSliderCon.h"
#include "common/controls/XListctrl.h"
#include "common/frame/MainWindow.h"
#include "link/Purposes.h"
#include "link/LinkState.h"
#include "link/ReplyEvents.h"
#include "link/model/DeviceModel.h"
#include "platform/LookColours.h"
#include "platform/MessageBox.h"
#include "project/AddResouce.h"
#include "project/FileView.h"
#include "project/PorjectView.h"
#include "project/ProjectShell.h"
#include "project/ProjectWindowsOpen.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace {

// The table and query the base form uses for this list, with rows ordered by CtrlTree descending,
// then slave, master, bus and resource ascending. The event and read-pause globals are the output
// ones, and the rows have check boxes and use DALI reads.
ResourceListConfig OutputConfig()
{
    ResourceListConfig c;
    c.table = QStringLiteral("OutResourceTab");
    c.query = QStringLiteral("SELECT * FROM OutResourceTab WHERE NodeId=? ORDER BY CtrlTree DESC,SlaveId ASC,"
                             "MasterId ASC,BusId ASC,ResourceId ASC");
    c.event = &g_outputResourceEvent;
    c.readPause = &g_outputReadPause;
    c.purpose = PURPOSE_OUTPUT_RESOURCES;
    c.checkBoxes = true;
    c.daliReads = true;
    return c;
}

// Finds the device-model state of one resource, using only the indices its level needs: bus level
// ignores master and slave, and master level ignores slave. Returns nullptr for any index at or
// past its bound and for any other level, so callers create no panel.
ResourceState* PanelResource(std::uint8_t bus, std::uint8_t master, std::uint8_t slave, std::uint8_t resource,
                             std::uint8_t level)
{
    if (bus >= BUS_COUNT)
        return nullptr;
    BusState& b = g_deviceModel.buses[bus];
    if (level == DEVICE_LEVEL_BUS)
        return resource < BUS_RESOURCES ? &b.resources[resource] : nullptr;
    if (master >= MASTER_COUNT)
        return nullptr;
    if (level == DEVICE_LEVEL_MASTER)
        return resource < MASTER_RESOURCES ? &b.masters[master].resources[resource] : nullptr;
    if (level == DEVICE_LEVEL_SLAVE && slave < SLAVE_COUNT && resource < SLAVE_RESOURCES)
        return &b.masters[master].slaves[slave].resources[resource];
    return nullptr;
}

} // namespace

// The two buttons sit to the right of the caption, 12 pixels apart, at y 4. The strip is at least
// 34 pixels tall, or the button height plus 8 (a 30-pixel button gives 38). OnInitialUpdate runs
// last, after the captions are set.
CFromViewList::CFromViewList(QWidget* parent) : CResourceListForm(OutputConfig(), parent)
{
    controlButton = new QPushButton(this);
    controlButton->setObjectName(QStringLiteral("controlButton"));
    connect(controlButton, &QPushButton::clicked, this, [] { ProjectShell().ShowControlPane(); });
    caption->setText(tr("Output Resource"));
    addButton->setText(tr("Add"));
    controlButton->setText(tr("Control"));
    QFont font = caption->font();
    font.setPointSize(13);
    font.setBold(true);
    caption->setFont(font);
    platform::UseReadableTextColour(caption, QColor(0x64, 0x64, 0x64));
    caption->adjustSize();
    addButton->move(caption->x() + caption->width() + 12, 4);
    controlButton->move(addButton->x() + addButton->sizeHint().width() + 12, 4);
    buttonStripHeight_ = std::max(34, addButton->sizeHint().height() + 8);
    OnInitialUpdate();
}

void CFromViewList::OnInitialUpdate()
{
    CResourceListForm::OnInitialUpdate();
}

QString CFromViewList::Column0Heading() const
{
    return tr("[Select]ID");
}

QString CFromViewList::ValueHeading() const
{
    return tr("Value");
}

// Plain cells carry text only and Empty cells are blanked. Any other cell is drawn as a bar with
// its text, may copy the text into the numeric column and set the bar colour, and then sets the
// fill percent.
void CFromViewList::ApplyCell(int row, const ValueCell& cell)
{
    if (cell.kind == ValueCell::Plain) {
        list->SetItemText(row, COL_VALUE, cell.text);
        return;
    }
    if (cell.kind == ValueCell::Empty) {
        list->SetItemText(row, COL_VALUE, QString());
        return;
    }
    list->SetProgress(row, COL_VALUE, 1, cell.text);
    if (cell.writesValueNum)
        list->SetItemText(row, COL_VALUE_NUM, cell.text);
    if (cell.setsColour)
        list->SetProgressColour(row, COL_VALUE, cell.colour);
    list->UpdateProgress(row, COL_VALUE, cell.percent);
}

void CFromViewList::FillValueCell(int row, const ValueCellInput& in)
{
    ApplyCell(row, ComputeValueCell(in));
}

// Skips rows out of range, rows whose input cannot be read, and text-only rows.
void CFromViewList::RefreshRow(int row)
{
    if (row < 0 || row >= list->GetItemCount())
        return;
    bool ok = false;
    const ValueCellInput in = RowValueInput(row, &ok);
    if (!ok)
        return;
    const ValueCell cell = ComputeValueCell(in);
    if (cell.kind == ValueCell::Plain)
        return;  // "---" rows never change
    // A lighting row is redrawn only when its level changed. The isEmpty test is needed because an
    // empty numeric cell parses as 0, which would match level 0 and keep the cell blank. This path
    // leaves the bar colour as it is.
    if (cell.lighting) {
        if (list->GetItemText(row, COL_VALUE_NUM).toInt() == in.level && !list->GetItemText(row, COL_VALUE_NUM).isEmpty())
            return;
        list->SetProgressText(row, COL_VALUE, 1, cell.text);
        list->SetItemText(row, COL_VALUE_NUM, cell.text);
        list->UpdateProgress(row, COL_VALUE, cell.percent);
        return;
    }
    ApplyCell(row, cell);
}

// Counts rows whose check box state in the ID column is positive.
int CFromViewList::GetCheckedCount() const
{
    int n = 0;
    const int count = list->GetItemCount();
    for (int row = 0; row < count; ++row)
        if (list->GetCheckbox(row, COL_RES_ID) > 0)
            ++n;
    return n;
}

void CFromViewList::BeforeRowsDeleted()
{
    // The output control pane's worker walks this list's checked rows, which are about to go.
    ProjectShell().StopControlThread();
}

void CFromViewList::AfterValueUpdated()
{
    // The group pane's contents depend on these values; nothing runs when the pane does not exist.
    if (ProjectShell().GroupPaneExists())
        ProjectShell().StartGroupRefresh();
}

bool CFromViewList::IsViewList() const
{
    // True only while this instance is the project view's output list.
    return ProjectWindowsOpen().projectView && ProjectWindowsOpen().projectView->outputList == this;
}

QString CFromViewList::TimedValueLine() const
{
    return tr(">Time to read output recource volue... ");
}

// Only administrators may add. The node id goes to the assignment dialog as text, through the
// global request, together with the output purpose.
void CFromViewList::OnAdd()
{
    if (!rights::CheckAdministrator())
        return;
    // No node yet (-1) takes no rows either.
    if (nodeId < 0 || CFileView::IsBranchNode(nodeId)) {
        platform::ShowMessageBox(tr("The node cannot add data."), std::nullopt, platform::MbIcon::Warning);
        return;
    }
    g_addResourceRequest.text = QString::number(nodeId);
    g_addResourceRequest.purpose = PURPOSE_OUTPUT_RESOURCES;
    CAddResouce dialog(this);
    dialog.exec();
}

void CFromViewList::OnControl()
{
    // Acts on the selection anchor, not on every selected row, and does nothing without one.
    const int row = list->GetSelectionMark();
    if (row < 0)
        return;
    const QString io = list->GetItemText(row, COL_IO);
    if (io != QLatin1String("AO") && io != QLatin1String("DO"))
        return;
    OpenSelectedRowPanel(row);
}

void CFromViewList::OpenSelectedRowPanel(int row)
{
    // ReadRowAddress fills rowTarget, which supplies the address used below.
    ReadRowAddress(row);
    OpenControlPanel(rowTarget.bus, rowTarget.master, rowTarget.slave, rowTarget.resource, rowTarget.level);
}

// Measures against the main window's frame. If that is invalid, it uses the primary screen's
// available area, or 1024×768 when there is no screen. The panel's size is the right and bottom
// edges of its guide rectangle.
int CFromViewList::AllocatePanelSlot(const CSlaveSliderCon& panel)
{
    QWidget* main = MainWindow();
    QRect window = main ? main->frameGeometry() : QRect();
    if (!window.isValid()) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        window = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    }
    const int caption = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const QRect guide = panel.GuideRect();
    return ::AllocatePanelSlot(window.width(), window.height(), caption, guide.x() + guide.width(),
                               guide.y() + guide.height());
}

void CFromViewList::OpenControlPanel(std::uint8_t bus, std::uint8_t master, std::uint8_t slave, std::uint8_t resource,
                                     std::uint8_t level)
{
    // panelTarget is recorded even when the address finds no resource.
    panelTarget = {bus, master, slave, resource, level};
    ResourceState* r = PanelResource(bus, master, slave, resource, level);
    if (!r)
        return;
    if (!r->controlWindow) {
        CSlaveSliderCon* panel = ProjectShell().CreateOutputPanel(panelTarget);
        if (!panel)
            return;  // nothing stored: the next Control tries again
        const int slot = AllocatePanelSlot(*panel);
        const QRect guide = panel->GuideRect();
        // Slot coordinates are relative to the main window and are mapped to screen coordinates
        // when the window exists. The slot is marked used and the panel stores its slot number.
        QPoint at(g_panelSlots[slot].x, g_panelSlots[slot].y);
        if (QWidget* main = MainWindow())
            at = main->mapToGlobal(at);
        panel->setGeometry(at.x(), at.y(), guide.x() + guide.width(), guide.y() + guide.height());
        g_panelSlots[slot].used = 1;
        r->controlWindow = panel;
        panel->SetPanelSlot(static_cast<std::uint8_t>(slot));
    }
    // Runs for both new and existing panels, so every Control call toggles the panel's minimized
    // state.
    r->controlWindow->ToggleMinimized();
}

void CFromViewList::ShowGroupOfSelection()
{
    const QVector<int> selected = list->GetSelectedRows();
    if (selected.isEmpty())
        return;
    const int row = selected.first();
    ReadRowAddress(row);
    std::uint8_t masterType = 0;
    // An address outside the model leaves the master type at 0 for the group lookup.
    if (rowTarget.bus < BUS_COUNT && rowTarget.master < MASTER_COUNT)
        masterType = g_deviceModel.buses[rowTarget.bus].masters[rowTarget.master].deviceType;
    const std::uint8_t group = GroupOfRow(rowTarget.level, masterType, rowTarget.resource);
    class ProjectShell& shell = ProjectShell();
    if (!shell.GroupPaneExists())
        return;
    shell.ShowGroup(rowTarget.bus, rowTarget.master, group, rowTarget.resource);
    // The pane title reads "<ID> - <Name>" from the row.
    shell.SetGroupTitle(list->GetItemText(row, COL_RES_ID) + QStringLiteral(" - ") + list->GetItemText(row, COL_NAME));
}

void CFromViewList::OnListDoubleClick()
{
    // The check toggle runs before the control panel opens.
    OnCheck();
    OnControl();
}

bool CFromViewList::IsCommandEnabled(int id) const
{
    const bool rows = list->GetItemCount() > 0;
    // These two commands need at least one row; all other commands follow the base form's rules.
    if (id == CMD_RES_SHOW_GROUP || id == CMD_RES_CONTROL)
        return rows;
    return CResourceListForm::IsCommandEnabled(id);
}

void CFromViewList::RunCommand(int id)
{
    if (id == CMD_RES_SHOW_GROUP) {
        // Opening the pane first lets ShowGroupOfSelection pass its pane-exists test.
        ProjectShell().ShowGroupPane();
        ShowGroupOfSelection();
    } else if (id == CMD_RES_CONTROL) {
        OnControl();
    } else {
        CResourceListForm::RunCommand(id);
    }
}
