// The view switches: which of the five views comes to the front when a tree's selection
// changes, an item is double-clicked or an accelerator is pressed, and what each switch
// tells the panes and views.
#include "app/LightingApp.h"
#include "app/commands/DocTemplate.h"
#include "app/commands/ProgramParts.h"
#include "common/controls/ViewTree.h"
#include "app/mainframe/ChildFrame.h"
#include "app/mainframe/MainFrame.h"
#include "dali/DaliControlWnd.h"
#include "dali/DaliGroupShow.h"
#include "devices/ClassView.h"
#include "project/FileView.h"
#include "project/PropertiesWnd.h"
#include "timecontrol/SquCtrlView.h"
#include "timecontrol/TimeControl.h"
#include "timecontrol/TimeControlView.h"
#include "timecontrol/TimeListTab.h"

#include <QTreeWidgetItem>

// Set to 1 each time the device frame is shown and to 0 by both project switches; the time
// switches leave it alone. OnDeviceViewOpen reads it to decide whether the device resource pane
// comes back.
int g_deviceViewShown = 0;

namespace {

// Accepts a null pane. Each wrapper below first checks g_mainFrame, because the panes are reached
// through it and it may be null.
void HidePane(CDockablePane* pane)
{
    if (pane)
        pane->ShowPane(false, false, false);
}

void HideOutputControlPane()
{
    if (g_mainFrame)
        HidePane(g_mainFrame->daliControlWnd);
}

void HideGroupMembersPane()
{
    if (g_mainFrame)
        HidePane(g_mainFrame->daliGroupShow);
}

void HidePropertiesPane()
{
    if (g_mainFrame)
        HidePane(g_mainFrame->propertiesWnd);
}

// Shows the frame before activating it, so that a hidden frame is visible by the time it becomes
// the active one.
void ShowFrame(CChildFrame* frame)
{
    frame->show();
    frame->ActivateFrame();
}

// The time tree's two root texts in the language in use.
QString SequenceRootText()
{
    // Translated only for the Chinese UI, so the comparison in ShowTimeView and OnTimeSelChanged
    // matches the selected id in either language.
    return g_chineseUi ? QCoreApplication::translate("CTimeControlView", "SequenceControl")
                       : QStringLiteral("SequenceControl");
}

QString TimingRootText()
{
    return g_chineseUi ? QCoreApplication::translate("CTimeControlView", "TimingControl")
                       : QStringLiteral("TimingControl");
}

// Gives an empty string when the time view is missing or leaves the id unset. An empty id matches
// none of the branches in ShowTimeView, so no frame changes.
QString SelectedTableId()
{
    QString sel;
    if (g_mainFrame && g_mainFrame->timeControlView)
        g_mainFrame->timeControlView->GetSelectedTableId(&sel);
    return sel;
}

// Activates the frame, or makes it through its template on the document.
CChildFrame* ActivateOrCreate(CChildFrame*& frame, CMultiDocTemplate* docTemplate)
{
    // An existing frame is only shown and activated. A newly made frame is stored back through the
    // reference, so later calls reuse it instead of making another.
    if (frame) {
        ShowFrame(frame);
        return frame;
    }
    if (!docTemplate)
        return nullptr;
    // Prefers the application's own document and falls back to CurrentDocument.
    CLightingDoc* document = theApp.document ? theApp.document : CurrentDocument();
    CChildFrame* made = docTemplate->CreateNewFrame(document);
    if (!made)
        return nullptr;
    frame = made;
    // The member is already set before InitialUpdateFrame runs, so anything reached from it that
    // reads the member sees the new frame.
    docTemplate->InitialUpdateFrame(made, document, true);
    return made;
}

} // namespace

// Returns the text after the first '#' of the project tree's current item; for example, "A#B"
// gives "B". Text with no '#' comes back whole, and a missing view, tree or item gives an empty
// string.
QString SelectedProjectNodeText()
{
    if (!g_mainFrame || !g_mainFrame->fileView || !g_mainFrame->fileView->tree)
        return QString();
    QTreeWidgetItem* item = g_mainFrame->fileView->tree->currentItem();
    if (!item)
        return QString();
    const QString text = item->text(0);
    const int hash = text.indexOf(QLatin1Char('#'));
    return hash < 0 ? text : text.mid(hash + 1);
}

