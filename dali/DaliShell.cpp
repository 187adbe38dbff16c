/*
 * Keeps the program-wide `DaliShell` in a slot that starts on a built-in shell for a program
 * without the other windows. `SetDaliShell` swaps the installed shell, and `DaliShell()` returns
 * the one in force.
 */
#include "dali/DaliShell.h"

#include "common/Login.h"
#include "common/ShellSlot.h"

namespace {

// Answers every query with nothing, -1 or empty values and ignores every action, except the rights
// checks, which go to `rights`.
class NoWindowsShell final : public DaliShell {
public:
    bool OutputListExists() override { return false; }
    int OutputRowCount() override { return 0; }
    bool OutputRowChecked(int) override { return false; }
    QString OutputCellText(int, int) override { return QString(); }
    int OutputCheckedCount() override { return 0; }
    void UpdateResourceValue(int, int, int, int, int) override {}
    void OpenControlPanel(int, int, int, int, int) override {}
    void FreePanelSlot(int) override {}
    int SelectedNodeId() override { return -1; }
    int SelectedSlaveType() override { return -1; }
    dali::GearPageContext PropertiesDevice() override { return {}; }
    void EditSceneNames() override {}
    bool CheckAdministrator() override { return rights::CheckAdministrator(); }
    bool IsAdministrator() override { return rights::IsAdministrator(); }
    void LogOutput(int, int, int, const QString&) override {}
    void StartDeviceRowRefresh() override {}
};

NoWindowsShell g_noWindowsShell;
// The slot starts on the built-in shell.
ShellSlot<class DaliShell> g_slot(&g_noWindowsShell);  // user-interface thread only

} // namespace

class DaliShell* SetDaliShell(class DaliShell* shell)
{
    // Returns what the slot held before.
    return g_slot.Set(shell);
}

class DaliShell& DaliShell()
{
    // Dereferences the slot's current shell.
    return *g_slot.Get();
}
