/*
 * Supplies the shell that answers while no main frame is installed, and the slot that holds the
 * shell in force. PlainProjectShell gives null, zero or empty for every pane, device, menu and
 * panel query, and "cancelled" for the scene picker and the colour dialogs. It still reads the
 * timed-read options from CurrentCommOptions, runs the settings sheet itself and runs the resource
 * name dialog. SetProjectShell hands a shell to the slot, and ProjectShell dereferences the slot's
 * current shell.
 */
#include "project/ProjectShell.h"

#include "common/ShellSlot.h"
#include "common/controls/PropertySheet.h"
#include "link/UdpPort.h"
#include "project/ResourceEdit.h"

#include <QCoreApplication>

namespace {

class PlainProjectShell final : public ProjectShell {
public:
    CFileView* ProjectTree() override { return nullptr; }
    CPropertiesWnd* PropertiesPane() override { return nullptr; }
    CViewTree* TimeTree() override { return nullptr; }
    SelectedDevice DeviceSelection() override { return {}; }
    int DeviceTreeItemCount() override { return 0; }
    // The text comes from the CClassView translation context, so it follows that class's
    // translations.
    QString DeviceTreeRootText() override { return QCoreApplication::translate("CClassView", "Devices"); }
    QVector<QIcon> DeviceTreeImages() override { return {}; }
    QMenu* LoadPopupMenu(int, QWidget*) override { return nullptr; }
    bool HiColourIcons() override { return false; }
    bool TimedReadsEnabled() override { return CurrentCommOptions().timedReadsEnabled != 0; }
    bool LogTimedReads() override { return CurrentCommOptions().logTimedReads != 0; }
    void DebugTrace(const QString&) override {}
    bool GroupPaneExists() override { return false; }
    void ShowGroupPane() override {}
    void ShowGroup(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t) override {}
    void SetGroupTitle(const QString&) override {}
    void StartGroupRefresh() override {}
    void LoadSceneNames() override {}
    void ShowControlPane() override {}
    void StopControlThread() override {}
    CSlaveSliderCon* CreateOutputPanel(const ResourceRowTarget&) override { return nullptr; }
    QString RunScenePicker(const QString&, int) override { return {}; }
    bool RunLinkTemperature(LinkColourBlock&) override { return false; }
    bool RunLinkRgbw(LinkColourBlock&, std::uint32_t) override { return false; }
    // Unlike the other dialogs, the sheet really runs, and its exec result is returned.
    int RunSheet(CPropertySheet& sheet) override { return sheet.exec(); }
    void RunResourceEdit(QWidget* parent, const QString& text, int purpose) override
    {
        RunResourceEditDialog(parent, text, purpose);
    }
};

PlainProjectShell g_plainShell;
ShellSlot<class ProjectShell> g_slot(&g_plainShell);  // user-interface thread only

} // namespace

class ProjectShell* SetProjectShell(class ProjectShell* shell)
{
    return g_slot.Set(shell);
}

class ProjectShell& ProjectShell()
{
    // Returns a reference without a null check, which relies on the slot always holding a shell.
    return *g_slot.Get();
}