// ---- device side

void CLightingApp::OnDeviceViewOpen()
{
    // Both output-side panes are hidden before the device frame comes forward.
    HideOutputControlPane();
    HideGroupMembersPane();
    // Here g_deviceViewShown still holds the value from earlier switches. The resource pane is
    // therefore reshown only if no project switch has happened since the device view was last
    // shown.
    if (g_deviceViewShown == 1)
        ProgramParts().ShowDeviceResource();
    if (deviceListFrame) {
        ShowFrame(deviceListFrame);
        // Reuses OnDeviceSelChanged for the title, selection and refresh work, so opening the view
        // and reselecting take one path.
        OnDeviceSelChanged();
        g_deviceViewShown = 1;
    }
}

void CLightingApp::OnDeviceSelChanged()
{
    HideOutputControlPane();
    HideGroupMembersPane();
    if (deviceListFrame) {
        ShowFrame(deviceListFrame);
        ProgramParts().UpdateDeviceSelection();
        // The title is rebuilt on every selection change from "Device View-" plus the current
        // device path.
        deviceListFrame->SetTitle(tr("Device View-") + ProgramParts().DeviceViewPath());
        g_deviceViewShown = 1;
    }
    if (deviceListFrame)
        RefreshDeviceSide();
}

void CLightingApp::RefreshDeviceSide()
{
    ProgramParts().UpdateDeviceSelection();
    if (g_mainFrame && g_mainFrame->propertiesWnd) {
        // A missing class view titles the properties pane with an empty path.
        g_mainFrame->propertiesWnd->UpdateTitle(g_mainFrame->classView ? g_mainFrame->classView->selectedPath : QString());
        g_mainFrame->propertiesWnd->FillResourceList();
    }
    // activeViewKind records which view is in front: 0 device, 1 project, 2 calendar, 3 time list,
    // 4 sequence, as the setters in this file assign.
    activeViewKind = 0;
    ProgramParts().RefreshDeviceList();
}

// ---- project side

void CLightingApp::ActivateProjectFrame()
{
    ActivateOrCreate(projectFrame, projectTemplate);
}

void CLightingApp::OnProjectViewOpen()
{
    HidePropertiesPane();
    HideGroupMembersPane();
    g_deviceViewShown = 0;
    ActivateProjectFrame();
    // This switch titles the frame in English in both languages.
    if (projectFrame)
        projectFrame->SetTitle(QStringLiteral("Project View-") + SelectedProjectNodeText());
    if (projectFrame)
        RefreshProjectSide();
}

void CLightingApp::OnProjectSelChanged()
{
    HidePropertiesPane();
    g_deviceViewShown = 0;
    ActivateProjectFrame();
    if (projectFrame)
        projectFrame->SetTitle(tr("Project View-") + SelectedProjectNodeText());
    if (projectFrame)
        RefreshProjectSide();
}

void CLightingApp::RefreshProjectSide()
{
    // -1 stands for "no node" when the file view is missing. SetProjectNode is called only when a
    // project view exists.
    int node = -1;
    if (g_mainFrame && g_mainFrame->fileView)
        node = g_mainFrame->fileView->GetSelectedNodeId();
    if (g_mainFrame && g_mainFrame->daliControlWnd && g_mainFrame->daliControlWnd->outCtrl)
        g_mainFrame->daliControlWnd->outCtrl->UpdateTitle(g_mainFrame->fileView ? g_mainFrame->fileView->selectedNodeName : QString());
    activeViewKind = 1;
    if (projectView)
        ProgramParts().SetProjectNode(node);
}

void CLightingApp::OnExpandProjectNode()
{
    if (g_mainFrame && g_mainFrame->fileView)
        g_mainFrame->fileView->ExpandSelectedNode();
}

// ---- time side

void CLightingApp::ActivateTimeListFrame()
{
    // The title is set on every activation, whether the frame was just made or already existed; if
    // creation fails, the title is skipped.
    if (CChildFrame* f = ActivateOrCreate(timeListFrame, timeListTemplate))
        f->SetTitle(tr("Time List"));
}

void CLightingApp::ActivateTimeControlFrame()
{
    if (CChildFrame* f = ActivateOrCreate(timeControlFrame, timeControlTemplate))
        f->SetTitle(tr("TimingControl"));
}

void CLightingApp::ActivateSequenceFrame()
{
    if (CChildFrame* f = ActivateOrCreate(sequenceFrame, sequenceTemplate))
        f->SetTitle(tr("Sequence Control"));
}

void CLightingApp::NoteCalendarActive()
{
    activeViewKind = 2;
}

void CLightingApp::NoteTimeListActive()
{
    // The time list and sequence views reload on activation, whereas the calendar only records its
    // kind.
    activeViewKind = 3;
    if (timeListTab)
        timeListTab->ReloadIfTableChanged();
}

void CLightingApp::NoteSequenceActive()
{
    activeViewKind = 4;
    if (sequenceView)
        sequenceView->Reload();
}

void CLightingApp::ShowTimeView(bool act)
{
    HideOutputControlPane();
    HidePropertiesPane();
    HideGroupMembersPane();
    // Without all three time frames, the switch does nothing beyond hiding the panes.
    if (!(timeControlFrame && timeListFrame && sequenceFrame))
        return;
    const QString sel = SelectedTableId();
    // The roots are compared first because in English "SequenceControl" starts with 'S' and
    // "TimingControl" with 'T'. Checked later, they would fall into the time-list branch. Any
    // other id starting with 'T' or 'S' opens the time list; anything else changes nothing.
    if (sel == SequenceRootText()) {
        ActivateSequenceFrame();
        NoteSequenceActive();
        if (sequenceFrame)
            sequenceFrame->SetTitle(tr("Sequence Control"));
        // act is true only from OnTimeViewOpen. It expands the sequence root, or calls
        // OnSendToDevice for the calendar and the time lists; a plain selection change does
        // neither.
        if (act && g_mainFrame && g_mainFrame->timeControlView && g_mainFrame->timeControlView->tree) {
            // The sequence root is the selected item.
            if (QTreeWidgetItem* root = g_mainFrame->timeControlView->tree->currentItem())
                root->setExpanded(true);
        }
    } else if (sel == TimingRootText()) {
        ActivateTimeControlFrame();
        NoteCalendarActive();
        if (timeControlFrame)
            timeControlFrame->SetTitle(tr("Time Control"));
        if (act && g_mainFrame && g_mainFrame->timeControlView)
            g_mainFrame->timeControlView->OnSendToDevice();
    } else if (sel.startsWith(QLatin1Char('T')) || sel.startsWith(QLatin1Char('S'))) {
        ActivateTimeListFrame();
        NoteTimeListActive();
        if (timeListFrame)
            timeListFrame->SetTitle(tr("Time List-") + sel);
        if (act && g_mainFrame && g_mainFrame->timeControlView)
            g_mainFrame->timeControlView->OnSendToDevice();
    }
}

void CLightingApp::OnTimeViewOpen()
{
    ShowTimeView(true);
}

void CLightingApp::OnTimeSelChanged()
{
    HideOutputControlPane();
    HidePropertiesPane();
    HideGroupMembersPane();
    if (!(timeControlFrame && timeListFrame))
        return;
    // Makes the same three-way choice as ShowTimeView, but never expands a root or calls
    // OnSendToDevice.
    const QString sel = SelectedTableId();
    if (sel == SequenceRootText()) {
        ActivateSequenceFrame();
        NoteSequenceActive();
        if (sequenceFrame)
            sequenceFrame->SetTitle(tr("SequenceControl"));
    } else if (sel == TimingRootText()) {
        ActivateTimeControlFrame();
        NoteCalendarActive();
        if (timeControlFrame)
            timeControlFrame->SetTitle(tr("TimingControl"));
    } else if (sel.startsWith(QLatin1Char('T')) || sel.startsWith(QLatin1Char('S'))) {
        ActivateTimeListFrame();
        NoteTimeListActive();
        if (timeListFrame)
            timeListFrame->SetTitle(tr("Time List-") + sel);
    }
}

void CLightingApp::OnScheduleCalendarSave()
{
    if (timeControl)
        timeControl->ScheduleSave();
}
